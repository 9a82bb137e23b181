// Server data: reads with their conditions and orders, filters, saves, deletes, sync state.
#include "DatabaseTestSupport.h"

namespace {
// Builds a meeting for client c1 and committee g1 by default. It fills the fields the tests
// compare: the name, a public start time of 18:30, the caption and content of free text 7, and a
// snapshot date.
TMeeting Meeting(const QString& AID, TDateTime ADate, const QString& ACommittee = QStringLiteral("g1"),
                 TMeetingState AState = TMeetingState::msEinladung, const QString& AClient = QStringLiteral("c1")) {
    TMeeting m;
    m.FID = AID;
    m.FName = QStringLiteral("Sitzung ") + AID;
    m.FClientID = AClient;
    m.FMeetingDate = ADate;
    m.FMeetingstate = AState;
    m.FCommitteeID = ACommittee;
    m.FPublicstarttime = TDateTime::EncodeTime(18, 30, 0);
    m.FFreetext7Caption = QStringLiteral("Ort");
    m.FFreetext7Content = QStringLiteral("Rathaus");
    m.FSnapdatetime = DT(2021, 3, 1, 8, 0, 0);
    return m;
}

// Builds an agenda item named "TOP " + numbering. Restricted defaults to 0, and the item gets a
// default internal file name.
TAgendaItem Item(const QString& AID, const QString& AMeeting, const QString& ANumbering, int ARestricted = 0,
                 const QString& AFile = QStringLiteral("c1\\m1\\ai\\ai1")) {
    TAgendaItem a;
    a.FID = AID;
    a.FName = QStringLiteral("TOP ") + ANumbering;
    a.FClientID = QStringLiteral("c1");
    a.FMeetingID = AMeeting;
    a.FNumbering = ANumbering;
    a.FRestricted = ARestricted;
    a.FInternalFilename = AFile;
    return a;
}

// Keeps the list order, so comparing the result checks the sort order.
QStringList Numberings(const TAgendaItemList& AList) {
    QStringList n;
    for (const TAgendaItem& a : AList)
        n << a.FNumbering;
    return n;
}

// Works for any list whose rows have an FID.
QStringList IDs(const auto& AList) {
    QStringList ids;
    for (const auto& r : AList)
        ids << r.FID;
    return ids;
}
} // namespace

TEST_F(DatabaseTest, MeetingRoundTripKeepsEveryField) {
    TMeeting m = Meeting(QStringLiteral("m1"), DT(2021, 3, 15));
    m.FNonepublicPart = 1;
    m.FExpirationdate = DT(2090, 1, 1);
    m.FLastSync = DT(2021, 7, 1, 12, 0, 5);
    m.FSyncState = TSyncState::ssIncomplete;
    m.FFreetext15Content = QStringLiteral("letzter");
    FDB->SaveMeeting(m);
    // The second save replaces the row. A duplicate would make GetMeetingById raise
    // EObject_MoreThanOneWithID_Error.
    FDB->SaveMeeting(m); // replaces, no duplicate
    const TMeeting r = FDB->GetMeetingById(QStringLiteral("m1"));
    EXPECT_EQ(r.FName, m.FName);
    EXPECT_EQ(r.FMeetingDate, m.FMeetingDate);
    // Only the time part of the public start time is compared.
    EXPECT_EQ(r.FPublicstarttime.Time(), QTime(18, 30));
    EXPECT_EQ(r.FNonepublicPart, 1);
    EXPECT_EQ(r.FFreetext7Caption, QStringLiteral("Ort"));
    EXPECT_EQ(r.FFreetext7Content, QStringLiteral("Rathaus"));
    EXPECT_EQ(r.FFreetext15Content, QStringLiteral("letzter"));
    EXPECT_EQ(r.FLastSync, m.FLastSync);
    EXPECT_EQ(r.FSyncState, TSyncState::ssIncomplete);
    EXPECT_EQ(r.FExpirationdate, m.FExpirationdate);

    // The raw inserts bypass SaveClient, so two rows share the ID 'd', and the single-row read
    // raises EObject_MoreThanOneWithID_Error.
    FDB->ExecuteSQL(QStringLiteral("insert into client(id, name) values('d', 'x')"));
    FDB->ExecuteSQL(QStringLiteral("insert into client(id, name) values('d', 'y')"));
    EXPECT_THROW(FDB->GetClientById(QStringLiteral("d")), EObject_MoreThanOneWithID_Error);
    try {
        // The quoted ID matches nothing, and the not-found message names the object kind,
        // "Sitzung".
        FDB->GetMeetingById(QStringLiteral("x' or '1'='1"));
        FAIL();
    } catch (const EObject_NotFoundByID_Error& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Sitzung"))) << e.Message().toStdString();
    }
}

TEST_F(DatabaseTest, AgendaItemsSortByNumberingAndVisibility) {
    // Each pair holds a numbering and a restricted value for the items a0 to a4, in that order.
    const std::pair<const char*, int> items[] = {{"10", 1}, {"9", 2}, {"9.1", 0}, {"1.2.3", 1}, {"1.2", 2}};
    for (int i = 0; i < 5; ++i)
        FDB->SaveAgendaItem(
            Item(QStringLiteral("a%1").arg(i), QStringLiteral("m1"), QLatin1String(items[i].first), items[i].second));
    FDB->SaveAgendaItem(Item(QStringLiteral("other"), QStringLiteral("m2"), QStringLiteral("1")));
    TAgendaItemList list;
    FDB->GetAgendaItemListByMeetingID(list, QStringLiteral("m1"));
    // Numberings are compared part by part as numbers: 9 comes before 10, and 1.2 before 1.2.3.
    // The item of meeting m2 is left out.
    EXPECT_EQ(Numberings(list), (QStringList{"1.2", "1.2.3", "9", "9.1", "10"}));

    // restricted: a0=1, a1=2, a2=0, a3=1, a4=2 — an item with 2 is in neither visibility.
    FDB->GetAgendaItemListByMeetingIDAndVisibility(list, QStringLiteral("m1"), true);
    EXPECT_EQ(IDs(list), (QStringList{"a2"}));
    FDB->GetAgendaItemListByMeetingIDAndVisibility(list, QStringLiteral("m1"), false);
    EXPECT_EQ(IDs(list), (QStringList{"a3", "a0"})); // 1.2.3 before 10
}

TEST(DatabaseComparers, AgendaItemNumbering) {
    struct Case {
        const char* left;
        const char* right;
        int expected;
    } cases[] = {{"1", "1.0", 0}, {"2", "10", -1}, {"1.10", "1.9", 1}, {"1.2", "1.2.3", -1},
                 {"3", "3", 0},   {"a", "1", 1},   {"1.a", "1.b", -1}, {"", "1", -1}};
    for (const Case& c : cases) {
        TAgendaItem l, r;
        l.FNumbering = QLatin1String(c.left);
        r.FNumbering = QLatin1String(c.right);
        const int result = ComparerAgendaItemByNumbering(l, r);
        // (result > 0) - (result < 0) turns any int into -1, 0 or 1. Each case is also checked
        // with its sides swapped, so the two results must be opposite.
        EXPECT_EQ((result > 0) - (result < 0), c.expected) << c.left << " vs " << c.right;
        const int reverse = ComparerAgendaItemByNumbering(r, l);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.expected) << c.right << " vs " << c.left;
    }
}

TEST_F(DatabaseTest, MeetingListsByClientDateRangeAndFilter) {
    FDB->SaveMeeting(
        Meeting(QStringLiteral("m1"), DT(2021, 1, 10), QStringLiteral("g1"), TMeetingState::msNiederschrift));
    FDB->SaveMeeting(Meeting(QStringLiteral("m2"), DT(2021, 2, 10), QStringLiteral("g2")));
    FDB->SaveMeeting(Meeting(QStringLiteral("m3"), DT(2021, 3, 10), QStringLiteral("g1")));
    FDB->SaveMeeting(Meeting(QStringLiteral("m4"), DT(2021, 2, 20), QStringLiteral("g1"), TMeetingState::msEinladung,
                             QStringLiteral("c2")));
    TMeetingList list;
    // Meetings of client c1 come back by date ascending. An empty client ID returns the meetings
    // of all clients, 4 in total.
    FDB->GetMeetingList(list, QStringLiteral("c1"));
    EXPECT_EQ(IDs(list), (QStringList{"m1", "m2", "m3"}));
    FDB->GetMeetingList(list, QString());
    EXPECT_EQ(list.size(), 4);

    TFilterSettings filter;
    // The range 1 Feb to 10 Mar includes m3, dated 10 Mar, and leaves out m1 (10 Jan). With true
    // the order is descending: m3, m4, m2. With false it is ascending, and client c1 also drops
    // m4.
    FDB->GetMeetingListByDateRange(list, DT(2021, 2, 1), DT(2021, 3, 10), filter, QString(), true);
    EXPECT_EQ(IDs(list), (QStringList{"m3", "m4", "m2"}));
    FDB->GetMeetingListByDateRange(list, DT(2021, 2, 1), DT(2021, 3, 10), filter, QStringLiteral("c1"), false);
    EXPECT_EQ(IDs(list), (QStringList{"m2", "m3"}));
    // A start after the end raises EAssertionFailed before the list is touched, so the two entries
    // of the previous call remain.
    EXPECT_THROW(FDB->GetMeetingListByDateRange(list, DT(2021, 3, 1), DT(2021, 2, 1), filter, QString(), false),
                 EAssertionFailed);
    EXPECT_EQ(list.size(), 2); // untouched

    struct Case {
        const char* name;
        std::function<void(TFilterSettings&)> set;
        QStringList expected;
    } cases[] = {
        {"all committees", [](TFilterSettings& f) { f.FilterByCommitteeID = true; }, {"m1", "m2", "m3"}},
        {"committee list",
         [](TFilterSettings& f) {
             f.FilterByCommitteeID = true;
             // IDs in the list must be in double quotes and preceded by a comma. The same list
             // with g1 unquoted matches nothing.
             f.CommitteeIDList = QStringLiteral(",\"g2\"");
         },
         {"m2"}},
        {"quotes required",
         [](TFilterSettings& f) {
             f.FilterByCommitteeID = true;
             f.CommitteeIDList = QStringLiteral(",g1");
         },
         {}},
        {"state", [](TFilterSettings& f) { f.MeetingState = TMeetingState::msNiederschrift; }, {"m1"}},
        {"date range",
         [](TFilterSettings& f) {
             // A date range from 10 Feb to 1 Mar keeps m2, which is dated exactly on the start
             // day.
             f.FilterByMeetingDate = true;
             f.MeetingsDateRange.ByRelativeTimerange = false;
             f.MeetingsDateRange.DtFrom = DT(2021, 2, 10);
             f.MeetingsDateRange.DtUntil = DT(2021, 3, 1);
         },
         {"m2"}},
        {"content", [](TFilterSettings& f) { f.HideMeetingsWithoutContent = true; }, {"m2"}},
    };
    // m1 has only an item without content, m2 a meeting document with content.
    FDB->SaveAgendaItem(
        Item(QStringLiteral("a1"), QStringLiteral("m1"), QStringLiteral("1"), 0, QStringLiteral("404")));
    // Meeting m2 gets a document with an internal file name. m3 has neither items nor documents,
    // so the content filter drops it as well.
    TMeetingDocument doc;
    doc.FID = QStringLiteral("d1");
    doc.FMeetingID = QStringLiteral("m2");
    doc.FInternalFilename = QStringLiteral("c1\\m2\\docmd1");
    FDB->SaveMeetingDocument(doc);
    for (const Case& c : cases) {
        // Every case starts from default settings and a freshly read list, since ApplyFilter
        // changes the list in place and would otherwise stack filters.
        TFilterSettings f;
        c.set(f);
        FDB->GetMeetingList(list, QStringLiteral("c1"));
        FDB->ApplyFilter(list, f);
        EXPECT_EQ(IDs(list), c.expected) << c.name;
    }
}

TEST_F(DatabaseTest, MeetingsWithLinkedUserDocuments) {
    for (const char* id : {"m1", "m2", "m3", "m4", "m5"})
        FDB->SaveMeeting(Meeting(QLatin1String(id), DT(2021, 1, 1)));
    FDB->SaveMeeting(Meeting(QStringLiteral("m6"), DT(2021, 1, 1), QStringLiteral("g1"), TMeetingState::msEinladung,
                             QStringLiteral("c2")));
    FDB->SaveAgendaItem(Item(QStringLiteral("a3"), QStringLiteral("m3"), QStringLiteral("1")));
    TMeetingDocument md;
    md.FID = QStringLiteral("md2");
    md.FMeetingID = QStringLiteral("m2");
    FDB->SaveMeetingDocument(md);
    TAgendaItemDocument ad;
    ad.FID = QStringLiteral("ad4");
    ad.FMeetingID = QStringLiteral("m4");
    FDB->SaveAgendaItemDocument(ad);
    const auto link = [&](const char* object, TObjectType type, bool deleted = false) {
        FDB->SaveUserDocumentLink(
            TUserDocumentLink::Create(QStringLiteral("u1"), QLatin1String(object), type, DT(2021, 1, 1), deleted));
    };
    // A link to the meeting itself, to a meeting document, to an agenda item, or to an agenda item
    // document each brings in the meeting it belongs to.
    link("m1", TObjectType::otMeeting);
    link("md2", TObjectType::otMeetingDocument);
    link("a3", TObjectType::otAgendaItem);
    link("ad4", TObjectType::otAgendaItemDocument);
    // The link marked deleted does not count, so m5 is missing.
    link("m5", TObjectType::otMeeting, true);
    link("m6", TObjectType::otMeeting);
    TMeetingList list;
    FDB->GetMeetingListWithUserDocuments(list, TFilterSettings(), QStringLiteral("c1"));
    EXPECT_EQ(IDs(list).join(','), QStringLiteral("m1,m2,m3,m4"));
    // Without a client ID, m6 of client c2 is included too: 5 meetings.
    FDB->GetMeetingListWithUserDocuments(list, TFilterSettings(), QString());
    EXPECT_EQ(list.size(), 5);
}

TEST_F(DatabaseTest, WebFoldersIgnoreTheClientAndDocumentsFollowFolders) {
    FDB->SaveWebFolder(TWebFolder::Create(QStringLiteral("f1"), QStringLiteral("A"), QStringLiteral("c1"),
                                          QStringLiteral("-1"), true, DT(2021, 1, 1)));
    FDB->SaveWebFolder(TWebFolder::Create(QStringLiteral("f2"), QStringLiteral("B"), QStringLiteral("c2"),
                                          QStringLiteral("f1"), false, DT(2021, 1, 1)));
    TWebFolderList folders;
    // The client is ignored here: f2 belongs to c2 yet appears in the list for c1.
    FDB->GetWebFolderList(folders, QStringLiteral("c1"));
    QStringList ids = IDs(folders);
    ids.sort(); // ordered by the stored (encrypted) name, so in no meaningful order
    EXPECT_EQ(ids, (QStringList{"f1", "f2"}));
    // f1 is found by its position among the IDs. The protected flag and the decrypted name come
    // back as saved.
    const TWebFolder& f1 = folders[IDs(folders).indexOf(QStringLiteral("f1"))];
    EXPECT_TRUE(f1.FIsProtected);
    EXPECT_EQ(f1.FName, QStringLiteral("A"));
    // Returns the folders whose base is f1, which is f2, again regardless of client.
    FDB->GetWebFolderListByBaseID(folders, QStringLiteral("c1"), QStringLiteral("f1"));
    EXPECT_EQ(IDs(folders), (QStringList{"f2"}));

    // w1 to w3 differ in the fourth argument, a date of 1 to 3 January, and in the client: w3
    // belongs to c2.
    for (int i = 1; i <= 3; ++i)
        FDB->SaveWebDocument(TWebDocument::Create(QStringLiteral("w%1").arg(i), QStringLiteral("Dok"),
                                                  i == 3 ? QStringLiteral("c2") : QStringLiteral("c1"), DT(2021, 1, i),
                                                  QStringLiteral(".pdf"), QString(), DT(2021, 1, 1), DT(2021, 1, 1),
                                                  QStringLiteral("Beschreibung"), QStringLiteral("f1")));
    TWebDocumentList docs;
    // Unlike the folder list, documents are filtered by client, so w3 is missing. They are ordered
    // by that varying date, newest first.
    FDB->GetWebDocumentListByWebFolderID(docs, QStringLiteral("f1"), QStringLiteral("c1"));
    EXPECT_EQ(IDs(docs), (QStringList{"w2", "w1"}));
    EXPECT_EQ(docs[0].FDescription, QStringLiteral("Beschreibung"));
    FDB->GetWebDocumentList(docs, QString());
    EXPECT_EQ(IDs(docs), (QStringList{"w3", "w2", "w1"}));
}

TEST_F(DatabaseTest, DirectoryListsAndRankedPersons) {
    // Only the ID and the surname differ between the persons.
    const auto person = [&](const char* id, const char* surname) {
        FDB->SavePerson(TPerson::Create(QLatin1String(id), QStringLiteral("Anzeige"), QStringLiteral("Vor"),
                                        QLatin1String(surname), {}, {}, {}, QStringLiteral("Stadt"), {}, {},
                                        QStringLiteral("a@b.de"), {}, {}, {}, {}, {}, {}, {}));
    };
    person("p1", "Zander");
    person("p2", "Maier");
    person("p3", "Albers");
    person("p4", "Berg");
    person("p5", "Außen");
    FDB->SaveCommittee(TCommittee::Create(QStringLiteral("g1"), QStringLiteral("Rat"), QStringLiteral("c1"), {},
                                          QStringLiteral("p1"), QStringLiteral("p2"), QString(), QString()));
    FDB->SaveCommittee(TCommittee::Create(QStringLiteral("g2"), QStringLiteral("Ausschuss"), QStringLiteral("c1"), {},
                                          {}, {}, {}, {}));
    for (const char* p : {"p1", "p2", "p3", "p4"})
        FDB->SavePersonCommitteeLink(TPersonCommitteeLink::Create(QLatin1String(p), QStringLiteral("g1"),
                                                                  QStringLiteral("f1"), QStringLiteral("x1")));
    // Saving the same link again replaces it, so p1 appears once and the link count below is 4.
    FDB->SavePersonCommitteeLink(TPersonCommitteeLink::Create(QStringLiteral("p1"), QStringLiteral("g1"),
                                                              QStringLiteral("f1"), QStringLiteral("x1")));
    TPersonList persons;
    FDB->GetPersonListByCommitteeID(persons, QStringLiteral("g1"));
    // p1 and p2, named in the committee record, come first although their surnames sort last. p3
    // and p4 follow in surname order.
    EXPECT_EQ(IDs(persons), (QStringList{"p1", "p2", "p3", "p4"}));
    EXPECT_EQ(persons[0].FEmail1, QStringLiteral("a@b.de"));
    // The quoted ID is bound as a value, and the list ends up empty.
    FDB->GetPersonListByCommitteeID(persons, QStringLiteral("g1' or '1'='1"));
    EXPECT_TRUE(persons.isEmpty());

    TCommitteeList committees;
    FDB->GetCommitteeList(committees, QStringLiteral("c1"), false);
    EXPECT_EQ(IDs(committees), (QStringList{"g2", "g1"}));
    // With true, g2 drops out and only g1 remains.
    FDB->GetCommitteeList(committees, QStringLiteral("c1"), true);
    EXPECT_EQ(IDs(committees), (QStringList{"g1"}));

    FDB->SaveFunction(
        TFunction::Create(QStringLiteral("f1"), QStringLiteral("Vorsitz"), QStringLiteral("c1"), {}, {}, {}));
    FDB->SaveParty(TParty::Create(QStringLiteral("x1"), QStringLiteral("Partei"), QStringLiteral("c1"), {},
                                  QStringLiteral("p4"), {}, {}, {}));
    FDB->SavePersonPartyLink(TPersonPartyLink::Create(QStringLiteral("p3"), QStringLiteral("x1")));
    FDB->SavePersonPartyLink(TPersonPartyLink::Create(QStringLiteral("p4"), QStringLiteral("x1")));
    FDB->GetPersonListByPartyID(persons, QStringLiteral("x1"));
    // p4, named in the party record, comes before p3.
    EXPECT_EQ(IDs(persons), (QStringList{"p4", "p3"}));

    QString function, party;
    // The function and party IDs are read from the committee link of p2 in g1. p5 has no link, so
    // both come back empty.
    FDB->GetPersonLinkIDsByCommitteeID(function, party, QStringLiteral("p2"), QStringLiteral("g1"));
    EXPECT_EQ(function, QStringLiteral("f1"));
    EXPECT_EQ(party, QStringLiteral("x1"));
    FDB->GetPersonLinkIDsByCommitteeID(function, party, QStringLiteral("p5"), QStringLiteral("g1"));
    EXPECT_TRUE(function.isEmpty() && party.isEmpty());

    TPersonCommitteeLinkList links;
    FDB->GetPersonCommitteeLinkListByCommitteeID(links, QStringLiteral("g1"));
    EXPECT_EQ(links.size(), 4);
    // A link is deleted by person and committee, which leaves 3 of the 4.
    FDB->DeletePersonCommitteeLink(QStringLiteral("p1"), QStringLiteral("g1"));
    FDB->GetPersonCommitteeLinkList(links);
    EXPECT_EQ(links.size(), 3);
    FDB->GetPersonList(persons, QString());
    // The full person list is sorted by surname, so Albers comes first.
    EXPECT_EQ(persons.first().FSurname, QStringLiteral("Albers"));
}

TEST_F(DatabaseTest, DeletesKeepUserDataAndRemoveWordMappings) {
    FDB->SaveClient(TClient::Create(QStringLiteral("c1"), QStringLiteral("Stadt")));
    FDB->SaveMeeting(Meeting(QStringLiteral("m1"), DT(2021, 1, 1)));
    FDB->SaveAgendaItem(Item(QStringLiteral("a1"), QStringLiteral("m1"), QStringLiteral("1")));
    FDB->SaveWebFolder(TWebFolder::Create(QStringLiteral("f1"), QStringLiteral("A"), QStringLiteral("c1"),
                                          QStringLiteral("-1"), false, DT(2021, 1, 1)));
    FDB->SaveNote(TNote::Create(QStringLiteral("N1"), QStringLiteral("Notiz"), QStringLiteral("m1"),
                                TObjectType::otMeeting, QStringLiteral("c1"), DT(2021, 1, 1), DT(2021, 1, 1),
                                QStringLiteral("Text"), false));
    // Two mapping rows for the ID m1 that differ only in object type.
    FDB->ExecuteSQL(QStringLiteral("insert into wordobjectmapping(objectid, wordid, objecttype) values('m1', 1, 3)"));
    FDB->ExecuteSQL(QStringLiteral("insert into wordobjectmapping(objectid, wordid, objecttype) values('m1', 1, 9)"));
    EXPECT_TRUE(FDB->ObjectExists(QStringLiteral("a1"), TObjectType::otAgendaItem));
    // Deleting the client also removes its meetings and agenda items, but keeps the note. The web
    // folder row also survives (count 1), although ObjectExists reports false for it.
    FDB->DeleteClient(QStringLiteral("c1"), true);
    EXPECT_FALSE(FDB->ObjectExists(QStringLiteral("c1"), TObjectType::otClient));
    EXPECT_FALSE(FDB->ObjectExists(QStringLiteral("m1"), TObjectType::otMeeting));
    EXPECT_FALSE(FDB->ObjectExists(QStringLiteral("a1"), TObjectType::otAgendaItem));
    EXPECT_TRUE(FDB->ObjectExists(QStringLiteral("N1"), TObjectType::otNote));
    EXPECT_FALSE(FDB->ObjectExists(QStringLiteral("f1"), TObjectType::otWebFolder)); // not asked for this type
    EXPECT_EQ(Count(QStringLiteral("select count(*) from webfolder")), 1);

    // Deleting a meeting by its ID removes its own mappings (not those of a note with the same ID).
    FDB->SaveMeeting(Meeting(QStringLiteral("m1"), DT(2021, 1, 1)));
    // Only the mapping row with the meeting's type is removed. The other row for the same ID
    // stays.
    FDB->DeleteMeeting(QStringLiteral("m1"), false);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from wordobjectmapping where objecttype = 3")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from wordobjectmapping where objecttype = 9")), 1);
}

TEST_F(DatabaseTest, DeleteAllServerDataKeepsUserDataAndMeta) {
    FDB->SaveMeeting(Meeting(QStringLiteral("m1"), DT(2021, 1, 1)));
    FDB->SavePerson(
        TPerson::Create(QStringLiteral("p1"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}));
    FDB->SaveUnreadItem(TUnreadItem::Create(QStringLiteral("m1"), TObjectType::otMeeting, QStringLiteral("x"),
                                            QStringLiteral("c1"), QStringLiteral("U"), DT(2021, 1, 1), false));
    FDB->SaveUserFolder(TUserFolder::Create(QStringLiteral("F"), QStringLiteral("K"), QStringLiteral("-1"),
                                            TObjectType::otNONE, DT(2021, 1, 1), DT(2021, 1, 1), false));
    FDB->ExecuteSQL(QStringLiteral("insert into wordobjectmapping(objectid, wordid, objecttype) values('m1', 1, 3)"));
    FDB->ExecuteSQL(QStringLiteral("insert into wordobjectmapping(objectid, wordid, objecttype) values('F', 2, 11)"));
    // Meetings, persons and unread items are emptied. The user folder, its own word mapping and
    // the meta version remain, while the mapping of meeting m1 is gone.
    FDB->DeleteAllDataWithoutUserData();
    for (const char* table : {"meeting", "person", "unreaditem"})
        EXPECT_EQ(Count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0) << table;
    EXPECT_EQ(Count(QStringLiteral("select count(*) from userfolder")), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from wordobjectmapping")), 1);
    EXPECT_EQ(FDB->GetMetaVersion(), 36);
}

TEST_F(DatabaseTest, SyncStateAndForcedResync) {
    FDB->SaveMeeting(Meeting(QStringLiteral("m1"), DT(2021, 1, 1)));
    FDB->SaveAgendaItem(Item(QStringLiteral("a1"), QStringLiteral("m1"), QStringLiteral("1")));
    // Sets both the state and the last-sync time of the agenda item.
    FDB->SetSyncState(QStringLiteral("a1"), TObjectType::otAgendaItem, TSyncState::ssSuccessful,
                      DT(2021, 5, 1, 9, 0, 0));
    TAgendaItem a = FDB->GetAgendaItemById(QStringLiteral("a1"));
    EXPECT_EQ(a.FSyncState, TSyncState::ssSuccessful);
    EXPECT_EQ(a.FLastSync, DT(2021, 5, 1, 9, 0, 0));
    try {
        // A type that SetSyncState does not handle raises "Ungültiger Objekttyp".
        FDB->SetSyncState(QStringLiteral("a1"), TObjectType::otNote, TSyncState::ssSuccessful, DT(2021, 1, 1));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ungültiger Objekttyp"));
    }
    FDB->ForceResync();
    // ForceResync writes the plain date text "1900-01-01" rather than the UTC form used for dates
    // elsewhere, and it sets meetings and agenda items to incomplete.
    EXPECT_EQ(RawText(QStringLiteral("select lastsync from meeting")), QStringLiteral("1900-01-01"));
    const TMeeting m = FDB->GetMeetingById(QStringLiteral("m1"));
    // Only the date is compared, because the plain date is read as UTC midnight and its local hour
    // differs.
    EXPECT_EQ(m.FLastSync.Date(), QDate(1900, 1, 1));
    EXPECT_EQ(m.FSyncState, TSyncState::ssIncomplete);
    EXPECT_EQ(FDB->GetAgendaItemById(QStringLiteral("a1")).FSyncState, TSyncState::ssIncomplete);
}

TEST_F(DatabaseTest, PersonLinkListsByIDListOnlyThatID) {
    FDB->SavePersonFunctionLink(TPersonFunctionLink::Create(QStringLiteral("p2"), QStringLiteral("f1")));
    FDB->SavePersonFunctionLink(TPersonFunctionLink::Create(QStringLiteral("p1"), QStringLiteral("f2")));
    FDB->SavePersonPartyLink(TPersonPartyLink::Create(QStringLiteral("p2"), QStringLiteral("x1")));
    FDB->SavePersonPartyLink(TPersonPartyLink::Create(QStringLiteral("p1"), QStringLiteral("x2")));
    FDB->SavePersonCommitteeLink(TPersonCommitteeLink::Create(QStringLiteral("p2"), QStringLiteral("g1"),
                                                              QStringLiteral("f1"), QStringLiteral("x1")));
    FDB->SavePersonCommitteeLink(TPersonCommitteeLink::Create(QStringLiteral("p1"), QStringLiteral("g2"),
                                                              QStringLiteral("f2"), QStringLiteral("x2")));
    const auto persons = [](const auto& AList) {
        QStringList ids;
        for (const auto& l : AList)
            ids << l.FPersonID;
        return ids.join(QLatin1Char(','));
    };
    TPersonFunctionLinkList functions;
    TPersonPartyLinkList parties;
    TPersonCommitteeLinkList committees;
    FDB->GetPersonFunctionLinkList(functions);
    FDB->GetPersonPartyLinkList(parties);
    FDB->GetPersonCommitteeLinkList(committees);
    // Each full list returns p1 before p2, although p2's links were saved first.
    EXPECT_EQ(persons(functions) + persons(parties) + persons(committees), QStringLiteral("p1,p2p1,p2p1,p2"));
    FDB->GetPersonFunctionLinkListByFunctionID(functions, QStringLiteral("f1"));
    FDB->GetPersonPartyLinkListByPartyID(parties, QStringLiteral("x1"));
    FDB->GetPersonCommitteeLinkListByCommitteeID(committees, QStringLiteral("g1"));
    EXPECT_EQ(persons(functions) + persons(parties) + persons(committees), QStringLiteral("p2p2p2"));
    // An ID the caller never set selects nothing, not every link.
    FDB->GetPersonFunctionLinkListByFunctionID(functions, QString());
    FDB->GetPersonPartyLinkListByPartyID(parties, QString());
    FDB->GetPersonCommitteeLinkListByCommitteeID(committees, QString());
    EXPECT_TRUE(functions.isEmpty() && parties.isEmpty() && committees.isEmpty());
}
