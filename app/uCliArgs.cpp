#include "uCliArgs.h"

namespace {
// Options that take a value, and flags.
const QStringList ValueOptions = {QStringLiteral("--name"),   QStringLiteral("--url"),
                                  QStringLiteral("--user"),   QStringLiteral("--sync-enabled"),
                                  QStringLiteral("--link"),   QStringLiteral("--folder"),
                                  QStringLiteral("--from"),   QStringLiteral("--until"),
                                  QStringLiteral("--oparl"),  QStringLiteral("--body")};
} // namespace

QString TCliArgs::Word(int AIndex, const char* AWhat) const {
    if (AIndex >= Words.size())
        throw ECliUsage(QStringLiteral("missing argument: %1").arg(QLatin1String(AWhat)));
    return Words[AIndex];
}

TCliArgs ParseCliArgs(const QStringList& AArguments) {
    TCliArgs a;
    for (int i = 0; i < AArguments.size(); ++i) {
        const QString arg = AArguments[i];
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
        else if (arg == QStringLiteral("--link")) {
            // --link TYPE OBJECTID
            const QString type = value();
            a.Options.insert(arg, type);
            a.Options.insert(QStringLiteral("--link-object"), value());
        } else if (ValueOptions.contains(arg))
            a.Options.insert(arg, value());
        else if (arg.startsWith(QStringLiteral("--")))
            throw ECliUsage(QStringLiteral("unknown option: %1").arg(arg));
        else
            a.Words.append(arg);
    }
    if (a.Words.isEmpty())
        throw ECliUsage(QStringLiteral("missing command"));
    return a;
}

QString CliUsageText() {
    return QStringLiteral(
        "usage: tavolind-cli [--data-dir DIR] [--instance ID] [--password-stdin] COMMAND ...\n"
        "  init [--allow-weak-password] | status [--json] | index\n"
        "  reset [--allow-weak-password] | password change [--allow-weak-password]\n"
        "  instance list [--json] | instance add --name N --url URL --user U\n"
        "  instance add --name N --oparl URL [--body BODY]   (OParl System or Body URL; BODY: id URL, shortName or name)\n"
        "  instance set ID [--name N] [--url URL] [--user U] [--oparl URL [--body BODY]] [--sync-enabled 0|1]\n"
        "  instance delete ID\n"
        "  sync [--instance ID] [--verbose] | search TEXT [--and] [--json]\n"
        "  calendar [--from DATE] [--until DATE] OUTFILE   (DATE: YYYY-MM-DD or DD.MM.YYYY)\n"
        "  list meetings|agendaitems MEETINGID|webdocuments|webfolders|notes|unread|userdocuments|userfolders|\n"
        "       committees|parties|functions|persons [--json]\n"
        "  export TYPE ID OUTFILE | note set TYPE OBJECTID TEXT [--name N] | note delete NOTEID\n"
        "  userdoc add FILE [--link TYPE OBJECTID] [--folder FOLDERID]\n"
        "App password: TAVOLIND_PASSWORD, else --password-stdin, else a prompt. Server password:\n"
        "TAVOLIND_SERVER_PASSWORD. New app password: TAVOLIND_NEW_PASSWORD.\n");
}
