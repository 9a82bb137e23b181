/*
 * Starts the demo server as a child process and drives it while it runs. The constructor turns the
 * options into command-line arguments, starts the binary, and reads the "PORT" and "URL" lines
 * from the server's standard output. After that, Command writes one line to the server's standard
 * input and reads one reply line, which must be "@ok " followed by a JSON object. The scenario
 * methods and Reset are thin wrappers around Command. Every failure goes through Fail as a
 * std::runtime_error. Stop first closes standard input and only then escalates to signals.
 */
#include "uDemoServerProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

#ifndef TAVOLIND_DEMO_SERVER
// When neither the build nor the environment supplies a path, ServerBinary returns an empty string
// and the constructor fails.
#define TAVOLIND_DEMO_SERVER ""
#endif

namespace {

[[noreturn]] void Fail(const QString& AMessage) {
    throw std::runtime_error(("TDemoServerProcess: " + AMessage).toStdString());
}

} // namespace

QString TDemoServerProcess::ServerBinary() {
    const QString FromEnvironment = qEnvironmentVariable("TAVOLIND_DEMO_SERVER");
    // The environment variable takes precedence over the build-time path.
    return FromEnvironment.isEmpty() ? QStringLiteral(TAVOLIND_DEMO_SERVER) : FromEnvironment;
}

TDemoServerProcess::TDemoServerProcess(TDemoServerOptions AOptions) : FOptions(std::move(AOptions)) {
    const QString Binary = ServerBinary();
    if (Binary.isEmpty())
        Fail(QStringLiteral("no server binary (set TAVOLIND_DEMO_SERVER)"));
    // Port 0 lets the server choose a free port, which it then reports as "PORT n".
    QStringList Arguments = {"--host",      "127.0.0.1",  "--port",         "0", "--control-stdin", "--user",
                             FOptions.User, "--password", FOptions.Password};
    if (FOptions.Tls) {
        // The folder belongs to this object and is removed along with it; CaFile points to
        // "ca.pem" inside it.
        FCertDir = std::make_unique<QTemporaryDir>();
        if (!FCertDir->isValid())
            Fail(QStringLiteral("no temporary folder for the certificates"));
        Arguments << "--tls"
                  << "--cert-dir" << FCertDir->path();
    }
    for (const QString& Scenario : FOptions.Scenarios)
        Arguments << "--scenario" << Scenario;
    if (!FOptions.Scale.isEmpty())
        Arguments << "--scale" << FOptions.Scale;
    if (!FOptions.Today.isEmpty())
        Arguments << "--today" << FOptions.Today;
    Arguments << FOptions.ExtraArguments;

    // The server's stderr goes straight to the test's stderr, so ReadLine sees only stdout.
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start(Binary, Arguments);
    if (!FProcess.waitForStarted(10000))
        Fail(QStringLiteral("cannot start %1: %2").arg(Binary, FProcess.errorString()));
    // The server prints "PORT n" and "URL base" once its socket listens.
    for (int I = 0; I < 2; ++I) {
        // The two lines may come in either order. Any other line still uses up one of the two
        // reads, leaving a value unset, and the check below then fails.
        const QByteArray Line = ReadLine(20000);
        // For example, "PORT 41234" gives mid(5) = "41234", so the port is 41234; a non-numeric
        // value gives 0, which the check below rejects.
        if (Line.startsWith("PORT "))
            FPort = quint16(Line.mid(5).toUInt());
        else if (Line.startsWith("URL "))
            FBaseUrl = QString::fromUtf8(Line.mid(4));
    }
    if (FPort == 0 || FBaseUrl.isEmpty()) {
        // A constructor that throws gets no destructor call, so the child has to be stopped here
        // before Fail.
        Stop();
        Fail(QStringLiteral("server did not report its port"));
    }
}

TDemoServerProcess::~TDemoServerProcess() { Stop(); }

QString TDemoServerProcess::CertDir() const { return FCertDir ? FCertDir->path() : QString(); }

QString TDemoServerProcess::CaFile() const {
    return FCertDir ? QDir(FCertDir->path()).filePath(QStringLiteral("ca.pem")) : QString();
}

void TDemoServerProcess::Stop() {
    // This early return makes a second Stop, such as the one from the destructor after an explicit
    // Stop, do nothing.
    if (FProcess.state() == QProcess::NotRunning)
        return;
    // End of input stops the server; signals only when it does not react.
    FProcess.closeWriteChannel();
    // Each stage waits up to 5 s, so a stubborn server is dealt with in about 15 s at most.
    if (!FProcess.waitForFinished(5000)) {
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000)) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
}

QByteArray TDemoServerProcess::ReadLine(int ATimeoutMs) {
    QElapsedTimer Timer;
    Timer.start();
    // The wait loops until a whole line is buffered. The remaining time is recomputed on each
    // pass, so total waiting stays within ATimeoutMs however many partial chunks arrive. An ended
    // process is reported before the timeout check.
    while (!FProcess.canReadLine()) {
        const int Left = ATimeoutMs - int(Timer.elapsed());
        if (FProcess.state() == QProcess::NotRunning)
            Fail(QStringLiteral("server ended (exit code %1)").arg(FProcess.exitCode()));
        if (Left <= 0)
            Fail(QStringLiteral("no answer from the server"));
        FProcess.waitForReadyRead(Left);
    }
    // trimmed() removes the line ending and surrounding blanks before the prefix checks.
    return FProcess.readLine().trimmed();
}

QJsonObject TDemoServerProcess::Command(const QString& ACommand) {
    FProcess.write(ACommand.toUtf8() + "\n");
    if (!FProcess.waitForBytesWritten(10000))
        Fail(QStringLiteral("cannot send %1").arg(ACommand));
    const QByteArray Line = ReadLine(60000);
    // Any reply other than "@ok …" becomes the exception text, together with the command that
    // caused it.
    if (!Line.startsWith("@ok "))
        Fail(QStringLiteral("%1: %2").arg(ACommand, QString::fromUtf8(Line)));
    QJsonParseError Error;
    // For example, the reply "@ok {"scenarios":["a"]}" drops its first four bytes and parses as an
    // object.
    const QJsonDocument Doc = QJsonDocument::fromJson(Line.mid(4), &Error);
    if (Error.error != QJsonParseError::NoError || !Doc.isObject())
        Fail(QStringLiteral("%1: unreadable answer").arg(ACommand));
    return Doc.object();
}

QStringList TDemoServerProcess::ScenarioList(const QJsonObject& AAnswer) {
    QStringList Names;
    // A missing "scenarios" key yields an empty list; a non-string entry becomes an empty name.
    for (const QJsonValue V : AAnswer.value("scenarios").toArray())
        Names << V.toString();
    return Names;
}

QJsonObject TDemoServerProcess::State() { return Command(QStringLiteral("state")); }

QStringList TDemoServerProcess::SetScenarios(const QStringList& AScenarios) {
    // For example, {"a","b"} is sent as "scenario set a,b".
    return ScenarioList(Command(QStringLiteral("scenario set ") + AScenarios.join(QLatin1Char(','))));
}

QStringList TDemoServerProcess::AddScenario(const QString& AScenario) {
    return ScenarioList(Command(QStringLiteral("scenario add ") + AScenario));
}

QStringList TDemoServerProcess::RemoveScenario(const QString& AName) {
    return ScenarioList(Command(QStringLiteral("scenario remove ") + AName));
}

// The reply is discarded, but a refusal still throws inside Command.
void TDemoServerProcess::Reset() { Command(QStringLiteral("reset")); }
