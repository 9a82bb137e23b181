// The posting blocks a fresh process searches: their layout checks, and a search from them (with the
// words of changed blocks from the table) equal to one from the mapping table through every kind of change,
// before and after the index run rebuilds them, and with damaged rows.
#include "WordIndexTestSupport.h"
#include "uWordPostingBlock.h"

#include <QRandomGenerator>

namespace {
// Object numbers of a block's 64 slots; slots not named are empty.
using TSlots = std::vector<std::pair<int, std::vector<quint32>>>;

QByteArray Block(const TSlots& ASlots) {
    std::vector<std::vector<quint32>> objects(static_cast<size_t>(PostingBlock::Words));
    for (const auto& [slot, numbers] : ASlots)
        objects[size_t(slot)] = numbers;
    return PostingBlock::Encode(objects);
}

std::vector<quint32> SlotObjects(const QByteArray& ABlock, int ASlot) {
    std::vector<quint32> numbers;
    PostingBlock::ForEachObject(ABlock, ASlot, [&](quint32 ANumber) { numbers.push_back(ANumber); });
    return numbers;
}

void PutNumber(QByteArray& ABlock, qsizetype AIndex, quint32 AValue) {
    qToLittleEndian(AValue, ABlock.data() + AIndex * 4);
}
} // namespace

TEST(PostingBlock, KeepsEachSlotsObjectsAscendingOnce) {
    const QByteArray block = Block({{0, {7, 3, 7}}, {5, {1}}, {63, {9, 2}}});
    ASSERT_TRUE(PostingBlock::Valid(block));
    EXPECT_EQ(block.size(), PostingBlock::HeaderBytes + qsizetype{5} * 4);
    EXPECT_EQ(SlotObjects(block, 0), (std::vector<quint32>{3, 7}));
    EXPECT_EQ(SlotObjects(block, 5), (std::vector<quint32>{1}));
    EXPECT_EQ(SlotObjects(block, 63), (std::vector<quint32>{2, 9}));
    EXPECT_TRUE(SlotObjects(block, 6).empty());
    EXPECT_EQ(PostingBlock::BlockOf(130) * PostingBlock::Words + PostingBlock::SlotOf(130), 130);
}

TEST(PostingBlock, RefusesABlobThatIsNotABlock) {
    const QByteArray good = Block({{0, {1, 2}}, {10, {3}}});
    struct TCase {
        const char* Name;
        QByteArray Bytes;
    };
    QByteArray shortened = good.left(PostingBlock::HeaderBytes - 4);
    QByteArray ragged = good + QByteArray(2, '\0');
    QByteArray firstNotZero = good;
    PutNumber(firstNotZero, 0, 1);
    QByteArray descending = good;
    PutNumber(descending, 5, 0); // slot 4 ends before it starts
    QByteArray countTooLarge = good;
    PutNumber(countTooLarge, PostingBlock::Words, 4);
    QByteArray truncatedObjects = good.left(good.size() - 4);
    const TCase cases[] = {{"empty", QByteArray()},
                           {"shorter than the offsets", shortened},
                           {"not whole numbers", ragged},
                           {"first offset not 0", firstNotZero},
                           {"offsets descending", descending},
                           {"count above the numbers stored", countTooLarge},
                           {"numbers missing", truncatedObjects}};
    for (const TCase& c : cases)
        EXPECT_FALSE(PostingBlock::Valid(c.Bytes)) << c.Name;
}

namespace {
// Words spread over several blocks (hundreds of word IDs), each containing one of a few syllables.
QStringList MakeVocabulary() {
    const QStringList stems = {"Rathaus",    "Schule",    "Sporthalle",   "Haushalt",   "Straße",  "Brücke",
                               "Müllabfuhr", "Feuerwehr", "Kindergarten", "Marktplatz", "Sitzung", "Ausschuss"};
    QStringList words;
    for (int i = 0; i < 360; ++i)
        words.append(stems[i % stems.size()] + QChar(u'a' + i / 26 % 26) + QChar(u'a' + i % 26));
    return words;
}
const QStringList Terms = {"haus", "SCHUL", "ße", "brü", "a", "er", "zzz", "haus ße", "feuer markt", "rathausaa"};
const QStringList AndTerms = {"haus, ße", "er, a", "rat, zzz", "schul, brü, feuer"};
const QString BlocksTag = QStringLiteral("WORDPOSTINGBLOCKS");
} // namespace

class WordPostingBlocks : public WordIndexTest {
protected:
    QString RandomWords() {
        QStringList words;
        for (int i = 0, n = 1 + int(FRandom.bounded(12)); i < n; ++i)
            words.append(FVocabulary[int(FRandom.bounded(FVocabulary.size()))]);
        return words.join(QLatin1Char(' '));
    }
    void IndexMeeting(int ANumber, bool AReplace = true) {
        const QString id = QStringLiteral("m%1").arg(ANumber);
        TMeeting m;
        m.FID = id;
        m.FName = QStringLiteral("Sitzung ") + id;
        m.FClientID = ANumber % 5 == 0 ? QStringLiteral("c2") : QStringLiteral("c1");
        m.FMeetingDate = DT(2021, 3, 1 + ANumber % 28);
        FDB->SaveMeeting(m);
        IndexObject(id, TObjectType::otMeeting, AReplace);
    }
    void IndexObject(const QString& AID, TObjectType AType, bool AReplace = true) {
        QByteArray plain = EncodeWindows1252(RandomWords());
        QBuffer buffer(&plain);
        buffer.open(QIODevice::ReadOnly);
        if (AReplace)
            FDB->ReplaceObjectWords(buffer, AID, AType);
        else
            FDB->AddWordsToWordList(buffer, AID, AType);
    }
    // Counts of every group, and each group's IDs in list order, as the search page sees them.
    QStringList ResultText(const QString& AWords, const QString& AClient) {
        const TFulltextSearchResult result = FDB->GetFulltextSearchResult(AWords, AClient);
        QStringList text;
        for (const TObjectType group : TFulltextSearchResult::Groups)
            text.append(QString::number(result.Count(group)));
        TMeetingList meetings;
        FDB->GetFulltextSearchSlice(meetings, result, 0, 1000);
        for (const TMeeting& m : meetings)
            text.append(m.FID);
        TNoteList notes;
        FDB->GetFulltextSearchSlice(notes, result, 0, 1000);
        for (const TNote& n : notes)
            text.append(n.FID);
        TAgendaItemDocumentList documents;
        FDB->GetFulltextSearchSlice(documents, result, 0, 1000);
        for (const TAgendaItemDocument& d : documents)
            text.append(d.FID);
        return text;
    }
    qint64 Blocks(bool AStale) {
        return Count(QStringLiteral("select count(*) from wordpostingblock where (stale <> 0) = :stale"), {AStale});
    }
    // Every term, OR and AND, for both clients and all: from the blocks, and from the table alone (the
    // blocks switched off as in a database they were never built for).
    void ExpectSameAsTable(const char* AStep) {
        ASSERT_EQ(FDB->GetMetaFieldValue(BlocksTag, QString()), QStringLiteral("1")) << AStep;
        for (const bool isAnd : {false, true})
            for (const QString& term : isAnd ? AndTerms : Terms) {
                const QString words = FDB->PerformFulltextSearch(term, isAnd);
                for (const QString& client : {QStringLiteral("c1"), QStringLiteral("c2"), QString()}) {
                    const QStringList blocks = ResultText(words, client);
                    FDB->ExecuteSQL(QStringLiteral("delete from meta where tag = :tag"), {BlocksTag});
                    const QStringList table = ResultText(words, client);
                    FDB->SetMetaFieldValue(BlocksTag, QStringLiteral("1"));
                    EXPECT_EQ(blocks, table)
                        << AStep << ": " << term.toStdString() << " for '" << client.toStdString() << "'";
                }
            }
    }

    QRandomGenerator FRandom{20261214};
    QStringList FVocabulary = MakeVocabulary();
};

TEST_F(WordPostingBlocks, ASearchFromTheBlocksEqualsTheTableThroughEveryKindOfChange) {
    for (int i = 0; i < 40; ++i)
        IndexMeeting(i);
    for (int i = 0; i < 10; ++i) {
        FDB->SaveNote(TNote::Create(QStringLiteral("n%1").arg(i), QStringLiteral("Notiz"), QStringLiteral("m1"),
                                    TObjectType::otMeeting, QStringLiteral("c1"), DT(2021, 1, 1), DT(2021, 1, 1),
                                    QString(), false));
        IndexObject(QStringLiteral("n%1").arg(i), TObjectType::otNote);
    }
    // Mappings without a row, and of a type that is no group.
    IndexObject(QStringLiteral("gone"), TObjectType::otMeeting);
    IndexObject(QStringLiteral("f1"), TObjectType::otUserFolder);
    // A database from before the blocks: the search reads the table; the index run builds them.
    EXPECT_EQ(FDB->GetMetaFieldValue(BlocksTag, QString()), QString());
    const QString all = FDB->PerformFulltextSearch(QStringLiteral("a"), false);
    const QStringList before = ResultText(all, QString());
    ASSERT_TRUE(RunBuilder());
    EXPECT_EQ(ResultText(all, QString()), before);
    EXPECT_GE(Blocks(false), 5); // the word IDs span several blocks
    EXPECT_EQ(Blocks(true), 0);
    ExpectSameAsTable("built");

    for (int i = 0; i < 40; i += 3) // new words for some objects, more words for others
        IndexMeeting(i, i % 2 == 0);
    FDB->SaveWordObjectMapping(QStringLiteral("m1"), TObjectType::otMeeting,
                               {FDB->GetWordListEntries().first().section(QLatin1Char('='), 1)});
    EXPECT_GT(Blocks(true), 0);
    ExpectSameAsTable("indexed again, blocks stale");
    FDB->RefreshPostingBlocks();
    EXPECT_EQ(Blocks(true), 0);
    ExpectSameAsTable("indexed again, refreshed");

    FDB->DeleteMeeting(QStringLiteral("m2"), false);
    FDB->DeleteNote(QStringLiteral("n3"));
    FDB->ExecuteSQL(QStringLiteral("delete from meeting where id = 'm4'")); // a row gone behind the index
    FDB->CleanupWordList();
    EXPECT_GT(Blocks(true), 0);
    ExpectSameAsTable("deleted and cleaned up");
    ASSERT_TRUE(RunBuilder());
    EXPECT_EQ(Blocks(true), 0);
    ExpectSameAsTable("deleted, refreshed by the index run");

    FDB->BeginWordBatch();
    for (int i = 40; i < 60; ++i) // new words: new word IDs, new blocks
        IndexMeeting(i);
    FDB->EndWordBatch();
    ExpectSameAsTable("batch committed");
    FDB->RefreshPostingBlocks();
    ExpectSameAsTable("batch refreshed");

    FDB->DeleteAllDataWithoutUserData();
    ExpectSameAsTable("server data deleted");
    FDB->RefreshPostingBlocks();
    EXPECT_EQ(Blocks(true), 0);
    ExpectSameAsTable("server data deleted, refreshed");
    // Only the notes' and the folder's words are left: emptied blocks went.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from wordpostingblock")),
              Count(QStringLiteral("select count(distinct wordid >> 6) from wordobjectmapping")));
}

TEST_F(WordPostingBlocks, ARefreshThatFailsLeavesTheBlocksAsTheyWere) {
    for (int i = 0; i < 20; ++i)
        IndexMeeting(i);
    FDB->RefreshPostingBlocks();
    IndexMeeting(3);
    const qint64 stale = Blocks(true);
    ASSERT_GT(stale, 0);
    FDB->ExecuteSQL(QStringLiteral("create temp trigger failblock before update on wordpostingblock "
                                   "begin select raise(abort, 'refused'); end"));
    FDB->ExecuteSQL(QStringLiteral("create temp trigger failblockinsert before insert on wordpostingblock "
                                   "begin select raise(abort, 'refused'); end"));
    EXPECT_THROW(FDB->RefreshPostingBlocks(), EDatabaseError);
    EXPECT_EQ(Blocks(true), stale);
    FDB->ExecuteSQL(QStringLiteral("drop trigger failblock"));
    FDB->ExecuteSQL(QStringLiteral("drop trigger failblockinsert"));
    ExpectSameAsTable("after the failed refresh");
    FDB->RefreshPostingBlocks();
    EXPECT_EQ(Blocks(true), 0);
}

TEST_F(WordPostingBlocks, DamagedRowsAreReadFromTheTable) {
    for (int i = 0; i < 30; ++i)
        IndexMeeting(i);
    FDB->RefreshPostingBlocks();
    // A block that is no block: its words come from the table.
    FDB->ExecuteSQL(QStringLiteral("update wordpostingblock set objects = x'0102' "
                                   "where block = (select min(block) from wordpostingblock)"));
    ExpectSameAsTable("a damaged block");
    // An object number without its dictionary row: the whole search reads the table.
    FDB->RefreshPostingBlocks();
    FDB->ExecuteSQL(QStringLiteral("delete from wordpostingobject where number = 0"));
    ExpectSameAsTable("a dictionary row missing");
    // A trigger lost (the table made again): changes go unmarked, so the blocks are not used; the next
    // refresh builds them all anew, with the trigger.
    FDB->ExecuteSQL(QStringLiteral("drop trigger wordobjectmapping_block_delete"));
    FDB->DeleteWordObjectMapping(QStringLiteral("m7"), TObjectType::otMeeting); // the meeting stays
    ExpectSameAsTable("a trigger missing");
    FDB->RefreshPostingBlocks();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from sqlite_master where name = 'wordobjectmapping_block_delete'")),
              1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from wordpostingobject where number = 0")), 1);
    ExpectSameAsTable("built anew");
}
