/*
 * Builds the rows of the settings' Info tab and collects the values they show. CurrentSettingInfo
 * gathers device, system, version and update facts from this computer. SettingInfoRows turns such
 * input into header and text pairs, adding some rows only when they apply.
 */
#include "uSettingInfo.h"

#include "dOzkRest.h"
#include "uConsts.h"
#include "uSupport.h"

#include <QFileInfo>
#include <QSysInfo>

QList<TSettingInfoRow> SettingInfoRows(const TSettingInfoInput& AInput) {
    QList<TSettingInfoRow> rows = {
        {Texts::Geraeteinformationen, AInput.Device},
        {Texts::Betriebssystem, AInput.OperatingSystem},
        {Texts::PlattformArchitektur, AInput.Architecture},
        {Texts::AppVersion, QStringLiteral("%1 (%2 Bit)").arg(AInput.AppVersion).arg(AInput.Bitness)},
    };
    // The comparison is strict, so a check dated exactly 1 January 1900 counts as never done and
    // adds no row.
    if (AInput.LastUpdateCheck > TDateTime::EncodeDate(1900, 1, 1))
        rows.append({Texts::LetzteUpdatePruefung, FormatDateTimeText(false, AInput.LastUpdateCheck)});
    // This row appears only when the program folder cannot be written.
    if (AInput.UpdatesByPackageManager)
        rows.append({QStringLiteral("Programm-Updates"),
                     QStringLiteral("Diese Installation wird über die Paketverwaltung des Systems aktualisiert.")});
    rows.append({Texts::KompatibleRISWebVersionen, QString::number(TdmOzkRest::SupportedRISVersion)});
    rows.append({Texts::VerwendetesBildmaterial,
                 QStringLiteral("Hintergrundbild und Symbole: eigene Grafiken des Tavolind-Projekts")});
    rows.append({QStringLiteral("Rechtliche Hinweise"),
                 QStringLiteral("Tavolind – freie Software unter der GNU Affero General Public License, Version 3 "
                                "oder später. Ohne Gewährleistung.")});
    return rows;
}

TSettingInfoInput CurrentSettingInfo(TDateTime ALastUpdateCheck) {
    TSettingInfoInput input;
    input.Device = GetProcessorName();
    if (input.Device.isEmpty())
        input.Device = QSysInfo::machineHostName();
    input.OperatingSystem = QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() + u' ' +
                            QSysInfo::kernelVersion() + u')';
    input.Architecture = GetPlatformArchitectureText();
    input.AppVersion = GetAppVersion();
    // Pointer size in bits: an 8-byte pointer gives 64, a 4-byte pointer 32.
    input.Bitness = int(sizeof(void*) * 8);
    input.LastUpdateCheck = ALastUpdateCheck;
    // A program folder that cannot be written is taken as an install kept up to date by the
    // system's package manager.
    input.UpdatesByPackageManager = !QFileInfo(GetAppDir()).isWritable();
    return input;
}
