// The mappings in memory against a plain model (word -> set of objects) through random loads, additions,
// removals and merges of the added words into the block.
#include "uWordPostings.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {
using TObjectKey = std::pair<int, std::string>;
using TModel = std::map<qint64, std::set<TObjectKey>>;

// Collect marks the objects of all the given words in one bit set, and ForEach reports each marked
// object as its type and ID. The call count must equal the set size, or some object was reported
// twice.
std::set<TObjectKey> Collected(const TWordPostings& APostings, const std::vector<qint64>& AWords) {
    TWordPostings::TObjectBits bits;
    APostings.Collect(AWords, bits);
    std::set<TObjectKey> objects;
    size_t calls = 0;
    APostings.ForEach(bits, [&](int AType, std::string_view AID) {
        objects.insert({AType, std::string(AID)});
        ++calls;
    });
    EXPECT_EQ(calls, objects.size()) << "an object twice";
    return objects;
}

// The model's answer is the union of each word's object set. Words the model lacks add nothing.
std::set<TObjectKey> Expected(const TModel& AModel, const std::vector<qint64>& AWords) {
    std::set<TObjectKey> objects;
    for (const qint64 word : AWords)
        if (const auto it = AModel.find(word); it != AModel.end())
            objects.insert(it->second.begin(), it->second.end());
    return objects;
}

// Erases the object from every word's set but keeps the emptied sets, which Expected treats like
// absent words.
void RemoveObject(TModel& AModel, const TObjectKey& AKey) {
    for (auto& [word, objects] : AModel)
        objects.erase(AKey);
}
} // namespace

TEST(WordPostings, FollowsLoadsAdditionsAndRemovalsLikeAPlainMap) {
    // Each seed runs its own independent sequence of loads, operations and checks.
    for (const quint32 seed : {1u, 2u, 3u, 4u}) {
        QRandomGenerator random(seed);
        // Few words and IDs, so objects share words and come back after a removal; type 4 and 3 share IDs.
        const auto word = [&] { return qint64(random.bounded(300)) * 7; };
        // Types 3 and 4 draw from the same 150 IDs, so "o7" may exist as both types and must stay
        // two objects.
        const auto key = [&] {
            return TObjectKey{3 + int(random.bounded(2)), "o" + std::to_string(random.bounded(150))};
        };
        TModel model;
        std::vector<std::pair<qint64, TObjectKey>> rows;
        rows.reserve(3000);
        for (int i = 0; i < 3000; ++i)
            rows.emplace_back(word(), key());
        // Rows are loaded in ascending word order, as LoadRow requires. The 3000 draws can repeat
        // a (word, object) pair, and LoadRow must still accept it.
        std::sort(rows.begin(), rows.end());
        TWordPostings postings;
        for (const auto& [w, k] : rows) {
            ASSERT_TRUE(postings.LoadRow(w, k.first, k.second));
            model[w].insert(k);
        }
        // Ends the load before any addition, removal or query.
        postings.FinishLoad();
        // Enough additions to pass the merge threshold (65,536 added mappings) several times.
        for (int step = 0; step < 3000; ++step) {
            const TObjectKey k = key();
            // Of the six outcomes, 0 removes one object, 1 removes by predicate, and 2 to 5 add
            // words, so additions are four times as likely as either removal.
            switch (random.bounded(6)) {
            case 0:
                postings.Remove(k.first, k.second);
                RemoveObject(model, k);
                break;
            case 1: {
                const int type = 3 + int(random.bounded(2));
                const char digit = char('0' + random.bounded(10));
                // For example, digit '3' removes "o3", "o13" and "o143", but only among objects of
                // the chosen type.
                const auto removed = [&](std::string_view AID) { return AID.back() == digit; };
                postings.RemoveWhere(type, removed);
                for (auto& [w, objects] : model)
                    std::erase_if(objects, [&](const TObjectKey& o) { return o.first == type && removed(o.second); });
                break;
            }
            default: {
                QList<qint64> words;
                // n may be 0, an addition without words, and the same word may be drawn more than
                // once.
                for (int i = 0, n = int(random.bounded(200)); i < n; ++i)
                    words.append(word());
                postings.Add(k.first, k.second, words);
                for (const qint64 w : words)
                    model[w].insert(k);
                break;
            }
            }
            // Step 0 is checked too, right after the load.
            if (step % 50 == 0) {
                std::vector<qint64> query;
                for (int i = 0, n = 1 + int(random.bounded(40)); i < n; ++i)
                    query.push_back(word());
                // Both extra words must yield nothing, not a failure.
                query.push_back(-5);      // a word no object has
                query.push_back(1000000); // beyond the last word
                // The query reaches Collect sorted and without repeats.
                std::sort(query.begin(), query.end());
                query.erase(std::unique(query.begin(), query.end()), query.end());
                ASSERT_EQ(Collected(postings, query), Expected(model, query)) << "seed " << seed << " step " << step;
            }
        }
        std::vector<qint64> all;
        for (const auto& [w, objects] : model)
            all.push_back(w);
        EXPECT_EQ(Collected(postings, all), Expected(model, all)) << "seed " << seed;
        // The reported memory must exceed four bytes per mapping.
        EXPECT_GT(postings.Bytes(), size_t(postings.MappingCount()) * 4);
    }
}

TEST(WordPostings, ALoadOutOfWordOrderIsRefusedAndLeavesNothing) {
    TWordPostings postings;
    ASSERT_TRUE(postings.LoadRow(5, 3, "a"));
    ASSERT_TRUE(postings.LoadRow(5, 3, "b"));
    ASSERT_TRUE(postings.LoadRow(9, 3, "a"));
    // Word 7 comes after word 9, so the row is refused, and the two checks below show the earlier
    // accepted rows are dropped as well.
    EXPECT_FALSE(postings.LoadRow(7, 3, "c"));
    EXPECT_EQ(postings.ObjectCount(), 0);
    EXPECT_EQ(postings.MappingCount(), 0);
    EXPECT_TRUE(Collected(postings, {5, 7, 9}).empty());
}
