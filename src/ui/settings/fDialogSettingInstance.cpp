/*
 * Edits one server instance: the constructor builds the rows, and FModel (a TSettingInstanceModel)
 * holds the values. Widget edits go into the model; ShowModel pushes the model's values back into
 * the widgets. The chosen kind shows either the RIS rows (user name and two passwords) or the body
 * row. The address is normalised as it is typed, keeping the caret, and completed when the field
 * is left. Callers set the save and delete callbacks and then call InitData. An accepted close
 * checks and saves through the callback, a 250 ms timer keeps the enabled state of the destructive
 * actions current, and every close clears the passwords.
 */
#include "fDialogSettingInstance.h"

#include "uAction.h"
#include "uBaseSystem.h"
#include "uFormSupport.h"
#include "uInstanceOperations.h"
#include "uMessageDialogs.h"
#include "uPasswordEdit.h"
#include "uSettingRows.h"
#include "uSwitch.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using TField = TSettingInstanceModel::TField;

// The same prompt appears in both password fields.
const QString PasswordPrompt = QStringLiteral("Geben Sie Ihr Kennwort für die RIS-Webseite ein (NICHT die PUK)");

QLineEdit* NewEdit(const QString& APrompt) {
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(APrompt);
    edit->setMinimumWidth(420);
    return edit;
}

// Red button text marks the destructive actions: deleting the data and deleting the instance.
QPushButton* NewButton(TAction* AAction, bool ARed) {
    QPushButton* button = NewActionButton(AAction);
    if (ARed) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, QColor(0xC0, 0x10, 0x10));
        button->setPalette(palette);
    }
    return button;
}

// setText runs only when the text differs. The caret is then always placed at the position the
// model returned.
void SetTextKeepingCaret(QLineEdit* AEdit, const QString& AText, int ACaret) {
    if (AEdit->text() != AText)
        AEdit->setText(AText);
    AEdit->setCursorPosition(ACaret);
}

// Builds new operations for each use and asserts the form actions, which are dereferenced.
TInstanceOperations Operations(IAppFormActions* AActions) {
    TAVOLIND_ASSERT(AActions, "TfrmDialogSettingInstance: IAppFormActions fehlt");
    return TInstanceOperations(BaseSystem(), *AActions);
}

} // namespace

TfrmDialogSettingInstance::TfrmDialogSettingInstance(QWidget* AOwner, IAppFormActions* AFormActionsIntf,
                                                     const QString& ATitle)
    : TfrmDialogBasic(AOwner, AFormActionsIntf, ATitle) {
    setObjectName(QStringLiteral("frmDialogSettingInstance"));
    // Enter moves through the fields; it must not press "Fertig".
    btnDone->setDefault(false);
    btnDone->setAutoDefault(false);

    actTestConnection = new TAction(QStringLiteral("actTestConnection"), QStringLiteral("Verbindung testen"), this);
    actInstanceForceResync =
        new TAction(QStringLiteral("actInstanceForceResync"), QStringLiteral("Alles neu synchronisieren"), this);
    actInstanceDeleteData =
        new TAction(QStringLiteral("actInstanceDeleteData"), QStringLiteral("Alle Inhalte löschen"), this);
    actInstanceDelete = new TAction(QStringLiteral("actInstanceDelete"), QStringLiteral("Instanz löschen"), this);
    // The test action has no update handler. Only the three destructive actions below are enabled
    // or disabled as the synchronisation state changes.
    actTestConnection->SetOnExecute([this] { TestConnection(); });
    actInstanceForceResync->SetOnExecute([this] { ForceResync(); });
    actInstanceDeleteData->SetOnExecute([this] { DeleteData(); });
    actInstanceDelete->SetOnExecute([this] { DeleteInstance(); });
    for (TAction* action : {actInstanceForceResync, actInstanceDeleteData, actInstanceDelete})
        action->SetOnUpdate([this](TAction* AAction) { InstanceButtonsUpdate(AAction); });

    auto* scroll = new QScrollArea(layoutMain);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    layoutMain->layout()->addWidget(scroll);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setSpacing(2);
    scroll->setWidget(content);

    AddSettingHeader(rows, Texts::InstanzEinstellungen);
    edtID = new QLineEdit;
    edtID->setObjectName(QStringLiteral("edtID"));
    edtID->setReadOnly(true);
    edtID->setMinimumWidth(420);
    swSyncEnabled = new TSwitch;
    swSyncEnabled->setObjectName(QStringLiteral("swSyncEnabled"));
    // The switch shares the ID row but is kept hidden; it only carries the model's sync flag.
    AddSettingRow(rows, QStringLiteral("ID"), QStringLiteral("Wird automatisch erzeugt"), {edtID, swSyncEnabled});
    swSyncEnabled->hide();

    cbServerKind = new QComboBox;
    cbServerKind->setObjectName(QStringLiteral("cbServerKind"));
    // Index 0 is RIS and index 1 is OParl; ShowKind and KindChosen use the same mapping.
    cbServerKind->addItems({InstanceKindRIS, InstanceKindOParl});
    AddSettingRow(rows, InstanceTexts::ServerKindCaption,
                  QStringLiteral("RIS-Webseite mit Anmeldung oder öffentliche OParl-Schnittstelle"), {cbServerKind});
    // activated fires only on a user choice, so setCurrentIndex in ShowKind does not feed back
    // into KindChosen.
    connect(cbServerKind, &QComboBox::activated, this, [this](int AIndex) { KindChosen(AIndex); });

    edtName = NewEdit(QStringLiteral("Beliebige Bezeichnung (z.B. Mandant)"));
    edtName->setObjectName(QStringLiteral("edtName"));
    AddSettingRow(rows, QStringLiteral("Bezeichnung"), QStringLiteral("Beliebige Bezeichnung, z.B. Mandant"),
                  {edtName});
    edtURL = NewEdit(QStringLiteral("Geben Sie die Adresse der RIS-Webseite ein"));
    edtURL->setObjectName(QStringLiteral("edtURL"));
    edtURL->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    AddSettingRow(rows, QStringLiteral("RIS-URL"), QStringLiteral("Adresse der RIS-Webseite"), {edtURL});
    edtBody = NewEdit(QStringLiteral("id-URL, Kurzname oder Name der Körperschaft"));
    edtBody->setObjectName(QStringLiteral("edtBody"));
    // ShowKind toggles FBodyRow and FRISRows.
    FBodyRow = AddSettingRow(rows, InstanceTexts::BodyCaption,
                             QStringLiteral("Nötig, wenn das OParl-System mehrere Körperschaften hat"), {edtBody});
    edtUsername = NewEdit(QStringLiteral("Geben Sie Ihren RIS-Benutzernamen ein"));
    edtUsername->setObjectName(QStringLiteral("edtUsername"));
    FRISRows.append(AddSettingRow(rows, QStringLiteral("RIS-Benutzername"),
                                  QStringLiteral("Benutzername für die RIS-Webseite"), {edtUsername}));
    edtPassword = new TPasswordEdit(PasswordPrompt);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setMinimumWidth(420);
    FRISRows.append(AddSettingRow(rows, QStringLiteral("RIS-Passwort"), QStringLiteral("Kennwort für die RIS-Webseite"),
                                  {edtPassword}));
    edtPassword2 = new TPasswordEdit(PasswordPrompt);
    edtPassword2->setObjectName(QStringLiteral("edtPassword2"));
    edtPassword2->setMinimumWidth(420);
    FRISRows.append(AddSettingRow(rows, QStringLiteral("RIS-Passwort Best."),
                                  QStringLiteral("Kennwort erneut eingeben"), {edtPassword2}));
    edtPassword->Edit()->setAccessibleName(QStringLiteral("RIS-Passwort"));
    edtPassword2->Edit()->setAccessibleName(QStringLiteral("RIS-Passwort Best."));

    btnTestConnection = NewButton(actTestConnection, false);
    auto* testRow = new QHBoxLayout;
    testRow->setContentsMargins(16, 6, 12, 6);
    testRow->addStretch(1);
    testRow->addWidget(btnTestConnection);
    rows->addLayout(testRow);

    edtLastSync = new QLineEdit;
    edtLastSync->setObjectName(QStringLiteral("edtLastSync"));
    edtLastSync->setReadOnly(true);
    edtLastSync->setMinimumWidth(420);
    AddSettingRow(rows, QStringLiteral("Letzte Synchronisierung"), QStringLiteral("Wann zuletzt synchronisiert wurde"),
                  {edtLastSync});
    auto* note = new QLabel(QStringLiteral("Nach einer Synchronisierung kann die RIS-URL nicht mehr geändert werden."));
    note->setWordWrap(true);
    note->setContentsMargins(16, 8, 12, 8);
    rows->addWidget(note);

    btnForceResync = NewButton(actInstanceForceResync, false);
    btnDeleteData = NewButton(actInstanceDeleteData, true);
    btnDelete = NewButton(actInstanceDelete, true);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 12, 12, 12);
    bottom->addWidget(btnForceResync);
    bottom->addStretch(1);
    bottom->addWidget(btnDeleteData);
    bottom->addWidget(btnDelete);
    rows->addStretch(1);
    rows->addLayout(bottom);

    // Typing: every field is tracked; the address is normalised as it is typed.
    connect(edtName, &QLineEdit::textEdited, this, [this](const QString& t) { FieldEdited(TField::Name, t); });
    connect(edtUsername, &QLineEdit::textEdited, this, [this](const QString& t) { FieldEdited(TField::Username, t); });
    connect(edtBody, &QLineEdit::textEdited, this, [this](const QString& t) { FieldEdited(TField::Body, t); });
    connect(edtPassword, &TPasswordEdit::TextChanged, this,
            [this](const QString& t) { FieldEdited(TField::Password, t); });
    connect(edtPassword2, &TPasswordEdit::TextChanged, this,
            [this](const QString& t) { FieldEdited(TField::Password2, t); });
    // The address goes through normalisation, and its errors are guarded. The other fields store
    // their raw text.
    connect(edtURL, &QLineEdit::textEdited, this, Guarded([this](const QString& t) { URLEdited(t); }));
    connect(edtURL, &QLineEdit::editingFinished, this, Guarded([this] { URLLeft(); }));

    // Enter: name → address → user name → password → confirmation → connection test.
    connect(edtName, &QLineEdit::returnPressed, edtURL, [this] { edtURL->setFocus(); });
    // Enter in the address field normalises it before the focus moves on.
    connect(edtURL, &QLineEdit::returnPressed, this, [this] {
        URLEdited(edtURL->text());
        edtUsername->setFocus();
    });
    connect(edtUsername, &QLineEdit::returnPressed, this, [this] { edtPassword->setFocus(); });
    connect(edtPassword, &TPasswordEdit::ReturnPressed, this, [this] { edtPassword2->setFocus(); });
    // Enter in the confirmation field runs the connection test.
    connect(edtPassword2, &TPasswordEdit::ReturnPressed, this, [this] { actTestConnection->Execute(); });

    // The destructive actions follow the synchronisation state while the dialog is open.
    FUpdateTimer.setInterval(250);
    // Every 250 ms the actions' update handlers run, so the buttons follow a synchronisation that
    // starts or ends.
    connect(&FUpdateTimer, &QTimer::timeout, this, [this] { TAction::UpdateAll(this); });
    FUpdateTimer.start();

    SetAccessibleNamesRecursively(this);
    // The dialog starts in the empty new-instance state. ShowInstanceView then calls InitData with
    // the chosen instance.
    InitData(nullptr);
}

TfrmDialogSettingInstance::~TfrmDialogSettingInstance() = default;

void TfrmDialogSettingInstance::InitData(const TInstanceData* AInstanceData) {
    // The model is loaded, the widgets show it, both passwords are masked and the actions' enabled
    // state is refreshed.
    FModel.InitData(AInstanceData);
    ShowModel();
    edtPassword->SetMasked(true);
    edtPassword2->SetMasked(true);
    TAction::UpdateAll(this);
}

void TfrmDialogSettingInstance::ShowModel() {
    // Only the password editors are blocked. The plain line edits emit textEdited only on user
    // typing, not on setText.
    const QSignalBlocker b1(edtPassword), b2(edtPassword2);
    edtID->setText(FModel.Field(TField::ID));
    edtName->setText(FModel.Field(TField::Name));
    edtURL->setText(FModel.Field(TField::URL));
    edtUsername->setText(FModel.Field(TField::Username));
    edtPassword->SetText(FModel.Field(TField::Password));
    edtPassword2->SetText(FModel.Field(TField::Password2));
    edtBody->setText(FModel.Field(TField::Body));
    edtLastSync->setText(FModel.LastSync());
    swSyncEnabled->setChecked(FModel.SyncEnabled());
    // A read-only address, user name or body is shown in grey.
    const bool readOnly = FModel.URLAndUsernameReadOnly();
    for (QLineEdit* edit : {edtURL, edtUsername, edtBody}) {
        edit->setReadOnly(readOnly);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, readOnly ? QColor(Qt::gray) : QApplication::palette().color(QPalette::Text));
        edit->setPalette(palette);
    }
    ShowKind();
    // ShowURLState returns early for read-only fields, so the grey set here stays.
    ShowURLState();
}

// An OParl instance has a body instead of user name and passwords; a synchronised instance keeps its kind.
void TfrmDialogSettingInstance::ShowKind() {
    const bool oparl = FModel.Kind() == TInstanceKind::ikOParl;
    // A synchronised instance, as KindReadOnly reports it, keeps its kind, because the combo box
    // is disabled.
    cbServerKind->setCurrentIndex(oparl ? 1 : 0);
    cbServerKind->setEnabled(!FModel.KindReadOnly());
    for (QWidget* row : std::as_const(FRISRows))
        row->setVisible(!oparl);
    FBodyRow->setVisible(oparl);
    edtURL->setPlaceholderText(oparl ? QStringLiteral("Adresse der OParl-Schnittstelle (System oder Körperschaft)")
                                     : QStringLiteral("Geben Sie die Adresse der RIS-Webseite ein"));
}

void TfrmDialogSettingInstance::KindChosen(int AIndex) {
    // Updates both the visible rows and the address colouring, since validity can depend on the
    // kind.
    FModel.SetKind(AIndex == 1 ? TInstanceKind::ikOParl : TInstanceKind::ikRIS);
    ShowKind();
    ShowURLState();
}

// The address is shown in red while it is editable and not valid.
void TfrmDialogSettingInstance::ShowURLState() {
    // Read-only fields keep the grey that ShowModel set.
    if (FModel.URLAndUsernameReadOnly())
        return;
    QPalette palette = edtURL->palette();
    palette.setColor(QPalette::Text,
                     FModel.URLShownInvalid() ? QColor(Qt::red) : QApplication::palette().color(QPalette::Text));
    edtURL->setPalette(palette);
    // The property mirrors the red colouring for style sheets and lookups.
    edtURL->setProperty("invalid", FModel.URLShownInvalid());
}

// Stores the raw text with no feedback to the widget.
void TfrmDialogSettingInstance::FieldEdited(TField AField, const QString& AText) { FModel.SetField(AField, AText); }

void TfrmDialogSettingInstance::URLEdited(const QString& AText) {
    // The model returns the normalised text and the caret position that goes with it, both of
    // which are applied to the field.
    const TNormalizedURL url = FModel.EditURL(AText, edtURL->cursorPosition());
    SetTextKeepingCaret(edtURL, url.Text, url.Caret);
    ShowURLState();
}

// A pending edit is applied first if the field differs from the model. LeaveURL may then complete
// the address, which is written back to the field.
void TfrmDialogSettingInstance::URLLeft() {
    if (edtURL->text() != FModel.Field(TField::URL))
        URLEdited(edtURL->text());
    FModel.LeaveURL();
    if (edtURL->text() != FModel.Field(TField::URL))
        edtURL->setText(FModel.Field(TField::URL));
    ShowURLState();
}

// Maps a model field to its editor. A value outside the enum falls back to the address field.
QWidget* TfrmDialogSettingInstance::FieldEditor(TField AField) const {
    switch (AField) {
    case TField::ID:
        return edtID;
    case TField::Name:
        return edtName;
    case TField::URL:
        return edtURL;
    case TField::Username:
        return edtUsername;
    case TField::Password:
        return edtPassword;
    case TField::Password2:
        return edtPassword2;
    case TField::Body:
        return edtBody;
    }
    return edtURL;
}

// The checked address as the model completed it; a failed check puts the focus on the field at fault
// (an invalid address is also shown in red) and shows the error.
bool TfrmDialogSettingInstance::ShowCheck(const TSettingInstanceModel::TCheck& ACheck) {
    edtURL->setText(FModel.Field(TField::URL));
    ShowURLState();
    if (ACheck.Passed())
        return true;
    // A failed check is expected to name its field, since the field is dereferenced here.
    FieldEditor(*ACheck.Field)->setFocus();
    TMessageDialogs::Error(ACheck.Message);
    return false;
}

void TfrmDialogSettingInstance::TestConnection() {
    // URLLeft runs first so the check and the test use the completed address.
    URLLeft();
    if (!ShowCheck(FModel.CheckBeforeTest()))
        return;
    // OParl is tested with the address and body; RIS is tested with the built instance and the
    // user ID.
    const TConnectionTestResult result =
        FModel.Kind() == TInstanceKind::ikOParl
            ? Operations(fFormActionsIntf).TestOParlConnection(FModel.Field(TField::URL), FModel.Field(TField::Body))
            : Operations(fFormActionsIntf).TestConnection(FModel.BuildInstance(), FModel.UserID());
    if (result.Ok)
        TMessageDialogs::Info(result.Message);
    else
        TMessageDialogs::Error(result.Message);
}

void TfrmDialogSettingInstance::InstanceButtonsUpdate(TAction* AAction) {
    // The model decides using the synchronisation thread's state, which the timer polls.
    AAction->setEnabled(FModel.InstanceActionsEnabled(BaseSystem().SyncThreadRunning()));
}

void TfrmDialogSettingInstance::ForceResync() {
    TMessageDialogs::ConfirmYesNo(Texts::NeuSynchronisierenFrage, TDialogType::dtConfirmation, nullptr, [this] {
        // Errors are caught by GuardedRun. The enabled state is refreshed afterwards in any case.
        GuardedRun([this] { Operations(fFormActionsIntf).ForceResync(FModel.BuildInstance()); });
    });
    TAction::UpdateAll(this);
}

void TfrmDialogSettingInstance::DeleteData() {
    TMessageDialogs::ConfirmYesNo(Texts::InstanzInhalteLoeschenFrage, TDialogType::dtWarning, nullptr, [this] {
        // Deletes only the instance's contents after a warning confirmation; the instance itself
        // remains.
        GuardedRun([this] { Operations(fFormActionsIntf).DeleteInstanceData(FModel.BuildInstance()); });
    });
    TAction::UpdateAll(this);
}

void TfrmDialogSettingInstance::DeleteInstance() {
    // The instance is built once, so the deletion and the callback get the same value.
    const TInstance instance = FModel.BuildInstance();
    const bool deleted = TMessageDialogs::AskYesNo(Texts::InstanzLoeschenFrage, TDialogType::dtWarning) &&
                         GuardedRun([&] { Operations(fFormActionsIntf).DeleteInstance(instance); });
    // On no, or on a failed deletion, the dialog stays open with refreshed buttons.
    if (!deleted) {
        TAction::UpdateAll(this);
        return;
    }
    if (FOnDeleteInstance)
        GuardedRun([&] { FOnDeleteInstance(instance); });
    ClearPasswordFields();
    // Calls the base close directly, skipping this class's check and save.
    TfrmDialogBasic::CloseDialog(QDialog::Accepted);
}

void TfrmDialogSettingInstance::ClearPasswordFields() {
    FModel.ClearPasswordFields();
    // Reset empties the password editors, not only their text in the model.
    edtPassword->Reset();
    edtPassword2->Reset();
}

void TfrmDialogSettingInstance::CloseDialog(int AModalResult) {
    // Only an accepted close completes and checks the address, and it saves only if something
    // changed and a save callback is set. If the check or the save fails, the dialog stays open.
    if (AModalResult == QDialog::Accepted) {
        URLLeft();
        if (!ShowCheck(FModel.CheckBeforeSave()))
            return;
        if (FModel.GetDataChanged() && FOnSaveInstance &&
            !GuardedRun([this] { FOnSaveInstance(FModel.BuildInstance()); }))
            return;
    }
    // Every close that gets past the accepted-close checks wipes the passwords.
    ClearPasswordFields();
    TfrmDialogBasic::CloseDialog(AModalResult);
}
