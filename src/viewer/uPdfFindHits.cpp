#include "uPdfFindHits.h"

#include "uWordExtraction.h"

#include <QSet>
#include <algorithm>

QStringList PdfFindWords(const QString& aSearchText, bool aAndSearch) {
    // As the full-text search: the terms of an AND search are split at commas and white space, and every
    // term (the whole text otherwise) into its space-separated parts, quoted parts kept together.
    const QStringList terms = aAndSearch ? SplitDelimitedText(aSearchText, QLatin1Char(',')) : QStringList{aSearchText};
    QStringList words;
    QSet<QString> seen;
    for (const QString& term : terms)
        for (const QString& word : SplitDelimitedText(term, QLatin1Char(' '))) {
            const QString key = word.toCaseFolded();
            if (!word.isEmpty() && !seen.contains(key)) {
                seen.insert(key);
                words << word;
            }
        }
    return words;
}

namespace {

bool IsHyphen(QChar c) {
    return c == QLatin1Char('-') || c == QChar(0x00AD) || c == QChar(0x2010) || c == QChar(0x2011);
}

bool IsEmptyBox(const TFPdfRect& aBox) { return aBox.Left == aBox.Right && aBox.Top == aBox.Bottom; }

TFPdfRect Union(const TFPdfRect& a, const TFPdfRect& b) {
    return TFPdfRect{std::min(a.Left, b.Left), std::max(a.Top, b.Top), std::max(a.Right, b.Right),
                     std::min(a.Bottom, b.Bottom)};
}

} // namespace

QString FindKey(QStringView aText) {
    // Every page's bare characters pass through here: one pass that writes the folded characters in place
    // (appending and folding the whole string afterwards took a tenth of a search's time).
    QString key(aText.size(), Qt::Uninitialized);
    qsizetype used = 0;
    const auto put = [&](char16_t aUnit) {
        if (used == key.size())
            key.resize(key.size() + 8); // only a ligature spelt out writes more than it reads
        key.data()[used++] = QChar(aUnit);
    };
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const char16_t c = aText[i].unicode();
        if (c < 0x80) {
            if (c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'-')
                continue;
            put(c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < aText.size() && aText[i + 1].isLowSurrogate()) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, aText[i + 1].unicode()));
            put(QChar::highSurrogate(folded));
            put(QChar::lowSurrogate(folded));
            ++i;
        } else if (QChar::isSpace(c) || IsHyphen(QChar(c))) {
            continue;
        } else if (c >= 0xFB00 && c <= 0xFB06) {
            // The structured text spells ligatures out (ﬁ → fi); the bare characters may still hold them.
            for (const QChar d : QChar(c).decomposition())
                put(QChar::toCaseFolded(d.unicode()));
        } else {
            put(QChar::toCaseFolded(c));
        }
    }
    key.truncate(used);
    return key;
}

bool PageMayHold(const QString& aChars, const QStringList& aKeys) {
    if (aKeys.isEmpty())
        return false;
    const QString page = FindKey(aChars);
    for (const QString& key : aKeys)
        if (key.isEmpty() || page.contains(key))
            return true;
    return false;
}

QList<TPdfFindHit> FindHitsOnPage(int aPage, const TFPdfPageText& aText, const QStringList& aWords) {
    // The text as it is read: a hyphen ending a line between two letters joins the word's halves, other
    // line ends are spaces. Map holds each character's position in the page text.
    const QString& text = aText.Text;
    QString joined;
    QList<int> map;
    joined.reserve(text.size());
    map.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (IsHyphen(c) && i > 0 && text.at(i - 1).isLetter() && i + 2 < text.size() &&
            text.at(i + 1) == QLatin1Char('\n') && text.at(i + 2).isLetter()) {
            ++i; // the hyphen and the line end
            continue;
        }
        joined.append(c == QLatin1Char('\n') ? QLatin1Char(' ') : c);
        map.append(i);
    }

    struct TSpan {
        int From;
        int Length;
    };
    QList<TSpan> spans;
    for (const QString& word : aWords) {
        if (word.isEmpty())
            continue;
        for (qsizetype at = joined.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
             at = joined.indexOf(word, at + 1, Qt::CaseInsensitive))
            spans.append(TSpan{int(at), int(word.size())});
    }
    // Text order; of hits starting together the longer first, so the shorter one lies inside it.
    std::sort(spans.begin(), spans.end(),
              [](const TSpan& a, const TSpan& b) { return a.From != b.From ? a.From < b.From : a.Length > b.Length; });

    QList<TPdfFindHit> hits;
    int coveredTo = -1; // end of the last hit kept
    for (const TSpan& span : spans) {
        if (span.From + span.Length <= coveredTo)
            continue;
        coveredTo = std::max(coveredTo, span.From + span.Length);
        TPdfFindHit hit{aPage, map.at(span.From), {}};
        // One rectangle per text line: a line end in the page text between two characters starts a new one.
        int previous = -1;
        for (int k = span.From; k < span.From + span.Length; ++k) {
            const int i = map.at(k);
            const TFPdfRect& box = aText.CharBoxes.value(i);
            const bool newLine = previous < 0 || text.mid(previous, i - previous).contains(QLatin1Char('\n'));
            previous = i;
            if (IsEmptyBox(box))
                continue;
            if (newLine || hit.Rects.isEmpty())
                hit.Rects.append(box);
            else
                hit.Rects.last() = Union(hit.Rects.last(), box);
        }
        if (!hit.Rects.isEmpty())
            hits.append(hit);
    }
    return hits;
}

void TPdfFindHits::Reset(const QStringList& aWords, int aPageCount, int aStartPage) {
    Clear();
    FWords = aWords;
    FPageCount = std::max(0, aPageCount);
    FStartPage = std::clamp(aStartPage, 0, std::max(0, FPageCount - 1));
    FRead.fill(false, FPageCount);
    FFinished = FWords.isEmpty() || FPageCount == 0;
}

void TPdfFindHits::Clear() {
    FWords.clear();
    FPageCount = 0;
    FStartPage = 0;
    FHits.clear();
    FRead.clear();
    FCount = 0;
    FPagesRead = 0;
    FFailedPages = 0;
    FFinished = true;
    FCurrentPage = -1;
    FCurrentIndex = -1;
}

bool TPdfFindHits::AddPage(int aPage, const QList<TPdfFindHit>& aHits) {
    if (aPage < 0 || aPage >= FPageCount || FRead.at(aPage))
        return false;
    FRead[aPage] = true;
    ++FPagesRead;
    if (aHits.isEmpty())
        return false;
    FHits.insert(aPage, aHits);
    FCount += int(aHits.size());
    if (FCurrentPage >= 0)
        return false;
    FCurrentPage = aPage;
    FCurrentIndex = 0;
    return true;
}

void TPdfFindHits::AddFailedPage(int aPage) {
    if (aPage < 0 || aPage >= FPageCount || FRead.at(aPage))
        return;
    FRead[aPage] = true;
    ++FPagesRead;
    ++FFailedPages;
}

void TPdfFindHits::Finish() { FFinished = true; }

int TPdfFindHits::CurrentNumber() const {
    if (FCurrentPage < 0)
        return 0;
    int number = FCurrentIndex + 1;
    for (auto it = FHits.cbegin(); it != FHits.cend() && it.key() < FCurrentPage; ++it)
        number += int(it.value().size());
    return number;
}

TPdfFindHit TPdfFindHits::Current() const {
    return FCurrentPage >= 0 ? FHits.value(FCurrentPage).value(FCurrentIndex) : TPdfFindHit{};
}

bool TPdfFindHits::Step(int aDirection) {
    if (FCurrentPage < 0)
        return false;
    const int onPage = int(FHits.value(FCurrentPage).size());
    if (FCurrentIndex + aDirection >= 0 && FCurrentIndex + aDirection < onPage) {
        FCurrentIndex += aDirection;
        return true;
    }
    // The pages after (before) the current one, wrapping only over a document read to its end; a page not
    // read yet may hold the next hit, so the walk stops there.
    for (int step = 1; step <= FPageCount; ++step) {
        int page = FCurrentPage + aDirection * step;
        if (page < 0 || page >= FPageCount) {
            if (!FFinished)
                return false;
            page = (page + FPageCount) % FPageCount;
        }
        if (!FRead.at(page))
            return false;
        if (const auto it = FHits.constFind(page); it != FHits.cend()) {
            FCurrentPage = page;
            FCurrentIndex = aDirection > 0 ? 0 : int(it.value().size()) - 1;
            return true;
        }
    }
    return false;
}

bool TPdfFindHits::Next() { return Step(+1); }

bool TPdfFindHits::Prior() { return Step(-1); }

bool TPdfFindHits::MoveToPage(int aPage) {
    if (FHits.isEmpty())
        return false;
    auto it = FHits.lowerBound(aPage);
    if (it == FHits.end())
        it = FHits.begin();
    FCurrentPage = it.key();
    FCurrentIndex = 0;
    return true;
}

QString TPdfFindHits::CountText() const {
    if (!Active())
        return QString();
    if (!FFinished)
        return FCount == 0 ? QStringLiteral("Suche läuft …")
                           : QStringLiteral("Treffer %1 von %2 …").arg(CurrentNumber()).arg(FCount);
    QString text = FCount == 0 ? QStringLiteral("Keine Treffer.")
                               : QStringLiteral("Treffer %1 von %2").arg(CurrentNumber()).arg(FCount);
    if (FFailedPages == 1)
        text += QStringLiteral(" (1 Seite konnte nicht gelesen werden)");
    else if (FFailedPages > 1)
        text += QStringLiteral(" (%1 Seiten konnten nicht gelesen werden)").arg(FFailedPages);
    return text;
}
