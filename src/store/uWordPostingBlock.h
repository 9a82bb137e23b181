#pragma once
// The stored form of the word-object mappings for a fresh process: the mappings of 64 consecutive word IDs
// in one blob (a block), the objects named by numbers of a dictionary table. A search then reads one row
// per block it needs instead of one row per mapping, and no word is stored (as in the mapping table: word
// IDs and object IDs only; the words stay in the encrypted word list).
//
// Block layout (little-endian 32-bit numbers): 65 offsets, then the object numbers. The objects of word
// ID Block * 64 + k are the numbers [offset k, offset k + 1), ascending; offset 0 is 0 and offset 64 is
// the count of numbers. A block read from disk is checked before use (ValidPostingBlock).

#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace PostingBlock {
inline constexpr int WordBits = 6;
inline constexpr qint64 Words = qint64(1) << WordBits;
inline constexpr qsizetype HeaderBytes = (Words + 1) * 4;

inline qint64 BlockOf(qint64 AWordID) { return AWordID >> WordBits; }
inline int SlotOf(qint64 AWordID) { return int(AWordID & (Words - 1)); }

// AObjects[k]: the object numbers of slot k (any order, repeats allowed: stored ascending, once).
QByteArray Encode(std::vector<std::vector<quint32>>& AObjects);
// True when ABlock has the layout above (offsets ascending, the count matching the size).
bool Valid(QByteArrayView ABlock);

inline quint32 At(QByteArrayView ABlock, qsizetype AIndex) {
    quint32 value;
    std::memcpy(&value, ABlock.data() + AIndex * 4, 4); // blobs are not aligned
    return qFromLittleEndian(value);
}
// ACall(number) for each object of a slot of a valid block.
template <typename TCall> void ForEachObject(QByteArrayView ABlock, int ASlot, TCall ACall) {
    const quint32 from = At(ABlock, ASlot), to = At(ABlock, ASlot + 1);
    for (quint32 i = from; i < to; ++i)
        ACall(At(ABlock, Words + 1 + qsizetype(i)));
}
} // namespace PostingBlock
