// The mappings in memory: a search counted from them equals one counted from the mapping table (a second
// connection that never loads them) through every kind of change, and they are dropped when they cannot
// follow. Run under ThreadSanitizer too (build-tsan).
#include "WordIndexTestSupport.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <atomic>
#include <thread>

namespace {
const QStringList Vocabulary = {"Rathaus", "Schule",     "Sporthalle",    "Haushalt",     "Haushaltsplan", "Straße",
                                "Brücke",  "Müllabfuhr", "Feuerwehr",     "Kindergarten", "Bürgermeister", "Marktplatz",
                                "Sitzung", "Ausschuss",  "Bebauungsplan", "Grünfläche"};
const QStringList Terms = {"haus", "SCHUL", "ße", "brü", "plan", "a", "er", "zzz", "haus ße", "feuer markt"};
const QStringList AndTerms = {"haus, plan", "er, ße", "rat, zzz", "a, e, i"};

void IndexText(TDBData& ADB, const QString& AObjectID, TObjectType AType, const QString& AText, bool AReplace) {
    QByteArray plain = EncodeWindows1252(AText);
    QBuffer buffer(&plain);
    buffer.open(QIODevice::ReadOnly);
    if (AReplace)
        ADB.ReplaceObjectWords(buffer, AObjectID, AType);
    else
        ADB.AddWordsToWordList(buffer, AObjectID, AType);
}

// The counts of every group and the order of each group's IDs, as the search page sees them.
QStringList ResultText(TDBData& ADB, const QString& AWords, const QString& AClient) {
    const TFulltextSearchResult result = ADB.GetFulltextSearchResult(AWords, AClient);
    QStringList text;
    for (const TObjectType group : TFulltextSearchResult::Groups)
        text.append(QString::number(result.Count(group)));
    TMeetingList meetings;
    ADB.GetFulltextSearchSlice(meetings, result, 0, 1000);
    for (const TMeeting& m : meetings)
        text.append(m.FID);
    TNoteList notes;
    ADB.GetFulltextSearchSlice(notes, result, 0, 1000);
    for (const TNote& n : notes)
        text.append(n.FID);
    return text;
}
} // namespace

class WordIndexMemory : public WordIndexTest {
protected:
    void SetUp() override {
        WordIndexTest::SetUp();
        FPlain = std::make_unique<TDBData>(QStringLiteral("1"), FDir.path(), &TestCipher());
    }
    QString RandomWords() {
        QStringList words;
        for (int i = 0, n = 1 + int(FRandom.bounded(5)); i < n; ++i)
            words.append(Vocabulary[int(FRandom.bounded(Vocabulary.size()))]);
        return words.join(QLatin1Char('\n'));
    }
    void SaveMeeting(const QString& AID, int ADay, const QString& AClient) {
        TMeeting m;
        m.FID = AID;
        m.FName = QStringLiteral("Sitzung ") + AID;
        m.FClientID = AClient;
        m.FMeetingDate = DT(2021, 3, ADay);
        FDB->SaveMeeting(m);
    }
    void SaveNote(const QString& AID) {
        FDB->SaveNote(TNote::Create(AID, QStringLiteral("Notiz"), QStringLiteral("m1"), TObjectType::otMeeting,
                                    QStringLiteral("c1"), DT(2021, 1, 1), DT(2021, 1, 1), QString(), false));
    }
    // Every term, OR and AND, for both clients and all: from memory here, from the table on FPlain.
    void ExpectSameResults(const char* AStep) {
        for (const bool isAnd : {false, true})
            for (const QString& term : isAnd ? AndTerms : Terms) {
                const QString words = FDB->PerformFulltextSearch(term, isAnd);
                for (const QString& client : {QStringLiteral("c1"), QStringLiteral("c2"), QString()})
                    EXPECT_EQ(ResultText(*FDB, words, client), ResultText(*FPlain, words, client))
                        << AStep << ": " << term.toStdString() << " for '" << client.toStdString() << "'";
            }
        EXPECT_FALSE(FPlain->SearchPostingsLoaded());
    }
    void LoadPostings() {
        FDB->StartWordListLoad();
        FDB->WaitForWordListLoad();
        ASSERT_TRUE(FDB->SearchPostingsLoaded());
    }

    QRandomGenerator FRandom{20261213};
    std::unique_ptr<TDBData> FPlain;
};

TEST_F(WordIndexMemory, CountsAndOrdersEqualTheTableThroughEveryKindOfChange) {
    for (int i = 0; i < 40; ++i) {
        SaveMeeting(QStringLiteral("m%1").arg(i), 1 + i % 28, i % 5 == 0 ? QStringLiteral("c2") : QStringLiteral("c1"));
        IndexText(*FDB, QStringLiteral("m%1").arg(i), TObjectType::otMeeting, RandomWords(), true);
    }
    for (int i = 0; i < 10; ++i) {
        SaveNote(QStringLiteral("n%1").arg(i));
        IndexText(*FDB, QStringLiteral("n%1").arg(i), TObjectType::otNote, RandomWords(), true);
    }
    // Mappings without a row, and of a type that is no group.
    IndexText(*FDB, QStringLiteral("gone"), TObjectType::otMeeting, QStringLiteral("Rathaus"), true);
    IndexText(*FDB, QStringLiteral("f1"), TObjectType::otUserFolder, QStringLiteral("Rathaus"), true);
    LoadPostings();
    ExpectSameResults("loaded");

    for (int i = 0; i < 40; i += 3) // new words for some objects, more words for others
        IndexText(*FDB, QStringLiteral("m%1").arg(i), TObjectType::otMeeting, RandomWords(), i % 2 == 0);
    ExpectSameResults("indexed again");
    FDB->SaveWordObjectMapping(QStringLiteral("m1"), TObjectType::otMeeting,
                               {FDB->GetWordListEntries().first().section(QLatin1Char('='), 1)});
    ExpectSameResults("mapping saved");

    FDB->DeleteMeeting(QStringLiteral("m2"), false);
    FDB->DeleteNote(QStringLiteral("n3"));
    FDB->ExecuteSQL(QStringLiteral("delete from meeting where id = 'm4'")); // a row gone behind the index
    ExpectSameResults("deleted");
    FDB->CleanupWordList();
    SaveMeeting(QStringLiteral("m4"), 3, QStringLiteral("c1")); // back, without its mappings
    ExpectSameResults("cleaned up");

    FDB->BeginWordBatch();
    for (int i = 40; i < 60; ++i) {
        SaveMeeting(QStringLiteral("m%1").arg(i), 1 + i % 28, QStringLiteral("c1"));
        IndexText(*FDB, QStringLiteral("m%1").arg(i), TObjectType::otMeeting, RandomWords(), true);
    }
    FDB->EndWordBatch();
    ExpectSameResults("batch committed");

    FDB->DeleteAllDataWithoutUserData();
    ExpectSameResults("server data deleted");
    EXPECT_TRUE(FDB->SearchPostingsLoaded()); // followed every change without a new load
}

TEST_F(WordIndexMemory, AChangeByAnotherConnectionDropsThemAndASearchLoadsThemAgain) {
    for (int i = 0; i < 10; ++i) {
        SaveMeeting(QStringLiteral("m%1").arg(i), 1 + i, QStringLiteral("c1"));
        IndexText(*FDB, QStringLiteral("m%1").arg(i), TObjectType::otMeeting, RandomWords(), true);
    }
    LoadPostings();
    // Another program indexes a meeting: this connection's memory does not know it.
    IndexText(*FPlain, QStringLiteral("m0"), TObjectType::otMeeting, QStringLiteral("Zwölfender"), true);
    const QString words = FPlain->PerformFulltextSearch(QStringLiteral("zwölf"), false);
    ASSERT_FALSE(words.isEmpty());
    EXPECT_EQ(FDB->GetFulltextSearchResult(words, QStringLiteral("c1")).Count(TObjectType::otMeeting), 1);
    FDB->WaitForWordListLoad(); // the load that search started
    EXPECT_TRUE(FDB->SearchPostingsLoaded());
    EXPECT_EQ(ResultText(*FDB, words, QStringLiteral("c1")), ResultText(*FPlain, words, QStringLiteral("c1")));

    // A rolled-back transaction takes back changes they followed: they are dropped, and loaded again.
    FDB->ExecuteSQL(QStringLiteral("begin"));
    FDB->DeleteWordObjectMapping(QStringLiteral("m0"), TObjectType::otMeeting);
    FDB->ExecuteSQL(QStringLiteral("rollback"));
    EXPECT_FALSE(FDB->SearchPostingsLoaded());
    EXPECT_EQ(ResultText(*FDB, words, QStringLiteral("c1")), ResultText(*FPlain, words, QStringLiteral("c1")));
    FDB->WaitForWordListLoad();
    EXPECT_TRUE(FDB->SearchPostingsLoaded());

    // Dropped until the next start.
    FDB->DropSearchData();
    EXPECT_FALSE(FDB->SearchPostingsLoaded());
    FDB->GetFulltextSearchResult(words, QString());
    FDB->WaitForWordListLoad();
    EXPECT_FALSE(FDB->SearchPostingsLoaded()); // nobody asked for them
}

TEST_F(WordIndexMemory, ASearchBesideAnIndexingRunAndALoadCountsWholeFiles) {
    constexpr int Files = 40;
    for (int f = 0; f < Files; ++f)
        SaveMeeting(QStringLiteral("o%1").arg(f), 1 + f % 28, QStringLiteral("c1"));
    IndexText(*FDB, QStringLiteral("o0"), TObjectType::otMeeting, QStringLiteral("Rathaus"), true);
    FDB->StartWordListLoad(); // the load races with the writer
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int f = 0; f < Files; ++f)
            IndexText(*FDB, QStringLiteral("o%1").arg(f), TObjectType::otMeeting,
                      QStringLiteral("Zq%1a\nZq%1b\nZq%1c\n").arg(f, 3, 10, QLatin1Char('0')), true);
        done = true;
    });
    int searches = 0;
    while (!done || searches == 0) {
        const QString words = FDB->PerformFulltextSearch(QStringLiteral("zq"), false);
        const qsizetype ids = words.isEmpty() ? 0 : words.split(QLatin1Char(',')).size();
        // Three words per file, each file's object counted once: whole files or none.
        ASSERT_EQ(ids % 3, 0) << words.toStdString();
        EXPECT_EQ(FDB->GetFulltextSearchResult(words, QStringLiteral("c1")).Count(TObjectType::otMeeting), ids / 3);
        ++searches;
    }
    writer.join();
    FDB->WaitForWordListLoad();
    FDB->GetFulltextSearchResult(QStringLiteral("1"), QString()); // starts a new load when the first lost the race
    FDB->WaitForWordListLoad();
    EXPECT_TRUE(FDB->SearchPostingsLoaded());
    const QString words = FDB->PerformFulltextSearch(QStringLiteral("zq"), false);
    EXPECT_EQ(ResultText(*FDB, words, QStringLiteral("c1")), ResultText(*FPlain, words, QStringLiteral("c1")));
    EXPECT_EQ(FDB->GetFulltextSearchResult(words, QStringLiteral("c1")).Count(TObjectType::otMeeting), Files);
}

TEST_F(WordIndexMemory, AFailedInsertStoresNoneOfItsRowsAndTheNextInsertWorks) {
    for (int i = 0; i < 4; ++i) {
        SaveMeeting(QStringLiteral("m%1").arg(i), 1 + i, QStringLiteral("c1"));
        IndexText(*FDB, QStringLiteral("m%1").arg(i), TObjectType::otMeeting, RandomWords(), true);
    }
    LoadPostings();
    // The second mapping row of one object fails, after the first went in: both ways mappings are inserted,
    // outside a batch and inside.
    FDB->ExecuteSQL(QStringLiteral("create temp trigger failmapping before insert on wordobjectmapping "
                                   "when new.objectid = 'bad' and exists (select 1 from wordobjectmapping "
                                   "where objectid = 'bad') begin select raise(abort, 'refused'); end"));
    const QString oneWord = FDB->GetWordListEntries().first().section(QLatin1Char('='), 1);
    EXPECT_THROW(FDB->SaveWordObjectMapping(QStringLiteral("bad"), TObjectType::otMeeting, {oneWord, oneWord}),
                 EDatabaseError);
    EXPECT_TRUE(MappedIDs(QStringLiteral("bad"), TObjectType::otMeeting).isEmpty());
    ExpectSameResults("a failed mapping save");
    const auto wordsOf = [](const QStringList& AEntries) {
        QSet<QString> words;
        for (const QString& entry : AEntries)
            words.insert(entry.left(entry.lastIndexOf(QLatin1Char('='))));
        return words;
    };
    const QSet<QString> before = wordsOf(FDB->GetWordListEntries());
    // The failed statement rolled back, which drops the mappings in memory; the search above started their
    // reload, which gives up once the batch has begun. Loaded again first, so the check below is the batch's.
    LoadPostings();
    FDB->BeginWordBatch();
    IndexText(*FDB, QStringLiteral("m1"), TObjectType::otMeeting, QStringLiteral("Zwölfender\nRathaus"), true);
    EXPECT_THROW(
        IndexText(*FDB, QStringLiteral("bad"), TObjectType::otMeeting, QStringLiteral("Neuwort\nRathaus"), true),
        EDatabaseError);
    // The same statement, right after the failure, in the same transaction.
    IndexText(*FDB, QStringLiteral("m2"), TObjectType::otMeeting, QStringLiteral("Zwölfender\nSchule"), true);
    FDB->EndWordBatch();
    EXPECT_TRUE(MappedIDs(QStringLiteral("bad"), TObjectType::otMeeting).isEmpty());
    EXPECT_EQ(MappedIDs(QStringLiteral("m1"), TObjectType::otMeeting).size(), 2);
    EXPECT_EQ(MappedIDs(QStringLiteral("m2"), TObjectType::otMeeting).size(), 2);
    // The failed file's new word did not enter the list; the others' did.
    const QSet<QString> added{QStringLiteral("ZWÖLFENDER"), QStringLiteral("RATHAUS"), QStringLiteral("SCHULE")};
    EXPECT_EQ(wordsOf(FDB->GetWordListEntries()), before + added);
    EXPECT_TRUE(FDB->SearchPostingsLoaded()); // nothing they could not follow
    ExpectSameResults("a failed file in a batch");
}
