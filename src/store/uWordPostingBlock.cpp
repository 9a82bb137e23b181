/*
 * Builds and checks posting blocks: Encode pads or cuts the input to 64 slots, sorts and dedups
 * each slot's numbers in place, then writes the running offsets and all the numbers; Valid checks
 * a block's size, offsets and order before readers index into it.
 */
#include "uWordPostingBlock.h"

#include <algorithm>

namespace PostingBlock {

QByteArray Encode(std::vector<std::vector<quint32>>& AObjects) {
    AObjects.resize(size_t(Words));
    size_t count = 0;
    for (std::vector<quint32>& objects : AObjects) {
        std::sort(objects.begin(), objects.end());
        objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
        count += objects.size();
    }
    QByteArray block(HeaderBytes + qsizetype(count) * 4, Qt::Uninitialized);
    char* out = block.data();
    const auto put = [&](quint32 AValue) {
        qToLittleEndian(AValue, out);
        out += 4;
    };
    quint32 offset = 0;
    for (const std::vector<quint32>& objects : AObjects) {
        put(offset);
        offset += quint32(objects.size());
    }
    // The closing offset is the total count, e.g. lists of 2 and 3 numbers give offsets 0, 2, 5,
    // then 5 up to entry 64.
    put(offset);
    for (const std::vector<quint32>& objects : AObjects)
        for (const quint32 number : objects)
            put(number);
    return block;
}

bool Valid(QByteArrayView ABlock) {
    if (ABlock.size() < HeaderBytes || (ABlock.size() - HeaderBytes) % 4 != 0 || At(ABlock, 0) != 0)
        return false;
    for (qint64 k = 0; k < Words; ++k)
        if (At(ABlock, k) > At(ABlock, k + 1))
            return false;
    return At(ABlock, Words) == quint64(ABlock.size() - HeaderBytes) / 4;
}

} // namespace PostingBlock
