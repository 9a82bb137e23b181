// The settings dialog with its widgets (offscreen): the general tab built from the rows (screenshot),
// visibility, the refused mobile-data switch, closing with and without changes, the instance list and the
// instance dialog opened from it, the log tab and the information tab.
#include "fDialogSetting.h"
#include "fDialogSettingInstance.h"
#include "fTavolindMain.h"
#include "uAction.h"
#include "uMessageDialogs.h"
#include "uPasswordEdit.h"
#include "uShareButton.h"
#include "uStatusLog.h"
#include "uSupport.h"
#include "uSwitch.h"
#include "uLoggedInCore.h"
#include "uRecordingFormActions.h"
#include "ui_test_support.h"
#include "uTestChild.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

// Declaring the metatype lets TModalResult serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(TModalResult)

using F = TSettingField;

namespace {

// Fetches the control of a setting field and casts it to the expected widget type. A missing
// control, or one of another type, aborts the run and reports the field's number.
template <typename T> T* Control(TfrmDialogSetting& ADialog, TSettingField AField) {
    auto* control = qobject_cast<T*>(ADialog.SettingControl(AField));
    if (!control)
        qFatal("control of field %d missing", int(AField));
    return control;
}

// Runs AProc on the next modal dialog as soon as it shows.
void OnNextDialog(const std::function<void(TfrmDialogBasic*)>& AProc) {
    // Polls every 20 ms rather than firing once, because the dialog may not be visible yet on the
    // first tick. On the first tick with a visible active dialog, the timer stops, schedules its
    // own deletion and runs AProc once inside the modal loop. It must be set up before the call
    // that opens the dialog.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, AProc] {
        if (TfrmDialogBasic* dialog = TfrmDialogBasic::ActiveDialog(); dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            AProc(dialog);
        }
    });
    timer->start();
}

} // namespace

class TestDialogSetting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void generalTabAndScreenshot();
    void visibilityFollowsTheRelativeSwitches();
    void mobileDataSwitchIsRefused();
    void cancelAsksAfterADayCountChange_data();
    void cancelAsksAfterADayCountChange();
    void doneSavesAndAppliesTheInterval();
    void instanceListRows();
    void newInstanceFromTheList();
    void logTab();
    void infoTab();
    void mainWindowOpensItWithTheLog();
};

void TestDialogSetting::generalTabAndScreenshot() {
    // Each test builds its own core with the program's settings; no fixed clock is requested here.
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSetting dialog(nullptr, &actions, Texts::Einstellungen);
    dialog.LoadFromCore();
    dialog.resize(1000, 900);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Einstellungen"));
    const QTabWidget* tabControl = Child<QTabWidget>(dialog, "tabControl");
    QCOMPARE(tabControl->count(), 4);
    const QStringList tabs = {tabControl->tabText(0), tabControl->tabText(1), tabControl->tabText(2),
                              tabControl->tabText(3)};
    QCOMPARE(tabs, QStringList({"Allgemein", "RIS-Instanzen", "Protokollierung", "Info"}));
    QCOMPARE(tabControl->currentWidget(), Child<QWidget>(dialog, "tabSettingsGeneral"));
    // The controls show the core's values, with their ranges and captions as accessible names.
    QCOMPARE(Control<QSpinBox>(dialog, F::SyncInterval)->value(), 60);
    QCOMPARE(Control<QSpinBox>(dialog, F::SyncInterval)->maximum(), 1440);
    QCOMPARE(Control<QSpinBox>(dialog, F::ProxyPort)->maximum(), 999999);
    QCOMPARE(Control<QSpinBox>(dialog, F::LockAppTimeout)->value(), 10);
    QVERIFY(Control<TSwitch>(dialog, F::SyncOnLogin)->isChecked());
    QCOMPARE(Control<QDateEdit>(dialog, F::MeetingsFrom)->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(Control<QSpinBox>(dialog, F::ShowMeetingsDaysPast)->accessibleName(),
             QStringLiteral("Anzahl Tage in Vergangenheit"));
    QCOMPARE(Control<TSwitch>(dialog, F::SyncWithoutWifi)->accessibleName(),
             QStringLiteral("Herunterladen von Daten auch über Mobilfunkverbindungen"));
    QVERIFY(Control<TPasswordEdit>(dialog, F::ProxyPassword)->Masked());
    // The desktop has no local authentication: the Touch-ID row is hidden and off.
    QVERIFY(!dialog.SettingRowWidget(F::UseTouchID)->isVisible());
    QVERIFY(!Control<TSwitch>(dialog, F::UseTouchID)->isChecked());
    // Filling the controls from the core does not count as a change.
    QVERIFY(!dialog.GetDataChanged());
    QVERIFY(QFile::exists(UiTest::SaveScreenshot(&dialog, QStringLiteral("settings_general"))));
}

void TestDialogSetting::visibilityFollowsTheRelativeSwitches() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSetting dialog(nullptr, &actions, Texts::Einstellungen);
    // Works on a copy of the core's settings, with the document range switched to absolute dates,
    // and loads it into the dialog.
    TSettings settings = test.Core().Settings();
    settings.Sync.DocsDateRange.ByRelativeTimerange = false;
    dialog.LoadSettings(settings, false);
    dialog.show();
    const auto shown = [&dialog](F AField) { return dialog.SettingRowWidget(AField)->isVisible(); };
    // Meetings use the relative range, so their month rows show and their date rows are hidden;
    // documents use absolute dates, so it is the other way round.
    QVERIFY(shown(F::MeetingsMonthsPast) && shown(F::MeetingsMonthsFuture));
    QVERIFY(!shown(F::MeetingsFrom) && !shown(F::MeetingsUntil));
    QVERIFY(!shown(F::DocsMonthsPast) && !shown(F::DocsMonthsFuture));
    QVERIFY(shown(F::DocsFrom) && shown(F::DocsUntil));
    // Clicking the meetings switch swaps its two pairs of rows and marks the data as changed.
    Control<TSwitch>(dialog, F::MeetingsRelative)->click();
    QVERIFY(!shown(F::MeetingsMonthsPast) && !shown(F::MeetingsMonthsFuture));
    QVERIFY(shown(F::MeetingsFrom) && shown(F::MeetingsUntil));
    QVERIFY(dialog.GetDataChanged());
}

void TestDialogSetting::mobileDataSwitchIsRefused() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSetting dialog(nullptr, &actions, Texts::Einstellungen);
    dialog.LoadFromCore();
    dialog.show();
    TScopedQueuedMessages boxes;
    TSwitch* mobile = Control<TSwitch>(dialog, F::SyncWithoutWifi);
    QVERIFY(mobile->isChecked());
    mobile->click();
    QCOMPARE(boxes->ShownTexts(),
             QStringList{QStringLiteral("Diese Einstellung wird unter Windows aktuell nicht unterstützt.")});
    QCOMPARE(boxes->Shown().first().Type, TDialogType::dtInformation);
    // The refused click is undone: the switch stays checked, the model value stays true and no
    // change is recorded.
    QVERIFY(mobile->isChecked());
    QVERIFY(dialog.Model().Values().Sync.WithoutWifi);
    QVERIFY(!dialog.GetDataChanged());
}

void TestDialogSetting::cancelAsksAfterADayCountChange_data() {
    QTest::addColumn<TModalResult>("answer");
    QTest::newRow("yes saves") << TModalResult::mrYes;
    QTest::newRow("no discards") << TModalResult::mrNo;
}

void TestDialogSetting::cancelAsksAfterADayCountChange() {
    QFETCH(TModalResult, answer);
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSetting dialog(nullptr, &actions, Texts::Einstellungen);
    dialog.LoadFromCore();
    dialog.show();
    TScopedQueuedMessages boxes;
    // Without changes "Abbrechen" closes at once.
    Child<QAction>(dialog, "actButtonCancel")->trigger();
    QVERIFY(boxes->Shown().isEmpty());
    QVERIFY(!dialog.isVisible());

    // The same dialog object is loaded and shown again for the second round.
    dialog.LoadFromCore();
    dialog.show();
    Control<QSpinBox>(dialog, F::ShowMeetingsDaysFuture)->setValue(30);
    boxes->SetNextAnswer(answer);
    Child<QAction>(dialog, "actButtonCancel")->trigger();
    QCOMPARE(boxes->ShownTexts(), QStringList{QStringLiteral("Sollen die Einstellungen gespeichert werden?")});
    QCOMPARE(boxes->Shown().first().Buttons, TDialogButtons::dbYesNo);
    QVERIFY(!dialog.isVisible());
    const bool saved = answer == TModalResult::mrYes;
    // Answering yes saves 30 and requests a meeting-list refresh. Answering no keeps the earlier
    // 14, and no refresh is requested.
    QCOMPARE(test.Core().Settings().ShowMeetingsDaysFuture, saved ? 30 : 14);
    QCOMPARE(actions.Refreshes.contains(TRefreshType::rtMeetingList), saved);
}

void TestDialogSetting::doneSavesAndAppliesTheInterval() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSetting dialog(nullptr, &actions, Texts::Einstellungen);
    dialog.LoadFromCore();
    dialog.show();
    Control<QSpinBox>(dialog, F::SyncInterval)->setValue(15);
    // The keys go to the edit inside the password control.
    QTest::keyClicks(Control<TPasswordEdit>(dialog, F::ProxyPassword)->Edit(), QStringLiteral("geheim"));
    Child<QAction>(dialog, "actButtonDone")->trigger();
    QVERIFY(!dialog.isVisible());
    // 15 minutes × 60 × 1000 gives 900000 ms, and the timer is running.
    QCOMPARE(test.Core().SyncTimerInterval(), 900000);
    QVERIFY(test.Core().SyncTimerActive());
    QCOMPARE(test.Core().Settings().Proxy.Password, QStringLiteral("geheim"));
    // Exactly one refresh, of everything.
    QCOMPARE(actions.Refreshes, QList<TRefreshType>{TRefreshType::rtAll});
    QVERIFY(actions.Messages().contains(QStringLiteral("Einstellungen gespeichert.")));
    // Closing empties the secrets shown.
    QVERIFY(Control<TPasswordEdit>(dialog, F::ProxyPassword)->Text().isEmpty());
    QCOMPARE(dialog.GetInstanceCount(), 0);
}

void TestDialogSetting::instanceListRows() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    // A second instance with sync disabled; the core already has one instance, which gives the
    // count of 2.
    TInstance off = test.Core().CreateNewInstance(QStringLiteral("Kreistag"), QStringLiteral("https://kreis.de"),
                                                  QStringLiteral("bert"), QStringLiteral("pw"));
    off.FSyncEnabled = false;
    test.Core().SaveInstance(off);
    TfrmDialogSetting dialog(nullptr, &actions, Texts::Einstellungen);
    dialog.LoadFromCore();
    QCOMPARE(dialog.GetInstanceCount(), 2);
    QListWidget* list = Child<QListWidget>(dialog, "lvInstances");
    // Four rows: the unselectable "Instanzen" header, one row per instance, and the "new instance"
    // row last.
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Instanzen"));
    QVERIFY(!(list->item(0)->flags() & Qt::ItemIsSelectable));
    // A row shows the name with a marker for disabled sync, then the login and URL lines, each
    // indented by five spaces.
    QCOMPARE(list->item(2)->text(), QStringLiteral("Kreistag [Sync Deaktiviert]\n     Login: bert\n"
                                                   "     URL: https://kreis.de"));
    QCOMPARE(list->item(3)->text(), QStringLiteral("\n<< Neue Instanz >>"));
    // The active instance's row is selected.
    QCOMPARE(list->currentRow(), 1);
}

void TestDialogSetting::newInstanceFromTheList() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSetting dialog(nullptr, &actions, Texts::Einstellungen);
    dialog.LoadFromCore();
    dialog.show();
    bool seen = false;
    OnNextDialog([&seen](TfrmDialogBasic* ABasic) {
        auto* d = qobject_cast<TfrmDialogSettingInstance*>(ABasic);
        QVERIFY(d);
        seen = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("Instanz-Einstellungen"));
        QVERIFY(!d->GetInstanceExists());
        QTest::keyClicks(Child<QLineEdit>(*d, "edtName"), QStringLiteral(" Kreis"));
        QTest::keyClicks(Child<QLineEdit>(*d, "edtURL"), QStringLiteral("kreis.example.de"));
        Child<TPasswordEdit>(*d, "edtPassword")->SetText(QStringLiteral("pw"));
        Child<TPasswordEdit>(*d, "edtPassword2")->SetText(QStringLiteral("pw"));
        Child<QAction>(*d, "actButtonDone")->trigger();
    });
    QListWidget* list = Child<QListWidget>(dialog, "lvInstances");
    // Opens the instance dialog modally; the step registered above fills it in and accepts, and
    // only then does this call return.
    dialog.ShowInstanceView(nullptr); // as a click on the last row does
    QVERIFY(seen);
    QCOMPARE(dialog.GetInstanceCount(), 2);
    QCOMPARE(list->count(), 4);
    QVERIFY(list->item(2)->text().startsWith(QStringLiteral("Mandantenbezeichnung Kreis\n")));
    QVERIFY(list->item(2)->text().contains(QStringLiteral("URL: https://kreis.example.de")));
    // The new instance's row is selected, and that instance, the last in the core's list, becomes
    // the active one.
    QCOMPARE(list->currentRow(), 2);
    TInstanceList instances;
    test.Core().GetInstanceList(instances);
    QCOMPARE(test.Core().ActiveInstance().FID, instances.last().FID);
    QVERIFY(actions.Messages().contains(QStringLiteral("Einstellungen der Instanz gespeichert.")));
    // A depth of 0 means every please-wait indication that was opened has been closed again.
    QCOMPARE(actions.PleaseWaitDepth, 0);
}

void TestDialogSetting::logTab() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSetting dialog(nullptr, &actions, Texts::Einstellungen);
    // Lines with an "I: " or "W: " prefix show without it, while "ohne" has no prefix and stays as
    // it is. The line added with LogListAdd is appended as the fourth item.
    const QStringList lines = {QStringLiteral("I: Anmeldung"), QStringLiteral("W: Warnung"), QStringLiteral("ohne")};
    dialog.SetLogListRef(&lines);
    dialog.LogListAdd(QStringLiteral("E: Fehler"));
    QListWidget* log = Child<QListWidget>(dialog, "lvLog");
    QCOMPARE(log->count(), 4);
    QStringList texts;
    for (int i = 0; i < log->count(); ++i)
        texts << log->item(i)->text();
    QCOMPARE(texts, QStringList({"Anmeldung", "Warnung", "ohne", "Fehler"}));
    // Each item stores its status type under Qt::UserRole, and the error line carries an icon.
    QCOMPARE(log->item(1)->data(Qt::UserRole).toInt(), int(TStatusType::stWarning));
    QVERIFY(!log->item(3)->icon().isNull());

    int cleared = 0;
    dialog.SetOnClearSettingLog([&cleared] { ++cleared; });
    TScopedQueuedMessages boxes;
    // The first confirmation is answered No: the log stays and the clear callback is not called.
    // The second is answered Yes: the log empties and the callback runs once. Both questions are
    // queued.
    boxes->SetNextAnswer(TModalResult::mrNo);
    Child<TAction>(dialog, "actSettingsLogClear")->Execute();
    QCOMPARE(log->count(), 4);
    boxes->SetNextAnswer(TModalResult::mrYes);
    Child<TAction>(dialog, "actSettingsLogClear")->Execute();
    QCOMPARE(boxes->ShownTexts(), QStringList(2, QStringLiteral("Soll das Protokoll geleert werden?")));
    QCOMPARE(log->count(), 0);
    QCOMPARE(cleared, 1);

    // Sharing: the main window's log is written into a unique "log.txt" in the private temporary folder,
    // saved under the title and wiped afterwards.
    TStatusLog statusLog;
    statusLog.Add(QStringLiteral("Anmeldung"), TStatusType::stInfo, TDateTime::EncodeDateTime(2024, 5, 10, 8, 0, 0));
    QStringList written;
    // The dialog hands the share action a file name, and the callback writes the status log into
    // that file.
    dialog.SetOnSettingLogToFile([&](const QString& AFile) {
        written << AFile;
        statusLog.SaveToFile(AFile);
    });
    QTemporaryDir documents;
    TShareButton* share = Child<TShareButton>(dialog, "btnShareLog");
    TSharePlatform& platform = share->Actions().Platform();
    // The share platform is redirected. Its documents folder becomes a temporary folder,
    // SaveFileName records "name|filter" and returns that name inside the folder, and Inform
    // records its texts.
    platform.DocumentsFolder = documents.path();
    QString proposed;
    platform.SaveFileName = [&proposed](const QString& AFolder, const QString& AName, const QString& AFilter) {
        proposed = AName + u'|' + AFilter;
        return QDir(AFolder).filePath(AName);
    };
    QStringList informed;
    platform.Inform = [&informed](const QString& AText) { informed << AText; };
    // A log.txt of an earlier export still in the folder: the new one gets a name of its own.
    QFile stale(GetTempDir() + QStringLiteral("log.txt"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    Child<TAction>(*share, "actShareMenuSave")->Execute();
    QCOMPARE(written.size(), 1);
    QVERIFY(written.first().startsWith(GetTempDir()));
    QVERIFY(written.first().endsWith(QStringLiteral(".txt")));
    QVERIFY(written.first() != stale.fileName());
    QVERIFY(!QFile::exists(written.first()));
    QCOMPARE(proposed, QStringLiteral("log.txt|TXT (*.txt)"));
    const QString target = documents.filePath(QStringLiteral("log.txt"));
    QCOMPARE(informed, QStringList{QStringLiteral("Die Datei wurde unter %1 gespeichert.").arg(target)});
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The saved file starts with the type letter, the timestamp and the text of the log line.
    QVERIFY(QString::fromUtf8(saved.readAll()).startsWith(QStringLiteral("I:10.05.2024 08:00:00 Anmeldung")));
    stale.remove();
    // Nothing written: the share button says so and nothing is saved.
    dialog.SetOnSettingLogToFile([](const QString&) {});
    boxes->Clear();
    Child<TAction>(*share, "actShareMenuSave")->Execute();
    QCOMPARE(boxes->ShownTexts(), QStringList{QStringLiteral("Es wurde keine Datei übergeben.")});
    QCOMPARE(informed.size(), 1);
}

void TestDialogSetting::infoTab() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TRecordingFormActions actions;
    TfrmDialogSetting dialog(nullptr, &actions, Texts::Einstellungen);
    // The info list shows a label row followed by its value row, so each value is read at the
    // label's index plus one. The update-check time appears as "dd.MM.yyyy hh:mm".
    dialog.LoadSysInfoList(TDateTime::EncodeDateTime(2024, 3, 1, 8, 30, 0));
    QStringList texts;
    const QListWidget* info = Child<QListWidget>(dialog, "lvInfo");
    for (int i = 0; i < info->count(); ++i)
        texts << info->item(i)->text().trimmed();
    QCOMPARE(texts.mid(0, 1), QStringList{QStringLiteral("Geräteinformationen")});
    const int version = texts.indexOf(QStringLiteral("App-Version"));
    QVERIFY(version > 0);
    QVERIFY2(texts[version + 1].endsWith(QStringLiteral(" (64 Bit)")), qPrintable(texts[version + 1]));
    const int check = texts.indexOf(QStringLiteral("Letzte Update-Prüfung"));
    QVERIFY(check > 0);
    QCOMPARE(texts[check + 1], QStringLiteral("01.03.2024 08:30"));
    QCOMPARE(texts[texts.indexOf(QStringLiteral("Kompatible RIS-Web-Versionen")) + 1], QStringLiteral("9"));
    // For the date passed in this second call, the "Letzte Update-Prüfung" row is left out.
    dialog.LoadSysInfoList(TDateTime::EncodeDate(1900, 1, 1));
    for (int i = 0; i < info->count(); ++i)
        QVERIFY(info->item(i)->text() != QStringLiteral("Letzte Update-Prüfung"));
}

// The main window's "Einstellungen ändern": the dialog shows the status log, follows new lines while it is
// open, and is no longer called once it is gone.
void TestDialogSetting::mainWindowOpensItWithTheLog() {
    // With background work switched off at login, only the Status calls below write to the status
    // log.
    UiTest::TMainWindowFixture f(true, 1, 1, [](TBaseSystem& ACore) { ACore.SetLoginStartsBackgroundWork(false); });
    f.Show();
    f.Login();
    TfrmTavolindMain& window = f.Window();
    window.Status(QStringLiteral("vorher"), TStatusType::stWarning, StatusTargetsDefault);
    const int before = window.StatusLog().Lines().size();
    // The -1 stays if the dialog never opens, so the check against the line count then fails.
    int shown = -1;
    QString followed;
    QString firstKind;
    OnNextDialog([&](TfrmDialogBasic* ABasic) {
        auto* dialog = qobject_cast<TfrmDialogSetting*>(ABasic);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Einstellungen"));
        const QListWidget* log = Child<QListWidget>(*dialog, "lvLog");
        shown = log->count();
        // The last row of the dialog's log is the "vorher" line, shown without its type prefix.
        firstKind = log->item(shown - 1)->text();
        // A Status call made while the dialog is open also adds a row to the dialog's log.
        window.Status(QStringLiteral("währenddessen"), TStatusType::stError, StatusTargetsDefault);
        followed = log->item(log->count() - 1)->text();
        Child<QAction>(*dialog, "actButtonCancel")->trigger();
    });
    // Runs the settings dialog modally; it returns after the step above cancels it.
    window.Action(QStringLiteral("actShowSettings"))->Execute();
    QCOMPARE(shown, before);
    QVERIFY2(firstKind.endsWith(QStringLiteral(" vorher")) && !firstKind.startsWith(QStringLiteral("W:")),
             qPrintable(firstKind));
    QVERIFY2(followed.endsWith(QStringLiteral(" währenddessen")), qPrintable(followed));
    // The dialog is gone; new lines only reach the log.
    window.Status(QStringLiteral("danach"), TStatusType::stInfo, StatusTargetsDefault);
    QVERIFY(window.StatusLog().Lines().last().endsWith(QStringLiteral(" danach")));
}

QTEST_MAIN(TestDialogSetting)
#include "test_fDialogSetting.moc"
