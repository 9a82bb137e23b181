#pragma once
// TfrmDialogSettingInstance ("Instanz-Einstellungen"): edits one server instance, tests its connection
// and offers the destructive instance operations. The rules live in TSettingInstanceModel, the core work
// in TInstanceOperations; this class binds them to the controls.
// Thread: user-interface thread only. Errors are shown in boxes; the dialog stays open then.

#include "fDialogBasic.h"
#include "uSettingInstanceModel.h"

#include <QTimer>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class TAction;
class TPasswordEdit;
class TSwitch;

using TInstanceEvent = std::function<void(const TInstance& AInstance)>;

class TfrmDialogSettingInstance : public TfrmDialogBasic {
    Q_OBJECT
public:
    TfrmDialogSettingInstance(QWidget* AOwner, IAppFormActions* AFormActionsIntf, const QString& ATitle);
    ~TfrmDialogSettingInstance() override;

    // Fills the fields from the instance (nullptr: a new instance) and clears the change flag.
    void InitData(const TInstanceData* AInstanceData);
    bool GetInstanceExists() const { return FModel.GetInstanceExists(); }
    const TSettingInstanceModel& Model() const { return FModel; }
    // Called by "Fertig" with the edited record when something changed.
    void SetOnSaveInstance(TInstanceEvent AEvent) { FOnSaveInstance = std::move(AEvent); }
    // Called after the instance was deleted.
    void SetOnDeleteInstance(TInstanceEvent AEvent) { FOnDeleteInstance = std::move(AEvent); }

    // "Fertig" checks and saves first; every close empties the password fields.
    void CloseDialog(int AModalResult) override;

private:
    void ShowModel();
    void ShowURLState();
    void ShowKind();
    void KindChosen(int AIndex);
    void URLEdited(const QString& AText);
    void URLLeft();
    void FieldEdited(TSettingInstanceModel::TField AField, const QString& AText);
    QWidget* FieldEditor(TSettingInstanceModel::TField AField) const;
    bool ShowCheck(const TSettingInstanceModel::TCheck& ACheck);
    void TestConnection();
    void ForceResync();
    void DeleteData();
    void DeleteInstance();
    void InstanceButtonsUpdate(TAction* AAction);
    void ClearPasswordFields();

    QLineEdit* edtID;
    TSwitch* swSyncEnabled;  // never shown: holds the instance's setting
    QComboBox* cbServerKind; // "Serverart": RIS or OParl
    QLineEdit* edtName;
    QLineEdit* edtURL;
    QLineEdit* edtBody; // OParl: the body (id URL, short name or name)
    QLineEdit* edtUsername;
    TPasswordEdit* edtPassword;
    TPasswordEdit* edtPassword2;
    QLineEdit* edtLastSync;
    QPushButton* btnTestConnection;
    QPushButton* btnForceResync;
    QPushButton* btnDeleteData;
    QPushButton* btnDelete;
    TAction* actTestConnection;
    TAction* actInstanceForceResync;
    TAction* actInstanceDeleteData;
    TAction* actInstanceDelete;

    TSettingInstanceModel FModel;
    QList<QWidget*> FRISRows; // user name and passwords
    QWidget* FBodyRow = nullptr;
    TInstanceEvent FOnSaveInstance;
    TInstanceEvent FOnDeleteInstance;
    QTimer FUpdateTimer;
};
