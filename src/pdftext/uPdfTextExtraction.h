#pragma once
// The text of a PDF document by page, through MuPDF's structured text, bounded in time and memory: the
// full-text job reads documents from servers and users, and a hostile one must cost a warning, never a
// hang or the memory of the machine.
// Thread: any; each call has its own MuPDF context (and a short-lived watchdog thread for the limits).

#include "uPageTexts.h"

#include <QByteArray>

#include <functional>

struct TPdfTextLimits {
    int PageMilliseconds = 10000;                  // one page's interpretation
    int DocumentMilliseconds = 120000;             // the whole document
    size_t MemoryBytes = size_t(512) << 20;        // everything MuPDF holds at once for the document
    qsizetype PageCharacters = qsizetype(4) << 20; // text kept per page (UTF-16 units); the rest is cut
};

// APdf: the document's bytes. AStop is asked now and then (from another thread); true ends the run.
// Errors: none raised; every failure (not a PDF, broken, encrypted with a password, a limit) is a Problem.
TPageTextExtraction ExtractPdfText(const QByteArray& APdf, const TPdfTextLimits& ALimits,
                                   const std::function<bool()>& AStop = {});
