// Prints: the time of 10,000 SaveAgendaItem calls (delete, then insert with an encrypted name) against the
// same rows inserted with one prepared statement in one transaction (reference, same run), their ratio
// (target at most 4), and the time to read 2,000 meetings with all 31 encrypted columns per 1,000 rows.
#include "uDatabase.h"
#include "uEncryptionSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <sqlite3.h>

namespace {
constexpr int ItemCount = 10000;
constexpr int MeetingCount = 2000;

TAgendaItem Item(int i) {
    TAgendaItem a;
    a.FID = QStringLiteral("ai%1").arg(i);
    a.FName = QStringLiteral("Tagesordnungspunkt %1 mit einem üblichen langen Titel").arg(i);
    a.FClientID = QStringLiteral("c1");
    a.FMeetingID = QStringLiteral("m%1").arg(i / 20);
    a.FNumbering = QString::number(i % 20 + 1);
    a.FInternalFilename = GetAgendaItemFilename(a.FClientID, a.FMeetingID, a.FID);
    a.FMeetingdate = TDateTime::EncodeDate(2021, 1, 1).AddDays(i / 20);
    return a;
}

// The reference: the same rows inserted through one prepared statement in one transaction, on a
// database of the same schema, names encrypted as well.
double ReferenceInsertMs(const QString& AFile, const TCipherData& ACipher) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(AFile).constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into agendaitem(id, name, clientid, meetingid, numbering, conordertype, restricted, "
                       "conorderid, conorder_order, editor, orderinmeeting, committeename, committeeid, "
                       "agendaitemtype, meetingdate, globalid, internalfilename, snapdatetime, lastsync, syncstate) "
                       "values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &stmt, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    for (int i = 0; i < ItemCount; ++i) {
        const TAgendaItem a = Item(i);
        const QByteArray texts[] = {a.FID.toUtf8(), ACipher.EncryptString(a.FName).toUtf8(), a.FClientID.toUtf8(),
                                    a.FMeetingID.toUtf8(), a.FNumbering.toUtf8(), a.FConordertype.toUtf8()};
        for (int c = 0; c < 6; ++c)
            sqlite3_bind_text(stmt, c + 1, texts[c].constData(), int(texts[c].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 7, a.FRestricted);
        const QByteArray more[] = {a.FConorderid.toUtf8(), {}, a.FEditor.toUtf8()};
        sqlite3_bind_text(stmt, 8, more[0].constData(), int(more[0].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 9, a.FConorder_order);
        sqlite3_bind_text(stmt, 10, more[2].constData(), int(more[2].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 11, a.FOrderinmeeting);
        const QByteArray rest[] = {a.FCommitteeName.toUtf8(), a.FCommitteeID.toUtf8(), a.FAgendaitemtype.toUtf8(),
                                   TSQLiteDatabase::DateParam(a.FMeetingdate).toUtf8(), a.FGlobalid.toUtf8(),
                                   a.FInternalFilename.toUtf8(), TSQLiteDatabase::DateParam(a.FSnapdatetime).toUtf8(),
                                   TSQLiteDatabase::DateParam(a.FLastSync).toUtf8()};
        for (int c = 0; c < 8; ++c)
            sqlite3_bind_text(stmt, c + 12, rest[c].constData(), int(rest[c].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 20, int(a.FSyncState));
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ms;
}

double SaveAgendaItemsMs(TDBData& ADB) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < ItemCount; ++i)
        ADB.SaveAgendaItem(Item(i));
    return t.nsecsElapsed() / 1e6;
}
} // namespace

int main() {
    QTemporaryDir dir;
    TCipherData cipher(1048576);
    cipher.NewGlobalHeader(QStringLiteral("Benchmark"));
    TDBData db(QStringLiteral("1"), dir.path(), &cipher);
    db.CreateTables();
    TDBData referenceDB(QStringLiteral("2"), dir.path(), &cipher);
    referenceDB.CreateTables();
    referenceDB.Close();

    const double reference = ReferenceInsertMs(dir.path() + QStringLiteral("/2.s3db"), cipher);
    const double save = SaveAgendaItemsMs(db);
    std::printf("SaveAgendaItem x%d: %.1f ms; reference (one prepared statement, one transaction): %.1f ms; "
                "ratio %.2f (target <= 4)\n",
                ItemCount, save, reference, save / reference);

    TMeeting m;
    m.FName = QStringLiteral("Sitzung des Rates");
    m.FClientID = QStringLiteral("c1");
    for (int n = 1; n <= TMeeting::FreetextCount; ++n) {
        m.FreetextCaption(n) = QStringLiteral("Überschrift %1").arg(n);
        m.FreetextContent(n) = QStringLiteral("Inhalt der freien Angabe Nummer %1").arg(n);
    }
    db.ExecuteSQL(QStringLiteral("begin"));
    for (int i = 0; i < MeetingCount; ++i) {
        m.FID = QStringLiteral("m%1").arg(i);
        m.FMeetingDate = TDateTime::EncodeDate(2021, 1, 1).AddDays(i % 365);
        db.SaveMeeting(m);
    }
    db.ExecuteSQL(QStringLiteral("commit"));
    TMeetingList list;
    QElapsedTimer t;
    t.start();
    db.GetMeetingList(list, QString());
    const double readMs = t.nsecsElapsed() / 1e6;
    std::printf("GetMeetingList of %lld meetings (31 encrypted columns each): %.1f ms, %.1f ms per 1000 rows\n",
                static_cast<long long>(list.size()), readMs, readMs * 1000.0 / double(list.size()));
    return 0;
}
