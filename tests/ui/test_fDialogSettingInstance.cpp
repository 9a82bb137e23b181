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

TInstanceData DataOf(TBaseSystem& ACore, const QString& AResyncTime, const QString& AUserID) {
    return {ACore.ActiveInstance(), AResyncTime, AUserID};
}

} // namespace

class TestDialogSettingInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutAndScreenshot();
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

void TestDialogSettingInstance::layoutAndScreenshot() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSettingInstance dialog(nullptr, &actions, QStringLiteral("Instanz-Einstellungen"));
    TInstance inst = test.Core().ActiveInstance();
    inst.FName = QStringLiteral("Stadtrat Musterstadt");
    inst.FRISURL = QStringLiteral("https://ris.musterstadt.de/bi");
    inst.FRISUsername = QStringLiteral("anna.muster");
    inst.FRISPassword = QStringLiteral("geheim");
    const TInstanceData data{inst, QStringLiteral("01.02.2024 10:00"), QStringLiteral("17")};
    dialog.InitData(&data);
    dialog.resize(1000, 600);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Instanz-Einstellungen"));
    QCOMPARE(dialog.edtID->text(), inst.FID);
    QVERIFY(dialog.edtID->isReadOnly());
    QVERIFY(!dialog.swSyncEnabled->isVisible());
    QCOMPARE(dialog.edtName->placeholderText(), QStringLiteral("Beliebige Bezeichnung (z.B. Mandant)"));
    QCOMPARE(dialog.edtPassword->Edit()->placeholderText(),
             QStringLiteral("Geben Sie Ihr Kennwort für die RIS-Webseite ein (NICHT die PUK)"));
    QVERIFY(dialog.edtPassword->Masked() && dialog.edtPassword2->Masked());
    QCOMPARE(dialog.edtLastSync->text(), QStringLiteral("01.02.2024 10:00"));
    // Every control carries its caption as accessible name.
    QCOMPARE(dialog.edtURL->accessibleName(), QStringLiteral("RIS-URL"));
    QCOMPARE(dialog.edtPassword2->Edit()->accessibleName(), QStringLiteral("RIS-Passwort Best."));
    QCOMPARE(dialog.btnDelete->text(), QStringLiteral("Instanz löschen"));
    QVERIFY(QFile::exists(UiTest::SaveScreenshot(&dialog, QStringLiteral("instance_dialog"))));
}

void TestDialogSettingInstance::readOnlyRule_data() {
    QTest::addColumn<QString>("userID");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("synchronised without user ID") << "" << true;
    QTest::newRow("synchronised with user ID") << "17" << false;
}

void TestDialogSettingInstance::readOnlyRule() {
    QFETCH(QString, userID);
    QFETCH(bool, readOnly);
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
    const TInstanceData data = DataOf(test.Core(), QStringLiteral("01.02.2024 10:00"), userID);
    dialog.InitData(&data);
    QCOMPARE(dialog.edtURL->isReadOnly(), readOnly);
    QCOMPARE(dialog.edtUsername->isReadOnly(), readOnly);
    QVERIFY(!dialog.edtName->isReadOnly());
    dialog.show();
    QTest::keyClicks(dialog.edtUsername, QStringLiteral("x"));
    QCOMPARE(dialog.Model().GetDataChanged(), !readOnly);
}

void TestDialogSettingInstance::typingTheAddress() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
    dialog.InitData(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.edtName->text(), QStringLiteral("Mandantenbezeichnung"));
    dialog.edtURL->setFocus();
    QTest::keyClicks(dialog.edtURL, QStringLiteral("HTTP://RIS"));
    QCOMPARE(dialog.edtURL->text(), QStringLiteral("https://ris"));
    QCOMPARE(dialog.edtURL->cursorPosition(), 11);
    QVERIFY(dialog.edtURL->property("invalid").toBool());
    // A page address pasted from the browser is cut back to the site.
    QApplication::clipboard()->setText(QStringLiteral("HTTP://Ris.Example.de\\bi\\Si.mvc\\x?y=1"));
    dialog.edtURL->selectAll();
    QTest::keyClick(dialog.edtURL, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(dialog.edtURL->text(), QStringLiteral("https://ris.example.de/bi/"));
    QVERIFY(!dialog.edtURL->property("invalid").toBool());
    QVERIFY(dialog.Model().GetDataChanged());

    // Enter moves on, leaving the field completes the address.
    dialog.edtURL->setText(QStringLiteral("ris.example.de"));
    QTest::keyClick(dialog.edtURL, Qt::Key_Return);
    QCOMPARE(dialog.edtURL->text(), QStringLiteral("https://ris.example.de"));
    QVERIFY(dialog.edtUsername->hasFocus());
    QTest::keyClick(dialog.edtUsername, Qt::Key_Return);
    QVERIFY(dialog.edtPassword->Edit()->hasFocus());
    QTest::keyClick(dialog.edtPassword->Edit(), Qt::Key_Return);
    QVERIFY(dialog.edtPassword2->Edit()->hasFocus());
    // On the confirmation field Enter runs the connection test (refused here: nothing on this port).
    TScopedQueuedMessages boxes;
    QTest::keyClick(dialog.edtPassword2->Edit(), Qt::Key_Return);
    QCOMPARE(boxes->Shown().size(), 1);
    QVERIFY2(boxes->Shown().first().Text.startsWith(QStringLiteral("Fehler: ")),
             qPrintable(boxes->Shown().first().Text));
    QVERIFY(dialog.isVisible());
}

void TestDialogSettingInstance::doneRefusesDifferentPasswordsAndInvalidAddresses() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
    int saved = 0;
    dialog.SetOnSaveInstance([&saved](const TInstance&) { ++saved; });
    dialog.InitData(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClicks(dialog.edtURL, QStringLiteral("https://ris.example.de"));
    dialog.edtPassword->SetText(QStringLiteral("geheim"));
    dialog.edtPassword2->SetText(QStringLiteral("geheim2"));
    TScopedQueuedMessages boxes;
    // The field at fault gets the focus: the confirmation for differing passwords, else the address.
    dialog.edtName->setFocus();
    Child<QAction>(dialog, "actButtonDone")->trigger();
    QCOMPARE(boxes->ShownTexts(), QStringList{QStringLiteral("Die Kennwörter stimmen nicht überein.")});
    QCOMPARE(boxes->Shown().first().Type, TDialogType::dtError);
    QVERIFY(dialog.edtPassword2->Edit()->hasFocus());
    QVERIFY(dialog.isVisible());
    QCOMPARE(saved, 0);
    // The connection test refuses them too, before anything is sent.
    dialog.edtName->setFocus();
    dialog.actTestConnection->Execute();
    QCOMPARE(boxes->ShownTexts().last(), QStringLiteral("Die Kennwörter stimmen nicht überein."));
    QVERIFY(dialog.edtPassword2->Edit()->hasFocus());

    dialog.edtPassword2->SetText(QStringLiteral("geheim"));
    QTest::keyClicks(dialog.edtURL, QStringLiteral(" x"));
    dialog.edtName->setFocus();
    Child<QAction>(dialog, "actButtonDone")->trigger();
    QCOMPARE(boxes->ShownTexts().last(), QStringLiteral("\"https://ris.example.de x\" ist keine gültige URL."));
    QVERIFY(dialog.edtURL->hasFocus());
    QVERIFY(dialog.edtURL->property("invalid").toBool());
    QVERIFY(dialog.isVisible());
    QCOMPARE(saved, 0);
}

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
        QVERIFY(!dialog.isVisible());
        QVERIFY(saved.isEmpty());
    }
    TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
    dialog.SetOnSaveInstance([&saved](const TInstance& AInst) { saved.append(AInst); });
    const TInstanceData data = DataOf(test.Core(), QString(), QString());
    dialog.InitData(&data);
    dialog.show();
    QTest::keyClicks(dialog.edtName, QStringLiteral(" Nord"));
    dialog.edtPassword->SetText(QStringLiteral("neu"));
    dialog.edtPassword2->SetText(QStringLiteral("neu"));
    Child<QAction>(dialog, "actButtonDone")->trigger();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().FName, QStringLiteral("Mandantenbezeichnung Nord"));
    QCOMPARE(saved.first().FRISPassword, QStringLiteral("neu"));
    QCOMPARE(saved.first().FID, test.Core().ActiveInstance().FID);
    // Closing empties the password fields.
    QVERIFY(dialog.edtPassword->Text().isEmpty() && dialog.edtPassword2->Text().isEmpty());
}

void TestDialogSettingInstance::destructiveActionsFollowTheSynchronisation() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore().FakeSync());
    TRecordingFormActions actions;
    TInstance inst = test.Core().ActiveInstance();
    inst.FRISURL = QStringLiteral("https://ris.example.de");
    inst.FRISUsername = QStringLiteral("anna");
    inst.FRISPassword = QStringLiteral("geheim");
    test.Core().SaveInstance(inst);
    TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
    dialog.InitData(nullptr);
    TAction::UpdateAll(&dialog);
    // A new instance has no ID yet.
    for (TAction* a : {dialog.actInstanceForceResync, dialog.actInstanceDeleteData, dialog.actInstanceDelete})
        QVERIFY(!a->isEnabled());
    const TInstanceData data = DataOf(test.Core(), QString(), QString());
    dialog.InitData(&data);
    for (TAction* a : {dialog.actInstanceForceResync, dialog.actInstanceDeleteData, dialog.actInstanceDelete})
        QVERIFY(a->isEnabled());

    test.Core().SynchronizeInstanceByID(test.Core().ActiveInstance().FID);
    QVERIFY(UiTest::ProcessUntil([&] { return test.Core().SyncThreadRunning(); }));
    QVERIFY(UiTest::ProcessUntil([&] { return !dialog.actInstanceDelete->isEnabled(); })); // the update timer
    for (TAction* a : {dialog.actInstanceForceResync, dialog.actInstanceDeleteData, dialog.actInstanceDelete}) {
        QVERIFY(!a->isEnabled());
        QVERIFY(!a->Execute());
    }
    QVERIFY(!dialog.btnDelete->isEnabled());
    test.ReleaseSync();
    QVERIFY(UiTest::ProcessUntil([&] { return !test.Core().SyncThreadRunning(); }));
    QVERIFY(UiTest::ProcessUntil([&] { return dialog.actInstanceDelete->isEnabled(); }));

    // Each asks first; "Nein" changes nothing, "Ja" runs the core's operation.
    TScopedQueuedMessages boxes;
    boxes->SetNextAnswer(TModalResult::mrNo);
    dialog.actInstanceDeleteData->Execute();
    QCOMPARE(boxes->Shown().last().Type, TDialogType::dtWarning);
    QVERIFY(actions.Messages().isEmpty());
    boxes->SetNextAnswer(TModalResult::mrYes);
    dialog.actInstanceForceResync->Execute();
    QCOMPARE(boxes->Shown().last().Type, TDialogType::dtConfirmation);
    QCOMPARE(boxes->Shown().last().Text, Texts::NeuSynchronisierenFrage);
    QCOMPARE(actions.Messages().last(),
             QStringLiteral("Daten der Instanz %1 werden neu synchronisiert.").arg(data.Instance.FName));
    boxes->SetNextAnswer(TModalResult::mrYes);
    dialog.actInstanceDeleteData->Execute();
    QCOMPARE(actions.Messages().last(), QStringLiteral("Daten der Instanz %1 gelöscht.").arg(data.Instance.FName));
    QCOMPARE(actions.ResetOnly, QList<TRefreshType>{TRefreshType::rtAll});
    QCOMPARE(actions.PleaseWaitDepth, 0);
}

void TestDialogSettingInstance::deletingTheLastInstanceShowsTheCoreError() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
    int deletedCallbacks = 0;
    dialog.SetOnDeleteInstance([&deletedCallbacks](const TInstance&) { ++deletedCallbacks; });
    const TInstanceData data = DataOf(test.Core(), QString(), QString());
    dialog.InitData(&data);
    dialog.show();
    TScopedQueuedMessages boxes;
    boxes->SetNextAnswer(TModalResult::mrYes);
    dialog.actInstanceDelete->Execute();
    QCOMPARE(boxes->ShownTexts(), QStringList({Texts::InstanzLoeschenFrage,
                                               QStringLiteral("Die letzte Instanz kann nicht gelöscht werden.")}));
    QCOMPARE(boxes->Shown().last().Type, TDialogType::dtError);
    QVERIFY(dialog.isVisible());
    QCOMPARE(deletedCallbacks, 0);
    QVERIFY(actions.ResetOnly.isEmpty());
}

void TestDialogSettingInstance::deletingAnotherInstanceClosesTheDialog() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    const TInstance second = test.Core().CreateNewInstance(QStringLiteral("Zweite"), QString(), QString(), QString());
    TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
    QList<TInstance> deleted;
    dialog.SetOnDeleteInstance([&deleted](const TInstance& AInst) { deleted.append(AInst); });
    const TInstanceData data{second, QString(), QString()};
    dialog.InitData(&data);
    dialog.show();
    TScopedQueuedMessages boxes;
    boxes->SetNextAnswer(TModalResult::mrYes);
    dialog.actInstanceDelete->Execute();
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.first().FID, second.FID);
    QVERIFY(!dialog.isVisible());
    QVERIFY(actions.Messages().contains(QStringLiteral("Instanz Zweite gelöscht.")));
    TInstanceList left;
    test.Core().GetInstanceList(left);
    QCOMPARE(left.size(), 1);
}

void TestDialogSettingInstance::connectionTestAgainstTheDemoServer() {
    TDemoServerProcess server;
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSettingInstance dialog(nullptr, &actions, Texts::InstanzEinstellungen);
    dialog.InitData(nullptr);
    dialog.show();
    dialog.edtURL->setFocus();
    QTest::keyClicks(dialog.edtURL, server.BaseUrl());
    QCOMPARE(dialog.edtURL->text(), server.BaseUrl()); // loopback: plain http stays
    QTest::keyClicks(dialog.edtUsername, server.User());
    QTest::keyClicks(dialog.edtPassword->Edit(), server.Password());
    QTest::keyClicks(dialog.edtPassword2->Edit(), server.Password());

    TScopedQueuedMessages boxes;
    dialog.actTestConnection->Execute();
    QCOMPARE(boxes->ShownTexts(), QStringList{QStringLiteral("Verbindung erfolgreich.")});
    QCOMPARE(boxes->Shown().last().Type, TDialogType::dtInformation);

    dialog.edtPassword->SetText(QStringLiteral("falsch"));
    dialog.edtPassword2->SetText(QStringLiteral("falsch"));
    dialog.actTestConnection->Execute();
    QCOMPARE(boxes->Shown().last().Type, TDialogType::dtError);
    const QString error = boxes->Shown().last().Text;
    QVERIFY2(error.startsWith(QStringLiteral("Fehler: ")) &&
                 error.endsWith(QStringLiteral("\n\nPrüfen Sie die Verbindungsdaten und ggf. die Proxy-Einstellungen")),
             qPrintable(error));
    QVERIFY(dialog.isVisible());
    QCOMPARE(actions.PleaseWaitDepth, 0);
}

QTEST_MAIN(TestDialogSettingInstance)
#include "test_fDialogSettingInstance.moc"
