/*
 * Turns the argument list into a TCliArgs in one left-to-right pass. Flags set fields, options
 * that take a value consume the next argument, and --link consumes two. Any argument not starting
 * with "--" is appended to Words in order. Word later reads those words by position.
 */
#include "uCliArgs.h"

namespace {
// Options that take a value, and flags.
const QStringList ValueOptions = {
    QStringLiteral("--name"),  QStringLiteral("--url"),    QStringLiteral("--user"), QStringLiteral("--sync-enabled"),
    QStringLiteral("--link"),  QStringLiteral("--folder"), QStringLiteral("--from"), QStringLiteral("--until"),
    QStringLiteral("--oparl"), QStringLiteral("--body")};
} // namespace

QString TCliArgs::Word(int AIndex, const char* AWhat) const {
    // Index 0 is the command word. For "instance set ID", Word(2, "ID") returns the ID, and a
    // shorter list throws ECliUsage naming AWhat.
    if (AIndex >= Words.size())
        throw ECliUsage(QStringLiteral("missing argument: %1").arg(QLatin1String(AWhat)));
    return Words[AIndex];
}

TCliArgs ParseCliArgs(const QStringList& AArguments) {
    TCliArgs a;
    for (int i = 0; i < AArguments.size(); ++i) {
        const QString arg = AArguments[i];
        // value() advances i past the consumed argument so the loop never reads it as a word. At
        // the end of the list it throws instead.
        auto value = [&]() -> QString {
            if (i + 1 >= AArguments.size())
                throw ECliUsage(QStringLiteral("option %1 needs a value").arg(arg));
            return AArguments[++i];
        };
        if (arg == QStringLiteral("--data-dir"))
            a.DataDir = value();
        else if (arg == QStringLiteral("--instance"))
            a.InstanceID = value();
        else if (arg == QStringLiteral("--password-stdin"))
            a.PasswordStdin = true;
        else if (arg == QStringLiteral("--json"))
            a.Json = true;
        else if (arg == QStringLiteral("--and"))
            a.AndSearch = true;
        else if (arg == QStringLiteral("--verbose"))
            a.Verbose = true;
        else if (arg == QStringLiteral("--allow-weak-password"))
            a.AllowWeakPassword = true;
        else if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h"))
            a.Help = true;
        else if (arg == QStringLiteral("--version"))
            a.Version = true;
        else if (arg == QStringLiteral("--link")) {
            // --link TYPE OBJECTID
            const QString type = value();
            // --link is stored under two keys: --link holds TYPE and --link-object holds OBJECTID.
            // CmdUserDoc reads both. Because QMap::insert replaces, a repeated option keeps only
            // its last value.
            a.Options.insert(arg, type);
            a.Options.insert(QStringLiteral("--link-object"), value());
        } else if (ValueOptions.contains(arg))
            a.Options.insert(arg, value());
        else if (arg.startsWith(QStringLiteral("--")))
            throw ECliUsage(QStringLiteral("unknown option: %1").arg(arg));
        else
            a.Words.append(arg);
    }
    // This runs after the loop, so --help or --version anywhere on the line excuses a missing
    // command.
    if (a.Words.isEmpty() && !a.Help && !a.Version)
        throw ECliUsage(QStringLiteral("missing command"));
    return a;
}
