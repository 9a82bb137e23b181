#pragma once
// How a line of the status log is shown in the settings' log tab: its kind (from the prefix the main
// window writes, "I:", "W:", "E:" or "D:", any case) with the kind's icon, and the text without the prefix.
// Thread: any. Errors: none.

#include "uConsts.h"

#include <QString>

struct TSettingLogLine {
    TStatusType Kind = TStatusType::stInfo;
    QString Text;
    int ImageIndex = -1; // position in the shared icon list
};

// A line without a known prefix is information and is shown as it stands.
TSettingLogLine ParseSettingLogLine(const QString& ALine);

// The icon of a log line kind in the shared icon list.
int SettingLogImageIndex(TStatusType AKind);
