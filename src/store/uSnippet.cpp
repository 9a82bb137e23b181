/*
 * Builds the snippet shown under a search result. It walks the pages in stored order and takes the
 * first page with a hit. On that page it finds the earliest occurrence of any term in the text
 * with white space collapsed. It then cuts a window around that hit and moves the window's edges
 * to nearby word boundaries through StartAtWord and EndAtWord.
 */
#include "uSnippet.h"

#include "uWordExtraction.h"

namespace {
const QChar Ellipsis(0x2026);

// Runs of white space (line breaks included) become one space.
QString Collapsed(QStringView AText) {
    QString out;
    out.reserve(AText.size());
    bool space = false;
    for (const QChar c : AText) {
        if (c.isSpace()) {
            // Leading blanks never produce a space because out is still empty, and trailing ones
            // are never written, so "  a \n b  " becomes "a b".
            space = !out.isEmpty();
            continue;
        }
        if (space)
            out.append(u' ');
        space = false;
        out.append(c);
    }
    return out;
}

// Moves a window edge to a word boundary when one lies within AReach characters.
qsizetype StartAtWord(const QString& AText, qsizetype AStart, qsizetype ALimit, qsizetype AReach) {
    if (AStart <= 0)
        return 0;
    for (qsizetype i = AStart; i < ALimit && i < AStart + AReach; ++i)
        if (AText.at(i - 1) == u' ')
            return i;
    return AStart;
}
qsizetype EndAtWord(const QString& AText, qsizetype AEnd, qsizetype ALimit, qsizetype AReach) {
    if (AEnd >= AText.size())
        return AText.size();
    for (qsizetype i = AEnd; i > ALimit && i > AEnd - AReach; --i)
        if (AText.at(i) == u' ')
            return i;
    return AEnd;
}
} // namespace

QString TSnippet::Marked() const {
    return Text.left(HitStart) + QChar(0x00AB) + Text.mid(HitStart, HitLength) + QChar(0x00BB) +
           Text.mid(HitStart + HitLength);
}

QString TSnippet::PageText() const { return QStringLiteral("S. %1").arg(Page); }

QStringList SnippetTerms(const QString& ASearchText, bool AAndSearch) {
    return SplitDelimitedText(ASearchText, AAndSearch ? u',' : u' ');
}

TSnippet FindSnippet(const TPageTexts& ATexts, const QStringList& ATerms, int AWidth) {
    TSnippet snippet;
    for (const TPageText& page : ATexts.Pages) {
        const QString text = Collapsed(page.Text);
        qsizetype hit = -1, length = 0;
        for (const QString& term : ATerms) {
            const QString t = Collapsed(term);
            if (t.isEmpty())
                continue;
            const qsizetype at = text.indexOf(t, 0, Qt::CaseInsensitive);
            // At equal positions the longer term wins, so the hit covers as much text as possible.
            if (at >= 0 && (hit < 0 || at < hit || (at == hit && t.size() > length))) {
                hit = at;
                length = t.size();
            }
        }
        if (hit < 0)
            continue;
        const qsizetype reach = 12;
        // Two fifths of the spare width goes before the hit. Width 100 and a hit of 8 characters
        // at 200 give 36, so the window is 164..264 before both edges move to word boundaries,
        // never into the hit.
        const qsizetype before = std::max<qsizetype>(0, (AWidth - length) * 2 / 5);
        qsizetype start = StartAtWord(text, std::max<qsizetype>(0, hit - before), hit, reach);
        qsizetype end = EndAtWord(text, std::max(start + AWidth, hit + length), hit + length, reach);
        snippet.Text = text.mid(start, end - start);
        snippet.HitStart = hit - start;
        // HitStart counts the leading ellipsis too, so Marked slices at the right place.
        if (start > 0) {
            snippet.Text.prepend(Ellipsis);
            ++snippet.HitStart;
        }
        if (end < text.size())
            snippet.Text.append(Ellipsis);
        snippet.HitLength = length;
        snippet.Page = page.Page;
        return snippet;
    }
    return snippet;
}
