// Word index benchmark; see CMakeLists.txt. Prints one line per measurement and the ratios.
#include "uBenchTimes.h"
#include "uBenchWordInstance.h"
#include "uCodepage1252.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uSupport.h"
#include "uWordExtraction.h"
#include "uWordIndexBuilder.h"
#include "uWordList.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {
using BenchWordInstance::ObjectCount;
using BenchWordInstance::WordCount;
// Builds a synthetic instance from a seeded vocabulary and measures the word index. It times the
// word list's text and encryption steps, its save and load, and the login's background load. It
// compares the word-ID step of search with an in-memory SQLite FTS5 trigram table over the same
// words, then times the seven search lists, the search page's first slice, and indexing throughput
// of encrypted word files through TWordIndexBuilder. Switches pick the time source (--cpu) and the
// source of the counts (--table, --blocks), or stop after one part (--wordlist, --slice,
// --indexing). The exit code is 0 when every search matched FTS5, 2 otherwise, 1 on setup failure.
constexpr int FileWords = 400;

// With --cpu every time is the calling thread's CPU time instead of the elapsed time: on a machine
// shared with other work the elapsed times grow with the load, the CPU times much less.
bool CpuTimes = false;

// The elapsed clock is a function-local static started on the first call, so values are
// milliseconds since that call and only differences between two calls carry meaning.
double NowMs() {
    if (!CpuTimes) {
        static QElapsedTimer clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return double(clock.nsecsElapsed()) / 1e6;
    }
    timespec ts{};
    // CLOCK_THREAD_CPUTIME_ID counts only the calling thread, so work done on other threads while
    // this one waits is not included.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// SQLite FTS5 trigram table over the vocabulary (rowid = word ID), in memory.
class TFts5Reference {
public:
    // Each entry has the form word=ID and is split at the last '='; the ID becomes the rowid, so a
    // match returns word IDs directly. All inserts run inside one begin/commit pair.
    explicit TFts5Reference(const QStringList& AEntries) {
        sqlite3_open(":memory:", &FDB);
        Exec("create virtual table v using fts5(word, tokenize='trigram')");
        Exec("begin");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(FDB, "insert into v(rowid, word) values(?, ?)", -1, &st, nullptr);
        for (const QString& e : AEntries) {
            const qsizetype eq = e.lastIndexOf('=');
            const QByteArray word = e.left(eq).toUtf8();
            sqlite3_bind_int64(st, 1, e.mid(eq + 1).toLongLong());
            sqlite3_bind_text(st, 2, word.constData(), int(word.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        Exec("commit");
    }
    ~TFts5Reference() { sqlite3_close(FDB); }
    // False once any statement run through Exec has failed; the prepared insert and its steps
    // never change it.
    bool Ok() const { return FOk; }
    // The word IDs whose word contains one of the sub-terms, as our result text does it.
    QString Search(const QStringList& ASubTerms) {
        // Each sub-term becomes a quoted FTS5 string, and the strings are joined with OR, so a
        // word matches when it contains any sub-term under the trigram tokenizer; {ktpl, ßeab}
        // gives "ktpl" OR "ßeab".
        QStringList quoted;
        for (const QString& s : ASubTerms)
            quoted.append('"' + s + '"');
        const QByteArray match = quoted.join(QStringLiteral(" OR ")).toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(FDB, "select rowid from v where v match ?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
        // IDs come in FTS5's row order as a comma list with the trailing comma chopped; no match
        // yields an empty string.
        QString result;
        while (sqlite3_step(st) == SQLITE_ROW) {
            result += QString::number(sqlite3_column_int64(st, 0));
            result += ',';
        }
        sqlite3_finalize(st);
        result.chop(1);
        return result;
    }

private:
    void Exec(const char* ASQL) {
        char* error = nullptr;
        if (sqlite3_exec(FDB, ASQL, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "FTS5: %s\n", error ? error : "?");
            FOk = false;
        }
        sqlite3_free(error);
    }
    sqlite3* FDB = nullptr;
    bool FOk = true;
};

// Splits on both ',' and '|', so an AND result with several groups flattens into one set; empty
// parts are dropped, so an empty text gives an empty set.
QSet<QString> IdSet(const QString& AText) {
    const QStringList ids = AText.split(QRegularExpression(QStringLiteral("[,|]")), Qt::SkipEmptyParts);
    return QSet<QString>(ids.begin(), ids.end());
}

void WriteWordFile(const TCipherData& ACipher, const QString& AFile, const QStringList& AWords) {
    // The words go one per CRLF line, followed by the WordFileMarker line and one more text line,
    // all encoded as Windows-1252 before encryption.
    QByteArray plain = EncodeWindows1252(AWords.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + WordFileMarker +
                                         QStringLiteral("\r\nSitzung des Rates"));
    QBuffer buffer(&plain);
    buffer.open(QIODevice::ReadOnly);
    // The file's complete base name is passed as the first argument, e.g. docm100000 for
    // c1/docm100000.wl.
    ACipher.EncryptStreamToFile(QFileInfo(AFile).completeBaseName(), buffer, AFile);
}

// The word list's save and load split into their steps: text conversion and encryption.
void BenchWordList(const QStringList& AVocabulary, const TCipherData& ACipher, const QString& ADir) {
    TWordList list;
    std::vector<TWordEntry> entries;
    // Word IDs are the 1-based vocabulary positions, and each word is normalized by TWordList
    // first.
    for (qsizetype i = 0; i < AVocabulary.size(); ++i)
        entries.push_back(TWordEntry{TWordList::NormalizeWord(AVocabulary[i]), qint64(i) + 1});
    list.Add(entries);
    QByteArray text;
    const double toTextMs = MedianMs(5, [&] { text = list.ToText(); });
    const QString file = ADir + QStringLiteral("/Wordlist.txt");
    const double encryptMs = MedianMs(5, [&] {
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        ACipher.EncryptStreamToFile(QStringLiteral("1"), buffer, file);
    });
    const double decryptMs = MedianMs(5, [&] {
        QByteArray plain;
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        ACipher.DecryptFileToStream(QStringLiteral("1"), file, buffer);
    });
    TWordList loaded;
    // FromText parses the text that ToText produced, not the decrypted file; each step is run 5
    // times.
    const double fromTextMs = MedianMs(5, [&] { loaded.FromText(text); });
    std::printf("word list of %lld words (%.1f MB): ToText %.1f ms, encrypt %.1f ms, decrypt %.1f ms, "
                "FromText with the index %.1f ms, round trip equal: %s\n",
                static_cast<long long>(list.Count()), double(text.size()) / 1e6, toTextMs, encryptMs, decryptMs,
                fromTextMs, loaded.ToText() == text ? "yes" : "NO");
    const double listMB = double(loaded.ListBytes()) / 1e6;
    const double indexMB = double(loaded.IndexBytes()) / 1e6;
    std::printf("memory: word list %.1f MB (file text %.1f MB), substring index %.1f MB = %.2f x the list, "
                "%.2f x the text (target <= 3 x the list: %s)\n",
                listMB, double(text.size()) / 1e6, indexMB, indexMB / listMB, indexMB * 1e6 / double(text.size()),
                indexMB <= 3 * listMB ? "met" : "MISSED");
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each result line as soon as it is measured
    // Only arguments not starting with '-' are kept, so the folder may come before or after the
    // switches.
    const QStringList args = app.arguments().mid(1).filter(QRegularExpression(QStringLiteral("^[^-]")));
    const QString base = args.isEmpty() ? QStringLiteral("/tmp") : args.first();
    CpuTimes = app.arguments().contains(QStringLiteral("--cpu"));
    std::printf("times: %s\n", CpuTimes ? "CPU time of the measuring thread (--cpu)" : "elapsed");
    QTemporaryDir dir(base + QStringLiteral("/bench_wordindex_XXXXXX"));
    if (!dir.isValid())
        return 1;
    TCipherData cipher(1048576);
    cipher.NewGlobalHeader(QStringLiteral("Bench-Kennwort"));
    QRandomGenerator random(BenchWordInstance::Seed);

    // ---- synthetic instance ----
    QElapsedTimer setup;
    setup.start();
    const QStringList vocabulary = BenchWordInstance::MakeVocabulary(random);
    BenchWordList(vocabulary, cipher, dir.path());
    // --wordlist stops before the instance is built, so only the word list figures are printed.
    if (app.arguments().contains(QStringLiteral("--wordlist")))
        return 0;
    auto db = std::make_unique<TDBData>(QStringLiteral("1"), dir.path(), &cipher);
    db->CreateTables();
    BenchWordInstance::Fill(*db, vocabulary, random);
    qint64 rows = 0;
    db->Query(QStringLiteral("select count(*) from wordobjectmapping"), {},
              [&](const TSQLiteRow& r) { rows = r.Int(0); });
    const QStringList entries = db->GetWordListEntries();
    std::printf("instance: %lld words, %d objects, %lld mapping rows (built in %.1f s)\n",
                static_cast<long long>(entries.size()), ObjectCount, static_cast<long long>(rows),
                double(setup.elapsed()) / 1000);

    // ---- word list save and load ----
    const double saveMs = MedianMs(3, [&] { db->SaveWordList(); });
    const double loadMs = MedianMs(3, [&] {
        TDBData loaded(QStringLiteral("1"), dir.path(), &cipher);
        loaded.GetWordListEntries();
    });
    // The login's background load: the word list and the mappings in memory, each on its own thread.
    qint64 postingsBytes = 0;
    const double backgroundMs = MedianMs(3, [&] {
        TDBData loaded(QStringLiteral("1"), dir.path(), &cipher);
        loaded.StartWordListLoad();
        loaded.WaitForWordListLoad();
        // -1 marks a load that left no postings in memory and is printed as a negative size.
        postingsBytes = loaded.SearchPostingsLoaded() ? loaded.SearchPostingsBytes() : -1;
    });
    std::printf("word list: save %.1f ms, load (decrypt, parse, index) %.1f ms; the login's background load "
                "with the mappings in memory (%.1f MB) %.1f ms\n",
                saveMs, loadMs, double(postingsBytes) / 1e6, backgroundMs);

    const auto verdict = [](bool AMet) { return AMet ? "met" : "MISSED"; };
    // ---- indexing throughput: files of 400 words, saving after every file or every 50 ----
    const auto indexing = [&] {
        // AFirstID offsets file names and new words, so the two runs, starting at 100000 and
        // 200000, never reuse a file or a word.
        const auto indexRun = [&](int AFiles, int ASaveEvery, int AFirstID) {
            for (int f = 0; f < AFiles; ++f) {
                QStringList words;
                for (int w = 0; w < FileWords; ++w)
                    words.append(w % 10 == 0 ? QStringLiteral("Neuwort%1x%2").arg(AFirstID + f).arg(w)
                                             : vocabulary[int(random.bounded(WordCount))]);
                WriteWordFile(cipher, db->GetInstanceDir() + QStringLiteral("c1/docm%1.wl").arg(AFirstID + f), words);
            }
            // The run asks for a stop before each file and once more after the last batch is saved, right
            // before the end of a complete run (cleanup of the mappings, final save): that last question ends
            // the measured time, so the end, the same for every run, is left out.
            double lastAsked = 0;
            TWordIndexBuilder builder(
                *db, cipher, [](const QString&, TStatusType) {},
                [&] {
                    lastAsked = NowMs();
                    return false;
                },
                ASaveEvery);
            const double start = NowMs();
            builder.Run();
            const double endTotal = NowMs();
            std::printf("  %d files, saving after every %d: files and saves %.0f ms, end of the run %.0f ms\n", AFiles,
                        ASaveEvery, lastAsked - start, endTotal - lastAsked);
            // Files per second over the measured span: 100 files in 500 ms give 200 files/s.
            return double(builder.ProcessedCount()) * 1000 / (lastAsked - start);
        };
        // Saving after every file is measured against saving in batches of DefaultSaveEvery; only
        // the batched rate is checked against the target.
        const double everyFile = indexRun(20, 1, 100000);
        const double batched = indexRun(100, TWordIndexBuilder::DefaultSaveEvery, 200000);
        std::printf("indexing 400-word files (without the run's final cleanup and save): saving the word list after "
                    "every file %.1f files/s, after every %d files %.1f files/s (target >= 150 files/s: %s)\n",
                    everyFile, TWordIndexBuilder::DefaultSaveEvery, batched, verdict(batched >= 150));
    };
    // --indexing runs on the freshly filled instance and skips all search measurements.
    if (app.arguments().contains(QStringLiteral("--indexing"))) {
        indexing();
        return 0;
    }

    // ---- search: word-ID step against FTS5 trigram, then end to end ----
    TFts5Reference fts(entries);
    if (!fts.Ok())
        return 1;
    struct TQuery {
        const char* Label;
        QString Text;
        bool And;
    };
    // "mein" and "wehr" are syllables (each in about 7 % of all words, so nearly every object matches);
    // "ktpl" and "ßeab" only occur across two syllables (a few hundred words each).
    const TQuery queries[] = {{"rare 4-letter fragment", QStringLiteral("ktpl"), false},
                              {"rare OR", QStringLiteral("ktpl ßeab"), false},
                              {"rare AND", QStringLiteral("ktpl, ßeab"), true},
                              {"broad 4-letter fragment", QStringLiteral("mein"), false},
                              {"broad OR", QStringLiteral("mein wehr"), false},
                              {"broad AND", QStringLiteral("mein, wehr"), true}};
    db->PerformFulltextSearch(QStringLiteral("x"), false); // prepares the search data once
    // The mappings in memory, as after a login (--table: the search reads the mapping table instead;
    // --blocks: the posting blocks, as a fresh process after an index run).
    const bool fromTable = app.arguments().contains(QStringLiteral("--table"));
    const bool fromBlocks = app.arguments().contains(QStringLiteral("--blocks"));
    // The build time comes from QElapsedTimer, so it is wall time even with --cpu.
    if (fromBlocks) {
        QElapsedTimer built;
        built.start();
        db->RefreshPostingBlocks();
        std::printf("posting blocks built in %.0f ms\n", double(built.elapsed()));
    }
    if (!fromTable && !fromBlocks) {
        db->StartWordListLoad();
        db->WaitForWordListLoad();
        // The default mode needs the mappings in memory; if they did not load, the run ends with
        // 1.
        if (!db->SearchPostingsLoaded())
            return 1;
    }
    std::printf("counts from: %s\n", fromTable    ? "the mapping table (--table)"
                                     : fromBlocks ? "the posting blocks (--blocks)"
                                                  : "the mappings in memory");
    // The search page: counts of all groups and the first 50 lines (the first group, meetings), with its steps.
    TMeetingList meetings;
    // The result is the median of 5 whole runs, and meetings receives the first group's 50 lines
    // each time.
    const auto firstSlice = [&](const TQuery& q) {
        double wordMs = 0, countMs = 0, linesMs = 0;
        const double total = MedianMs(5, [&] {
            const double start = NowMs();
            const QString words = db->PerformFulltextSearch(q.Text, q.And);
            const double searched = NowMs();
            const TFulltextSearchResult result = db->GetFulltextSearchResult(words, QStringLiteral("c1"));
            const double counted = NowMs();
            db->GetFulltextSearchSlice(meetings, result, 0, 50);
            wordMs = searched - start, countMs = counted - searched, linesMs = NowMs() - counted;
        });
        std::printf("first slice of %-24s %.1f ms (last run: word IDs %.1f ms, counts %.1f ms, 50 lines %.1f ms)\n",
                    q.Label, total, wordMs, countMs, linesMs);
        return total;
    };
    if (app.arguments().contains(QStringLiteral("--slice"))) {
        // SLICES overrides the default of 20 repetitions, alternating the broad fragment (even i)
        // and broad AND (odd i).
        const int n = qEnvironmentVariableIsSet("SLICES") ? qEnvironmentVariableIntValue("SLICES") : 20;
        for (int i = 0; i < n; ++i)
            firstSlice(queries[i % 2 == 0 ? 3 : 5]);
        return 0;
    }
    const auto ftsIDs = [&](const TQuery& q) {
        // OR questions search all space-separated terms in one FTS5 query. AND questions search
        // each comma-separated, trimmed term alone and join the results with '|', one group per
        // term, so "ktpl, ßeab" gives two ID lists joined by '|'.
        if (!q.And)
            return fts.Search(q.Text.split(' ', Qt::SkipEmptyParts));
        QString ref;
        for (const QString& term : q.Text.split(',', Qt::SkipEmptyParts))
            ref += fts.Search({term.trimmed()}) + '|';
        ref.chop(1);
        return ref;
    };
    struct TRow {
        double Ours, Fts, End, FtsEnd;
        qsizetype Objects;
        bool Equal;
    };
    std::vector<TRow> table;
    bool allEqual = true;
    TAgendaItemList items;
    TWebDocumentList docs;
    TMeetingDocumentList mdocs;
    TAgendaItemDocumentList adocs;
    TNoteList notes;
    TUserDocumentList udocs;
    const auto sevenLists = [&](const QString& AIDs) {
        db->GetListsByWordIDList(meetings, items, docs, mdocs, adocs, notes, udocs, AIDs, QStringLiteral("c1"));
    };
    for (const TQuery& q : queries) {
        TRow row{};
        QString ours;
        row.Ours = MedianMs(15, [&] { ours = db->PerformFulltextSearch(q.Text, q.And); });
        QString ref;
        row.Fts = MedianMs(15, [&] { ref = ftsIDs(q); });
        // Same IDs; for AND the groups in order.
        row.Equal = q.And ? ours.split('|').size() == ref.split('|').size() && IdSet(ours) == IdSet(ref)
                          : IdSet(ours) == IdSet(ref);
        allEqual = allEqual && row.Equal;
        row.End = MedianMs(3, [&] { sevenLists(db->PerformFulltextSearch(q.Text, q.And)); });
        // Counted from the lists the last timed run left; notes and personal documents are not
        // included.
        row.Objects = meetings.size() + items.size() + docs.size() + mdocs.size() + adocs.size();
        // FTS5's word IDs feed the same listing, so the two end-to-end times differ only in how
        // the word IDs are found.
        row.FtsEnd = MedianMs(3, [&] { sevenLists(ftsIDs(q)); });
        table.push_back(row);
        std::printf("search %-24s word IDs: ours %.2f ms, FTS5 trigram %.2f ms, %lld IDs, same IDs: %s; "
                    "seven lists (%lld objects): ours %.1f ms, FTS5 IDs %.1f ms\n",
                    q.Label, row.Ours, row.Fts, static_cast<long long>(IdSet(ours).size()), row.Equal ? "yes" : "NO",
                    static_cast<long long>(row.Objects), row.End, row.FtsEnd);
    }
    const double sliceBroad = firstSlice(queries[3]);
    const double sliceBroadAnd = firstSlice(queries[5]);

    std::printf("\n| question | word-ID step: ours / FTS5 trigram | end to end (seven lists) |\n|---|---|---|\n");
    for (size_t i = 0; i < table.size(); ++i)
        std::printf("| %s (%lld objects) | %.2f / %.2f ms (%.2f x) | %.0f ms |\n", queries[i].Label,
                    static_cast<long long>(table[i].Objects), table[i].Ours, table[i].Fts, table[i].Ours / table[i].Fts,
                    table[i].End);
    bool idStep = true;
    for (const TRow& r : table)
        idStep = idStep && r.Ours <= r.Fts;
    // Rare questions may take up to twice FTS5's end-to-end time: 12 ms against 6 ms still meets
    // it.
    const bool rare = table[0].End <= 2 * table[0].FtsEnd && table[1].End <= 2 * table[1].FtsEnd &&
                      table[2].End <= 2 * table[2].FtsEnd;
    std::printf("\ntargets:\n");
    std::printf("  word-ID step <= 1.0 x FTS5 trigram for every question: %s\n", verdict(idStep));
    std::printf("  rare end to end <= 2 x FTS5 end to end (FTS5 IDs -> seven lists: %.1f / %.1f / %.1f ms): %s\n",
                table[0].FtsEnd, table[1].FtsEnd, table[2].FtsEnd, verdict(rare));
    std::printf("  broad end to end <= 250 ms (4-letter %.0f ms, OR %.0f ms): %s\n", table[3].End, table[4].End,
                verdict(table[3].End <= 250 && table[4].End <= 250));
    std::printf("  broad AND <= 300 ms and <= its largest term (%.0f ms): %s\n", table[5].End,
                verdict(table[5].End <= 300 && table[5].End <= std::max(table[3].End, table[4].End)));
    std::printf("  first slice of a broad result (counts of all groups, 50 lines) <= 30 ms (fragment %.1f ms, "
                "AND %.1f ms): %s\n",
                sliceBroad, sliceBroadAnd, verdict(sliceBroad <= 30 && sliceBroadAnd <= 30));

    // Indexing runs after all search measurements, so those measurements see the instance as Fill
    // left it.
    indexing();
    std::printf("results equal to FTS5: %s\n", allEqual ? "yes" : "NO");
    // Speed targets do not affect the exit code; only a mismatch against FTS5 gives 2.
    return allEqual ? 0 : 2;
}
