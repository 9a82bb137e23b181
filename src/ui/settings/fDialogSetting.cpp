/*
 * Builds the settings dialog's four tabs in the constructor and connects them to their data. Each
 * general setting row becomes one or two controls, recorded in FControls and FRows. Edits flow
 * through ValueChanged into FModel, and ShowValue writes model values back with signals blocked.
 * FLoading suppresses edit handling while LoadSettings fills the controls. The instance tab
 * mirrors FInstanceList below one header row and ends with a row for a new instance; clicking a
 * row opens TfrmDialogSettingInstance, whose save and delete callbacks reload the list.
 * LoadFromCore fills the tabs on opening, and CloseDialog saves or asks before it clears the
 * secrets.
 */
#include "fDialogSetting.h"

#include "dResources.h"
#include "fDialogSettingInstance.h"
#include "uAction.h"
#include "uBaseSystem.h"
#include "uFormSupport.h"
#include "uInstanceOperations.h"
#include "uMessageDialogs.h"
#include "uPasswordEdit.h"
#include "uSettingInfo.h"
#include "uSettingLog.h"
#include "uSettingRows.h"
#include "uShareButton.h"
#include "uSupport.h"
#include "uSwitch.h"

#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using F = TSettingField;
using C = TSettingControl;

// Confirmation text ClearLog shows; nothing is removed unless the user answers yes.
const QString LogClearQuestion = QStringLiteral("Soll das Protokoll geleert werden?");
// Used both as the log tab's title and as the log list's accessible name.
const QString LogTitle = QStringLiteral("Protokollierung");

// Section heading row for the instance and info lists: bold, and flagged enabled only, so it
// cannot be selected. The caller takes ownership by adding it to a list.
QListWidgetItem* HeaderItem(const QString& AText) {
    auto* item = new QListWidgetItem(AText);
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// Builds a new TInstanceOperations over the core and the form actions for each use. The pointer is
// asserted first because it is dereferenced.
TInstanceOperations Operations(IAppFormActions* AActions) {
    TAVOLIND_ASSERT(AActions, "TfrmDialogSetting: IAppFormActions fehlt");
    return TInstanceOperations(BaseSystem(), *AActions);
}

} // namespace

// Creates the actions first, because BuildGeneralTab and BuildLogTab make buttons from them, and
// then builds the tabs.
TfrmDialogSetting::TfrmDialogSetting(QWidget* AOwner, IAppFormActions* AFormActionsIntf, const QString& ATitle)
    : TfrmDialogBasic(AOwner, AFormActionsIntf, ATitle) {
    setObjectName(QStringLiteral("frmDialogSetting"));
    // With default and autoDefault off, Enter in a setting field does not press the done button.
    btnDone->setDefault(false);
    btnDone->setAutoDefault(false);

    actTestProxyConnection = new TAction(QStringLiteral("actTestProxyConnection"), SettingTexts::ProxyTest, this);
    actTestProxyConnection->SetOnExecute([this] { TestProxyConnection(); });
    actSettingsLogClear = new TAction(QStringLiteral("actSettingsLogClear"), QStringLiteral("Log löschen"), this);
    actSettingsLogClear->SetOnExecute([this] { ClearLog(); });
    actSettingsLogToEnd = new TAction(QStringLiteral("actSettingsLogToEnd"), QStringLiteral("Ans Ende des Logs"), this);
    actSettingsLogToEnd->SetOnExecute([this] { lvLog->scrollToBottom(); });

    // Tabs appear in build order: Allgemein, RIS-Instanzen, Protokollierung, Info.
    tabControl = new QTabWidget(layoutMain);
    tabControl->setObjectName(QStringLiteral("tabControl"));
    layoutMain->layout()->addWidget(tabControl);
    BuildGeneralTab();
    BuildInstancesTab();
    BuildLogTab();
    BuildInfoTab();
    tabControl->setCurrentWidget(tabSettingsGeneral);
    // Runs last so that it reaches the widgets of every tab.
    SetAccessibleNamesRecursively(this);
}

TfrmDialogSetting::~TfrmDialogSetting() = default;

// ---- general tab ---------------------------------------------------------------------------------------

void TfrmDialogSetting::BuildGeneralTab() {
    tabSettingsGeneral = new QScrollArea;
    tabSettingsGeneral->setObjectName(QStringLiteral("tabSettingsGeneral"));
    // The member is typed QWidget, so it is cast back here to configure the scrolling.
    auto* scroll = static_cast<QScrollArea*>(tabSettingsGeneral);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setSpacing(0);
    // A header row only adds a caption. Every other row gets its primary control, optionally a
    // second one (always a spin box, see NewControl), and, for SwitchAndButton rows, the proxy
    // test button.
    for (const TSettingRow& row : GeneralSettingRows()) {
        if (row.Control == C::Header) {
            AddSettingHeader(rows, row.Caption);
            continue;
        }
        QList<QWidget*> controls = {NewControl(row.Field, row)};
        if (row.SecondField != F::None)
            controls.append(NewControl(row.SecondField, row));
        if (row.Control == C::SwitchAndButton)
            controls.append(NewActionButton(actTestProxyConnection));
        QWidget* rowWidget = AddSettingRow(rows, row.Caption, row.Detail, controls);
        // Both fields map to the same row widget, so ApplyVisibility and SettingRowWidget find the
        // row by either field.
        for (F field : {row.Field, row.SecondField})
            if (field != F::None)
                FRows.insert(field, rowWidget);
    }
    // The stretch keeps the rows packed at the top of the scroll area.
    rows->addStretch(1);
    scroll->setWidget(content);
    tabControl->addTab(tabSettingsGeneral, QStringLiteral("Allgemein"));
}

// The row's second field is always a spin box, whatever the row's kind. For example, a
// SwitchAndNumber row yields a switch for Field and, for SecondField, a QSpinBox limited to the
// row's Min..Max. Every edit signal reaches ValueChanged through Guarded, tagged with its field.
QWidget* TfrmDialogSetting::NewControl(TSettingField AField, const TSettingRow& ARow) {
    const bool isSecond = AField == ARow.SecondField;
    const C kind = isSecond ? C::Number : ARow.Control;
    QWidget* control = nullptr;
    switch (kind) {
    case C::Switch:
    case C::SwitchAndNumber:
    case C::SwitchAndButton: {
        auto* sw = new TSwitch;
        connect(sw, &TSwitch::toggled, this, Guarded([this, AField](bool on) { ValueChanged(AField, on); }));
        control = sw;
        break;
    }
    case C::Number: {
        auto* spin = new QSpinBox;
        spin->setRange(ARow.Min, ARow.Max);
        spin->setMinimumWidth(110);
        spin->setAlignment(Qt::AlignRight);
        connect(spin, &QSpinBox::valueChanged, this, Guarded([this, AField](int v) { ValueChanged(AField, v); }));
        control = spin;
        break;
    }
    case C::Date: {
        auto* date = new QDateEdit;
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        date->setCalendarPopup(true);
        date->setMinimumWidth(130);
        connect(date, &QDateEdit::dateChanged, this,
                Guarded([this, AField](const QDate& d) { ValueChanged(AField, d); }));
        control = date;
        break;
    }
    case C::Text: {
        auto* edit = new QLineEdit;
        edit->setMinimumWidth(260);
        if (AField == F::ProxyURL)
            edit->setInputMethodHints(Qt::ImhUrlCharactersOnly);
        connect(edit, &QLineEdit::textEdited, this,
                Guarded([this, AField](const QString& t) { ValueChanged(AField, t); }));
        control = edit;
        break;
    }
    case C::Password: {
        auto* edit = new TPasswordEdit(ARow.Detail);
        edit->setMinimumWidth(260);
        edit->Edit()->setAccessibleName(ARow.Caption);
        connect(edit, &TPasswordEdit::TextChanged, this,
                Guarded([this, AField](const QString& t) { ValueChanged(AField, t); }));
        control = edit;
        break;
    }
    // Header rows never arrive here because BuildGeneralTab handles them before calling; no
    // control is made for them.
    case C::Header:
        break;
    }
    // The object name comes from the enum value; for example, a field whose value is 7 gets
    // "setting7".
    control->setObjectName(QStringLiteral("setting%1").arg(int(AField)));
    // LoadSettings walks FControls, so every control made here receives a value on each load.
    FControls.insert(AField, control);
    return control;
}

// The blocker keeps the setters below from emitting edit signals back into ValueChanged. The value
// is applied according to the control's actual type.
void TfrmDialogSetting::ShowValue(TSettingField AField) {
    QWidget* control = FControls.value(AField);
    const QSignalBlocker blocker(control);
    const QVariant value = FModel.Value(AField);
    if (auto* sw = qobject_cast<TSwitch*>(control))
        sw->setChecked(value.toBool());
    else if (auto* spin = qobject_cast<QSpinBox*>(control))
        spin->setValue(value.toInt());
    else if (auto* date = qobject_cast<QDateEdit*>(control))
        date->setDate(value.toDate().isValid() ? value.toDate() : QDate::currentDate());
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value.toString());
    else if (auto* password = qobject_cast<TPasswordEdit*>(control))
        password->SetText(value.toString());
}

// Passes a user edit to the model, which may refuse it, clamp it or accept it.
void TfrmDialogSetting::ValueChanged(TSettingField AField, const QVariant& AValue) {
    // Ignores signals while LoadSettings fills the controls.
    if (FLoading)
        return;
    QString refusal;
    // The model is told whether the dialog is showing and fills refusal with the reason when it
    // declines.
    const TSettingsModel::TChange change = FModel.SetValue(AField, AValue, isVisible(), &refusal);
    if (change == TSettingsModel::TChange::Refused) {
        // A refused edit is undone in the control by showing the model's value again, and then the
        // reason is displayed.
        ShowValue(AField);
        TMessageDialogs::Info(refusal);
        return;
    }
    // A clamped number shows the stored value.
    if (FModel.Value(AField) != AValue && AValue.typeId() != QMetaType::QDate)
        ShowValue(AField);
    // These two settings change which rows RowVisible allows, so row visibility is recomputed.
    if (AField == F::MeetingsRelative || AField == F::DocsRelative)
        ApplyVisibility();
}

// Looks up each row by its primary field. Header rows have no entry in FRows, so the null check
// skips them.
void TfrmDialogSetting::ApplyVisibility() {
    for (const TSettingRow& row : GeneralSettingRows())
        if (QWidget* rowWidget = FRows.value(row.Field))
            rowWidget->setVisible(FModel.RowVisible(row));
}

// FLoading is set before filling and cleared afterwards. The change flag is reset last, so loading
// never counts as a user change; CloseDialog relies on this.
void TfrmDialogSetting::LoadSettings(const TSettings& ASettings, bool ASupportsLocalAuthentication) {
    FLoading = true;
    FModel.Load(ASettings, ASupportsLocalAuthentication);
    for (auto it = FControls.cbegin(); it != FControls.cend(); ++it)
        ShowValue(it.key());
    ApplyVisibility();
    FLoading = false;
    FModel.ClearDataChanged();
}

void TfrmDialogSetting::SaveProxySettings() { FModel.SaveProxySettings(BaseSystem()); }

void TfrmDialogSetting::SaveSettings() {
    // fFormActionsIntf is dereferenced, so it is checked first.
    TAVOLIND_ASSERT(fFormActionsIntf, "TfrmDialogSetting: IAppFormActions fehlt");
    FModel.SaveSettings(BaseSystem(), *fFormActionsIntf);
}

void TfrmDialogSetting::TestProxyConnection() {
    TAVOLIND_ASSERT(fFormActionsIntf, "TfrmDialogSetting: IAppFormActions fehlt");
    // The result's message is shown either as information or as an error, depending on Ok.
    const TConnectionTestResult result = FModel.TestProxyConnection(BaseSystem(), *fFormActionsIntf);
    if (result.Ok)
        TMessageDialogs::Info(result.Message);
    else
        TMessageDialogs::Error(result.Message);
}

// ---- instances -----------------------------------------------------------------------------------------

void TfrmDialogSetting::BuildInstancesTab() {
    tabSettingsInstances = new QWidget;
    tabSettingsInstances->setObjectName(QStringLiteral("tabSettingsInstances"));
    auto* layout = new QVBoxLayout(tabSettingsInstances);
    lvInstances = new QListWidget(tabSettingsInstances);
    lvInstances->setObjectName(QStringLiteral("lvInstances"));
    lvInstances->setAccessibleName(QStringLiteral("RIS-Instanzen"));
    lvInstances->setWordWrap(true);
    lvInstances->setSpacing(2);
    layout->addWidget(lvInstances);
    // A click and an activation open the same view; InstanceClicked translates the list row.
    connect(lvInstances, &QListWidget::itemClicked, this,
            Guarded([this](QListWidgetItem* AItem) { InstanceClicked(lvInstances->row(AItem)); }));
    connect(lvInstances, &QListWidget::itemActivated, this,
            Guarded([this](QListWidgetItem* AItem) { InstanceClicked(lvInstances->row(AItem)); }));
    tabControl->addTab(tabSettingsInstances, QStringLiteral("RIS-Instanzen"));
}

// The list layout is: row 0 is the header, then one row per instance in FInstanceList order, then
// the new-instance row. With 3 instances, the header is row 0, the instances are rows 1 to 3, and
// the new row is row 4.
void TfrmDialogSetting::LoadInstanceList(const QList<TInstanceData>& AInstanceList, const QString& AActiveInstanceID) {
    lvInstances->clear();
    // The list is kept so that list rows map to entries and ShowInstanceView can pass one of them.
    FInstanceList = AInstanceList;
    lvInstances->addItem(HeaderItem(InstanceTexts::ListHeader));
    FInstanceListStartIndex = lvInstances->count();
    for (const TInstanceData& data : FInstanceList) {
        auto* item = new QListWidgetItem(InstanceRowText(data) + u'\n' + InstanceRowDetail(data));
        item->setIcon(TdmResources::Instance().Icon(26));
        item->setData(Qt::AccessibleTextRole, item->text());
        lvInstances->addItem(item);
        // The instance whose FID matches becomes current; if none matches, no row is selected.
        if (data.Instance.FID == AActiveInstanceID)
            lvInstances->setCurrentItem(item);
    }
    // The leading newline lines this row up with the two-line instance rows. The accessible text
    // omits it.
    auto* newItem = new QListWidgetItem(u'\n' + InstanceTexts::NewInstanceRow);
    newItem->setData(Qt::AccessibleTextRole, InstanceTexts::NewInstanceRow);
    lvInstances->addItem(newItem);
}

// With start index 1 and 3 instances, row 4 gives index 3, which equals the size, so a new
// instance is opened. Row 2 opens entry 1. The header row gives index -1 and is ignored.
void TfrmDialogSetting::InstanceClicked(int ARow) {
    const int index = ARow - FInstanceListStartIndex;
    if (index == FInstanceList.size())
        ShowInstanceView(nullptr);
    else if (index >= 0 && index < FInstanceList.size())
        ShowInstanceView(&FInstanceList[index]);
}

void TfrmDialogSetting::ShowInstanceView(const TInstanceData* AInstanceData) {
    // The entry is copied before the dialog opens, because the save and delete callbacks reload
    // FInstanceList.
    const std::optional<TInstanceData> data =
        AInstanceData ? std::optional<TInstanceData>(*AInstanceData) : std::nullopt;
    TfrmDialogBasic::Show<TfrmDialogSettingInstance>(
        this, Texts::InstanzEinstellungen,
        [this, &data](TfrmDialogSettingInstance* ADialog) {
            // The save callback hands over the dialog model's kind and body together with the
            // instance.
            ADialog->SetOnSaveInstance([this, ADialog](const TInstance& AInst) {
                SaveInstance(AInst, ADialog->Model().Kind(),
                             ADialog->Model().Field(TSettingInstanceModel::TField::Body));
            });
            ADialog->SetOnDeleteInstance([this](const TInstance& AInst) { InstanceDeleted(AInst); });
            ADialog->InitData(data ? &*data : nullptr);
            // Runs after InitData and gives the operations this dialog's settings model.
            Operations(fFormActionsIntf).PrepareInstanceDialog(FModel);
        },
        fFormActionsIntf);
}

// Reloads the list from storage and selects the instance by the FID that SaveInstance returns.
void TfrmDialogSetting::SaveInstance(const TInstance& AInstance, TInstanceKind AKind, const QString& ABody) {
    TInstanceOperations ops = Operations(fFormActionsIntf);
    const TInstance stored = ops.SaveInstance(AInstance, AKind, ABody);
    LoadInstanceList(ops.ReadInstanceList(), stored.FID);
}

// After a deletion, selects and activates the first remaining instance. An empty list leaves
// nothing selected.
void TfrmDialogSetting::InstanceDeleted(const TInstance&) {
    TInstanceOperations ops = Operations(fFormActionsIntf);
    const QList<TInstanceData> list = ops.ReadInstanceList();
    LoadInstanceList(list, list.isEmpty() ? QString() : list.first().Instance.FID);
    ops.ActivateFirstInstance(list);
}

// ---- log -----------------------------------------------------------------------------------------------

void TfrmDialogSetting::BuildLogTab() {
    tabSettingsLog = new QWidget;
    tabSettingsLog->setObjectName(QStringLiteral("tabSettingsLog"));
    auto* layout = new QVBoxLayout(tabSettingsLog);
    auto* bar = new QHBoxLayout;
    bar->addWidget(NewActionButton(actSettingsLogClear));
    bar->addWidget(NewActionButton(actSettingsLogToEnd));
    bar->addStretch(1);
    btnShareLog = new TShareButton(tabSettingsLog);
    btnShareLog->setObjectName(QStringLiteral("btnShareLog"));
    // The share button asks for a file at each share; RequestLogFileInfo writes it.
    btnShareLog->SetOnRequestFileInfo([this](TShareFileInfo& AInfo) { RequestLogFileInfo(AInfo); });
    bar->addWidget(btnShareLog);
    layout->addLayout(bar);
    lvLog = new QListWidget(tabSettingsLog);
    lvLog->setObjectName(QStringLiteral("lvLog"));
    lvLog->setAccessibleName(LogTitle);
    lvLog->setWordWrap(true);
    lvLog->setUniformItemSizes(false);
    layout->addWidget(lvLog);
    tabControl->addTab(tabSettingsLog, LogTitle);
}

// Replaces the whole list with the given lines, parsed by LogListAdd. A null pointer only empties
// the list.
void TfrmDialogSetting::SetLogListRef(const QStringList* AValue) {
    FLogListRef = AValue;
    lvLog->clear();
    if (FLogListRef)
        for (const QString& line : *FLogListRef)
            LogListAdd(line);
}

void TfrmDialogSetting::LogListAdd(const QString& AText) {
    const TSettingLogLine line = ParseSettingLogLine(AText);
    // The parsed line supplies the icon index and the displayed text. Its kind is kept in
    // UserRole.
    auto* item = new QListWidgetItem(TdmResources::Instance().Icon(line.ImageIndex), line.Text);
    item->setData(Qt::UserRole, int(line.Kind));
    lvLog->addItem(item);
}

void TfrmDialogSetting::ClearLog() {
    // Only a yes answer clears anything: first this list, then the main window's log through the
    // callback, if one is set.
    TMessageDialogs::ConfirmYesNo(LogClearQuestion, TDialogType::dtConfirmation, nullptr, [this] {
        lvLog->clear();
        if (FOnClearSettingLog)
            FOnClearSettingLog();
    });
}

// The log has no file of its own: the main window writes it for each share action. Without a written file
// the share button reports that no file was handed over.
void TfrmDialogSetting::RequestLogFileInfo(TShareFileInfo& AInfo) {
    // Without a callback, AInfo stays untouched.
    if (!FOnSettingLogToFile)
        return;
    // The unique name keeps an earlier copy in the temporary folder from being overwritten.
    const QString fileName = GetUniqueFileName(GetTempDir() + QStringLiteral("log.txt"));
    FOnSettingLogToFile(fileName);
    // If the callback wrote no file, AInfo stays empty.
    if (!QFile::exists(fileName))
        return;
    AInfo.Fullname = fileName;
    AInfo.FileDesc = QStringLiteral("log"); // offered as "log.txt"
    // The written copy is deleted once the share action has finished with it.
    AInfo.DeleteSourceAfterAction = true;
}

void TfrmDialogSetting::ClosePopups() { btnShareLog->ClosePopup(); }

// ---- info ----------------------------------------------------------------------------------------------

void TfrmDialogSetting::BuildInfoTab() {
    tabSettingsInfo = new QWidget;
    tabSettingsInfo->setObjectName(QStringLiteral("tabSettingsInfo"));
    auto* layout = new QVBoxLayout(tabSettingsInfo);
    lvInfo = new QListWidget(tabSettingsInfo);
    lvInfo->setObjectName(QStringLiteral("lvInfo"));
    lvInfo->setAccessibleName(QStringLiteral("Info"));
    lvInfo->setWordWrap(true);
    // Info rows are for reading only and are not selected.
    lvInfo->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(lvInfo);
    tabControl->addTab(tabSettingsInfo, QStringLiteral("Info"));
}

void TfrmDialogSetting::LoadSysInfoList(TDateTime ALastUpdateCheckTime) {
    lvInfo->clear();
    // Each info entry becomes a bold header row followed by an indented, selectable text row.
    for (const TSettingInfoRow& row : SettingInfoRows(CurrentSettingInfo(ALastUpdateCheckTime))) {
        lvInfo->addItem(HeaderItem(row.Header));
        auto* item = new QListWidgetItem(QStringLiteral("     ") + row.Text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        lvInfo->addItem(item);
    }
}

// ---- opening and closing -------------------------------------------------------------------------------

void TfrmDialogSetting::LoadFromCore() {
    TBaseSystem& core = BaseSystem();
    // Every opening starts on the general tab. The settings are loaded without
    // local-authentication support.
    tabControl->setCurrentWidget(tabSettingsGeneral);
    LoadSettings(core.Settings(), false);
    LoadSysInfoList(core.GetLastUpdateCheckTime());
    LoadInstanceList(Operations(fFormActionsIntf).ReadInstanceList(), core.ActiveInstance().FID);
}

void TfrmDialogSetting::ClearPasswordFields() {
    // Clears the proxy credentials in the model, shows the empty values and masks the password
    // again. The copied instance data is dropped as well.
    FModel.ClearPasswordFields();
    for (F field : {F::ProxyUsername, F::ProxyPassword})
        ShowValue(field);
    if (auto* password = qobject_cast<TPasswordEdit*>(FControls.value(F::ProxyPassword)))
        password->SetMasked(true);
    FInstanceList.clear();
    lvInstances->clear();
}

void TfrmDialogSetting::CloseDialog(int AModalResult) {
    // Only Accepted saves directly. Otherwise, a pending change leads to a question whose yes
    // answer sets save.
    bool save = AModalResult == QDialog::Accepted;
    if (!save && FModel.GetDataChanged())
        TMessageDialogs::ConfirmYesNo(Texts::EinstellungenSpeichernFrage, TDialogType::dtConfirmation, nullptr,
                                      [&save] { save = true; });
    // If saving fails, the error is shown and the dialog stays open, with its values intact.
    if (save && !GuardedRun([this] { SaveSettings(); }))
        return;
    // Every close that gets past saving closes the share menu and wipes the secrets before the
    // base class closes.
    ClosePopups();
    ClearPasswordFields();
    TfrmDialogBasic::CloseDialog(AModalResult);
}
