#pragma once
// The text of a PDF document by page: what the full-text job extracts, the page-text file keeps and the
// snippets of search results read. Plain values; any thread.

#include <QList>
#include <QString>

struct TPageText {
    int Page = 0; // 1-based
    QString Text; // lines separated by '\n'; words split by a line-end hyphen are joined
};

struct TPageTexts {
    int PageCount = 0;      // pages of the document (pages without text are not listed)
    QList<TPageText> Pages; // ascending page numbers
};

// The text of one document as the extraction leaves it.
struct TPageTextExtraction {
    TPageTexts Texts;     // what was read (up to the problem, if any)
    QString Problem;      // empty, or why the document was not read whole (German, for a W: line)
    bool Stopped = false; // the run was asked to stop: Texts are incomplete and must not be kept
};
