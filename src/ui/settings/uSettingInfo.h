#pragma once
// The rows of the settings' "Info" tab: pairs of header and text, in display order.
// Thread: any. Errors: none.

#include "uDateTime.h"

#include <QList>
#include <QString>

struct TSettingInfoRow {
    QString Header;
    QString Text;
};

struct TSettingInfoInput {
    QString Device;
    QString OperatingSystem;
    QString Architecture;
    QString AppVersion;
    int Bitness = 64;
    TDateTime LastUpdateCheck;            // 1 January 1900 or earlier: never checked
    bool UpdatesByPackageManager = false; // the program folder cannot be written (a system-wide install)
};

// Device, operating system, architecture, "%s (%d Bit)", the last update check (only when one took
// place), the compatible server version, the picture credit and the notice of rights.
QList<TSettingInfoRow> SettingInfoRows(const TSettingInfoInput& AInput);
// The values of this computer and program.
TSettingInfoInput CurrentSettingInfo(TDateTime ALastUpdateCheck);
