/*
 * Maps word IDs to objects, each object a type plus ID bytes that is given a small number through
 * a linear-probing table over shared ID bytes. A bit per number marks it live; Remove and
 * RemoveWhere only clear it, and Collect masks its result with it. Postings are bulk-loaded with
 * LoadRow in ascending word order and closed by FinishLoad; Add collects later mappings per word
 * until MergeAdded folds them in.
 */
#include "uWordPostings.h"

#include "uByteHash.h"

#include <algorithm>

// The type goes in as HashBytes's second argument, so the same ID bytes under two types are hashed
// with different inputs.
quint64 TWordPostings::Hash(int AType, std::string_view AObjectID) { return HashBytes(AObjectID, quint64(AType)); }

// Linear probing that needs a power-of-two table with an empty entry, which LiveNumber's growth
// keeps, or it would not end; returns the matching entry or the empty one where the object would
// go.
size_t TWordPostings::Slot(int AType, std::string_view AObjectID, quint64 AHash) const {
    const size_t mask = FSlots.size() - 1;
    for (size_t i = AHash & mask;; i = (i + 1) & mask) {
        const quint32 number = FSlots[i];
        if (number == NoObject)
            return i;
        const TObject& object = FObjects[number];
        if (object.Type == AType && std::string_view(FIDBytes.data() + object.Offset, object.Length) == AObjectID)
            return i;
    }
}

// Sizes start at 1024 and double, keeping the mask valid; the 513th object makes the table 2048.
void TWordPostings::GrowSlots() {
    std::vector<quint32> old =
        std::exchange(FSlots, std::vector<quint32>(std::max<size_t>(1024, FSlots.size() * 2), NoObject));
    const size_t mask = FSlots.size() - 1;
    for (const quint32 number : old) {
        if (number == NoObject)
            continue;
        const TObject& object = FObjects[number];
        size_t i = Hash(object.Type, std::string_view(FIDBytes.data() + object.Offset, object.Length)) & mask;
        while (FSlots[i] != NoObject)
            i = (i + 1) & mask;
        FSlots[i] = number;
    }
}

// Number 130 is bit 2 of word 2; FLive thus covers every number handed out, which Collect relies
// on.
void TWordPostings::SetLive(quint32 ANumber, bool ALive) {
    if (FLive.size() <= ANumber / 64)
        FLive.resize(ANumber / 64 + 1, 0);
    if (ALive)
        FLive[ANumber / 64] |= quint64(1) << (ANumber % 64);
    else
        FLive[ANumber / 64] &= ~(quint64(1) << (ANumber % 64));
}

quint32 TWordPostings::LiveNumber(int AType, std::string_view AObjectID) {
    // Keys are never removed, so the table holds one slot per distinct object: kept at most half full.
    if ((FObjects.size() + 1) * 2 > FSlots.size())
        GrowSlots();
    const size_t slot = Slot(AType, AObjectID, Hash(AType, AObjectID));
    const quint32 old = FSlots[slot];
    if (old != NoObject && IsLive(old))
        return old;
    const auto number = quint32(FObjects.size());
    // A removed object that returns gets a fresh number sharing its ID bytes, so its old postings,
    // still under the dead number, stay filtered out.
    if (old != NoObject) {
        FObjects.push_back(FObjects[old]); // the same ID bytes under a new number
    } else {
        FObjects.push_back(TObject{quint32(FIDBytes.size()), quint32(AObjectID.size()), AType});
        FIDBytes.append(AObjectID);
    }
    FSlots[slot] = number;
    SetLive(number, true);
    return number;
}

// Rows must come sorted by word ID; a smaller ID empties the whole store and returns false. Each
// new word closes the previous word's range in FBlockStart.
bool TWordPostings::LoadRow(qint64 AWordID, int AType, std::string_view AObjectID) {
    if (FBlockWords.empty() || FBlockWords.back() != AWordID) {
        if (!FBlockWords.empty() && AWordID < FBlockWords.back()) {
            *this = TWordPostings();
            return false;
        }
        if (!FBlockWords.empty())
            FBlockStart.push_back(quint32(FBlockObjects.size()));
        FBlockWords.push_back(AWordID);
    }
    FBlockObjects.push_back(LiveNumber(AType, AObjectID));
    return true;
}

// Closes the last word's range; call after the last LoadRow, before Add, Collect or MergeAdded
// read the ranges.
void TWordPostings::FinishLoad() {
    if (FBlockStart.size() == FBlockWords.size())
        FBlockStart.push_back(quint32(FBlockObjects.size()));
}

void TWordPostings::Add(int AType, std::string_view AObjectID, const QList<qint64>& AWordIDs) {
    // An empty list returns before LiveNumber, so no number is made for an object without words.
    if (AWordIDs.isEmpty())
        return;
    const quint32 number = LiveNumber(AType, AObjectID);
    for (const qint64 word : AWordIDs)
        FAdded[word].push_back(number);
    FAddedCount += size_t(AWordIDs.size());
    // Merging waits until the additions exceed 65536 or an eighth of the loaded postings, e.g.
    // 250000 with 2000000 loaded.
    if (FAddedCount > std::max<size_t>(65536, FBlockObjects.size() / 8))
        MergeAdded();
}

void TWordPostings::Remove(int AType, std::string_view AObjectID) {
    // An empty table has no mask to probe with.
    if (FSlots.empty())
        return;
    const quint32 number = FSlots[Slot(AType, AObjectID, Hash(AType, AObjectID))];
    if (number != NoObject)
        SetLive(number, false);
}

void TWordPostings::RemoveWhere(int AType, const std::function<bool(std::string_view)>& ARemove) {
    for (size_t n = 0; n < FObjects.size(); ++n) {
        const TObject& object = FObjects[n];
        if (object.Type == AType && IsLive(quint32(n)) &&
            ARemove(std::string_view(FIDBytes.data() + object.Offset, object.Length)))
            SetLive(quint32(n), false);
    }
}

// Merges the sorted additions with the loaded words in one pass, loaded objects first for a word
// in both; dead numbers and words left without live objects are dropped, e.g. loaded 3 and 7 with
// added 5 and 7 give 3, 5, 7.
void TWordPostings::MergeAdded() {
    std::vector<qint64> added;
    added.reserve(FAdded.size());
    for (const auto& [word, objects] : FAdded)
        added.push_back(word);
    std::sort(added.begin(), added.end());
    std::vector<qint64> words;
    std::vector<quint32> starts{0};
    std::vector<quint32> objects;
    words.reserve(FBlockWords.size() + added.size());
    objects.reserve(FBlockObjects.size() + FAddedCount);
    size_t b = 0, a = 0;
    while (b < FBlockWords.size() || a < added.size()) {
        const qint64 word =
            a == added.size() || (b < FBlockWords.size() && FBlockWords[b] <= added[a]) ? FBlockWords[b] : added[a];
        const size_t before = objects.size();
        if (b < FBlockWords.size() && FBlockWords[b] == word) {
            for (quint32 i = FBlockStart[b]; i < FBlockStart[b + 1]; ++i)
                if (IsLive(FBlockObjects[i]))
                    objects.push_back(FBlockObjects[i]);
            ++b;
        }
        if (a < added.size() && added[a] == word) {
            for (const quint32 number : FAdded[word])
                if (IsLive(number))
                    objects.push_back(number);
            ++a;
        }
        if (objects.size() != before) {
            words.push_back(word);
            starts.push_back(quint32(objects.size()));
        }
    }
    FBlockWords = std::move(words);
    FBlockStart = std::move(starts);
    FBlockObjects = std::move(objects);
    FAdded.clear();
    FAddedCount = 0;
}

void TWordPostings::Collect(const std::vector<qint64>& AWordIDs, TObjectBits& ABits) const {
    // Sized by FLive, which covers every number handed out, so mark stays in range.
    ABits.assign(FLive.size(), 0);
    const auto mark = [&](quint32 ANumber) { ABits[ANumber / 64] |= quint64(1) << (ANumber % 64); };
    // Both ascending: each word is sought from the last one found, in growing steps, then by halving (a
    // broad search asks for every tenth word of the block, a binary search each time cost twice as much).
    const size_t words = FBlockWords.size();
    size_t from = 0;
    std::vector<quint32> found; // block positions of the words, ascending
    found.reserve(AWordIDs.size());
    // AWordIDs must be ascending; the step doubles while the word lies further on, then
    // lower_bound searches [from, from + step].
    for (const qint64 word : AWordIDs) {
        size_t step = 1;
        while (from + step < words && FBlockWords[from + step] < word)
            step *= 2;
        const auto end = FBlockWords.begin() + qsizetype(std::min(words, from + step + 1));
        from = size_t(std::lower_bound(FBlockWords.begin() + qsizetype(from), end, word) - FBlockWords.begin());
        if (from == words)
            break;
        if (FBlockWords[from] == word)
            found.push_back(quint32(from));
    }
    // A broad search reads the objects of tens of thousands of words spread over the whole block, nearly
    // each a cache miss: fetched 32 words ahead, the misses overlap instead of following one another (the
    // objects step of a broad AND 3.0 ms before, 1.5 ms after).
    constexpr size_t Ahead = 32;
    for (size_t i = 0; i < found.size(); ++i) {
        if (i + Ahead < found.size())
            __builtin_prefetch(FBlockObjects.data() + FBlockStart[found[i + Ahead]]);
        for (quint32 k = FBlockStart[found[i]]; k < FBlockStart[found[i] + 1]; ++k)
            mark(FBlockObjects[k]);
    }
    if (!FAdded.empty())
        for (const qint64 word : AWordIDs)
            if (const auto it = FAdded.find(word); it != FAdded.end())
                for (const quint32 number : it->second)
                    mark(number);
    // Only now are dead numbers from stale postings removed.
    for (size_t w = 0; w < ABits.size(); ++w)
        ABits[w] &= FLive[w];
}

size_t TWordPostings::Bytes() const {
    // An estimate: buckets as pointers, each node as key, vector and two pointers, plus vector
    // capacity.
    size_t added = FAdded.bucket_count() * sizeof(void*);
    for (const auto& [word, objects] : FAdded)
        added += sizeof(word) + sizeof(std::vector<quint32>) + 2 * sizeof(void*) + objects.capacity() * sizeof(quint32);
    return sizeof(*this) + FIDBytes.capacity() + FObjects.capacity() * sizeof(TObject) +
           FSlots.capacity() * sizeof(quint32) + FLive.capacity() * sizeof(quint64) +
           FBlockWords.capacity() * sizeof(qint64) + FBlockStart.capacity() * sizeof(quint32) +
           FBlockObjects.capacity() * sizeof(quint32) + added;
}
