// The display-free logic of the lists: event lists, meeting groups, the web folder tree, the filter
// texts and the line builders (against a real core on a fresh data folder).
#include "uDatabase.h"
#include "uFilterMeetingsValues.h"
#include "uSupport.h"
#include "uLoggedInCore.h"
#include "uTestRecords.h"
#include "uListViewLines.h"
#include "uMeetingListGroups.h"
#include "uNotifyEvents.h"
#include "uWebFolderTree.h"

#include <QtTest>

#include <algorithm>

// Registers TDateTime as a metatype so it can serve as a QTest column type and be read with
// QFETCH.
Q_DECLARE_METATYPE(TDateTime)

namespace {

// Records every call as a text, so the order and the number of notifications can be compared as
// one list.
struct TRecorder {
    QStringList Calls;
    void OnA(QObject*) { Calls << QStringLiteral("A"); }
    void OnB(QObject*) { Calls << QStringLiteral("B"); }
    void OnSelect(QObject*, const QString& AID, TObjectType AType, const QString& AID2, TObjectType AType2) {
        // Writes the four arguments as "ID/type/ID2/type2", with the enum values by name.
        Calls << QStringLiteral("%1/%2/%3/%4").arg(AID, EnumName(AType), AID2, EnumName(AType2));
    }
};

// Builds a date-time with zero seconds; hour and minute default to midnight.
TDateTime Day(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0) {
    return TDateTime::EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0);
}

// A meeting store as the core answers range queries: inclusive bounds, ordered by date.
struct TFakeMeetings {
    TMeetingList All;
    QStringList Queries;
    // Each call appends its range as text to Queries, then returns the meetings whose dates lie
    // within both bounds, inclusive.
    TMeetingList operator()(TDateTime AFrom, TDateTime AUntil, bool ADescending) {
        Queries << QStringLiteral("%1..%2%3")
                       .arg(FormatDateTimeText(false, AFrom), FormatDateTimeText(false, AUntil),
                            ADescending ? QStringLiteral(" desc") : QString());
        TMeetingList r;
        for (const TMeeting& m : std::as_const(All))
            if (m.FMeetingDate >= AFrom && m.FMeetingDate <= AUntil)
                r.append(m);
        // stable_sort keeps the insertion order of meetings on the same date; the flag only
        // reverses the date order.
        std::stable_sort(r.begin(), r.end(), [&](const TMeeting& a, const TMeeting& b) {
            return ADescending ? a.FMeetingDate > b.FMeetingDate : a.FMeetingDate < b.FMeetingDate;
        });
        return r;
    }
};

// Flattens the groups into each header followed by its meeting IDs, so one QStringList comparison
// checks headers, order and membership together.
QStringList GroupTexts(const QList<TMeetingGroup>& AGroups) {
    QStringList texts;
    for (const TMeetingGroup& g : AGroups) {
        texts << g.HeaderText();
        for (const TMeeting& m : g.Meetings)
            texts << m.FID;
    }
    return texts;
}

} // namespace

class TestListLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One core with a fixed clock serves all tests, so the records saved to its side database in
    // one test remain there for the later ones; the tests use distinct IDs for that reason.
    void initTestCase() { FCore = std::make_unique<TLoggedInCore>(TLoggedInCoreOptions().ProgramCore().FixedClock()); }
    void cleanupTestCase() { FCore.reset(); }

    void eventListsKeepOneEntryPerBinding();
    void meetingGroups_data();
    void meetingGroups();
    void meetingBoundsCoverWholeDays();
    void webFolderTree_data();
    void webFolderTree();
    void committeeListTexts_data();
    void committeeListTexts();
    void meetingStateChoicesRoundTrip();
    void meetingLines_data();
    void meetingLines();
    void agendaItemNumberText_data();
    void agendaItemNumberText();
    void countsAndIndentation();
    void unreadAndLinkLines();
    void compactMarkers();

private:
    std::unique_ptr<TLoggedInCore> FCore;
};

void TestListLogic::eventListsKeepOneEntryPerBinding() {
    TRecorder r1, r2;
    TNotifyEvents events;
    events.Add(&r1, &TRecorder::OnA);
    events.Add(&r1, &TRecorder::OnA); // same object and method: kept once
    events.Add(&r1, &TRecorder::OnB); // same object, other method
    events.Add(&r2, &TRecorder::OnA); // other object, same method
    // Three, since the second identical binding of r1 and OnA was not added again.
    QCOMPARE(events.Count(), 3);
    events.Notify(nullptr);
    QCOMPARE(r1.Calls, (QStringList{"A", "B"}));
    QCOMPARE(r2.Calls, (QStringList{"A"}));

    TRecorder unknown;
    // Removing a binding that was never added leaves the count unchanged, and so does the next
    // line, since r2 was only bound to OnA.
    events.Remove(&unknown, &TRecorder::OnA); // unknown: nothing changes
    events.Remove(&r2, &TRecorder::OnB);
    QCOMPARE(events.Count(), 3);
    events.Remove(&r1, &TRecorder::OnA); // the gap closes, order stays
    QCOMPARE(events.Count(), 2);
    r1.Calls.clear();
    r2.Calls.clear();
    events.Notify(nullptr);
    QCOMPARE(r1.Calls, (QStringList{"B"}));
    QCOMPARE(r2.Calls, (QStringList{"A"}));

    // The short form names no second object.
    TSelectObjectEvents select;
    select.Add(&r1, &TRecorder::OnSelect);
    // Added twice, yet only two calls are recorded below, one per Notify.
    select.Add(&r1, &TRecorder::OnSelect);
    r1.Calls.clear();
    select.Notify(nullptr, QStringLiteral("7"), TObjectType::otMeeting);
    select.Notify(nullptr, QStringLiteral("8"), TObjectType::otMeetingDocument, QStringLiteral("7"),
                  TObjectType::otMeeting);
    // The short form's missing second object arrives as "-1" and otNONE.
    QCOMPARE(r1.Calls, (QStringList{"7/otMeeting/-1/otNONE", "8/otMeetingDocument/7/otMeeting"}));
}

void TestListLogic::meetingGroups_data() {
    QTest::addColumn<bool>("startView");
    QTest::addColumn<int>("daysPast");
    QTest::addColumn<int>("daysFuture");
    QTest::addColumn<bool>("filter");
    QTest::addColumn<QList<int>>("dayOffsets"); // meeting dates relative to today (10.05.2024), ID = index
    QTest::addColumn<QStringList>("expected");

    // With 14 days each way the current window is offsets -14 to +14: IDs 3 (-2), 1 (0) and 2 (+3)
    // in ascending date; 4 (+40) is future; 0 (-30) and 5 (-100) are past, newest first.
    QTest::newRow("full list: current, future, past newest first; suffix before the count")
        << false << 14 << 14 << true << QList<int>{-30, 0, 3, -2, 40, -100}
        << QStringList{"Aktuelle Sitzungen [Filter gesetzt] (3)",
                       "3",
                       "1",
                       "2",
                       "Zukünftige Sitzungen [Filter gesetzt] (1)",
                       "4",
                       "Vergangene Sitzungen, neuere zuerst [Filter gesetzt] (2)",
                       "0",
                       "5"};
    // With 0/0 the current window is today alone; +1 is future and -1 is the newest past meeting.
    QTest::newRow("days 0/0: only today is current, yesterday heads the past")
        << false << 0 << 0 << false << QList<int>{-1, 0, 1} << QStringList{"Aktuelle Sitzungen (1)",
                                                                           "1",
                                                                           "Zukünftige Sitzungen (1)",
                                                                           "2",
                                                                           "Vergangene Sitzungen, neuere zuerst (1)",
                                                                           "0"};
    // The start view shows only the current group when it has meetings, leaving out the past and
    // future ones.
    QTest::newRow("start page: current meetings only")
        << true << 14 << 14 << false << QList<int>{-30, 2, 40} << QStringList{"Aktuelle Sitzungen (1)", "1"};
    // Past offsets -20, -27 … -97; the five newest are IDs 0 to 4, under the "Letzte Sitzungen"
    // header.
    QList<int> twelvePast;
    for (int i = 0; i < 12; ++i)
        twelvePast << -20 - i * 7;
    QTest::newRow("start page: 12 past meetings give the five newest")
        << true << 14 << 14 << false << twelvePast
        << QStringList{"Letzte Sitzungen, neuere zuerst (5)", "0", "1", "2", "3", "4"};
    // With no current meetings the start view shows the future ones ascending: ID 1 (+30) before
    // ID 0 (+60).
    QTest::newRow("start page: only future meetings")
        << true << 14 << 14 << false << QList<int>{60, 30} << QStringList{"Zukünftige Sitzungen (2)", "1", "0"};
    // No meetings give no groups; the test then checks the header shown for an empty list.
    QTest::newRow("empty full list") << false << 14 << 14 << true << QList<int>{} << QStringList{};
}

void TestListLogic::meetingGroups() {
    QFETCH(bool, startView);
    QFETCH(int, daysPast);
    QFETCH(int, daysFuture);
    QFETCH(bool, filter);
    QFETCH(QList<int>, dayOffsets);
    QFETCH(QStringList, expected);
    // Noon on the reference day; the meetings are placed at midnight of their day through
    // DateOf().AddDays.
    const TDateTime today = Day(2024, 5, 10, 12, 0);
    TFakeMeetings store;
    for (int i = 0; i < dayOffsets.size(); ++i)
        store.All << TestRecords::Meeting(QString::number(i), QStringLiteral("M%1").arg(i),
                                          today.DateOf().AddDays(dayOffsets[i]));
    const QString suffix = MeetingFilterSuffix(filter);
    const auto groups =
        BuildMeetingGroups(startView, TMeetingDateBounds::Of(today, daysPast, daysFuture), suffix, std::ref(store));
    QCOMPARE(GroupTexts(groups), expected);
    if (expected.isEmpty())
        QCOMPARE(EmptyMeetingListHeader(startView, suffix), QStringLiteral("Keine Sitzungen [Filter gesetzt]"));
}

void TestListLogic::meetingBoundsCoverWholeDays() {
    // From 10.05 15:00 with 1 day back and 2 ahead: current runs from 09.05 00:00 up to just
    // before 13.05, future starts at 13.05, and past ends just before 09.05.
    const TMeetingDateBounds b = TMeetingDateBounds::Of(Day(2024, 5, 10, 15, 0), 1, 2);
    QCOMPARE(b.CurrentFrom, Day(2024, 5, 9));
    QVERIFY(b.CurrentUntil > Day(2024, 5, 12, 23, 59) && b.CurrentUntil < Day(2024, 5, 13));
    QCOMPARE(b.FutureFrom, Day(2024, 5, 13));
    QVERIFY(b.PastUntil > Day(2024, 5, 8, 23, 59) && b.PastUntil < Day(2024, 5, 9));
    QCOMPARE(b.FarPast, Day(1941, 1, 10));
    // A meeting at 18:00 on the last current day is current, one a minute after midnight is future.
    TFakeMeetings store;
    // a at 18:00 on 12.05 is current, b at 00:01 on 13.05 is future, and c at 23:30 on 08.05 is
    // past.
    store.All << TestRecords::Meeting("a", "a", Day(2024, 5, 12, 18, 0))
              << TestRecords::Meeting("b", "b", Day(2024, 5, 13, 0, 1))
              << TestRecords::Meeting("c", "c", Day(2024, 5, 8, 23, 30));
    QCOMPARE(GroupTexts(BuildMeetingGroups(false, b, QString(), std::ref(store))),
             (QStringList{"Aktuelle Sitzungen (1)", "a", "Zukünftige Sitzungen (1)", "b",
                          "Vergangene Sitzungen, neuere zuerst (1)", "c"}));
}

void TestListLogic::webFolderTree_data() {
    QTest::addColumn<QStringList>("folders");  // "ID:parent:name"
    QTest::addColumn<QStringList>("expected"); // "level:ID"
    // The roots Alpha (2), beta (1) and gamma (6) are sorted ignoring case; under beta, Eta (4)
    // with its child x (5) comes before zeta (3).
    QTest::newRow("siblings by name ignoring case, depth first")
        << QStringList{"1:0:beta", "2:0:Alpha", "3:1:zeta", "4:1:Eta", "5:4:x", "6:0:gamma"}
        << QStringList{"0:2", "0:1", "1:4", "2:5", "1:3", "0:6"};
    // 7 and 8 are each other's parents and are never reached from root 0, 9 is its own parent, and
    // 10's parent 99 does not exist.
    QTest::newRow("unreachable folders and a cycle are left out")
        << QStringList{"1:0:a", "7:8:loop", "8:7:loop", "9:9:self", "10:99:orphan"} << QStringList{"0:1"};
    // Folder 0 is a child of root 0, sorted after "a"; it is listed but not asked for children
    // again.
    QTest::newRow("a folder with the root's ID is shown once, not walked again")
        << QStringList{"0:0:Wurzel", "1:0:a"} << QStringList{"0:1", "0:0"};
    // Folder 1 is a root and also a child of 2; its second appearance is left out, which also ends
    // the walk.
    QTest::newRow("a duplicate ID reachable twice appears once")
        << QStringList{"1:0:a", "2:1:b", "1:2:a-again"} << QStringList{"0:1", "1:2"};
}

void TestListLogic::webFolderTree() {
    QFETCH(QStringList, folders);
    QFETCH(QStringList, expected);
    int queries = 0;
    // Answers the children of a parent ID from the table and counts every query.
    const auto children = [&](const QString& ABase) {
        ++queries;
        TWebFolderList r;
        for (const QString& f : std::as_const(folders)) {
            const QStringList p = f.split(u':');
            if (p[1] == ABase)
                r << TestRecords::WebFolder(p[0], p[2], p[1]);
        }
        return r;
    };
    QStringList got;
    for (const TWebFolderTreeEntry& e : BuildWebFolderTree(children))
        got << QStringLiteral("%1:%2").arg(e.Level).arg(e.Folder.FID);
    QCOMPARE(got, expected);
    // No folder is queried more than once, plus the root, so cycles and duplicates cannot make the
    // walk repeat.
    QVERIFY(queries <= folders.size() + 1);
}

void TestListLogic::committeeListTexts_data() {
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QString>("text");
    QTest::newRow("none checked") << QStringList{} << QStringLiteral("[Alle]");
    // Each checked ID is written quoted with a leading comma; none checked gives "[Alle]".
    QTest::newRow("5 and 9") << QStringList{"5", "9"} << QStringLiteral(",\"5\",\"9\"");
    QTest::newRow("one") << QStringList{"12"} << QStringLiteral(",\"12\"");
}

void TestListLogic::committeeListTexts() {
    QFETCH(QStringList, checked);
    QFETCH(QString, text);
    using namespace FilterMeetingsValues;
    QCOMPARE(CommitteeIDListText(checked), text);
    // "[Alle]" counts every ID as checked; "1" must not match inside the quoted "12".
    for (const QString& id : {QStringLiteral("5"), QStringLiteral("9"), QStringLiteral("12"), QStringLiteral("1")})
        QCOMPARE(IsCommitteeChecked(text, id), checked.isEmpty() || checked.contains(id));
}

void TestListLogic::meetingStateChoicesRoundTrip() {
    using namespace FilterMeetingsValues;
    QCOMPARE(MeetingStateChoices(), (QStringList{"[Alle]", "Einladung", "Niederschrift", "Abgeschlossen"}));
    // Every state maps to an index and back to itself.
    for (TMeetingState s : {TMeetingState::msAlle, TMeetingState::msEinladung, TMeetingState::msNiederschrift,
                            TMeetingState::msAbgeschlossen})
        QCOMPARE(MeetingStateOfChoice(MeetingStateChoiceIndex(s)), s);
    QCOMPARE(MeetingStateChoiceIndex(TMeetingState::msAlle), 0);
    // An index outside the choices, such as -1, gives msAlle.
    QCOMPARE(MeetingStateOfChoice(-1), TMeetingState::msAlle);
}

void TestListLogic::meetingLines_data() {
    QTest::addColumn<int>("sync");
    QTest::addColumn<TDateTime>("date");
    QTest::addColumn<TDateTime>("start");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("detail");
    const TDateTime d = Day(2024, 5, 10);
    // A time of day alone, set as the meeting's start time in the test slot.
    const TDateTime t = TDateTime::EncodeTime(18, 30, 0);
    QTest::newRow("successful") << int(TSyncState::ssSuccessful) << d << t << false << "Rat"
                                << "10.05.2024 18:30 Uhr, Einladung";
    // An incomplete synchronisation appends its marker to the detail.
    QTest::newRow("incomplete") << int(TSyncState::ssIncomplete) << d << t << false << "Rat"
                                << "10.05.2024 18:30 Uhr, Einladung << Synchronisierung unvollständig >>";
    // With no date and no time, the detail is only the meeting state; the test slot also checks
    // that no row's detail shows 1899.
    QTest::newRow("no date or time") << int(TSyncState::ssSuccessful) << TDateTime() << TDateTime() << false << "Rat"
                                     << "Einladung";
    QTest::newRow("date without time") << int(TSyncState::ssSuccessful) << d << TDateTime() << false << "Rat"
                                       << "10.05.2024, Einladung";
    // In compact form the date moves into the text after the name and the detail stays empty; the
    // sync marker is not shown.
    QTest::newRow("compact") << int(TSyncState::ssIncomplete) << d << t << true << "Rat, 10.05.2024"
                             << "";
    QTest::newRow("compact without date") << int(TSyncState::ssSuccessful) << TDateTime() << t << true << "Rat"
                                          << "";
}

void TestListLogic::meetingLines() {
    QFETCH(int, sync);
    QFETCH(TDateTime, date);
    QFETCH(TDateTime, start);
    QFETCH(bool, compact);
    QFETCH(QString, text);
    QFETCH(QString, detail);
    TMeeting m = TestRecords::Meeting("m1", "Rat", date, "1", static_cast<TSyncState>(sync));
    m.FAbsolutestarttime = start;
    const TListViewLine l = ListLines::Meeting(m, compact);
    QCOMPARE(l.Text, text);
    QCOMPARE(l.Detail, detail);
    // Every meeting line uses image 2 and identifies the meeting with no second object.
    QCOMPARE(l.ImageIndex, 2);
    QCOMPARE(l.Identity, (TBaseObject{"m1", TObjectType::otMeeting, "-1", TObjectType::otNONE}));
    QVERIFY(!l.Detail.contains(QStringLiteral("1899")));
}

void TestListLogic::agendaItemNumberText_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QString>("number");
    QTest::newRow("numbering") << int(TGlobalIDMode::gimDefaultOnlyTopID) << false << "3.1";
    QTest::newRow("global ID") << int(TGlobalIDMode::gimOnlyGlobalID) << true << "G-a1";
    QTest::newRow("both, full") << int(TGlobalIDMode::gimBothID) << false << "3.1, G-a1";
    // With both IDs the compact form puts them on separate lines instead of joining them with a
    // comma.
    QTest::newRow("both, compact") << int(TGlobalIDMode::gimBothID) << true << "3.1\nG-a1";
}

void TestListLogic::agendaItemNumberText() {
    QFETCH(int, mode);
    QFETCH(bool, compact);
    QFETCH(QString, number);
    // The title's CRLF is joined with a blank in the full line and kept as it is in the compact
    // one.
    TAgendaItem a = TestRecords::AgendaItem("a1", "m1", "Haushalt\r\n2024", "3.1");
    QCOMPARE(ListLines::NumberText(a, static_cast<TGlobalIDMode>(mode), compact), number);

    // The line builder takes the numbering mode from the core's settings, so it is set for the
    // call and reset to the default at once, leaving the later rows and tests unaffected.
    FCore->Core().MutableSettings().GlobalIDMode = static_cast<TGlobalIDMode>(mode);
    const TListViewLine l = ListLines::AgendaItem(a, compact);
    FCore->Core().MutableSettings().GlobalIDMode = TGlobalIDMode::gimDefaultOnlyTopID;
    if (compact) {
        QCOMPARE(l.Text, QStringLiteral("Haushalt\r\n2024"));
        QCOMPARE(l.Detail, number);
        QCOMPARE(l.ImageIndex, -1);
    } else {
        QCOMPARE(l.Text, QStringLiteral("Haushalt 2024"));
        QCOMPARE(l.Detail, QStringLiteral("Sitzung Rat vom 10.05.2024, TOP %1 öffentlich").arg(number));
        QCOMPARE(l.ImageIndex, 23);
    }
}

void TestListLogic::countsAndIndentation() {
    // A count of 0 gives "Leer", 1 the singular, and any other count the plural.
    QCOMPARE(ListLines::CountText(0, "Dokument", "Dokumente"), QStringLiteral("Leer"));
    QCOMPARE(ListLines::CountText(1, "Dokument", "Dokumente"), QStringLiteral("1 Dokument"));
    QCOMPARE(ListLines::CountText(7, "Person", "Personen"), QStringLiteral("7 Personen"));

    // The line builders count the documents in the side database, so these records set the
    // expected numbers.
    TDBData& db = FCore->SideDB();
    db.SaveWebFolder(TestRecords::WebFolder("wf1", "Satzungen", "0", true));
    db.SaveWebDocument(TestRecords::WebDocument("wd1", "Satzung A", "wf1"));
    db.SaveWebDocument(TestRecords::WebDocument("wd2", "Satzung B", "wf1"));
    db.SaveWebDocument(TestRecords::WebDocument("wd3", "Lose", "-1"));
    // Level 2 indents both text and detail by four blanks, two per level; wf1 holds wd1 and wd2,
    // so 2 documents.
    const TListViewLine own = ListLines::WebFolder(TestRecords::WebFolder("wf1", "Satzungen", "0", true), 2);
    QCOMPARE(own.Text, QStringLiteral("    Satzungen"));
    QCOMPARE(own.Detail, QStringLiteral("    2 Dokumente"));
    QCOMPARE(own.ImageIndex, 78);
    const TListViewLine all =
        ListLines::WebFolder(TestRecords::WebFolder(StandardFolders::AllWebDocuments, "Alle Dokumente", "", false), 0);
    QCOMPARE(all.Detail, QStringLiteral("3 Dokumente"));
    QCOMPARE(all.ImageIndex, 79);
    // wf9 holds no document, so "Leer" indented by two blanks for level 1.
    const TListViewLine empty = ListLines::WebFolder(TestRecords::WebFolder("wf9", "Leer", "0"), 1);
    QCOMPARE(empty.Detail, QStringLiteral("  Leer"));
    QCOMPARE(empty.Identity, (TBaseObject{"wf9", TObjectType::otWebFolder, "-1", TObjectType::otNONE}));

    TWebDocument doc = TestRecords::WebDocument("wd1", "Satzung A", "wf1");
    QCOMPARE(ListLines::WebDocument(doc).Detail, QStringLiteral("Dokument-Datum: 01.04.2024"));
    // A non-empty description is appended after the date, separated by a comma.
    doc.FDescription = QStringLiteral("gültig ab Mai");
    QCOMPARE(ListLines::WebDocument(doc).Detail,
             QStringLiteral("Dokument-Datum: 01.04.2024, Beschreibung: gültig ab Mai"));
}

void TestListLogic::unreadAndLinkLines() {
    TDBData& db = FCore->SideDB();
    // m7 and a7 are saved so that the unread and link lines can look them up by ID.
    db.SaveMeeting(TestRecords::Meeting("m7", "Bauausschuss", Day(2024, 5, 20), "4"));
    TAgendaItem item = TestRecords::AgendaItem("a7", "m7", "Bebauungsplan", "5");
    item.FCommitteeName = QStringLiteral("Bauausschuss");
    item.FMeetingdate = Day(2024, 5, 20);
    db.SaveAgendaItem(item);

    const TUnreadItem unreadItem = TUnreadItem::Create("a7", TObjectType::otAgendaItem, "Bebauungsplan", "1",
                                                       "geändert", Day(2024, 5, 9, 8, 15), false);
    const TListViewLine u = ListLines::UnreadItem(unreadItem);
    // The agenda-item line gives the type word, the change word, the time with seconds, then the
    // item's committee and meeting date.
    QCOMPARE(u.Detail, QStringLiteral("TOP, geändert am 09.05.2024 08:15:00 Uhr, Sitzung Bauausschuss vom 20.05.2024"));
    QCOMPARE(u.ImageIndex, 23);
    QCOMPARE(u.Identity, (TBaseObject{"a7", TObjectType::otAgendaItem, "-1", TObjectType::otNONE}));
    const TListViewLine um = ListLines::UnreadItem(
        TUnreadItem::Create("m7", TObjectType::otMeeting, "Bauausschuss", "1", "neu", Day(2024, 5, 9, 8, 15), false));
    QCOMPARE(um.Detail, QStringLiteral("Sitzung, neu am 09.05.2024 08:15:00 Uhr"));
    QCOMPARE(um.ImageIndex, 2);

    // A link shows the linked object's line under the link's identity; a vanished one says so.
    const TListViewLine link = ListLines::UserDocumentLink(
        TUserDocumentLink::Create("ud1", "m7", TObjectType::otMeeting, Day(2024, 5, 1), false), false);
    QCOMPARE(link.Text, QStringLiteral("Bauausschuss"));
    QCOMPARE(link.ImageIndex, 2);
    QCOMPARE(link.Identity, (TBaseObject{"ud1", TObjectType::otUserDocumentLink, "m7", TObjectType::otMeeting}));
    const TListViewLine gone = ListLines::UserDocumentLink(
        TUserDocumentLink::Create("ud1", "nix", TObjectType::otAgendaItem, Day(2024, 5, 1), false), false);
    QCOMPARE(gone.Text, QStringLiteral("Verlinktes Objekt nicht gefunden"));
    QCOMPARE(gone.Detail, QStringLiteral("TOP"));
    QCOMPARE(gone.ImageIndex, 18);
    const TListViewLine other = ListLines::UserDocumentLink(
        TUserDocumentLink::Create("ud1", "p1", TObjectType::otPerson, Day(2024, 5, 1), false), false);
    QCOMPARE(other.Text, QStringLiteral("p1"));
    QCOMPARE(other.Detail, QStringLiteral("Person"));

    // A meeting document names its meeting.
    const TMeetingDocument md = TMeetingDocument::Create("md1", "Einladung", "1", "m7", 0, ".pdf", "x", Day(2024, 5, 1),
                                                         Day(2024, 5, 1), TSyncState::ssSuccessful);
    const TListViewLine mdl = ListLines::MeetingDocument(md, false);
    // The expected detail names "Gremium 4", the committee value m7 was saved with, and the
    // meeting's date.
    QCOMPARE(mdl.Detail, QStringLiteral("Sitzung Gremium 4 vom 20.05.2024"));
    QCOMPARE(mdl.Identity, (TBaseObject{"md1", TObjectType::otMeetingDocument, "m7", TObjectType::otMeeting}));
}

void TestListLogic::compactMarkers() {
    TDBData& db = FCore->SideDB();
    // In compact lines Image2Index marks notes and Image3Index marks documents; -1 means no
    // marker.
    db.SaveMeeting(TestRecords::Meeting("m8", "Rat", Day(2024, 5, 21)));
    db.SaveAgendaItem(TestRecords::AgendaItem("a8", "m8", "TOP ohne alles", "1"));
    db.SaveAgendaItem(TestRecords::AgendaItem("a9", "m8", "TOP mit Notiz", "2"));
    QCOMPARE(ListLines::AgendaItem(TestRecords::AgendaItem("a8", "m8", "x", "1"), true).Image2Index, -1);
    QCOMPARE(ListLines::AgendaItem(TestRecords::AgendaItem("a8", "m8", "x", "1"), true).Image3Index, -1);

    // A note on a9 turns its note marker into image 4, while the documents marker stays off.
    FCore->Core().SaveNote(TNote::Create("n9", "", "a9", TObjectType::otAgendaItem, "1", Day(2024, 5, 1),
                                         Day(2024, 5, 2), "merken", false));
    TListViewLine l = ListLines::AgendaItem(TestRecords::AgendaItem("a9", "m8", "x", "2"), true);
    QCOMPARE(l.Image2Index, 4);
    QCOMPARE(l.Image3Index, -1);
    // A document of a9 turns its documents marker into image 15.
    db.SaveAgendaItemDocument(TAgendaItemDocument::Create("ad9", "Vorlage", "1", "m8", "a9", Day(2024, 5, 1), ".pdf",
                                                          "y", 1, Day(2024, 5, 1), Day(2024, 5, 1),
                                                          TSyncState::ssSuccessful));
    l = ListLines::AgendaItem(TestRecords::AgendaItem("a9", "m8", "x", "2"), true);
    QCOMPARE(l.Image3Index, 15); // own documents count for an agenda item
    // A document's own documents do not exist; without links it has no marker.
    QCOMPARE(ListLines::AgendaItemDocument(db.GetAgendaItemDocumentById("ad9"), true).Image3Index, -1);
}

QTEST_MAIN(TestListLogic)
#include "test_uListLogic.moc"
