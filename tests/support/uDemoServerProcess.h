#pragma once
// Test support: runs the demo RIS server (tavolind-demo-server) as a child process on a free port.

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

struct TDemoServerOptions {
    bool Tls = false;      // HTTPS with the server's own test CA (CaFile())
    QStringList Scenarios; // active from the start, e.g. {"version=8", "content-404"}
    QString Scale;         // "MEETINGS,ITEMS,DOCS,BYTES"; empty = regular sample data
    QString User = QStringLiteral("demo");
    QString Password = QStringLiteral("demo");
    QString Today; // anchor date "YYYY-MM-DD" of the sample data; empty = today (UTC)
    QStringList ExtraArguments;
};

// Starts the server in the constructor and waits until it listens; stops it in the destructor.
// Use from one thread. Every operation throws std::runtime_error with the server's answer when the
// server cannot be started or refuses a command.
class TDemoServerProcess {
public:
    explicit TDemoServerProcess(TDemoServerOptions AOptions = {});
    ~TDemoServerProcess();
    TDemoServerProcess(const TDemoServerProcess&) = delete;
    TDemoServerProcess& operator=(const TDemoServerProcess&) = delete;

    quint16 Port() const { return FPort; }
    // Instance address as a user would enter it, e.g. "http://127.0.0.1:41234"; the client appends "/api".
    QString BaseUrl() const { return FBaseUrl; }
    QString ApiUrl() const { return FBaseUrl + QStringLiteral("/api"); }
    // PEM file of the test CA (empty without TLS); it also signs the update installer.
    QString CaFile() const;
    QString CertDir() const;
    QString User() const { return FOptions.User; }
    QString Password() const { return FOptions.Password; }

    // The server's complete state (lists, note texts, content digests, scenarios) as JSON.
    QJsonObject State();
    // Scenario control; each returns the list of active scenarios afterwards. Change scenarios
    // ("second", "meeting-removed", ...) are applied once and not listed.
    QStringList SetScenarios(const QStringList& AScenarios);
    QStringList AddScenario(const QString& AScenario);
    QStringList RemoveScenario(const QString& AName);
    // Fresh sample data and no scenarios.
    void Reset();
    // Stops the server (also done by the destructor).
    void Stop();

    // Path of the server binary: $TAVOLIND_DEMO_SERVER, else the one built with the project.
    static QString ServerBinary();

private:
    QByteArray ReadLine(int ATimeoutMs);
    QJsonObject Command(const QString& ACommand);
    QStringList ScenarioList(const QJsonObject& AAnswer);

    TDemoServerOptions FOptions;
    std::unique_ptr<QTemporaryDir> FCertDir;
    QProcess FProcess;
    quint16 FPort = 0;
    QString FBaseUrl;
};
