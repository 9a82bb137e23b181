#include "uWordList.h"

#include "uCodepage1252.h"
#include "uErrors.h"

#include <algorithm>
#include <charconv>

namespace {
bool KeyLess(const QString& ALeft, const QString& ARight) { return QStringView(ALeft).compare(ARight) < 0; }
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

QString TWordList::Fold(QStringView AText) {
    QString result(AText.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (const QChar c : AText) {
        const char16_t u = c.unicode();
        // ASCII directly: nearly every character of a word list.
        *out++ = u < 0x80 ? QChar(u >= 'A' && u <= 'Z' ? char16_t(u + 0x20) : u) : c.toCaseFolded();
    }
    return result;
}

qint64 TWordList::Find(QStringView AWord) const { return FIndex.value(Fold(AWord), 0); }

void TWordList::Add(const std::vector<TWordEntry>& AEntries) {
    for (const TWordEntry& e : AEntries)
        Insert(e.Word, e.ID);
    FSearchReady = false;
}

void TWordList::Insert(const QString& AWord, qint64 AID) {
    QString key = Fold(AWord);
    // One hash lookup: a new key grows the hash.
    const qsizetype before = FIndex.size();
    qint64& id = FIndex[key];
    if (FIndex.size() == before)
        return;
    id = AID;
    FEntries.push_back(TItem{TWordEntry{AWord, AID}, std::move(key)});
}

void TWordList::Sort() {
    if (FSortedCount == FEntries.size())
        return;
    const auto less = [](const TItem& a, const TItem& b) { return KeyLess(a.Key, b.Key); };
    const auto tail = FEntries.begin() + qsizetype(FSortedCount);
    if (!std::is_sorted(tail, FEntries.end(), less))
        std::sort(tail, FEntries.end(), less);
    std::inplace_merge(FEntries.begin(), tail, FEntries.end(), less);
    FSortedCount = FEntries.size();
}

qsizetype TWordList::RemoveUnused(const QSet<qint64>& AUsedIDs) {
    Sort();
    const size_t before = FEntries.size();
    std::erase_if(FEntries, [&](const TItem& AItem) {
        if (AUsedIDs.contains(AItem.Entry.ID))
            return false;
        FIndex.remove(AItem.Key);
        return true;
    });
    FSortedCount = FEntries.size();
    FSearchReady = false;
    return qsizetype(before - FEntries.size());
}

void TWordList::Clear() {
    FEntries.clear();
    FIndex.clear();
    FSortedCount = 0;
    FSearchReady = false;
}

QByteArray TWordList::ToText() {
    Sort();
    QByteArray text;
    qsizetype size = 0;
    for (const TItem& item : FEntries)
        size += item.Entry.Word.size() + 23;
    text.reserve(size);
    char number[24];
    for (const TItem& item : FEntries) {
        AppendWindows1252(text, item.Entry.Word);
        text += '=';
        const auto end = std::to_chars(number, number + sizeof(number), item.Entry.ID).ptr;
        text.append(number, end - number);
        text += "\r\n";
    }
    return text;
}

void TWordList::FromText(const QByteArray& AText) {
    Clear();
    const qsizetype lineEstimate = std::count(AText.cbegin(), AText.cend(), '\n') + 1;
    FEntries.reserve(size_t(lineEstimate));
    FIndex.reserve(lineEstimate);
    const char* const data = AText.constData();
    const qsizetype length = AText.size();
    qsizetype start = 0;
    while (start < length) {
        qsizetype end = start;
        while (end < length && data[end] != '\r' && data[end] != '\n')
            ++end;
        const QByteArrayView line(data + start, end - start);
        start = end + 1;
        if (end + 1 < length && data[end] == '\r' && data[end + 1] == '\n')
            ++start;
        const qsizetype eq = line.lastIndexOf('=');
        if (eq <= 0)
            continue;
        const qint64 id = ParseID(line.sliced(eq + 1));
        if (id > 0)
            Insert(DecodeWindows1252(line.first(eq)), id);
    }
    FSearchReady = false;
    Sort();
}

qint64 TWordList::ParseID(QByteArrayView AText) {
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

void TWordList::PrepareSearch() {
    Sort();
    if (FSearchReady)
        return;
    qsizetype size = 0;
    for (const TItem& item : FEntries)
        size += item.Key.size() + 1;
    FFolded.clear();
    FFolded.reserve(size);
    FOffsets.clear();
    FOffsets.reserve(FEntries.size() + 1);
    for (const TItem& item : FEntries) {
        FOffsets.push_back(FFolded.size());
        FFolded += item.Key;
        FFolded += QLatin1Char('\n'); // never part of a word: words are lines
    }
    FOffsets.push_back(FFolded.size());
    FSearchReady = true;
}

qsizetype TWordList::EntryAt(qsizetype AOffset) const {
    return qsizetype(std::upper_bound(FOffsets.begin(), FOffsets.end(), AOffset) - FOffsets.begin()) - 1;
}

QString TWordList::Search(const QStringList& ASubTerms, qsizetype AFrom, qsizetype ATo) const {
    TAVOLIND_ASSERT(FSearchReady, QStringLiteral("TWordList.Search: PrepareSearch fehlt"));
    AFrom = std::max<qsizetype>(AFrom, 0);
    ATo = std::min<qsizetype>(ATo, Count() - 1);
    if (ATo < AFrom)
        return QString();
    // One pass over the joined words per sub-term; the hits are then put into (entry, sub-term) order.
    std::vector<std::pair<qsizetype, qsizetype>> hits;
    const QStringView all(FFolded);
    const qsizetype rangeEnd = FOffsets[size_t(ATo) + 1];
    for (qsizetype term = 0; term < ASubTerms.size(); ++term) {
        const QString needle = Fold(ASubTerms[term]);
        if (needle.isEmpty() || needle.contains(QLatin1Char('\n')) || needle.contains(QLatin1Char('\r')))
            continue;
        qsizetype pos = FOffsets[size_t(AFrom)];
        while (pos < rangeEnd) {
            const qsizetype found = all.first(rangeEnd).indexOf(needle, pos);
            if (found < 0)
                break;
            const qsizetype entry = EntryAt(found);
            hits.emplace_back(entry, term);
            pos = FOffsets[size_t(entry) + 1];
        }
    }
    std::sort(hits.begin(), hits.end());
    QString result;
    for (const auto& hit : hits) {
        result += QString::number(FEntries[size_t(hit.first)].Entry.ID);
        result += QLatin1Char(',');
    }
    return result;
}
