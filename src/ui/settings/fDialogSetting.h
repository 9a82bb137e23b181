#pragma once
// TfrmDialogSetting ("Einstellungen"): the general settings, the server instances, the status log and the
// program information on four tabs. The general settings live in TSettingsModel and the instance work in
// TInstanceOperations; this class builds the controls from the rows and binds them.
// Thread: user-interface thread only. Errors are shown in boxes; the dialog stays open then.

#include "fDialogBasic.h"
#include "uSettingInstanceModel.h"
#include "uSettingsModel.h"

#include <QMap>
#include <QList>

#include <functional>

class QAbstractButton;
class QListWidget;
class QPushButton;
class QTabWidget;
class TAction;
class TfrmDialogSettingInstance;
class TShareButton;
struct TShareFileInfo;

class TfrmDialogSetting : public TfrmDialogBasic {
    Q_OBJECT
public:
    TfrmDialogSetting(QWidget* AOwner, IAppFormActions* AFormActionsIntf, const QString& ATitle);
    ~TfrmDialogSetting() override;

    // Everything the dialog shows when it opens: the core's settings, the instances, the program information.
    void LoadFromCore();

    // Fills the general tab and clears the change flags.
    void LoadSettings(const TSettings& ASettings, bool ASupportsLocalAuthentication);
    void SaveSettings();
    void SaveProxySettings();
    void LoadInstanceList(const QList<TInstanceData>& AInstanceList, const QString& AActiveInstanceID);
    void LoadSysInfoList(TDateTime ALastUpdateCheckTime);
    // The status log: refilled from the main window's lines; further lines arrive one by one.
    void SetLogListRef(const QStringList* AValue);
    void LogListAdd(const QString& AText);
    bool GetDataChanged() const { return FModel.GetDataChanged(); }
    void ClearDataChanged() { FModel.ClearDataChanged(); }
    // Empties proxy user name and password and the instance list (the dialog is closing).
    void ClearPasswordFields();
    int GetInstanceCount() const { return FInstanceList.size(); }
    // Closes the share menu and wipes a log copy opened with another program.
    void ClosePopups();
    // Opens the instance dialog for an instance, or for a new one (nullptr).
    void ShowInstanceView(const TInstanceData* AInstanceData);

    // The main window writes the log into a file / empties its log.
    void SetOnSettingLogToFile(std::function<void(const QString& AFileName)> AEvent) {
        FOnSettingLogToFile = std::move(AEvent);
    }
    void SetOnClearSettingLog(std::function<void()> AEvent) { FOnClearSettingLog = std::move(AEvent); }

    const TSettingsModel& Model() const { return FModel; }
    // The control of a general setting and its row (tests and accessibility).
    QWidget* SettingControl(TSettingField AField) const { return FControls.value(AField); }
    QWidget* SettingRowWidget(TSettingField AField) const { return FRows.value(AField); }

    // "Fertig" saves; "Abbrechen" asks when something changed. Every close empties the secrets shown.
    void CloseDialog(int AModalResult) override;

private:
    void BuildGeneralTab();
    void BuildInstancesTab();
    void BuildLogTab();
    void BuildInfoTab();
    QWidget* NewControl(TSettingField AField, const TSettingRow& ARow);
    void ShowValue(TSettingField AField);
    void ValueChanged(TSettingField AField, const QVariant& AValue);
    void ApplyVisibility();
    void InstanceClicked(int ARow);
    void SaveInstance(const TInstance& AInstance, TInstanceKind AKind, const QString& ABody);
    void InstanceDeleted(const TInstance& AInstance);
    void TestProxyConnection();
    void ClearLog();
    void RequestLogFileInfo(TShareFileInfo& AInfo);

    QTabWidget* tabControl;
    QWidget* tabSettingsGeneral;
    QWidget* tabSettingsInstances;
    QWidget* tabSettingsLog;
    QWidget* tabSettingsInfo;
    QListWidget* lvInstances;
    QListWidget* lvLog;
    QListWidget* lvInfo;
    TAction* actTestProxyConnection;
    TAction* actSettingsLogClear;
    TAction* actSettingsLogToEnd;
    // Shares the log: a unique "log.txt" in the private temporary folder, offered as "Protokollierung" and
    // wiped after each action.
    TShareButton* btnShareLog;

    TSettingsModel FModel;
    QMap<TSettingField, QWidget*> FControls;
    QMap<TSettingField, QWidget*> FRows;
    QList<TInstanceData> FInstanceList;
    int FInstanceListStartIndex = 1;
    const QStringList* FLogListRef = nullptr;
    std::function<void(const QString&)> FOnSettingLogToFile;
    std::function<void()> FOnClearSettingLog;
    bool FLoading = false;
};
