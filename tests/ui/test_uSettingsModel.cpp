// The general settings without widgets: rows, values, change flags, visibility, the refused mobile-data
// switch, saving into the core (and the timer it re-arms), the proxy test; and the log tab's line kinds.
#include "uSettingLog.h"
#include "uSettingsModel.h"
#include "uLoggedInCore.h"
#include "uRecordingFormActions.h"

#include <QDate>
#include <QtTest>

// Registers the enum types used as QTest columns so that they can be stored in and fetched from
// QVariant.
Q_DECLARE_METATYPE(TSettingField)
Q_DECLARE_METATYPE(TSettingControl)
Q_DECLARE_METATYPE(TStatusType)

using F = TSettingField;

class TestSettingsModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rows_data();
    void rows();
    void everyFieldHasOneRow();
    void numbersAreClampedToTheirRange_data();
    void numbersAreClampedToTheirRange();
    void changeFlags_data();
    void changeFlags();
    void mobileDataSwitchIsRefusedWhileVisible();
    void visibilityRule_data();
    void visibilityRule();
    void touchIDRowOnlyWithLocalAuthentication();
    void clearPasswordFields();
    void saveAppliesTheIntervalAndRefreshes_data();
    void saveAppliesTheIntervalAndRefreshes();
    void proxyTestReportsTheError();
    void logLines_data();
    void logLines();
};

// Each row gives the caption, the detail text, the control kind and the numeric bounds that
// GeneralSettingRow returns for a field; rows without a number control carry 0 and 0.
void TestSettingsModel::rows_data() {
    QTest::addColumn<TSettingField>("field");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<TSettingControl>("control");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    using C = TSettingControl;
    QTest::newRow("on login") << F::SyncOnLogin << "Synchronisierung beim Anmelden"
                              << "Nach dem Anmelden wird automatisch eine Synchronisierung gestartet" << C::Switch << 0
                              << 0;
    QTest::newRow("interval") << F::SyncInterval << "Regelmäßige Synchronisierung alle x Minuten"
                              << "Führt alle x Minuten eine Synchronisierung durch" << C::SwitchAndNumber << 1 << 1440;
    QTest::newRow("mobile data") << F::SyncWithoutWifi << "Herunterladen von Daten auch über Mobilfunkverbindungen"
                                 << "Daten auch herunterladen, wenn kein WLAN verfügbar ist. Kann zusätzliche Kosten "
                                    "verursachen!"
                                 << C::Switch << 0 << 0;
    QTest::newRow("docs relative") << F::DocsRelative << "Relative Werte für den Synchronisierungszeitraum"
                                   << "Relativ geht vom aktuellen Datum aus, Absolut sind feste Datumswerte"
                                   << C::Switch << 0 << 0;
    QTest::newRow("meetings past") << F::MeetingsMonthsPast << "Anzahl Monate in Vergangenheit"
                                   << "Wie viele vergangene Sitzungen synchronisiert werden sollen" << C::Number << 0
                                   << 999;
    QTest::newRow("docs until") << F::DocsUntil << "Datum Synchronisierungs-Ende"
                                << "Enddatum, bis zu welchem Zeitpunkt Dokumente synchronisiert werden sollen"
                                << C::Date << 0 << 0;
    QTest::newRow("lock") << F::LockAppTimeout << "Im Hintergrund nach x Minuten sperren"
                          << "Sperrt die App nach der angegebenen Anzahl Minuten automatisch" << C::Number << 1 << 60;
    QTest::newRow("days past") << F::ShowMeetingsDaysPast << "Anzahl Tage in Vergangenheit"
                               << "Wie viele Tage in die Vergangenheit sollen Sitzungen auf der Startseite aufgelistet "
                                  "werden"
                               << C::Number << 1 << 120;
    QTest::newRow("proxy") << F::ProxyEnabled << "Proxy verwenden"
                           << "Wird ein Proxy-Server für den Internetzugang verwendet" << C::SwitchAndButton << 0 << 0;
    QTest::newRow("proxy port") << F::ProxyPort << "Proxy-Port"
                                << "Port des Proxy-Servers" << C::Number << 0 << 999999;
    QTest::newRow("proxy password") << F::ProxyPassword << "Proxy-Passwort"
                                    << "Passwort, falls benötigt" << C::Password << 0 << 0;
}

void TestSettingsModel::rows() {
    QFETCH(TSettingField, field);
    QFETCH(QString, caption);
    QFETCH(QString, detail);
    QFETCH(TSettingControl, control);
    QFETCH(int, min);
    QFETCH(int, max);
    // GeneralSettingRow returns a reference into the row table, and every column is compared
    // against the data row.
    const TSettingRow& row = GeneralSettingRow(field);
    QCOMPARE(row.Caption, caption);
    QCOMPARE(row.Detail, detail);
    QCOMPARE(row.Control, control);
    QCOMPARE(row.Min, min);
    QCOMPARE(row.Max, max);
}

// Walks the whole row table. Header rows give the section captions in order, and the Field and
// SecondField of every row are collected so that each field appears at most once; a failure names
// the row that repeats one.
void TestSettingsModel::everyFieldHasOneRow() {
    const QList<TSettingRow>& rows = GeneralSettingRows();
    QStringList headers;
    QList<F> fields;
    for (const TSettingRow& row : rows) {
        if (row.Control == TSettingControl::Header)
            headers << row.Caption;
        for (F f : {row.Field, row.SecondField})
            if (f != F::None) {
                QVERIFY2(!fields.contains(f), qPrintable(row.Caption));
                fields << f;
            }
    }
    QCOMPARE(headers, QStringList({"Synchronisierung Allgemein", "Synchronisierungseinstellungen Sitzungen",
                                   "Synchronisierungseinstellungen Web-Dokumente", "App-Verhalten",
                                   "Anzeigeeinstellungen für aktuelle Sitzungen", "Proxy-Einstellungen"}));
    // The count of distinct fields must equal the integer value of ProxyPassword, and the table
    // holds six header rows plus 23 further rows.
    QCOMPARE(fields.size(), int(F::ProxyPassword));
    QCOMPARE(rows.size(), 6 + 23);
}

// A value outside a field's Min and Max is moved to the nearest bound: port 1234567 becomes
// 999999, port -5 becomes 0 and interval 0 becomes 1. A value inside the range, such as 24 months,
// is kept.
void TestSettingsModel::numbersAreClampedToTheirRange_data() {
    QTest::addColumn<TSettingField>("field");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("port beyond 999999") << F::ProxyPort << 1234567 << 999999;
    QTest::newRow("negative port") << F::ProxyPort << -5 << 0;
    QTest::newRow("interval 0") << F::SyncInterval << 0 << 1;
    QTest::newRow("interval beyond a day") << F::SyncInterval << 5000 << 1440;
    QTest::newRow("lock 0") << F::LockAppTimeout << 0 << 1;
    QTest::newRow("days 121") << F::ShowMeetingsDaysFuture << 121 << 120;
    QTest::newRow("months in range") << F::DocsMonthsPast << 24 << 24;
}

void TestSettingsModel::numbersAreClampedToTheirRange() {
    QFETCH(TSettingField, field);
    QFETCH(int, typed);
    QFETCH(int, stored);
    TSettingsModel model;
    // Loads default settings without local authentication; the third SetValue argument true stands
    // for a change made while the dialog is visible.
    model.Load(TSettings(), false);
    model.SetValue(field, typed, true);
    QCOMPARE(model.Value(field).toInt(), stored);
}

// Each row gives a field and a new value, whether the data then counts as changed, and whether the
// meeting day-count flag is set; only the two ShowMeetingsDays fields set that second flag.
void TestSettingsModel::changeFlags_data() {
    QTest::addColumn<TSettingField>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("dayCountChanged");
    QTest::newRow("day count only") << F::ShowMeetingsDaysPast << QVariant(20) << true << true;
    QTest::newRow("other day count") << F::ShowMeetingsDaysFuture << QVariant(1) << true << true;
    // 14 is the default day count, so setting it again changes nothing.
    QTest::newRow("same value") << F::ShowMeetingsDaysPast << QVariant(14) << false << false;
    QTest::newRow("switch") << F::SyncOnLogin << QVariant(false) << true << false;
    QTest::newRow("relative switch") << F::MeetingsRelative << QVariant(false) << true << false;
    QTest::newRow("months") << F::MeetingsMonthsFuture << QVariant(6) << true << false;
    QTest::newRow("date") << F::DocsFrom << QVariant(QDate(2020, 1, 1)) << true << false;
    QTest::newRow("text") << F::ProxyURL << QVariant(QStringLiteral("proxy.example.de")) << true << false;
    QTest::newRow("password") << F::ProxyPassword << QVariant(QStringLiteral("geheim")) << true << false;
    // -1 is clamped to 0, which the port already holds, so nothing counts as changed.
    QTest::newRow("port clamped to the stored value") << F::ProxyPort << QVariant(-1) << false << false;
}

void TestSettingsModel::changeFlags() {
    QFETCH(TSettingField, field);
    QFETCH(QVariant, value);
    QFETCH(bool, changed);
    QFETCH(bool, dayCountChanged);
    TSettingsModel model;
    model.Load(TSettings(), false);
    QVERIFY(!model.GetDataChanged());
    model.SetValue(field, value, true);
    QCOMPARE(model.GetDataChanged(), changed);
    QCOMPARE(model.ShowMeetingDayChanged(), dayCountChanged);
    // ClearDataChanged resets the flag, and a later Load also starts clean even when a change is
    // pending.
    model.ClearDataChanged();
    QVERIFY(!model.GetDataChanged());
    // Loading again starts without changes.
    model.SetValue(field, value, true);
    model.Load(TSettings(), false);
    QVERIFY(!model.GetDataChanged());
}

void TestSettingsModel::mobileDataSwitchIsRefusedWhileVisible() {
    TSettingsModel model;
    model.Load(TSettings(), false);
    QString refusal;
    // Switching mobile data off in a visible dialog returns Refused and puts the reason into the
    // optional fourth argument; the value stays true and no change is recorded.
    QCOMPARE(model.SetValue(F::SyncWithoutWifi, false, true, &refusal), TSettingsModel::TChange::Refused);
    QCOMPARE(refusal, QStringLiteral("Diese Einstellung wird unter Windows aktuell nicht unterstützt."));
    QCOMPARE(model.Value(F::SyncWithoutWifi).toBool(), true);
    QVERIFY(!model.GetDataChanged());

    // A stored "off" is shown as it is, and switching on again is accepted.
    TSettings off;
    off.Sync.WithoutWifi = false;
    model.Load(off, false);
    QCOMPARE(model.Value(F::SyncWithoutWifi).toBool(), false);
    // Only switching it off while visible is refused: switching on is accepted, and with visible
    // false switching off is accepted too.
    QCOMPARE(model.SetValue(F::SyncWithoutWifi, true, true), TSettingsModel::TChange::Accepted);
    // While the dialog is not visible (filling the controls) nothing is refused.
    QCOMPARE(model.SetValue(F::SyncWithoutWifi, false, false), TSettingsModel::TChange::Accepted);
}

// Every combination of the two relative switches: the month rows show only for a relative range,
// and the from and until date rows only for an absolute one.
void TestSettingsModel::visibilityRule_data() {
    QTest::addColumn<bool>("meetingsRelative");
    QTest::addColumn<bool>("docsRelative");
    QTest::newRow("both relative") << true << true;
    QTest::newRow("both absolute") << false << false;
    QTest::newRow("meetings absolute") << false << true;
    QTest::newRow("documents absolute") << true << false;
}

void TestSettingsModel::visibilityRule() {
    QFETCH(bool, meetingsRelative);
    QFETCH(bool, docsRelative);
    TSettingsModel model;
    model.Load(TSettings(), false);
    // Changed through the switch, as the dialog does, after creation with the defaults (relative).
    model.SetValue(F::MeetingsRelative, meetingsRelative, true);
    model.SetValue(F::DocsRelative, docsRelative, true);
    // RowVisible takes a row, so the lambda looks up the row for a field first.
    const auto visible = [&model](F AField) { return model.RowVisible(GeneralSettingRow(AField)); };
    QCOMPARE(visible(F::MeetingsMonthsPast), meetingsRelative);
    QCOMPARE(visible(F::MeetingsMonthsFuture), meetingsRelative);
    QCOMPARE(visible(F::MeetingsFrom), !meetingsRelative);
    QCOMPARE(visible(F::MeetingsUntil), !meetingsRelative);
    QCOMPARE(visible(F::DocsMonthsPast), docsRelative);
    QCOMPARE(visible(F::DocsMonthsFuture), docsRelative);
    QCOMPARE(visible(F::DocsFrom), !docsRelative);
    QCOMPARE(visible(F::DocsUntil), !docsRelative);
    // The switches themselves and the other rows always show.
    QVERIFY(visible(F::MeetingsRelative) && visible(F::DocsRelative) && visible(F::ProxyPort));
}

// The Touch ID row and its value depend on the second Load argument: without local authentication
// the row is hidden and the stored true reads as false.
void TestSettingsModel::touchIDRowOnlyWithLocalAuthentication() {
    TSettings stored;
    stored.UseTouchID = true;
    TSettingsModel model;
    model.Load(stored, false);
    QVERIFY(!model.RowVisible(GeneralSettingRow(F::UseTouchID)));
    QCOMPARE(model.Value(F::UseTouchID).toBool(), false);
    model.Load(stored, true);
    QVERIFY(model.RowVisible(GeneralSettingRow(F::UseTouchID)));
    QCOMPARE(model.Value(F::UseTouchID).toBool(), true);
}

// ClearPasswordFields empties the proxy user name and password but keeps the other proxy values,
// such as the address.
void TestSettingsModel::clearPasswordFields() {
    TSettings stored;
    stored.Proxy = {true, QStringLiteral("proxy.example.de"), 3128, QStringLiteral("anna"), QStringLiteral("geheim")};
    TSettingsModel model;
    model.Load(stored, false);
    model.ClearPasswordFields();
    QCOMPARE(model.Value(F::ProxyUsername).toString(), QString());
    QCOMPARE(model.Value(F::ProxyPassword).toString(), QString());
    QCOMPARE(model.Value(F::ProxyURL).toString(), QStringLiteral("proxy.example.de"));
}

// Saves once with and once without a changed day count, since only then is a meeting-list refresh
// added before the full refresh.
void TestSettingsModel::saveAppliesTheIntervalAndRefreshes_data() {
    QTest::addColumn<bool>("dayCountChanged");
    QTest::newRow("interval only") << false;
    QTest::newRow("with a day count") << true;
}

void TestSettingsModel::saveAppliesTheIntervalAndRefreshes() {
    QFETCH(bool, dayCountChanged);
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TBaseSystem& core = test.Core();
    TRecordingFormActions actions;
    TSettingsModel model;
    model.Load(core.Settings(), false);
    model.SetValue(F::SyncInterval, 15, true);
    model.SetValue(F::SyncIntervalEnabled, true, true);
    model.SetValue(F::MeetingsRelative, false, true);
    model.SetValue(F::MeetingsFrom, QDate(2021, 3, 1), true);
    model.SetValue(F::ProxyURL, QStringLiteral("proxy.example.de"), true);
    model.SetValue(F::ProxyPassword, QStringLiteral("geheim"), true);
    if (dayCountChanged)
        model.SetValue(F::ShowMeetingsDaysFuture, 30, true);

    // SaveSettings writes the model into the core, re-arms the sync timer and asks the form
    // actions to refresh.
    model.SaveSettings(core, actions);

    // An interval of 15 minutes gives 15 × 60 × 1000 = 900000 ms, and the enabled switch keeps the
    // timer running.
    QCOMPARE(core.SyncTimerInterval(), 900000);
    QVERIFY(core.SyncTimerActive());
    const QList<TRefreshType> expected = dayCountChanged
                                             ? QList<TRefreshType>{TRefreshType::rtMeetingList, TRefreshType::rtAll}
                                             : QList<TRefreshType>{TRefreshType::rtAll};
    QCOMPARE(actions.Refreshes, expected);
    QCOMPARE(actions.PleaseWaitDepth, 0);
    QVERIFY(actions.PleaseWaitCount > 0);
    QCOMPARE(actions.Messages(), QStringList({"Einstellungen werden gespeichert...", "Einstellungen gespeichert."}));
    // The first status line goes to the status bar only; the last one uses the default targets.
    QCOMPARE(actions.StatusLines.first().Targets, TStatusTargets{TStatusTarget::sltStatusbar});
    QCOMPARE(actions.StatusLines.last().Targets, StatusTargetsDefault);

    // Stored: a new login reads the values back.
    core.Logout();
    core.Login(test.Password());
    QCOMPARE(core.Settings().Sync.Interval, 15);
    QCOMPARE(core.Settings().Sync.MeetingsDateRange.ByRelativeTimerange, false);
    QCOMPARE(core.Settings().Sync.MeetingsDateRange.DtFrom.Date(), QDate(2021, 3, 1));
    QCOMPARE(core.Settings().Proxy.Password, QStringLiteral("geheim"));
    // Without a changed day count, the default of 14 stays.
    QCOMPARE(core.Settings().ShowMeetingsDaysFuture, dayCountChanged ? 30 : 14);
}

void TestSettingsModel::proxyTestReportsTheError() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TSettingsModel model;
    model.Load(test.Core().Settings(), false);
    // Not enabled: the core's own reason.
    TConnectionTestResult result = model.TestProxyConnection(test.Core(), actions);
    QVERIFY(!result.Ok);
    QVERIFY2(result.Message.startsWith(QStringLiteral("Fehler: Proxy ist nicht aktiviert")),
             qPrintable(result.Message));
    QVERIFY(result.Message.endsWith(QStringLiteral("\n\nPrüfen Sie die Proxy-Einstellungen")));
    // Enabled on screen (not yet saved): the values on screen are tested, against a closed port.
    model.SetValue(F::ProxyEnabled, true, true);
    model.SetValue(F::ProxyURL, QStringLiteral("127.0.0.1"), true);
    model.SetValue(F::ProxyPort, 1, true);
    result = model.TestProxyConnection(test.Core(), actions);
    QVERIFY(!result.Ok);
    QVERIFY2(!result.Message.contains(QStringLiteral("nicht aktiviert")), qPrintable(result.Message));
    // After the test the core's settings hold port 1, so the values on screen reached the core.
    QCOMPARE(test.Core().Settings().Proxy.Port, 1);
    QCOMPARE(actions.PleaseWaitDepth, 0);
}

// Each row gives a raw log line, the kind it is parsed as, the text without its prefix, and the
// image index that ParseSettingLogLine should return.
void TestSettingsModel::logLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<TStatusType>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("image");
    QTest::newRow("information") << "I: Sync gestartet" << TStatusType::stInfo << "Sync gestartet" << 10;
    QTest::newRow("warning") << "W: Datei fehlt" << TStatusType::stWarning << "Datei fehlt" << 18;
    QTest::newRow("error") << "E: Verbindung fehlgeschlagen" << TStatusType::stError << "Verbindung fehlgeschlagen"
                           << 19;
    QTest::newRow("debug") << "D: intern" << TStatusType::stDebug << "intern" << 9;
    // The prefix letter matches in either case and the blank after the colon is optional; an
    // unknown letter, a missing prefix or a colon after more than one letter leave the line as
    // info with its text unchanged.
    QTest::newRow("lower-case prefix") << "w: klein" << TStatusType::stWarning << "klein" << 18;
    QTest::newRow("prefix without blank") << "E:kurz" << TStatusType::stError << "kurz" << 19;
    QTest::newRow("no prefix") << "Ohne Kennung" << TStatusType::stInfo << "Ohne Kennung" << 10;
    QTest::newRow("other letter") << "X: fremd" << TStatusType::stInfo << "X: fremd" << 10;
    // A bare prefix gives its kind with empty text, and an empty line gives info with empty text.
    QTest::newRow("prefix only") << "E:" << TStatusType::stError << "" << 19;
    QTest::newRow("empty line") << "" << TStatusType::stInfo << "" << 10;
    QTest::newRow("colon later") << "Info: nichts" << TStatusType::stInfo << "Info: nichts" << 10;
}

void TestSettingsModel::logLines() {
    QFETCH(QString, line);
    QFETCH(TStatusType, kind);
    QFETCH(QString, text);
    QFETCH(int, image);
    // ParseSettingLogLine is a free function over one line; kind, text and image index are each
    // compared.
    const TSettingLogLine parsed = ParseSettingLogLine(line);
    QCOMPARE(parsed.Kind, kind);
    QCOMPARE(parsed.Text, text);
    QCOMPARE(parsed.ImageIndex, image);
}

// Runs the test class without a GUI application; the .moc include is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestSettingsModel)
#include "test_uSettingsModel.moc"
