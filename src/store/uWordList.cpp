#include "uWordList.h"

#include "uByteHash.h"
#include "uCodepage1252.h"
#include "uErrors.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string.h> // memmem
#include <limits>
#include <optional>
#include <unordered_map>

namespace {
// Trigram buckets: 2^17 keeps the bucket table at 512 KB; a shared bucket only adds candidates, every
// candidate is checked against the fragment.
constexpr int BucketBits = 17;
constexpr quint32 BucketCount = 1u << BucketBits;
// Words added since the index was built have an index of their own; beyond this many (or an eighth of the
// list) the main index is rebuilt, so the rebuilds cost a constant share of the additions.
constexpr size_t MinUnindexed = 4096;

// Case folding of Windows-1252 bytes: every byte stands for one character, and its folded byte for the
// case-folded character (QChar::toCaseFolded). A folded character without a Windows-1252 byte (µ folds to
// Greek mu) is represented by the original byte; folding is idempotent, so this stays one-to-one.
struct TFoldTables {
    uchar Fold[256];
    quint16 Weight[256]; // folded byte -> UTF-16 code of its folded character: the list's sort key
    std::unordered_map<char16_t, uchar> Inverse; // folded character -> folded byte
    qint16 Latin1[256];                          // the same for characters below 256 (-1: none)
};

const TFoldTables& Tables() {
    static const TFoldTables tables = [] {
        TFoldTables t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QChar c = DecodeWindows1252(QByteArrayView(&byte, 1)).at(0);
            const QChar f = c.toCaseFolded();
            const uchar folded = IsWindows1252Char(f) ? uchar(EncodeWindows1252(QStringView(&f, 1)).at(0)) : uchar(b);
            t.Fold[b] = folded;
            t.Weight[folded] = f.unicode();
            t.Inverse[f.unicode()] = folded;
        }
        for (int c = 0; c < 256; ++c) {
            const char16_t f = QChar(c).toCaseFolded().unicode();
            const auto it = t.Inverse.find(f);
            t.Latin1[c] = it == t.Inverse.end() ? qint16(-1) : qint16(it->second);
        }
        return t;
    }();
    return tables;
}

// The folded bytes of a search term or word; nothing when a character cannot occur in a stored word.
std::optional<QByteArray> FoldText(QStringView AText) {
    const TFoldTables& t = Tables();
    QByteArray result(AText.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const char16_t c = AText[i].unicode();
        if (c == u'\n' || c == u'\r')
            return std::nullopt;
        int folded = -1;
        if (c < 256) {
            folded = t.Latin1[c];
        } else {
            const auto it = t.Inverse.find(AText[i].toCaseFolded().unicode());
            if (it != t.Inverse.end())
                folded = it->second;
        }
        if (folded < 0)
            return std::nullopt;
        result[i] = char(folded);
    }
    return result;
}

quint64 Hash(const char* AData, qsizetype ALength) { return HashBytes({AData, size_t(ALength)}); }

quint32 Bucket(const char* AData) {
    const quint32 key = quint32(uchar(AData[0])) << 16 | quint32(uchar(AData[1])) << 8 | uchar(AData[2]);
    return (key * 0x9E3779B1u) >> (32 - BucketBits);
}

bool Contains(const char* AWord, qsizetype ALength, const QByteArray& AFragment) {
    return ALength >= AFragment.size() &&
           memmem(AWord, size_t(ALength), AFragment.constData(), size_t(AFragment.size()));
}

qint64 ParseID(QByteArrayView AText) {
    // Plain digits directly; anything else (signs, blanks, overflow) as the text conversion reads it.
    if (!AText.isEmpty() && AText.size() <= 18 &&
        std::all_of(AText.begin(), AText.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        qint64 id = 0;
        std::from_chars(AText.begin(), AText.end(), id);
        return id;
    }
    bool ok = false;
    const qint64 id = DecodeWindows1252(AText).toLongLong(&ok);
    return ok ? id : 0;
}
} // namespace

QList<QStringView> SplitLines(QStringView AText) {
    QList<QStringView> lines;
    qsizetype start = 0;
    const qsizetype length = AText.size();
    while (start < length) {
        qsizetype end = start;
        while (end < length && AText[end] != QLatin1Char('\r') && AText[end] != QLatin1Char('\n'))
            ++end;
        lines.append(AText.mid(start, end - start));
        start = end + 1;
        if (end + 1 < length && AText[end] == QLatin1Char('\r') && AText[end + 1] == QLatin1Char('\n'))
            ++start;
    }
    return lines;
}

QString TWordList::NormalizeWord(QStringView AWord) {
    QString result(AWord.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < AWord.size(); ++i) {
        const QChar c = AWord[i];
        const QChar upper = c.toUpper();
        result[i] = (IsWindows1252Char(c) && !IsWindows1252Char(upper)) ? c : upper;
    }
    return result;
}

TWordEntry TWordList::At(qsizetype AIndex) const {
    const TSlot& slot = FSlots[FOrder[size_t(AIndex)]];
    return TWordEntry{DecodeWindows1252(QByteArrayView(FText.constData() + slot.Offset, slot.Length)), slot.ID};
}

quint32 TWordList::Lookup(const char* AFolded, qsizetype ALength, quint64 AHash) const {
    if (FTable.empty())
        return 0;
    const size_t mask = FTable.size() - 1;
    for (size_t i = AHash & mask;; i = (i + 1) & mask) {
        const quint32 entry = FTable[i];
        if (entry == 0)
            return 0;
        const TSlot& slot = FSlots[entry - 1];
        if (slot.Length == quint32(ALength) &&
            std::memcmp(FFolded.constData() + slot.Offset, AFolded, size_t(ALength)) == 0)
            return entry;
    }
}

void TWordList::GrowTable(size_t AMinSlots) {
    size_t size = std::max<size_t>(1024, FTable.size());
    while (size < (std::max(FSlots.size(), AMinSlots) + 1) * 2)
        size *= 2;
    FTable.assign(size, 0);
    const size_t mask = size - 1;
    for (quint32 s = 0; s < FSlots.size(); ++s) {
        size_t i = Hash(FFolded.constData() + FSlots[s].Offset, FSlots[s].Length) & mask;
        while (FTable[i] != 0)
            i = (i + 1) & mask;
        FTable[i] = s + 1;
    }
}

bool TWordList::Insert(const char* AWord, qsizetype ALength, qint64 AID) {
    if (ALength <= 0 || memchr(AWord, '\n', size_t(ALength)) || memchr(AWord, '\r', size_t(ALength)))
        return false;
    const qsizetype offset = FText.size();
    FText.append(AWord, ALength).append('\n');
    FFolded.resize(offset + ALength + 1);
    char* folded = FFolded.data() + offset;
    const uchar* fold = Tables().Fold;
    for (qsizetype i = 0; i < ALength; ++i)
        folded[i] = char(fold[uchar(AWord[i])]);
    folded[ALength] = '\n';
    const quint64 hash = Hash(folded, ALength);
    if (Lookup(folded, ALength, hash) != 0) {
        FText.truncate(offset);
        FFolded.truncate(offset);
        return false;
    }
    const auto slot = quint32(FSlots.size());
    FSlots.push_back(TSlot{quint32(offset), quint32(ALength), AID});
    FOrder.push_back(slot);
    if ((FSlots.size() + 1) * 2 > FTable.size()) {
        GrowTable(0); // rehashes the new slot too
    } else {
        const size_t mask = FTable.size() - 1;
        size_t i = hash & mask;
        while (FTable[i] != 0)
            i = (i + 1) & mask;
        FTable[i] = slot + 1;
    }
    FRankValid = false;
    return true;
}

qint64 TWordList::Find(QStringView AWord) const {
    const std::optional<QByteArray> folded = FoldText(AWord);
    if (!folded || folded->isEmpty())
        return 0;
    const quint32 entry = Lookup(folded->constData(), folded->size(), Hash(folded->constData(), folded->size()));
    return entry == 0 ? 0 : FSlots[entry - 1].ID;
}

void TWordList::Add(const std::vector<TWordEntry>& AEntries) {
    QByteArray bytes;
    for (const TWordEntry& e : AEntries) {
        bytes.clear();
        AppendWindows1252(bytes, e.Word);
        Insert(bytes.constData(), bytes.size(), e.ID);
    }
    if (FBucketStart.empty() || FSlots.size() - FIndexedSlots > std::max(MinUnindexed, size_t(FIndexedSlots) / 8))
        BuildIndex();
    else
        IndexAdditions();
}

bool TWordList::Less(quint32 ALeft, quint32 ARight) const {
    const TSlot& a = FSlots[ALeft];
    const TSlot& b = FSlots[ARight];
    const auto* pa = reinterpret_cast<const uchar*>(FFolded.constData() + a.Offset);
    const auto* pb = reinterpret_cast<const uchar*>(FFolded.constData() + b.Offset);
    const quint32 n = std::min(a.Length, b.Length);
    for (quint32 i = 0; i < n; ++i)
        if (pa[i] != pb[i])
            return Tables().Weight[pa[i]] < Tables().Weight[pb[i]];
    return a.Length < b.Length;
}

void TWordList::Sort() {
    if (FSortedCount == FOrder.size())
        return;
    const auto less = [this](quint32 a, quint32 b) { return Less(a, b); };
    const auto tail = FOrder.begin() + qsizetype(FSortedCount);
    if (!std::is_sorted(tail, FOrder.end(), less))
        std::sort(tail, FOrder.end(), less);
    std::inplace_merge(FOrder.begin(), tail, FOrder.end(), less);
    FSortedCount = FOrder.size();
    FRankValid = false;
}

qsizetype TWordList::RemoveUnused(const QSet<qint64>& AUsedIDs) {
    Sort();
    const qsizetype removed =
        std::count_if(FSlots.begin(), FSlots.end(), [&](const TSlot& s) { return !AUsedIDs.contains(s.ID); });
    if (removed == 0)
        return 0;
    // Rebuilt in list order, so slot order and list order coincide afterwards.
    TWordList kept;
    kept.FText.reserve(FText.size());
    kept.FFolded.reserve(FFolded.size());
    kept.FSlots.reserve(FSlots.size() - size_t(removed));
    for (const quint32 s : FOrder) {
        const TSlot& slot = FSlots[s];
        if (AUsedIDs.contains(slot.ID))
            kept.Insert(FText.constData() + slot.Offset, slot.Length, slot.ID);
    }
    kept.FSortedCount = kept.FOrder.size();
    kept.BuildIndex();
    *this = std::move(kept);
    return removed;
}

void TWordList::Clear() { *this = TWordList(); }

QByteArray TWordList::ToText() {
    Sort();
    // Written through a pointer into one allocation: a call per piece would cost more than the copying.
    QByteArray text(FText.size() + qsizetype(FSlots.size()) * 22, Qt::Uninitialized);
    char* out = text.data();
    for (const quint32 s : FOrder) {
        const TSlot& slot = FSlots[s];
        std::memcpy(out, FText.constData() + slot.Offset, slot.Length);
        out += slot.Length;
        *out++ = '=';
        out = std::to_chars(out, out + 20, slot.ID).ptr;
        *out++ = '\r';
        *out++ = '\n';
    }
    text.truncate(out - text.constData());
    return text;
}

void TWordList::FromText(QByteArrayView AText) {
    Clear();
    const char* const data = AText.data();
    const qsizetype length = AText.size();
    const auto lines = size_t(std::count(AText.begin(), AText.end(), '\n') + 1);
    // First pass: the words into the two blocks through pointers (the file is larger than its words), one
    // slot per line with an ID.
    FText.resize(length + 1);
    FFolded.resize(length + 1);
    char* text = FText.data();
    char* folded = FFolded.data();
    const uchar* fold = Tables().Fold;
    FSlots.reserve(lines);
    qsizetype used = 0;
    qsizetype start = 0;
    while (start < length) {
        const char* newline = static_cast<const char*>(memchr(data + start, '\n', size_t(length - start)));
        qsizetype end = newline ? newline - data : length;
        qsizetype next = end + 1;
        // A CR ends the line too (CR LF counts once).
        if (const char* cr = static_cast<const char*>(memchr(data + start, '\r', size_t(end - start)))) {
            next = (cr - data) + 1 + (cr + 1 == newline ? 1 : 0);
            end = cr - data;
        }
        const QByteArrayView line(data + start, end - start);
        start = next;
        const qsizetype eq = line.lastIndexOf('=');
        if (eq <= 0)
            continue;
        const qint64 id = ParseID(line.sliced(eq + 1));
        if (id <= 0)
            continue;
        std::memcpy(text + used, line.data(), size_t(eq));
        for (qsizetype i = 0; i < eq; ++i)
            folded[used + i] = char(fold[uchar(line[i])]);
        text[used + eq] = '\n';
        folded[used + eq] = '\n';
        FSlots.push_back(TSlot{quint32(used), quint32(eq), id});
        used += eq + 1;
    }
    FText.truncate(used);
    FFolded.truncate(used);
    // Second pass: the lookup; a word present already (ignoring case) is dropped, the first one wins.
    size_t size = 1024;
    while (size < (FSlots.size() + 1) * 2)
        size *= 2;
    FTable.assign(size, 0);
    const size_t mask = size - 1;
    bool duplicates = false;
    for (quint32 s = 0; s < FSlots.size(); ++s) {
        const char* word = FFolded.constData() + FSlots[s].Offset;
        const quint64 hash = Hash(word, FSlots[s].Length);
        if (Lookup(word, FSlots[s].Length, hash) != 0) {
            FSlots[s].ID = 0; // marks the duplicate
            duplicates = true;
            continue;
        }
        size_t i = hash & mask;
        while (FTable[i] != 0)
            i = (i + 1) & mask;
        FTable[i] = s + 1;
    }
    if (duplicates) {
        // Rare (a list we did not write): rebuilt without them through the checked insert.
        TWordList kept;
        for (const TSlot& slot : FSlots)
            if (slot.ID != 0)
                kept.Insert(FText.constData() + slot.Offset, slot.Length, slot.ID);
        *this = std::move(kept);
    } else {
        FOrder.resize(FSlots.size());
        for (quint32 s = 0; s < FSlots.size(); ++s)
            FOrder[s] = s;
    }
    // A list we saved is in list order already: one check instead of a sort.
    FSortedCount = 0;
    if (std::is_sorted(FOrder.begin(), FOrder.end(), [this](quint32 a, quint32 b) { return Less(a, b); }))
        FSortedCount = FOrder.size();
    FRankValid = false;
    // Ready for the first search: a list is loaded in the background, the first search should not wait
    // for anything but the load.
    PrepareSearch();
    BuildIndex();
}

void TWordList::BuildIndex() {
    // Two passes (count, then fill); a trigram that occurs twice in a word is posted once.
    FBucketStart.assign(BucketCount + 1, 0);
    std::vector<quint32> last(BucketCount, std::numeric_limits<quint32>::max());
    const char* const folded = FFolded.constData();
    const auto forEachBucket = [&](auto AVisit) {
        for (quint32 s = 0; s < FSlots.size(); ++s) {
            const char* word = folded + FSlots[s].Offset;
            for (qint64 i = 0; i + 3 <= qint64(FSlots[s].Length); ++i) {
                const quint32 b = Bucket(word + i);
                if (last[b] != s) {
                    last[b] = s;
                    AVisit(b, s);
                }
            }
        }
    };
    forEachBucket([&](quint32 b, quint32) { ++FBucketStart[b + 1]; });
    for (quint32 b = 0; b < BucketCount; ++b)
        FBucketStart[b + 1] += FBucketStart[b];
    FPostings.assign(FBucketStart[BucketCount], 0);
    std::vector<quint32> fill(FBucketStart.begin(), FBucketStart.end() - 1);
    std::fill(last.begin(), last.end(), std::numeric_limits<quint32>::max());
    forEachBucket([&](quint32 b, quint32 s) { FPostings[fill[b]++] = s; });
    FPostings.shrink_to_fit();
    FIndexedSlots = quint32(FSlots.size());
    FAddedSlots = FIndexedSlots;
    FAdded.clear();
    FAddedHead.clear();
}

void TWordList::IndexAdditions() {
    if (FAddedSlots == FSlots.size())
        return;
    if (FAddedHead.empty())
        FAddedHead.assign(BucketCount, 0);
    const char* const folded = FFolded.constData();
    for (quint32 s = FAddedSlots; s < FSlots.size(); ++s) {
        const char* word = folded + FSlots[s].Offset;
        for (qint64 i = 0; i + 3 <= qint64(FSlots[s].Length); ++i) {
            quint32& head = FAddedHead[Bucket(word + i)];
            if (head != 0 && FAdded[head - 1].Slot == s)
                continue; // a trigram that occurs twice in a word is posted once
            FAdded.push_back(TAddedPosting{s, head});
            head = quint32(FAdded.size());
        }
    }
    FAddedSlots = quint32(FSlots.size());
}

void TWordList::PrepareSearch() {
    Sort();
    if (FRankValid)
        return;
    FRank.resize(FSlots.size());
    for (size_t i = 0; i < FOrder.size(); ++i)
        FRank[FOrder[i]] = quint32(i);
    FRankValid = true;
}

quint32 TWordList::SlotAt(qsizetype AOffset) const {
    const auto it = std::upper_bound(FSlots.begin(), FSlots.end(), AOffset, [](qsizetype AValue, const TSlot& ASlot) {
        return AValue < qsizetype(ASlot.Offset);
    });
    return quint32(it - FSlots.begin()) - 1;
}

void TWordList::ScanRange(const QByteArray& AFragment, qsizetype AFrom, qsizetype ATo, THits& AHits) const {
    const char* const data = FFolded.constData();
    qsizetype pos = AFrom;
    while (pos < ATo) {
        const void* found = AFragment.size() == 1 ? memchr(data + pos, AFragment[0], size_t(ATo - pos))
                                                  : memmem(data + pos, size_t(ATo - pos), AFragment.constData(),
                                                           size_t(AFragment.size()));
        if (!found)
            return;
        // Words are separated by '\n', which no fragment holds: a match lies inside one word.
        const quint32 slot = SlotAt(static_cast<const char*>(found) - data);
        Mark(AHits, slot);
        pos = qsizetype(FSlots[slot].Offset) + FSlots[slot].Length + 1;
    }
}

void TWordList::Collect(const QByteArray& AFragment, THits& AHits) const {
    if (AFragment.size() < 3 || FBucketStart.empty()) { // the latter: nothing added yet
        ScanRange(AFragment, 0, FFolded.size(), AHits);
        return;
    }
    // Candidates: the postings of the fragment's rarest trigram bucket, each checked.
    quint32 best = Bucket(AFragment.constData());
    for (qsizetype i = 1; i + 3 <= AFragment.size(); ++i) {
        const quint32 b = Bucket(AFragment.constData() + i);
        if (FBucketStart[b + 1] - FBucketStart[b] < FBucketStart[best + 1] - FBucketStart[best])
            best = b;
    }
    const char* const folded = FFolded.constData();
    const auto check = [&](quint32 ASlot) {
        const TSlot& slot = FSlots[ASlot];
        if (Contains(folded + slot.Offset, slot.Length, AFragment))
            Mark(AHits, ASlot);
    };
    for (quint32 p = FBucketStart[best]; p < FBucketStart[best + 1]; ++p)
        check(FPostings[p]);
    // The additions' chain of the same bucket: rare in the main index is a fair guess for them too.
    if (!FAddedHead.empty())
        for (quint32 p = FAddedHead[best]; p != 0; p = FAdded[p - 1].Next)
            check(FAdded[p - 1].Slot);
}

void TWordList::Mark(THits& AHits, quint32 ASlot) const {
    const quint32 rank = FRank[ASlot];
    AHits.Bits[rank / 64] |= quint64(1) << (rank % 64);
    AHits.Touched[rank / 4096] |= quint64(1) << (rank / 64 % 64);
}

QString TWordList::Search(const QStringList& ASubTerms) const {
    TAVOLIND_ASSERT(FRankValid && FSortedCount == FOrder.size(),
                    QStringLiteral("TWordList.Search: PrepareSearch fehlt"));
    // One bit per list position and sub-term: reading the bits in order gives list order, and within an
    // entry the order of the sub-terms, without sorting the hits.
    const size_t words = (FSlots.size() + 63) / 64;
    std::vector<THits> hits;
    std::vector<quint64> touched((words + 63) / 64, 0);
    for (const QString& term : ASubTerms) {
        hits.push_back(THits{std::vector<quint64>(words, 0), std::vector<quint64>(touched.size(), 0)});
        const std::optional<QByteArray> fragment = FoldText(term);
        if (fragment && !fragment->isEmpty())
            Collect(*fragment, hits.back());
        for (size_t t = 0; t < touched.size(); ++t)
            touched[t] |= hits.back().Touched[t];
    }
    QByteArray text;
    char number[24];
    for (size_t t = 0; t < touched.size(); ++t) {
        for (quint64 marked = touched[t]; marked != 0; marked &= marked - 1) {
            const size_t w = t * 64 + size_t(std::countr_zero(marked));
            quint64 any = 0;
            for (const THits& h : hits)
                any |= h.Bits[w];
            while (any != 0) {
                const int bit = std::countr_zero(any);
                any &= any - 1;
                const size_t rank = w * 64 + size_t(bit);
                const auto end = std::to_chars(number, number + sizeof(number), FSlots[FOrder[rank]].ID).ptr;
                for (const THits& h : hits) {
                    if (h.Bits[w] >> bit & 1) {
                        text.append(number, end - number);
                        text += ',';
                    }
                }
            }
        }
    }
    return QString::fromLatin1(text);
}

size_t TWordList::ListBytes() const {
    return size_t(FText.capacity() + FFolded.capacity()) + FSlots.capacity() * sizeof(TSlot) +
           (FTable.capacity() + FOrder.capacity()) * sizeof(quint32);
}

size_t TWordList::IndexBytes() const {
    return (FRank.capacity() + FBucketStart.capacity() + FPostings.capacity() + FAddedHead.capacity()) *
               sizeof(quint32) +
           FAdded.capacity() * sizeof(TAddedPosting);
}
