// Connection, statements, scripts, meta values, value encodings, paths and the meta database.
#include "DatabaseTestSupport.h"

#include <atomic>
#include <thread>

#include <QFile>

// A new instance starts without a schema: GetMetaVersion reports -1 until CreateTables runs, and
// then it reports 36. The database file is named after the instance ID, so ID "7" gives DataDir()
// + "7.s3db". The instance directory is DataDir() + "7/", with a forward slash, unlike the
// relative backslash paths tested below.
TEST_F(DatabaseTest, NewFileHasNoVersionUntilCreatedAndCreatingTwiceChangesNothing) {
    TDBData fresh(QStringLiteral("7"), FDir.path(), &TestCipher());
    EXPECT_EQ(fresh.GetMetaVersion(), -1);
    fresh.CreateTables();
    EXPECT_EQ(fresh.GetMetaVersion(), 36);
    EXPECT_TRUE(QFile::exists(DataDir() + QStringLiteral("7.s3db")));
    fresh.SaveClient(TClient::Create(QStringLiteral("c1"), QStringLiteral("Stadt")));
    // A second CreateTables must neither recreate nor empty the tables: the client saved in
    // between is still there, and it is the only one.
    fresh.CreateTables();
    TClientList clients;
    fresh.GetClientList(clients);
    EXPECT_EQ(clients.size(), 1);
    EXPECT_EQ(fresh.GetInstanceDir(), DataDir() + QStringLiteral("7/"));

    // The meta database keeps its own version counter. It also reads -1 before CreateTables, and
    // after it reads 2 rather than 36.
    TDBMeta meta(&TestCipher());
    meta.SetDatabaseFilename(DataDir() + QStringLiteral("meta.s3db"));
    EXPECT_EQ(meta.GetMetaVersion(), -1);
    meta.CreateTables();
    EXPECT_EQ(meta.GetMetaVersion(), 2);
}

// ExecuteSQL refuses any statement that starts with SELECT, whatever the letter case and however
// many blanks come first, and raises EAssertionFailed for it.
TEST_F(DatabaseTest, ExecuteSQLRefusesSelectsAndWrongParameterCounts) {
    for (const char* sql : {"select * from meta", "  SeLeCt 1", "SELECT count(*) from client"})
        EXPECT_THROW(FDB->ExecuteSQL(QString::fromLatin1(sql)), EAssertionFailed) << sql;
    // Two named parameters but only one value is a plain Exception carrying the German message.
    // The first catch makes the test fail if the mismatch were raised as the assertion class
    // instead.
    try {
        FDB->ExecuteSQL(QStringLiteral("update client set name = :name where id = :id"), {QStringLiteral("x")});
        FAIL() << "no error";
    } catch (const EAssertionFailed&) {
        FAIL() << "wrong error class";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Anzahl Params im SQL stimmt nicht mit den übergebenen Parametern überein!"));
    }
    // The quote in "a'b" is bound as a value, so it needs no escaping. The return value is the
    // number of changed rows, here 1.
    EXPECT_EQ(FDB->ExecuteSQL(QStringLiteral("insert into client(id, name) values(:id, :name)"),
                              {QStringLiteral("a'b"), QStringLiteral("x")}),
              1);
    // A second statement in one call would run unbound: refused, and nothing of it runs.
    EXPECT_THROW(FDB->ExecuteSQL(QStringLiteral("delete from client; delete from meta")), EDatabaseError);
    // The meta version is still 36, which shows that the second statement, the delete on meta,
    // never ran.
    EXPECT_EQ(FDB->GetMetaVersion(), 36);
    // An unknown table is a database error, not the assertion error raised for selects.
    EXPECT_THROW(FDB->ExecuteSQL(QStringLiteral("insert into nosuchtable values(1)")), EDatabaseError);
}

TEST_F(DatabaseTest, ScriptsSplitStrictlyAndCommitWhatRanBeforeAFailure) {
    // The script starts with a byte order mark and is split at every '|'. Each statement ends in
    // "--" so that the text before the delimiter is an SQL comment. The split yields the first
    // insert, a blank piece, and the second insert cut into two halves at the '|' inside 'b|c'.
    const QString script = QChar(0xFEFF) + QStringLiteral("insert into client(id, name) values('1', 'a');--|\n"
                                                          "   |insert into client(id, name) values('2', 'b|c');--|");
    // The delimiter inside the text literal splits too (strict splitting): the second piece is broken.
    EXPECT_THROW(FDB->ExecuteSQLScript(script, QLatin1Char('|')), EDatabaseError);
    // The first insert stays committed although a later piece failed: one row, not zero.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from client")), 1);

    // The return value is the sum of changed rows over all pieces. The insert adds row '3' (1
    // row), then the update touches rows '1' and '3' (2 rows), which gives 3.
    EXPECT_EQ(FDB->ExecuteSQLScript(QStringLiteral("insert into client(id, name) values('3', 'c');--#"
                                                   "update client set name = 'z';--#"),
                                    QLatin1Char('#')),
              3);
    // The connection is usable afterwards: no transaction was left open.
    FDB->SetMetaFieldValue(QStringLiteral("x"), QStringLiteral("1"));
    // A second object on the same instance ID reads the value written through FDB, and the tag
    // matches although its case differs ("x" against "X"). A transaction left open by the failed
    // script would have kept that write from showing here.
    TDBData other(QStringLiteral("1"), FDir.path(), &TestCipher());
    EXPECT_EQ(other.GetMetaFieldValue(QStringLiteral("X"), QString()), QStringLiteral("1"));

    // A missing script file raises EInOutError, and its message contains the full path.
    try {
        FDB->ExecuteSQLScriptFromFile(DataDir() + QStringLiteral("fehlt.sql"), QLatin1Char('|'));
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Datei %1 nicht gefunden").arg(DataDir() + QStringLiteral("fehlt.sql")));
    }
    // An unknown resource name raises an Exception.
    EXPECT_THROW(FDB->ImportDataFromResource(QStringLiteral("SQL_NOSUCHSCRIPT")), Exception);
}

TEST_F(DatabaseTest, MetaTagsAreCaseInsensitiveAndValuesKeepQuotes) {
    // Quotes, a semicolon and a comment marker in the value are stored and read back unchanged.
    FDB->SetMetaFieldValue(QStringLiteral("LastSync"), QStringLiteral("it's \"quoted\"; --"));
    EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("LASTSYNC"), QStringLiteral("d")),
              QStringLiteral("it's \"quoted\"; --"));
    // Writing the tag again in another case replaces the value instead of adding a row: after both
    // writes exactly one row answers to 'LASTSYNC'.
    FDB->SetMetaFieldValue(QStringLiteral("lastsync"), QStringLiteral("2"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from meta where tag = 'LASTSYNC'")), 1);
    EXPECT_EQ(FDB->GetMetaFieldValueAsInt(QStringLiteral("LASTSYNC"), 0), 2);
    // A tag with a quote is a value, not SQL.
    FDB->SetMetaFieldValue(QStringLiteral("a' or '1'='1"), QStringLiteral("v"));
    // The quoted tag is matched as literal text. Looking up a different tag of the same form finds
    // nothing and returns the caller's default.
    EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("B' OR '1'='1"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("missing"), QStringLiteral("def")), QStringLiteral("def"));
}

TEST_F(DatabaseTest, TypedMetaValues) {
    struct Case {
        const char* stored;
        bool expected;
    } bools[] = {{"0", false}, {"-1", true}, {"5", true}, {"True", true}, {"false", false}};
    for (const Case& c : bools) {
        FDB->SetMetaFieldValue(QStringLiteral("B"), QString::fromLatin1(c.stored));
        EXPECT_EQ(FDB->GetMetaFieldValueAsBool(QStringLiteral("b"), !c.expected), c.expected) << c.stored;
    }
    // A bool written as true is stored as the text "-1".
    FDB->SetMetaFieldValue(QStringLiteral("B"), true);
    EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("B"), QString()), QStringLiteral("-1"));
    // "ja" is neither a number nor a known word. The typed getters raise EConvertError for it; the
    // default is used only when the tag is missing.
    FDB->SetMetaFieldValue(QStringLiteral("B"), QStringLiteral("ja"));
    EXPECT_THROW(FDB->GetMetaFieldValueAsBool(QStringLiteral("B"), false), EConvertError);
    EXPECT_THROW(FDB->GetMetaFieldValueAsInt(QStringLiteral("B"), 0), EConvertError);
    EXPECT_EQ(FDB->GetMetaFieldValueAsInt(QStringLiteral("NONE"), 42), 42);
    EXPECT_TRUE(FDB->GetMetaFieldValueAsBool(QStringLiteral("NONE"), true));

    // The local 10:30 is stored as UTC text with milliseconds, 09:30:00.000Z, and reading it back
    // gives the local 10:30 again. The expectations assume the test's local zone is one hour ahead
    // of UTC in January.
    FDB->SetMetaFieldValue(QStringLiteral("D"), DT(2021, 1, 15, 10, 30, 0));
    EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("D"), QString()), QStringLiteral("2021-01-15T09:30:00.000Z"));
    EXPECT_EQ(FDB->GetMetaFieldValueAsDateTime(QStringLiteral("D"), QStringLiteral("1900-01-01")),
              DT(2021, 1, 15, 10, 30));
    // The default is text and is parsed like a stored value: "1900-01-01" is taken as UTC
    // midnight, which is 01:00 local.
    EXPECT_EQ(FDB->GetMetaFieldValueAsDateTime(QStringLiteral("NONE"), QStringLiteral("1900-01-01")),
              DT(1900, 1, 1, 1, 0));

    // A METAVERSION that is not a number makes GetMetaVersion return -1 instead of raising the
    // EConvertError that GetMetaFieldValueAsInt raises.
    FDB->SetMetaFieldValue(QStringLiteral("METAVERSION"), QStringLiteral("x"));
    EXPECT_EQ(FDB->GetMetaVersion(), -1);
}

TEST_F(DatabaseTest, EncryptedMetaValuesAndEmptyEncryptedColumns) {
    // The stored text differs from the plain value. The decrypting getter returns the plain value,
    // and for a missing tag it returns the default as given, without decrypting it.
    FDB->SetMetaFieldValueEncrypted(QStringLiteral("USERID"), QStringLiteral("u17"));
    EXPECT_NE(FDB->GetMetaFieldValue(QStringLiteral("USERID"), QString()), QStringLiteral("u17"));
    EXPECT_EQ(FDB->GetMetaFieldValueDecrypted(QStringLiteral("USERID"), QString()), QStringLiteral("u17"));
    EXPECT_EQ(FDB->GetMetaFieldValueDecrypted(QStringLiteral("NONE"), QStringLiteral("plain")),
              QStringLiteral("plain"));

    // Every write encrypts, also the empty text; an empty stored text reads as empty without decrypting.
    FDB->SaveClient(TClient::Create(QStringLiteral("c"), QString()));
    TMeeting m;
    m.FID = QStringLiteral("m1");
    FDB->SaveMeeting(m);
    // The name and pos15content were never set, yet the stored texts are not empty, because empty
    // texts are encrypted as well.
    EXPECT_FALSE(RawText(QStringLiteral("select name from meeting")).isEmpty());
    EXPECT_FALSE(RawText(QStringLiteral("select pos15content from meeting")).isEmpty());
    // Empty texts written directly with SQL read back as empty, without any decryption error.
    FDB->ExecuteSQL(QStringLiteral("update meeting set name = '', pos3caption = ''"));
    const TMeeting read = FDB->GetMeetingById(QStringLiteral("m1"));
    EXPECT_EQ(read.FName, QString());
    EXPECT_EQ(read.FFreetext3Caption, QString());
    // A tampered value is a decryption error, not silently empty.
    FDB->ExecuteSQL(QStringLiteral("update meeting set name = 'AAAA'"));
    // A text that is not valid cipher output raises ECipherError when the meeting is read.
    EXPECT_THROW(FDB->GetMeetingById(QStringLiteral("m1")), ECipherError);
}

TEST_F(DatabaseTest, DatesAreStoredAsUtcTextAndPlainDatesAreRead) {
    // The local 12:00 in July becomes 10:00Z, two hours apart in summer. The added 0.4 s does not
    // show: the text ends in .000.
    EXPECT_EQ(TSQLiteDatabase::DateParam(DT(2021, 7, 1, 12, 0, 0).AddSeconds(0.4)),
              QStringLiteral("2021-07-01T10:00:00.000Z"));
    EXPECT_EQ(TSQLiteDatabase::DateValue(QStringLiteral("2021-07-01T10:00:00.000Z")), DT(2021, 7, 1, 12, 0, 0));
    // A plain date without a time is taken as UTC midnight, which is 01:00 local in January.
    EXPECT_EQ(TSQLiteDatabase::DateValue(QStringLiteral("1900-01-01")), DT(1900, 1, 1, 1, 0, 0));
    // An empty text gives an empty TDateTime, while text that is not a date raises EConvertError.
    EXPECT_TRUE(TSQLiteDatabase::DateValue(QString()).IsEmpty());
    EXPECT_THROW(TSQLiteDatabase::DateValue(QStringLiteral("kein Datum")), EConvertError);
}

TEST(DatabasePaths, RelativeNamesKeepBackslashes) {
    const QString c = QStringLiteral("5"), m = QStringLiteral("12");
    // Paths are relative and use backslashes: "c" + client ID, then "m" + meeting ID, then "ai"
    // for agenda items. Each directory ends in a backslash, while the file names do not.
    EXPECT_EQ(GetClientDir(c), QStringLiteral("c5\\"));
    EXPECT_EQ(GetMeetingDir(c, m), QStringLiteral("c5\\m12\\"));
    EXPECT_EQ(GetAgendaItemDir(c, m), QStringLiteral("c5\\m12\\ai\\"));
    EXPECT_EQ(GetWebDocumentFilename(c, QStringLiteral("9")), QStringLiteral("c5\\doc9"));
    EXPECT_EQ(GetMeetingFilename(c, m), QStringLiteral("c5\\m12\\m12"));
    EXPECT_EQ(GetMeetingDocumentFilename(c, m, QStringLiteral("7")), QStringLiteral("c5\\m12\\docm7"));
    EXPECT_EQ(GetAgendaItemFilename(c, m, QStringLiteral("3")), QStringLiteral("c5\\m12\\ai\\ai3"));
    // The agenda item ID "3" does not appear in the result: the file is docai8, directly under the
    // shared ai folder.
    EXPECT_EQ(GetAgendaItemDocumentFilename(c, m, QStringLiteral("3"), QStringLiteral("8")),
              QStringLiteral("c5\\m12\\ai\\docai8"));
    EXPECT_EQ(GetUserDocumentFilename(QStringLiteral("AB")), QStringLiteral("docs\\usrdocAB"));
    // The first three characters of the ID become nested folders: ABCDEF gives
    // versions\A\B\C\verABCDEF.
    EXPECT_EQ(GetPDFVersionFilename(QStringLiteral("ABCDEF")), QStringLiteral("versions\\A\\B\\C\\verABCDEF"));
}

TEST(DatabaseMeta, InstancesWithEncryptedCredentials) {
    QTemporaryDir dir;
    TDBMeta meta(&TestCipher());
    meta.SetDatabaseFilename(dir.path() + QStringLiteral("/meta.s3db"));
    meta.CreateTables();
    // With no instances stored, the next ID is "1".
    EXPECT_EQ(meta.GetNextInstanceID(), QStringLiteral("1"));
    meta.SaveInstance(TInstance::Create(QStringLiteral("2"), QStringLiteral("Zwei"), QStringLiteral("https://b"),
                                        QStringLiteral("user"), QStringLiteral("geheim"), true));
    meta.SaveInstance(TInstance::Create(QStringLiteral("10"), QStringLiteral("Zehn"), QStringLiteral("https://a"),
                                        QString(), QString(), false));
    // After IDs 2 and 10 the next ID is 11, one above the numeric maximum. Text order would take
    // "2" as the maximum and give "3".
    EXPECT_EQ(meta.GetNextInstanceID(), QStringLiteral("11"));
    TInstanceList list;
    meta.GetInstanceList(list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].FID, QStringLiteral("2")); // numeric order, not text order
    // The password comes back decrypted from the list read, while the raw column read below shows
    // that the stored text is different.
    EXPECT_EQ(list[0].FRISPassword, QStringLiteral("geheim"));
    EXPECT_TRUE(list[0].FSyncEnabled);
    QString stored;
    meta.Query(QStringLiteral("select rispassword from instance where id = 2"), {},
               [&](const TSQLiteRow& r) { stored = r.Text(0); });
    EXPECT_NE(stored, QStringLiteral("geheim"));

    // ObjectExists looks only in the table for the given type: "10" exists as an instance, not as
    // a meeting. The text "1 or 1=1" is bound as an ID and matches nothing.
    EXPECT_TRUE(meta.ObjectExists(QStringLiteral("10"), TObjectType::otInstance));
    EXPECT_FALSE(meta.ObjectExists(QStringLiteral("3"), TObjectType::otInstance));
    EXPECT_FALSE(meta.ObjectExists(QStringLiteral("1 or 1=1"), TObjectType::otInstance));
    EXPECT_FALSE(meta.ObjectExists(QStringLiteral("10"), TObjectType::otMeeting));
    EXPECT_THROW(meta.GetInstanceById(QStringLiteral("3")), EObject_NotFoundByID_Error);

    // After ResetInstanceLogins the stored username of instance 2 reads as empty.
    meta.ResetInstanceLogins();
    EXPECT_EQ(meta.GetInstanceById(QStringLiteral("2")).FRISUsername, QString());
    meta.DeleteInstance(list[0]);
    // GetInstanceList refills the list rather than appending to it: after deleting instance 2 it
    // holds one entry.
    meta.GetInstanceList(list);
    EXPECT_EQ(list.size(), 1);
}

TEST(DatabaseMeta, MigratesVersionOneAndRefusesOthers) {
    QTemporaryDir dir;
    TDBMeta meta(&TestCipher());
    meta.SetDatabaseFilename(dir.path() + QStringLiteral("/meta.s3db"));
    // A new file has no meta table and no version, so UpdateDatabase raises an Exception.
    EXPECT_THROW(meta.UpdateDatabase(), Exception); // no version at all
    // Builds the version-1 schema by hand. Its instance table has no sync column yet, and it holds
    // one row.
    meta.ExecuteSQLScript(QStringLiteral("create table meta(tag TEXT NOT NULL, value TEXT NOT NULL);|"
                                         "create table instance(id INTEGER NOT NULL, name TEXT NOT NULL, risurl TEXT "
                                         "NOT NULL, risusername TEXT NOT NULL, rispassword TEXT NOT NULL);|"
                                         "insert into instance values(1, 'a', 'u', '', '');|"),
                          QLatin1Char('|'));
    // Version 0 is rejected with "Ungültige Datenbankversion".
    meta.SetMetaFieldValue(QStringLiteral("METAVERSION"), 0);
    try {
        meta.UpdateDatabase();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ungültige Datenbankversion"));
    }
    meta.SetMetaFieldValue(QStringLiteral("METAVERSION"), 1);
    // From version 1 the update reaches version 2 and returns true. The existing instance row then
    // reads with sync enabled.
    EXPECT_TRUE(meta.UpdateDatabase());
    EXPECT_EQ(meta.GetMetaVersion(), 2);
    EXPECT_TRUE(meta.GetInstanceById(QStringLiteral("1")).FSyncEnabled);
    EXPECT_TRUE(meta.UpdateDatabase()); // nothing left to do
    // A version above the known one fails with a different message than version 0.
    meta.SetMetaFieldValue(QStringLiteral("METAVERSION"), 3);
    try {
        meta.UpdateDatabase();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Fehler beim Datenbank-Update"));
    }
}

TEST_F(DatabaseTest, ThreadsShareOneObjectWhileAListIsRead) {
    // A writer thread saves while this thread reads lists and runs statements inside a row callback: every
    // read sees whole rows, and the changed-row counts of the writer are its own.
    constexpr int Items = 200;
    // The writer thread increments this while the main thread reads it only after join, so it is
    // atomic.
    std::atomic<int> wrongCounts = 0;
    std::thread writer([&] {
        for (int i = 0; i < Items; ++i) {
            TAgendaItem a;
            a.FID = QStringLiteral("a%1").arg(i);
            a.FMeetingID = QStringLiteral("m1");
            a.FNumbering = QString::number(i);
            FDB->SaveAgendaItem(a);
            // Each update must report exactly its own one changed row, even while the reader
            // thread writes meta values through the same object.
            if (FDB->ExecuteSQL(QStringLiteral("update agendaitem set editor = :e where id = :id"),
                                {QStringLiteral("E"), a.FID}) != 1)
                ++wrongCounts;
        }
    });
    qsizetype seen = 0;
    int torn = 0;
    // The list is read anew on each pass, and the loop ends once the reader has seen all 200
    // items.
    while (seen < Items) {
        TAgendaItemList list;
        FDB->GetAgendaItemListByMeetingID(list, QStringLiteral("m1"));
        for (const TAgendaItem& a : list)
            torn += a.FID != QStringLiteral("a") + a.FNumbering;
        FDB->Query(QStringLiteral("select id from agendaitem limit 1"), {},
                   [&](const TSQLiteRow&) { FDB->SetMetaFieldValue(QStringLiteral("READER"), int(list.size())); });
        seen = list.size();
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(wrongCounts, 0);
    // Every one of the 200 updates reached its row.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from agendaitem where editor = 'E'")), Items);
}

TEST_F(DatabaseTest, ReusedStatementsFollowSchemaChangesNestAndSurviveFailures) {
    FDB->SaveClient(TClient::Create(QStringLiteral("c1"), QStringLiteral("Stadt")));
    FDB->SaveClient(TClient::Create(QStringLiteral("c2"), QStringLiteral("Land")));
    const QString byId = QStringLiteral("select * from client where id = :id");
    // Each call runs the same SQL text, so the object may reuse the compiled statement. The column
    // is found by name in the row.
    const auto read = [&](const char* AColumn) {
        QString value;
        FDB->Query(byId, {QStringLiteral("c1")}, [&](const TSQLiteRow& r) { value = r.Text(AColumn); });
        return value;
    };
    EXPECT_EQ(read("name"), QStringLiteral("Stadt"));
    // The same text after a column was added: the statement is compiled anew and its columns read again.
    FDB->ExecuteSQL(QStringLiteral("alter table client add column extra text not null default 'neu'"));
    EXPECT_EQ(read("extra"), QStringLiteral("neu"));
    EXPECT_EQ(read("name"), QStringLiteral("Stadt"));

    // The same text inside its own row callback runs as a statement of its own.
    const QString all = QStringLiteral("select id from client order by id");
    QStringList pairs;
    // The inner query runs the same text while the outer one is still stepping. Two clients in
    // each give 2 × 2 = 4 pairs, listed in the outer order.
    FDB->Query(all, {}, [&](const TSQLiteRow& outer) {
        const QString first = outer.Text("id");
        FDB->Query(all, {}, [&](const TSQLiteRow& inner) { pairs << first + inner.Text("id"); });
    });
    EXPECT_EQ(pairs, QStringList({"c1c1", "c1c2", "c2c1", "c2c2"}));

    // A run that fails while binding (half bound) leaves nothing behind for the next one with the same text.
    const QString insert = QStringLiteral("insert into client(id, name) values(:id, :name)");
    EXPECT_EQ(FDB->ExecuteSQL(insert, {QStringLiteral("c3"), QStringLiteral("Kreis")}), 1);
    // A double is not accepted as a parameter and raises EAssertionFailed after :id was already
    // bound. The next run with the same text must bind anew: the count is 4, for c1, c2, c3 and
    // c5.
    EXPECT_THROW(FDB->ExecuteSQL(insert, {QStringLiteral("c4"), QVariant(1.5)}), EAssertionFailed);
    EXPECT_EQ(FDB->ExecuteSQL(insert, {QStringLiteral("c5"), QStringLiteral("Amt")}), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from client")), 4);
}
