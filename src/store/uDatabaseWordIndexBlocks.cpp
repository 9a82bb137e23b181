// The posting blocks: the word-object mappings in blobs of 64 word IDs, which a fresh process reads instead
// of one row per mapping (uWordPostingBlock.h). The mapping table stays the truth: triggers mark a block
// stale in the same transaction as any change of its words' mappings (by this program, an older one or
// a migration), a search reads the words of stale blocks from the table, and RefreshPostingBlocks
// rebuilds them after an index run.
#include "uDatabase.h"
#include "uDatabaseHelpers.h"
#include "uUnmappedReads.h"
#include "uWordPostingBlock.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {
// Set (to "1") in the transaction that created the tables and triggers and built every block: from then
// on each change of the mapping table leaves its block stale or creates a stale one.
const QString BlocksTag = QStringLiteral("WORDPOSTINGBLOCKS");

const QString Schema[] = {
    QStringLiteral("CREATE TABLE IF NOT EXISTS wordpostingblock(block INTEGER PRIMARY KEY, objects BLOB NOT NULL, "
                   "stale INTEGER NOT NULL)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS wordpostingobject(number INTEGER PRIMARY KEY, "
                   "objecttype INTEGER NOT NULL, objectid TEXT NOT NULL)"),
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS wordobjectmapping_block_insert AFTER INSERT ON wordobjectmapping "
                   "BEGIN INSERT INTO wordpostingblock(block, objects, stale) VALUES (NEW.wordid >> 6, x'', 1) "
                   "ON CONFLICT(block) DO UPDATE SET stale = 1 WHERE stale = 0; END"),
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS wordobjectmapping_block_delete AFTER DELETE ON wordobjectmapping "
                   "BEGIN UPDATE wordpostingblock SET stale = 1 WHERE block = OLD.wordid >> 6 AND stale = 0; END"),
    QStringLiteral("CREATE TRIGGER IF NOT EXISTS wordobjectmapping_block_update AFTER UPDATE ON wordobjectmapping "
                   "BEGIN UPDATE wordpostingblock SET stale = 1 WHERE block = OLD.wordid >> 6 AND stale = 0; "
                   "INSERT INTO wordpostingblock(block, objects, stale) VALUES (NEW.wordid >> 6, x'', 1) "
                   "ON CONFLICT(block) DO UPDATE SET stale = 1 WHERE stale = 0; END"),
};
static_assert(PostingBlock::WordBits == 6, "the triggers shift by the block's word bits");

// Whether the blocks were built and the triggers that keep them honest are all there (a table dropped and made
// again would have lost them): otherwise they are built anew and the search reads the table until then.
bool BlocksUsable(TDBData& ADB) {
    if (ADB.GetMetaFieldValue(BlocksTag, QString()) != QLatin1String("1"))
        return false;
    qint64 triggers = 0;
    ADB.Query(QStringLiteral("select count(*) from sqlite_master where type = 'trigger' and tbl_name = "
                             "'wordobjectmapping' and name in ('wordobjectmapping_block_insert', "
                             "'wordobjectmapping_block_delete', 'wordobjectmapping_block_update')"),
              {}, [&](const TSQLiteRow& r) { triggers = r.Int(0); });
    return triggers == 3;
}

std::string ObjectKey(int AType, std::string_view AID) {
    std::string key(reinterpret_cast<const char*>(&AType), sizeof AType);
    key.append(AID);
    return key;
}

// The objects of the mappings being turned into blocks: (type, ID) -> dictionary number, new ones stored.
class TDictionary {
public:
    explicit TDictionary(TDBData& ADB) : FDB(ADB) {
        ADB.Query(QStringLiteral("select number, objecttype, objectid from wordpostingobject"), {},
                  [&](const TSQLiteRow& r) {
                      const QByteArrayView id = r.Utf8(2);
                      FNumbers.emplace(ObjectKey(int(r.Int(1)), {id.data(), size_t(id.size())}), quint32(r.Int(0)));
                      FNext = std::max<qint64>(FNext, r.Int(0) + 1);
                  });
    }
    quint32 Number(int AType, QByteArrayView AID) {
        const auto [it, added] = FNumbers.emplace(ObjectKey(AType, {AID.data(), size_t(AID.size())}), quint32(FNext));
        if (added) {
            if (FNext > qint64(0xFFFFFFFEu))
                throw Exception(QStringLiteral("Zu viele Objekte im Wortindex"));
            FDB.ExecuteSQL(QStringLiteral("insert into wordpostingobject(number, objecttype, objectid) "
                                          "values(:number, :type, :id)"),
                           {FNext, AType, QString::fromUtf8(AID)});
            ++FNext;
        }
        return it->second;
    }

private:
    TDBData& FDB;
    std::unordered_map<std::string, quint32> FNumbers;
    qint64 FNext = 0;
};

// One block's mappings while they are read in word order.
struct TBlockBuilder {
    qint64 Block = 0;
    std::vector<std::vector<quint32>> Objects;
    bool Empty = true;

    void Add(TDictionary& ADictionary, qint64 AWordID, int AType, QByteArrayView AID) {
        Objects.resize(size_t(PostingBlock::Words));
        Objects[size_t(PostingBlock::SlotOf(AWordID))].push_back(ADictionary.Number(AType, AID));
        Empty = false;
    }
    void Write(TDBData& ADB) {
        if (Empty)
            ADB.ExecuteSQL(QStringLiteral("delete from wordpostingblock where block = :block"), {Block});
        else
            ADB.ExecuteSQL(QStringLiteral("insert or replace into wordpostingblock(block, objects, stale) "
                                          "values(:block, :objects, 0)"),
                           {Block, PostingBlock::Encode(Objects)});
        Objects.clear();
        Empty = true;
    }
};

// Object numbers as bits.
using TBits = std::vector<quint64>;
void SetBit(TBits& ABits, quint32 ANumber) {
    if (ABits.size() <= ANumber / 64)
        ABits.resize(ANumber / 64 + 1, 0);
    ABits[ANumber / 64] |= quint64(1) << (ANumber % 64);
}
size_t BitCount(const TBits& ABits) {
    size_t count = 0;
    for (const quint64 word : ABits)
        count += size_t(__builtin_popcountll(word));
    return count;
}

// Objects as (type, ID) in one buffer.
struct TObjects {
    struct TEntry {
        int Type;
        size_t Offset, Length;
    };
    std::string Bytes;
    std::vector<TEntry> Entries;
    void Add(int AType, QByteArrayView AID) {
        Entries.push_back({AType, Bytes.size(), size_t(AID.size())});
        Bytes.append(AID.data(), size_t(AID.size()));
    }
    std::string_view ID(const TEntry& AEntry) const { return {Bytes.data() + AEntry.Offset, AEntry.Length}; }
};
} // namespace

void TDBData::RefreshPostingBlocks() {
    QMutexLocker statements(&FCritSectionSQL);
    const bool built = BlocksUsable(*this);
    std::vector<qint64> stale;
    if (built) {
        Query(QStringLiteral("select block from wordpostingblock where stale <> 0 order by block"), {},
              [&](const TSQLiteRow& r) { stale.push_back(r.Int(0)); });
        if (stale.empty())
            return;
    }
    ExecuteSQL(QStringLiteral("savepoint postingblocks"));
    try {
        if (!built) {
            for (const QString& statement : Schema)
                ExecuteSQL(statement);
            ExecuteSQL(QStringLiteral("delete from wordpostingblock"));
            ExecuteSQL(QStringLiteral("delete from wordpostingobject"));
        }
        TDictionary dictionary(*this);
        TBlockBuilder block;
        const auto addRow = [&](const TSQLiteRow& r) {
            const qint64 word = r.Int(0);
            if (PostingBlock::BlockOf(word) != block.Block) {
                if (!block.Empty)
                    block.Write(*this);
                block.Block = PostingBlock::BlockOf(word);
            }
            block.Add(dictionary, word, int(r.Int(1)), r.Utf8(2));
        };
        if (!built) {
            // One pass in word order over the covering index (not through the file's memory map: the
            // pages would stay counted in this process).
            const TUnmappedReads unmapped(*this);
            Query(QStringLiteral("select wordid, objecttype, objectid from wordobjectmapping order by wordid"), {},
                  addRow);
            if (!block.Empty)
                block.Write(*this);
            SetMetaFieldValue(BlocksTag, QStringLiteral("1"));
        } else {
            for (const qint64 b : stale) {
                block.Block = b;
                Query(QStringLiteral("select wordid, objecttype, objectid from wordobjectmapping "
                                     "where wordid between :first and :last"),
                      {b * PostingBlock::Words, b * PostingBlock::Words + PostingBlock::Words - 1}, addRow);
                block.Write(*this); // an emptied block goes
            }
        }
        ExecuteSQL(QStringLiteral("release postingblocks"));
    } catch (...) {
        try {
            ExecuteSQL(QStringLiteral("rollback to postingblocks"));
            ExecuteSQL(QStringLiteral("release postingblocks"));
        } catch (const std::exception&) {
            // The original error is the one to report.
        }
        throw;
    }
}

bool TDBData::ForEachBlockMatch(const std::vector<std::vector<qint64>>& AGroups,
                                const std::function<void(int AType, std::string_view AObjectID)>& ACall) {
    QMutexLocker statements(&FCritSectionSQL);
    if (AGroups.empty() || !BlocksUsable(*this))
        return false;
    // Per group: the objects of its words in current blocks, and its words whose block is stale (or
    // damaged), to be read from the table.
    std::vector<TBits> bits(AGroups.size());
    std::vector<std::vector<qint64>> staleWords(AGroups.size());
    for (size_t g = 0; g < AGroups.size(); ++g) {
        const std::vector<qint64>& words = AGroups[g];
        std::vector<qint64> blocks;
        for (const qint64 word : words)
            if (blocks.empty() || blocks.back() != PostingBlock::BlockOf(word))
                blocks.push_back(PostingBlock::BlockOf(word));
        const auto onBlock = [&](const TSQLiteRow& r) {
            const qint64 b = r.Int(0);
            const qint64 first = b * PostingBlock::Words;
            auto word = std::lower_bound(words.begin(), words.end(), first);
            const auto end = std::lower_bound(word, words.end(), first + PostingBlock::Words);
            if (word == end)
                return; // a block of the range that holds none of the words
            const QByteArrayView objects = r.Blob(1);
            if (r.Int(2) != 0 || !PostingBlock::Valid(objects)) {
                staleWords[g].insert(staleWords[g].end(), word, end);
                return;
            }
            for (; word != end; ++word)
                PostingBlock::ForEachObject(objects, PostingBlock::SlotOf(*word),
                                            [&](quint32 ANumber) { SetBit(bits[g], ANumber); });
        };
        // Most blocks of their range (a broad fragment): one pass over the range; else a seek per block.
        if (blocks.size() * 4 >= size_t(blocks.back() - blocks.front() + 1))
            Query(QStringLiteral("select block, objects, stale from wordpostingblock where block between :first "
                                 "and :last"),
                  {blocks.front(), blocks.back()}, onBlock);
        else
            Query(QStringLiteral("select b.block, b.objects, b.stale from json_each(:blocks) j "
                                 "join wordpostingblock b on b.block = j.value"),
                  {DatabaseHelpers::JsonNumberArray(blocks)}, onBlock);
    }
    // Dictionary numbers to objects; false when a number has no row.
    const auto resolve = [&](const TBits& ABits, TObjects& AObjects) {
        const size_t count = BitCount(ABits);
        if (count == 0)
            return true;
        const auto onObject = [&](const TSQLiteRow& r) {
            const qint64 number = r.Int(0);
            if (number >= 0 && size_t(number) / 64 < ABits.size() &&
                (ABits[size_t(number) / 64] >> (number % 64) & 1) != 0)
                AObjects.Add(int(r.Int(1)), r.Utf8(2));
        };
        if (count * 16 >= ABits.size() * 64) {
            Query(QStringLiteral("select number, objecttype, objectid from wordpostingobject where number < :end"),
                  {qint64(ABits.size()) * 64}, onObject);
        } else {
            std::vector<qint64> numbers;
            numbers.reserve(count);
            for (size_t w = 0; w < ABits.size(); ++w)
                for (quint64 word = ABits[w]; word != 0; word &= word - 1)
                    numbers.push_back(qint64(w * 64 + size_t(__builtin_ctzll(word))));
            Query(QStringLiteral("select o.number, o.objecttype, o.objectid from json_each(:numbers) j "
                                 "join wordpostingobject o on o.number = j.value"),
                  {DatabaseHelpers::JsonNumberArray(numbers)}, onObject);
        }
        return AObjects.Entries.size() == count;
    };
    const bool anyStale =
        std::any_of(staleWords.begin(), staleWords.end(), [](const auto& AWords) { return !AWords.empty(); });
    TObjects result;
    if (!anyStale) {
        // The common case: intersected as numbers, only the result resolved.
        TBits& all = bits[0];
        for (size_t g = 1; g < bits.size(); ++g) {
            all.resize(std::min(all.size(), bits[g].size()));
            for (size_t w = 0; w < all.size(); ++w)
                all[w] &= bits[g][w];
        }
        if (!resolve(all, result))
            return false;
    } else {
        // Blocks changed since the last refresh: each group as a set of objects, intersected.
        std::unordered_set<std::string> matched;
        for (size_t g = 0; g < AGroups.size(); ++g) {
            TObjects objects;
            if (!resolve(bits[g], objects))
                return false;
            if (!staleWords[g].empty())
                Query(QStringLiteral("select m.objecttype, m.objectid from json_each(:ids) w "
                                     "join wordobjectmapping m on m.wordid = w.value"),
                      {DatabaseHelpers::JsonNumberArray(staleWords[g])},
                      [&](const TSQLiteRow& r) { objects.Add(int(r.Int(0)), r.Utf8(1)); });
            std::unordered_set<std::string> found;
            for (const TObjects::TEntry& e : objects.Entries) {
                std::string key = ObjectKey(e.Type, objects.ID(e));
                if (g == 0 || matched.count(key) != 0)
                    found.insert(std::move(key));
            }
            matched = std::move(found);
        }
        for (const std::string& key : matched) {
            int type = 0;
            std::memcpy(&type, key.data(), sizeof type);
            result.Add(type, QByteArrayView(key.data() + sizeof type, qsizetype(key.size() - sizeof type)));
        }
    }
    for (const TObjects::TEntry& e : result.Entries)
        ACall(e.Type, result.ID(e));
    return true;
}
