// tavolind-cli: the command-line program. Every command logs in, does one thing through the application
// core and logs out. Results go to standard output, status and errors to standard error; on an error
// nothing is printed on standard output. Exit codes: 0 success, 1 failure, 2 usage error.

#include "uBaseSystem.h"
#include "uCliArgs.h"
#include "uCliCommands.h"
#include "uCliStatus.h"
#include "uCliUsage.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

int UsageError(const QString& AMessage) {
    std::fprintf(stderr, "E: %s\n%s", qUtf8Printable(AMessage), qUtf8Printable(CliUsageText()));
    return 2;
}

// --version, --help and help [COMMAND] answer on stdout without touching any data. With --help, a command
// word first asks for that command's usage.
int PrintInfo(const TCliArgs& AArgs) {
    QString text;
    if (AArgs.Version) {
        text = CliVersionText();
    } else if (AArgs.Help) {
        text = CliCommandHelpText(AArgs.Words.value(0));
        if (text.isEmpty())
            text = CliHelpText();
    } else if (AArgs.Words.size() > 2) {
        return UsageError(QStringLiteral("unexpected argument: %1").arg(AArgs.Words[2]));
    } else if (AArgs.Words.size() == 2) {
        text = CliCommandHelpText(AArgs.Words[1]);
        if (text.isEmpty())
            return UsageError(QStringLiteral("unknown command: %1").arg(AArgs.Words[1]));
    } else {
        text = CliHelpText();
    }
    std::fputs(qUtf8Printable(text), stdout);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TCliArgs args;
    try {
        args = ParseCliArgs(app.arguments().mid(1));
    } catch (const ECliUsage& e) {
        return UsageError(e.Message());
    }
    if (args.Version || args.Help || args.Words.first() == QStringLiteral("help"))
        return PrintInfo(args);
    ConfigureCliStatus(args.Verbose);
    QByteArray out;
    int rc = 0;
    try {
        TBaseSystem& core = CreateBaseSystem(
            {}, {},
            [](const QString& AMessage, TStatusType AType, TStatusTargets ATargets) {
                CliStatus().Status(AMessage, AType, ATargets);
            },
            args.DataDir);
        core.SetLoginStartsBackgroundWork(false);
        rc = RunCliCommand(core, args, out);
    } catch (const ECliUsage& e) {
        rc = UsageError(e.Message());
    } catch (const Exception& e) {
        PrintStatusLine(e.Message(), TStatusType::stError);
        rc = 1;
    } catch (const std::exception& e) {
        PrintStatusLine(QString::fromUtf8(e.what()), TStatusType::stError);
        rc = 1;
    }
    try {
        FreeBaseSystem();
    } catch (const std::exception& e) {
        PrintStatusLine(QString::fromUtf8(e.what()), TStatusType::stError);
        rc = rc == 0 ? 1 : rc;
    }
    CliStatus().Finish();
    // A sync that partly failed prints nothing either: the output is all or nothing.
    if (rc == 0)
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return rc;
}
