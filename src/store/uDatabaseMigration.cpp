// Schema migrations: instance databases from version 15..35 to 36, the meta database from 1 to 2.
// Each step and the write of the next version run in one transaction: a step that fails leaves nothing of
// itself behind, so the next start runs it again from its beginning instead of failing on what half of it
// already did (a column added twice, a table dropped but not yet renamed).
#include "uDatabase.h"
#include "uSupport.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>

namespace {
// The version tag, which must match the tag used when reading and creating the meta values.
const QString MetaVersionTag = QStringLiteral("METAVERSION");
// This is the lowest version that has a step. Anything below it, including the -1 of an unreadable
// version, makes UpdateDatabase throw.
constexpr int OldestMigratableVersion = 15;

// This message is thrown by step 19 when the device is outside the central European time zone.
const QString TimeZoneMessage = QStringLiteral(
    "Für das Datenbank-Update muss sich das Gerät in der Mitteleuropäische Zeitzone befinden, sonst kann es zu "
    "Fehlern bei der Datumskonvertierung kommen. Stellen Sie dazu in den Einstellungen Ihres Geräts die "
    "Mitteleuropäische Zeitzone (GMT+1) ein, starten Sie die App und melden Sie sich an. Danach können Sie die "
    "Zeitzone wieder beliebig ändern.");

// Table and column names are inserted as text, not bound, so only fixed names are passed in. For
// example, AddColumn("note", "isdeleted", "INTEGER NOT NULL DEFAULT 0") gives "ALTER TABLE note
// ADD COLUMN isdeleted INTEGER NOT NULL DEFAULT 0;".
QString AddColumn(const QString& ATable, const QString& AColumn, const QString& ADeclaration) {
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3;").arg(ATable, AColumn, ADeclaration);
}
// SQLite adds a NOT NULL column only with a non-null default, which it then gives to every
// existing row.
const QString TextDefaultEmpty = QStringLiteral("TEXT NOT NULL DEFAULT ''");

// Runs AStep and stores AVersion + 1 as one transaction. The caller holds the statement lock for the whole
// call, since the connection and so the transaction are shared with every other thread of the object.
void RunMigrationStep(TSQLiteDatabase& ADB, int AVersion, const std::function<void()>& AStep) {
    // IMMEDIATE takes the write lock at the start, so no other connection can write between the
    // step's statements.
    ADB.ExecuteSQL(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        AStep();
        // The new version is written inside the transaction, so it commits together with the step.
        // For example, step 20 commits version 21.
        ADB.SetMetaFieldValue(MetaVersionTag, AVersion + 1);
        ADB.ExecuteSQL(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            ADB.ExecuteSQL(QStringLiteral("ROLLBACK"));
        } catch (const EDatabaseError&) {
            // SQLite has already rolled back after errors such as a full disk; the step's error counts.
        }
        // The step's own error goes on to the caller, not any error from the rollback.
        throw;
    }
}
} // namespace

TDBData::TDBData(const QString& aInstanceID, const QString& aDbDir, TCipherData* aCipher)
    : TSQLiteDatabase(aCipher), FInstanceID(aInstanceID),
      FTimeZoneCheck(static_cast<bool (*)()>(&IsCentralEuropeanTimeZone)) {
    QString dir = aDbDir;
    // A slash is added only when one is missing. For example, "/data" and ID "7" give
    // "/data/7.s3db". An empty directory leaves just the file name.
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    SetDatabaseFilename(dir + aInstanceID + QStringLiteral(".s3db"));
}

TDBData::~TDBData() {
    // The flag is set before waiting, so the wait ends after at most one more row.
    FPostingsAbort = true; // a load of the mappings ends at its next row
    WaitForWordListLoad();
}

// For example, a database directory "/data/" and instance "7" give "/data/7/".
QString TDBData::GetInstanceDir() const { return GetDatabaseDir() + FInstanceID + QLatin1Char('/'); }

bool TDBData::UpdateDatabase() {
    // The lock is held for all steps, because every step's transaction runs on the connection
    // shared with other threads.
    QMutexLocker lock(&FCritSectionSQL);
    DropPostings(); // steps rewrite mappings
    int version = GetMetaVersion();
    // Each pass runs the step from version to version + 1. Starting from 33, the steps 33, 34 and
    // 35 run in turn.
    while (version < CurrentVersion) {
        if (version < OldestMigratableVersion)
            throw Exception(QStringLiteral("Ungültige Datenbankversion"));
        RunMigrationStep(*this, version, [&] { MigrateStep(version); });
        // Only the local counter moves here; the stored version was already committed by the step.
        ++version;
    }
    // The stored version is read back, so a step that did not reach the current version is
    // reported.
    if (GetMetaVersion() != CurrentVersion)
        throw Exception(QStringLiteral("Fehler beim Datenbank-Update"));
    // The creation script only adds what is missing: here the lookup indexes of older databases.
    ImportDataFromResource(QStringLiteral("SQL_CREATEDATABASESCRIPT"));
    return true;
}

bool TDBMeta::UpdateDatabase() {
    QMutexLocker lock(&FCritSectionSQL);
    const int version = GetMetaVersion();
    // Version 1 runs the single step. Version 0 and the -1 of a missing table throw. Higher
    // versions skip the step and are judged by the check below.
    if (version <= 1) {
        if (version != 1)
            throw Exception(QStringLiteral("Ungültige Datenbankversion"));
        RunMigrationStep(*this, version, [this] {
            // Existing instances get the default 1, so every instance stays enabled for sync after
            // the update.
            ExecuteSQL(AddColumn(QStringLiteral("instance"), QStringLiteral("syncenabled"),
                                 QStringLiteral("INTEGER NOT NULL DEFAULT %1").arg(1)));
        });
    }
    // A version above the current one also fails here.
    if (GetMetaVersion() != CurrentVersion)
        throw Exception(QStringLiteral("Fehler beim Datenbank-Update"));
    return true;
}

void TDBData::MigrateStep(int AVersion) {
    // Statements run with bound parameters when given and with none otherwise.
    const auto run = [this](const QString& ASQL, const TSQLParams& AParams = {}) { ExecuteSQL(ASQL, AParams); };
    switch (AVersion) {
    case 15:
        // Existing links get order 0.
        run(AddColumn(QStringLiteral("documentagendaitem"), QStringLiteral("order_"),
                      QStringLiteral("INTEGER NOT NULL DEFAULT 0")));
        break;
    case 16: {
        // New GUIDs for all notes; their word mappings and word files follow. The files are renamed only
        // when every row has its new ID, so a failing statement leaves no file renamed for a rolled-back row.
        QStringList ids;
        // All IDs are collected before the updates, so the reading query never runs over rows that
        // are being changed.
        Query(QStringLiteral("select * from note"), {}, [&](const TSQLiteRow& r) { ids.append(r.Text("id")); });
        QList<std::pair<QString, QString>> renamed;
        for (const QString& oldID : ids) {
            const QString newID = NewGUIDText();
            // The note and its word mappings move to the new ID together. Mappings of other object
            // types that share the old ID stay as they are.
            run(QStringLiteral("update note set id = :id1 where id = :id2"), {newID, oldID});
            run(QStringLiteral(
                    "update wordobjectmapping set objectid = :id1 where objectid = :id2 and objecttype = :ot"),
                {newID, oldID, int(TObjectType::otNote)});
            renamed.append({oldID, newID});
        }
        // The word file of a note is "n" + ID + ".wl" in the instance directory.
        // InternalNameToDiskPath throws EInOutError for an ID that cannot form a file name.
        const auto wordFile = [this](const QString& AID) {
            return InternalNameToDiskPath(GetInstanceDir(), QStringLiteral("n") + AID + QStringLiteral(".wl"));
        };
        for (const auto& [oldID, newID] : renamed) {
            QString oldFile;
            try {
                oldFile = wordFile(oldID);
            } catch (const EInOutError&) {
                continue; // an ID that is no file name has no word file
            }
            // Only notes that have a word file are renamed.
            if (QFile::exists(oldFile))
                QFile::rename(oldFile, wordFile(newID));
        }
        break;
    }
    case 17:
        // Existing notes start as not deleted.
        run(AddColumn(QStringLiteral("note"), QStringLiteral("isdeleted"),
                      QStringLiteral("INTEGER NOT NULL DEFAULT %1").arg(0)));
        break;
    case 18:
        run(AddColumn(QStringLiteral("document"), QStringLiteral("snapdatetime"),
                      QStringLiteral("TEXT NOT NULL DEFAULT '1900-01-01'")));
        break;
    case 19: {
        // The check runs before any statement, so a wrong time zone leaves the database at version
        // 19.
        if (!FTimeZoneCheck())
            throw Exception(TimeZoneMessage);
        // Local texts become UTC texts; each statement is a script of its own (';' as delimiter, as the
        // statements contain '||'). A value SQLite cannot read as a date stays as it is: converting it
        // would yield NULL and fail the step on every later start.
        const auto convert = [this](const QString& ATable, const QString& AColumn, const QString& ACondition) {
            // A value like "abc" gives NULL from datetime() and is skipped by this guard.
            const QString guard = QStringLiteral("datetime(%1) is not null").arg(AColumn);
            const QString condition =
                ACondition.isEmpty() ? QStringLiteral("where ") + guard : ACondition + QStringLiteral(" and ") + guard;
            // The 'utc' modifier reads the value as local time, which is why the time zone
            // matters. In summer, "2020-06-01 12:00:00" becomes "2020-06-01 10:00:00" plus
            // ".000Z", and the blank is then replaced to give "2020-06-01T10:00:00.000Z".
            ExecuteSQLScript(QStringLiteral("UPDATE %1 SET %2 = REPLACE(datetime(%2, 'utc') || '.000Z', ' ', 'T') %3")
                                 .arg(ATable, AColumn, condition),
                             QLatin1Char(';'));
        };
        // Only these meta tags hold dates. Their where clause is extended by the guard.
        convert(QStringLiteral("meta"), QStringLiteral("value"),
                QStringLiteral("where tag in ('LASTLOGIN', 'LASTSYNC', 'LASTSYNCSUCCESS', 'LASTLOGOCHANGEDATE', "
                               "'LASTUPDATECHECK')"));
        // These columns hold full time stamps and are converted as they stand.
        const std::pair<const char*, const char*> columns[] = {
            {"document", "snapdatetime"}, {"document", "lastsync"},     {"meeting", "snapdatetime"},
            {"meeting", "lastsync"},      {"note", "creationdatetime"}, {"note", "lastchangedatetime"},
            {"unreaditem", "opdatetime"},
        };
        for (const auto& [table, column] : columns)
            convert(QLatin1String(table), QLatin1String(column), QString());
        for (const char* column :
             {"publicstarttime", "nonepublicstarttime", "publicendtime", "nonepublicendtime", "absolutestarttime"}) {
            // Time-only columns get a date first so datetime() can read them, for example "18:30"
            // becomes "2000-01-01T18:30". A value that is still unreadable keeps the prefix but is
            // not converted.
            ExecuteSQLScript(QStringLiteral("UPDATE meeting SET %1 = '2000-01-01T' || %1").arg(QLatin1String(column)),
                             QLatin1Char(';'));
            convert(QStringLiteral("meeting"), QLatin1String(column), QString());
        }
        break;
    }
    case 20:
        // IF NOT EXISTS leaves any of these tables that already exist as they are.
        run(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS userfolder(id TEXT NOT NULL, name TEXT NOT NULL, "
            "creationdatetime TEXT NOT NULL, lastchangedatetime TEXT NOT NULL, isdeleted INTEGER NOT NULL)"));
        run(QStringLiteral("CREATE TABLE IF NOT EXISTS userdocument(id TEXT NOT NULL, name TEXT NOT NULL, fileext TEXT "
                           "NOT NULL, internalfilename TEXT NOT NULL, creationdatetime TEXT NOT NULL, "
                           "lastchangedatetime TEXT NOT NULL, isdeleted INTEGER NOT NULL)"));
        run(QStringLiteral("CREATE TABLE IF NOT EXISTS userfolderuserdocument(folderid TEXT NOT NULL, documentid TEXT "
                           "NOT NULL, lastchangedatetime TEXT NOT NULL, isdeleted INTEGER NOT NULL)"));
        run(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS userdocumentlink(documentid TEXT NOT NULL, objectid TEXT NOT "
            "NULL, objecttype INTEGER NOT NULL, lastchangedatetime TEXT NOT NULL, isdeleted INTEGER NOT NULL)"));
        break;
    case 21:
        // Existing folders get objectid "-1" and objecttype 0.
        run(AddColumn(QStringLiteral("userfolder"), QStringLiteral("objectid"),
                      QStringLiteral("TEXT NOT NULL DEFAULT '-1'")));
        run(AddColumn(QStringLiteral("userfolder"), QStringLiteral("objecttype"),
                      QStringLiteral("INTEGER NOT NULL DEFAULT 0")));
        break;
    case 22:
        // Folders whose objecttype is not 0, and their document links, are marked as deleted
        // rather than removed. The parameters bind in their order of appearance, so isdeleted is 1
        // and ot is 0.
        run(QStringLiteral("UPDATE userfolderuserdocument SET isdeleted = :isdeleted WHERE folderid IN "
                           "(SELECT id FROM userfolder WHERE objecttype <> :ot);"),
            {1, 0});
        run(QStringLiteral("UPDATE userfolder SET isdeleted = :isdeleted WHERE objecttype <> :ot;"), {1, 0});
        break;
    case 23: {
        // These defaults fill the new columns of existing rows: "-1" for IDs, a far past date for
        // times, and 0 for the sync state.
        const QString minusOne = QStringLiteral("TEXT NOT NULL DEFAULT '-1'");
        const QString never = QStringLiteral("TEXT NOT NULL DEFAULT '1900-01-01'");
        const QString zero = QStringLiteral("INTEGER NOT NULL DEFAULT 0");
        run(AddColumn(QStringLiteral("meeting"), QStringLiteral("committeeid"), minusOne));
        run(AddColumn(QStringLiteral("meeting"), QStringLiteral("locationid"), minusOne));
        run(AddColumn(QStringLiteral("agendaitem"), QStringLiteral("committeeid"), minusOne));
        // Each of the three tables gains a snapshot time, a sync time and a sync state.
        for (const char* table : {"agendaitem", "documentagendaitem", "documentmeeting"}) {
            run(AddColumn(QLatin1String(table), QStringLiteral("snapdatetime"), never));
            run(AddColumn(QLatin1String(table), QStringLiteral("lastsync"), never));
            run(AddColumn(QLatin1String(table), QStringLiteral("syncstate"), zero));
        }
        // Meetings and agenda items are set to a metadata-only update, while their document links
        // count as synced.
        run(QStringLiteral("UPDATE meeting SET syncstate = :syncstate;"), {int(TSyncState::ssUpdateMetaOnly)});
        run(QStringLiteral("UPDATE agendaitem SET syncstate = :syncstate;"), {int(TSyncState::ssUpdateMetaOnly)});
        run(QStringLiteral("UPDATE documentagendaitem SET syncstate = :syncstate;"), {int(TSyncState::ssSuccessful)});
        run(QStringLiteral("UPDATE documentmeeting SET syncstate = :syncstate;"), {int(TSyncState::ssSuccessful)});
        // Each row takes the snapshot and sync times of the meeting its meetingid names.
        for (const char* table : {"agendaitem", "documentagendaitem", "documentmeeting"})
            for (const char* column : {"snapdatetime", "lastsync"})
                run(QStringLiteral("UPDATE %1 SET %2 = (SELECT %2 FROM meeting WHERE id = meetingid);")
                        .arg(QLatin1String(table), QLatin1String(column)));
        break;
    }
    case 24:
        run(QStringLiteral("CREATE TABLE IF NOT EXISTS pdfversion(id TEXT NOT NULL, objectid TEXT NOT NULL, objecttype "
                           "INTEGER NOT NULL, internalfilename TEXT NOT NULL, creationdatetime TEXT NOT NULL, "
                           "lastchangedatetime TEXT NOT NULL, isdeleted INTEGER NOT NULL)"));
        break;
    case 25:
        // The tabs are whitespace to SQLite.
        run(QStringLiteral("CREATE TABLE IF NOT EXISTS committee(\tid TEXT NOT NULL,\tname TEXT NOT NULL)"));
        break;
    case 26: {
        // One time stamp serves every row changed by this step.
        const QString now = DateParam(TDateTime::Now());
        // For each of these folder IDs, the rows stored in braces are deleted outright with their
        // links, and the rows stored without braces are marked as deleted with the time stamp.
        for (const char* id : {"6D387916-C1EC-47BB-85A5-F5F9BAD8E04E", "765681DD-688A-4A53-829C-BE86B4C4B902",
                               "A9EDC9FE-D7FA-4EBD-A049-0DFD09866FC0", "82916BD4-F432-4422-BE6E-20203057C352"}) {
            const QString plain = QLatin1String(id);
            const QString braced = QLatin1Char('{') + plain + QLatin1Char('}');
            run(QStringLiteral("DELETE FROM userfolder WHERE id = :id"), {braced});
            run(QStringLiteral("DELETE FROM userfolderuserdocument WHERE folderid = :id"), {braced});
            run(QStringLiteral("UPDATE userfolder SET isdeleted = :isdeleted, lastchangedatetime = :dt WHERE id = :id"),
                {1, now, plain});
            run(QStringLiteral("UPDATE userfolderuserdocument SET isdeleted = :isdeleted, lastchangedatetime = :dt "
                               "WHERE folderid = :id"),
                {1, now, plain});
        }
        break;
    }
    case 27: {
        // All PDF version rows are removed, together with the files in the instance's "versions"
        // folder if that folder exists.
        run(QStringLiteral("DELETE FROM pdfversion"));
        const QString versions = GetInstanceDir() + QStringLiteral("versions");
        if (QDir(versions).exists())
            DeleteFilesInFolder(versions + QLatin1Char('/'), QStringLiteral("*"), false);
        break;
    }
    case 28:
        // This adds freetext1 to freetext15, each an empty text by default.
        for (int i = 1; i <= 15; ++i)
            run(AddColumn(QStringLiteral("meeting"), QStringLiteral("freetext%1").arg(i), TextDefaultEmpty));
        run(AddColumn(QStringLiteral("document"), QStringLiteral("description"), TextDefaultEmpty));
        run(AddColumn(QStringLiteral("userdocument"), QStringLiteral("description"), TextDefaultEmpty));
        break;
    case 29:
        run(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS webfolder(id TEXT NOT NULL, name TEXT NOT NULL, clientid TEXT NOT "
            "NULL, isprotected INTEGER NOT NULL, parentid TEXT NOT NULL, lastsync TEXT NOT NULL)"));
        // Existing documents get folder "-1".
        run(AddColumn(QStringLiteral("document"), QStringLiteral("folderid"),
                      QStringLiteral("TEXT NOT NULL DEFAULT '-1'")));
        break;
    case 30:
        run(AddColumn(QStringLiteral("document"), QStringLiteral("expirationdate"),
                      QStringLiteral("TEXT NOT NULL DEFAULT '2090-01-01'")));
        break;
    case 31:
        run(AddColumn(QStringLiteral("userdocument"), QStringLiteral("expirationdate"),
                      QStringLiteral("TEXT NOT NULL DEFAULT '2090-01-01'")));
        run(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS webdocument(id TEXT NOT NULL, name TEXT NOT NULL, clientid TEXT "
            "NOT NULL, documentdate TEXT NOT NULL, fileext TEXT NOT NULL, internalfilename TEXT NOT NULL, "
            "lastsync TEXT NOT NULL, snapdatetime TEXT NOT NULL, description TEXT NOT NULL, folderid "
            "TEXT NOT NULL)"));
        // The document table is replaced by webdocument; only the columns listed here carry over.
        run(QStringLiteral("INSERT INTO webdocument (id, name, clientid, documentdate, fileext, internalfilename, "
                           "lastsync, snapdatetime, description, folderid)  SELECT id, name, clientid, documentdate, "
                           "fileext, internalfilename, lastsync, snapdatetime, description, folderid from document"));
        run(QStringLiteral("DROP TABLE document"));
        break;
    case 32: {
        // The meeting table is rebuilt with exactly these columns. Columns of the old table that
        // are not listed, such as the free texts, do not carry over.
        QString columns = QStringLiteral(
            "id, name, clientid, meetingdate, publicpart, nonepublicpart, publicstarttime, nonepublicstarttime, "
            "publicendtime, nonepublicendtime, absolutestarttime, meetingstate, num, expirationdate, snapdatetime, "
            "committeename, committeeid, locationname");
        // The list read from the old table, before the new columns are appended to columns.
        QString kept = columns;
        QString declarations;
        // Only the three listed columns are integers. For example, "id" adds "id TEXT NOT NULL, "
        // to the declarations.
        for (const QString& c : columns.split(QStringLiteral(", ")))
            declarations += c + (QStringList{QStringLiteral("publicpart"), QStringLiteral("nonepublicpart"),
                                             QStringLiteral("meetingstate")}
                                         .contains(c)
                                     ? QStringLiteral(" INTEGER NOT NULL, ")
                                     : QStringLiteral(" TEXT NOT NULL, "));
        QString empties;
        // pos1 to pos6 are new, so they are filled with ''. With i = 1, "pos1caption, pos1content"
        // is added to the columns and ", '', ''" to the values.
        for (int i = 1; i <= 6; ++i) {
            columns += QStringLiteral(", pos%1caption, pos%1content").arg(i);
            declarations += QStringLiteral("pos%1caption TEXT NOT NULL, pos%1content TEXT NOT NULL, ").arg(i);
            empties += QStringLiteral(", '', ''");
        }
        columns += QStringLiteral(", lastsync, syncstate");
        declarations += QStringLiteral("lastsync TEXT NOT NULL, syncstate INTEGER NOT NULL");
        run(QStringLiteral("CREATE TABLE meeting_(%1)").arg(declarations));
        // The select list is the 18 kept columns, then 12 empty texts, then lastsync and
        // syncstate, which matches the 32 target columns in order.
        run(QStringLiteral("INSERT INTO meeting_ (%1) SELECT %2%3, lastsync, syncstate FROM meeting")
                .arg(columns, kept, empties));
        // Drop and rename run in the same transaction, so a failure leaves the old meeting table
        // in place.
        run(QStringLiteral("DROP TABLE meeting"));
        run(QStringLiteral("ALTER TABLE meeting_ RENAME TO meeting"));
        // committee is dropped and then created again, now with a clientid column.
        run(QStringLiteral("DROP TABLE committee"));
        for (const char* table : {"committee", "function", "party"})
            run(QStringLiteral(
                    "CREATE TABLE IF NOT EXISTS %1(id TEXT NOT NULL, name TEXT NOT NULL, clientid TEXT NOT NULL)")
                    .arg(QLatin1String(table)));
        run(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS person(id TEXT NOT NULL, forename TEXT NOT NULL, surname TEXT NOT "
            "NULL, city TEXT NOT NULL, email1 TEXT NOT NULL, email2 TEXT NOT NULL, fax1 TEXT NOT NULL, "
            "fax2 TEXT NOT NULL, mobile1 TEXT NOT NULL, mobile2 TEXT NOT NULL, phone1 TEXT NOT NULL, "
            "phone2 TEXT NOT NULL, street TEXT NOT NULL, zip TEXT NOT NULL)"));
        run(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS personfunctionlink(personid TEXT NOT NULL, functionid TEXT NOT NULL)"));
        run(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS personpartylink(personid TEXT NOT NULL, partyid TEXT NOT NULL)"));
        run(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS personcommitteelink(personid TEXT NOT NULL, committeeid TEXT NOT "
            "NULL, functionid TEXT NOT NULL, partyid TEXT NOT NULL)"));
        break;
    }
    case 33:
        // New person columns; existing people get empty texts.
        for (const char* column : {"displayname", "title", "salutationtype", "salutationtypepostaladdress"})
            run(AddColumn(QStringLiteral("person"), QLatin1String(column), TextDefaultEmpty));
        break;
    case 34:
        // Step 32 created pos1 to pos6; this step adds pos7 to pos15.
        for (int i = 7; i <= 15; ++i) {
            run(AddColumn(QStringLiteral("meeting"), QStringLiteral("pos%1caption").arg(i), TextDefaultEmpty));
            run(AddColumn(QStringLiteral("meeting"), QStringLiteral("pos%1content").arg(i), TextDefaultEmpty));
        }
        break;
    case 35:
        // Party and committee each gain five text columns, and function gains three.
        for (const char* table : {"party", "committee"})
            for (const char* column :
                 {"printorder", "chairmanid", "chairmandeputy1id", "chairmandeputy2id", "chairmandeputy3id"})
                run(AddColumn(QLatin1String(table), QLatin1String(column), TextDefaultEmpty));
        for (const char* column : {"printorder", "malename", "femalename"})
            run(AddColumn(QStringLiteral("function"), QLatin1String(column), TextDefaultEmpty));
        // The word index of older databases is on the word ID alone; the creation script, which runs after
        // the steps, makes it again covering (word, type, object), so every query by word reads the index only.
        run(QStringLiteral("DROP INDEX IF EXISTS idx_wordobjectmapping_wi"));
        break;
    default:
        // An unknown version throws inside the transaction, which RunMigrationStep then rolls
        // back.
        throw Exception(QStringLiteral("Ungültige Datenbankversion"));
    }
}
