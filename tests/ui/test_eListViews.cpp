// The list frames on the offscreen platform against a core on a fresh data folder: notifications,
// selection, marking and deletion, the expandable lines, and the data lists of the main pages.
#include "eListViewWebDocuments.h"
#include "eListViewExpandable.h"
#include "eListViewMeeting.h"
#include "eListViewNote.h"
#include "eListViewUnread.h"
#include "eListViewWebFolders.h"
#include "uAction.h"
#include "uDatabase.h"
#include "uRecordingFormActions.h"
#include "uLoggedInCore.h"
#include "uTestRecords.h"
#include "ui_test_support.h"
#include "uListTestHelpers.h"
#include "uListViewAppearance.h"
#include "uListViewLines.h"
#include "uMessageDialogs.h"
#include "uPopupMenu.h"
#include "uSupport.h"
#include "uTestChild.h"

#include <QDir>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <QFileInfo>
#include <QtTest>

namespace {

// Records the notifications of a frame.
struct TListener {
    // Each entry is the Identity string of the four notification arguments; the tests expect the
    // form "1/otMeeting/-1/otNONE" (object ID and type, then second ID and type).
    QStringList Clicks, Selects, DoubleClicks;
    void OnClick(QObject*, const QString& AID, TObjectType AType, const QString& AID2, TObjectType AType2) {
        Clicks << Identity({AID, AType, AID2, AType2});
    }
    void OnSelect(QObject*, const QString& AID, TObjectType AType, const QString& AID2, TObjectType AType2) {
        Selects << Identity({AID, AType, AID2, AType2});
    }
    void OnDoubleClick(QObject*, const QString& AID, TObjectType AType, const QString& AID2, TObjectType AType2) {
        DoubleClicks << Identity({AID, AType, AID2, AType2});
    }
    // Subscribes to the click, select and double-click event lists of AFrame. The tests call it
    // after Load, so only notifications caused by the test's own clicks are recorded.
    void Listen(TListViewFrame& AFrame) {
        AFrame.ClickObjectEvents().Add(this, &TListener::OnClick);
        AFrame.SelectObjectEvents().Add(this, &TListener::OnSelect);
        AFrame.DoubleClickEvents().Add(this, &TListener::OnDoubleClick);
    }
};

// A list filled by the test.
class TPlainFrame : public TListViewFrame {
public:
    using TListViewFrame::TListViewFrame;
    // Lines that InternalLoad copies into the model on each load. A test that changes Fill after a
    // load must call Reset and Load again to see the change.
    QList<TListViewLine> Fill;
    QStringList Deleted;
    // When false, DeleteItemInDatabase defers to the base class; swipeDeletionAndBadIndex shows
    // that the base throws EAssertionFailed, so the bookkeeping below it is then never reached.
    bool AllowDelete = false;
    void AllowSwipe() { SetSwipeDeletion(true); }
    void EnableActions() { SetListItemsActionsVisible(true); }

protected:
    // Adds the lines inside the ReloadLines callback, so Fill is added in its stored order, header
    // lines included.
    void InternalLoad() override {
        ReloadLines([this] {
            for (const TListViewLine& l : std::as_const(Fill))
                AddLine(l);
        });
    }
    // Records the ObjectID of the deleted row and drops it from Fill, so a later reload does not
    // bring the line back.
    void DeleteItemInDatabase(int AIndex) override {
        if (!AllowDelete)
            TListViewFrame::DeleteItemInDatabase(AIndex);
        Deleted << Model().Line(AIndex).Identity.ObjectID;
        // removeIf matches on ObjectID alone, so every Fill line sharing the deleted ID is
        // removed, not only the line at AIndex.
        Fill.removeIf([&](const TListViewLine& l) { return l.Identity.ObjectID == Deleted.last(); });
    }
};

// Same filling as TPlainFrame, but on the expandable base and without deletion, so the test can
// drive expansion over lines it chooses itself.
class TPlainExpandableFrame : public TListViewExpandableFrame {
public:
    using TListViewExpandableFrame::TListViewExpandableFrame;
    QList<TListViewLine> Fill;

protected:
    void InternalLoad() override {
        ReloadLines([this] {
            for (const TListViewLine& l : std::as_const(Fill))
                AddLine(l);
        });
    }
};

// Builds a data line whose Detail is "Detail " plus the text. Its second object is "-1"/otNONE,
// which the tests expect for lines without a parent. The type defaults to otMeeting.
TListViewLine DataLine(const QString& AID, const QString& AText, TObjectType AType = TObjectType::otMeeting) {
    TListViewLine l;
    l.Text = AText;
    l.Detail = QStringLiteral("Detail ") + AText;
    l.ImageIndex = 2;
    l.Identity = TBaseObject{AID, AType, QStringLiteral("-1"), TObjectType::otNONE};
    return l;
}

// Sends a real mouse click to the centre of the row's visual rectangle, so the event goes through
// the view's own handling rather than ClickLine. ARow is a model row, so header lines count.
void Click(TListViewFrame& AFrame, int ARow) {
    TListView* list = Child<TListView>(AFrame, "ListView");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(AFrame.Model().index(ARow)).center());
}

} // namespace

// One logged-in core serves the whole test case. Each test gets cleared data, the same fixed
// "now", a fresh message queue, fresh recorded form actions and a new window holding its frames.
class TestListViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void twoClicksGiveTwoClicksAndOneSelection();
    void setSelectionWithMinusOneSelectsNothing();
    void singleLineRefusesTheListActions_data();
    void singleLineRefusesTheListActions();
    void listMenuAndContextMenuOfferTheVisibleActions();
    void expandableClickSequence();
    void bulkDeletionOfNotes();
    void swipeDeletionAndBadIndex();
    void meetingGroupsWithFixedToday_data();
    void meetingGroupsWithFixedToday();
    void emptyListsShowTheirHeaders();
    void meetingClickOpensOrGoesBack();
    void meetingListExportsItsRangeAsCalendar();
    void unreadDeletionMarksReadAndSortToggles();
    void webFolderTreeAndDocuments();
    void screenshotOfMeetingList();

private:
    // Created once in initTestCase and reset only in cleanupTestCase, so everything that must not
    // carry over between tests is cleared in init.
    std::unique_ptr<TLoggedInCore> FCore;
    // Queues message boxes for the test. Tests read the texts shown and set the answer to the next
    // question through it.
    std::unique_ptr<TScopedQueuedMessages> FMessages;
    // Replaced by a fresh instance in init, so Calls and MissingObjects start empty in each test.
    TRecordingFormActions FActions;
    // Parent of every frame built by NewFrame; resetting it in cleanup also takes that test's
    // frames away.
    std::unique_ptr<QWidget> FWindow;

    // Constructs the frame with the window as parent, then calls Setup with the window, the
    // recorded form actions and the options. Every test calls Load only after this, never on a
    // frame that has not been set up.
    template <typename TFrame> TFrame* NewFrame(TListViewOptions AOptions = {}) {
        auto* frame = new TFrame(FWindow.get());
        frame->Setup(FWindow.get(), &FActions, AOptions);
        return frame;
    }
};

void TestListViews::initTestCase() {
    // FixedClock makes the core's time follow SetNow, so the meeting groups and "today" do not
    // depend on when the test runs.
    FCore = std::make_unique<TLoggedInCore>(TLoggedInCoreOptions().ProgramCore().FixedClock());
}

void TestListViews::cleanupTestCase() { FCore.reset(); }

void TestListViews::init() {
    // Data is cleared before the clock is set. Each test then saves only its own meetings, notes
    // and folders.
    FCore->ClearData();
    // This day is also the base that meetingGroupsWithFixedToday adds its offsets to, so offset 0
    // is "today".
    FCore->SetNow(Day(2024, 5, 10, 12, 0));
    FMessages = std::make_unique<TScopedQueuedMessages>();
    FActions = TRecordingFormActions();
    FWindow = std::make_unique<QWidget>();
    // Showing the window and waiting until it is exposed gives the views real geometry, so
    // visualRect and the synthesized mouse clicks hit the intended rows.
    FWindow->resize(640, 720);
    auto* layout = new QVBoxLayout(FWindow.get());
    layout->setContentsMargins(0, 0, 0, 0);
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
}

void TestListViews::cleanup() {
    // The window and its frames go first, then the message queue.
    FWindow.reset();
    FMessages.reset();
}

// The first click on a data line notifies both click and selection; a second click on the same
// line notifies only the click.
void TestListViews::twoClicksGiveTwoClicksAndOneSelection() {
    auto* frame = NewFrame<TPlainFrame>();
    frame->Fill = {ListLines::Header(QStringLiteral("Kopf")), DataLine("1", "Eins"), DataLine("2", "Zwei")};
    frame->Load();
    // Lets pending layout run, so the row rectangles used by Click are valid.
    QCoreApplication::processEvents();
    TListener l;
    l.Listen(*frame);
    Click(*frame, 1);
    Click(*frame, 1);
    QCOMPARE(l.Clicks, (QStringList{"1/otMeeting/-1/otNONE", "1/otMeeting/-1/otNONE"}));
    QCOMPARE(l.Selects, (QStringList{"1/otMeeting/-1/otNONE"}));
    // Another line: its selection once more; a header line notifies nothing.
    Click(*frame, 0);
    // Row 0 is the header and adds nothing. Row 2 adds one click and one selection, giving 3
    // clicks and 2 selections.
    Click(*frame, 2);
    QCOMPARE(l.Selects.size(), 2);
    QCOMPARE(l.Clicks.size(), 3);
    TListView* list = Child<TListView>(*frame, "ListView");
    // Sends a double click straight to the viewport on row 2; it is expected to produce one
    // double-click notification for that line.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(frame->Model().index(2)).center());
    QCOMPARE(l.DoubleClicks, (QStringList{"2/otMeeting/-1/otNONE"}));
    QCOMPARE(Identity(frame->SelectedObject()), QStringLiteral("2/otMeeting/-1/otNONE"));
    // Marking mode: a click checks the line and notifies nothing.
    frame->SetEditMode(true);
    // In edit mode the click checks row 1 and leaves the click count at 3.
    Click(*frame, 1);
    QCOMPARE(l.Clicks.size(), 3);
    QCOMPARE(frame->CheckedCount(), 1);
    // Anywhere on the line, also where a plain item view would put its check box: one toggle per click.
    const QRect r = list->visualRect(frame->Model().index(2));
    // Six pixels from the left edge, where a plain item view would react to its check indicator.
    // The count moves from 1 to 2, so this click toggles the line exactly once.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 6, r.center().y()));
    QCOMPARE(frame->CheckedCount(), 2);
    list->setCurrentIndex(frame->Model().index(2));
    // Space on the current row 2 toggles it back off, leaving only row 1 checked.
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(frame->CheckedCount(), 1);
}

void TestListViews::setSelectionWithMinusOneSelectsNothing() {
    auto* frame = NewFrame<TPlainFrame>();
    // Row 0 has ID "-1", and two lines share ID "5", to test how SetSelection matches.
    frame->Fill = {DataLine("-1", "Ohne ID"), DataLine("5", "Fünf"), DataLine("5", "Fünf noch einmal")};
    frame->Load();
    TListener l;
    l.Listen(*frame);
    QCOMPARE(Identity(frame->SetSelection({"5", TObjectType::otMeeting, "-1", TObjectType::otNONE})),
             QStringLiteral("5/otMeeting/-1/otNONE"));
    // With two lines of ID "5", the earlier row 1 wins over row 2.
    QCOMPARE(frame->SelectedRow(), 1); // the first matching line
    // SetSelection returns the identity it was given, yet "-1" selects no line, not even row 0
    // whose ID is "-1"; SelectedObject then reports type otNONE.
    QCOMPARE(Identity(frame->SetSelection({"-1", TObjectType::otMeeting, "-1", TObjectType::otNONE})),
             QStringLiteral("-1/otMeeting/-1/otNONE"));
    QVERIFY(!frame->HasSelectedObject());
    QCOMPARE(Identity(frame->SelectedObject()), QStringLiteral("-1/otNONE/-1/otNONE"));
    // A matching ID with the wrong type selects nothing, and the returned ObjectID is "-1".
    QCOMPARE(frame->SetSelection({"5", TObjectType::otAgendaItem, "-1", TObjectType::otNONE}).ObjectID,
             QStringLiteral("-1"));
    QVERIFY(!frame->HasSelectedObject());
    QVERIFY(l.Selects.isEmpty()); // selecting from code never notifies
}

void TestListViews::singleLineRefusesTheListActions_data() {
    // One row per list action, named by its action object name so the test can look it up with
    // findChild.
    QTest::addColumn<QString>("action");
    for (const char* name :
         {"actListItemsMarkUnmark", "actListItemsCheckAll", "actListItemsUncheckAll", "actListItemsDelete"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestListViews::singleLineRefusesTheListActions() {
    QFETCH(QString, action);
    auto* frame = NewFrame<TPlainFrame>();
    frame->EnableActions();
    // Only a header line and no data line, so there is nothing to mark, check or delete.
    frame->Fill = {ListLines::Header(QStringLiteral("Keine Notizen"))};
    frame->Load();
    auto* a = frame->findChild<TAction*>(action);
    QVERIFY(a);
    a->trigger();
    // Every one of the four actions gives the same NothingToMark box and leaves edit mode off.
    QCOMPARE((*FMessages)->ShownTexts(), (QStringList{TListViewFrame::NothingToMark}));
    QVERIFY(!frame->EditMode());

    // Two lines: the action works (no refusal).
    (*FMessages)->Clear();
    frame->Fill << DataLine("1", "Eins");
    // Reset before Load so the frame loads again and picks up the added line.
    frame->Reset();
    frame->Load();
    a->trigger();
    QVERIFY(!(*FMessages)->ShownTexts().contains(TListViewFrame::NothingToMark));
}

void TestListViews::listMenuAndContextMenuOfferTheVisibleActions() {
    // lvoEnabledMenu is what makes the menu button visible.
    auto* frame = NewFrame<TPlainFrame>(TListViewOptions{TListViewOption::lvoEnabledMenu});
    const QToolButton* menuButton = Child<QToolButton>(*frame, "btnMenu");
    QVERIFY(!menuButton->isHidden());
    QCOMPARE(menuButton->toolTip(), QStringLiteral("Listen-Menü anzeigen"));
    frame->Fill = {ListLines::Header(QStringLiteral("Kopf")), DataLine("1", "Eins"), DataLine("2", "Zwei")};
    frame->Load();
    // Without list actions the menus are empty.
    std::unique_ptr<QMenu> menu(frame->CreateContextMenu());
    QVERIFY(menu->actions().isEmpty());

    frame->EnableActions();
    // After EnableActions the context menu holds three mark and check entries, and no delete
    // entry.
    menu.reset(frame->CreateContextMenu());
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << a->text();
    QCOMPARE(captions, (QStringList{"Markieren", "Alle auswählen", "Nichts auswählen"}));
    frame->SetSelection({"2", TObjectType::otMeeting, "-1", TObjectType::otNONE});
    // With a line selected, the list menu shows a "Menü" title line, the same three entries and
    // "Löschen".
    THamburgerMenu* list = frame->ShowListMenu();
    QStringList lines;
    for (int i = 0; i < list->LineCount(); ++i)
        lines << list->LineText(i);
    QCOMPARE(lines, (QStringList{"Menü", "Markieren", "Alle auswählen", "Nichts auswählen", "Löschen"}));
    // Hides the popup so it does not stay open over the window for later steps.
    list->hide();
}

void TestListViews::expandableClickSequence() {
    auto* frame = NewFrame<TPlainExpandableFrame>();
    frame->Fill = {DataLine("A", "Sitzung A"), DataLine("B", "Sitzung B")};
    QStringList asked;
    // Called when a line is expanded: it fills AList with two meeting documents whose IDs are AID
    // plus "-d1" and "-d2", and records which parent was asked.
    frame->SetOnGetSubItemObjectList([&](const QString& AID, TObjectType, TDataObjectList& AList) {
        asked << AID;
        AList.push_back(std::make_unique<TMeetingDocumentObject>(
            TMeetingDocument::Create(AID + "-d1", "Einladung " + AID, "1", AID, 0, ".pdf", "x", Day(2024, 5, 1),
                                     Day(2024, 5, 1), TSyncState::ssSuccessful)));
        AList.push_back(std::make_unique<TMeetingDocumentObject>(
            TMeetingDocument::Create(AID + "-d2", "Protokoll " + AID, "1", AID, 0, ".pdf", "y", Day(2024, 5, 1),
                                     Day(2024, 5, 1), TSyncState::ssSuccessful)));
    });
    frame->Load();
    // Renders each model row as "ObjectID=Tag", joined by spaces, so the whole expansion state can
    // be compared as one string.
    const auto states = [&] {
        QStringList s;
        for (int r = 0; r < frame->Model().Count(); ++r)
            s << QStringLiteral("%1=%2").arg(frame->Model().Line(r).Identity.ObjectID).arg(frame->Model().Line(r).Tag);
        return s.join(u' ');
    };
    // Looks the row up on every call, because expanding and collapsing shift the rows below.
    const auto rowOf = [&](const QString& AID) { return frame->Model().FindObject(TObjectType::otMeeting, AID); };
    struct TStep {
        const char* Click;
        const char* States;
    };
    // Each step clicks the named line and then expects the states string; expansion inserts the
    // two sub-lines right after their parent.
    const TStep steps[] = {
        {"A", "A=2 B=0"},               // first click selects
        {"A", "A=3 A-d1=4 A-d2=4 B=0"}, // second click expands
        {"B", "A=3 A-d1=4 A-d2=4 B=2"}, // another line: selected, A stays open
        {"A", "A=1 A-d1=4 A-d2=4 B=2"}, // back to A: only selected again
        {"A", "A=2 B=0"},               // then it collapses
    };
    for (const TStep& s : steps) {
        frame->ClickLine(rowOf(QString::fromLatin1(s.Click)));
        QCOMPARE(states(), QString::fromLatin1(s.States));
    }
    // A was expanded only once in the steps above, so the sub-item callback ran only once, for A.
    QCOMPARE(asked, (QStringList{"A"}));
    // Sub-lines carry their parent as second object.
    frame->ClickLine(rowOf("A"));
    const TListViewLine& sub = frame->Model().Line(1);
    // Sub-lines take the document as first object and the parent meeting as second.
    QCOMPARE(Identity(sub.Identity), QStringLiteral("A-d1/otMeetingDocument/A/otMeeting"));
    QCOMPARE(sub.Tag, ExpandState::SubLine);
}

void TestListViews::bulkDeletionOfNotes() {
    // Saves three notes n1 to n3, each on its own day of the same month, all attached to meeting
    // m1.
    for (int i = 1; i <= 3; ++i)
        FCore->Core().SaveNote(TNote::Create(QStringLiteral("n%1").arg(i), QString(), "m1", TObjectType::otMeeting, "1",
                                             Day(2024, 5, i), Day(2024, 5, i), QStringLiteral("Notiz %1").arg(i),
                                             false));
    auto* frame = NewFrame<TNoteListViewFrame>(TListViewOptions{TListViewOption::lvoEnabledMenu});
    frame->Load();
    // The header line counts the data lines: "Notizen (3)".
    QCOMPARE(frame->Model().Line(0).Text, QStringLiteral("Notizen (3)"));

    // With nothing checked, Delete only shows NothingCheckedToDelete.
    Child<TAction>(*frame, "actListItemsDelete")->trigger(); // nothing checked
    QCOMPARE((*FMessages)->ShownTexts().last(), TListViewFrame::NothingCheckedToDelete);

    Child<TAction>(*frame, "actListItemsMarkUnmark")->trigger();
    QVERIFY(frame->EditMode());
    // In edit mode ClickLine toggles the check instead of opening the note, so n1 and n3 end up
    // checked.
    frame->ClickLine(frame->Model().FindObject(TObjectType::otNote, "n1"));
    frame->ClickLine(frame->Model().FindObject(TObjectType::otNote, "n3"));
    QCOMPARE(frame->CheckedCount(), 2);
    (*FMessages)->SetNextAnswer(TModalResult::mrNo);
    Child<TAction>(*frame, "actListItemsDelete")->trigger();
    // The question names the number of checked lines, here 2.
    QCOMPARE((*FMessages)->ShownTexts().last(),
             QStringLiteral("Sollen 2 markierte Einträge wirklich gelöscht werden?"));
    QCOMPARE(frame->Model().DataCount(), 3);

    (*FMessages)->SetNextAnswer(TModalResult::mrYes);
    Child<TAction>(*frame, "actListItemsDelete")->trigger();
    QVERIFY(!frame->EditMode());
    QCOMPARE(Lines(*frame).first(), QStringLiteral("# Notizen (1)"));
    TNoteList notes;
    FCore->Core().GetNoteList(notes);
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.first().FID, QStringLiteral("n2"));

    // "Alle auswählen" checks every data line, "Nichts auswählen" clears them.
    Child<TAction>(*frame, "actListItemsCheckAll")->trigger();
    // Check-all counts only data lines: one note is left, so the count is 1 and not 2 with the
    // header.
    QCOMPARE(frame->CheckedCount(), 1);
    Child<TAction>(*frame, "actListItemsUncheckAll")->trigger();
    QCOMPARE(frame->CheckedCount(), 0);
}

void TestListViews::swipeDeletionAndBadIndex() {
    auto* frame = NewFrame<TPlainFrame>();
    // Swipe deletion makes the Delete key on the focused list delete the selected line after a
    // question. AllowDelete lets TPlainFrame record the deletion.
    frame->AllowSwipe();
    frame->AllowDelete = true;
    frame->Fill = {DataLine("1", "Eins"), DataLine("2", "Zwei"), DataLine("3", "Drei")};
    frame->Load();
    frame->SetSelection({"2", TObjectType::otMeeting, "-1", TObjectType::otNONE});
    TListView* list = Child<TListView>(*frame, "ListView");
    list->setFocus();

    (*FMessages)->SetNextAnswer(TModalResult::mrNo);
    // Delete on row 1 ("Zwei") asks DeleteOneQuestion once.
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE((*FMessages)->ShownTexts(), (QStringList{TListViewFrame::DeleteOneQuestion}));
    QVERIFY(frame->Deleted.isEmpty());
    // After a No, no pending deletion is left (-1) and nothing reached DeleteItemInDatabase.
    QCOMPARE(frame->Model().DeletePending(), -1);

    (*FMessages)->SetNextAnswer(TModalResult::mrYes);
    QTest::keyClick(list, Qt::Key_Delete);
    // After a Yes, only ID "2" is recorded, and the reload from Fill shows the remaining two lines
    // in their order.
    QCOMPARE(frame->Deleted, (QStringList{"2"}));
    QCOMPARE(Lines(*frame), (QStringList{"Eins", "Drei"}));

    // An index out of range is an internal error and deletes nothing.
    QVERIFY_THROWS_EXCEPTION(EAssertionFailed, frame->DeleteItem(7));
    QVERIFY_THROWS_EXCEPTION(EAssertionFailed, frame->DeleteItem(-1));
    QCOMPARE(frame->Deleted, (QStringList{"2"}));
    // A frame without deletion refuses it with its own name.
    frame->AllowDelete = false;
    // Without AllowDelete the base DeleteItemInDatabase throws; its message is checked, and the
    // row count stays 2.
    try {
        frame->DeleteItem(0);
        QFAIL("no error");
    } catch (const EAssertionFailed& e) {
        QVERIFY(e.Message().contains(QStringLiteral("unterstützt das Item-Löschen in der Datenbank nicht!")));
    }
    QCOMPARE(frame->Model().DataCount(), 2);
}

void TestListViews::meetingGroupsWithFixedToday_data() {
    // startView picks the start-page frame; days sets both the past and the future window; filter
    // switches the committee filter; offsets are the meeting days relative to the fixed today;
    // lines is the expected list.
    QTest::addColumn<bool>("startView");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("filter");
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("filter suffix before the count")
        << false << 14 << true << QList<int>{-1, 0, 2, 40}
        << QStringList{"# Aktuelle Sitzungen [Filter gesetzt] (3)",   "M0", "M1", "M2",
                       "# Zukünftige Sitzungen [Filter gesetzt] (1)", "M3"};
    QList<int> past;
    // Offsets -30 to -41 all lie outside ±14 days.
    for (int i = 0; i < 12; ++i)
        past << -30 - i;
    QTest::newRow("start page, 12 past meetings: the five newest")
        << true << 14 << false << past
        << QStringList{"# Letzte Sitzungen, neuere zuerst (5)", "M0", "M1", "M2", "M3", "M4"};
    QTest::newRow("start page, only future meetings")
        << true << 14 << false << QList<int>{50, 20} << QStringList{"# Zukünftige Sitzungen (2)", "M1", "M0"};
    QTest::newRow("days 0/0: only today is current") << false << 0 << false << QList<int>{-1, 0, 1}
                                                     << QStringList{"# Aktuelle Sitzungen (1)",
                                                                    "M1",
                                                                    "# Zukünftige Sitzungen (1)",
                                                                    "M2",
                                                                    "# Vergangene Sitzungen, neuere zuerst (1)",
                                                                    "M0"};
}

void TestListViews::meetingGroupsWithFixedToday() {
    QFETCH(bool, startView);
    QFETCH(int, days);
    QFETCH(bool, filter);
    QFETCH(QList<int>, offsets);
    QFETCH(QStringList, lines);
    // Changes the settings of the shared core directly; these values are written in every row
    // before the frame loads.
    TSettings& settings = FCore->Core().MutableSettings();
    settings.ShowMeetingsDaysPast = days;
    settings.ShowMeetingsDaysFuture = days;
    // An enabled filter that lets every meeting through: all committees, no date range.
    settings.Filter.FilterByCommitteeID = filter;
    for (int i = 0; i < offsets.size(); ++i)
        FCore->SideDB().SaveMeeting(TestRecords::Meeting(QStringLiteral("m%1").arg(i), QStringLiteral("M%1").arg(i),
                                                         Day(2024, 5, 10).AddDays(offsets[i])));
    TCustomMeetingListViewFrame* frame =
        startView ? static_cast<TCustomMeetingListViewFrame*>(NewFrame<TMeetingStartListViewFrame>())
                  : NewFrame<TMeetingListViewFrame>();
    frame->Load();
    QCOMPARE(Lines(*frame), lines);
}

void TestListViews::emptyListsShowTheirHeaders() {
    // Setting a meeting state turns a filter on; the two meeting lists then add "[Filter gesetzt]"
    // to their empty headers.
    FCore->Core().MutableSettings().Filter.MeetingState = TMeetingState::msEinladung; // filter on
    auto* full = NewFrame<TMeetingListViewFrame>();
    auto* start = NewFrame<TMeetingStartListViewFrame>();
    auto* notes = NewFrame<TNoteListViewFrame>();
    auto* unread = NewFrame<TUnreadListViewFrame>();
    auto* folders = NewFrame<TWebFolderListViewFrame>();
    auto* docs = NewFrame<TWebDocumentListViewFrame>();
    for (TListViewFrame* f : std::initializer_list<TListViewFrame*>{full, start, notes, unread, folders, docs})
        f->Load();
    QCOMPARE(Lines(*full), (QStringList{"# Keine Sitzungen [Filter gesetzt]"}));
    QCOMPARE(Lines(*start), (QStringList{"# Keine aktuellen Sitzungen [Filter gesetzt]"}));
    QCOMPARE(Lines(*notes), (QStringList{"# Keine Notizen"}));
    QCOMPARE(Lines(*unread), (QStringList{"# Keine ungelesenen Einträge"}));
    // The folder list always has its standard folder, so it has data lines even with no web
    // folders.
    QCOMPARE(Lines(*folders), (QStringList{"# Standard-Ordner (1)", "Alle Dokumente", "# Keine Web-Ordner"}));
    QCOMPARE(Lines(*docs), (QStringList{"# Keine Dokumente"}));
    QVERIFY(notes->IsEmpty());
    QVERIFY(!folders->IsEmpty());
    // The short list is at least 70 high and no higher than its lines.
    QVERIFY(start->maximumHeight() >= 70 && start->maximumHeight() < 200);
}

void TestListViews::meetingClickOpensOrGoesBack() {
    FCore->SideDB().SaveMeeting(TestRecords::Meeting("m1", "Rat", Day(2024, 5, 11)));
    FCore->SideDB().SaveMeeting(TestRecords::Meeting("m2", "Bau", Day(2024, 5, 12)));
    auto* frame = NewFrame<TMeetingListViewFrame>();
    frame->Load();
    // Makes the recorded form actions report m2 as missing when it is shown.
    FActions.MissingObjects << QStringLiteral("m2");
    frame->ClickLine(frame->Model().FindObject(TObjectType::otMeeting, "m1"));
    frame->ClickLine(frame->Model().FindObject(TObjectType::otMeeting, "m2"));
    // Each click shows its meeting; for the missing m2 the frame then calls GoBack.
    QCOMPARE(FActions.Calls, (QStringList{"Show:m1:otMeeting:1:1", "Show:m2:otMeeting:1:1", "GoBack"}));
    // With lvoSelectItemOnly a click only selects.
    FActions.Calls.clear();
    auto* select = NewFrame<TMeetingListViewFrame>(TListViewOptions{TListViewOption::lvoSelectItemOnly});
    select->Load();
    // Row 1 is the first data line below the header; with lvoSelectItemOnly it is only selected,
    // and no form action is called.
    select->ClickLine(1);
    QVERIFY(FActions.Calls.isEmpty());
    QVERIFY(select->HasSelectedObject());
}

void TestListViews::meetingListExportsItsRangeAsCalendar() {
    TQueuedMessagePresenter& boxes = **FMessages;
    // The exported file and the deliberately missing subfolder both live inside this temporary
    // directory.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("rat.ics"));
    QString answer;
    QStringList proposed;
    auto* frame = NewFrame<TMeetingListViewFrame>();
    // Replaces the file dialog: records the proposed file name and returns answer. An empty answer
    // counts as a cancelled dialog.
    frame->CalendarFileQuery = [&](const QString& AProposed) {
        proposed << QFileInfo(AProposed).fileName();
        return answer;
    };
    TAction* exportCalendar = Child<TAction>(*frame, "actExportCalendar");
    QVERIFY(frame->ListActions().contains(exportCalendar));

    // An empty list has no range: the user is told, no file is asked for.
    frame->Load();
    // With no meetings listed there is no range: one message box, and CalendarFileQuery is never
    // called.
    exportCalendar->Execute();
    QCOMPARE(boxes.ShownTexts(), (QStringList{"Die Liste enthält keine Sitzungen."}));
    QVERIFY(proposed.isEmpty());

    FCore->SideDB().SaveMeeting(TestRecords::Meeting("m1", "Rat", Day(2024, 5, 11)));
    FCore->SideDB().SaveMeeting(TestRecords::Meeting("m2", "Bau", Day(2024, 5, 2)));
    // Reset and Load pick up the two meetings saved after the first load.
    frame->Reset();
    frame->Load();
    boxes.Clear();

    // Cancelling the save dialog writes nothing and says nothing.
    exportCalendar->Execute();
    QCOMPARE(proposed, (QStringList{"Sitzungen.ics"}));
    QVERIFY(boxes.ShownTexts().isEmpty());
    QVERIFY(!QFileInfo::exists(target));

    // A chosen file gets one event per listed meeting and the summary names the list's range.
    answer = target;
    // Each listed meeting becomes one VEVENT with its title as SUMMARY. The single info box starts
    // with the count and names the target path.
    exportCalendar->Execute();
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray ics = file.readAll();
    QCOMPARE(ics.count("BEGIN:VEVENT"), 2);
    QVERIFY(ics.contains("SUMMARY:Rat") && ics.contains("SUMMARY:Bau"));
    const QStringList shown = boxes.ShownTexts();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].startsWith(QStringLiteral("2 Sitzung(en) vom ")) && shown[0].contains(target),
             qPrintable(shown[0]));

    // A failing write is an error box, not a success.
    boxes.Clear();
    // The subfolder "fehlt" does not exist in the temporary directory, so writing fails; exactly
    // one error box follows.
    answer = dir.filePath(QStringLiteral("fehlt/rat.ics"));
    exportCalendar->Execute();
    QCOMPARE(boxes.Shown().size(), 1);
    QCOMPARE(boxes.Shown()[0].Type, TDialogType::dtError);
}

void TestListViews::unreadDeletionMarksReadAndSortToggles() {
    FCore->SideDB().SaveMeeting(TestRecords::Meeting("m1", "Rat", Day(2024, 5, 11)));
    FCore->SideDB().SaveMeeting(TestRecords::Meeting("m2", "Bau", Day(2024, 5, 12)));
    // Both unread items fall on the day before the fixed today, Rat at 8:00 and Bau at 9:00, so
    // sorting by date changes their order.
    FCore->SideDB().SaveUnreadItem(
        TUnreadItem::Create("m1", TObjectType::otMeeting, "Rat", "1", "neu", Day(2024, 5, 9, 8, 0), false));
    FCore->SideDB().SaveUnreadItem(
        TUnreadItem::Create("m2", TObjectType::otMeeting, "Bau", "1", "geändert", Day(2024, 5, 9, 9, 0), false));
    auto* frame = NewFrame<TUnreadListViewFrame>(TListViewOptions{TListViewOption::lvoEnabledMenu});
    frame->Load();
    QCOMPARE(frame->Model().Line(0).Text, QStringLiteral("Ungelesene Einträge (2)"));

    // The sort action names the other order; two toggles return to the start.
    TAction* sortByDate = Child<TAction>(*frame, "actSortByDate");
    // Update sets the caption from the current order before it is first read.
    sortByDate->Update();
    QCOMPARE(sortByDate->text(), QStringLiteral("Nach Datum sortieren"));
    sortByDate->trigger();
    QVERIFY(frame->SortByDate());
    QCOMPARE(sortByDate->text(), QStringLiteral("Standardsortierung"));
    // By date, the 9:00 item Bau comes before the 8:00 item Rat.
    QCOMPARE(Lines(*frame).mid(1), (QStringList{"Bau", "Rat"})); // newest first
    sortByDate->trigger();
    QVERIFY(!frame->SortByDate());
    QCOMPARE(sortByDate->text(), QStringLiteral("Nach Datum sortieren"));

    // Deleting a line marks it read; the meeting stays.
    frame->SetSelection({"m1", TObjectType::otMeeting, "-1", TObjectType::otNONE});
    (*FMessages)->SetNextAnswer(TModalResult::mrYes);
    // Deleting an unread line only marks the item read: the meeting m1 still exists, and the core
    // reports one unread item.
    frame->SwipeDeleteLine(frame->SelectedRow());
    QCOMPARE(Lines(*frame), (QStringList{"# Ungelesene Einträge (1)", "Bau"}));
    QVERIFY(FCore->Core().ObjectExists("m1", TObjectType::otMeeting));
    TUnreadItemList unread;
    FCore->Core().GetUnreadItemList(unread, false);
    QCOMPARE(unread.size(), 1);

    // A vanished object reloads the list instead of going back.
    FActions.MissingObjects << QStringLiteral("m2");
    frame->ClickLine(frame->Model().FindObject(TObjectType::otMeeting, "m2"));
    QCOMPARE(FActions.Calls.last(), QStringLiteral("Show:m2:otMeeting:1:1"));
}

void TestListViews::webFolderTreeAndDocuments() {
    TDBData& db = FCore->SideDB();
    // f3 is a child of f1; f4 names a parent f99 that was never saved.
    db.SaveWebFolder(TestRecords::WebFolder("f1", "satzungen", "0", true));
    db.SaveWebFolder(TestRecords::WebFolder("f2", "Beschlüsse", "0"));
    db.SaveWebFolder(TestRecords::WebFolder("f3", "2024", "f1"));
    db.SaveWebFolder(TestRecords::WebFolder("f4", "Verwaist", "f99"));
    db.SaveWebDocument(TestRecords::WebDocument("d1", "Satzung A", "f1", Day(2024, 4, 2)));
    db.SaveWebDocument(TestRecords::WebDocument("d2", "Satzung B", "f3", Day(2024, 4, 1)));
    db.SaveWebDocument(TestRecords::WebDocument("d3", "Beschluss", "f2", Day(2024, 4, 3)));

    auto* docs = NewFrame<TWebDocumentListViewFrame>();
    auto* folders = NewFrame<TWebFolderListViewFrame>();
    // Wires the pair both ways: a folder selection loads the documents, and a change of documents
    // notifies the folder list.
    folders->SelectObjectEvents().Add(docs, &TWebDocumentListViewFrame::OnWebFolderSelect);
    docs->WebDocumentsChangeEvents().Add(folders, &TWebFolderListViewFrame::OnWebDocumentsChange);
    folders->Load();
    docs->Load();
    // The header counts all four folders, but only three have lines: the orphan f4 gets none, and
    // the child f3 is indented by two spaces under f1.
    QCOMPARE(Lines(*folders), (QStringList{"# Standard-Ordner (1)", "Alle Dokumente", "# Web-Ordner (4)", "Beschlüsse",
                                           "satzungen", "  2024"}));
    QCOMPARE(folders->Model().Line(5).Detail, QStringLiteral("  1 Dokument"));
    QCOMPARE(folders->Model().Line(1).ImageIndex, 78);
    QCOMPARE(Lines(*docs), (QStringList{"# Keine Dokumente"}));

    // Choosing a folder lists its documents; the standard folder lists all.
    folders->ClickLine(folders->Model().FindObject(TObjectType::otWebFolder, "f1"));
    // f1 lists only its own document d1, not d2 from its child f3.
    QCOMPARE(Lines(*docs), (QStringList{"# Dokumente (1)", "Satzung A"}));
    // Row 1 is the standard folder; it lists all three documents and sets the documents' context
    // to AllWebDocuments.
    folders->ClickLine(1);
    QCOMPARE(Lines(*docs), (QStringList{"# Dokumente (3)", "Beschluss", "Satzung A", "Satzung B"}));
    QCOMPARE(docs->ContextID(), StandardFolders::AllWebDocuments);
    // A selection of another type leaves the documents alone.
    docs->OnWebFolderSelect(nullptr, "m1", TObjectType::otMeeting, "-1", TObjectType::otNONE);
    QCOMPARE(docs->Model().DataCount(), 3);

    // A reload keeps the chosen folder and tells the documents; a change of documents does not.
    int notified = 0;
    // Counts the folder list's selection notifications during the reload below.
    struct TCounter {
        int* N;
        void On(QObject*, const QString&, TObjectType, const QString&, TObjectType) { ++*N; }
    } counter{&notified};
    folders->SelectObjectEvents().Add(&counter, &TCounter::On);
    folders->Reset();
    // The reload selects the standard folder again and notifies once; the later documents-change
    // notification adds none.
    folders->Load();
    QCOMPARE(notified, 1);
    QCOMPARE(Identity(folders->SelectedObject()),
             StandardFolders::AllWebDocuments + QStringLiteral("/otWebFolder/-1/otNONE"));
    docs->WebDocumentsChangeEvents().Notify(docs);
    QCOMPARE(notified, 1);
    QVERIFY(!folders->ListViewOptions().Contains(TListViewOption::lvoDoNotNotifySubscribers));
    // counter is a local object, while the folder frame lives until cleanup, so it is unsubscribed
    // before the function returns.
    folders->SelectObjectEvents().Remove(&counter, &TCounter::On);

    // A missing document behaves like a missing meeting: Show, then GoBack.
    FActions.MissingObjects << QStringLiteral("d3");
    docs->ClickLine(docs->Model().FindObject(TObjectType::otWebDocument, "d3"));
    QCOMPARE(FActions.Calls, (QStringList{"Show:d3:otWebDocument:1:1", "GoBack"}));
}

void TestListViews::screenshotOfMeetingList() {
    TDBData& db = FCore->SideDB();
    // A long title on today's meeting forces wrapping, and the incomplete sync state shows its own
    // look on that line.
    TMeeting incomplete = TestRecords::Meeting("m1",
                                               "Sitzung des Rates der Stadt mit einem sehr langen Namen, "
                                               "der umbrechen muss",
                                               Day(2024, 5, 10), "1", TSyncState::ssIncomplete);
    db.SaveMeeting(incomplete);
    db.SaveMeeting(TestRecords::Meeting("m2", "Bauausschuss", Day(2024, 5, 14)));
    db.SaveMeeting(TestRecords::Meeting("m3", "Finanzausschuss", Day(2024, 7, 2)));
    db.SaveMeeting(TestRecords::Meeting("m4", "Umweltausschuss", Day(2024, 3, 5)));
    // A narrower window makes the long title wrap.
    FWindow->resize(420, 480);
    auto* frame = NewFrame<TMeetingListViewFrame>(TListViewOptions{TListViewOption::lvoEnabledMenu});
    frame->Load();
    frame->SetSelection({"m2", TObjectType::otMeeting, "-1", TObjectType::otNONE});
    QCoreApplication::processEvents();
    // Two lines each: text above, detail below, lines fitted to the wrapped text.
    const TListView* list = Child<TListView>(*frame, "ListView");
    // A one-line meeting row is 50 pixels high; the wrapped row must be at least that high.
    const int normal = list->sizeHintForRow(frame->Model().FindObject(TObjectType::otMeeting, "m2"));
    const int wrapped = list->sizeHintForRow(frame->Model().FindObject(TObjectType::otMeeting, "m1"));
    QCOMPARE(normal, 50);
    QVERIFY(wrapped >= normal);
    // The screenshot must produce a non-empty file at the returned path.
    const QString path = UiTest::SaveScreenshot(FWindow.get(), QStringLiteral("meeting_list"));
    QVERIFY(QFileInfo(path).size() > 0);
}

QTEST_MAIN(TestListViews)
#include "test_eListViews.moc"
