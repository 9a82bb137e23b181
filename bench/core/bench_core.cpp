// bench_core [WORDS]  (default 300000)
// Times `tavolind-cli status` on an instance synchronised from the demo server whose word list is replaced
// by WORDS synthetic words (status never loads the list; target <= 60 ms besides the key derivation), the
// key derivation of the login (2^20 iterations of PBKDF2-HMAC-SHA-256),
// and in-process the background word-list load after a login (decryption, parsing, index) and the first
// search after a login, which waits for that load (target: not more than the load plus the search alone).

#include "uBenchTimes.h"
#include "uDatabase.h"
#include "uDemoServerProcess.h"
#include "uEncryptionSupport.h"
#include "uWordList.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

const QString Password = QStringLiteral("bench-Kennwort-lang-2024");

QByteArray RunCli(const QStringList& AArgs, const QProcessEnvironment& AEnv) {
    QProcess p;
    p.setProcessEnvironment(AEnv);
    p.start(QStringLiteral(TAVOLIND_CLI), AArgs);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("tavolind-cli " + AArgs.join(u' ').toStdString() +
                                 " failed: " + p.readAllStandardError().toStdString());
    return p.readAllStandardOutput();
}

// WORDS distinct upper-case words of 5 to 16 letters with umlauts now and then, "WORD=ID" lines.
QByteArray SyntheticWordList(int AWords) {
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPRSTUVWZÄÖÜEEINRST");
    quint32 seed = 4711;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    TWordList list;
    std::vector<TWordEntry> entries;
    entries.reserve(size_t(AWords));
    for (int i = 0; i < AWords; ++i) {
        QString word;
        const int length = 3 + int(next() % 10);
        for (int k = 0; k < length; ++k)
            word += letters[int(next() % letters.size())];
        for (int n = i; n > 0; n /= 26) // makes the word unique
            word += QChar(u'A' + n % 26);
        entries.push_back({word, i + 1});
    }
    list.Add(entries);
    return list.ToText();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int words = argc > 1 ? std::atoi(argv[1]) : 300000;
    try {
        TDemoServerProcess server;
        QTemporaryDir dir;
        const QString base = dir.filePath(QStringLiteral("base"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("run")));
        QDir().mkpath(dir.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("TAVOLIND_PASSWORD"), Password);
        env.insert(QStringLiteral("TAVOLIND_SERVER_PASSWORD"), server.Password());
        const QStringList dataDir{QStringLiteral("--data-dir"), base};

        RunCli(dataDir + QStringList{QStringLiteral("init")}, env);
        const QString id =
            QString::fromUtf8(
                RunCli(dataDir + QStringList{QStringLiteral("instance"), QStringLiteral("add"),
                                             QStringLiteral("--name"), QStringLiteral("Demo"), QStringLiteral("--url"),
                                             server.BaseUrl(), QStringLiteral("--user"), server.User()},
                       env))
                .trimmed();
        RunCli(dataDir + QStringList{QStringLiteral("sync"), QStringLiteral("--instance"), id}, env);

        // The synchronised instance gets the large word list, encrypted as the program stores it.
        const QString dataFolder = base + QStringLiteral("/data/");
        TDBMeta meta(nullptr);
        meta.SetDatabaseFilename(dataFolder + QStringLiteral("meta.s3db"));
        const auto header = TCipherData::HexToTBytes(meta.GetMetaFieldValue(QStringLiteral("GLOBALHEADER"), QString()));
        TCipherData cipher(1048576);
        if (!cipher.DecryptGlobalHeader(Password, header))
            throw std::runtime_error("header not readable");
        QByteArray text = SyntheticWordList(words);
        const qsizetype textBytes = text.size();
        QBuffer plain(&text);
        plain.open(QIODevice::ReadOnly);
        cipher.EncryptStreamToFile(id, plain, dataFolder + id + QStringLiteral("/Wordlist.txt"));

        const QStringList status = dataDir + QStringList{QStringLiteral("status")};
        RunCli(status, env); // warm the file cache
        const double statusMs = MedianMs(5, [&] { RunCli(status, env); });
        const double keyMs = MedianMs(3, [&] {
            TCipherData c(1048576);
            c.DecryptGlobalHeader(Password, header);
        });
        // The same key under a header as the versions before wrote them (2^15), for the comparison.
        TCipherData::SetWrittenIterationExponentForTests(15);
        const QByteArray olderHeader = cipher.ChangePassword(Password);
        TCipherData::SetWrittenIterationExponentForTests(TCipherData::DefaultIterationExponent);
        const double olderKeyMs = MedianMs(3, [&] {
            TCipherData c(1048576);
            c.DecryptGlobalHeader(Password, olderHeader);
        });
        // As after a login: a new data access object loads its list in the background (freeing is not timed).
        const auto open = [&] { return std::make_unique<TDBData>(id, dataFolder, &cipher); };
        std::unique_ptr<TDBData> db;
        const QString term = QStringLiteral("ABC");
        // The load alone, the search alone (the first on the loaded list: its caches are as cold as after
        // a login) and the first search right after the login (which waits for the background load), in
        // turns: the machine's speed drifts by more than the difference wanted, and in turns a drift meets
        // all alike. Each data object is freed (untimed) before the next is made, so every load gets memory
        // just given back, as the other measurement's did (fresh pages cost some milliseconds more).
        std::vector<double> loadTimes, searchTimes, firstSearchTimes;
        qsizetype loaded = 0;
        for (int round = 0; round < 21; ++round) {
            loadTimes.push_back(SortedTimesMs(1, [&] {
                db = open();
                db->StartWordListLoad();
                db->WaitForWordListLoad();
            })[0]);
            searchTimes.push_back(SortedTimesMs(1, [&] { db->PerformFulltextSearch(term, false); })[0]);
            if (round == 0)
                loaded = db->GetWordListEntries().size();
            db.reset();
            firstSearchTimes.push_back(SortedTimesMs(1, [&] {
                db = open();
                db->StartWordListLoad();
                db->PerformFulltextSearch(term, false);
            })[0]);
            db.reset(); // waits for the mappings' load
        }
        const auto median = [](std::vector<double> ATimes) {
            std::sort(ATimes.begin(), ATimes.end());
            return ATimes[ATimes.size() / 2];
        };
        const double loadMs = median(loadTimes), searchMs = median(searchTimes);
        const double firstSearchMs = median(firstSearchTimes);
        // Per round, what the first search took beyond the load and the search alone: its median and middle
        // half show how far single rounds scatter on this machine.
        std::vector<double> beyond;
        for (size_t i = 0; i < loadTimes.size(); ++i)
            beyond.push_back(firstSearchTimes[i] - loadTimes[i] - searchTimes[i]);
        std::sort(beyond.begin(), beyond.end());
        const double beyondMs = beyond[beyond.size() / 2];
        const double beyondLow = beyond[beyond.size() / 4], beyondHigh = beyond[beyond.size() * 3 / 4];
        const double decryptMs = MedianMs(5, [&] {
            QByteArray out;
            QBuffer sink(&out);
            sink.open(QIODevice::WriteOnly);
            cipher.DecryptFileToStream(id, dataFolder + id + QStringLiteral("/Wordlist.txt"), sink);
        });

        const auto verdict = [](bool AMet) { return AMet ? "met" : "MISSED"; };
        std::printf("words: %d (%lld loaded, %.1f MB as text)\n", words, static_cast<long long>(loaded),
                    double(textBytes) / 1e6);
        // The key derivation is the login's deliberate cost (2^20 iterations); the rest of the command is
        // what the target bounds.
        std::printf("tavolind-cli status (median of 5): %.1f ms; without the key derivation %.1f ms (target <= 60 ms: "
                    "%s; the word list is not loaded)\n",
                    statusMs, statusMs - keyMs, verdict(statusMs - keyMs <= 60));
        std::printf("  key derivation of the login: %.1f ms (%.0f %% of status; header exponent %d)\n", keyMs,
                    100 * keyMs / statusMs, int(std::uint8_t(header[4])));
        std::printf("  key derivation of an older header (exponent 15): %.1f ms; status with it would take about "
                    "%.1f ms\n",
                    olderKeyMs, statusMs - keyMs + olderKeyMs);
        std::printf("word list load in the background after login (median of 21): %.1f ms\n", loadMs);
        std::printf("  of it decryption: %.1f ms, parsing and indexing: %.1f ms\n", decryptMs, loadMs - decryptMs);
        std::printf("first search after login (median of 21, in turns with the load): %.1f ms; load + search alone: "
                    "%.1f + %.2f ms\n",
                    firstSearchMs, loadMs, searchMs);
        // Both take the same load, so two medians differ by chance either way. Missed only when the rounds
        // show the first search slower: 16 or more of 21 rounds above (a sign test at about 1 %).
        const auto above = std::count_if(beyond.begin(), beyond.end(), [](double ABeyond) { return ABeyond > 0; });
        std::printf("  beyond load + search, per round: median %+.1f ms, middle half %+.1f to %+.1f ms, %d of %d "
                    "rounds above (target: not more: %s)\n",
                    beyondMs, beyondLow, beyondHigh, int(above), int(beyond.size()), verdict(above < 16));
        return loaded == words ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_core: %s\n", e.what());
        return 1;
    }
}
