// The meeting view's display-free rules: the detail rows of a meeting, the lines of its tree with their
// groups and markers, what a line expands to, where new personal documents are linked, the note editor's
// saving, deleting and stepping, and what the object plan reads of each object type — against a real core
// on a fresh data folder.
#include "uDatabase.h"
#include "uLoggedInCore.h"
#include "uTestRecords.h"
#include "uListViewLines.h"
#include "uMeetingDetails.h"
#include "uMeetingNotes.h"
#include "uMeetingObjectPlan.h"
#include "uMeetingTree.h"
#include "uSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// Returns one QCoreApplication for the whole test program, built on the first call. argc and argv
// are static because QCoreApplication keeps referring to them for its lifetime.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "gtest_uMeetingView";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Every time falls on 10 May 2024, the meeting's own date, so only the clock part varies.
TDateTime At(int AHour, int AMinute) { return TDateTime::EncodeDateTime(2024, 5, 10, AHour, AMinute, 0); }

// Builds meeting "M1" of 10 May 2024 with the two parts switched on by APublic and ANonPublic (1
// or 0) and their times; an empty TDateTime means no time. Place, snapshot and last sync times are
// fixed, so the detail rows have known texts.
TMeeting Meeting(int APublic, TDateTime APublicStart, TDateTime APublicEnd, int ANonPublic, TDateTime ANonPublicStart,
                 TDateTime ANonPublicEnd) {
    TMeeting m = TestRecords::Meeting(QStringLiteral("M1"), QStringLiteral("Rat"), TDateTime::EncodeDate(2024, 5, 10));
    m.FPublicPart = APublic;
    m.FPublicstarttime = APublicStart;
    m.FPublicendtime = APublicEnd;
    m.FNonepublicPart = ANonPublic;
    m.FNonepublicstarttime = ANonPublicStart;
    m.FNonepublicendtime = ANonPublicEnd;
    m.FLocationName = QStringLiteral("Rathaus, Saal 1");
    m.FSnapdatetime = TDateTime::EncodeDateTime(2024, 5, 9, 8, 5, 7);
    m.FLastSync = TDateTime::EncodeDateTime(2024, 5, 9, 9, 0, 1);
    return m;
}

QStringList Captions(const QList<TMeetingDetailRow>& ARows) {
    QStringList l;
    for (const TMeetingDetailRow& r : ARows)
        l.append(r.Caption);
    return l;
}

// Group headers, the lines that are not data, get a "# " prefix so one string list shows both
// kinds of line and their order.
QStringList LineTexts(const QList<TListViewLine>& ALines) {
    QStringList l;
    for (const TListViewLine& line : ALines)
        l.append(line.IsData() ? line.Text : QStringLiteral("# ") + line.Text);
    return l;
}

} // namespace

// ---- detail rows (no core) ----

TEST(MeetingDetails, RowsInOrderWithPartTimes) {
    // The non-public part has no end, so its row shows the start alone.
    TMeeting m = Meeting(1, At(17, 0), At(19, 0), 1, At(19, 30), TDateTime());
    const QList<TMeetingDetailRow> rows = MeetingDetails::Rows(m);
    // Nine rows come in a fixed order when both parts are on and no free text is set.
    ASSERT_EQ(Captions(rows),
              (QStringList{"Gremium", "Status", "Datum", "Öffentlicher Teil", "Nichtöffentlicher Teil", "Sitzungsort",
                           "Letzte Aktualisierung im Web", "Letzte Synchronisierung", "Synchronisierungsstatus"}));
    EXPECT_EQ(rows[0].Value, "Gremium 1");
    EXPECT_EQ(rows[1].Value, m.MeetingStateAsText());
    EXPECT_EQ(rows[2].Value, "10.05.2024");
    EXPECT_EQ(rows[3].Value, "17:00 bis 19:00 Uhr");
    EXPECT_EQ(rows[4].Value, "19:30 Uhr");
    EXPECT_EQ(rows[5].Value, "Rathaus, Saal 1");
    // Date-times read dd.MM.yyyy hh:mm:ss followed by " Uhr"; plain dates read dd.MM.yyyy.
    EXPECT_EQ(rows[6].Value, "09.05.2024 08:05:07 Uhr");
    EXPECT_EQ(rows[7].Value, "09.05.2024 09:00:01 Uhr");
    EXPECT_EQ(rows[8].Value, m.MeetingSyncStateAsText());
    // Without free texts, no row is highlighted.
    for (const TMeetingDetailRow& r : rows)
        EXPECT_FALSE(r.Highlighted) << r.Caption.toStdString();
}

TEST(MeetingDetails, PartOrderTable) {
    struct Case {
        const char* Name;
        TMeeting M;
        QStringList Parts;
        bool PublicFirst;
    };
    const QString pub = QStringLiteral("Öffentlicher Teil");
    const QString non = QStringLiteral("Nichtöffentlicher Teil");
    // A part row appears only when its flag is 1. The public part comes first only when it starts
    // strictly earlier, so equal starts put the non-public part first, and a meeting with no parts
    // counts as not public-first.
    const Case cases[] = {
        {"public earlier", Meeting(1, At(17, 0), At(18, 0), 1, At(18, 30), At(19, 0)), {pub, non}, true},
        {"non-public earlier", Meeting(1, At(18, 0), At(19, 0), 1, At(16, 0), At(17, 0)), {non, pub}, false},
        {"same start", Meeting(1, At(18, 0), TDateTime(), 1, At(18, 0), TDateTime()), {non, pub}, false},
        {"only non-public", Meeting(0, TDateTime(), TDateTime(), 1, At(16, 0), TDateTime()), {non}, false},
        {"only public", Meeting(1, At(16, 0), TDateTime(), 0, TDateTime(), TDateTime()), {pub}, true},
        {"no parts", Meeting(0, TDateTime(), TDateTime(), 0, TDateTime(), TDateTime()), {}, false},
    };
    for (const Case& c : cases) {
        QStringList parts;
        for (const TMeetingDetailRow& r : MeetingDetails::Rows(c.M))
            if (r.Caption == pub || r.Caption == non)
                parts.append(r.Caption);
        EXPECT_EQ(parts, c.Parts) << c.Name;
        EXPECT_EQ(MeetingDetails::PublicPartFirst(c.M), c.PublicFirst) << c.Name;
    }
}

TEST(MeetingDetails, PartTimeTexts) {
    // Times are hh:mm, joined by " bis " when an end exists.
    EXPECT_EQ(MeetingDetails::PartTimeText(At(9, 5), At(11, 45)), "09:05 bis 11:45 Uhr");
    EXPECT_EQ(MeetingDetails::PartTimeText(At(9, 5), TDateTime()), "09:05 Uhr");
    // An end on midnight of a real day counts as "no end".
    EXPECT_EQ(MeetingDetails::PartTimeText(At(9, 5), At(0, 0)), "09:05 Uhr");
    // Without a start the text is empty, even when an end is given.
    EXPECT_EQ(MeetingDetails::PartTimeText(TDateTime(), At(11, 0)), "");
}

// Only free texts with non-blank content become rows, marked Highlighted and kept verbatim without
// HTML escaping. A missing or whitespace-only content drops the caption as well, and a 20 KiB
// content is kept whole.
TEST(MeetingDetails, FreeTextsWithContentOnlyVerbatim) {
    TMeeting m = Meeting(1, At(17, 0), TDateTime(), 0, TDateTime(), TDateTime());
    m.FFreetext1Caption = QStringLiteral("Hinweis");
    m.FFreetext1Content = QStringLiteral("<b>fett</b> & <script>x</script>");
    m.FFreetext2Caption = QStringLiteral("Leer");
    m.FFreetext2Content = QString();
    m.FFreetext3Caption = QStringLiteral("Nur Leerzeichen");
    m.FFreetext3Content = QStringLiteral("  \n ");
    m.FFreetext15Caption = QStringLiteral("Protokoll");
    m.FFreetext15Content = QString(qsizetype(20) * 1024, QLatin1Char('x'));
    const QList<TMeetingDetailRow> rows = MeetingDetails::Rows(m);
    QList<TMeetingDetailRow> free;
    for (const TMeetingDetailRow& r : rows)
        if (r.Highlighted)
            free.append(r);
    ASSERT_EQ(free.size(), 2);
    EXPECT_EQ(free[0], (TMeetingDetailRow{"Hinweis", "<b>fett</b> & <script>x</script>", true}));
    // Free text 15 follows free text 1, so the rows keep the numbering of the texts.
    EXPECT_EQ(free[1].Caption, "Protokoll");
    EXPECT_EQ(free[1].Value.size(), 20 * 1024);
    // After the place, before the sync rows.
    EXPECT_EQ(rows.indexOf(free[0]), Captions(rows).indexOf("Sitzungsort") + 1);
    EXPECT_EQ(Captions(rows).last(), "Synchronisierungsstatus");
}

// ---- tree and notes (real core) ----

class MeetingViewCore : public ::testing::Test {
protected:
    // One logged-in core serves every test of the suite. The application object is created before
    // it, and the fixed clock makes Now() return the same time throughout.
    static void SetUpTestSuite() {
        App();
        FCore = new TLoggedInCore(TLoggedInCoreOptions().ProgramCore().FixedClock());
    }
    static void TearDownTestSuite() {
        delete FCore;
        FCore = nullptr;
    }
    // Each test starts from empty data, because the core outlives single tests.
    void SetUp() override { FCore->ClearData(); }

    TBaseSystem& Core() { return FCore->Core(); }
    // Records are written through this database directly, while notes go through the core's
    // SaveNote.
    TDBData& DB() { return FCore->SideDB(); }

    void StoreMeeting(const TMeeting& AMeeting) { DB().SaveMeeting(AMeeting); }
    TAgendaItem StoreItem(const QString& AID, const QString& AName, const QString& ANumber, bool APublic, int AOrder) {
        TAgendaItem a = TestRecords::AgendaItem(AID, QStringLiteral("M1"), AName, ANumber);
        // FRestricted 0 marks a public item; restricted items land in the "Nichtöffentlich" group
        // of the tree.
        a.FRestricted = APublic ? 0 : 1;
        a.FOrderinmeeting = AOrder;
        DB().SaveAgendaItem(a);
        return a;
    }
    void StoreItemDocument(const QString& AID, const QString& AItemID, const QString& AName) {
        // The document's parent item is AItemID and its meeting is "M1"; all other fields are
        // fixed.
        DB().SaveAgendaItemDocument(TAgendaItemDocument::Create(
            AID, AName, QStringLiteral("1"), QStringLiteral("M1"), AItemID, TDateTime::EncodeDate(2024, 5, 1),
            QStringLiteral(".pdf"), QStringLiteral("d") + AID, 1, TDateTime(), TDateTime(), TSyncState::ssSuccessful));
    }
    void StoreMeetingDocument(const QString& AID, const QString& AName) {
        DB().SaveMeetingDocument(TMeetingDocument::Create(AID, AName, QStringLiteral("1"), QStringLiteral("M1"), 0,
                                                          QStringLiteral(".pdf"), QStringLiteral("m") + AID,
                                                          TDateTime(), TDateTime(), TSyncState::ssSuccessful));
    }
    // Each note a minute after the previous one (the object's notes are ordered by creation).
    void StoreNote(const QString& AID, const QString& AObjectID, TObjectType AType, const QString& AText) {
        // gtest builds a new fixture for each test, so the count restarts at 0. The first note of
        // a test is created at Now() plus one minute, the second at plus two, and so on.
        const TDateTime created = FCore->Now().AddMinutes(++FNoteCount);
        Core().SaveNote(TNote::Create(AID, QStringLiteral("Notiz ") + AID, AObjectID, AType, QStringLiteral("1"),
                                      created, created, AText, false));
    }

    static TLoggedInCore* FCore;
    int FNoteCount = 0;
};
// Set in SetUpTestSuite and cleared in TearDownTestSuite.
TLoggedInCore* MeetingViewCore::FCore = nullptr;

// found starts as true each time, so the test shows that Lines sets it to false both for the "-1"
// ID and for an ID with no stored meeting. In both cases the only line is the header "Keine
// Sitzung".
TEST_F(MeetingViewCore, NoMeetingAndVanishedMeeting) {
    bool found = true;
    EXPECT_EQ(LineTexts(MeetingTree::Lines(Core(), "-1", &found)), QStringList{"# Keine Sitzung"});
    EXPECT_FALSE(found);
    found = true;
    EXPECT_EQ(LineTexts(MeetingTree::Lines(Core(), "gone", &found)), QStringList{"# Keine Sitzung"});
    EXPECT_FALSE(found);
}

TEST_F(MeetingViewCore, GroupsFollowThePartOrderWithCountsAndMarkers) {
    StoreMeeting(Meeting(1, At(17, 0), At(19, 0), 1, At(19, 30), TDateTime()));
    StoreItem("A1", "Eröffnung", "1", true, 1);
    StoreItem("A2", "Haushalt\n2025", "2", true, 2);
    StoreItem("N1", "Grundstücke", "3", false, 3);
    StoreItemDocument("D1", "A2", "Plan");
    StoreNote("X1", "A1", TObjectType::otAgendaItem, "merken");

    bool found = false;
    // The tree starts with the meeting data group and a compact "name, date" meeting line. Each
    // part group header carries its item count, and a name containing a line break is kept as it
    // is.
    const QList<TListViewLine> lines = MeetingTree::Lines(Core(), "M1", &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(LineTexts(lines), (QStringList{"# Sitzungsdaten", "Rat, 10.05.2024", "# Öffentlich (2)", "Eröffnung",
                                             "Haushalt\n2025", "# Nichtöffentlich (1)", "Grundstücke"}));
    EXPECT_EQ(lines[1].Identity.ObjectType, TObjectType::otMeeting);
    EXPECT_TRUE(lines[1].Compact);
    // A1 has a note, so its second image is the note marker; A2 has its own document, which shows
    // in the third image.
    EXPECT_EQ(lines[3].Image2Index, ListIcons::Note); // note marker
    EXPECT_EQ(lines[3].Image3Index, -1);
    EXPECT_EQ(lines[4].Image2Index, -1);
    EXPECT_EQ(lines[4].Image3Index, ListIcons::LinkedDocuments); // own document

    // The non-public part starts first: its group comes first as well.
    StoreMeeting(Meeting(1, At(19, 0), TDateTime(), 1, At(16, 0), TDateTime()));
    // Saving M1 again replaces the stored meeting. With the non-public part now starting at 16:00,
    // its group moves first. Lines also works without the found pointer.
    EXPECT_EQ(LineTexts(MeetingTree::Lines(Core(), "M1")),
              (QStringList{"# Sitzungsdaten", "Rat, 10.05.2024", "# Nichtöffentlich (1)", "Grundstücke",
                           "# Öffentlich (2)", "Eröffnung", "Haushalt\n2025"}));
}

TEST_F(MeetingViewCore, OnlyNonPublicPartListsOnlyItsGroup) {
    // With no public part and only restricted items, no public group header appears.
    StoreMeeting(Meeting(0, TDateTime(), TDateTime(), 1, At(16, 0), TDateTime()));
    StoreItem("N1", "Personal", "1", false, 1);
    StoreItem("N2", "Verträge", "2", false, 2);
    EXPECT_EQ(LineTexts(MeetingTree::Lines(Core(), "M1")),
              (QStringList{"# Sitzungsdaten", "Rat, 10.05.2024", "# Nichtöffentlich (2)", "Personal", "Verträge"}));
}

TEST_F(MeetingViewCore, SubObjectsDocumentsThenLinkedPersonalDocuments) {
    StoreMeeting(Meeting(1, At(17, 0), TDateTime(), 0, TDateTime(), TDateTime()));
    StoreItem("A1", "Eröffnung", "1", true, 1);
    StoreItemDocument("D1", "A1", "Vorlage");
    StoreMeetingDocument("MD1", "Einladung");
    TUserDocument u = TUserDocument::Create("U1", "Eigene Notizen", ".pdf", "u1", FCore->Now(), FCore->Now(),
                                            TDateTime::EncodeDate(2090, 1, 1), false, QString());
    DB().SaveUserDocument(u);
    Core().AddUserDocumentLink("U1", "A1", TObjectType::otAgendaItem);

    // An agenda item's sub-objects are its documents followed by the personal documents linked to
    // it. A meeting's sub-objects are only its meeting documents, not its agenda items or their
    // documents.
    TDataObjectList items;
    MeetingTree::SubObjects(Core(), "A1", TObjectType::otAgendaItem, items);
    ASSERT_EQ(items.size(), 2u);
    // dynamic_cast checks the concrete object class of each entry.
    EXPECT_NE(dynamic_cast<TAgendaItemDocumentObject*>(items[0].get()), nullptr);
    EXPECT_EQ(dynamic_cast<TUserDocumentObject*>(items[1].get())->FData.FID, "U1");

    TDataObjectList meetingItems;
    MeetingTree::SubObjects(Core(), "M1", TObjectType::otMeeting, meetingItems);
    ASSERT_EQ(meetingItems.size(), 1u);
    EXPECT_EQ(dynamic_cast<TMeetingDocumentObject*>(meetingItems[0].get())->FData.FID, "MD1");
}

// Each row maps a tree line to the object a new personal document gets linked to; the third and
// fourth fields are the parent. Meetings and agenda items are their own target. A document under a
// parent links to that parent, with the parent fields reset to "-1" and otNONE. A personal
// document without a parent, a web document and an empty line give no target.
TEST(MeetingTree, LinkTargetTable) {
    const QString no = QStringLiteral("-1");
    struct Case {
        TBaseObject Line;
        TBaseObject Target;
    };
    const Case cases[] = {
        {{"M1", TObjectType::otMeeting, no, TObjectType::otNONE},
         {"M1", TObjectType::otMeeting, no, TObjectType::otNONE}},
        {{"A1", TObjectType::otAgendaItem, no, TObjectType::otNONE},
         {"A1", TObjectType::otAgendaItem, no, TObjectType::otNONE}},
        {{"D1", TObjectType::otAgendaItemDocument, "A1", TObjectType::otAgendaItem},
         {"A1", TObjectType::otAgendaItem, no, TObjectType::otNONE}},
        {{"MD1", TObjectType::otMeetingDocument, "M1", TObjectType::otMeeting},
         {"M1", TObjectType::otMeeting, no, TObjectType::otNONE}},
        {{"U1", TObjectType::otUserDocument, "A1", TObjectType::otAgendaItem},
         {"A1", TObjectType::otAgendaItem, no, TObjectType::otNONE}},
        {{"U1", TObjectType::otUserDocument, no, TObjectType::otNONE},
         {no, TObjectType::otNONE, no, TObjectType::otNONE}},
        {{"W1", TObjectType::otWebDocument, no, TObjectType::otNONE},
         {no, TObjectType::otNONE, no, TObjectType::otNONE}},
        {{no, TObjectType::otNONE, no, TObjectType::otNONE}, {no, TObjectType::otNONE, no, TObjectType::otNONE}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeetingTree::LinkTarget(c.Line), c.Target) << c.Line.ObjectID.toStdString();
}

TEST_F(MeetingViewCore, PreparedNoteIsStoredOnlyWithText) {
    // Refresh with an empty note ID and no stored note prepares an unsaved note named after the
    // object. Its title has no counter, and there is nothing to step to.
    TMeetingNoteEditor editor(Core());
    editor.Refresh("A1", TObjectType::otAgendaItem, QString(), "1", "Eröffnung");
    EXPECT_FALSE(editor.Stored());
    EXPECT_EQ(editor.Note().FName, "Eröffnung");
    EXPECT_EQ(editor.Title(), "Notiz");
    EXPECT_FALSE(editor.PrevNextVisible());

    // Empty or blank text: nothing stored.
    EXPECT_FALSE(editor.Save(QString(), "Eröffnung"));
    EXPECT_FALSE(editor.Save(" \n\t", "Anderer Name"));
    TNoteList notes;
    Core().GetNoteListByObject(notes, "A1", TObjectType::otAgendaItem);
    EXPECT_TRUE(notes.isEmpty());

    // Text: stored under the note's ID; an empty name keeps the stored name.
    const QString id = editor.Note().FID;
    EXPECT_TRUE(editor.Save("Wortmeldung", QString()));
    Core().GetNoteListByObject(notes, "A1", TObjectType::otAgendaItem);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].FID, id);
    EXPECT_EQ(notes[0].FName, "Eröffnung");
    EXPECT_EQ(notes[0].FNote, "Wortmeldung");
    EXPECT_TRUE(editor.Stored());
    // Unchanged: nothing to do.
    EXPECT_FALSE(editor.Save("Wortmeldung", "Eröffnung"));
    // A name change alone is stored.
    EXPECT_TRUE(editor.Save("Wortmeldung", "Frage"));
    // The name change is written under the same ID.
    EXPECT_EQ(Core().GetNoteById(id).FName, "Frage");

    // Clearing the text deletes it; the editor prepares a new one.
    EXPECT_TRUE(editor.Save("   ", "Frage"));
    notes.clear();
    Core().GetNoteListByObject(notes, "A1", TObjectType::otAgendaItem);
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_FALSE(editor.Stored());
    // The newly prepared note gets a fresh ID.
    EXPECT_NE(editor.Note().FID, id);
}

TEST_F(MeetingViewCore, ThreeNotesWrapAround) {
    // StoreNote spaces the three notes one minute apart, so the list is in creation order N1, N2,
    // N3.
    StoreNote("N1", "A1", TObjectType::otAgendaItem, "eins");
    StoreNote("N2", "A1", TObjectType::otAgendaItem, "zwei");
    StoreNote("N3", "A1", TObjectType::otAgendaItem, "drei");
    TNoteList notes;
    Core().GetNoteListByObject(notes, "A1", TObjectType::otAgendaItem);
    ASSERT_EQ(notes.size(), 3);

    TMeetingNoteEditor editor(Core());
    editor.Refresh("A1", TObjectType::otAgendaItem, notes[2].FID, "1", "x");
    // The title shows position and count of the open note.
    EXPECT_EQ(editor.Title(), "Notiz 3/3");
    EXPECT_TRUE(editor.PrevNextVisible());
    // Passing the note's current text and name changes nothing, so only the step happens. Next
    // from the last note wraps to the first, and Previous from the first wraps to the last.
    editor.Next(editor.Note().FNote, editor.Note().FName);
    EXPECT_EQ(editor.Title(), "Notiz 1/3");
    EXPECT_EQ(editor.Note().FID, notes[0].FID);
    editor.Previous(editor.Note().FNote, editor.Note().FName);
    EXPECT_EQ(editor.Title(), "Notiz 3/3");
    editor.Previous(editor.Note().FNote, editor.Note().FName);
    EXPECT_EQ(editor.Title(), "Notiz 2/3");

    // Stepping saves what was typed first.
    EXPECT_TRUE(editor.Next("zwei, geändert", editor.Note().FName));
    // The typed text is saved under N2's ID before the editor moves on to the third note.
    EXPECT_EQ(Core().GetNoteById(notes[1].FID).FNote, "zwei, geändert");
    EXPECT_EQ(editor.Title(), "Notiz 3/3");

    // An unknown note ID falls back to the first.
    editor.Refresh("A1", TObjectType::otAgendaItem, "unbekannt", "1", "x");
    EXPECT_EQ(editor.Title(), "Notiz 1/3");
}

// About 1 MiB of text with umlauts, markup characters and line breaks must come back unchanged.
TEST_F(MeetingViewCore, LargeNoteRoundTrip) {
    TMeetingNoteEditor editor(Core());
    editor.Refresh("M1", TObjectType::otMeeting, QString(), "1", "Rat 10.05.2024");
    QString text;
    text.reserve(qsizetype(1024) * 1024);
    // Lines are appended until the size reaches 1024 * 1024 characters, so the text ends up
    // slightly longer than that.
    while (text.size() < qsizetype(1024) * 1024)
        text += QStringLiteral("Zeile mit Umlauten äöü ß und Zeichen <>&\"\n");
    EXPECT_TRUE(editor.Save(text, QString()));
    // A second editor reads the note back from storage. Refresh with an empty note ID opens the
    // object's stored note once one exists, unlike the empty case in
    // PreparedNoteIsStoredOnlyWithText.
    TMeetingNoteEditor again(Core());
    again.Refresh("M1", TObjectType::otMeeting, QString(), "1", "x");
    EXPECT_EQ(again.Note().FNote, text);
}

// What the meeting view's plan reads of each object type: name, meeting, client and a note's object.
TEST_F(MeetingViewCore, ObjectRecordsForThePlan) {
    StoreMeeting(Meeting(1, At(17, 0), TDateTime(), 0, TDateTime(), TDateTime()));
    StoreItem("A1", "Eröffnung", "1", true, 1);
    StoreItemDocument("D1", "A1", "Vorlage");
    StoreMeetingDocument("MD1", "Einladung");
    DB().SaveWebDocument(TestRecords::WebDocument("W1", "Satzung", "F1"));
    DB().SaveUserDocument(TUserDocument::Create("U1", "Eigene Notizen", ".pdf", "u1", FCore->Now(), FCore->Now(),
                                                TDateTime::EncodeDate(2090, 1, 1), false, QString()));
    StoreNote("X1", "A1", TObjectType::otAgendaItem, "merken");

    // ReadMeetingObject fills ID, type, name, meeting and client according to the type. Meetings,
    // web documents and notes have an empty meeting ID, a personal document has an empty client
    // ID, and a note's name comes from StoreNote's "Notiz " prefix.
    const struct {
        const char* ID;
        TObjectType Type;
        const char* Name;
        const char* MeetingID;
        const char* ClientID;
    } cases[] = {
        {"M1", TObjectType::otMeeting, "Rat", "", "1"},
        {"A1", TObjectType::otAgendaItem, "Eröffnung", "M1", "1"},
        {"D1", TObjectType::otAgendaItemDocument, "Vorlage", "M1", "1"},
        {"MD1", TObjectType::otMeetingDocument, "Einladung", "M1", "1"},
        {"W1", TObjectType::otWebDocument, "Satzung", "", "1"},
        {"U1", TObjectType::otUserDocument, "Eigene Notizen", "", ""},
        {"X1", TObjectType::otNote, "Notiz X1", "", "1"},
    };
    for (const auto& c : cases) {
        const TMeetingObjectFacts f = ReadMeetingObject(Core(), c.ID, c.Type);
        EXPECT_TRUE(f.Exists) << c.ID;
        EXPECT_EQ(f.ID, c.ID);
        EXPECT_EQ(f.Type, c.Type) << c.ID;
        EXPECT_EQ(f.Name, c.Name) << c.ID;
        EXPECT_EQ(f.MeetingID, c.MeetingID) << c.ID;
        EXPECT_EQ(f.ClientID, c.ClientID) << c.ID;
    }
    // Only a meeting carries a date, so the date is checked once outside the table.
    EXPECT_EQ(ReadMeetingObject(Core(), "M1", TObjectType::otMeeting).MeetingDate, TDateTime::EncodeDate(2024, 5, 10));
    const TMeetingObjectFacts note = ReadMeetingObject(Core(), "X1", TObjectType::otNote);
    // A note's facts also name the object it belongs to.
    EXPECT_EQ(note.NoteObjectID, "A1");
    EXPECT_EQ(note.NoteObjectType, TObjectType::otAgendaItem);

    // Gone, or asked under another type: not there, nothing read.
    for (const auto& [id, type] :
         {std::pair{"A9", TObjectType::otAgendaItem}, {"A1", TObjectType::otMeeting}, {"X9", TObjectType::otNote}}) {
        const TMeetingObjectFacts f = ReadMeetingObject(Core(), id, type);
        EXPECT_FALSE(f.Exists) << id;
        EXPECT_TRUE(f.Name.isEmpty()) << id;
    }
}
