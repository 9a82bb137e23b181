/*
 * Reports the program version and platform details, and starts helper programs that open or print
 * a file. ExecuteFileAndWait chooses the helper from the verb and finds it on the search path. It
 * then either starts the helper detached or waits for it, reporting the outcome through AExitCode,
 * its return value and, for a failed wait, an exception.
 */
#include "uSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>

QString GetAppVersion() { return QStringLiteral(TAVOLIND_VERSION_TEXT); }

// Maps Qt's architecture names to display texts; any other name is returned unchanged.
QString GetPlatformArchitectureText() {
    QString arch = QSysInfo::currentCpuArchitecture();
    if (arch == QLatin1String("x86_64"))
        return QStringLiteral("Intel x64 (64 Bit)");
    if (arch == QLatin1String("i386"))
        return QStringLiteral("Intel x86 (32 Bit)");
    if (arch == QLatin1String("arm64"))
        return QStringLiteral("ARM (64 Bit)");
    if (arch == QLatin1String("arm"))
        return QStringLiteral("ARM (32 Bit)");
    return arch;
}

// Returns the value of the first line whose key before the colon is "model name"; empty when the
// file cannot be read or holds no such line.
QString GetProcessorName(const QString& ACpuInfoPath) {
    QFile file(ACpuInfoPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed() == "model name")
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return QString();
}

bool ExecuteFileAndWait(const QString& AFileName, const QString& AVerb, const QString& AParameters, int& AExitCode,
                        int ATimeoutMs) {
    // A name beginning with '-' must not be read as an option by the helper program.
    const QString file = AFileName.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + AFileName : AFileName;
    QString program;
    QStringList arguments;
    // Verbs compare without regard to case. "print" passes AParameters as the destination printer
    // with -d, and "--" ends lp's options. An unknown verb sets EINVAL and a helper missing from
    // the path sets ENOENT, both returning false.
    if (AVerb.compare(QLatin1String("open"), Qt::CaseInsensitive) == 0) {
        program = QStringLiteral("xdg-open");
        arguments = {file};
    } else if (AVerb.compare(QLatin1String("print"), Qt::CaseInsensitive) == 0) {
        program = QStringLiteral("lp");
        if (!AParameters.isEmpty())
            arguments = {QStringLiteral("-d"), AParameters};
        arguments << QStringLiteral("--") << file;
    } else {
        AExitCode = EINVAL;
        return false;
    }
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        AExitCode = ENOENT;
        return false;
    }
    // A timeout of 0 starts the helper detached and returns at once with ExecuteStillActive; a
    // failed start gives EIO.
    if (ATimeoutMs == 0) {
        AExitCode = ExecuteStillActive;
        if (QProcess::startDetached(executable, arguments))
            return true;
        AExitCode = EIO;
        return false;
    }
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.start();
    if (!process.waitForStarted()) {
        AExitCode = EIO;
        return false;
    }
    // A negative ATimeoutMs waits without limit. On time-out the helper is killed and reaped
    // before EExecuteFileWAIT_TIMEOUT is raised; any other failed wait raises
    // EExecuteFileWAIT_FAILED.
    if (!process.waitForFinished(ATimeoutMs)) {
        const QString detail = QStringLiteral(" \"%1\" %2 %3").arg(AFileName, AVerb, AParameters);
        if (process.error() == QProcess::Timedout) {
            process.kill();
            process.waitForFinished();
            throw EExecuteFileWAIT_TIMEOUT(
                (QStringLiteral("ExecuteFileAndWaitShellExecuteEx: Wait Timeout") + detail).trimmed());
        }
        throw EExecuteFileWAIT_FAILED(
            (QStringLiteral("ExecuteFileAndWaitShellExecuteEx: Wait Failed") + detail).trimmed());
    }
    AExitCode = process.exitCode();
    return true;
}
