// The display-free rules of the main window and the login screens: status log, status icon, refresh
// routing, notification interval, password strength display and the app-password screen's modes.

#include "eLoginReset.h"
#include "uMainStatus.h"
#include "uStatusLog.h"

#include <QAction>
#include <QLabel>
#include "uPasswordEdit.h"
#include "uTestChild.h"
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs each private slot as a test; a slot ending in _data fills a table of rows for the
// slot of the same name, which reads the current row with QFETCH and runs once per row.
class TestMainWindowLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void LogKeeps250LinesInOneLineEach();
    void LogSavesLinesAndDeviceInformation();
    void StatusIconKeepsWarningsUntilForced_data();
    void StatusIconKeepsWarningsUntilForced();
    void StatusMessageChoosesTheIcon_data();
    void StatusMessageChoosesTheIcon();
    void RefreshIsRoutedByInstance_data();
    void RefreshIsRoutedByInstance();
    void RefreshTypesAddressFrameClasses();
    void StatusNotificationsAtMostEveryTwoSeconds();
    void StrengthDisplay_data();
    void StrengthDisplay();
    void ModesSetTextsAndButtons_data();
    void ModesSetTextsAndButtons();
};

// Checks how each log line is built: a one-letter prefix from the status type, then the timestamp
// as dd.MM.yyyy hh:mm:ss, then the text. It also checks that the log keeps at most 250 lines,
// dropping the oldest first, and that the follower callback sees every added line.
void TestMainWindowLogic::LogKeeps250LinesInOneLineEach() {
    TStatusLog log;
    QStringList followed;
    log.SetOnLogTextAdded([&](const QString& ALine) { followed.append(ALine); });
    const TDateTime t = TDateTime::EncodeDateTime(2024, 3, 5, 7, 8, 9);
    // Both CRLF and a bare LF become a single space, so a multi-line message stays one log line:
    // "erste Zeile zwei".
    log.Add(QStringLiteral("erste\r\nZeile\nzwei"), TStatusType::stWarning, t);
    QCOMPARE(log.Lines().first(), QStringLiteral("W:05.03.2024 07:08:09 erste Zeile zwei"));
    // This brings the log to exactly 250 lines, so nothing has been dropped yet and the warning
    // line is still first.
    for (int i = 2; i <= 250; ++i)
        log.Add(QStringLiteral("Zeile %1").arg(i), TStatusType::stInfo, t);
    QCOMPARE(log.Lines().size(), 250);
    // Add returns the formatted line. The 251st entry pushes out the oldest, so the first line
    // becomes "Zeile 2" and the count stays 250.
    const QString line251 = log.Add(QStringLiteral("Zeile 251"), TStatusType::stError, t);
    QCOMPARE(line251, QStringLiteral("E:05.03.2024 07:08:09 Zeile 251"));
    QCOMPARE(log.Lines().size(), 250);
    QCOMPARE(log.Lines().first(), QStringLiteral("I:05.03.2024 07:08:09 Zeile 2"));
    QCOMPARE(log.Lines().last(), line251);
    // The callback ran once per Add, including the Add that dropped a line: 1 + 249 + 1 = 251
    // calls.
    QCOMPARE(followed.size(), 251);
    // An empty function detaches the follower. The next Add still logs its line but reaches no
    // callback.
    log.SetOnLogTextAdded({});
    log.Add(QStringLiteral("D-Zeile"), TStatusType::stDebug, t);
    QCOMPARE(followed.size(), 251);
    QVERIFY(log.Lines().last().startsWith(QStringLiteral("D:")));
}

// SaveToFile writes the lines, then a blank line, then a block of device information headed
// "Geräteinformationen". The file is read back as UTF-8, so "Straße" and "Geräte" must survive
// intact.
void TestMainWindowLogic::LogSavesLinesAndDeviceInformation() {
    QTemporaryDir dir;
    TStatusLog log;
    log.Add(QStringLiteral("Straße"), TStatusType::stInfo, TDateTime::EncodeDateTime(2024, 1, 2, 3, 4, 5));
    const QString file = dir.filePath(QStringLiteral("log.txt"));
    log.SaveToFile(file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.startsWith(QStringLiteral("I:02.01.2024 03:04:05 Straße\n\nGeräteinformationen: ")));
    QVERIFY(text.contains(QStringLiteral("\nBetriebssystem: ")));
    QVERIFY(text.contains(QStringLiteral("\nPlattform-Architektur: ")));
    // The app version line ends with the build's pointer width in bits: 8-byte pointers give "64
    // Bit", 4-byte pointers give "32 Bit".
    QVERIFY(text.contains(QStringLiteral("\nApp-Version: 1.0.0.1 (%1 Bit)").arg(int(sizeof(void*) * 8))));
    // The subfolder "missing" doesn't exist inside the temporary directory, and saving there must
    // throw EInOutError.
    QVERIFY_THROWS_EXCEPTION(EInOutError, log.SaveToFile(dir.filePath(QStringLiteral("missing/log.txt"))));
}

using K = TStatusIconKind;
// Registering the enum lets QTest columns and QFETCH carry it as a value.
Q_DECLARE_METATYPE(TStatusIconKind)

void TestMainWindowLogic::StatusIconKeepsWarningsUntilForced_data() {
    QTest::addColumn<K>("first");
    QTest::addColumn<K>("second");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<K>("expected");
    QTest::newRow("sync replaces indexing") << K::sikIndexing << K::sikSynchronising << false << K::sikSynchronising;
    QTest::newRow("warning kept against sync") << K::sikWarning << K::sikSynchronising << false << K::sikWarning;
    QTest::newRow("error kept against hide") << K::sikError << K::sikNone << false << K::sikError;
    QTest::newRow("error kept against warning") << K::sikError << K::sikWarning << false << K::sikError;
    QTest::newRow("forced sync replaces error") << K::sikError << K::sikSynchronising << true << K::sikSynchronising;
    QTest::newRow("forced hide ends warning") << K::sikWarning << K::sikNone << true << K::sikNone;
    QTest::newRow("indexing hidden unforced") << K::sikIndexing << K::sikNone << false << K::sikNone;
}

void TestMainWindowLogic::StatusIconKeepsWarningsUntilForced() {
    QFETCH(K, first);
    QFETCH(K, second);
    QFETCH(bool, forced);
    QFETCH(K, expected);
    TStatusIconState s;
    // From a fresh state, showing the row's first kind reports a change. None of the first kinds
    // is sikNone.
    QVERIFY(s.Show(first, false));
    QVERIFY(!s.Show(first, false)); // same kind: no change
    // The return value of this second call is not checked; only the resulting kind and visibility
    // are.
    s.Show(second, forced);
    QCOMPARE(s.Kind(), expected);
    // Visibility follows the kind directly: only sikNone hides the icon.
    QCOMPARE(s.Visible(), expected != K::sikNone);
}

// "icon" is the icon index the state picks, with -1 meaning no icon. "click" is the message shown
// on click, which only the error row sets.
void TestMainWindowLogic::StatusMessageChoosesTheIcon_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("sync");
    QTest::addColumn<bool>("word");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("click");
    QTest::newRow("sync running") << int(TStatusType::stInfo) << true << true << 67 << QString();
    QTest::newRow("indexing") << int(TStatusType::stInfo) << false << true << 14 << QString();
    QTest::newRow("idle") << int(TStatusType::stWarning) << false << false << -1 << QString();
    QTest::newRow("error while syncing") << int(TStatusType::stError) << true << false << 19
                                         << QStringLiteral("Es sind Fehler aufgetreten. Für weitere Details überprüfen "
                                                           "Sie bitte das Protokoll unter den Einstellungen.");
}

void TestMainWindowLogic::StatusMessageChoosesTheIcon() {
    QFETCH(int, type);
    QFETCH(bool, sync);
    QFETCH(bool, word);
    QFETCH(int, icon);
    QFETCH(QString, click);
    TStatusIconState s;
    s.ApplyStatus(TStatusType(type), sync, word);
    QCOMPARE(s.IconIndex(), icon);
    QCOMPARE(s.ClickMessage(), click);
    // After an error the next ordinary message keeps the error icon.
    if (icon == 19) {
        s.ApplyStatus(TStatusType::stInfo, true, false);
        QCOMPARE(s.IconIndex(), 19);
    }
}

Q_DECLARE_METATYPE(TRefreshType)

void TestMainWindowLogic::RefreshIsRoutedByInstance_data() {
    QTest::addColumn<TRefreshType>("type");
    QTest::addColumn<QString>("instance");
    // The routed result is optional, and -1 in this column stands for an empty result.
    QTest::addColumn<int>("expected"); // -1: nothing
    QTest::newRow("active instance, meetings")
        << TRefreshType::rtMeetingList << "1" << int(TRefreshType::rtMeetingList);
    QTest::newRow("other instance, meetings") << TRefreshType::rtMeetingList << "2" << -1;
    QTest::newRow("other instance, all") << TRefreshType::rtAll << "2" << int(TRefreshType::rtInstanceList);
    QTest::newRow("other instance, instances")
        << TRefreshType::rtInstanceList << "2" << int(TRefreshType::rtInstanceList);
    QTest::newRow("other instance, background") << TRefreshType::rtBackgroundImage << "2" << -1;
    QTest::newRow("active instance, all") << TRefreshType::rtAll << "1" << int(TRefreshType::rtAll);
}

void TestMainWindowLogic::RefreshIsRoutedByInstance() {
    QFETCH(TRefreshType, type);
    QFETCH(QString, instance);
    QFETCH(int, expected);
    // RoutedRefresh returns an optional refresh type, which the next line dereferences only when
    // it holds a value.
    const auto routed = RoutedRefresh(type, instance, QStringLiteral("1"));
    QCOMPARE(routed ? int(*routed) : -1, expected);
}

// FrameClassesOfRefresh maps a refresh type to the class names of the frames it targets.
// rtMeetingList covers two frame classes, and rtAll and rtNavItems map to an empty list.
void TestMainWindowLogic::RefreshTypesAddressFrameClasses() {
    QCOMPARE(FrameClassesOfRefresh(TRefreshType::rtMeetingList),
             (QStringList{"TMeetingListViewFrame", "TMeetingStartListViewFrame"}));
    QCOMPARE(FrameClassesOfRefresh(TRefreshType::rtWebFolderList), QStringList{"TWebFolderListViewFrame"});
    QCOMPARE(FrameClassesOfRefresh(TRefreshType::rtMeetingDetails), QStringList{"TMeetingObjectsListViewFrame"});
    QVERIFY(FrameClassesOfRefresh(TRefreshType::rtAll).isEmpty());
    QVERIFY(FrameClassesOfRefresh(TRefreshType::rtNavItems).isEmpty());
}

// Status notifications are limited to one per 2000 ms, counted from the last one that was let
// through. A gap of exactly 2000 ms passes, as the accepted call at 12'000 after 10'000 shows.
void TestMainWindowLogic::StatusNotificationsAtMostEveryTwoSeconds() {
    TNotificationRule rule;
    QVERIFY(rule.TakeStatusNotification(10'000));
    QVERIFY(!rule.TakeStatusNotification(10'500));
    QVERIFY(!rule.TakeStatusNotification(11'999));
    QVERIFY(rule.TakeStatusNotification(12'000));
    // This call comes 3'000 after the first notification but only 1'000 after the accepted one at
    // 12'000, so it is refused.
    QVERIFY(!rule.TakeStatusNotification(13'000)); // measured from the last one presented
}

// The label turns OK from 0.3 and "Sehr gut" from 0.5. Required is the strength capped at 0.3 and
// Recommended the strength capped at 0.5: for 0.45 that gives 0.3 and 0.45. An empty password
// shows the prompt with both values at 0, even at strength 0.9.
void TestMainWindowLogic::StrengthDisplay_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<double>("strength");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("required");
    QTest::addColumn<double>("recommended");
    QTest::newRow("empty") << "" << 0.9 << "Neues Passwort eingeben" << 0.0 << 0.0;
    QTest::newRow("weak") << "a" << 0.0 << "Passwort-Stärke: Zu schwach" << 0.0 << 0.0;
    QTest::newRow("below required") << "abc" << 0.29 << "Passwort-Stärke: Zu schwach" << 0.29 << 0.29;
    QTest::newRow("required") << "abcd" << 0.3 << "Passwort-Stärke: OK" << 0.3 << 0.3;
    QTest::newRow("between") << "abcde" << 0.45 << "Passwort-Stärke: OK" << 0.3 << 0.45;
    QTest::newRow("recommended") << "abcdef" << 0.5 << "Passwort-Stärke: Sehr gut" << 0.3 << 0.5;
    QTest::newRow("strong saturates") << "abcdefg" << 0.9 << "Passwort-Stärke: Sehr gut" << 0.3 << 0.5;
}

void TestMainWindowLogic::StrengthDisplay() {
    QFETCH(QString, password);
    QFETCH(double, strength);
    QFETCH(QString, label);
    QFETCH(double, required);
    QFETCH(double, recommended);
    // The strength comes from the row rather than being computed from the password; the password
    // only matters here for the empty case.
    const TPasswordStrengthDisplay d = PasswordStrengthDisplay(password, strength);
    QCOMPARE(d.Label, label);
    QCOMPARE(d.Required, required);
    QCOMPARE(d.Recommended, recommended);
}

Q_DECLARE_METATYPE(TLoginResetMode)

void TestMainWindowLogic::ModesSetTextsAndButtons_data() {
    // The mode chooses the header, the action fired by the confirm button, the action fired on
    // cancel, and whether the old-password field shows. Only creating a password closes the app on
    // cancel.
    QTest::addColumn<TLoginResetMode>("mode");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<bool>("oldVisible");
    QTest::newRow("create") << TLoginResetMode::CreatePassword << "App-Kennwort vergeben"
                            << "change"
                            << "close" << false;
    QTest::newRow("change") << TLoginResetMode::ChangePassword << "App-Kennwort ändern"
                            << "change"
                            << "cancel" << true;
    QTest::newRow("reset") << TLoginResetMode::ResetPassword << "App-Kennwort zurücksetzen und Daten löschen"
                           << "reset"
                           << "cancel" << false;
}

void TestMainWindowLogic::ModesSetTextsAndButtons() {
    QFETCH(TLoginResetMode, mode);
    QFETCH(QString, header);
    QFETCH(QString, confirm);
    QFETCH(QString, cancel);
    QFETCH(bool, oldVisible);
    QWidget parent;
    QAction change(QStringLiteral("App-Kennwort ändern")),
        reset(QStringLiteral("App-Kennwort zurücksetzen / App-Daten löschen")), close(QStringLiteral("App schließen")),
        abort(QStringLiteral("Abbrechen"));
    QStringList ran;
    // Each action records its name when triggered, so "ran" lists the actions the frame fired, in
    // the order it fired them.
    for (auto [a, name] : {std::pair{&change, "change"}, {&reset, "reset"}, {&close, "close"}, {&abort, "cancel"}})
        QObject::connect(a, &QAction::triggered, [&ran, n = QString::fromLatin1(name)] { ran.append(n); });
    // The strength callback returns the length divided by 10: for example, "abcde" gives 0.5.
    TLoginResetFrame frame(&parent, &change, &reset, &close, &abort, [](const QString& p) { return p.size() / 10.0; });
    frame.SetMode(mode);
    QCOMPARE(Child<QLabel>(frame, "lblHeader")->text(), header);
    // The hint is compared with PasswordScreenMode for the same mode, so the frame and that
    // function must agree.
    QCOMPARE(Child<QLabel>(frame, "lblHint")->text(), PasswordScreenMode(mode).Hint);
    // The frame is never shown, so isVisibleTo(&frame) tests only the field's own visibility
    // relative to the frame.
    QCOMPARE(Child<TPasswordEdit>(frame, "edtOldPassword")->isVisibleTo(&frame), oldVisible);
    Child<QPushButton>(frame, "btnConfirm")->click();
    // Cancelling after confirming makes the order in "ran" confirm first, then cancel.
    frame.CancelExecute();
    QCOMPARE(ran, (QStringList{confirm, cancel}));
    // The cancel button takes the text of the action it fires, either "App schließen" or
    // "Abbrechen".
    QCOMPARE(Child<QPushButton>(frame, "btnCancel")->text(),
             cancel == QLatin1String("close") ? QStringLiteral("App schließen") : QStringLiteral("Abbrechen"));
}

// QTEST_MAIN generates main(). The .moc include is needed because this Q_OBJECT class is declared
// in a .cpp file.
QTEST_MAIN(TestMainWindowLogic)
#include "test_mainwindow_logic.moc"
