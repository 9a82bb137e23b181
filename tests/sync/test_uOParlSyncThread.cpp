// The OParl synchronisation against the demo server's OParl endpoint over loopback HTTP: body choice,
// the mapped fields of meetings, agenda items, files and persons, paging, a second run with changes,
// and the bad inputs a public server may send.

#include "uInstanceKind.h"
#include "uOParlIdMap.h"
#include "uOParlPages.h"
#include "uOParlSyncThread.h"
#include "uSyncTestFixture.h"

#include "uSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QThread>

namespace {

// Every client and sync thread here uses these options, since the demo server answers plain HTTP
// on loopback.
TRestOptions PlainOptions() {
    TRestOptions options;
    options.Certificates = TCertificateSettings(); // loopback HTTP: no certificate server
    return options;
}

// Reads the demo server's current state: the array named AName under "lists"; a missing list
// yields an empty array.
QJsonArray ServerList(TDemoServerProcess& AServer, const QString& AName) {
    return AServer.State().value(QStringLiteral("lists")).toObject().value(AName).toArray();
}

// Filters rows through toVariant().toString(), so a numeric column compares with a text value:
// Rows(s, "meetings", "clientid", "1") keeps rows whose clientid is 1 or "1". An empty AColumn
// keeps every row.
QList<QJsonObject> Rows(TDemoServerProcess& AServer, const QString& AName, const QString& AColumn = {},
                        const QString& AValue = {}) {
    QList<QJsonObject> rows;
    for (const QJsonValue v : ServerList(AServer, AName))
        if (AColumn.isEmpty() || v.toObject().value(AColumn).toVariant().toString() == AValue)
            rows.append(v.toObject());
    return rows;
}

// One OParl instance in a temporary folder, synchronised by TOParlSyncThread.
class TOParlInstance {
public:
    // Creates instance "7" pointing at the system URL, opens its database in the temporary folder,
    // creates the tables, and only then writes the OParl kind and the chosen body URL (body 1
    // unless given).
    TOParlInstance(TDemoServerProcess& AServer, const QString& ABody = QStringLiteral("1"))
        : FServer(AServer), FBase(AServer.BaseUrl() + QStringLiteral("/oparl/v1")) {
        Instance = TInstance::Create(QStringLiteral("7"), QStringLiteral("Rat"), FBase + QStringLiteral("/system"),
                                     QString(), QString(), true);
        FData = std::make_unique<TDBData>(Instance.FID, FDir.path() + QLatin1Char('/'), &TestCipher());
        FData->Open();
        FData->CreateTables();
        WriteInstanceKind(*FData, TInstanceKind::ikOParl);
        WriteOParlBody(*FData, FBase + QStringLiteral("/body/") + ABody);
    }

    // Each call starts a fresh thread and clears Status, so Has and Warnings see only this run.
    // AWhileRunning runs on this thread while the worker runs (the stop tests use it); WaitFor
    // then delivers the remaining messages, and Stats is copied before the thread is freed.
    // Success needs no execution error and the success message.
    bool Sync(const std::function<void(TOParlSyncThread&)>& AWhileRunning = {}) {
        Status.clear();
        const auto thread = std::make_unique<TOParlSyncThread>(Instance, FData.get(), Settings, &TestCipher());
        thread->SetRestOptions(PlainOptions());
        thread->SetOnStatusEvent([this](const QString& AMessage, TStatusType AType, TStatusTargets) {
            // The targets are dropped; only text and type are kept.
            Status.append({AMessage, AType, {}});
        });
        thread->start();
        if (AWhileRunning)
            AWhileRunning(*thread);
        thread->WaitFor();
        Stats = thread->Stats();
        return !thread->ErrorOnExecute() && Has(QStringLiteral("erfolgreich durchgeführt."));
    }

    // Substring search over the collected messages; with AAnyType true (the default) the type is
    // ignored, with false the line must also have AType.
    bool Has(const QString& APart, TStatusType AType = TStatusType::stInfo, bool AAnyType = true) const {
        return std::any_of(Status.cbegin(), Status.cend(), [&](const TStatusLine& ALine) {
            return ALine.Message.contains(APart) && (AAnyType || ALine.Type == AType);
        });
    }
    // The warning messages of the last run, in arrival order.
    QStringList Warnings() const {
        QStringList out;
        for (const TStatusLine& line : Status)
            if (line.Type == TStatusType::stWarning)
                out.append(line.Message);
        return out;
    }
    // All messages of the last run, one per line, for failure output.
    QString StatusText() const {
        QString text;
        for (const TStatusLine& line : Status)
            text += line.Message + u'\n';
        return text;
    }
    // The local ID of an object of the demo server ("meeting/500001").
    QString LocalID(const QString& APath) { return TOParlIdMap(*FData).FindLocalID(FBase + u'/' + APath); }
    // Decrypts the stored file of AInternalName (with ASuffix, e.g. ".wl" for its word list) into
    // memory; returns an empty array when decryption fails, which the tests use as "not stored".
    QByteArray Decrypted(const QString& AInternalName, const QString& ASuffix = {}) const {
        QBuffer plain;
        plain.open(QIODevice::ReadWrite);
        if (!TestCipher().DecryptFileToStream(
                AInternalName, InternalNameToDiskPath(FData->GetInstanceDir(), AInternalName + ASuffix), plain))
            return {};
        return plain.data();
    }
    // The bytes the server gives for a file.
    QByteArray ServerFile(const QString& AKind, const QString& AID) {
        // A separate client fetches the file straight from the server's access URL, so stored
        // bytes can be compared with what the server gives.
        TOParlClient client(FBase, TProxySettings(), TestCipher(), PlainOptions());
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        client.GetFile(FBase + QStringLiteral("/file/%1/%2/access").arg(AKind, AID), buffer, -1);
        return buffer.data();
    }
    TDBData& Data() { return *FData; }
    // The temporary folder root; the instance data lie below it, as the constructor passes this
    // path to TDBData.
    QString Dir() const { return FDir.path(); }

    // Set in the constructor and passed to every sync thread.
    TInstance Instance;
    // Tests change it before Sync, e.g. the number of parallel transfers.
    TSettings Settings;
    QList<TStatusLine> Status;
    // Counters of the last run, copied from the thread in Sync.
    TStats Stats;

private:
    TDemoServerProcess& FServer;
    QString FBase;
    // Declared before FData, so the database is destroyed before the temporary folder is removed.
    QTemporaryDir FDir;
    std::unique_ptr<TDBData> FData;
};

// All tests of this fixture share one demo server process, started on first use; SetUp resets its
// state so scenarios of an earlier test do not carry over.
class OParlSyncTest : public ::testing::Test {
protected:
    void SetUp() override { Server().Reset(); }
    static TDemoServerProcess& Server() {
        // A function-local static, created once on the first call and kept for the rest of the
        // program.
        static TDemoServerProcess server;
        return server;
    }
};

// The system lists both bodies in order; a body URL yields a list with just that body.
TEST_F(OParlSyncTest, ReadsTheBodiesOfTheSystemAndOfABodyUrl) {
    const QString base = Server().BaseUrl() + QStringLiteral("/oparl/v1");
    TOParlClient client(base, TProxySettings(), TestCipher(), PlainOptions());
    const QList<TOParlBody> bodies = client.ReadBodies(base + QStringLiteral("/system"));
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_EQ(bodies[0].Url, base + QStringLiteral("/body/1"));
    EXPECT_EQ(bodies[0].Name, QStringLiteral("Stadt Musterstadt"));
    EXPECT_EQ(bodies[0].ShortName, QStringLiteral("Musterstadt"));
    EXPECT_EQ(bodies[1].Name, QStringLiteral("Gemeinde Beispielheim"));
    const QList<TOParlBody> one = client.ReadBodies(base + QStringLiteral("/body/2"));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].Url, base + QStringLiteral("/body/2"));
}

TEST_F(OParlSyncTest, AddressRule) {
    struct {
        const char* Url;
        bool Allowed;
    } cases[] = {
        {"https://ris.example.org/oparl", true}, {"http://127.0.0.1:8080/oparl", true},
        {"http://localhost/oparl", true},        {"http://ris.example.org/oparl", false},
        {"http://10.0.0.1/oparl", false},        {"ftp://ris.example.org/x", false},
        {"file:///etc/passwd", false},           {"https:///nohost", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& c : cases) {
        // Stays true unless CheckUrl throws EOParlError; any other exception leaves the loop and
        // fails the test.
        bool allowed = true;
        try {
            TOParlClient::CheckUrl(QString::fromLatin1(c.Url));
        } catch (const EOParlError&) {
            allowed = false;
        }
        EXPECT_EQ(allowed, c.Allowed) << c.Url;
    }
}

TEST_F(OParlSyncTest, FirstRunMapsMeetingsAgendaItemsFilesAndPersons) {
    TOParlInstance inst(Server());
    ASSERT_TRUE(inst.Sync()) << inst.StatusText().toStdString();
    EXPECT_TRUE(inst.Warnings().isEmpty()) << inst.StatusText().toStdString();
    // Several pages were read (ten elements a page), and every meeting of body 1 arrived.
    const QList<QJsonObject> serverMeetings =
        Rows(Server(), QStringLiteral("meetings"), QStringLiteral("clientid"), QStringLiteral("1"));
    // More than ten meetings of body 1 means the list spans more than one page.
    ASSERT_GT(serverMeetings.size(), 10);
    TMeetingList local;
    inst.Data().GetMeetingList(local, QString());
    EXPECT_EQ(local.size(), serverMeetings.size());

    // A meeting with its fields.
    const QJsonObject& m = serverMeetings.first();
    // LocalID maps the server URL to the local ID; empty means the object was never stored.
    const QString meetingID = inst.LocalID(QStringLiteral("meeting/") + m.value("id").toString());
    ASSERT_FALSE(meetingID.isEmpty());
    const TMeeting meeting = inst.Data().GetMeetingById(meetingID);
    EXPECT_EQ(meeting.FName, m.value("name").toString());
    // Dates are compared as ISO 8601 UTC text with the server's fields.
    EXPECT_EQ(DateTimeToISO8601UTC(meeting.FMeetingDate), m.value("publicstarttime").toString());
    EXPECT_EQ(DateTimeToISO8601UTC(meeting.FPublicendtime), m.value("publicendtime").toString());
    EXPECT_EQ(meeting.FCommitteeName, m.value("committeename").toString());
    // Committees and parties share the "organization" path, told apart by the prefixes "c" and "p"
    // before the server ID.
    EXPECT_EQ(meeting.FCommitteeID, inst.LocalID(QStringLiteral("organization/c") + m.value("committeeid").toString()));
    EXPECT_EQ(meeting.FLocationName, m.value("locationname").toString());
    EXPECT_EQ(meeting.FMeetingstate, TMeetingState::msAbgeschlossen); // past: "durchgeführt"
    EXPECT_EQ(meeting.FSyncState, TSyncState::ssSuccessful);
    EXPECT_EQ(meeting.FNonepublicPart, 1);
    // No start of its own in OParl: the non-public part follows the public one as on the agenda.
    EXPECT_GT(meeting.FNonepublicstarttime, meeting.FPublicstarttime);

    // Its agenda items: number, name, public flag; the non-public one kept and marked.
    TAgendaItemList items;
    inst.Data().GetAgendaItemListByMeetingID(items, meetingID);
    const QList<QJsonObject> serverItems =
        Rows(Server(), QStringLiteral("agendaitems"), QStringLiteral("meetingid"), m.value("id").toString());
    // One local agenda item for each server item of this meeting.
    ASSERT_EQ(items.size(), serverItems.size());
    int restricted = 0;
    for (const QJsonObject& s : serverItems) {
        const TAgendaItem ai =
            inst.Data().GetAgendaItemById(inst.LocalID(QStringLiteral("agendaItem/") + s.value("id").toString()));
        EXPECT_EQ(ai.FName, s.value("name").toString());
        EXPECT_EQ(ai.FNumbering, s.value("numbering").toString());
        EXPECT_EQ(ai.FRestricted != 0, s.value("restricted").toBool());
        EXPECT_EQ(ai.FMeetingID, meetingID);
        // Adds one for each restricted item; this meeting must have exactly one.
        restricted += ai.FRestricted != 0;
        // The paper's main file (through the consultation) and the item's own files are its documents.
        TAgendaItemDocumentList docs;
        inst.Data().GetAgendaItemDocumentListByAgendaItemId(docs, ai.FID);
        const QList<QJsonObject> serverDocs = Rows(Server(), QStringLiteral("agendaitems/documents"),
                                                   QStringLiteral("agendaitemid"), s.value("id").toString());
        ASSERT_EQ(docs.size(), serverDocs.size() + 1) << s.value("id").toString().toStdString();
        // The paper's file is found by "file/p/" plus the agenda item's server ID and is named
        // "Vorlage " plus the consultation's order ID.
        const TAgendaItemDocument paper =
            inst.Data().GetAgendaItemDocumentById(inst.LocalID(QStringLiteral("file/p/") + s.value("id").toString()));
        EXPECT_EQ(paper.FName, QStringLiteral("Vorlage ") + s.value("conorderid").toString());
        EXPECT_EQ(inst.Decrypted(paper.FInternalFilename),
                  inst.ServerFile(QStringLiteral("p"), s.value("id").toString()));
        EXPECT_EQ(ai.FInternalFilename, paper.FInternalFilename); // opening the item shows its paper
    }
    EXPECT_EQ(restricted, 1);

    // A meeting file: name, extension, content (encrypted on disk, equal to the server's bytes) and its
    // text in the word file.
    const QJsonObject invitation =
        Rows(Server(), QStringLiteral("meetings/documents"), QStringLiteral("meetingid"), m.value("id").toString())
            .first();
    // A meeting file is found by "file/m/" plus the server ID of the document.
    const TMeetingDocument doc =
        inst.Data().GetMeetingDocumentById(inst.LocalID(QStringLiteral("file/m/") + invitation.value("id").toString()));
    EXPECT_EQ(doc.FName, invitation.value("name").toString());
    EXPECT_EQ(doc.FFileext, QStringLiteral(".pdf"));
    EXPECT_EQ(doc.FMeetingID, meetingID);
    const QByteArray bytes = inst.ServerFile(QStringLiteral("m"), invitation.value("id").toString());
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(inst.Decrypted(doc.FInternalFilename), bytes);
    // The raw file on disk, read without decryption.
    QFile raw(InternalNameToDiskPath(inst.Data().GetInstanceDir(), doc.FInternalFilename));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains(bytes.left(64))); // stored encrypted
    // The word list lies beside the file with the ".wl" suffix and is also stored encrypted;
    // decrypted, it holds text from the invitation.
    EXPECT_TRUE(inst.Decrypted(doc.FInternalFilename, QStringLiteral(".wl")).contains("Einladung"));

    // A person with address, contacts and memberships (function from the role, group from onBehalfOf).
    const QJsonObject p = Rows(Server(), QStringLiteral("persons")).first();
    const QString personID = inst.LocalID(QStringLiteral("person/") + p.value("id").toString());
    const TPerson person = inst.Data().GetPersonById(personID);
    EXPECT_EQ(person.FForename, p.value("forename").toString());
    EXPECT_EQ(person.FSurname, p.value("surname").toString());
    // The display name is built as forename, one space, surname.
    EXPECT_EQ(person.FDisplayName, p.value("forename").toString() + u' ' + p.value("surname").toString());
    EXPECT_EQ(person.FTitle, p.value("title").toString());
    EXPECT_EQ(person.FSalutationType, p.value("salutationtype").toString());
    EXPECT_EQ(person.FEmail1, p.value("email1").toString());
    EXPECT_EQ(person.FPhone1, p.value("phone1").toString());
    EXPECT_EQ(person.FStreet, p.value("street").toString());
    EXPECT_EQ(person.FZip, p.value("zip").toString());
    EXPECT_EQ(person.FCity, p.value("city").toString());
    // All links are read and then filtered by this person's local ID.
    TPersonCommitteeLinkList links;
    inst.Data().GetPersonCommitteeLinkList(links);
    const QList<QJsonObject> serverLinks =
        Rows(Server(), QStringLiteral("persons/committees"), QStringLiteral("personid"), p.value("id").toString());
    int personLinks = 0;
    for (const TPersonCommitteeLink& l : std::as_const(links)) {
        if (l.FPersonID != personID)
            continue;
        ++personLinks;
        EXPECT_FALSE(l.FFunctionID.isEmpty());
        // Each local link of the person must carry the party of the server's first link for this
        // person.
        EXPECT_EQ(l.FPartyID,
                  inst.LocalID(QStringLiteral("organization/p") + serverLinks.first().value("partyid").toString()));
    }
    EXPECT_EQ(personLinks, serverLinks.size());
    TPersonPartyLinkList partyLinks;
    inst.Data().GetPersonPartyLinkList(partyLinks);
    EXPECT_TRUE(std::any_of(partyLinks.cbegin(), partyLinks.cend(),
                            [&](const TPersonPartyLink& l) { return l.FPersonID == personID; }));
    TPartyList parties;
    // Parties of body 1 only, as this instance syncs body 1.
    inst.Data().GetPartyList(parties, QString(), false);
    EXPECT_EQ(parties.size(),
              Rows(Server(), QStringLiteral("parties"), QStringLiteral("clientid"), QStringLiteral("1")).size());
}

TEST_F(OParlSyncTest, SecondRunAppliesChangesDeletionsAndReplacedFiles) {
    TOParlInstance inst(Server());
    ASSERT_TRUE(inst.Sync()) << inst.StatusText().toStdString();
    TMeetingList before;
    inst.Data().GetMeetingList(before, QString());
    QHash<QString, QString> idsBefore; // server ID -> local ID
    for (const QJsonObject& m :
         Rows(Server(), QStringLiteral("meetings"), QStringLiteral("clientid"), QStringLiteral("1")))
        idsBefore.insert(m.value("id").toString(), inst.LocalID(QStringLiteral("meeting/") + m.value("id").toString()));
    // Every meeting of every body, in the server's order, taken before the scenarios change the
    // data.
    const QList<QJsonObject> meetingsBefore = Rows(Server(), QStringLiteral("meetings"));

    // Each scenario changes the server's data on top of the reset state; together they remove,
    // rename, add and replace before the second run.
    Server().AddScenario(QStringLiteral("meeting-removed"));
    Server().AddScenario(QStringLiteral("meeting-changed"));
    Server().AddScenario(QStringLiteral("meeting-added"));
    Server().AddScenario(QStringLiteral("document-replaced"));
    ASSERT_TRUE(inst.Sync()) << inst.StatusText().toStdString();
    // The message shows the second run read only the changes since the first.
    EXPECT_TRUE(inst.Has(QStringLiteral("Änderungen seit"))) << inst.StatusText().toStdString();

    // Removed: records and folder gone.
    const QString removedServerID = meetingsBefore[meetingsBefore.size() - 6].value("id").toString();
    const QString removedID = idsBefore.value(removedServerID);
    ASSERT_FALSE(removedID.isEmpty());
    EXPECT_FALSE(inst.Data().ObjectExists(removedID, TObjectType::otMeeting));
    // The folder is given as internal name "c<client>\m<local ID>" and mapped to a disk path; the
    // client ID comes from the first meeting stored before.
    EXPECT_FALSE(QDir(InternalNameToDiskPath(inst.Data().GetInstanceDir(),
                                             QStringLiteral("c%1\\m%2").arg(before.first().FClientID, removedID)))
                     .exists());
    // Renamed, with a new agenda item; the local ID stayed.
    for (const QJsonObject& m :
         Rows(Server(), QStringLiteral("meetings"), QStringLiteral("clientid"), QStringLiteral("1"))) {
        const QString serverID = m.value("id").toString();
        const QString localID = inst.LocalID(QStringLiteral("meeting/") + serverID);
        // Only meetings that existed before have an old ID to compare; the added one is still
        // checked for name and agenda items.
        if (idsBefore.contains(serverID)) {
            EXPECT_EQ(localID, idsBefore.value(serverID));
        }
        const TMeeting local = inst.Data().GetMeetingById(localID);
        EXPECT_EQ(local.FName, m.value("name").toString());
        TAgendaItemList items;
        inst.Data().GetAgendaItemListByMeetingID(items, localID);
        EXPECT_EQ(items.size(),
                  Rows(Server(), QStringLiteral("agendaitems"), QStringLiteral("meetingid"), serverID).size())
            << serverID.toStdString();
    }
    TMeetingList after;
    inst.Data().GetMeetingList(after, QString());
    EXPECT_EQ(after.size(), before.size()); // one removed, one added
    EXPECT_TRUE(std::any_of(after.cbegin(), after.cend(),
                            [](const TMeeting& m) { return m.FName.startsWith(QStringLiteral("Sondersitzung")); }));
    // The replaced invitation: new name and new content.
    bool replaced = false;
    // Finds the documents whose name marks the new version and checks name and content of each.
    for (const QJsonObject& d : Rows(Server(), QStringLiteral("meetings/documents"))) {
        if (!d.value("name").toString().contains(QStringLiteral("neue Fassung")))
            continue;
        replaced = true;
        const TMeetingDocument doc =
            inst.Data().GetMeetingDocumentById(inst.LocalID(QStringLiteral("file/m/") + d.value("id").toString()));
        EXPECT_EQ(doc.FName, d.value("name").toString());
        EXPECT_EQ(inst.Decrypted(doc.FInternalFilename),
                  inst.ServerFile(QStringLiteral("m"), d.value("id").toString()));
    }
    // Fails if no server document carries the new-version name.
    EXPECT_TRUE(replaced);
    // Only what changed was fetched again.
    EXPECT_LT(inst.Stats.DownloadedFiles, 20u);
}

// A paper is listed on its own: when only the paper changed, its meeting is not among the changed
// meetings, and the run must still fetch the paper's new file.
TEST_F(OParlSyncTest, SecondRunFetchesTheChangedPaperOfAnUnchangedMeeting) {
    TOParlInstance inst(Server());
    ASSERT_TRUE(inst.Sync()) << inst.StatusText().toStdString();
    // Added after the first run, so the stored paper is still the old one.
    Server().AddScenario(QStringLiteral("paper-changed"));
    QJsonObject changed;
    // The changed item is the one whose editor text mentions the new version; if several match,
    // the last one wins.
    for (const QJsonObject& a : Rows(Server(), QStringLiteral("agendaitems")))
        if (a.value("editor").toString().contains(QStringLiteral("Neufassung")))
            changed = a;
    ASSERT_FALSE(changed.isEmpty());
    // It must belong to body 1, which this instance syncs, or the second run would not touch it.
    ASSERT_EQ(changed.value("clientid").toVariant().toString(), QStringLiteral("1"));
    const QString itemID = changed.value("id").toString();
    const TAgendaItemDocument paper =
        inst.Data().GetAgendaItemDocumentById(inst.LocalID(QStringLiteral("file/p/") + itemID));
    const QByteArray before = inst.Decrypted(paper.FInternalFilename);
    const QByteArray after = inst.ServerFile(QStringLiteral("p"), itemID);
    ASSERT_FALSE(before.isEmpty());
    // The server's file now differs from the stored one, so the later content check can tell an
    // update from no update.
    ASSERT_NE(before, after);
    // Kept to show afterwards that the meeting's snapshot time did not move.
    const TMeeting meetingBefore = inst.Data().GetMeetingById(paper.FMeetingID);

    ASSERT_TRUE(inst.Sync()) << inst.StatusText().toStdString();
    EXPECT_TRUE(inst.Has(QStringLiteral("Änderungen seit"))) << inst.StatusText().toStdString();
    const TAgendaItemDocument now = inst.Data().GetAgendaItemDocumentById(paper.FID);
    // The same internal name: the new content replaces the old file in place.
    EXPECT_EQ(now.FInternalFilename, paper.FInternalFilename);
    EXPECT_EQ(inst.Decrypted(now.FInternalFilename), after);
    EXPECT_TRUE(inst.Decrypted(now.FInternalFilename, QStringLiteral(".wl")).contains("Neufassung"));
    // The meeting itself did not change on the server; only the paper's file came again.
    EXPECT_EQ(inst.Data().GetMeetingById(paper.FMeetingID).FSnapdatetime, meetingBefore.FSnapdatetime);
    // Exactly one file was downloaded: the changed paper.
    EXPECT_EQ(inst.Stats.DownloadedFiles, 1u);
    EXPECT_TRUE(inst.Warnings().isEmpty()) << inst.StatusText().toStdString();
}

TEST_F(OParlSyncTest, AnswersThatAreNotOParlStoreNothing) {
    // Each fault gets a fresh instance; SetScenarios replaces the active scenarios, unlike
    // AddScenario.
    for (const char* fault : {"html", "notype", "wrongtype"}) {
        SCOPED_TRACE(fault);
        Server().SetScenarios({QStringLiteral("oparl-fault=") + QLatin1String(fault)});
        TOParlInstance inst(Server());
        EXPECT_FALSE(inst.Sync());
        EXPECT_TRUE(inst.Has(QStringLiteral("kein OParl"))) << inst.StatusText().toStdString();
        EXPECT_TRUE(inst.Has(QStringLiteral("Es sind Fehler aufgetreten!")));
        TMeetingList meetings;
        inst.Data().GetMeetingList(meetings, QString());
        TCommitteeList committees;
        inst.Data().GetCommitteeList(committees, QString(), false);
        EXPECT_TRUE(meetings.isEmpty());
        EXPECT_TRUE(committees.isEmpty());
        // Nothing may be written below the instance folder when the answers are not OParl.
        EXPECT_TRUE(FilesBelow(inst.Data().GetInstanceDir()).isEmpty());
    }
}

TEST_F(OParlSyncTest, BadFilesAreLeftOutWithAWarningAndTheRestIsStored) {
    // The faults are joined with '+' and act together in one run.
    Server().SetScenarios({QStringLiteral("oparl-fault=empty+size+missing+checksum+sha1+foreign+loop")});
    TOParlInstance inst(Server());
    ASSERT_TRUE(inst.Sync()) << inst.StatusText().toStdString();
    const QStringList warnings = inst.Warnings();
    const QString all = warnings.join(u'\n');
    // One reason per fault; "loop" must end the paging with the warning that a page was already
    // read.
    for (const char* reason :
         {"die Datei ist leer", "Bytes statt der angegebenen", "HTTPStatusCode=404", "SHA-512-Prüfsumme stimmt nicht",
          "SHA-1-Prüfsumme stimmt nicht", "Unverschlüsselte Verbindungen", "wurde schon gelesen; die Liste endet hier"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(reason))) << reason << "\n" << all.toStdString();
    // Exactly one warning per fault, seven in all.
    EXPECT_EQ(warnings.size(), 7) << all.toStdString();
    // The five faulty invitations and the foreign file are missing, every other file is stored (among
    // them the invitation with only a SHA-1 checksum, the right one).
    const QList<QJsonObject> meetings = Rows(Server(), QStringLiteral("meetings"));
    int missing = 0, stored = 0;
    for (const QJsonObject& d :
         Rows(Server(), QStringLiteral("meetings/documents"), QStringLiteral("clientid"), QStringLiteral("1"))) {
        const TMeetingDocument doc =
            inst.Data().GetMeetingDocumentById(inst.LocalID(QStringLiteral("file/m/") + d.value("id").toString()));
        // A document left out keeps the internal name "404" and has no readable file.
        if (doc.FInternalFilename == QLatin1String("404")) {
            ++missing;
            EXPECT_FALSE(inst.Decrypted(doc.FInternalFilename).size());
        } else {
            ++stored;
            EXPECT_EQ(inst.Decrypted(doc.FInternalFilename),
                      inst.ServerFile(QStringLiteral("m"), d.value("id").toString()));
        }
    }
    EXPECT_EQ(missing, 6);
    EXPECT_GT(stored, 10);
    // The fifth and sixth meeting of the body: the invitation with a wrong SHA-1 (and no SHA-512) is the
    // one named, the one with the right SHA-1 is stored.
    const QList<QJsonObject> ofBody =
        Rows(Server(), QStringLiteral("meetings"), QStringLiteral("clientid"), QStringLiteral("1"));
    ASSERT_GE(ofBody.size(), 6);
    for (int i : {4, 5}) {
        const QString meetingID = inst.LocalID(QStringLiteral("meeting/") + ofBody[i].value("id").toString());
        // The invitation's server ID is derived from the meeting's: "8" replaces the first
        // character and "01" is appended, so meeting "500005" gives "80000501".
        const QString invitation = QStringLiteral("8") + ofBody[i].value("id").toString().mid(1) + QStringLiteral("01");
        const TMeetingDocument doc =
            inst.Data().GetMeetingDocumentById(inst.LocalID(QStringLiteral("file/m/") + invitation));
        const bool named = std::any_of(warnings.cbegin(), warnings.cend(), [&](const QString& AWarning) {
            // A warning names the meeting by its local ID framed as " <ID>: ".
            return AWarning.contains(QStringLiteral(" %1: ").arg(meetingID)) &&
                   AWarning.contains(QStringLiteral("SHA-1"));
        });
        // Only the fifth meeting (index 4) is named; its invitation is left out, while the sixth
        // is stored.
        EXPECT_EQ(named, i == 4) << all.toStdString();
        EXPECT_EQ(doc.FInternalFilename == QLatin1String("404"), i == 4);
    }
    // No ".part" file may remain: partial downloads are gone after the run.
    EXPECT_TRUE(FilesBelow(inst.Data().GetInstanceDir(), {QStringLiteral("*.part")}).isEmpty());
}

// The hostile fault sends names with path text; they must land in the database as names, not shape
// any file path.
TEST_F(OParlSyncTest, HostileStringsAreStoredAsTextNeverAsPaths) {
    Server().SetScenarios({QStringLiteral("oparl-fault=hostile")});
    TOParlInstance inst(Server());
    ASSERT_TRUE(inst.Sync()) << inst.StatusText().toStdString();
    const QJsonObject first = Rows(Server(), QStringLiteral("meetings")).first();
    const TMeeting m =
        inst.Data().GetMeetingById(inst.LocalID(QStringLiteral("meeting/") + first.value("id").toString()));
    // The long name is kept in full, over 10000 characters.
    EXPECT_GT(m.FName.size(), 10000);
    EXPECT_TRUE(m.FName.contains(QStringLiteral("../../")));
    const QString invitationID = QStringLiteral("8") + first.value("id").toString().mid(1) + QStringLiteral("01");
    const TMeetingDocument doc =
        inst.Data().GetMeetingDocumentById(inst.LocalID(QStringLiteral("file/m/") + invitationID));
    EXPECT_TRUE(doc.FName.contains(QStringLiteral("..\\..\\")));
    // The extension stays ".pdf" despite the hostile name.
    EXPECT_EQ(doc.FFileext, QStringLiteral(".pdf"));
    // Every file lies below the instance folder, named by local IDs only.
    for (const QString& file : FilesBelow(inst.Dir())) {
        // Canonical paths resolve links and "..", so a file written outside the folder fails this
        // prefix check.
        EXPECT_TRUE(QFileInfo(file).canonicalFilePath().startsWith(QFileInfo(inst.Dir()).canonicalFilePath()));
        // Accepted names: "m", "ai", "docm" or "docai" followed by digits with an optional ".wl";
        // or any name containing ".s3db" or "Wordlist".
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(m|ai|docm|docai)[0-9]+(\\.wl)?$|\\.s3db|Wordlist"))
                        .match(QFileInfo(file).fileName())
                        .hasMatch())
            << file.toStdString();
    }
}

TEST_F(OParlSyncTest, ARunCanBeStoppedAndTheNextOneCompletes) {
    TOParlInstance inst(Server());
    // The stop comes right after start, so the run must report failure.
    EXPECT_FALSE(inst.Sync([](TOParlSyncThread& AThread) { AThread.StopThread(false); }));
    // A stop that early may come before any message, so an empty status list is also accepted.
    EXPECT_TRUE(inst.Has(QStringLiteral("wurde abgebrochen.")) || inst.Status.isEmpty())
        << inst.StatusText().toStdString();
    // The stopped run left no base for changes, so this run must be a full one.
    ASSERT_TRUE(inst.Sync()) << inst.StatusText().toStdString();
    EXPECT_FALSE(inst.Has(QStringLiteral("Änderungen seit"))); // a stopped run is no base for changes
}

// An OParl server has no imprint: the page shows what the body and the system say about their operator;
// the privacy page says that the user's own data stay here. The server's texts are escaped.
TEST_F(OParlSyncTest, ImprintAndPrivacyPagesShowWhatTheServerSays) {
    const QString base = Server().BaseUrl() + QStringLiteral("/oparl/v1");
    TOParlClient client(base, TProxySettings(), TestCipher(), PlainOptions());
    // false asks for the imprint page, true (below) for the privacy page.
    const QString imprint = ReadOParlServerPage(client, base + QStringLiteral("/body/1"), false);
    for (const char* part :
         {"<h2>Impressum</h2>", "Körperschaft: Stadt Musterstadt", "Sitzungsdienst, ris@musterstadt.example",
          "<a href=\"https://www.musterstadt.example/\">", "OParl-Schnittstelle: Tavolind Demo-RIS (OParl)",
          "Betrieb Demo-RIS, oparl@demo.tavolind.example",
          "Lizenz der Daten: <a href=\"https://creativecommons.org/licenses/by/4.0/\">"})
        EXPECT_TRUE(imprint.contains(QString::fromUtf8(part))) << part << "\n" << imprint.toStdString();
    const QString privacy = ReadOParlServerPage(client, base + QStringLiteral("/body/2"), true);
    for (const char* part : {"<h2>Datenschutz</h2>", "nur lokal gespeichert", "Körperschaft: Gemeinde Beispielheim",
                             "Die Datenschutzerklärung der Körperschaft steht auf ihrer Website: <a "
                             "href=\"https://www.beispielheim.example/\">"})
        EXPECT_TRUE(privacy.contains(QString::fromUtf8(part))) << part << "\n" << privacy.toStdString();
    // A body that cannot be read: a page that says why, nothing thrown.
    const QString failed = ReadOParlServerPage(client, base + QStringLiteral("/body/9"), false);
    EXPECT_TRUE(failed.contains(QStringLiteral("HTTP")) || failed.contains(QStringLiteral("404")))
        << failed.toStdString();
    EXPECT_TRUE(failed.contains(QStringLiteral("Internetverbindung"))) << failed.toStdString();

    // Each case puts one hostile value into a small body object and checks both the escaped form
    // shown and the raw form that must never appear.
    struct {
        const char* Key;
        const char* Value;
        const char* Shown;    // how the value appears
        const char* NotShown; // what must never appear
    } cases[] = {
        {"name", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;", "<script>"},
        {"website", "javascript:alert(1)", "Website: javascript:alert(1)", "href=\"javascript"},
        {"contactEmail", "a@b.example\"><img src=x>", "a@b.example&quot;&gt;&lt;img src=x&gt;", "<img"},
        {"license", "https://l.example/\" onclick=\"x", "https://l.example/&quot; onclick=&quot;x", "href"},
    };
    for (const auto& c : cases) {
        // Starts with the name "Rat"; in the "name" case the insert overwrites it with the hostile
        // value.
        QJsonObject body{{QStringLiteral("name"), QStringLiteral("Rat")}};
        body.insert(QString::fromLatin1(c.Key), QString::fromUtf8(c.Value));
        // Built from the body object alone, with no server request.
        const QString page = OParlServerPage({}, body, false);
        EXPECT_TRUE(page.contains(QString::fromUtf8(c.Shown))) << c.Key << "\n" << page.toStdString();
        EXPECT_FALSE(page.contains(QString::fromUtf8(c.NotShown))) << c.Key << "\n" << page.toStdString();
    }
}

// The contents of a run with several transfers in flight (a distant server: every answer waits).
struct TStoredFiles {
    QMap<QString, QByteArray> Files; // internal name -> plain content, for every stored document
    QStringList LogLines;            // without the duration
};

// Walks all meetings, their documents, their agenda items and those items' documents, decrypting
// each file by internal name. QMap keeps keys sorted, so two runs compare regardless of the order
// files were stored in.
TStoredFiles StoredFiles(TOParlInstance& AInstance) {
    TStoredFiles result;
    TMeetingList meetings;
    AInstance.Data().GetMeetingList(meetings, QString());
    for (const TMeeting& m : std::as_const(meetings)) {
        TMeetingDocumentList docs;
        AInstance.Data().GetMeetingDocumentListByMeetingID(docs, m.FID);
        for (const TMeetingDocument& d : std::as_const(docs))
            result.Files.insert(d.FInternalFilename, AInstance.Decrypted(d.FInternalFilename));
        TAgendaItemList items;
        AInstance.Data().GetAgendaItemListByMeetingID(items, m.FID);
        for (const TAgendaItem& a : std::as_const(items)) {
            TAgendaItemDocumentList itemDocs;
            AInstance.Data().GetAgendaItemDocumentListByAgendaItemId(itemDocs, a.FID);
            for (const TAgendaItemDocument& d : std::as_const(itemDocs))
                result.Files.insert(d.FInternalFilename, AInstance.Decrypted(d.FInternalFilename));
        }
    }
    // Matches "Dauer: " up to the next semicolon; compiled once, as a static.
    static const QRegularExpression duration(QStringLiteral("Dauer: [^;]*;"));
    for (const TStatusLine& line : AInstance.Status)
        result.LogLines << QString(line.Message).replace(duration, QStringLiteral("Dauer: -;"));
    return result;
}

// With transfers in flight the run stores exactly what a run with one transfer at a time stores, with the
// same messages; a server that refuses parallel load (503) makes it fall back to one transfer and still
// store everything.
TEST(OParlSyncTransfers, ParallelRunStoresTheSameAsASequentialOne) {
    // Two passes: a plain server, and one with the "busy" scenario that refuses parallel load.
    for (const QStringList& scenarios : {QStringList(), QStringList{QStringLiteral("busy")}}) {
        SCOPED_TRACE(scenarios.join(u',').toStdString());
        TDemoServerOptions options;
        options.Scale = QStringLiteral("4,3,2,60000");
        options.Scenarios = scenarios;
        options.ExtraArguments = {QStringLiteral("--latency"), QStringLiteral("20")};
        // Each pass starts its own server process, not the shared one of the fixture.
        TDemoServerProcess server(options);
        TOParlInstance sequential(server);
        sequential.Settings.Sync.ParallelTransfers = 1;
        ASSERT_TRUE(sequential.Sync()) << sequential.StatusText().toStdString();
        // With one transfer at a time the server never saw two file requests at once.
        EXPECT_EQ(server.State().value(QStringLiteral("maxcontentinflight")).toInt(), 1);
        TOParlInstance parallel(server);
        parallel.Settings.Sync.ParallelTransfers = 4;
        ASSERT_TRUE(parallel.Sync()) << parallel.StatusText().toStdString();
        // The files did overlap (in the busy case the server refused the second one at once).
        EXPECT_GE(server.State().value(QStringLiteral("maxcontentinflight")).toInt(), 2);
        const TStoredFiles expected = StoredFiles(sequential);
        const TStoredFiles actual = StoredFiles(parallel);
        // At least twelve stored files, so the comparison covers real content.
        EXPECT_GE(expected.Files.size(), 4 * 3);
        // Both runs stored the same internal names; keys() is sorted.
        EXPECT_EQ(expected.Files.keys(), actual.Files.keys());
        for (auto it = expected.Files.cbegin(); it != expected.Files.cend(); ++it) {
            EXPECT_FALSE(it.value().isEmpty()) << it.key().toStdString();
            // EXPECT_TRUE on == prints only the key on failure, not the file contents.
            EXPECT_TRUE(actual.Files.value(it.key()) == it.value()) << it.key().toStdString();
        }
        // The same messages in the same order, apart from durations.
        EXPECT_EQ(expected.LogLines, actual.LogLines);
        EXPECT_TRUE(FilesBelow(parallel.Dir(), {QStringLiteral("*.part")}).isEmpty());
    }
}

// A stop while files are on their way on several connections ends every transfer; nothing half-written
// stays, what was stored is complete, and the next run completes.
TEST(OParlSyncTransfers, StopDuringParallelTransfersLeavesNothingHalfWritten) {
    TDemoServerOptions options;
    options.Scale = QStringLiteral("6,3,2,200000");
    options.ExtraArguments = {QStringLiteral("--latency"), QStringLiteral("40")};
    // A server of its own, larger and slower than the one of the sequential comparison.
    TDemoServerProcess server(options);
    TOParlInstance inst(server);
    inst.Settings.Sync.ParallelTransfers = 4;
    EXPECT_FALSE(inst.Sync([&](TOParlSyncThread& AThread) {
        // Until the second meeting is being stored: the first one's files came through the pool.
        while (!AThread.isFinished() && !inst.Has(QStringLiteral("Sitzung [2]"))) {
            AThread.DeliverQueuedMessages();
            QThread::msleep(5);
        }
        // A plain stop, so WaitFor still delivers the final cancel message.
        AThread.StopThread(false);
    }));
    // The last message is the cancel message of instance 7.
    EXPECT_EQ(inst.Status.last().Message, QStringLiteral("Sync 7 wurde abgebrochen."))
        << inst.StatusText().toStdString();
    // At least two files were in flight at once before the stop.
    EXPECT_GE(server.State().value(QStringLiteral("maxcontentinflight")).toInt(), 2);
    EXPECT_TRUE(FilesBelow(inst.Dir(), {QStringLiteral("*.part")}).isEmpty());
    // A stored file decrypts (its tag proves it complete).
    const TStoredFiles stored = StoredFiles(inst);
    // Every stored file begins with the PDF header after decryption.
    for (auto it = stored.Files.cbegin(); it != stored.Files.cend(); ++it)
        EXPECT_TRUE(it.value().startsWith("%PDF-")) << it.key().toStdString();
    // The next run completes.
    ASSERT_TRUE(inst.Sync()) << inst.StatusText().toStdString();
    // After the full run every stored file decrypts and begins with the PDF header.
    for (const QByteArray& content : StoredFiles(inst).Files)
        EXPECT_TRUE(content.startsWith("%PDF-"));
}

} // namespace

int main(int argc, char** argv) {
    // Lives until main returns, so the folder outlasts all tests and is removed afterwards.
    QTemporaryDir runtimeDir; // a private temporary folder for the decrypted and partial files
    // Set before the application object is created and before any test runs.
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
