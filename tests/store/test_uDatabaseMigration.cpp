// Migrations on real old databases: a version-15 database is built from the schema of that time (the
// current schema with every later step undone) and filled with rows in every table, then migrated.
#include "DatabaseTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
// The old schema as a script whose statements end in '|', the separator passed to ExecuteSQLScript
// below. Every column is NOT NULL without a default, so each insert must list every value in
// column order.
const char* const Version15Schema = R"(
CREATE TABLE meta(tag TEXT NOT NULL, value TEXT NOT NULL);|
CREATE TABLE client(id TEXT NOT NULL, name TEXT NOT NULL);|
CREATE TABLE meeting(id TEXT NOT NULL, name TEXT NOT NULL, clientid TEXT NOT NULL, meetingdate TEXT NOT NULL,
  publicpart INTEGER NOT NULL, nonepublicpart INTEGER NOT NULL, publicstarttime TEXT NOT NULL,
  nonepublicstarttime TEXT NOT NULL, publicendtime TEXT NOT NULL, nonepublicendtime TEXT NOT NULL,
  absolutestarttime TEXT NOT NULL, meetingstate INTEGER NOT NULL, num TEXT NOT NULL, expirationdate TEXT NOT NULL,
  snapdatetime TEXT NOT NULL, committeename TEXT NOT NULL, locationname TEXT NOT NULL, lastsync TEXT NOT NULL,
  syncstate INTEGER NOT NULL);|
CREATE TABLE agendaitem(id TEXT NOT NULL, name TEXT NOT NULL, clientid TEXT NOT NULL, meetingid TEXT NOT NULL,
  numbering TEXT NOT NULL, conordertype TEXT NOT NULL, restricted INTEGER NOT NULL, conorderid TEXT NOT NULL,
  conorder_order INTEGER NOT NULL, editor TEXT NOT NULL, orderinmeeting INTEGER NOT NULL, committeename TEXT NOT NULL,
  agendaitemtype TEXT NOT NULL, meetingdate TEXT NOT NULL, globalid TEXT NOT NULL, internalfilename TEXT NOT NULL);|
CREATE TABLE document(id TEXT NOT NULL, name TEXT NOT NULL, clientid TEXT NOT NULL, documentdate TEXT NOT NULL,
  fileext TEXT NOT NULL, internalfilename TEXT NOT NULL, lastsync TEXT NOT NULL);|
CREATE TABLE documentagendaitem(id TEXT NOT NULL, name TEXT NOT NULL, clientid TEXT NOT NULL,
  meetingid TEXT NOT NULL, agendaitemid TEXT NOT NULL, documentdate TEXT NOT NULL, fileext TEXT NOT NULL,
  internalfilename TEXT NOT NULL);|
CREATE TABLE documentmeeting(id TEXT NOT NULL, name TEXT NOT NULL, clientid TEXT NOT NULL, meetingid TEXT NOT NULL,
  isprotected INTEGER NOT NULL, fileext TEXT NOT NULL, internalfilename TEXT NOT NULL);|
CREATE TABLE unreaditem(id TEXT NOT NULL, objecttype INTEGER NOT NULL, name TEXT NOT NULL, clientid TEXT NOT NULL,
  op TEXT NOT NULL, opdatetime TEXT NOT NULL, read INTEGER NOT NULL);|
CREATE TABLE wordobjectmapping(objectid TEXT NOT NULL, wordid INTEGER NOT NULL, objecttype INTEGER NOT NULL);|
CREATE INDEX idx_wordobjectmapping_oi ON wordobjectmapping(objectid, objecttype);|
CREATE INDEX idx_wordobjectmapping_wi ON wordobjectmapping(wordid);|
CREATE TABLE note(id TEXT NOT NULL, name TEXT NOT NULL, objectid TEXT NOT NULL, objecttype INTEGER NOT NULL,
  clientid TEXT NOT NULL, creationdatetime TEXT NOT NULL, lastchangedatetime TEXT NOT NULL, note TEXT NOT NULL);|
)";

// Builds a version-15 instance database "<dir>/1.s3db" with rows in every table; date-times in the local
// text form of that time. Names are encrypted as they were then.
void MakeVersion15Database(const QString& ADir) {
    // Opened without CreateTables, so only the old schema exists; the shared TestCipher encrypts
    // the names, so the migrated database can decrypt them again.
    TDBData db(QStringLiteral("1"), ADir, &TestCipher());
    db.ExecuteSQLScript(QString::fromUtf8(Version15Schema), QLatin1Char('|'));
    const auto enc = [&](const char* s) { return db.EncryptValue(QString::fromUtf8(s)); };
    // The stored version 15 is where UpdateDatabase starts its steps.
    db.SetMetaFieldValue(QStringLiteral("METAVERSION"), 15);
    // LASTSYNC is a date tag and is expected to become a UTC text; LASTLOGIN holds a text that is
    // no date and must stay; USERNAME holds a date-like text under a tag that is not converted.
    db.SetMetaFieldValue(QStringLiteral("LASTSYNC"), QStringLiteral("2016-07-01 10:00:00"));
    db.SetMetaFieldValue(QStringLiteral("LASTLOGIN"), QStringLiteral("nie"));
    db.SetMetaFieldValue(QStringLiteral("USERNAME"), QStringLiteral("2016-07-01 10:00:00")); // not a date tag
    db.ExecuteSQL(QStringLiteral("insert into client values('c1', 'Stadt')"));
    db.ExecuteSQL(QStringLiteral("insert into meeting values('m1', :name, 'c1', '2016-01-15', 1, 0, '18:30:00', '', "
                                 "'20:00:00', '', '18:00:00', 1, '7', '2090-01-01', '2016-01-15 12:00:00', 'Rat', "
                                 "'Rathaus', '2016-07-01 10:00:00', 2)"),
                  {enc("Ratssitzung")});
    db.ExecuteSQL(QStringLiteral("insert into agendaitem values('a1', :name, 'c1', 'm1', '1.2', 'V', 0, 'o1', 1, 'E', "
                                 "3, 'Rat', 'T', '2016-01-15', 'G1', 'c1\\m1\\ai\\aia1')"),
                  {enc("Haushalt")});
    db.ExecuteSQL(QStringLiteral("insert into document values('w1', :name, 'c1', '2016-02-01', '.pdf', 'c1\\docw1', "
                                 "'2016-07-01 10:00:00')"),
                  {enc("Satzung")});
    db.ExecuteSQL(QStringLiteral("insert into documentagendaitem values('ad1', :name, 'c1', 'm1', 'a1', '2016-01-10', "
                                 "'.pdf', 'c1\\m1\\ai\\docaiad1')"),
                  {enc("Anlage")});
    db.ExecuteSQL(QStringLiteral("insert into documentmeeting values('md1', :name, 'c1', 'm1', 0, '.pdf', "
                                 "'c1\\m1\\docmmd1')"),
                  {enc("Einladung")});
    db.ExecuteSQL(QStringLiteral("insert into unreaditem values('m1', 3, :name, 'c1', 'U', '2016-07-01 10:00:00', 0)"),
                  {enc("Ratssitzung")});
    // Note 17 was created in January and changed in July, so one migration covers both the winter
    // and the summer offset of the zone.
    db.ExecuteSQL(QStringLiteral("insert into note values('17', :name, 'm1', 3, 'c1', '2016-01-15 12:00:00', "
                                 "'2016-07-01 10:00:00', :note)"),
                  {enc("Meine Notiz"), enc("Text der Notiz")});
    // The second note has an encrypted empty text, so the migration also has to handle an empty
    // note.
    db.ExecuteSQL(QStringLiteral("insert into note values('18', :name, 'a1', 4, 'c1', '2016-01-15 12:00:00', "
                                 "'2016-01-15 12:00:00', :note)"),
                  {enc("Zweite"), enc("")});
    // The row of type 9 belongs to note 17 and is expected to follow its new GUID; the row of type
    // 3 with the same ID text belongs to another object and must keep "17".
    db.ExecuteSQL(QStringLiteral("insert into wordobjectmapping values('17', 5, 9)"));
    db.ExecuteSQL(QStringLiteral("insert into wordobjectmapping values('17', 6, 3)")); // a meeting with that ID
    db.ExecuteSQL(QStringLiteral("insert into wordobjectmapping values('m1', 6, 3)"));
}

using TSchema = QMap<QString, QStringList>; // table -> "column type" entries, sorted; index -> its columns

// Columns in key order (seqno), so the same columns in another order count as a different index.
QStringList IndexColumns(TSQLiteDatabase& ADB, const QString& AIndex) {
    QStringList columns;
    ADB.Query(QStringLiteral("select name from pragma_index_info(:i) order by seqno"), {AIndex},
              [&](const TSQLiteRow& r) { columns << r.Text(0); });
    return columns;
}

// Schema fingerprint for comparing a migrated database with a fresh one. Tables map to "name TYPE
// notnull" entries, e.g. "name TEXT 1", sorted so that column order does not matter; anything in
// sqlite_master that is not a table is keyed as "index <name>" with its columns in key order.
// Defaults are not part of the comparison.
TSchema Schema(TSQLiteDatabase& ADB) {
    TSchema schema;
    QStringList tables;
    QStringList indexes;
    ADB.Query(QStringLiteral("select type, name from sqlite_master order by name"), {}, [&](const TSQLiteRow& r) {
        if (r.Text(0) == QLatin1String("table"))
            tables << r.Text(1);
        else
            indexes << r.Text(1);
    });
    for (const QString& index : indexes)
        schema.insert(QStringLiteral("index ") + index, IndexColumns(ADB, index));
    for (const QString& table : tables) {
        QStringList columns;
        ADB.Query(QStringLiteral("select name, type, \"notnull\" from pragma_table_info(:t)"), {table},
                  [&](const TSQLiteRow& r) {
                      columns << QStringLiteral("%1 %2 %3").arg(r.Text(0).toLower(), r.Text(1).toUpper(), r.Text(2));
                  });
        columns.sort();
        schema.insert(table, columns);
    }
    return schema;
}

// Returns the message of an Exception thrown by AAction, or an empty string when it returns
// normally; exceptions of other types pass through.
QString ErrorOf(const std::function<void()>& AAction) {
    try {
        AAction();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

class MigrationTest : public ::testing::Test {
protected:
    // Each test starts from a version-15 database plus an old note word file n17.wl and a file
    // under versions/A/B/C, which the migration is expected to rename and delete.
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        MakeVersion15Database(FDir.path());
        ASSERT_TRUE(QDir().mkpath(FDir.path() + QStringLiteral("/1/versions/A/B/C")));
        WriteFile(QStringLiteral("/1/n17.wl"));
        WriteFile(QStringLiteral("/1/versions/A/B/C/verABC"));
        // Opened only after MakeVersion15Database has written the file, so it works on the old
        // database.
        FDB = std::make_unique<TDBData>(QStringLiteral("1"), FDir.path(), &TestCipher());
        // The check is forced to pass, so the zone conversion step runs whatever zone the test
        // machine is in.
        FDB->SetTimeZoneCheck([] { return true; });
    }
    void WriteFile(const QString& AName) {
        QFile f(FDir.path() + AName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Text of the first column of the last row, read without decryption, so stored values can be
    // compared as they are on disk.
    QString Raw(const QString& ASQL) {
        QString result;
        FDB->Query(ASQL, {}, [&](const TSQLiteRow& r) { result = r.Text(0); });
        return result;
    }
    QTemporaryDir FDir;
    std::unique_ptr<TDBData> FDB;
};
} // namespace

TEST_F(MigrationTest, Version15ReachesTheCurrentSchemaWithItsData) {
    // UpdateDatabase is expected to run every step from 15 up to version 36.
    EXPECT_TRUE(FDB->UpdateDatabase());
    EXPECT_EQ(FDB->GetMetaVersion(), 36);

    QTemporaryDir freshDir;
    TDBData fresh(QStringLiteral("1"), freshDir.path(), &TestCipher());
    fresh.CreateTables();
    // The migrated schema must equal the one CreateTables makes, with the same columns, types, NOT
    // NULL flags and indexes.
    EXPECT_EQ(Schema(*FDB), Schema(fresh));

    // Notes: new GUIDs, mappings and word files follow; mappings of other types stay.
    TNoteList notes;
    FDB->GetNoteList(notes, QString(), false);
    ASSERT_EQ(notes.size(), 2);
    const QRegularExpression guid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    // The order of GetNoteList is not relied on; the note is picked by its name.
    const TNote& note = notes[0].FName == QStringLiteral("Meine Notiz") ? notes[0] : notes[1];
    EXPECT_TRUE(guid.match(note.FID).hasMatch()) << note.FID.toStdString();
    EXPECT_NE(notes[0].FID, notes[1].FID);
    EXPECT_EQ(note.FNote, QStringLiteral("Text der Notiz"));
    EXPECT_FALSE(note.FIsDeleted);
    // The type-9 mapping now carries the new GUID of note 17, while the type-3 row with "17" is
    // the single one left under that ID.
    EXPECT_EQ(Raw(QStringLiteral("select objectid from wordobjectmapping where objecttype = 9")), note.FID);
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from wordobjectmapping where objectid = '17'")), QStringLiteral("1"));
    EXPECT_FALSE(QFile::exists(FDir.path() + QStringLiteral("/1/n17.wl")));
    EXPECT_TRUE(QFile::exists(FDir.path() + QStringLiteral("/1/n") + note.FID + QStringLiteral(".wl")));

    // Local texts became UTC texts (Central European zone: summer +2, winter +1).
    EXPECT_EQ(Raw(QStringLiteral("select lastchangedatetime from note where id = '%1'").arg(note.FID)),
              QStringLiteral("2016-07-01T08:00:00.000Z"));
    // The creation time is read back as the same local 12:00 that was stored, whatever its UTC
    // form.
    EXPECT_EQ(note.FCreationDateTime, DT(2016, 1, 15, 12, 0, 0));
    EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("LASTSYNC"), QString()),
              QStringLiteral("2016-07-01T08:00:00.000Z"));
    EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("USERNAME"), QString()), QStringLiteral("2016-07-01 10:00:00"));
    const TMeeting m = FDB->GetMeetingById(QStringLiteral("m1"));
    EXPECT_EQ(m.FName, QStringLiteral("Ratssitzung"));
    EXPECT_EQ(m.FSnapdatetime, DT(2016, 1, 15, 12, 0, 0));
    EXPECT_EQ(m.FPublicstarttime.Time(), QTime(18, 30));
    EXPECT_EQ(m.FPublicendtime.Time(), QTime(20, 0));
    EXPECT_EQ(m.FAbsolutestarttime.Time(), QTime(18, 0));
    // A value that is no date at all stays as it is instead of failing the step.
    EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("LASTLOGIN"), QString()), QStringLiteral("nie"));
    EXPECT_EQ(m.FLocationName, QStringLiteral("Rathaus"));
    // The committee ID did not exist in version 15; the migration is expected to fill it with
    // "-1".
    EXPECT_EQ(m.FCommitteeID, QStringLiteral("-1"));
    EXPECT_EQ(m.FSyncState, TSyncState::ssUpdateMetaOnly);
    // The free texts of step 32 are gone; the new pairs read as empty.
    for (int i = 1; i <= 15; ++i)
        EXPECT_TRUE(m.FreetextCaption(i).isEmpty() && m.FreetextContent(i).isEmpty()) << i;
    TUnreadItemList unread;
    FDB->GetUnreadItemList(unread, QString(), false, true);
    ASSERT_EQ(unread.size(), 1);
    // The unread item's time, stored as 10:00 local in July, reads back as 10:00 local.
    EXPECT_EQ(unread[0].FOpDateTime, DT(2016, 7, 1, 10, 0, 0));

    // Children took the meeting's times and their sync states.
    const TAgendaItem a = FDB->GetAgendaItemById(QStringLiteral("a1"));
    // The agenda item had no snapshot time or sync state of its own in version 15; the test
    // expects the meeting's values.
    EXPECT_EQ(a.FSnapdatetime, m.FSnapdatetime);
    EXPECT_EQ(a.FSyncState, TSyncState::ssUpdateMetaOnly);
    EXPECT_EQ(FDB->GetAgendaItemDocumentById(QStringLiteral("ad1")).FSyncState, TSyncState::ssSuccessful);
    EXPECT_EQ(FDB->GetMeetingDocumentById(QStringLiteral("md1")).FLastSync, m.FLastSync);

    // document became webdocument.
    const TWebDocument w = FDB->GetWebDocumentById(QStringLiteral("w1"));
    EXPECT_EQ(w.FName, QStringLiteral("Satzung"));
    EXPECT_EQ(w.FFolderID, QStringLiteral("-1"));
    EXPECT_EQ(w.FLastSync, DT(2016, 7, 1, 10, 0, 0));
    EXPECT_EQ(w.FDescription, QString());

    // Old annotated versions are gone.
    EXPECT_FALSE(QFile::exists(FDir.path() + QStringLiteral("/1/versions/A/B/C/verABC")));

    // The migrated database works like a new one.
    FDB->SaveMeeting(m);
    FDB->SavePerson(TPerson::Create(QStringLiteral("p"), QStringLiteral("D"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                                    {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(FDB->GetPersonById(QStringLiteral("p")).FDisplayName, QStringLiteral("D"));
    EXPECT_TRUE(FDB->UpdateDatabase());
}

TEST_F(MigrationTest, StepNineteenNeedsTheCentralEuropeanZoneAndResumes) {
    // With the zone check failing, the step that converts the local texts throws its message and
    // stops there.
    FDB->SetTimeZoneCheck([] { return false; });
    const QString error = ErrorOf([&] { FDB->UpdateDatabase(); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Für das Datenbank-Update muss sich das Gerät in der Mitteleuropäische "
                                                "Zeitzone befinden")))
        << error.toStdString();
    // The version stays at 19 and the note time is still the old local text, so the failing step
    // wrote nothing.
    EXPECT_EQ(FDB->GetMetaVersion(), 19);
    EXPECT_EQ(Raw(QStringLiteral("select creationdatetime from note limit 1")), QStringLiteral("2016-01-15 12:00:00"));

    FDB->SetTimeZoneCheck([] { return true; });
    // With the check passing, the same database resumes from 19; 12:00 local in January, winter
    // time at +1, becomes 11:00 UTC.
    EXPECT_TRUE(FDB->UpdateDatabase());
    EXPECT_EQ(FDB->GetMetaVersion(), 36);
    EXPECT_EQ(Raw(QStringLiteral("select creationdatetime from note limit 1")),
              QStringLiteral("2016-01-15T11:00:00.000Z"));
}

TEST_F(MigrationTest, AFailingStepKeepsItsVersion) {
    // A column the step adds exists already: step 17 fails and is tried again next time.
    FDB->ExecuteSQL(QStringLiteral("ALTER TABLE note ADD COLUMN isdeleted INTEGER NOT NULL DEFAULT 0"));
    EXPECT_THROW(FDB->UpdateDatabase(), EDatabaseError);
    EXPECT_EQ(FDB->GetMetaVersion(), 17);
}

// Stored versions below 15, negative or not numeric are refused as invalid; 37, above the current
// version, gives the general update error. In each case the stored value stays and
// documentagendaitem keeps its 8 old columns, so no step ran.
TEST_F(MigrationTest, VersionsWithoutStepsAreRefused) {
    struct Case {
        const char* stored;
        const char* message;
    } cases[] = {{"14", "Ungültige Datenbankversion"},
                 {"-1", "Ungültige Datenbankversion"},
                 {"abc", "Ungültige Datenbankversion"},
                 {"37", "Fehler beim Datenbank-Update"}};
    for (const Case& c : cases) {
        FDB->SetMetaFieldValue(QStringLiteral("METAVERSION"), QLatin1String(c.stored));
        EXPECT_EQ(ErrorOf([&] { FDB->UpdateDatabase(); }), QString::fromUtf8(c.message)) << c.stored;
        EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("METAVERSION"), QString()), QLatin1String(c.stored));
        EXPECT_EQ(Raw(QStringLiteral("select count(*) from pragma_table_info('documentagendaitem')")),
                  QStringLiteral("8"));
    }
}

TEST_F(MigrationTest, AFailedStepLeavesNothingOfItselfAndRunsAgainWhole) {
    // Step 23 adds columns to four tables; the last one it adds exists already, so the step fails at its end.
    FDB->ExecuteSQL(QStringLiteral("ALTER TABLE documentmeeting ADD COLUMN syncstate INTEGER NOT NULL DEFAULT 0"));
    EXPECT_THROW(FDB->UpdateDatabase(), EDatabaseError);
    EXPECT_EQ(FDB->GetMetaVersion(), 23);
    // No committeeid column on meeting after the failure shows that the columns the step added
    // before failing were undone with it.
    EXPECT_EQ(Raw(QStringLiteral("select count(*) from pragma_table_info('meeting') where name = 'committeeid'")),
              QStringLiteral("0"));

    // With the conflicting column removed, step 23 runs again from its start and the migration
    // reaches 36.
    FDB->ExecuteSQL(QStringLiteral("ALTER TABLE documentmeeting DROP COLUMN syncstate"));
    EXPECT_TRUE(FDB->UpdateDatabase());
    EXPECT_EQ(FDB->GetMetaVersion(), 36);
    EXPECT_EQ(FDB->GetMeetingById(QStringLiteral("m1")).FCommitteeID, QStringLiteral("-1"));
    EXPECT_EQ(FDB->GetMeetingDocumentById(QStringLiteral("md1")).FSyncState, TSyncState::ssSuccessful);
}

// The word index has to lead with wordid, then objecttype and objectid, in that order;
// IndexColumns keeps the key order.
TEST(WordIndexSchema, TheWordIndexCoversWordTypeAndObject) {
    // Migrated databases get the same index (the schema comparison of the version-15 test above).
    QTemporaryDir dir;
    TDBData fresh(QStringLiteral("1"), dir.path(), &TestCipher());
    fresh.CreateTables();
    EXPECT_EQ(IndexColumns(fresh, QStringLiteral("idx_wordobjectmapping_wi")),
              QStringList({QStringLiteral("wordid"), QStringLiteral("objecttype"), QStringLiteral("objectid")}));
}
