// bench_firstsearch [work folder, default /tmp] [--rebuild] [--rounds N, default 7]
//
// The first search of a fresh process at council scale (bench_wordindex's instance: 300,000 words, 50,000
// objects, about 2 million mappings; built once into <work folder>/bench_firstsearch with an index run of
// tavolind-cli, and reused). Every tavolind-cli call is such a process, and so is the desktop program's
// first search after the login.
//
// For a search that finds nothing (the baseline: login and word-list load) and four questions (a rare
// fragment, a broad one, an OR and an AND of two broad ones), each above its own baseline:
//   - `tavolind-cli search` timed from process start to exit (its output read), and `search --json`,
//   - the same search in a fresh process without the command's output (login, word IDs, the found objects'
//     IDs and names),
//   - SQLite FTS5 with the trigram tokenizer answering the same question (the objects whose words contain
//     the fragments) in a fresh process of its own over a table of the same objects and words, timed from
//     opening the database to the last object written,
//   - the desktop program's first search after the login in a fresh process: the core logs in (starting
//     the background loads as the window does), then word IDs, counts of all groups and the first 50
//     meetings, as the search page shows them; timed from the login's end.
// In turns over the rounds (the machine's speed drifts); medians, and "above the baseline" is the median of
// the differences to the baseline's run of the same round. Targets: broad, OR and AND at most
// 3 x FTS5's time above the baseline, rare at most 10 ms above it (`search --json`, which reads and prints
// every column of the records, is shown against the same limits but not counted in the verdict). The objects found are
// compared with FTS5's.

#include "uBaseSystem.h"
#include "uBenchMemory.h"
#include "uBenchTimes.h"
#include "uBenchWordBase.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>
#include <ctime>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

using BenchWordBase::Password;

struct TQuestion {
    const char* Label;
    QString Text; // as typed into the search
    bool And;
    QString Fts; // the same question for FTS5
};
// "mein" and "wehr" are syllables (each in about 7 % of all words, so nearly every object matches);
// "meisterweg" only occurs across three syllables (a few words, 17 objects).
const TQuestion Questions[] = {
    {"nothing (baseline)", QStringLiteral("qxqxq"), false, QStringLiteral("\"qxqxq\"")},
    {"rare fragment", QStringLiteral("meisterweg"), false, QStringLiteral("\"meisterweg\"")},
    {"broad fragment", QStringLiteral("mein"), false, QStringLiteral("\"mein\"")},
    {"broad OR", QStringLiteral("mein wehr"), false, QStringLiteral("\"mein\" OR \"wehr\"")},
    {"broad AND", QStringLiteral("mein, wehr"), true, QStringLiteral("\"mein\" AND \"wehr\"")},
};

double ProcessCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void Check(int ARc, sqlite3* ADB, const char* AWhat) {
    if (ARc != SQLITE_OK && ARc != SQLITE_DONE && ARc != SQLITE_ROW)
        throw std::runtime_error(std::string(AWhat) + ": " + sqlite3_errmsg(ADB));
}

// ---- FTS5 reference ----

// One row per object (type, ID, its words separated by spaces) from the instance's mappings and word list.
void BuildFts(const QString& AFile, TDBData& ADB) {
    QHash<qint64, QByteArray> words;
    for (const QString& entry : ADB.GetWordListEntries()) {
        const qsizetype eq = entry.lastIndexOf(QLatin1Char('='));
        words.insert(entry.mid(eq + 1).toLongLong(), entry.left(eq).toUtf8());
    }
    QFile::remove(AFile);
    sqlite3* db = nullptr;
    Check(sqlite3_open(AFile.toUtf8().constData(), &db), db, "open");
    Check(sqlite3_exec(db,
                       "create virtual table objects using fts5(type unindexed, id unindexed, words, "
                       "tokenize='trigram'); begin",
                       nullptr, nullptr, nullptr),
          db, "create");
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "insert into objects(type, id, words) values(?, ?, ?)", -1, &insert, nullptr), db,
          "prepare");
    int type = -1;
    QByteArray id, text;
    const auto flush = [&] {
        if (id.isEmpty())
            return;
        sqlite3_bind_int(insert, 1, type);
        sqlite3_bind_text(insert, 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        Check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
        text.clear();
    };
    ADB.Query(
        QStringLiteral("select objecttype, objectid, wordid from wordobjectmapping order by objecttype, objectid"), {},
        [&](const TSQLiteRow& r) {
            const QByteArray rowID = r.Utf8(1).toByteArray();
            if (int(r.Int(0)) != type || rowID != id) {
                flush();
                type = int(r.Int(0));
                id = rowID;
            }
            text += words.value(r.Int(2)) + ' ';
        });
    flush();
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// The child: opens the FTS5 database, writes "type<TAB>id" per matching object, and the elapsed and CPU
// time from the open to the last line on stderr.
int FtsChild(const QString& AFile, const QString& AMatch) {
    QElapsedTimer t;
    t.start();
    const double cpu = ProcessCpuMs();
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2(AFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, "select type, id from objects where objects match ?", -1, &st, nullptr), db,
          "prepare");
    const QByteArray match = AMatch.toUtf8();
    sqlite3_bind_text(st, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
    QByteArray out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        out += QByteArray::number(sqlite3_column_int(st, 0));
        out += '\t';
        out += reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        out += '\n';
    }
    Check(rc, db, "step");
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
    std::fprintf(stderr, "%.3f %.3f\n", double(t.nsecsElapsed()) / 1e6, ProcessCpuMs() - cpu);
    return 0;
}

// ---- the desktop program's first search (child) ----

int DesktopChild(const QString& ABase, const QString& AText, bool AAnd) {
    TBaseSystem core(ABase);
    QElapsedTimer t;
    t.start();
    core.Login(Password);
    const double loginMs = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    const double cpu = ProcessCpuMs(); // all threads: the background loads the login started count too
    const QString words = core.PerformFulltextSearch(AText, AAnd);
    const TFulltextSearchResult result = core.GetFulltextSearchResult(words);
    TMeetingList meetings;
    core.GetFulltextSearchSlice(meetings, result, 0, 50);
    const double searchMs = double(t.nsecsElapsed()) / 1e6, searchCpu = ProcessCpuMs() - cpu;
    std::printf("%.3f %.3f %lld %.3f\n", loginMs, searchMs, static_cast<long long>(result.TotalCount()), searchCpu);
    std::fflush(stdout);
    core.Logout();
    return 0;
}

// ---- the search of tavolind-cli without its output (child) ----

// As `tavolind-cli search` up to its lists (login without background work, word IDs, the found objects as
// ID and name), without turning them into lines: what the store costs, apart from the command's formatting.
int ListsChild(const QString& ABase, const QString& AText, bool AAnd) {
    TBaseSystem core(ABase);
    core.SetLoginStartsBackgroundWork(false);
    core.Login(Password);
    TSearchHitGroups groups;
    core.GetSearchHitsByFulltextSearchResult(groups, core.PerformFulltextSearch(AText, AAnd));
    qsizetype count = 0;
    for (const TSearchHitList& hits : groups)
        count += hits.size();
    std::printf("%lld\n", static_cast<long long>(count));
    core.Logout();
    return 0;
}

// ---- parent ----

struct TRun {
    double Ms = 0;
    double CpuMs = 0; // of the process, user and system
    QByteArray Out, Err;
};

TRun Run(const QString& AProgram, const QStringList& AArgs, const QProcessEnvironment& AEnv) {
    QProcess p;
    p.setProcessEnvironment(AEnv);
    const auto childrenCpuMs = [] {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3 +
               (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e3;
    };
    const double cpuBefore = childrenCpuMs();
    QElapsedTimer t;
    t.start();
    p.start(AProgram, AArgs);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(QFileInfo(AProgram).fileName().toStdString() + " " + AArgs.join(u' ').toStdString() +
                                 " failed: " + p.readAllStandardError().toStdString());
    TRun run;
    run.Ms = double(t.nsecsElapsed()) / 1e6;
    run.CpuMs = childrenCpuMs() - cpuBefore;
    run.Out = p.readAllStandardOutput();
    run.Err = p.readAllStandardError();
    return run;
}

// How much AValues lie above ABaseline: the median of the differences round by round. Each round runs the
// baseline beside the questions, so a slow phase of the machine moves both sides of a difference.
double MedianAbove(const std::vector<double>& AValues, const std::vector<double>& ABaseline) {
    std::vector<double> differences;
    differences.reserve(AValues.size());
    for (size_t r = 0; r < AValues.size() && r < ABaseline.size(); ++r)
        differences.push_back(AValues[r] - ABaseline[r]);
    return Median(differences);
}

// The objects of tavolind-cli's lines ("otMeeting<TAB>id<TAB>name") or FTS5's ("0<TAB>id") as "type id".
QSet<QString> Objects(const QByteArray& AOut, bool AFts) {
    QSet<QString> objects;
    for (const QByteArray& line : AOut.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 2)
            continue;
        const QString type = AFts ? EnumName(ObjectTypeFromOrdinal(fields[0].toInt())) : QString::fromUtf8(fields[0]);
        objects.insert(type + QLatin1Char(' ') + QString::fromUtf8(fields[1]));
    }
    return objects;
}

QString LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().split(' ').value(0)) : QString();
}

int Parent(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments().mid(1);
    int rounds = 7;
    if (const qsizetype at = args.indexOf(QStringLiteral("--rounds")); at >= 0)
        rounds = std::max(1, args.value(at + 1).toInt());
    const QString work = args.value(0, QStringLiteral("/tmp")).startsWith(QLatin1Char('-'))
                             ? QStringLiteral("/tmp")
                             : args.value(0, QStringLiteral("/tmp"));
    const QString base = work + QStringLiteral("/bench_firstsearch");
    const QString ready = base + QStringLiteral("/ready");
    const QString ftsFile = base + QStringLiteral("/fts5.s3db");
    const QString cli = QStringLiteral(TAVOLIND_CLI);
    const QString self = QCoreApplication::applicationFilePath();

    QTemporaryDir run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run.path());
    env.insert(QStringLiteral("TAVOLIND_PASSWORD"), Password);
    const QStringList dataDir{QStringLiteral("--data-dir"), base};

    if (args.contains(QStringLiteral("--rebuild")) || !QFile::exists(ready)) {
        QDir(base).removeRecursively();
        QElapsedTimer t;
        t.start();
        const QString id = BenchWordBase::Build(base);
        std::printf("instance built in %s in %.1f s\n", qPrintable(base), double(t.elapsed()) / 1000);
        // The index run builds the posting blocks of the stored mappings, as the first run after an update does.
        const TRun index = Run(cli, dataDir + QStringList{QStringLiteral("index")}, env);
        std::printf("tavolind-cli index (the first build of the posting blocks): %.1f s\n", index.Ms / 1000);
        TCipherData cipher(1048576);
        TDBMeta meta(nullptr);
        meta.SetDatabaseFilename(base + QStringLiteral("/data/meta.s3db"));
        if (!cipher.DecryptGlobalHeader(
                Password, TCipherData::HexToTBytes(meta.GetMetaFieldValue(QStringLiteral("GLOBALHEADER"), QString()))))
            throw std::runtime_error("header not readable");
        TDBData db(id, base + QStringLiteral("/data/"), &cipher);
        t.restart();
        BuildFts(ftsFile, db);
        std::printf("FTS5 trigram table of the same objects and words built in %.1f s (%.0f MB)\n",
                    double(t.elapsed()) / 1000, double(QFileInfo(ftsFile).size()) / 1e6);
        QFile marker(ready);
        if (!marker.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + ready.toStdString());
    } else {
        std::printf("instance reused from %s (--rebuild builds it anew)\n", qPrintable(base));
    }
    // Free pages for the children: the machine's first touch of memory is slow.
    TouchMemory(1);
    // Once each, untimed: the files in the page cache, as for a user who searched before.
    for (const TQuestion& q : Questions) {
        Run(cli,
            dataDir + QStringList{QStringLiteral("search"), q.Text} + (q.And ? QStringList{"--and"} : QStringList()),
            env);
        Run(self, {QStringLiteral("--fts5-child"), ftsFile, q.Fts}, env);
    }

    constexpr size_t Count = std::size(Questions);
    std::vector<std::vector<double>> cliMs(Count), jsonMs(Count), listsMs(Count), ftsMs(Count), loginMs(Count),
        desktopMs(Count);
    std::vector<std::vector<double>> cliCpu(Count), jsonCpu(Count), listsCpu(Count), ftsCpu(Count), desktopCpu(Count);
    std::vector<qsizetype> cliObjects(Count), ftsObjects(Count), desktopObjects(Count);
    std::vector<bool> same(Count, true);
    const QString loadBefore = LoadAverage();
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < Count; ++i) {
            const TQuestion& q = Questions[i];
            const TRun ours = Run(cli,
                                  dataDir + QStringList{QStringLiteral("search"), q.Text} +
                                      (q.And ? QStringList{QStringLiteral("--and")} : QStringList()),
                                  env);
            const TRun json = Run(cli,
                                  dataDir + QStringList{QStringLiteral("search"), q.Text, QStringLiteral("--json")} +
                                      (q.And ? QStringList{QStringLiteral("--and")} : QStringList()),
                                  env);
            const TRun fts = Run(self, {QStringLiteral("--fts5-child"), ftsFile, q.Fts}, env);
            const TRun lists = Run(
                self,
                {QStringLiteral("--lists-child"), base, q.Text, q.And ? QStringLiteral("and") : QStringLiteral("or")},
                env);
            const TRun desktop = Run(
                self,
                {QStringLiteral("--desktop-child"), base, q.Text, q.And ? QStringLiteral("and") : QStringLiteral("or")},
                env);
            cliMs[i].push_back(ours.Ms);
            jsonMs[i].push_back(json.Ms);
            jsonCpu[i].push_back(json.CpuMs);
            listsMs[i].push_back(lists.Ms);
            const QList<QByteArray> f = fts.Err.trimmed().split(' ');
            ftsMs[i].push_back(f.value(0).toDouble());
            ftsCpu[i].push_back(f.value(1).toDouble());
            cliCpu[i].push_back(ours.CpuMs);
            listsCpu[i].push_back(lists.CpuMs);
            const QList<QByteArray> d = desktop.Out.trimmed().split(' ');
            loginMs[i].push_back(d.value(0).toDouble());
            desktopMs[i].push_back(d.value(1).toDouble());
            desktopObjects[i] = d.value(2).toLongLong();
            desktopCpu[i].push_back(d.value(3).toDouble());
            const QSet<QString> ourSet = Objects(ours.Out, false), ftsSet = Objects(fts.Out, true);
            cliObjects[i] = ourSet.size();
            ftsObjects[i] = ftsSet.size();
            same[i] = same[i] && ourSet == ftsSet && desktopObjects[i] == ourSet.size() &&
                      lists.Out.trimmed().toLongLong() == ourSet.size();
        }
    const auto verdict = [](bool AMet) { return AMet ? "met" : "MISSED"; };
    std::printf("%d rounds in turns; load average %s before, %s after (2 cores; other work on the machine "
                "slows both sides)\n",
                rounds, qPrintable(loadBefore), qPrintable(LoadAverage()));
    const double baseline = Median(cliMs[0]), listsBaseline = Median(listsMs[0]),
                 desktopBaseline = Median(desktopMs[0]);
    std::printf("baseline, a search that finds nothing: tavolind-cli %.0f ms from process start (its search "
                "without the output %.0f ms); desktop program: login %.0f ms, then %.1f ms\n",
                baseline, listsBaseline, Median(loginMs[0]), desktopBaseline);
    std::printf("\n| question | objects | FTS5 trigram (fresh process) | target above baseline | tavolind-cli "
                "from start: above baseline | search --json from start | the same without the output | desktop first "
                "search after login | same objects |\n|---|---|---|---|---|---|---|---|---|\n");
    bool allMet = true, allSame = true;
    for (size_t i = 1; i < Count; ++i) {
        const double ours = MedianAbove(cliMs[i], cliMs[0]), lists = MedianAbove(listsMs[i], listsMs[0]),
                     fts = Median(ftsMs[i]), desktop = MedianAbove(desktopMs[i], desktopMs[0]),
                     json = MedianAbove(jsonMs[i], jsonMs[0]);
        const bool rare = i == 1;
        const double limit = rare ? 10 : 3 * fts;
        allMet = allMet && ours <= limit && lists <= limit && desktop <= limit;
        allSame = allSame && same[i];
        std::printf("| %s | %lld | %.1f ms | %.0f ms | %.0f ms: %s | %.0f ms: %s | %.0f ms: %s | %.0f ms (%.0f ms): "
                    "%s | %s |\n",
                    Questions[i].Label, static_cast<long long>(cliObjects[i]), fts, limit, ours, verdict(ours <= limit),
                    json, verdict(json <= limit), lists, verdict(lists <= limit), desktop, desktop + desktopBaseline,
                    verdict(desktop <= limit), same[i] ? "yes" : "NO");
        if (!same[i])
            std::printf("  objects: tavolind-cli %lld, desktop %lld, FTS5 %lld\n",
                        static_cast<long long>(cliObjects[i]), static_cast<long long>(desktopObjects[i]),
                        static_cast<long long>(ftsObjects[i]));
    }
    // The same in CPU time (user and system of the whole process; FTS5's from the open to the last line):
    // other processes on the machine stretch the elapsed times of both sides, the CPU times much less.
    std::printf(
        "\nCPU times (medians)\n| question | FTS5 trigram | target above baseline | tavolind-cli above "
        "baseline | search --json | without the output | desktop first search |\n|---|---|---|---|---|---|---|\n");
    std::printf("| %s | %.1f ms | | %.0f ms | %.0f ms | %.0f ms | %.0f ms |\n", Questions[0].Label, Median(ftsCpu[0]),
                Median(cliCpu[0]), Median(jsonCpu[0]), Median(listsCpu[0]), Median(desktopCpu[0]));
    bool allMetCpu = true;
    for (size_t i = 1; i < Count; ++i) {
        const double ours = MedianAbove(cliCpu[i], cliCpu[0]), lists = MedianAbove(listsCpu[i], listsCpu[0]),
                     fts = Median(ftsCpu[i]), desktop = MedianAbove(desktopCpu[i], desktopCpu[0]),
                     json = MedianAbove(jsonCpu[i], jsonCpu[0]);
        const double limit = i == 1 ? 10 : 3 * fts;
        allMetCpu = allMetCpu && ours <= limit && lists <= limit && desktop <= limit;
        std::printf("| %s | %.1f ms | %.0f ms | %.0f ms: %s | %.0f ms: %s | %.0f ms: %s | %.0f ms: %s |\n",
                    Questions[i].Label, fts, limit, ours, verdict(ours <= limit), json, verdict(json <= limit), lists,
                    verdict(lists <= limit), desktop, verdict(desktop <= limit));
    }
    std::printf("targets in CPU time: %s\n", verdict(allMetCpu));
    std::printf("\ntargets (broad, OR, AND <= 3 x FTS5 above the baseline, rare <= 10 ms above it; search --json not "
                "counted): %s; objects "
                "equal to FTS5's: %s\n",
                verdict(allMet), allSame ? "yes" : "NO");
    return allSame ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 4 && QByteArray(argv[1]) == "--fts5-child")
            return FtsChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        if (argc == 5 && QByteArray(argv[1]) == "--lists-child") {
            QCoreApplication app(argc, argv);
            return ListsChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                              QByteArray(argv[4]) == "and");
        }
        if (argc == 5 && QByteArray(argv[1]) == "--desktop-child") {
            QCoreApplication app(argc, argv);
            return DesktopChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                QByteArray(argv[4]) == "and");
        }
        return Parent(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_firstsearch: %s\n", e.what());
        return 1;
    }
}
