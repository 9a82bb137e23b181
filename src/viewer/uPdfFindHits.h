#pragma once
// The hits of a search in one open document, without widgets: which words are looked for (the rules of the
// full-text search), where they occur on a page's text, and the list of hits found so far with the current
// one, walked across pages, and the count shown in the find bar ("Treffer 3 von 17", "Keine Treffer.").
//
// Pages arrive one at a time from the background step in the order it reads them (from a start page to
// the end, then from the first page); the list keeps them in document order. The first hit found becomes
// the current one, so the window can show it before the rest of the document is read.
// Value type; any thread, one at a time (the PDF window keeps it on the user-interface thread). No errors.

#include "uFPdfTypes.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One occurrence of a word on a page: one rectangle per text line it covers (page coordinates, y up).
struct TPdfFindHit {
    int Page = -1;
    int CharIndex = 0; // position in the page's text, for the order on the page
    QList<TFPdfRect> Rects;
    bool operator==(const TPdfFindHit&) const = default;
};

// The words a search text looks for, split as the full-text search splits it: white space separates words
// (an AND search also splits at commas); a part in double quotes stays together and loses its quotes.
// Duplicates ignoring case are dropped.
QStringList PdfFindWords(const QString& aSearchText, bool aAndSearch);

// Every occurrence of any of aWords (fragments of words, ignoring case) in the text of page aPage, in text
// order. A word split by a hyphen at a line end is found whole, and a line end counts as a space. Where the
// hits of two words overlap, a hit lying inside another one is dropped.
QList<TPdfFindHit> FindHitsOnPage(int aPage, const TFPdfPageText& aText, const QStringList& aWords);

// The form in which a page's bare characters and the words are compared before a page is read with its
// layout: case folded, without white space and hyphens, ligatures spelled out.
QString FindKey(QStringView aText);
// Whether a page with the bare characters aChars (TFPdf::PageChars) can hold one of the words, given as
// FindKey forms: never false where FindHitsOnPage finds a hit on the page's text.
bool PageMayHold(const QString& aChars, const QStringList& aKeys);

class TPdfFindHits {
public:
    // A new search for aWords over aPageCount pages, read from aStartPage on; no hits yet.
    void Reset(const QStringList& aWords, int aPageCount, int aStartPage);
    // Nothing searched, nothing to show.
    void Clear();

    // The hits of one page (in text order). Returns true when this made the first current hit.
    bool AddPage(int aPage, const QList<TPdfFindHit>& aHits);
    // A page whose text could not be read: counted, no hits.
    void AddFailedPage(int aPage);
    // Every page is read (or the search was given up).
    void Finish();

    const QStringList& Words() const { return FWords; }
    bool Active() const { return !FWords.isEmpty(); }
    bool Searching() const { return Active() && !FFinished; }
    int Count() const { return FCount; }
    int PagesRead() const { return FPagesRead; }
    int FailedPages() const { return FFailedPages; }
    // 1-based number of the current hit in document order, 0 without one.
    int CurrentNumber() const;
    bool HasCurrent() const { return FCurrentPage >= 0; }
    TPdfFindHit Current() const;

    // The next / previous hit in document order; after the last comes the first once the whole document is
    // read (before that, a hit beyond the pages read is not known yet: false, nothing changes).
    bool Next();
    bool Prior();
    // The first hit on or after aPage (wrapping to the start) becomes current; false when none is known.
    bool MoveToPage(int aPage);

    QList<TPdfFindHit> HitsOnPage(int aPage) const { return FHits.value(aPage); }
    // "Treffer 3 von 17", "Keine Treffer.", and while reading "Suche läuft …" / "Treffer 1 von 4 …".
    QString CountText() const;

private:
    bool Step(int aDirection);

    QStringList FWords;
    int FPageCount = 0;
    int FStartPage = 0;
    QMap<int, QList<TPdfFindHit>> FHits; // pages with hits only
    QList<bool> FRead;                   // per page: read (with or without hits, or failed)
    int FCount = 0;
    int FPagesRead = 0;
    int FFailedPages = 0;
    bool FFinished = true;
    int FCurrentPage = -1;
    int FCurrentIndex = -1;
};
