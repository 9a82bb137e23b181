#pragma once
// Test support for view tests that prepare their data folder with the command-line program (the target
// defines TAVOLIND_CLI as its path): a run with the app password and, for a RIS server, its password.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace UiTest {

// Runs tavolind-cli on ABaseDir; false, with its error output as a warning, when it does not succeed.
inline bool RunCli(const QString& ABaseDir, const QString& APassword, const QStringList& AArguments,
                   const QString& AServerPassword = QString()) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVOLIND_PASSWORD"), APassword);
    if (!AServerPassword.isEmpty())
        env.insert(QStringLiteral("TAVOLIND_SERVER_PASSWORD"), AServerPassword);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVOLIND_CLI), QStringList{QStringLiteral("--data-dir"), ABaseDir} + AArguments);
    if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("tavolind-cli %s: %s", qPrintable(AArguments.join(u' ')), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace UiTest
