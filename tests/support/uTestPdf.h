#pragma once
// Small PDFs written by hand for the full-text tests (no downloaded samples): pages of text lines in a
// standard font whose /ToUnicode map names every character, so that text beyond Latin-1 (other scripts,
// ligature characters) reaches a text extractor as written; pages that are only a picture; a content
// stream that can be compressed.
// Pure; any thread; no errors.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TTestPdfPage {
    QStringList Lines;    // one text line each, top down
    bool Picture = false; // a grey picture instead of text
    QByteArray RawContent; // when set: the page's content stream as it is (FlateDecode-compressed)
};

// At most 31 distinct characters beyond Latin-1 per document.
QByteArray TestPdf(const QList<TTestPdfPage>& APages);
// A page whose content stream shows one text of ACharacters letters (compressed: a few hundred KB).
TTestPdfPage TestPdfPageWithHugeText(qsizetype ACharacters);
