// tavolind-cli: the command-line program. Every command logs in, does one thing through the application
// core and logs out. Results go to standard output, status and errors to standard error; on an error
// nothing is printed on standard output. Exit codes: 0 success, 1 failure, 2 usage error.

#include "uBaseSystem.h"
#include "uCliArgs.h"
#include "uCliCommands.h"
#include "uCliStatus.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TCliArgs args;
    try {
        args = ParseCliArgs(app.arguments().mid(1));
    } catch (const ECliUsage& e) {
        std::fprintf(stderr, "E: %s\n%s", qUtf8Printable(e.Message()), qUtf8Printable(CliUsageText()));
        return 2;
    }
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
        std::fprintf(stderr, "E: %s\n%s", qUtf8Printable(e.Message()), qUtf8Printable(CliUsageText()));
        rc = 2;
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
