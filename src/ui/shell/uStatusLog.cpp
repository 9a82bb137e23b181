/*
 * Keeps the status log in memory, passes each new line to a bound listener and writes the whole
 * log plus device information to a file.
 */
#include "uStatusLog.h"

#include "uSupport.h"

#include <QSaveFile>
#include <QSysInfo>

QString TStatusLog::Add(const QString& AMessage, TStatusType AType, TDateTime ATime) {
    // With 250 lines stored, the oldest is dropped before the 251st is appended, so the count
    // never exceeds MaxLines.
    while (FLines.size() >= MaxLines)
        FLines.removeFirst();
    QString line = StatusTypeLogPrefix(AType) + FormatDateTimeText(true, ATime) + QLatin1Char(' ') +
                   ReplaceLineBreaks(AMessage, QStringLiteral(" "));
    FLines.append(line);
    // The listener gets exactly the stored line, after it is in FLines.
    if (FOnLogTextAdded)
        FOnLogTextAdded(line);
    return line;
}

QString TStatusLog::DeviceInformationText() {
    const QString lb = QStringLiteral("\n");
    return QStringLiteral("%1%2: %3 %4%5: %6 %7%8: %9 ")
               .arg(lb, Texts::Geraeteinformationen, GetProcessorName(), lb, Texts::Betriebssystem,
                    QSysInfo::prettyProductName(), lb, Texts::PlattformArchitektur, GetPlatformArchitectureText()) +
           QStringLiteral("%1%2: %3 (%4 Bit)").arg(lb, Texts::AppVersion, GetAppVersion()).arg(AppBitness());
}

void TStatusLog::SaveToFile(const QString& AFileName) const {
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(file.errorString());
    QByteArray data;
    for (const QString& line : FLines)
        data += line.toUtf8() + '\n';
    data += DeviceInformationText().toUtf8();
    // A short write or a failed commit throws; the uncommitted QSaveFile leaves any earlier file
    // unchanged.
    if (file.write(data) != data.size() || !file.commit())
        throw EInOutError(file.errorString());
}
