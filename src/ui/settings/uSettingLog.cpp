/*
 * Turns a line of the status log into its kind, icon position and display text.
 * ParseSettingLogLine tries the prefix of each status kind, ignoring case, and keeps the first one
 * the line starts with. SettingLogImageIndex then gives the icon for that kind.
 */
#include "uSettingLog.h"

namespace {
// Positions in the shared icon list.
namespace IconIndex {
constexpr int Information = 10;
constexpr int Warning = 18;
constexpr int Error = 19;
constexpr int Debug = 9;
} // namespace IconIndex
} // namespace

int SettingLogImageIndex(TStatusType AKind) {
    // Information, and any value without a case here, falls through to the information icon.
    switch (AKind) {
    case TStatusType::stWarning:
        return IconIndex::Warning;
    case TStatusType::stError:
        return IconIndex::Error;
    case TStatusType::stDebug:
        return IconIndex::Debug;
    case TStatusType::stInfo:
        break;
    }
    return IconIndex::Information;
}

TSettingLogLine ParseSettingLogLine(const QString& ALine) {
    TSettingLogLine line{TStatusType::stInfo, ALine, SettingLogImageIndex(TStatusType::stInfo)};
    // Kinds are tried in enum order and the first match wins. A line with no match keeps the
    // information defaults set above and its full text.
    for (int i = 0; i < StatusTypeCount; ++i) {
        const auto kind = TStatusType(i);
        const QString prefix = StatusTypeLogPrefix(kind);
        if (!ALine.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        line.Kind = kind;
        line.ImageIndex = SettingLogImageIndex(kind);
        // The main window writes "I: text"; the blank after the prefix belongs to it.
        const qsizetype start = prefix.size() + (ALine.mid(prefix.size(), 1) == QStringLiteral(" ") ? 1 : 0);
        line.Text = ALine.mid(start);
        break;
    }
    return line;
}
