// The meeting filter dialog: filling from the active filter, the committee list text, the state choice,
// the relative switch and saving.
#include "fDialogFilterMeetings.h"
#include "uDatabase.h"
#include "uRecordingFormActions.h"
#include "uLoggedInCore.h"
#include "ui_test_support.h"
#include "uSwitch.h"
#include "uTestChild.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QFileInfo>
#include <QtTest>

// Opens the meeting filter dialog against a logged-in core with a fixed clock, drives its controls
// by object name, and checks what FilterFromControls builds and what saving stores. initTestCase
// builds one core that every test shares. init clears its data and resets the filter and the
// recorded actions before each test, so each dialog opens from a default filter unless the test
// sets one first. Tests that set the filter before NewDialog rely on the dialog reading the active
// filter when it is constructed. FActions records the refresh calls and status messages the dialog
// sends while saving.
class TestDialogFilterMeetings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The core lives for the whole run; per-test isolation comes only from init.
    void initTestCase() { FCore = std::make_unique<TLoggedInCore>(TLoggedInCoreOptions().ProgramCore().FixedClock()); }
    void cleanupTestCase() { FCore.reset(); }
    void init() {
        FCore->ClearData();
        // Without this reset a dialog could open with a filter left in the core's settings by an
        // earlier test.
        FCore->Core().MutableSettings().Filter = TFilterSettings();
        // A fresh recorder means the Calls comparisons see only the calls made by the current
        // test.
        FActions = TRecordingFormActions();
    }

    void committeeChoiceIsStored_data();
    void committeeChoiceIsStored();
    void meetingStateChoice_data();
    void meetingStateChoice();
    void relativeSwitchShowsMonthsOrDates();
    void withoutCommitteesOneHintLine();
    void savingPersistsAndRefreshes();
    void cancelChangesNothing();
    void screenshotOfDialog();

private:
    // Each call builds a new parentless dialog wired to FActions, so any filter a test wants the
    // dialog to show must be set before calling this.
    std::unique_ptr<TfrmDialogFilterMeetings> NewDialog() {
        return std::make_unique<TfrmDialogFilterMeetings>(nullptr, &FActions,
                                                          QStringLiteral("Sitzungen filtern nach..."));
    }
    // Stores committees with IDs 3, 5 and 9, named "Ausschuss 3" and so on; the list tests find
    // items by those exact names.
    void AddCommittees() {
        for (const char* id : {"3", "5", "9"})
            FCore->SideDB().SaveCommittee(TCommittee::Create(QString::fromLatin1(id),
                                                             QStringLiteral("Ausschuss %1").arg(QLatin1String(id)), "1",
                                                             "1", "", "", "", ""));
    }
    // Returns nullptr when no item's text matches exactly, and callers dereference the result
    // directly, so the name must be one that AddCommittees created.
    QListWidgetItem* Committee(TfrmDialogFilterMeetings& ADialog, const QString& AName) {
        const auto found = Child<QListWidget>(ADialog, "lvCommittees")->findItems(AName, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    std::unique_ptr<TLoggedInCore> FCore;
    TRecordingFormActions FActions;
};

void TestDialogFilterMeetings::committeeChoiceIsStored_data() {
    QTest::addColumn<QString>("stored"); // the list the dialog opens with
    QTest::addColumn<QString>("click");  // "", "Alle", "Keine" or committee IDs to toggle ("5,9")
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("checkedAtOpen");
    // "[Alle]" opens with all three committees checked; after Keine none are checked, and that
    // empty choice is stored as "[Alle]" again.
    QTest::newRow("all stored, none checked after Keine") << "[Alle]"
                                                          << "Keine"
                                                          << "[Alle]" << QStringList{"3", "5", "9"};
    // Opening with 3 checked and toggling 3, 5 and 9 unchecks 3 and checks 5 and 9, which gives
    // each checked ID as a leading comma plus the quoted ID.
    QTest::newRow("5 and 9: leading comma, quoted IDs") << ",\"3\""
                                                        << "3,5,9"
                                                        << ",\"5\",\"9\"" << QStringList{"3"};
    // Alle, after opening with only 5 checked, lists every ID explicitly rather than storing the
    // "[Alle]" token.
    QTest::newRow("Alle lists every ID") << ",\"5\""
                                         << "Alle"
                                         << ",\"3\",\"5\",\"9\"" << QStringList{"5"};
    // With an empty click nothing is touched, and the stored list comes back unchanged.
    QTest::newRow("kept as opened") << ",\"9\""
                                    << ""
                                    << ",\"9\"" << QStringList{"9"};
}

void TestDialogFilterMeetings::committeeChoiceIsStored() {
    QFETCH(QString, stored);
    QFETCH(QString, click);
    QFETCH(QString, expected);
    QFETCH(QStringList, checkedAtOpen);
    AddCommittees();
    FCore->Core().MutableSettings().Filter.CommitteeIDList = stored;
    auto dialog = NewDialog();
    QStringList checked;
    const QListWidget* committees = Child<QListWidget>(*dialog, "lvCommittees");
    for (int i = 0; i < committees->count(); ++i)
        if (committees->item(i)->checkState() == Qt::Checked)
            checked << committees->item(i)->text().section(u' ', 1);
    QCOMPARE(checked, checkedAtOpen);
    if (click == QLatin1String("Alle"))
        Child<QPushButton>(*dialog, "btnAllCommittees")->click();
    else if (click == QLatin1String("Keine"))
        Child<QPushButton>(*dialog, "btnNoCommittees")->click();
    else if (!click.isEmpty())
        for (const QString& id : click.split(u',')) {
            QListWidgetItem* item = Committee(*dialog, QStringLiteral("Ausschuss ") + id);
            // Toggling rather than setting lets one click list both add and remove committees.
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
    QCOMPARE(dialog->FilterFromControls().CommitteeIDList, expected);
}

void TestDialogFilterMeetings::meetingStateChoice_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("shown");
    // msAlle is shown with the same "[Alle]" label that the committee list uses.
    QTest::newRow("msAlle") << int(TMeetingState::msAlle) << "[Alle]";
    QTest::newRow("msEinladung") << int(TMeetingState::msEinladung) << "Einladung";
    QTest::newRow("msAbgeschlossen") << int(TMeetingState::msAbgeschlossen) << "Abgeschlossen";
}

void TestDialogFilterMeetings::meetingStateChoice() {
    QFETCH(int, state);
    QFETCH(QString, shown);
    FCore->Core().MutableSettings().Filter.MeetingState = static_cast<TMeetingState>(state);
    auto dialog = NewDialog();
    // The combo holds four entries with "[Alle]" first; savingPersistsAndRefreshes picks the
    // fourth entry, "Niederschrift", by its text.
    QCOMPARE(Child<QComboBox>(*dialog, "cbMeetingState")->count(), 4);
    QCOMPARE(Child<QComboBox>(*dialog, "cbMeetingState")->itemText(0), QStringLiteral("[Alle]"));
    QCOMPARE(Child<QComboBox>(*dialog, "cbMeetingState")->currentText(), shown);
    // Saving without touching the combo keeps the state.
    QCOMPARE(int(dialog->FilterFromControls().MeetingState), state);
    // Index -1 leaves nothing selected, and FilterFromControls then falls back to msAlle.
    Child<QComboBox>(*dialog, "cbMeetingState")->setCurrentIndex(-1);
    QCOMPARE(dialog->FilterFromControls().MeetingState, TMeetingState::msAlle);
}

void TestDialogFilterMeetings::relativeSwitchShowsMonthsOrDates() {
    TFilterSettings& f = FCore->Core().MutableSettings().Filter;
    // Relative mode with 7 past months; DtFrom is set as well, to show that the date edit is
    // filled even while it is hidden.
    f.MeetingsDateRange.ByRelativeTimerange = true;
    f.MeetingsDateRange.MonthsPast = 7;
    f.MeetingsDateRange.DtFrom = TDateTime::EncodeDate(2023, 2, 1);
    auto dialog = NewDialog();
    // Builds four digits, with 1 for each visible row in the order months past, months future,
    // date from, date to; "1100" means the month rows are shown and the date rows hidden.
    const auto shown = [&] {
        return QStringLiteral("%1%2%3%4")
            .arg(int(!Child<QWidget>(*dialog, "itemMonthsPast")->isHidden()))
            .arg(int(!Child<QWidget>(*dialog, "itemMonthsFuture")->isHidden()))
            .arg(int(!Child<QWidget>(*dialog, "itemDateFrom")->isHidden()))
            .arg(int(!Child<QWidget>(*dialog, "itemDateTo")->isHidden()));
    };
    QCOMPARE(shown(), QStringLiteral("1100"));
    QCOMPARE(Child<QSpinBox>(*dialog, "spinFilterMeetingsMonthsPast")->value(), 7);
    QCOMPARE(Child<QSpinBox>(*dialog, "spinFilterMeetingsMonthsPast")->maximum(), 999);
    QCOMPARE(Child<QDateEdit>(*dialog, "dateEditFilterMeetingsFrom")->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(Child<QDateEdit>(*dialog, "dateEditFilterMeetingsFrom")->date(), QDate(2023, 2, 1));
    // Each click flips the mode, and the second click restores the month rows.
    Child<TSwitch>(*dialog, "switchFilterMeetingsByRelativeTimerange")->click();
    QCOMPARE(shown(), QStringLiteral("0011"));
    Child<TSwitch>(*dialog, "switchFilterMeetingsByRelativeTimerange")->click();
    QCOMPARE(shown(), QStringLiteral("1100"));
    QCOMPARE(Child<TSwitch>(*dialog, "switchFilterByMeetingDate")->size(), QSize(40, 24));
}

void TestDialogFilterMeetings::withoutCommitteesOneHintLine() {
    auto dialog = NewDialog();
    // With no committees stored, the list holds a single hint line instead of committee items.
    QCOMPARE(Child<QListWidget>(*dialog, "lvCommittees")->count(), 1);
    QListWidgetItem* hint = Child<QListWidget>(*dialog, "lvCommittees")->item(0);
    QCOMPARE(hint->text(), QStringLiteral("Keine Gremien gefunden. Bitte eine Synchronisierung durchführen."));
    // The hint is not checkable, so it can never end up in the stored ID list.
    QVERIFY(!(hint->flags() & Qt::ItemIsUserCheckable));
    Child<QPushButton>(*dialog, "btnAllCommittees")->click();
    // Pressing Alle while only the hint is listed still stores the "[Alle]" token.
    QCOMPARE(dialog->FilterFromControls().CommitteeIDList, QStringLiteral("[Alle]"));
}

void TestDialogFilterMeetings::savingPersistsAndRefreshes() {
    AddCommittees();
    auto dialog = NewDialog();
    Child<TSwitch>(*dialog, "switchFilterByCommittee")->setChecked(true);
    Child<QPushButton>(*dialog, "btnNoCommittees")->click(); // "[Alle]" checks every committee at first
    Committee(*dialog, "Ausschuss 5")->setCheckState(Qt::Checked);
    Committee(*dialog, "Ausschuss 9")->setCheckState(Qt::Checked);
    Child<TSwitch>(*dialog, "switchHideMeetingsWithoutContent")->setChecked(true);
    // setCurrentText selects the entry whose text matches, here the state msNiederschrift.
    Child<QComboBox>(*dialog, "cbMeetingState")->setCurrentText(QStringLiteral("Niederschrift"));
    Child<TSwitch>(*dialog, "switchFilterByMeetingDate")->setChecked(true);
    Child<TSwitch>(*dialog, "switchFilterMeetingsByRelativeTimerange")->setChecked(false);
    Child<QDateEdit>(*dialog, "dateEditFilterMeetingsFrom")->setDate(QDate(2024, 1, 1));
    Child<QDateEdit>(*dialog, "dateEditFilterMeetingsTo")->setDate(QDate(2024, 12, 31));
    // Triggering Done accepts the dialog, saves the filter and asks for a refresh of the meeting
    // list and then the user folder list, in that order.
    Child<QAction>(*dialog, "actButtonDone")->trigger();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(FActions.Calls, (QStringList{"Refresh:rtMeetingList", "Refresh:rtUserFolderList"}));
    QCOMPARE(FActions.Messages().first(), QStringLiteral("Einstellungen werden gespeichert..."));
    QVERIFY(FActions.Messages().contains(QStringLiteral("Einstellungen gespeichert.")));

    // Stored: a new core reads the same filter from the instance database.
    FCore->Restart();
    const TFilterSettings& f = FCore->Core().Settings().Filter;
    QVERIFY(f.FilterByCommitteeID);
    QCOMPARE(f.CommitteeIDList, QStringLiteral(",\"5\",\"9\""));
    QVERIFY(f.HideMeetingsWithoutContent);
    QCOMPARE(f.MeetingState, TMeetingState::msNiederschrift);
    QVERIFY(f.FilterByMeetingDate);
    QVERIFY(!f.MeetingsDateRange.ByRelativeTimerange);
    QCOMPARE(f.MeetingsDateRange.DtFrom, TDateTime::EncodeDate(2024, 1, 1));
    QCOMPARE(f.MeetingsDateRange.DtUntil, TDateTime::EncodeDate(2024, 12, 31));
    // With committee, content and date filtering switched on, IsEnabled reports the filter as
    // active.
    QVERIFY(f.IsEnabled());
}

void TestDialogFilterMeetings::cancelChangesNothing() {
    AddCommittees();
    auto dialog = NewDialog();
    Child<TSwitch>(*dialog, "switchFilterByCommittee")->setChecked(true);
    Child<QPushButton>(*dialog, "btnNoCommittees")->click();
    // Cancel rejects the dialog: the committee switch that was set stays unsaved, and no refresh
    // is requested.
    Child<QAction>(*dialog, "actButtonCancel")->trigger();
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // FilterByCommitteeID is still at the default value restored by init.
    QVERIFY(!FCore->Core().Settings().Filter.FilterByCommitteeID);
    QVERIFY(FActions.Calls.isEmpty());
}

void TestDialogFilterMeetings::screenshotOfDialog() {
    AddCommittees();
    auto dialog = NewDialog();
    // A fixed size gives the screenshot the same dimensions on every run.
    dialog->resize(640, 900);
    dialog->show();
    // Waiting until the window is exposed before grabbing it keeps the capture from being taken of
    // a window that is not yet shown.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QString path = UiTest::SaveScreenshot(dialog.get(), QStringLiteral("filter_meetings"));
    // A non-empty file shows that the screenshot was actually written.
    QVERIFY(QFileInfo(path).size() > 0);
}

QTEST_MAIN(TestDialogFilterMeetings)
#include "test_fDialogFilterMeetings.moc"
