// The main window's settings action: the settings dialog with the status log handed over (read, followed
// while the dialog lives, cleared and saved on request).
#include "fDialogSetting.h"
#include "uMainPages.h"
#include "uStatusLog.h"

namespace {

void ShowSettings(QWidget* AOwner, IAppFormActions* AActions, TStatusLog& ALog) {
    TfrmDialogBasic::Show<TfrmDialogSetting>(
        AOwner, Texts::Einstellungen,
        [&ALog](TfrmDialogSetting* ADialog) {
            ADialog->LoadFromCore();
            ADialog->SetLogListRef(&ALog.Lines());
            ADialog->SetOnSettingLogToFile([&ALog](const QString& AFileName) { ALog.SaveToFile(AFileName); });
            ADialog->SetOnClearSettingLog([&ALog] { ALog.Clear(); });
            // Followed while the dialog lives; unbound before it is gone.
            ALog.SetOnLogTextAdded([ADialog](const QString& ALine) { ADialog->LogListAdd(ALine); });
            QObject::connect(ADialog, &QObject::destroyed, [&ALog] { ALog.SetOnLogTextAdded({}); });
        },
        AActions);
}

const bool SettingsHook = [] {
    MainWindowHooks().ShowSettings = ShowSettings;
    return true;
}();

} // namespace
