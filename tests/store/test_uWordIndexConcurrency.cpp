// The word list shared between threads: a search beside an indexing run sees whole files, the background
// load is waited for and happens once. Run under ThreadSanitizer too (build-tsan).
#include "WordIndexTestSupport.h"

#include <QBuffer>
#include <QHash>

#include <atomic>
#include <thread>

namespace {
void IndexText(TDBData& ADB, const QString& AObjectID, const QString& AText) {
    QByteArray plain = EncodeWindows1252(AText);
    QBuffer buffer(&plain);
    buffer.open(QIODevice::ReadOnly);
    ADB.ReplaceObjectWords(buffer, AObjectID, TObjectType::otMeeting);
}

// Five word lines per file, all containing "ZQ" and the file's number.
QString FileWords(int AFile) {
    QString text;
    for (const char* tail : {"A", "BE", "CEE", "DEEE", "EEEEE"})
        text += QStringLiteral("Zq%1x%2\n").arg(AFile, 3, 10, QLatin1Char('0')).arg(QLatin1String(tail));
    return text;
}
} // namespace

class WordIndexConcurrency : public WordIndexTest {};

TEST_F(WordIndexConcurrency, ASearchBesideAnIndexingRunSeesEveryFileWholeOrNotAtAll) {
    IndexText(*FDB, QStringLiteral("base"), QStringLiteral("Rathaus\nSchule\n"));
    constexpr int Files = 60;
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int f = 0; f < Files; ++f)
            IndexText(*FDB, QStringLiteral("o%1").arg(f), FileWords(f));
        done = true;
    });
    QStringList snapshots;
    QStringList andSnapshots;
    while (!done) {
        snapshots.append(FDB->PerformFulltextSearch(QStringLiteral("zq"), false));
        andSnapshots.append(FDB->PerformFulltextSearch(QStringLiteral("zq, eee"), true));
        TFulltextSearchResult result = FDB->GetFulltextSearchResult(snapshots.last(), QString());
        EXPECT_EQ(result.Count(TObjectType::otMeeting), 0); // mappings without rows: nothing, and no failure
    }
    writer.join();
    snapshots.append(FDB->PerformFulltextSearch(QStringLiteral("zq"), false));

    // Word ID -> file, from the final list.
    QHash<QString, int> fileOfID;
    for (const QString& entry : FDB->GetWordListEntries()) {
        const qsizetype eq = entry.lastIndexOf(QLatin1Char('='));
        if (entry.startsWith(QStringLiteral("ZQ")))
            fileOfID.insert(entry.mid(eq + 1), entry.mid(2, 3).toInt());
    }
    ASSERT_EQ(fileOfID.size(), Files * 5);
    for (const QString& snapshot : std::as_const(snapshots)) {
        QHash<int, int> perFile;
        for (const QString& id : snapshot.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            ASSERT_TRUE(fileOfID.contains(id)) << id.toStdString();
            ++perFile[fileOfID.value(id)];
        }
        // Whole files, and the files indexed first.
        for (int f = 0; f < perFile.size(); ++f)
            EXPECT_EQ(perFile.value(f), 5) << "file " << f << " in " << snapshot.toStdString();
    }
    EXPECT_EQ(snapshots.last().split(QLatin1Char(',')).size(), Files * 5);
    for (const QString& snapshot : std::as_const(andSnapshots)) {
        const QStringList groups = snapshot.split(QLatin1Char('|'));
        if (snapshot != QStringLiteral("-1")) {
            ASSERT_EQ(groups.size(), 2) << snapshot.toStdString();
            // Two of a file's five words hold "EEE", seen in the same state as "ZQ".
            EXPECT_EQ(groups[1].split(QLatin1Char(',')).size() * 5, groups[0].split(QLatin1Char(',')).size() * 2);
        }
    }
}

TEST_F(WordIndexConcurrency, TheBackgroundLoadIsWaitedForAndRunsOnce) {
    IndexText(*FDB, QStringLiteral("m1"), QStringLiteral("Rathaus\nSchule\n"));
    FDB->SaveWordList();

    TDBData opened(QStringLiteral("1"), FDir.path(), &TestCipher());
    EXPECT_FALSE(opened.WordListLoaded()); // opening alone reads nothing
    opened.StartWordListLoad();
    // Searches from two threads right away wait for the load and see the whole list.
    QString fromThread;
    std::thread other([&] { fromThread = opened.PerformFulltextSearch(QStringLiteral("haus"), false); });
    const QString here = opened.PerformFulltextSearch(QStringLiteral("schul"), false);
    other.join();
    EXPECT_FALSE(here.isEmpty());
    EXPECT_FALSE(fromThread.isEmpty());
    EXPECT_TRUE(opened.WordListLoaded());

    // A word added after the load survives a second start (a second load would drop it: it is not saved).
    IndexText(opened, QStringLiteral("m2"), QStringLiteral("Sporthalle\n"));
    opened.StartWordListLoad();
    opened.WaitForWordListLoad();
    EXPECT_FALSE(opened.PerformFulltextSearch(QStringLiteral("sporth"), false).isEmpty());

    // Without a background load the first use loads the list; saving never writes an unloaded list.
    {
        TDBData lazy(QStringLiteral("1"), FDir.path(), &TestCipher());
        lazy.SaveWordList();
    }
    TDBData check(QStringLiteral("1"), FDir.path(), &TestCipher());
    EXPECT_EQ(check.GetWordListEntries().size(), 2);
}
