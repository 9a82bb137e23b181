// The instance dialog without widgets: the read-only rule, change tracking, the checks before a test or
// saving (address, password confirmation), the instance rows of the settings dialog, and the core
// operations behind both dialogs, against the demo server where a server is needed.
#include "uDemoServerProcess.h"
#include "uInstanceOperations.h"
#include "uSettingInstanceModel.h"
#include "uLoggedInCore.h"
#include "uRecordingFormActions.h"

#include <QtTest>

// Registers TDateTime with Qt's meta-type system so that QTest::addColumn<TDateTime> and QFETCH
// can store it in the resync-text table and fetch it from there as a QVariant.
Q_DECLARE_METATYPE(TDateTime)

using TField = TSettingInstanceModel::TField;

namespace {

// Builds the instance data that every dialog test starts from: instance "3" named Stadtrat, with
// its address, user anna and password geheim, plus the given last-sync text and user ID; only the
// sync switch varies. The tests compare against these literal values, so changing them here breaks
// the expected strings in readOnlyRule and checks.
TInstanceData Data(const QString& AResyncTime, const QString& AUserID, bool ASyncEnabled = true) {
    return {TInstance::Create(QStringLiteral("3"), QStringLiteral("Stadtrat"), QStringLiteral("https://ris.example.de"),
                              QStringLiteral("anna"), QStringLiteral("geheim"), ASyncEnabled),
            AResyncTime, AUserID};
}

// The field a check blames, by name (the dialog puts the focus there); empty when the check passed.
QString FaultOf(const TSettingInstanceModel::TCheck& ACheck) {
    // An empty optional Field means the check blamed no field; in the tables below that always
    // goes with an empty message.
    if (!ACheck.Field)
        return QString();
    // Each enumerator maps to its own name so that the data tables can state the blamed field as
    // plain text; the "?" after the switch covers any value outside the listed cases.
    switch (*ACheck.Field) {
    case TField::ID:
        return QStringLiteral("ID");
    case TField::Name:
        return QStringLiteral("Name");
    case TField::URL:
        return QStringLiteral("URL");
    case TField::Username:
        return QStringLiteral("Username");
    case TField::Password:
        return QStringLiteral("Password");
    case TField::Password2:
        return QStringLiteral("Password2");
    case TField::Body:
        return QStringLiteral("Body");
    }
    return QStringLiteral("?");
}

} // namespace

// Each private slot is a QtTest case; a slot ending in _data fills the table that the slot of the
// same name then runs once per row.
class TestSettingInstanceModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readOnlyRule_data();
    void readOnlyRule();
    void newInstance();
    void changeTracking();
    void typingAndLeavingTheAddress();
    void checks_data();
    void checks();
    void instanceRows_data();
    void instanceRows();
    void resyncTimeText_data();
    void resyncTimeText();
    void newInstanceIsCreatedAndMadeActive();
    void deletingTheLastInstanceShowsTheCoreError();
    void oparlInstanceAgainstTheDemoServer();
    void connectionTestAgainstTheDemoServer();
};

// Each row pairs a last-sync text and a stored user ID with whether URL and user name are locked:
// only a synchronised instance without a stored user ID is read-only.
void TestSettingInstanceModel::readOnlyRule_data() {
    QTest::addColumn<QString>("resyncTime");
    QTest::addColumn<QString>("userID");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("synchronised, no user ID") << "01.02.2024 10:00"
                                              << "" << true;
    QTest::newRow("synchronised, user ID stored") << "01.02.2024 10:00"
                                                  << "17" << false;
    QTest::newRow("never synchronised") << ""
                                        << "" << false;
    QTest::newRow("never synchronised, user ID") << ""
                                                 << "17" << false;
}

void TestSettingInstanceModel::readOnlyRule() {
    QFETCH(QString, resyncTime);
    QFETCH(QString, userID);
    QFETCH(bool, readOnly);
    TSettingInstanceModel model;
    // The data must outlive InitData's use of its address, so it is a named local rather than a
    // temporary.
    const TInstanceData data = Data(resyncTime, userID);
    model.InitData(&data);
    QCOMPARE(model.URLAndUsernameReadOnly(), readOnly);
    QCOMPARE(model.Field(TField::Password), QStringLiteral("geheim"));
    QCOMPARE(model.Field(TField::Password2), QStringLiteral("geheim"));
    QCOMPARE(model.LastSync(), resyncTime);
    QVERIFY(!model.GetDataChanged());
    // Read-only fields keep their value whatever arrives; the name always changes.
    model.SetField(TField::URL, QStringLiteral("https://other.example.de"));
    model.SetField(TField::Username, QStringLiteral("bert"));
    // In a read-only row the old address stays, so the equality is true; otherwise the new value
    // was taken, the equality is false, and it again matches readOnly.
    QCOMPARE(model.Field(TField::URL) == QStringLiteral("https://ris.example.de"), readOnly);
    QCOMPARE(model.Field(TField::Username) == QStringLiteral("anna"), readOnly);
    QCOMPARE(model.GetDataChanged(), !readOnly);
    // A stored, read-only address is never shown in red, even when the rule would refuse it.
    QCOMPARE(model.URLShownInvalid(), false);
}

// Without data the model falls back to defaults: a placeholder name, empty ID and URL, sync on,
// and an editable address that shows as invalid because it is empty.
void TestSettingInstanceModel::newInstance() {
    TSettingInstanceModel model;
    model.InitData(nullptr);
    QCOMPARE(model.Field(TField::Name), QStringLiteral("Mandantenbezeichnung"));
    QCOMPARE(model.Field(TField::ID), QString());
    QCOMPARE(model.Field(TField::URL), QString());
    QVERIFY(!model.GetInstanceExists());
    QVERIFY(model.SyncEnabled());
    QVERIFY(!model.URLAndUsernameReadOnly());
    QVERIFY(model.URLShownInvalid());
    // No ID: the destructive actions stay off; with an ID only while no synchronisation runs.
    QVERIFY(!model.InstanceActionsEnabled(false));
    // Re-initialising the same model with data replaces the defaults; now ID "3" exists, so the
    // actions depend only on the running-sync flag passed in.
    const TInstanceData data = Data(QString(), QString(), false);
    model.InitData(&data);
    QVERIFY(!model.SyncEnabled());
    QVERIFY(model.InstanceActionsEnabled(false));
    QVERIFY(!model.InstanceActionsEnabled(true));
}

// For each editable field, writing the current value back must not count as a change, while
// appending one character must. A fresh model per field keeps the flags of one iteration out of
// the next, and a failure message prints the field's enum number.
void TestSettingInstanceModel::changeTracking() {
    for (TField field : {TField::Name, TField::URL, TField::Username, TField::Password, TField::Password2}) {
        TSettingInstanceModel model;
        const TInstanceData data = Data(QString(), QString());
        model.InitData(&data);
        model.SetField(field, model.Field(field));
        QVERIFY(!model.GetDataChanged());
        model.SetField(field, model.Field(field) + u'x');
        QVERIFY2(model.GetDataChanged(), qPrintable(QString::number(int(field))));
    }
    TSettingInstanceModel model;
    model.InitData(nullptr);
    // The ID is not editable through SetField: the value is dropped and no change is recorded.
    model.SetField(TField::ID, QStringLiteral("9"));
    QCOMPARE(model.Field(TField::ID), QString());
    QVERIFY(!model.GetDataChanged());
}

void TestSettingInstanceModel::typingAndLeavingTheAddress() {
    TSettingInstanceModel model;
    model.InitData(nullptr);
    TNormalizedURL shown = model.EditURL(QStringLiteral("http://RIS.example.de"), 21);
    QCOMPARE(shown.Text, QStringLiteral("https://ris.example.de"));
    QCOMPARE(shown.Caret, 22);
    QVERIFY(!model.URLShownInvalid());
    model.EditURL(QStringLiteral("ris.example.de/bi/"), 18);
    QVERIFY(model.URLShownInvalid());
    model.LeaveURL();
    QCOMPARE(model.Field(TField::URL), QStringLiteral("https://ris.example.de/bi"));
    QVERIFY(!model.URLShownInvalid());
    QVERIFY(model.GetDataChanged());
}

// Each row sets the URL and the second password, then gives for both the test check and the save
// check the message and the blamed field, plus the URL the model holds afterwards, which
// BuildInstance also carries.
void TestSettingInstanceModel::checks_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("password2");
    QTest::addColumn<QString>("testError");
    QTest::addColumn<QString>("saveError");
    QTest::addColumn<QString>("usedURL");
    QTest::addColumn<QString>("testFault");
    QTest::addColumn<QString>("saveFault");
    const QString differ = QStringLiteral("Die Kennwörter stimmen nicht überein.");
    QTest::newRow("fine") << "https://ris.example.de"
                          << "geheim"
                          << ""
                          << ""
                          << "https://ris.example.de"
                          << ""
                          << "";
    QTest::newRow("completed before use") << "Ris.Example.de/bi/Si.mvc/x"
                                          << "geheim"
                                          << ""
                                          << ""
                                          << "https://ris.example.de/bi"
                                          << ""
                                          << "";
    QTest::newRow("passwords differ") << "https://ris.example.de"
                                      << "geheim2" << differ << differ << "https://ris.example.de"
                                      << "Password2"
                                      << "Password2";
    QTest::newRow("invalid address") << "javascript:alert(1)"
                                     << "geheim"
                                     << "\"https://javascript:alert(1)\" ist keine gültige URL."
                                     << "\"https://javascript:alert(1)\" ist keine gültige URL."
                                     << "https://javascript:alert(1)"
                                     << "URL"
                                     << "URL";
    // An empty address fails the connection test but may be saved: the save check passes with no
    // message and blames no field.
    QTest::newRow("empty address may be saved, not tested") << ""
                                                            << "geheim"
                                                            << "\"\" ist keine gültige URL."
                                                            << ""
                                                            << ""
                                                            << "URL"
                                                            << "";
    // When both the address and the passwords are wrong, both checks report the address first.
    QTest::newRow("address checked before passwords") << "x"
                                                      << "anders"
                                                      << "\"https://x\" ist keine gültige URL."
                                                      << "\"https://x\" ist keine gültige URL."
                                                      << "https://x"
                                                      << "URL"
                                                      << "URL";
    // Here the save check lets the empty address through and reaches the password comparison, so
    // the test check and the save check blame different fields.
    QTest::newRow("empty address saved, passwords still differ") << ""
                                                                 << "anders"
                                                                 << "\"\" ist keine gültige URL." << differ << ""
                                                                 << "URL"
                                                                 << "Password2";
}

void TestSettingInstanceModel::checks() {
    QFETCH(QString, url);
    QFETCH(QString, password2);
    QFETCH(QString, testError);
    QFETCH(QString, saveError);
    QFETCH(QString, usedURL);
    QFETCH(QString, testFault);
    QFETCH(QString, saveFault);
    // Each row runs both checks, each on a fresh model, so the URL that one check completes cannot
    // affect the other.
    for (bool forTest : {true, false}) {
        TSettingInstanceModel model;
        const TInstanceData data = Data(QString(), QString());
        model.InitData(&data);
        model.SetField(TField::URL, url);
        model.SetField(TField::Password2, password2);
        const TSettingInstanceModel::TCheck check = forTest ? model.CheckBeforeTest() : model.CheckBeforeSave();
        QCOMPARE(check.Message, forTest ? testError : saveError);
        QCOMPARE(FaultOf(check), forTest ? testFault : saveFault);
        QCOMPARE(check.Passed(), check.Message.isEmpty());
        // The checks complete the URL inside the model, so afterwards the field holds usedURL
        // whichever check ran.
        QCOMPARE(model.Field(TField::URL), usedURL);
        // Only the first password field is saved.
        QCOMPARE(model.BuildInstance().FRISPassword, QStringLiteral("geheim"));
        QCOMPARE(model.BuildInstance().FRISURL, usedURL);
    }
}

void TestSettingInstanceModel::instanceRows_data() {
    QTest::addColumn<bool>("syncEnabled");
    QTest::addColumn<QString>("resyncTime");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");
    QTest::newRow("synchronised") << true << "01.02.2024 10:00"
                                  << "Stadtrat"
                                  << "     Login: anna\n     URL: https://ris.example.de\n"
                                     "     Letzter Sync: 01.02.2024 10:00 Uhr";
    QTest::newRow("never synchronised, sync off") << false << ""
                                                  << "Stadtrat [Sync Deaktiviert]"
                                                  << "     Login: anna\n     URL: https://ris.example.de";
}

// InstanceRowText and InstanceRowDetail are free functions over TInstanceData. The expected detail
// indents each line by five blanks and has no last-sync line when the resync time is empty, and
// with sync off the row text carries a marker.
void TestSettingInstanceModel::instanceRows() {
    QFETCH(bool, syncEnabled);
    QFETCH(QString, resyncTime);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    const TInstanceData data = Data(resyncTime, QString(), syncEnabled);
    QCOMPARE(InstanceRowText(data), text);
    QCOMPARE(InstanceRowDetail(data), detail);
}

// Dates up to and including 1 January 1950, and a default TDateTime, give empty text; later ones
// come out as dd.MM.yyyy HH:mm without seconds, so 09:05:30 gives "09:05".
void TestSettingInstanceModel::resyncTimeText_data() {
    QTest::addColumn<TDateTime>("lastSync");
    QTest::addColumn<QString>("text");
    QTest::newRow("never (1900)") << TDateTime::EncodeDate(1900, 1, 1) << "";
    QTest::newRow("before 1950") << TDateTime::EncodeDateTime(1949, 12, 31, 23, 0, 0) << "";
    QTest::newRow("exactly 1 January 1950") << TDateTime::EncodeDate(1950, 1, 1) << "";
    QTest::newRow("empty") << TDateTime() << "";
    QTest::newRow("recent") << TDateTime::EncodeDateTime(2024, 2, 1, 9, 5, 30) << "01.02.2024 09:05";
}

void TestSettingInstanceModel::resyncTimeText() {
    QFETCH(TDateTime, lastSync);
    QFETCH(QString, text);
    QCOMPARE(InstanceResyncTimeText(lastSync), text);
}

// Needs a logged-in core that holds exactly one instance. TRecordingFormActions records messages,
// refreshes and please-wait nesting so that the test can check what the operations reported.
void TestSettingInstanceModel::newInstanceIsCreatedAndMadeActive() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TInstanceOperations ops(test.Core(), actions);
    QCOMPARE(ops.ReadInstanceList().size(), 1);

    TSettingInstanceModel model;
    model.InitData(nullptr);
    model.SetField(TField::Name, QStringLiteral("Kreistag"));
    model.EditURL(QStringLiteral("kreis.example.de"), 16);
    model.SetField(TField::Username, QStringLiteral("bert"));
    model.SetField(TField::Password, QStringLiteral("pw"));
    model.SetField(TField::Password2, QStringLiteral("pw"));
    QCOMPARE(model.CheckBeforeSave().Message, QString());
    // SaveInstance gives the new instance an ID, appends it to the list and makes it the active
    // instance.
    const TInstance created = ops.SaveInstance(model.BuildInstance());

    QVERIFY(!created.FID.isEmpty());
    QCOMPARE(test.Core().ActiveInstance().FID, created.FID);
    const QList<TInstanceData> list = ops.ReadInstanceList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.last().Instance.FName, QStringLiteral("Kreistag"));
    QCOMPARE(list.last().Instance.FRISURL, QStringLiteral("https://kreis.example.de"));
    QVERIFY(list.last().Instance.FSyncEnabled);
    QCOMPARE(list.last().ResyncTime, QString());
    // Saving requests exactly one reset, rtAll. Depth zero afterwards shows that every please-wait
    // opened during the save was closed again.
    QCOMPARE(actions.ResetOnly, QList<TRefreshType>{TRefreshType::rtAll});
    QCOMPARE(actions.Messages(),
             QStringList({"Einstellungen der Instanz werden gespeichert...", "Instanz Kreistag gespeichert.",
                          "Einstellungen der Instanz gespeichert."}));
    QCOMPARE(actions.PleaseWaitDepth, 0);

    // Saving an existing one keeps its ID.
    TInstance renamed = created;
    renamed.FName = QStringLiteral("Kreistag Nord");
    QCOMPARE(ops.SaveInstance(renamed).FID, created.FID);
    QCOMPARE(test.Core().GetInstanceById(created.FID).FName, QStringLiteral("Kreistag Nord"));
    QCOMPARE(ops.ReadInstanceList().size(), 2);
}

void TestSettingInstanceModel::deletingTheLastInstanceShowsTheCoreError() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TInstanceOperations ops(test.Core(), actions);
    const TInstance only = test.Core().ActiveInstance();
    // The QFAIL after the call fails the test if DeleteInstance returns normally instead of
    // throwing EBaseSystem; the core's message must reach the caller unchanged.
    try {
        ops.DeleteInstance(only);
        QFAIL("the last instance was deleted");
    } catch (const EBaseSystem& e) {
        QCOMPARE(e.Message(), QStringLiteral("Die letzte Instanz kann nicht gelöscht werden."));
    }
    // After the refusal nothing was removed, reset or announced, and the please-wait was closed
    // even though the operation threw.
    QCOMPARE(ops.ReadInstanceList().size(), 1);
    QVERIFY(actions.ResetOnly.isEmpty());
    QVERIFY(!actions.Messages().contains(QStringLiteral("Instanz %1 gelöscht.").arg(only.FName)));
    QCOMPARE(actions.PleaseWaitDepth, 0);

    // With two, deleting one works and the first remaining one can be made active.
    const TInstance second = test.Core().CreateNewInstance(QStringLiteral("Zwei"), QString(), QString(), QString());
    ops.DeleteInstance(only);
    const QList<TInstanceData> rest = ops.ReadInstanceList();
    QCOMPARE(rest.size(), 1);
    ops.ActivateFirstInstance(rest);
    QCOMPARE(test.Core().ActiveInstance().FID, second.FID);
    QVERIFY(actions.Messages().contains(QStringLiteral("Instanz Zwei ausgewählt")));
}

void TestSettingInstanceModel::connectionTestAgainstTheDemoServer() {
    // Declared first, so the demo server is destroyed last, after the core and the operations that
    // talk to it.
    TDemoServerProcess server;
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TInstanceOperations ops(test.Core(), actions);

    TSettingInstanceModel model;
    const TInstanceData data{test.Core().ActiveInstance(), QString(), QString()};
    model.InitData(&data);
    // Typed as a user would: the loopback server keeps plain http.
    model.EditURL(server.BaseUrl(), server.BaseUrl().size());
    model.SetField(TField::Username, server.User());
    model.SetField(TField::Password, server.Password());
    model.SetField(TField::Password2, server.Password());
    QCOMPARE(model.CheckBeforeTest().Message, QString());
    QCOMPARE(model.Field(TField::URL), server.BaseUrl());
    // TestConnection gets the built instance and the model's user ID, which is empty here because
    // the data was loaded without one.
    TConnectionTestResult result = ops.TestConnection(model.BuildInstance(), model.UserID());
    QVERIFY2(result.Ok, qPrintable(result.Message));
    QCOMPARE(result.Message, QStringLiteral("Verbindung erfolgreich."));

    // Both password fields change together, so the local check still passes and the failure comes
    // from the server.
    model.SetField(TField::Password, QStringLiteral("falsch"));
    model.SetField(TField::Password2, QStringLiteral("falsch"));
    QCOMPARE(model.CheckBeforeTest().Message, QString());
    result = ops.TestConnection(model.BuildInstance(), model.UserID());
    QVERIFY(!result.Ok);
    // A failure message is wrapped as "Fehler: ", then the reason, then a blank line and a hint to
    // check the connection data and proxy settings.
    QVERIFY2(result.Message.startsWith(QStringLiteral("Fehler: ")), qPrintable(result.Message));
    QVERIFY(result.Message.endsWith(
        QStringLiteral("\n\nPrüfen Sie die Verbindungsdaten und ggf. die Proxy-Einstellungen")));
    QCOMPARE(actions.PleaseWaitDepth, 0);
}

void TestSettingInstanceModel::oparlInstanceAgainstTheDemoServer() {
    TDemoServerProcess server;
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TInstanceOperations ops(test.Core(), actions);

    TSettingInstanceModel model;
    model.InitData(nullptr);
    model.SetField(TField::Name, QStringLiteral("Rat (OParl)"));
    // Switching the kind alone already counts as a change.
    model.SetKind(TInstanceKind::ikOParl);
    QVERIFY(model.GetDataChanged());
    // Taken as typed (OParl paths may be case-sensitive); plain http only to this computer.
    const QString url = server.BaseUrl() + QStringLiteral("/oparl/v1/system");
    // An upper-case host with plain http to a non-local address stays exactly as typed and shows
    // in red; the test check reports it with Texts::KeineGueltigeURL and blames the URL field.
    model.EditURL(QStringLiteral("http://RIS.example.org/OParl"), 10);
    QVERIFY(model.URLShownInvalid());
    QCOMPARE(model.Field(TField::URL), QStringLiteral("http://RIS.example.org/OParl"));
    const TSettingInstanceModel::TCheck upper = model.CheckBeforeTest();
    QCOMPARE(upper.Message, Texts::KeineGueltigeURL.arg(QStringLiteral("http://RIS.example.org/OParl")));
    QCOMPARE(FaultOf(upper), QStringLiteral("URL"));
    // The trailing blanks are removed when the field is left, leaving exactly the server's OParl
    // system URL, which is then valid and needs no user name or password.
    model.EditURL(url + QStringLiteral("  "), url.size());
    model.LeaveURL();
    QCOMPARE(model.Field(TField::URL), url);
    QVERIFY(!model.URLShownInvalid());
    QCOMPARE(model.CheckBeforeTest().Message, QString()); // no user name or passwords needed

    // Two bodies: the test names them until one is chosen.
    TConnectionTestResult result = ops.TestOParlConnection(model.Field(TField::URL), model.Field(TField::Body));
    QVERIFY(!result.Ok);
    QVERIFY2(result.Message.contains(QStringLiteral("Beispielheim")), qPrintable(result.Message));
    model.SetField(TField::Body, QStringLiteral("Musterstadt"));
    result = ops.TestOParlConnection(model.Field(TField::URL), model.Field(TField::Body));
    QVERIFY2(result.Ok, qPrintable(result.Message));
    QVERIFY(result.Message.contains(QStringLiteral("Stadt Musterstadt")));

    // Kind and body are passed next to the built instance; the stored OParl instance has no user
    // name or password, and its body is kept as the server's body URL, not the name typed.
    const TInstance created = ops.SaveInstance(model.BuildInstance(), model.Kind(), model.Field(TField::Body));
    QVERIFY(created.FRISUsername.isEmpty() && created.FRISPassword.isEmpty());
    // last() is the OParl instance just saved, since saving appends; the instance that was there
    // before keeps the RIS kind.
    const TInstanceData stored = ops.ReadInstanceList().last();
    QCOMPARE(stored.Kind, TInstanceKind::ikOParl);
    QCOMPARE(stored.OParlBody, server.BaseUrl() + QStringLiteral("/oparl/v1/body/1"));
    QVERIFY(InstanceRowDetail(stored).contains(QStringLiteral("OParl: ") + stored.OParlBody));
    QCOMPARE(ops.ReadInstanceList().first().Kind, TInstanceKind::ikRIS);

    // The dialog shows it as it was stored.
    TSettingInstanceModel again;
    again.InitData(&stored);
    QCOMPARE(again.Kind(), TInstanceKind::ikOParl);
    QCOMPARE(again.Field(TField::Body), stored.OParlBody);
    QCOMPARE(actions.PleaseWaitDepth, 0);
}

// Runs the test class without a GUI application; the .moc include is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestSettingInstanceModel)
#include "test_uSettingInstanceModel.moc"
