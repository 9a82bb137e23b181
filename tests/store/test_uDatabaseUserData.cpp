// User data: notes, personal folders and documents, links, PDF versions, unread markers.
#include "DatabaseTestSupport.h"
#include "uSupport.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {
QStringList IDs(const auto& AList) {
    QStringList ids;
    for (const auto& r : AList)
        ids << r.FID;
    return ids;
}

// For the lists that have no order of their own.
QStringList SortedIDs(const auto& AList) {
    QStringList ids = IDs(AList);
    ids.sort();
    return ids;
}

TUserDocument Doc(const char* AID, bool ADeleted = false, TDateTime AChanged = DT(2021, 1, 1)) {
    return TUserDocument::Create(QLatin1String(AID), QStringLiteral("Dokument ") + QLatin1String(AID),
                                 QStringLiteral(".pdf"), GetUserDocumentFilename(QLatin1String(AID)), DT(2020, 1, 1),
                                 AChanged, DT(2090, 1, 1), ADeleted, QStringLiteral("Beschreibung"));
}

TUserFolder Folder(const char* AID, TObjectType AType = TObjectType::otNONE, TDateTime AChanged = DT(2021, 1, 1),
                   bool ADeleted = false) {
    return TUserFolder::Create(QLatin1String(AID), QStringLiteral("Kategorie"), QStringLiteral("-1"), AType,
                               DT(2020, 1, 1), AChanged, ADeleted);
}
} // namespace

TEST_F(DatabaseTest, NotesAreSoftDeletedWithTheirTextWiped) {
    const TNote note = TNote::Create(QStringLiteral("N1"), QStringLiteral("Titel"), QStringLiteral("m1"),
                                     TObjectType::otMeeting, QStringLiteral("c1"), DT(2021, 1, 1, 9, 0, 0),
                                     DT(2021, 1, 2, 9, 0, 0), QStringLiteral("Geheimer Text"), false);
    FDB->SaveNote(note);
    FDB->SaveNote(TNote::Create(QStringLiteral("N2"), QStringLiteral("B"), QStringLiteral("m1"), TObjectType::otMeeting,
                                QStringLiteral("c2"), DT(2021, 1, 3), DT(2021, 1, 3), QString(), false));
    EXPECT_NE(RawText(QStringLiteral("select note from note where id = 'N1'")), QStringLiteral("Geheimer Text"));
    TNoteList notes;
    FDB->GetNoteListByObject(notes, QStringLiteral("m1"), TObjectType::otMeeting);
    EXPECT_EQ(IDs(notes), (QStringList{"N1", "N2"}));
    FDB->ExecuteSQL(QStringLiteral("insert into wordobjectmapping(objectid, wordid, objecttype) values('N1', 1, 9)"));

    FDB->DeleteNote(QStringLiteral("N1"));
    const TNote deleted = FDB->GetNoteById(QStringLiteral("N1"));
    EXPECT_TRUE(deleted.FIsDeleted);
    EXPECT_EQ(deleted.FNote, QString());
    EXPECT_EQ(deleted.FName, QStringLiteral("Titel"));
    EXPECT_EQ(deleted.FLastChangeDateTime, note.FLastChangeDateTime);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from wordobjectmapping")), 0);
    FDB->GetNoteListByObject(notes, QStringLiteral("m1"), TObjectType::otMeeting);
    EXPECT_EQ(IDs(notes), (QStringList{"N2"}));

    FDB->GetNoteList(notes, QStringLiteral("c1"), false);
    EXPECT_EQ(IDs(notes), (QStringList{"N1"}));
    FDB->GetNoteList(notes, QStringLiteral("c1"), true);
    EXPECT_TRUE(notes.isEmpty());
    FDB->GetNoteList(notes, QString(), true);
    EXPECT_EQ(IDs(notes), (QStringList{"N2"}));

    TNote empty = note;
    empty.FID.clear();
    EXPECT_THROW(FDB->SaveNote(empty), EAssertionFailed);
}

// A stop between a record and its word file must not leave the record without the file: the next sync
// finds the record unchanged and would not write the words again. So a word file that cannot be written
// keeps the record from being stored.
TEST_F(DatabaseTest, NotesAndDocumentsAreStoredOnlyWithTheirWordFiles) {
    const TNote note =
        TNote::Create(QStringLiteral("N1"), QStringLiteral("Titel"), QStringLiteral("m1"), TObjectType::otMeeting,
                      QStringLiteral("c1"), DT(2021, 1, 1), DT(2021, 1, 2), QStringLiteral("Haushaltsrede"), false);
    const TUserDocument doc = Doc("D1");
    struct TCase {
        const char* What;
        QString WordFile;
        std::function<void()> Save;
        std::function<qint64()> Stored;
    };
    const TCase cases[] = {
        {"note", QStringLiteral("nN1.wl"), [&] { FDB->SaveNote(note); },
         [&] { return Count(QStringLiteral("select count(*) from note where id = 'N1'")); }},
        {"personal document", GetUserDocumentFilename(QStringLiteral("D1")) + QStringLiteral(".wl"),
         [&] { FDB->SaveUserDocument(doc, TDBData::TWordFile::Write); },
         [&] { return Count(QStringLiteral("select count(*) from userdocument where id = 'D1'")); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const QString path = InternalNameToDiskPath(FDB->GetInstanceDir(), c.WordFile);
        ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file goes: the file cannot be written
        EXPECT_ANY_THROW(c.Save());
        EXPECT_EQ(c.Stored(), 0);
        ASSERT_TRUE(QDir(path).removeRecursively());
        c.Save();
        EXPECT_EQ(c.Stored(), 1);
        EXPECT_TRUE(QFileInfo(path).isFile());
    }
}

TEST_F(DatabaseTest, DocumentConditionsSeparateLinkAndDocumentDeletion) {
    FDB->SaveUserDocument(Doc("live"));
    FDB->SaveUserDocument(Doc("deadlink"));
    FDB->SaveUserDocument(Doc("deaddoc", true));
    FDB->SaveUserDocument(Doc("other"));
    FDB->SaveUserDocument(Doc("free"));
    const auto link = [&](const char* doc, const char* object, TObjectType type, bool deleted) {
        FDB->SaveUserDocumentLink(
            TUserDocumentLink::Create(QLatin1String(doc), QLatin1String(object), type, DT(2021, 1, 1), deleted));
    };
    link("live", "m1", TObjectType::otMeeting, false);
    link("deadlink", "m1", TObjectType::otMeeting, true);
    link("deaddoc", "m1", TObjectType::otMeeting, false);
    link("other", "m2", TObjectType::otMeeting, false);
    link("other", "m1", TObjectType::otAgendaItem, false);
    TUserDocumentList docs;
    FDB->GetUserDocumentListByObject(docs, QStringLiteral("m1"), TObjectType::otMeeting, true);
    EXPECT_EQ(IDs(docs), (QStringList{"live"}));
    FDB->GetUserDocumentListByObject(docs, QStringLiteral("m1"), TObjectType::otMeeting, false);
    EXPECT_EQ(SortedIDs(docs), (QStringList{"deaddoc", "deadlink", "live"}));
    FDB->GetUserDocumentListByObject(docs, QStringLiteral("-1"), TObjectType::otMeeting, true);
    EXPECT_EQ(SortedIDs(docs), (QStringList{"live", "other"}));
    FDB->GetUserDocumentListWithoutFolder(docs);
    EXPECT_EQ(SortedIDs(docs), (QStringList{"deadlink", "free"}));

    // Memberships: the membership's and the document's deletion are separate conditions too.
    FDB->SaveUserFolder(Folder("F1"));
    FDB->SaveUserFolderUserDocument(
        TUserFolderUserDocument::Create(QStringLiteral("F1"), QStringLiteral("live"), DT(2021, 1, 1), false));
    FDB->SaveUserFolderUserDocument(
        TUserFolderUserDocument::Create(QStringLiteral("F1"), QStringLiteral("deaddoc"), DT(2021, 1, 1), false));
    FDB->SaveUserFolderUserDocument(
        TUserFolderUserDocument::Create(QStringLiteral("F1"), QStringLiteral("free"), DT(2021, 1, 1), true));
    FDB->GetUserDocumentListByUserFolderID(docs, QStringLiteral("F1"), TObjectType::otNONE, true);
    EXPECT_EQ(IDs(docs), (QStringList{"live"}));
    FDB->GetUserDocumentListByUserFolderID(docs, QStringLiteral("F1"), TObjectType::otNONE, false);
    EXPECT_EQ(docs.size(), 3);
    FDB->GetUserDocumentListWithoutFolder(docs);
    EXPECT_EQ(SortedIDs(docs), (QStringList{"deadlink", "free"}));
    const TUserDocument read = FDB->GetUserDocumentById(QStringLiteral("live"));
    EXPECT_EQ(read.FDescription, QStringLiteral("Beschreibung"));
    EXPECT_EQ(read.FExpirationDate, DT(2090, 1, 1));
}

TEST_F(DatabaseTest, DocumentsOfAMeetingAndItsSubObjects) {
    TAgendaItem item;
    item.FID = QStringLiteral("a1");
    item.FMeetingID = QStringLiteral("m1");
    FDB->SaveAgendaItem(item);
    TMeetingDocument md;
    md.FID = QStringLiteral("md1");
    md.FMeetingID = QStringLiteral("m1");
    FDB->SaveMeetingDocument(md);
    TAgendaItemDocument ad;
    ad.FID = QStringLiteral("ad1");
    ad.FMeetingID = QStringLiteral("m1");
    FDB->SaveAgendaItemDocument(ad);
    const std::tuple<const char*, const char*, TObjectType, bool> links[] = {
        {"d1", "m1", TObjectType::otMeeting, false},          {"d2", "a1", TObjectType::otAgendaItem, false},
        {"d3", "md1", TObjectType::otMeetingDocument, false}, {"d4", "ad1", TObjectType::otAgendaItemDocument, false},
        {"d5", "m1", TObjectType::otMeeting, true},           {"d6", "a1", TObjectType::otMeetingDocument, false},
        {"d7", "m2", TObjectType::otMeeting, false},          {"d8", "N", TObjectType::otNote, false}};
    for (const auto& [doc, object, type, deleted] : links) {
        FDB->SaveUserDocument(Doc(doc));
        FDB->SaveUserDocumentLink(
            TUserDocumentLink::Create(QLatin1String(doc), QLatin1String(object), type, DT(2021, 1, 1), deleted));
    }
    TUserDocumentList docs;
    FDB->GetUserDocumentListByMeetingAndSubObjects(docs, QStringLiteral("m1"));
    EXPECT_EQ(SortedIDs(docs), (QStringList{"d1", "d2", "d3", "d4"}));
    FDB->GetUserDocumentListByMeetingAndSubObjects(docs, QStringLiteral("-1"));
    EXPECT_EQ(SortedIDs(docs), (QStringList{"d1", "d2", "d3", "d4", "d6", "d7"}));
}

TEST_F(DatabaseTest, FoldersAndDocumentsAreSoftDeletedWithMembershipsAndLinks) {
    FDB->SaveUserFolder(Folder("F1"));
    FDB->SaveUserFolder(Folder("F2"));
    FDB->SaveUserDocument(Doc("D1"));
    FDB->SaveUserFolderUserDocument(
        TUserFolderUserDocument::Create(QStringLiteral("F1"), QStringLiteral("D1"), DT(2021, 1, 1), false));
    FDB->SaveUserFolderUserDocument(
        TUserFolderUserDocument::Create(QStringLiteral("F2"), QStringLiteral("D1"), DT(2021, 1, 1), false));
    FDB->SaveUserDocumentLink(TUserDocumentLink::Create(QStringLiteral("D1"), QStringLiteral("m1"),
                                                        TObjectType::otMeeting, DT(2021, 1, 1), false));

    FDB->DeleteUserFolder(QStringLiteral("F1"), DT(2021, 6, 1, 10, 0, 0));
    const TUserFolder f1 = FDB->GetUserFolderById(QStringLiteral("F1"));
    EXPECT_TRUE(f1.FIsDeleted);
    EXPECT_EQ(f1.FLastChangeDateTime, DT(2021, 6, 1, 10, 0, 0));
    TUserFolderList folders;
    FDB->GetUserFolderList(folders, true);
    EXPECT_EQ(IDs(folders), (QStringList{"F2"}));
    FDB->GetUserFolderListByUserDocumentID(folders, QStringLiteral("D1"), true);
    EXPECT_EQ(IDs(folders), (QStringList{"F2"}));

    // The membership condition, not the folder's: a deleted folder with a live membership is listed.
    FDB->SaveUserFolderUserDocument(
        TUserFolderUserDocument::Create(QStringLiteral("F1"), QStringLiteral("D1"), DT(2021, 7, 1), false));
    FDB->GetUserFolderListByUserDocumentID(folders, QStringLiteral("D1"), true);
    EXPECT_EQ(SortedIDs(folders), (QStringList{"F1", "F2"}));

    FDB->RemoveUserDocumentFromUserFolder(QStringLiteral("D1"), QStringLiteral("F2"), DT(2021, 8, 1));
    TUserFolderUserDocumentList members;
    FDB->GetUserFolderUserDocumentList(members, true);
    ASSERT_EQ(members.size(), 1);
    EXPECT_EQ(members[0].FFolderID, QStringLiteral("F1"));

    FDB->DeleteUserDocument(QStringLiteral("D1"), DT(2021, 9, 1));
    EXPECT_TRUE(FDB->GetUserDocumentById(QStringLiteral("D1")).FIsDeleted);
    FDB->GetUserFolderUserDocumentList(members, true);
    EXPECT_TRUE(members.isEmpty());
    TUserDocumentLinkList links;
    FDB->GetUserDocumentLinkListByUserDocumentID(links, QStringLiteral("D1"), false);
    ASSERT_EQ(links.size(), 1);
    EXPECT_TRUE(links[0].FIsDeleted);
    EXPECT_EQ(links[0].FLastChangeDateTime, DT(2021, 9, 1));
    FDB->GetUserDocumentLinkList(links, true);
    EXPECT_TRUE(links.isEmpty());

    FDB->SaveUserDocumentLink(TUserDocumentLink::Create(QStringLiteral("D1"), QStringLiteral("m1"),
                                                        TObjectType::otMeeting, DT(2021, 10, 1), false));
    FDB->RemoveUserDocumentLink(QStringLiteral("D1"), QStringLiteral("m1"), TObjectType::otMeeting, DT(2021, 11, 1));
    FDB->GetUserDocumentLinkList(links, false);
    ASSERT_EQ(links.size(), 1);
    EXPECT_TRUE(links[0].FIsDeleted);
}

TEST_F(DatabaseTest, PostboxCleanupMovesMembershipsToTheNewestOtherPostbox) {
    FDB->SaveUserFolder(Folder("P_old", TObjectType::otPostbox, DT(2021, 1, 1)));
    FDB->SaveUserFolder(Folder("P_mid", TObjectType::otPostbox, DT(2021, 2, 1)));
    FDB->SaveUserFolder(Folder("P_new", TObjectType::otPostbox, DT(2021, 3, 1)));
    FDB->SaveUserFolder(Folder("K", TObjectType::otNONE, DT(2022, 1, 1)));
    for (const char* doc : {"D1", "D2"})
        FDB->SaveUserFolderUserDocument(
            TUserFolderUserDocument::Create(QStringLiteral("P_new"), QLatin1String(doc), DT(2021, 1, 1), false));
    // The newest postbox itself is removed: its documents go to the newest remaining one.
    FDB->DeleteAndCleanupPostboxFolder(QStringLiteral("P_new"));
    EXPECT_FALSE(FDB->ObjectExists(QStringLiteral("P_new"), TObjectType::otUserFolder));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from userfolderuserdocument where folderid = 'P_mid'")), 2);

    FDB->DeleteAndCleanupPostboxFolder(QStringLiteral("P_old"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from userfolderuserdocument where folderid = 'P_mid'")), 2);
    // The last postbox: its memberships become deleted instead of pointing at nothing.
    FDB->DeleteAndCleanupPostboxFolder(QStringLiteral("P_mid"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from userfolderuserdocument where isdeleted = 1")), 2);
    // An ordinary folder is not removed by it.
    FDB->DeleteAndCleanupPostboxFolder(QStringLiteral("K"));
    EXPECT_TRUE(FDB->ObjectExists(QStringLiteral("K"), TObjectType::otUserFolder));

    TUserDocumentList docs;
    FDB->SaveUserFolder(Folder("P", TObjectType::otPostbox));
    for (const auto& [doc, changed] : {std::pair{"D1", DT(2021, 1, 1)}, std::pair{"D2", DT(2021, 5, 1)}}) {
        FDB->SaveUserDocument(Doc(doc, false, changed));
        FDB->SaveUserFolderUserDocument(
            TUserFolderUserDocument::Create(QStringLiteral("P"), QLatin1String(doc), DT(2021, 1, 1), false));
    }
    FDB->GetUserDocumentListByUserFolderID(docs, QStringLiteral("P"), TObjectType::otPostbox, true);
    EXPECT_EQ(IDs(docs), (QStringList{"D2", "D1"}));
}

TEST_F(DatabaseTest, PDFVersionsIncludeTheBaseObjectNewestFirst) {
    TAgendaItem item;
    item.FID = QStringLiteral("a1");
    item.FInternalFilename = QStringLiteral("c1\\m1\\ai\\aia1");
    item.FSnapdatetime = DT(2021, 2, 1);
    FDB->SaveAgendaItem(item);
    TPDFVersionList list;
    FDB->GetPDFVersionListIncludingBaseObject(list, QStringLiteral("a1"), TObjectType::otAgendaItem, true);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].FID, QStringLiteral("-1"));
    EXPECT_EQ(list[0].FFileExtension, QStringLiteral(".pdf"));
    EXPECT_EQ(list[0].FInternalFilename, item.FInternalFilename);

    const auto version = [&](const char* id, TDateTime changed) {
        FDB->SavePDFVersion(TPDFVersion::Create(QLatin1String(id), QStringLiteral("a1"), TObjectType::otAgendaItem,
                                                GetPDFVersionFilename(QLatin1String(id)), changed, changed, false,
                                                QString()));
    };
    version("V1", DT(2021, 3, 1));
    version("V0", DT(2021, 1, 1));
    version("V2", DT(2021, 4, 1));
    FDB->DeletePDFVersion(QStringLiteral("V2"), DT(2021, 5, 1));
    FDB->GetPDFVersionListIncludingBaseObject(list, QStringLiteral("a1"), TObjectType::otAgendaItem, true);
    EXPECT_EQ(IDs(list), (QStringList{"V1", "-1", "V0"}));
    EXPECT_EQ(FDB->GetLastPDFVersionByObject(QStringLiteral("a1"), TObjectType::otAgendaItem).FID,
              QStringLiteral("V1"));
    FDB->GetPDFVersionListIncludingBaseObject(list, QStringLiteral("a1"), TObjectType::otAgendaItem, false);
    EXPECT_EQ(IDs(list), (QStringList{"V2", "V1", "-1", "V0"}));
    FDB->GetPDFVersionList(list, false);
    EXPECT_EQ(IDs(list), (QStringList{"V0", "V1", "V2"}));
    EXPECT_EQ(FDB->GetPDFVersion(QStringLiteral("V2")).FFileExtension, QStringLiteral(".pdf"));
    EXPECT_THROW(FDB->GetPDFVersion(QStringLiteral("nix")), EObject_NotFound_Error);
    EXPECT_THROW(FDB->GetPDFVersionListIncludingBaseObject(list, QStringLiteral("a9"), TObjectType::otAgendaItem, true),
                 EObject_NotFoundByID_Error);

    try {
        FDB->GetLastPDFVersionByObject(QStringLiteral("N7"), TObjectType::otNote);
        FAIL();
    } catch (const EObject_NotFound_Error& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("PDFVersion:Notiz:N7"))) << e.Message().toStdString();
    }
    TPDFVersion noID;
    EXPECT_THROW(FDB->SavePDFVersion(noID), EAssertionFailed);
}

TEST_F(DatabaseTest, PDFVersionBaseEntryTakesTheObjectsOwnFileAndTimes) {
    FDB->SaveWebDocument(TWebDocument::Create(QStringLiteral("w1"), QStringLiteral("Satzung"), QStringLiteral("c1"),
                                              DT(2021, 1, 1), QStringLiteral(".docx"), QStringLiteral("c1\\docw1"),
                                              DT(2021, 1, 1), DT(2021, 2, 3), QString(), QStringLiteral("-1")));
    FDB->SaveUserDocument(TUserDocument::Create(QStringLiteral("U1"), QString(), QStringLiteral(".xlsx"),
                                                GetUserDocumentFilename(QStringLiteral("U1")), DT(2020, 5, 1),
                                                DT(2021, 6, 1), DT(2090, 1, 1), false, QString()));
    struct Case {
        const char* id;
        TObjectType type;
        const char* file;
        const char* extension;
        TDateTime created, changed;
    } cases[] = {{"w1", TObjectType::otWebDocument, "c1\\docw1", ".docx", DT(2021, 2, 3), DT(2021, 2, 3)},
                 {"U1", TObjectType::otUserDocument, "docs\\usrdocU1", ".xlsx", DT(2020, 5, 1), DT(2021, 6, 1)}};
    for (const Case& c : cases) {
        const TPDFVersion base = FDB->GetLastPDFVersionByObject(QLatin1String(c.id), c.type);
        EXPECT_EQ(base.FID, QStringLiteral("-1")) << c.id;
        EXPECT_EQ(base.FObjectID, QLatin1String(c.id));
        EXPECT_EQ(base.FObjectType, c.type);
        EXPECT_EQ(base.FInternalFilename, QLatin1String(c.file));
        EXPECT_EQ(base.FFileExtension, QLatin1String(c.extension));
        EXPECT_EQ(base.FCreationDateTime, c.created) << c.id;
        EXPECT_EQ(base.FLastChangeDateTime, c.changed) << c.id;
    }
}

TEST_F(DatabaseTest, UnreadMarkers) {
    TMeeting m;
    m.FID = QStringLiteral("m1");
    m.FCommitteeName = QStringLiteral("Rat");
    FDB->SaveMeeting(m);
    TAgendaItem a;
    a.FID = QStringLiteral("a1");
    FDB->SaveAgendaItem(a);
    const auto marker = [&](const char* id, TObjectType type, TDateTime at, const char* client = "c1") {
        FDB->SaveUnreadItem(TUnreadItem::Create(QLatin1String(id), type, QStringLiteral("Name ") + QLatin1String(id),
                                                QLatin1String(client), QStringLiteral("U"), at, true));
    };
    marker("m1", TObjectType::otMeeting, DT(2021, 1, 1));
    marker("a1", TObjectType::otAgendaItem, DT(2021, 1, 3));
    marker("w1", TObjectType::otWebDocument, DT(2021, 1, 2));
    marker("m9", TObjectType::otMeeting, DT(2021, 1, 4)); // meeting not stored
    marker("a1", TObjectType::otMeeting, DT(2021, 1, 5), "c2");

    TUnreadItemList list;
    FDB->GetUnreadItemList(list, QStringLiteral("c1"), true, true);
    EXPECT_EQ(IDs(list), (QStringList{"m9", "a1", "w1", "m1"})); // saved markers are unread
    EXPECT_EQ(list[1].FName, QStringLiteral("Name a1"));
    EXPECT_FALSE(list[1].FIsRead);
    FDB->GetUnreadItemList(list, QStringLiteral("c1"), true, false);
    EXPECT_EQ(IDs(list), (QStringList{"m1", "a1"}));
    EXPECT_EQ(list[0].FObjectType, TObjectType::otMeeting);
    EXPECT_EQ(list[0].FName, QStringLiteral("Name m1")); // the marker's own columns, not the meeting's

    EXPECT_TRUE(FDB->MarkUnreadItemAsRead(QStringLiteral("a1"), TObjectType::otAgendaItem));
    EXPECT_FALSE(FDB->MarkUnreadItemAsRead(QStringLiteral("a1"), TObjectType::otAgendaItem));
    EXPECT_FALSE(FDB->MarkUnreadItemAsRead(QStringLiteral("zz"), TObjectType::otAgendaItem));
    FDB->GetUnreadItemList(list, QStringLiteral("c1"), true, false);
    EXPECT_EQ(IDs(list), (QStringList{"m1"}));
    FDB->GetUnreadItemList(list, QString(), false, true);
    EXPECT_EQ(list.size(), 5);
    marker("a1", TObjectType::otAgendaItem, DT(2021, 1, 6)); // changed again: unread again
    FDB->GetUnreadItemList(list, QStringLiteral("c1"), true, false);
    EXPECT_EQ(IDs(list), (QStringList{"m1", "a1"}));
    FDB->DeleteUnreadItem(QStringLiteral("a1"), TObjectType::otAgendaItem);
    FDB->GetUnreadItemList(list, QString(), false, true);
    EXPECT_EQ(list.size(), 4);
}
