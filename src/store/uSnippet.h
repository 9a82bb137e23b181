#pragma once
// The snippet of a search result: about 100 characters of a document's page text around the first hit of
// the search terms, with the hit and the page.
// Pure functions; any thread; no errors.

#include "uPageTexts.h"

#include <QString>
#include <QStringList>

struct TSnippet {
    QString Text;           // white space collapsed; "…" where the page text goes on
    qsizetype HitStart = 0; // the hit inside Text
    qsizetype HitLength = 0;
    int Page = 0; // 1-based; 0: no hit (no snippet)
    bool IsValid() const { return Page > 0; }
    // Text with the hit between « and ».
    QString Marked() const;
    // "S. 4"
    QString PageText() const;
};

// The terms whose first occurrence makes the snippet: the parts of the search text as the word search
// takes them (white space separates, and commas in an AND search; a part in double quotes stays whole).
QStringList SnippetTerms(const QString& ASearchText, bool AAndSearch);

// The first hit (earliest page, then earliest position) of any term, ignoring letter case; the window
// around it is about AWidth characters and starts and ends at word boundaries where one is near.
TSnippet FindSnippet(const TPageTexts& ATexts, const QStringList& ATerms, int AWidth = 100);
