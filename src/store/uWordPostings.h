#pragma once
// TWordPostings: the word-object mappings of an instance in memory (word ID -> objects), beside the word
// list, so a search is counted without a pass over the mapping table. Objects are numbered as they first
// appear: (stored object type, object ID bytes) -> number. A word's objects live in one block built at the
// load (word IDs ascending, their object numbers back to back) plus the words added since, which are
// merged into the block once they grow past an eighth of it. Removing an object only marks its number
// dead (a later Add gives it a new number); dead numbers never reach a search.
// A plain value without a lock: TDBData guards it. Errors: std::bad_alloc only.

#include <QList>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TWordPostings {
public:
    // A set of object numbers (one bit each), as Collect fills it.
    using TObjectBits = std::vector<quint64>;

    // Load: the mapping rows in ascending word ID order (the order of the mapping table's word index),
    // then FinishLoad. False (and nothing stored) for a row out of that order.
    bool LoadRow(qint64 AWordID, int AType, std::string_view AObjectID);
    void FinishLoad();

    // The mappings of an object gained these words (repeats are harmless).
    void Add(int AType, std::string_view AObjectID, const QList<qint64>& AWordIDs);
    // The object lost all its mappings.
    void Remove(int AType, std::string_view AObjectID);
    // Every object of the type for which ARemove is true lost all its mappings.
    void RemoveWhere(int AType, const std::function<bool(std::string_view AObjectID)>& ARemove);

    // ABits := the live objects mapped to one of the word IDs (ascending, each once).
    void Collect(const std::vector<qint64>& AWordIDs, TObjectBits& ABits) const;
    // ACall(type, object ID) for each object in ABits.
    template <typename TCall> void ForEach(const TObjectBits& ABits, TCall ACall) const {
        for (size_t w = 0; w < ABits.size(); ++w)
            for (quint64 bits = ABits[w]; bits != 0; bits &= bits - 1) {
                const TObject& object = FObjects[w * 64 + size_t(__builtin_ctzll(bits))];
                ACall(object.Type, std::string_view(FIDBytes.data() + object.Offset, object.Length));
            }
    }

    qsizetype ObjectCount() const { return qsizetype(FObjects.size()); }
    qsizetype MappingCount() const { return qsizetype(FBlockObjects.size()) + qsizetype(FAddedCount); }
    // Memory held, in bytes (approximate: containers' capacities).
    size_t Bytes() const;

private:
    struct TObject {
        quint32 Offset; // in FIDBytes
        quint32 Length;
        int Type;
    };
    static constexpr quint32 NoObject = 0xFFFFFFFFu;
    static quint64 Hash(int AType, std::string_view AObjectID);
    // The live number of the object, a new one when it has none (or only a dead one).
    quint32 LiveNumber(int AType, std::string_view AObjectID);
    // The slot of the object's key in FSlots (its number, or NoObject when the slot is free).
    size_t Slot(int AType, std::string_view AObjectID, quint64 AHash) const;
    void GrowSlots();
    void MergeAdded();
    void SetLive(quint32 ANumber, bool ALive);
    bool IsLive(quint32 ANumber) const { return (FLive[ANumber / 64] >> (ANumber % 64) & 1) != 0; }

    std::string FIDBytes;
    std::vector<TObject> FObjects;
    std::vector<quint32> FSlots; // open addressing over (type, ID): the object's latest number
    TObjectBits FLive;
    // The block: FBlockWords[i] has FBlockObjects[FBlockStart[i] .. FBlockStart[i + 1]).
    std::vector<qint64> FBlockWords;
    std::vector<quint32> FBlockStart{0};
    std::vector<quint32> FBlockObjects;
    std::unordered_map<qint64, std::vector<quint32>> FAdded; // words' objects added since the block was built
    size_t FAddedCount = 0;
};
