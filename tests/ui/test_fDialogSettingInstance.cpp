// The instance dialog with its widgets (offscreen): fields and the read-only rule, typing the address,
// the Enter chain, the checks of "Fertig", the destructive actions and their enabling, the connection test
// against the demo server; and a screenshot of the layout.
#include "fDialogSettingInstance.h"
#include "uAction.h"
#include "uDemoServerProcess.h"
#include "uMessageDialogs.h"
#include "uPasswordEdit.h"
#include "uSwitch.h"
#include "uLoggedInCore.h"
#include "uRecordingFormActions.h"
#include "ui_test_support.h"
#include "uTestChild.h"

#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Builds the dialog input from the core's active instance, with the given last-sync text and user
// ID; most tests pass empty strings, while readOnlyRule varies the user ID because that decides
// which fields can be edited.
TInstanceData DataOf(TBaseSystem& ACore, const QString& AResyncTime, const QString& AUserID) {
    return {ACore.ActiveInstance(), AResyncTime, AUserID};
}

// The dialog's controls, found by their object names.
struct TControls {
    // Resolves every control once by its object name, so each test checks the same pointers; the
    // pointers refer to children of the dialog, and every test uses a TControls only while its
    // dialog is alive.
    explicit TControls(const TfrmDialogSettingInstance& ADialog)
        : ID(Child<QLineEdit>(ADialog, "edtID")), SyncEnabled(Child<TSwitch>(ADialog, "swSyncEnabled")),
          Name(Child<QLineEdit>(ADialog, "edtName")), URL(Child<QLineEdit>(ADialog, "edtURL")),
          Username(Child<QLineEdit>(ADialog, "edtUsername")), Password(Child<TPasswordEdit>(ADialog, "edtPassword")),
          Password2(Child<TPasswordEdit>(ADialog, "edtPassword2")), LastSync(Child<QLineEdit>(ADialog, "edtLastSync")),
          DeleteButton(Child<QPushButton>(ADialog, "btnInstanceDelete")),
          TestConnection(Child<TAction>(ADialog, "actTestConnection")),
          ForceResync(Child<TAction>(ADialog, "actInstanceForceResync")),
          DeleteData(Child<TAction>(ADialog, "actInstanceDeleteData")),
          Delete(Child<TAction>(ADialog, "actInstanceDelete")) {}
    // The plain line edits are read through text() and isReadOnly(); the two password fields are
    // TPasswordEdit, whose inner line edit is reached through Edit() for keystrokes, focus and
    // placeholder checks.
    QLineEdit* ID;
    TSwitch* SyncEnabled;
    QLineEdit* Name;
    QLineEdit* URL;
    QLineEdit* Username;
    TPasswordEdit* Password;
    TPasswordEdit* Password2;
    QLineEdit* LastSync;
    QPushButton* DeleteButton;
    // Actions rather than buttons: tests call Execute() directly, and its bool result is checked
    // to be false while an action is disabled.
    TAction* TestConnection;
    TAction* ForceResync;
    TAction* DeleteData;
    TAction* Delete;
};

} // namespace

// QTest runs the private slots in declaration order; every case builds its own logged-in core,
// recorder and dialog, so no state carries from one case to the next.
class TestDialogSettingInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutAndScreenshot();
    // Supplies the rows for readOnlyRule: each row pairs a user ID with whether address and
    // username must be read-only.
    void readOnlyRule_data();
    void readOnlyRule();
    void typingTheAddress();
    void doneRefusesDifferentPasswordsAndInvalidAddresses();
    void doneSavesOnlyChanges();
    void destructiveActionsFollowTheSynchronisation();
    void deletingTheLastInstanceShowsTheCoreError();
    void deletingAnotherInstanceClosesTheDialog();
    void connectionTestAgainstTheDemoServer();
};

// Fills the active instance with sample values so captions, placeholders, masking, accessible
// names and a rendered screenshot can be checked on a populated form.
void TestDialogSettingInstance::layoutAndScreenshot() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    // The third constructor argument becomes the window title, as the title check below expects.
    TfrmDialogSettingInstance dialog(nullptr, &actions, QStringLiteral("Instanz-Einstellungen"));
    const TControls c(dialog);
    TInstance inst = test.Core().ActiveInstance();
    inst.FName = QStringLiteral("Stadtrat Musterstadt");
    inst.FRISURL = QStringLiteral("https://ris.musterstadt.de/bi");
    inst.FRISUsername = QStringLiteral("anna.muster");
    inst.FRISPassword = QStringLiteral("geheim");
    // Braced in the order instance, last-sync text, user ID; the user ID "17" keeps address and
    // username editable (see readOnlyRule).
    const TInstanceData data{inst, QStringLiteral("01.02.2024 10:00"), QStringLiteral("17")};
    dialog.InitData(&data);
    dialog.resize(1000, 600);
    dialog.show();
    // The dialog must be exposed before the visibility checks and the screenshot mean anything
    // offscreen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Instanz-Einstellungen"));
    QCOMPARE(c.ID->text(), inst.FID);
    QVERIFY(c.ID->isReadOnly());
    // The sync switch is expected hidden even though the dialog itself is shown.
    QVERIFY(!c.SyncEnabled->isVisible());
    QCOMPARE(c.Name->placeholderText(), QStringLiteral("Beliebige Bezeichnung (z.B. Mandant)"));
    QCOMPARE(c.Password->Edit()->placeholderText(),
             QStringLiteral("Geben Sie Ihr Kennwort für die RIS-Webseite ein (NICHT die PUK)"));
    // Both password fields must start masked, not only the first.
    QVERIFY(c.Password->Masked() && c.Password2->Masked());
    QCOMPARE(c.LastSync->text(), QStringLiteral("01.02.2024 10:00"));
    // Every control carries its caption as accessible name.
    QCOMPARE(c.URL->accessibleName(), QStringLiteral("RIS-URL"));
    QCOMPARE(c.Password2->Edit()->accessibleName(), QStringLiteral("RIS-Passwort Best."));
    QCOMPARE(c.DeleteButton->text(), QStringLiteral("Instanz löschen"));
    // SaveScreenshot returns the written path, so the check is that a file really exists there.
    QVERIFY(QFile::exists(UiTest::SaveScreenshot(&dialog, QStringLiteral("instance_dialog"))));
}

void TestDialogSettingInstance::readOnlyRule_data() {
    QTest::addColumn<QString>("userID");
    QTest::addColumn<bool>("readOnly");
    // An empty user ID makes address and username read-only; "17" leaves them editable.
    QTest::newRow("synchronised without user ID") << "" << true;
    QTest::newRow("synchronised with user ID") << "17" << false;
}

// Checks the read-only flags right after InitData, then types into the username to prove the flag
// really blocks input.
void TestDialogSettingInstance::readOnlyRule() {
    QFETCH(QString, userID);
    QFETCH(bool, readOnly);
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
    const TControls c(dialog);
    const TInstanceData data = DataOf(test.Core(), QStringLiteral("01.02.2024 10:00"), userID);
    dialog.InitData(&data);
    QCOMPARE(c.URL->isReadOnly(), readOnly);
    QCOMPARE(c.Username->isReadOnly(), readOnly);
    // The name stays editable in both rows.
    QVERIFY(!c.Name->isReadOnly());
    dialog.show();
    // QLineEdit ignores typed keys while read-only, so in the empty-ID row nothing changes and
    // GetDataChanged must stay false; in the "17" row the typed "x" marks the data changed.
    QTest::keyClicks(c.Username, QStringLiteral("x"));
    QCOMPARE(dialog.Model().GetDataChanged(), !readOnly);
}

// InitData(nullptr) opens the dialog for a new instance, which gets a default name.
void TestDialogSettingInstance::typingTheAddress() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
    const TControls c(dialog);
    dialog.InitData(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(c.Name->text(), QStringLiteral("Mandantenbezeichnung"));
    c.URL->setFocus();
    QTest::keyClicks(c.URL, QStringLiteral("HTTP://RIS"));
    QCOMPARE(c.URL->text(), QStringLiteral("https://ris"));
    QCOMPARE(c.URL->cursorPosition(), 11);
    // A bare host like this is flagged through the dynamic property "invalid", which the valid
    // paste below clears.
    QVERIFY(c.URL->property("invalid").toBool());
    // A page address pasted from the browser is cut back to the site.
    QApplication::clipboard()->setText(QStringLiteral("HTTP://Ris.Example.de\\bi\\Si.mvc\\x?y=1"));
    c.URL->selectAll();
    QTest::keyClick(c.URL, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(c.URL->text(), QStringLiteral("https://ris.example.de/bi/"));
    QVERIFY(!c.URL->property("invalid").toBool());
    // A paste counts as a change just like typing.
    QVERIFY(dialog.Model().GetDataChanged());

    // Enter moves on, leaving the field completes the address.
    c.URL->setText(QStringLiteral("ris.example.de"));
    QTest::keyClick(c.URL, Qt::Key_Return);
    QCOMPARE(c.URL->text(), QStringLiteral("https://ris.example.de"));
    // Return walks the chain address, username, password, confirmation.
    QVERIFY(c.Username->hasFocus());
    QTest::keyClick(c.Username, Qt::Key_Return);
    QVERIFY(c.Password->Edit()->hasFocus());
    QTest::keyClick(c.Password->Edit(), Qt::Key_Return);
    QVERIFY(c.Password2->Edit()->hasFocus());
    // On the confirmation field Enter runs the connection test (refused here: nothing on this port).
    TScopedQueuedMessages boxes;
    QTest::keyClick(c.Password2->Edit(), Qt::Key_Return);
    // Exactly one box is expected: the failed test reports once and does not close the dialog.
    QCOMPARE(boxes->Shown().size(), 1);
    QVERIFY2(boxes->Shown().first().Text.startsWith(QStringLiteral("Fehler: ")),
             qPrintable(boxes->Shown().first().Text));
    QVERIFY(dialog.isVisible());
}

// A save callback counts calls; it must stay at 0 because every "Fertig" here is refused.
void TestDialogSettingInstance::doneRefusesDifferentPasswordsAndInvalidAddresses() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
    const TControls c(dialog);
    int saved = 0;
    // The callback is installed before InitData and show.
    dialog.SetOnSaveInstance([&saved](const TInstance&) { ++saved; });
    dialog.InitData(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClicks(c.URL, QStringLiteral("https://ris.example.de"));
    c.Password->SetText(QStringLiteral("geheim"));
    c.Password2->SetText(QStringLiteral("geheim2"));
    TScopedQueuedMessages boxes;
    // The field at fault gets the focus: the confirmation for differing passwords, else the address.
    c.Name->setFocus();
    // actButtonDone is the "Fertig" action; trigger() runs its checks without a button click.
    Child<QAction>(dialog, "actButtonDone")->trigger();
    QCOMPARE(boxes->ShownTexts(), QStringList{QStringLiteral("Die Kennwörter stimmen nicht überein.")});
    QCOMPARE(boxes->Shown().first().Type, TDialogType::dtError);
    // With differing passwords the confirmation field gets the focus, even though the address is
    // valid.
    QVERIFY(c.Password2->Edit()->hasFocus());
    QVERIFY(dialog.isVisible());
    QCOMPARE(saved, 0);
    // The connection test refuses them too, before anything is sent.
    c.Name->setFocus();
    // The connection test runs the same password check and refuses before anything is sent.
    c.TestConnection->Execute();
    QCOMPARE(boxes->ShownTexts().last(), QStringLiteral("Die Kennwörter stimmen nicht überein."));
    QVERIFY(c.Password2->Edit()->hasFocus());

    // Passwords now match, so the address check is reached; the appended " x" puts a space into
    // the address, making it invalid.
    c.Password2->SetText(QStringLiteral("geheim"));
    QTest::keyClicks(c.URL, QStringLiteral(" x"));
    c.Name->setFocus();
    Child<QAction>(dialog, "actButtonDone")->trigger();
    QCOMPARE(boxes->ShownTexts().last(), QStringLiteral("\"https://ris.example.de x\" ist keine gültige URL."));
    QVERIFY(c.URL->hasFocus());
    QVERIFY(c.URL->property("invalid").toBool());
    QVERIFY(dialog.isVisible());
    QCOMPARE(saved, 0);
}

// First an untouched dialog must close without saving; then a changed one must save exactly once
// with the edited values.
void TestDialogSettingInstance::doneSavesOnlyChanges() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    QList<TInstance> saved;
    {
        TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
        dialog.SetOnSaveInstance([&saved](const TInstance& AInst) { saved.append(AInst); });
        const TInstanceData data = DataOf(test.Core(), QString(), QString());
        dialog.InitData(&data);
        dialog.show();
        Child<QAction>(dialog, "actButtonDone")->trigger();
        // Nothing was edited, so "Fertig" just closes and the callback is never called.
        QVERIFY(!dialog.isVisible());
        QVERIFY(saved.isEmpty());
    }
    TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
    const TControls c(dialog);
    dialog.SetOnSaveInstance([&saved](const TInstance& AInst) { saved.append(AInst); });
    const TInstanceData data = DataOf(test.Core(), QString(), QString());
    dialog.InitData(&data);
    dialog.show();
    // Appended to the default name "Mandantenbezeichnung", giving "Mandantenbezeichnung Nord".
    QTest::keyClicks(c.Name, QStringLiteral(" Nord"));
    c.Password->SetText(QStringLiteral("neu"));
    c.Password2->SetText(QStringLiteral("neu"));
    // Passwords match, so this "Fertig" saves once with the new name and password.
    Child<QAction>(dialog, "actButtonDone")->trigger();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().FName, QStringLiteral("Mandantenbezeichnung Nord"));
    QCOMPARE(saved.first().FRISPassword, QStringLiteral("neu"));
    // The saved record keeps the ID of the active instance, so it replaces that instance rather
    // than adding one.
    QCOMPARE(saved.first().FID, test.Core().ActiveInstance().FID);
    // Closing empties the password fields.
    QVERIFY(c.Password->Text().isEmpty() && c.Password2->Text().isEmpty());
}

// With FakeSync the synchronisation started below keeps running until test.ReleaseSync(), which
// lets the test look at the dialog mid-sync.
void TestDialogSettingInstance::destructiveActionsFollowTheSynchronisation() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore().FakeSync());
    TRecordingFormActions actions;
    TInstance inst = test.Core().ActiveInstance();
    inst.FRISURL = QStringLiteral("https://ris.example.de");
    inst.FRISUsername = QStringLiteral("anna");
    inst.FRISPassword = QStringLiteral("geheim");
    // The active instance gets an address and credentials before the dialog reads it.
    test.Core().SaveInstance(inst);
    TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
    const TControls c(dialog);
    dialog.InitData(nullptr);
    // UpdateAll updates the actions' enabled states at once instead of waiting for the update
    // timer.
    TAction::UpdateAll(&dialog);
    // A new instance has no ID yet.
    for (TAction* a : {c.ForceResync, c.DeleteData, c.Delete})
        QVERIFY(!a->isEnabled());
    // With the saved instance loaded, all three actions must be enabled straight after InitData.
    const TInstanceData data = DataOf(test.Core(), QString(), QString());
    dialog.InitData(&data);
    for (TAction* a : {c.ForceResync, c.DeleteData, c.Delete})
        QVERIFY(a->isEnabled());

    // Starts the sync for the shown instance; the first wait sees the thread start, the second
    // waits for the timer to disable the actions.
    test.Core().SynchronizeInstanceByID(test.Core().ActiveInstance().FID);
    QVERIFY(UiTest::ProcessUntil([&] { return test.Core().SyncThreadRunning(); }));
    QVERIFY(UiTest::ProcessUntil([&] { return !c.Delete->isEnabled(); })); // the update timer
    for (TAction* a : {c.ForceResync, c.DeleteData, c.Delete}) {
        QVERIFY(!a->isEnabled());
        // Execute on a disabled action returns false and runs nothing.
        QVERIFY(!a->Execute());
    }
    // The delete button follows its disabled action.
    QVERIFY(!c.DeleteButton->isEnabled());
    // After releasing, wait for the thread to end and then for the timer to enable the actions
    // again.
    test.ReleaseSync();
    QVERIFY(UiTest::ProcessUntil([&] { return !test.Core().SyncThreadRunning(); }));
    QVERIFY(UiTest::ProcessUntil([&] { return c.Delete->isEnabled(); }));

    // Each asks first; "Nein" changes nothing, "Ja" runs the core's operation.
    TScopedQueuedMessages boxes;
    // Answering "Nein" to DeleteData must show a warning and leave the recorder without messages.
    boxes->SetNextAnswer(TModalResult::mrNo);
    c.DeleteData->Execute();
    QCOMPARE(boxes->Shown().last().Type, TDialogType::dtWarning);
    QVERIFY(actions.Messages().isEmpty());
    boxes->SetNextAnswer(TModalResult::mrYes);
    // "Ja" to ForceResync: a confirmation with the standard question, then a message naming the
    // instance.
    c.ForceResync->Execute();
    QCOMPARE(boxes->Shown().last().Type, TDialogType::dtConfirmation);
    QCOMPARE(boxes->Shown().last().Text, Texts::NeuSynchronisierenFrage);
    QCOMPARE(actions.Messages().last(),
             QStringLiteral("Daten der Instanz %1 werden neu synchronisiert.").arg(data.Instance.FName));
    boxes->SetNextAnswer(TModalResult::mrYes);
    c.DeleteData->Execute();
    QCOMPARE(actions.Messages().last(), QStringLiteral("Daten der Instanz %1 gelöscht.").arg(data.Instance.FName));
    // Deleting data asks for exactly one reset-only refresh of everything, and the please-wait
    // depth returns to 0, so every please-wait begun was ended.
    QCOMPARE(actions.ResetOnly, QList<TRefreshType>{TRefreshType::rtAll});
    QCOMPARE(actions.PleaseWaitDepth, 0);
}

// The core refuses to delete the only instance: the question comes first, then the core's error,
// and the dialog stays open without callback or refresh.
void TestDialogSettingInstance::deletingTheLastInstanceShowsTheCoreError() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
    const TControls c(dialog);
    int deletedCallbacks = 0;
    dialog.SetOnDeleteInstance([&deletedCallbacks](const TInstance&) { ++deletedCallbacks; });
    const TInstanceData data = DataOf(test.Core(), QString(), QString());
    dialog.InitData(&data);
    dialog.show();
    TScopedQueuedMessages boxes;
    boxes->SetNextAnswer(TModalResult::mrYes);
    // "Ja" is queued, so the refusal comes from the core and not from the question.
    c.Delete->Execute();
    QCOMPARE(boxes->ShownTexts(), QStringList({Texts::InstanzLoeschenFrage,
                                               QStringLiteral("Die letzte Instanz kann nicht gelöscht werden.")}));
    QCOMPARE(boxes->Shown().last().Type, TDialogType::dtError);
    QVERIFY(dialog.isVisible());
    QCOMPARE(deletedCallbacks, 0);
    QVERIFY(actions.ResetOnly.isEmpty());
}

// A second instance exists, so deleting it is allowed: the callback gets it, the dialog closes,
// and one instance is left.
void TestDialogSettingInstance::deletingAnotherInstanceClosesTheDialog() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    // Only the name is given; the three empty strings leave the remaining fields blank.
    const TInstance second = test.Core().CreateNewInstance(QStringLiteral("Zweite"), QString(), QString(), QString());
    TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
    const TControls c(dialog);
    QList<TInstance> deleted;
    dialog.SetOnDeleteInstance([&deleted](const TInstance& AInst) { deleted.append(AInst); });
    // The dialog is opened on the new instance, not on the active one.
    const TInstanceData data{second, QString(), QString()};
    dialog.InitData(&data);
    dialog.show();
    TScopedQueuedMessages boxes;
    boxes->SetNextAnswer(TModalResult::mrYes);
    c.Delete->Execute();
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.first().FID, second.FID);
    QVERIFY(!dialog.isVisible());
    QVERIFY(actions.Messages().contains(QStringLiteral("Instanz Zweite gelöscht.")));
    TInstanceList left;
    test.Core().GetInstanceList(left);
    QCOMPARE(left.size(), 1);
}

void TestDialogSettingInstance::connectionTestAgainstTheDemoServer() {
    // Declared first, so it is destroyed last and outlives the core and the dialog that talk to
    // it.
    TDemoServerProcess server;
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
    const TControls c(dialog);
    dialog.InitData(nullptr);
    dialog.show();
    c.URL->setFocus();
    QTest::keyClicks(c.URL, server.BaseUrl());
    QCOMPARE(c.URL->text(), server.BaseUrl()); // loopback: plain http stays
    QTest::keyClicks(c.Username, server.User());
    QTest::keyClicks(c.Password->Edit(), server.Password());
    QTest::keyClicks(c.Password2->Edit(), server.Password());

    TScopedQueuedMessages boxes;
    // Correct credentials: exactly one information box with the success text.
    c.TestConnection->Execute();
    QCOMPARE(boxes->ShownTexts(), QStringList{QStringLiteral("Verbindung erfolgreich.")});
    QCOMPARE(boxes->Shown().last().Type, TDialogType::dtInformation);

    // Both fields get the same wrong password, so the password check passes and the server rejects
    // the login.
    c.Password->SetText(QStringLiteral("falsch"));
    c.Password2->SetText(QStringLiteral("falsch"));
    c.TestConnection->Execute();
    QCOMPARE(boxes->Shown().last().Type, TDialogType::dtError);
    const QString error = boxes->Shown().last().Text;
    // The error keeps the "Fehler: " prefix and ends with the hint to check the connection data
    // and proxy settings.
    QVERIFY2(error.startsWith(QStringLiteral("Fehler: ")) &&
                 error.endsWith(QStringLiteral("\n\nPrüfen Sie die Verbindungsdaten und ggf. die Proxy-Einstellungen")),
             qPrintable(error));
    QVERIFY(dialog.isVisible());
    // A please-wait depth of 0 shows that the failed test ended its waiting state.
    QCOMPARE(actions.PleaseWaitDepth, 0);
}

// QTEST_MAIN creates the application and runs all slots of the test object.
QTEST_MAIN(TestDialogSettingInstance)
#include "test_fDialogSettingInstance.moc"
