// The synchronisation run against the demo server over loopback HTTP: the mirrored data on disk, the
// server checks, failures, cancellation and the user-data rules.

#include "uSyncTestFixture.h"

#include "uSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <thread>

namespace {

// Each call returns a fresh upper-case UUID without braces, so locally made notes, documents,
// folders and PDF versions get IDs that cannot collide with each other or with the server's sample
// data.
QString NewID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// Every call takes a new snapshot of the server state, so calls made after a sync see that sync's
// uploads; if "lists" or the named list is absent, the result is an empty array.
QJsonArray ServerList(TDemoServerProcess& AServer, const QString& AName) {
    return AServer.State().value(QStringLiteral("lists")).toObject().value(AName).toArray();
}

// Identical values collapse in the set, so sizes taken from it count distinct IDs. Rows lacking
// the column all add the same empty string.
QSet<QString> IDsOf(const QJsonArray& ARows, const QString& AColumn = QStringLiteral("id")) {
    QSet<QString> ids;
    for (const auto& row : ARows)
        ids.insert(row.toObject().value(AColumn).toString());
    return ids;
}

// The names "404" and "498" are treated as not being a file, and every other name counts as one;
// the missing-content test expects an agenda item whose content the server withheld to store
// "404".
bool IsFile(const QString& AInternalName) {
    return AInternalName != QLatin1String("404") && AInternalName != QLatin1String("498");
}

// Plain bytes the server delivers for a content request.
QByteArray ServerBytes(TDemoServerProcess& AServer, const std::function<void(TdmOzkRest&, QIODevice&)>& AGet) {
    // Each call builds its own REST client with default certificate settings and no proxy. The
    // reference bytes therefore come straight from the server and not from the sync run under
    // test.
    TRestOptions options;
    options.Certificates = TCertificateSettings();
    TdmOzkRest rest(AServer.BaseUrl(), AServer.User(), AServer.Password(), TProxySettings(), TestCipher(), options);
    // The lambda writes the requested content into this in-memory buffer; data() returns
    // everything written, whatever the current position.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    AGet(rest, buffer);
    return buffer.data();
}

// This is the folder where the tests expect no "temp*" left-overs after a run, complete or
// stopped.
QString TempFolder() { return GetTempDir(); }

// A single demo server process serves every test of this suite. It starts once in SetUpTestSuite
// and is deleted in TearDownTestSuite; SetUp resets it before each test.
class SyncThreadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Few meetings keep every run short; the user data and unread marks are the regular sample data.
        TDemoServerOptions options;
        options.Scale = QStringLiteral("6,2,1,3000");
        // The fixture owns this raw pointer, and TearDownTestSuite deletes it and clears it.
        FServer = new TDemoServerProcess(options);
    }
    static void TearDownTestSuite() {
        delete FServer;
        FServer = nullptr;
    }
    // The reset runs before every test, so each test starts from the same server data. Tests that
    // need a scenario call SetScenarios or AddScenario after this point.
    void SetUp() override { FServer->Reset(); }
    static TDemoServerProcess* FServer;
};
TDemoServerProcess* SyncThreadTest::FServer = nullptr;

// A local personal document with content, as the user would add it.
TUserDocument AddLocalUserDocument(TSyncTestInstance& AInstance, const QByteArray& AContent) {
    // The content is encrypted straight from memory into the instance folder under the document's
    // internal name, so no plain copy ever touches the disk. The record saved afterwards uses that
    // same internal name, which is also the name Decrypted later takes to read the file.
    const QString id = NewID();
    const QString internalName = GetUserDocumentFilename(id);
    const QString path = AInstance.DiskPath(internalName);
    // The parent folder of the target path is created before the encrypted file is written into
    // it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QBuffer plain;
    plain.setData(AContent);
    plain.open(QIODevice::ReadOnly);
    TestCipher().EncryptStreamToFile(internalName, plain, path);
    const TDateTime now = TDateTime::Now().WithoutMilliseconds();
    TUserDocument document =
        TUserDocument::Create(id, QStringLiteral("Eigenes Dokument"), QStringLiteral(".txt"), internalName, now, now,
                              TDateTime::EncodeDate(2090, 1, 1), false, QStringLiteral("Beschreibung"));
    // Saving the record is what makes the next Sync see this document as local user data to
    // upload.
    AInstance.Data().SaveUserDocument(document);
    return document;
}

} // namespace

TEST_F(SyncThreadTest, FreshInstanceMirrorsTheServerOnDisk) {
    TSyncTestInstance local(*FServer);
    // User data made locally before the first run travels to the server.
    const TDateTime now = TDateTime::Now().WithoutMilliseconds();
    const QString noteID = NewID();
    // The text contains umlauts and a euro sign. The exact comparison with the server's stored
    // note text further down checks that these characters survive the upload unchanged.
    local.Data().SaveNote(TNote::Create(noteID, QStringLiteral("Meine Notiz"), QStringLiteral("4711"),
                                        TObjectType::otMeeting, QStringLiteral("1"), now, now,
                                        QStringLiteral("Text mit Umlauten äöü und €"), false));
    const QByteArray ownContent = "Eigener Inhalt\n";
    const TUserDocument ownDocument = AddLocalUserDocument(local, ownContent);

    // On failure, the collected status lines are printed so that the reason the run failed is
    // visible.
    ASSERT_TRUE(local.Sync()) << local.StatusText().toStdString();
    EXPECT_EQ(local.Status.last().Message, QStringLiteral("Sync 1 erfolgreich durchgeführt."));
    // The run records its index state in the meta field, and it is expected to read "1" after the
    // first successful run.
    EXPECT_EQ(local.Data().GetMetaFieldValue(QStringLiteral("INDEXSTATE"), QString()), QStringLiteral("1"));
    EXPECT_FALSE(local.Data().GetMetaFieldValue(QStringLiteral("LASTSYNCSUCCESS"), QString()).isEmpty());

    // Meetings, agenda items and documents: every file decrypts with its internal name to the server's bytes.
    TMeetingList meetings;
    local.Data().GetMeetingList(meetings, QString());
    // The count of distinct server meeting IDs must equal the number of meetings stored locally.
    EXPECT_EQ(IDsOf(ServerList(*FServer, QStringLiteral("meetings"))).size(), meetings.size());
    int checkedFiles = 0;
    for (const TMeeting& meeting : meetings) {
        EXPECT_EQ(meeting.FSyncState, TSyncState::ssSuccessful);
        // Every meeting also gets a ".wl" file next to its meeting file name.
        EXPECT_TRUE(QFile::exists(local.DiskPath(GetMeetingFilename(meeting.FClientID, meeting.FID) + ".wl")));
        TAgendaItemList items;
        local.Data().GetAgendaItemListByMeetingID(items, meeting.FID);
        for (const TAgendaItem& item : items) {
            // ASSERT ends the test at the first agenda item that kept a placeholder name. Without
            // it, decrypting a placeholder would produce a misleading comparison.
            ASSERT_TRUE(IsFile(item.FInternalFilename));
            EXPECT_EQ(local.Decrypted(item.FInternalFilename),
                      ServerBytes(*FServer, [&](TdmOzkRest& r, QIODevice& s) { r.GetAgendaitemPDFBlob(item.FID, s); }));
            EXPECT_TRUE(QFile::exists(local.DiskPath(item.FInternalFilename + ".wl")));
            ++checkedFiles;
            TAgendaItemDocumentList documents;
            local.Data().GetAgendaItemDocumentListByAgendaItemId(documents, item.FID);
            for (const TAgendaItemDocument& document : documents) {
                EXPECT_EQ(local.Decrypted(document.FInternalFilename),
                          ServerBytes(*FServer, [&](TdmOzkRest& r, QIODevice& s) {
                              r.GetAgendaitemDocumentBlob(document.FID, s);
                          }));
                ++checkedFiles;
            }
        }
        TMeetingDocumentList documents;
        local.Data().GetMeetingDocumentListByMeetingID(documents, meeting.FID);
        for (const TMeetingDocument& document : documents) {
            EXPECT_EQ(
                local.Decrypted(document.FInternalFilename),
                ServerBytes(*FServer, [&](TdmOzkRest& r, QIODevice& s) { r.GetMeetingDocumentBlob(document.FID, s); }));
            ++checkedFiles;
        }
    }
    // This guards against the loops passing without checking anything, for example if no agenda
    // items came down.
    EXPECT_GT(checkedFiles, 0);
    TWebDocumentList webDocuments;
    local.Data().GetWebDocumentList(webDocuments, QString());
    EXPECT_EQ(IDsOf(ServerList(*FServer, QStringLiteral("documents"))).size(), webDocuments.size());
    for (const TWebDocument& document : webDocuments)
        EXPECT_EQ(local.Decrypted(document.FInternalFilename),
                  ServerBytes(*FServer, [&](TdmOzkRest& r, QIODevice& s) { r.GetWebDocumentBlob(document.FID, s); }));

    // Notes and personal documents went both ways.
    const QJsonObject state = FServer->State();
    // The note created before the first run must appear on the server with exactly the same text.
    EXPECT_EQ(state.value(QStringLiteral("notetexts")).toObject().value(noteID).toString(),
              QStringLiteral("Text mit Umlauten äöü und €"));
    // The server keeps a SHA-256 hash of each personal document it received. Matching it against
    // the hash of the plain bytes shows that the upload delivered the decrypted content, not the
    // encrypted file.
    EXPECT_EQ(state.value(QStringLiteral("userdocumentdata"))
                  .toObject()
                  .value(ownDocument.FID)
                  .toObject()
                  .value(QStringLiteral("sha256"))
                  .toString(),
              QString::fromLatin1(QCryptographicHash::hash(ownContent, QCryptographicHash::Sha256).toHex()));
    TNoteList notes;
    local.Data().GetNoteList(notes, QString(), false);
    // Every note stored locally corresponds to one distinct row of the server's "comments" list.
    EXPECT_EQ(IDsOf(state.value(QStringLiteral("lists")).toObject().value(QStringLiteral("comments")).toArray()).size(),
              notes.size());
    for (const TNote& note : notes)
        EXPECT_EQ(note.FNote, state.value(QStringLiteral("notetexts")).toObject().value(note.FID).toString());
    TUserDocumentList userDocuments;
    local.Data().GetUserDocumentList(userDocuments, false);
    // This covers every personal document, the uploaded one and those that came from the server;
    // each must decrypt to the bytes the server hashed.
    for (const TUserDocument& document : userDocuments) {
        const QByteArray content = local.Decrypted(document.FInternalFilename);
        EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()),
                  state.value(QStringLiteral("userdocumentdata"))
                      .toObject()
                      .value(document.FID)
                      .toObject()
                      .value(QStringLiteral("sha256"))
                      .toString());
    }
    // No plain copy is left in the temporary folder, no partial file in the instance folder.
    EXPECT_TRUE(FilesBelow(TempFolder(), {QStringLiteral("temp*")}).isEmpty());
    // A ".part" file would mean a transfer that was never completed or renamed.
    EXPECT_TRUE(FilesBelow(local.InstanceDir(), {QStringLiteral("*.part")}).isEmpty());

    // A second run without server changes downloads nothing.
    ASSERT_TRUE(local.Sync()) << local.StatusText().toStdString();
    // The second run without server changes must report zero downloaded documents in its status.
    EXPECT_TRUE(local.HasStatus(QStringLiteral("Download: 0 Dokumente"))) << local.StatusText().toStdString();
}

TEST_F(SyncThreadTest, NextRunMirrorsServerChanges) {
    TSyncTestInstance local(*FServer);
    ASSERT_TRUE(local.Sync()) << local.StatusText().toStdString();
    const QSet<QString> before = IDsOf(ServerList(*FServer, QStringLiteral("meetings")));
    // The "second" scenario changes the server data. The test below relies on it removing exactly
    // one meeting, renaming meetings and adding an agenda item.
    FServer->AddScenario(QStringLiteral("second"));
    const QJsonObject state = FServer->State();
    const QJsonObject lists = state.value(QStringLiteral("lists")).toObject();
    const QSet<QString> after = IDsOf(lists.value(QStringLiteral("meetings")).toArray());
    const QSet<QString> removed = before - after;
    ASSERT_EQ(removed.size(), 1);
    // The removed meeting is read before the second run, because the folder checks need its client
    // ID and meeting ID after it has been deleted locally.
    const TMeeting removedMeeting = local.Data().GetMeetingById(*removed.begin());

    ASSERT_TRUE(local.Sync()) << local.StatusText().toStdString();
    TMeetingList meetings;
    local.Data().GetMeetingList(meetings, QString());
    QSet<QString> localIDs;
    for (const TMeeting& meeting : meetings)
        localIDs.insert(meeting.FID);
    EXPECT_EQ(localIDs, after);
    // chopped(1) drops the trailing separator of the directory name, so QDir checks the meeting
    // folder itself. That folder must be gone.
    EXPECT_FALSE(QDir(local.DiskPath(GetMeetingDir(removedMeeting.FClientID, removedMeeting.FID).chopped(1))).exists());
    // The client folder must still exist even though one of its meetings was removed.
    EXPECT_TRUE(QDir(local.DiskPath(GetClientDir(removedMeeting.FClientID).chopped(1))).exists());

    // The changed meeting carries the server's new name and its new agenda item.
    for (const auto& value : lists.value(QStringLiteral("meetings")).toArray()) {
        const QJsonObject row = value.toObject();
        // Each meeting on the server, changed or not, must carry the server's current name
        // locally.
        EXPECT_EQ(local.Data().GetMeetingById(row.value(QStringLiteral("id")).toString()).FName,
                  row.value(QStringLiteral("name")).toString());
    }
    QSet<QString> localItems;
    for (const TMeeting& meeting : meetings) {
        TAgendaItemList items;
        local.Data().GetAgendaItemListByMeetingID(items, meeting.FID);
        for (const TAgendaItem& item : items)
            localItems.insert(item.FID);
    }
    // The agenda items stored across all meetings must equal the server's item set exactly, with
    // none stale and none missing.
    EXPECT_EQ(localItems, IDsOf(lists.value(QStringLiteral("agendaitems")).toArray()));

    TWebDocumentList webDocuments;
    local.Data().GetWebDocumentList(webDocuments, QString());
    QSet<QString> webIDs;
    for (const TWebDocument& document : webDocuments) {
        webIDs.insert(document.FID);
        // Each web document, new or old, must have decryptable, non-empty content.
        EXPECT_FALSE(local.Decrypted(document.FInternalFilename).isEmpty());
    }
    EXPECT_EQ(webIDs, IDsOf(lists.value(QStringLiteral("documents")).toArray()));

    TNoteList notes;
    local.Data().GetNoteList(notes, QString(), false);
    for (const TNote& note : notes)
        EXPECT_EQ(note.FNote, state.value(QStringLiteral("notetexts")).toObject().value(note.FID).toString());
}

TEST_F(SyncThreadTest, ContentMissingOnServerKeepsMetadataSearchable) {
    FServer->SetScenarios({QStringLiteral("content-404")});
    TSyncTestInstance local(*FServer);
    ASSERT_TRUE(local.Sync()) << local.StatusText().toStdString();
    // The server lists the objects whose content it withheld. Only the agenda item entries are
    // checked here.
    const QJsonArray faults = FServer->State().value(QStringLiteral("faultcontent")).toArray();
    ASSERT_FALSE(faults.isEmpty());
    for (const auto& value : faults) {
        const QJsonObject fault = value.toObject();
        if (fault.value(QStringLiteral("type")).toString() != QLatin1String("agendaitem"))
            continue;
        const TAgendaItem item = local.Data().GetAgendaItemById(fault.value(QStringLiteral("id")).toString());
        // The record is still stored, with "404" in place of a file name.
        EXPECT_EQ(item.FInternalFilename, QStringLiteral("404"));
        // This is the name the content would have had, built from client, meeting and item ID. No
        // encrypted file exists under it, but a word file still does.
        const QString internalName = GetAgendaItemFilename(item.FClientID, item.FMeetingID, item.FID);
        EXPECT_FALSE(QFile::exists(local.DiskPath(internalName)));
        // The word file must begin with the fixed header line and contain the first five
        // characters of the item's name, so the item stays findable in a search without its
        // content.
        const QByteArray words = local.DecryptedWordFile(internalName);
        EXPECT_TRUE(words.startsWith("{43C7A291-85F5-4863-85C6-41B0FE90177B}\r\n")) << words.toStdString();
        EXPECT_TRUE(words.contains(item.FName.toLatin1().left(5)));
    }
    // The run still counts as successful, but the missing content is reported in the status.
    EXPECT_TRUE(local.HasStatus(QStringLiteral("Inhalt im Web nicht gefunden")));
}

TEST_F(SyncThreadTest, ServerChecksStopTheRunBeforeAnyPhase) {
    struct Case {
        QString scenario;
        QString message;
    };
    // Each case pairs a server scenario with a fragment of the status message the run must report
    // for it.
    const Case cases[] = {
        {QStringLiteral("session-timeout=61"),
         QStringLiteral("Sync 1: Fehler: Timeout konnte nicht abgefragt werden.")},
        {QStringLiteral("version=8"), QStringLiteral("veraltet")},
        {QStringLiteral("unauthorized"), QStringLiteral("Der Benutzername oder das Kennwort sind falsch.")},
    };
    for (const Case& c : cases) {
        // The scenario is set before the instance is created, so the very first run meets the
        // failing check.
        FServer->SetScenarios({c.scenario});
        TSyncTestInstance local(*FServer);
        EXPECT_FALSE(local.Sync()) << c.scenario.toStdString();
        EXPECT_TRUE(local.HasStatus(c.message)) << local.StatusText().toStdString();
        // Whatever the cause, the last status line is the general failure message.
        EXPECT_EQ(local.Status.last().Message, QStringLiteral("Sync 1: Es sind Fehler aufgetreten!"));
        TClientList clients;
        local.Data().GetClientList(clients);
        // An empty client list shows that the run stopped before it stored any data.
        EXPECT_TRUE(clients.isEmpty());
    }
}

TEST_F(SyncThreadTest, AnotherServerUserStoresNothing) {
    FServer->SetScenarios({QStringLiteral("wrong-userid")});
    TSyncTestInstance local(*FServer);
    // This stored user ID differs from the one the "wrong-userid" scenario makes the server
    // report.
    local.Data().SetMetaFieldValueEncrypted(QStringLiteral("USERID"), QStringLiteral("1"));
    EXPECT_FALSE(local.Sync());
    EXPECT_TRUE(local.HasStatus(QStringLiteral("Benutzer-ID"))) << local.StatusText().toStdString();
    TClientList clients;
    local.Data().GetClientList(clients);
    TMeetingList meetings;
    local.Data().GetMeetingList(meetings, QString());
    EXPECT_TRUE(clients.isEmpty());
    EXPECT_TRUE(meetings.isEmpty());
    // No LASTSYNC value may be written by a run that was refused.
    EXPECT_TRUE(local.Data().GetMetaFieldValue(QStringLiteral("LASTSYNC"), QString()).isEmpty());
    // The stored user ID is kept as it was and is not replaced by the server's.
    EXPECT_EQ(local.Data().GetMetaFieldValueDecrypted(QStringLiteral("USERID"), QString()), QStringLiteral("1"));
}

TEST_F(SyncThreadTest, MalformedListFailsTheRunButKeepsStoredData) {
    TSyncTestInstance local(*FServer);
    ASSERT_TRUE(local.Sync()) << local.StatusText().toStdString();
    TMeetingList before;
    local.Data().GetMeetingList(before, QString());
    // The file count taken after a good run lets the test see whether the failed run wrote or
    // removed anything.
    const int filesBefore = FilesBelow(local.InstanceDir()).size();

    // Only the comments list comes back malformed; all other lists stay valid.
    FServer->SetScenarios({QStringLiteral("malformed-json=comments")});
    EXPECT_FALSE(local.Sync());
    // The malformed list makes the whole run fail, not just the comments phase.
    EXPECT_EQ(local.Status.last().Message, QStringLiteral("Sync 1: Es sind Fehler aufgetreten!"));
    TMeetingList after;
    local.Data().GetMeetingList(after, QString());
    EXPECT_EQ(after.size(), before.size());
    // The meeting count and the file count must be unchanged after the failed run.
    EXPECT_EQ(FilesBelow(local.InstanceDir()).size(), filesBefore);
}

TEST_F(SyncThreadTest, FailedUploadStopsFurtherRequestsOfThePhase) {
    TSyncTestInstance local(*FServer);
    ASSERT_TRUE(local.Sync()) << local.StatusText().toStdString();
    // A folder that still holds documents on the server cannot be deleted there (409).
    const QJsonArray memberships = ServerList(*FServer, QStringLiteral("users/fd"));
    ASSERT_FALSE(memberships.isEmpty());
    // The first folder membership names a folder that holds a document on the server.
    const QString fullFolder = memberships.first().toObject().value(QStringLiteral("folderid")).toString();
    const TUserFolder folder = local.Data().GetUserFolderById(fullFolder);
    // A postbox folder would be removed locally instead of uploaded, as the postbox test shows, so
    // the deletion would never reach the server.
    ASSERT_NE(folder.FObjectType, TObjectType::otPostbox);
    TUserFolder deleted = folder;
    deleted.FIsDeleted = true;
    // The deleted flag and a new change time make the folder a local change to upload as a
    // deletion.
    deleted.FLastChangeDateTime = TDateTime::Now().WithoutMilliseconds();
    local.Data().SaveUserFolder(deleted);
    // Both would be uploaded after it: the new folder in the same phase, the document in a later one.
    const TDateTime now = TDateTime::Now().WithoutMilliseconds();
    const QString newFolder = NewID();
    local.Data().SaveUserFolder(TUserFolder::Create(newFolder, QStringLiteral("Neu"), QStringLiteral("-1"),
                                                    TObjectType::otNONE, now, now, false));
    // This document would only be uploaded in a later phase than the folders.
    const TUserDocument document = AddLocalUserDocument(local, "abc");

    EXPECT_FALSE(local.Sync());
    EXPECT_TRUE(local.HasStatus(QStringLiteral("konnte nicht gelöscht werden, da sie im Web noch Dokumente enthält")))
        << local.StatusText().toStdString();
    const QSet<QString> serverFolders = IDsOf(ServerList(*FServer, QStringLiteral("users/f")));
    // The server still has the full folder, because its deletion was refused.
    EXPECT_TRUE(serverFolders.contains(fullFolder));
    // The new folder never reached the server: after the refusal, no further request of the folder
    // phase was sent.
    EXPECT_FALSE(serverFolders.contains(newFolder));
    // The document upload in the later phase did not happen either.
    EXPECT_FALSE(IDsOf(ServerList(*FServer, QStringLiteral("users/d"))).contains(document.FID));
}

TEST_F(SyncThreadTest, UnreadMarksFollowTheRules) {
    TSyncTestInstance local(*FServer);
    ASSERT_TRUE(local.Sync()) << local.StatusText().toStdString();
    TUnreadItemList marks;
    local.Data().GetUnreadItemList(marks, QString(), false, true);
    // After the first run, local unread marks and the server's unread list have the same number of
    // entries.
    ASSERT_EQ(marks.size(), ServerList(*FServer, QStringLiteral("unread")).size());
    ASSERT_FALSE(marks.isEmpty());
    const TUnreadItem read = marks.first();
    // This mark is changed only locally; the next run has to carry it to the server.
    ASSERT_TRUE(local.Data().MarkUnreadItemAsRead(read.FID, read.FObjectType));

    ASSERT_TRUE(local.Sync()) << local.StatusText().toStdString();
    TUnreadItemList after;
    local.Data().GetUnreadItemList(after, QString(), false, true);
    EXPECT_EQ(after.size(), marks.size() - 1);
    EXPECT_FALSE(std::any_of(after.cbegin(), after.cend(), [&](const TUnreadItem& m) { return m.FID == read.FID; }));
    // The server's unread list is keyed by "objectid", and the mark is gone there too.
    EXPECT_FALSE(IDsOf(ServerList(*FServer, QStringLiteral("unread")), QStringLiteral("objectid")).contains(read.FID));
    EXPECT_TRUE(std::all_of(after.cbegin(), after.cend(), [](const TUnreadItem& m) { return !m.FIsRead; }));
}

TEST_F(SyncThreadTest, PostboxFolderIsRemovedLocallyNotUploaded) {
    TSyncTestInstance local(*FServer);
    const TDateTime now = TDateTime::Now().WithoutMilliseconds();
    const QString postbox = NewID();
    // The folder has object type otPostbox and exists only locally before the run.
    local.Data().SaveUserFolder(TUserFolder::Create(postbox, QStringLiteral("Postfach alt"), QStringLiteral("-1"),
                                                    TObjectType::otPostbox, now, now, false));
    ASSERT_TRUE(local.Sync()) << local.StatusText().toStdString();
    // After the run, the postbox folder no longer exists locally, and the next line shows it was
    // never uploaded.
    EXPECT_FALSE(local.Data().ObjectExists(postbox, TObjectType::otUserFolder));
    EXPECT_FALSE(IDsOf(ServerList(*FServer, QStringLiteral("users/f"))).contains(postbox));
}

TEST_F(SyncThreadTest, PDFVersionOfUnknownObjectIsSkipped) {
    // One instance uploads a version of an object that the other instance does not have.
    TSyncTestInstance first(*FServer, QStringLiteral("1"));
    const QString versionID = NewID();
    const QString internalName = GetPDFVersionFilename(versionID);
    QDir().mkpath(QFileInfo(first.DiskPath(internalName)).absolutePath());
    QBuffer pdf;
    pdf.setData("%PDF-1.4 version");
    pdf.open(QIODevice::ReadOnly);
    // The PDF content is encrypted from memory under its internal name, like a user document.
    TestCipher().EncryptStreamToFile(internalName, pdf, first.DiskPath(internalName));
    const TDateTime now = TDateTime::Now().WithoutMilliseconds();
    // The version points to object "999999", which the second instance does not have.
    first.Data().SavePDFVersion(TPDFVersion::Create(versionID, QStringLiteral("999999"), TObjectType::otAgendaItem,
                                                    internalName, now, now, false, QStringLiteral(".pdf")));
    ASSERT_TRUE(first.Sync()) << first.StatusText().toStdString();
    // The first run must have uploaded the version to the server's "users/pv" list.
    ASSERT_TRUE(IDsOf(ServerList(*FServer, QStringLiteral("users/pv"))).contains(versionID));

    TSyncTestInstance second(*FServer, QStringLiteral("2"));
    ASSERT_TRUE(second.Sync()) << second.StatusText().toStdString();
    TPDFVersionList versions;
    second.Data().GetPDFVersionList(versions, false);
    // The second instance downloads the server's data but skips the version, because its object is
    // unknown there.
    EXPECT_FALSE(
        std::any_of(versions.cbegin(), versions.cend(), [&](const TPDFVersion& v) { return v.FID == versionID; }));
}

TEST_F(SyncThreadTest, TwoRunsAtOnceKeepTheirFilesApart) {
    TSyncTestInstance first(*FServer, QStringLiteral("1"));
    TSyncTestInstance second(*FServer, QStringLiteral("2"));
    bool secondOk = false;
    // The callback runs while the first sync thread is still working, so the second instance's
    // complete run overlaps the first one.
    ASSERT_TRUE(first.Sync([&](TSyncThread&) { secondOk = second.Sync(); })) << first.StatusText().toStdString();
    ASSERT_TRUE(secondOk) << second.StatusText().toStdString();
    TMeetingList meetings;
    first.Data().GetMeetingList(meetings, QString());
    for (const TMeeting& meeting : meetings) {
        TAgendaItemList items;
        first.Data().GetAgendaItemListByMeetingID(items, meeting.FID);
        for (const TAgendaItem& item : items)
            EXPECT_EQ(first.Decrypted(item.FInternalFilename), second.Decrypted(item.FInternalFilename));
    }
    // Neither of the overlapping runs may leave temporary files behind.
    EXPECT_TRUE(FilesBelow(TempFolder(), {QStringLiteral("temp*")}).isEmpty());
}

// A run stopped in the middle of a large, slow download.
TEST(SyncThreadStop, StopDuringDownloadLeavesNothingHalfWritten) {
    // This test starts its own server instead of the fixture's, because it needs large documents
    // and slow downloads.
    TDemoServerOptions options;
    options.Scale = QStringLiteral("2,1,1,2000000");
    options.Scenarios = {QStringLiteral("slow-downloads=30")};
    TDemoServerProcess server(options);
    TSyncTestInstance local(server);
    // The callback receives the running sync thread and decides when to stop it.
    const bool ok = local.Sync([&](TSyncThread& AThread) {
        // Serve the hand-overs until a large document is partly downloaded.
        const auto downloading = [&] {
            // A status line containing both "-Dok [" and "% von " is taken as the progress of a
            // document that is partly downloaded.
            return std::any_of(local.Status.cbegin(), local.Status.cend(), [](const TStatusLine& ALine) {
                return ALine.Message.contains(QStringLiteral("-Dok [")) &&
                       ALine.Message.contains(QStringLiteral("% von "));
            });
        };
        // Events are processed so that status lines from the thread reach local.Status. The loop
        // also ends if the run finishes first, so it cannot hang.
        while (!downloading() && !AThread.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        AThread.StopThread(false);
    });
    // A stopped run reports failure, and its last status line is the cancel message.
    EXPECT_FALSE(ok);
    EXPECT_EQ(local.Status.last().Message, QStringLiteral("Sync 1 wurde abgebrochen."))
        << local.StatusText().toStdString();
    EXPECT_TRUE(FilesBelow(TempFolder(), {QStringLiteral("temp*")}).isEmpty());
    EXPECT_TRUE(FilesBelow(local.InstanceDir(), {QStringLiteral("*.part")}).isEmpty());
    TMeetingList meetings;
    local.Data().GetMeetingList(meetings, QString());
    // Meetings are stored even though the run was stopped during a download.
    ASSERT_FALSE(meetings.isEmpty());
    // Whatever documents are stored are complete.
    const auto storedDocumentSizes = [&] {
        QList<qsizetype> sizes;
        local.Data().GetMeetingList(meetings, QString());
        for (const TMeeting& meeting : meetings) {
            TAgendaItemList items;
            local.Data().GetAgendaItemListByMeetingID(items, meeting.FID);
            for (const TAgendaItem& item : items) {
                TAgendaItemDocumentList documents;
                local.Data().GetAgendaItemDocumentListByAgendaItemId(documents, item.FID);
                for (const TAgendaItemDocument& document : documents)
                    sizes.append(local.Decrypted(document.FInternalFilename).size());
            }
        }
        return sizes;
    };
    // Every stored document is complete, at least the size asked for in the scale; the one that
    // was cut off is not stored at all.
    for (qsizetype size : storedDocumentSizes())
        EXPECT_GE(size, 2000000);
    // At least one meeting is marked incomplete because its content never arrived.
    EXPECT_TRUE(std::any_of(meetings.cbegin(), meetings.cend(),
                            [](const TMeeting& m) { return m.FSyncState == TSyncState::ssIncomplete; }));

    // With the slow scenario cleared, the next run fetches the rest.
    server.SetScenarios({});
    ASSERT_TRUE(local.Sync()) << local.StatusText().toStdString();
    const QList<qsizetype> sizes = storedDocumentSizes();
    // After the completed run, two full-size documents are stored, which is the count this test
    // expects for its scale.
    EXPECT_EQ(sizes.size(), 2);
    for (qsizetype size : sizes)
        EXPECT_GE(size, 2000000);
    for (const TMeeting& meeting : meetings)
        EXPECT_EQ(meeting.FSyncState, TSyncState::ssSuccessful);
}

// Everything a run stored, independent of how it was fetched: the records with their file names, every
// stored file decrypted (by its path below the instance folder), and the log lines (times taken out).
struct TStoredResult {
    // One line per stored record, in the order the lists return them. Comparisons therefore check
    // order as well as content.
    QStringList Records;
    // The files are keyed by their path below the instance folder. QMap keeps the keys sorted, so
    // the order of the folder scan has no effect.
    QMap<QString, QByteArray> Files;
    // These are the log-target status lines, with durations replaced so that two runs can be
    // compared.
    QStringList LogLines;
};

// Records are gathered meeting by meeting with their agenda items, item documents and meeting
// documents, then web documents; each record gives its ID and internal file name. After that, each
// stored file is decrypted and the log lines are collected.
TStoredResult StoredResult(TSyncTestInstance& AInstance) {
    TStoredResult result;
    TMeetingList meetings;
    AInstance.Data().GetMeetingList(meetings, QString());
    for (const TMeeting& meeting : meetings) {
        // The sync state is written as an integer, so a meeting left incomplete shows up as a
        // difference.
        result.Records
            << QStringLiteral("meeting %1 %2 %3").arg(meeting.FID, meeting.FName).arg(int(meeting.FSyncState));
        TAgendaItemList items;
        AInstance.Data().GetAgendaItemListByMeetingID(items, meeting.FID);
        for (const TAgendaItem& item : items) {
            result.Records << QStringLiteral("item %1 %2").arg(item.FID, item.FInternalFilename);
            TAgendaItemDocumentList documents;
            AInstance.Data().GetAgendaItemDocumentListByAgendaItemId(documents, item.FID);
            for (const TAgendaItemDocument& d : documents)
                result.Records << QStringLiteral("itemdoc %1 %2").arg(d.FID, d.FInternalFilename);
        }
        TMeetingDocumentList documents;
        AInstance.Data().GetMeetingDocumentListByMeetingID(documents, meeting.FID);
        for (const TMeetingDocument& d : documents)
            result.Records << QStringLiteral("meetingdoc %1 %2").arg(d.FID, d.FInternalFilename);
    }
    TWebDocumentList webDocuments;
    AInstance.Data().GetWebDocumentList(webDocuments, QString());
    for (const TWebDocument& d : webDocuments)
        result.Records << QStringLiteral("webdoc %1 %2").arg(d.FID, d.FInternalFilename);
    const QDir root(AInstance.InstanceDir());
    for (const QString& path : FilesBelow(AInstance.InstanceDir())) {
        // The relative path uses backslashes on every platform, so the keys have the same
        // internal-name form as the stored records.
        QString internalName =
            QDir::toNativeSeparators(root.relativeFilePath(path)).replace(QLatin1Char('/'), QLatin1Char('\\'));
        // A ".wl" file is decrypted through DecryptedWordFile with its name minus the
        // three-character suffix.
        if (internalName.endsWith(QStringLiteral(".wl")))
            result.Files.insert(internalName, AInstance.DecryptedWordFile(internalName.chopped(3)));
        else if (internalName.contains(QLatin1Char('\\')))
            result.Files.insert(internalName, AInstance.Decrypted(internalName));
    }
    // The duration text differs from run to run, so it is replaced by "-" before any comparison.
    static const QRegularExpression duration(QStringLiteral("Dauer: [^;]*;"));
    for (const TStatusLine& line : AInstance.Status)
        if (line.Targets.Contains(TStatusTarget::sltLog))
            result.LogLines << QString(line.Message).replace(duration, QStringLiteral("Dauer: -;"));
    return result;
}

// Records and log lines are compared as ordered lists. Each file is compared by key, with the key
// printed on a mismatch; value() gives empty bytes for a missing key.
void ExpectSameStoredResult(const TStoredResult& AExpected, const TStoredResult& AActual) {
    EXPECT_EQ(AExpected.Records, AActual.Records);
    EXPECT_EQ(AExpected.Files.keys(), AActual.Files.keys());
    for (auto it = AExpected.Files.cbegin(); it != AExpected.Files.cend(); ++it) {
        EXPECT_TRUE(AActual.Files.value(it.key()) == it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(AExpected.LogLines, AActual.LogLines);
}

// A distant server (every answer waits): with transfers in flight the run stores exactly what a run with
// one transfer at a time stores, in the same order and with the same messages; a server that refuses
// parallel load (503) makes the run fall back to one transfer and still store everything.
TEST(SyncThreadTransfers, ParallelRunStoresTheSameAsASequentialOne) {
    // The first round runs with no scenario; the second runs with "busy", where the server refuses
    // parallel load.
    for (const QStringList& scenarios : {QStringList(), QStringList{QStringLiteral("busy")}}) {
        // SCOPED_TRACE labels each failure with the scenario of the round in which it happened.
        SCOPED_TRACE(scenarios.join(u',').toStdString());
        TDemoServerOptions options;
        options.Scale = QStringLiteral("3,3,2,60000");
        options.Scenarios = scenarios;
        // The latency argument makes every answer wait, so parallel transfers really overlap.
        options.ExtraArguments = {QStringLiteral("--latency"), QStringLiteral("20")};
        TDemoServerProcess server(options);
        TSyncTestInstance sequential(server, QStringLiteral("1"));
        // One transfer at a time gives the sequential reference result.
        sequential.Settings.Sync.ParallelTransfers = 1;
        ASSERT_TRUE(sequential.Sync()) << sequential.StatusText().toStdString();
        TSyncTestInstance parallel(server, QStringLiteral("1"));
        // With four transfers, the run must store the same files in the same order and log the
        // same lines.
        parallel.Settings.Sync.ParallelTransfers = 4;
        ASSERT_TRUE(parallel.Sync()) << parallel.StatusText().toStdString();
        const TStoredResult expected = StoredResult(sequential);
        // This lower bound, built from the scale figures, keeps the comparison from passing on a
        // nearly empty result.
        EXPECT_GE(expected.Files.size(), 3 * 3 * 2 * 2);
        ExpectSameStoredResult(expected, StoredResult(parallel));
        EXPECT_TRUE(FilesBelow(parallel.InstanceDir(), {QStringLiteral("*.part")}).isEmpty());
    }
}

// A stop while several large documents are on their way ends every transfer; nothing half-written stays.
TEST(SyncThreadTransfers, StopDuringParallelTransfersLeavesNothingHalfWritten) {
    TDemoServerOptions options;
    options.Scale = QStringLiteral("2,2,2,2000000");
    options.Scenarios = {QStringLiteral("slow-downloads=30")};
    TDemoServerProcess server(options);
    TSyncTestInstance local(server);
    local.Settings.Sync.ParallelTransfers = 4;
    // This set collects the names taken from progress lines of downloads that are not yet
    // finished.
    QSet<QString> inFlight;
    const bool ok = local.Sync([&](TSyncThread& AThread) {
        // Until two documents are partly downloaded at once (their progress lines name them).
        static const QRegularExpression progress(QStringLiteral("^(.*) \\d+% von "));
        while (inFlight.size() < 2 && !AThread.isFinished()) {
            // Queued messages from the thread are delivered into local.Status before the status
            // lines are scanned.
            AThread.DeliverQueuedMessages();
            for (const TStatusLine& line : std::as_const(local.Status)) {
                const auto match = progress.match(line.Message);
                // A line at 100% is excluded, because that download has already finished.
                if (match.hasMatch() && !line.Message.contains(QStringLiteral("100% von ")))
                    inFlight.insert(match.captured(1));
            }
            // The short sleep keeps this loop from spinning while it waits for progress.
            QThread::msleep(10);
        }
        AThread.StopThread(false);
    });
    EXPECT_FALSE(ok);
    // The stop really came while at least two downloads were in flight.
    EXPECT_GE(inFlight.size(), 2);
    EXPECT_EQ(local.Status.last().Message, QStringLiteral("Sync 1 wurde abgebrochen."))
        << local.StatusText().toStdString();
    EXPECT_TRUE(FilesBelow(local.InstanceDir(), {QStringLiteral("*.part")}).isEmpty());
    // The temporary folder may hold neither temp files nor partial files.
    EXPECT_TRUE(FilesBelow(TempFolder(), {QStringLiteral("temp*"), QStringLiteral("*.part")}).isEmpty());
    // Whatever was stored is complete.
    TMeetingList meetings;
    local.Data().GetMeetingList(meetings, QString());
    for (const TMeeting& meeting : meetings) {
        TAgendaItemList items;
        local.Data().GetAgendaItemListByMeetingID(items, meeting.FID);
        for (const TAgendaItem& item : items) {
            TAgendaItemDocumentList documents;
            local.Data().GetAgendaItemDocumentListByAgendaItemId(documents, item.FID);
            for (const TAgendaItemDocument& document : documents)
                EXPECT_GE(local.Decrypted(document.FInternalFilename).size(), 2000000);
        }
    }
}

// No plain content reaches the disk at any moment of a download: the private temporary folder and the
// instance folder are scanned again and again while large documents arrive.
TEST(SyncThreadTransfers, NoPlainContentOnDiskDuringADownload) {
    TDemoServerOptions options;
    // The assertions below expect one meeting, one agenda item and two documents from this scale.
    options.Scale = QStringLiteral("1,1,2,3000000");
    options.Scenarios = {QStringLiteral("slow-downloads=5")};
    TDemoServerProcess server(options);
    // The check runs once with single transfers and once with four parallel transfers.
    for (int transfers : {1, 4}) {
        TSyncTestInstance local(server);
        local.Settings.Sync.ParallelTransfers = transfers;
        int scans = 0;
        QStringList plainFiles;
        // Each scan reads every file in both folders completely and records any file that contains
        // one of the plain-content markers.
        const auto scan = [&] {
            for (const QString& folder : {TempFolder(), local.InstanceDir()}) {
                for (const QString& path : FilesBelow(folder)) {
                    QFile file(path);
                    // Files that cannot be opened are skipped, because they may have been renamed
                    // or removed between the listing and the open.
                    if (!file.open(QIODevice::ReadOnly))
                        continue; // renamed or removed meanwhile
                    const QByteArray bytes = file.readAll();
                    if (bytes.contains("%PDF-") || bytes.contains("Fuelltext"))
                        plainFiles << path;
                }
            }
            ++scans;
        };
        ASSERT_TRUE(local.Sync([&](TSyncThread& AThread) {
            // Scans repeat back to back for as long as the sync thread runs.
            while (!AThread.isFinished())
                scan();
        })) << local.StatusText().toStdString();
        // A final scan catches anything left after the run has ended.
        scan();
        // More than ten scans show that scanning overlapped the download.
        EXPECT_GT(scans, 10);
        EXPECT_TRUE(plainFiles.isEmpty()) << plainFiles.join(u' ').toStdString();
        // The content did arrive: it decrypts to the PDF.
        TMeetingList meetings;
        local.Data().GetMeetingList(meetings, QString());
        ASSERT_EQ(meetings.size(), 1);
        TAgendaItemList items;
        local.Data().GetAgendaItemListByMeetingID(items, meetings.first().FID);
        ASSERT_EQ(items.size(), 1);
        TAgendaItemDocumentList documents;
        local.Data().GetAgendaItemDocumentListByAgendaItemId(documents, items.first().FID);
        ASSERT_EQ(documents.size(), 2);
        for (const TAgendaItemDocument& document : documents)
            EXPECT_TRUE(local.Decrypted(document.FInternalFilename).startsWith("%PDF-"));
    }
}

int main(int argc, char** argv) {
    // A private temporary folder for this process, so left-over files can be counted.
    QTemporaryDir runtimeDir;
    // The variable is set before the application object and any test, so every test sees the same
    // value.
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    // The application object is needed for the processEvents calls the tests make.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
