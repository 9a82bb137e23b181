// Prints: the time of 10,000 SaveAgendaItem calls (delete, then insert with an encrypted name) in one
// transaction, as a synchronisation stores a list's records, against the same rows inserted with one prepared
// statement in one transaction (reference, same run), their ratio (target at most 2), and the time to read
// 2,000 meetings with all 31 encrypted columns per 1,000 rows (target at most 30 ms). Each figure is the
// median of several rounds (a fresh pair of databases per round), with the fastest round beside it.
#include "uBenchTimes.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <time.h>

#include <sqlite3.h>

namespace {
constexpr int ItemCount = 10000;
constexpr int MeetingCount = 2000;
constexpr int Rounds = 5;

TAgendaItem Item(int i) {
    TAgendaItem a;
    a.FID = QStringLiteral("ai%1").arg(i);
    a.FName = QStringLiteral("Tagesordnungspunkt %1 mit einem üblichen langen Titel").arg(i);
    a.FClientID = QStringLiteral("c1");
    const int meeting = i / 20; // 20 items a meeting, a meeting a day
    a.FMeetingID = QStringLiteral("m%1").arg(meeting);
    a.FNumbering = QString::number(i % 20 + 1);
    a.FInternalFilename = GetAgendaItemFilename(a.FClientID, a.FMeetingID, a.FID);
    a.FMeetingdate = TDateTime::EncodeDate(2021, 1, 1).AddDays(meeting);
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
        const QByteArray texts[] = {a.FID.toUtf8(),        ACipher.EncryptString(a.FName).toUtf8(),
                                    a.FClientID.toUtf8(),  a.FMeetingID.toUtf8(),
                                    a.FNumbering.toUtf8(), a.FConordertype.toUtf8()};
        for (int c = 0; c < 6; ++c)
            sqlite3_bind_text(stmt, c + 1, texts[c].constData(), int(texts[c].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 7, a.FRestricted);
        const QByteArray more[] = {a.FConorderid.toUtf8(), {}, a.FEditor.toUtf8()};
        sqlite3_bind_text(stmt, 8, more[0].constData(), int(more[0].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 9, a.FConorder_order);
        sqlite3_bind_text(stmt, 10, more[2].constData(), int(more[2].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 11, a.FOrderinmeeting);
        const QByteArray rest[] = {a.FCommitteeName.toUtf8(),
                                   a.FCommitteeID.toUtf8(),
                                   a.FAgendaitemtype.toUtf8(),
                                   TSQLiteDatabase::DateParam(a.FMeetingdate).toUtf8(),
                                   a.FGlobalid.toUtf8(),
                                   a.FInternalFilename.toUtf8(),
                                   TSQLiteDatabase::DateParam(a.FSnapdatetime).toUtf8(),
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
    ADB.RunInTransaction([&] {
        for (int i = 0; i < ItemCount; ++i)
            ADB.SaveAgendaItem(Item(i));
    });
    return t.nsecsElapsed() / 1e6;
}

// CPU time of the calling thread: on a shared machine it shows what the elapsed time would be alone.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct TRatio {
    double Save = 0;
    double Reference = 0;
};

// One round on a fresh pair of databases: the reference first, then the same rows through SaveAgendaItem.
TRatio StoreRound(TCipherData& ACipher) {
    QTemporaryDir dir;
    TDBData db(QStringLiteral("1"), dir.path(), &ACipher);
    db.CreateTables();
    TDBData referenceDB(QStringLiteral("2"), dir.path(), &ACipher);
    referenceDB.CreateTables();
    referenceDB.Close();
    TRatio r;
    r.Reference = ReferenceInsertMs(dir.path() + QStringLiteral("/2.s3db"), ACipher);
    r.Save = SaveAgendaItemsMs(db);
    return r;
}
} // namespace

int main() {
    TCipherData cipher(1048576);
    cipher.NewGlobalHeader(QStringLiteral("Benchmark"));

    std::vector<TRatio> rounds;
    rounds.reserve(Rounds);
    for (int i = 0; i < Rounds; ++i)
        rounds.push_back(StoreRound(cipher));
    std::sort(rounds.begin(), rounds.end(),
              [](const TRatio& a, const TRatio& b) { return a.Save / a.Reference < b.Save / b.Reference; });
    const TRatio& median = rounds[rounds.size() / 2];
    std::printf("SaveAgendaItem x%d in one transaction: %.1f ms; reference (one prepared statement, one transaction): "
                "%.1f ms; ratio %.2f (median of %d rounds, lowest %.2f; target <= 2): %s\n",
                ItemCount, median.Save, median.Reference, median.Save / median.Reference, Rounds,
                rounds.front().Save / rounds.front().Reference, median.Save / median.Reference <= 2 ? "met" : "MISSED");

    QTemporaryDir dir;
    TDBData db(QStringLiteral("1"), dir.path(), &cipher);
    db.CreateTables();
    TMeeting m;
    m.FName = QStringLiteral("Sitzung des Rates");
    m.FClientID = QStringLiteral("c1");
    for (int n = 1; n <= TMeeting::FreetextCount; ++n) {
        m.FreetextCaption(n) = QStringLiteral("Überschrift %1").arg(n);
        m.FreetextContent(n) = QStringLiteral("Inhalt der freien Angabe Nummer %1").arg(n);
    }
    db.RunInTransaction([&] {
        for (int i = 0; i < MeetingCount; ++i) {
            m.FID = QStringLiteral("m%1").arg(i);
            m.FMeetingDate = TDateTime::EncodeDate(2021, 1, 1).AddDays(i % 365);
            db.SaveMeeting(m);
        }
    });
    TMeetingList list;
    std::vector<double> cpu;
    const std::vector<double> times = SortedTimesMs(Rounds, [&] {
        const double before = ThreadCpuMs();
        db.GetMeetingList(list, QString());
        cpu.push_back(ThreadCpuMs() - before);
    });
    std::sort(cpu.begin(), cpu.end());
    const double perThousand = times[times.size() / 2] * 1000.0 / double(list.size());
    std::printf("GetMeetingList of %lld meetings (31 encrypted columns each): %.1f ms (median of %d, fastest %.1f; "
                "CPU time of the thread %.1f ms), %.1f ms per 1000 rows (target <= 30): %s\n",
                static_cast<long long>(list.size()), times[times.size() / 2], Rounds, times.front(),
                cpu[cpu.size() / 2], perThousand, perThousand <= 30 ? "met" : "MISSED");
    return 0;
}
