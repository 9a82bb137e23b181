#pragma once
// Small, well-formed PDFs written by hand for the tests and benchmarks (no downloaded samples): pages of
// any size and /Rotate with text lines in a standard font whose /ToUnicode map names every character, so
// that text beyond Latin-1 (other scripts, ligature characters) reaches a text extractor as written; pages
// that are only a picture; a page's raw content stream (written compressed); a raw /Annots value (to
// plant broken arrays).
// Pure; any thread; no errors (RunTool: -1 when the program cannot run).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TTestPage {
    double Width = 595;
    double Height = 842;
    int Rotate = 0;
    QStringList Lines;      // 10 pt Helvetica from the top-left margin (72, Height - 72) downwards, 12 pt apart
    QByteArray AnnotsValue; // raw PDF value of /Annots, e.g. "[ << /Subtype /Link ... >> ]"; empty = none
    bool Picture = false;   // a grey picture instead of the lines
    QByteArray RawContent;  // when set: the page's content stream as it is (FlateDecode-compressed)
};

// At most 31 distinct characters beyond Latin-1 per document.
QByteArray MakeTestPdf(const QList<TTestPage>& aPages, const QString& aTitle = {});

// A page of aLines lines of running text, for text-heavy documents.
TTestPage MakeTextPage(int aPageNumber, int aLines);
// A page whose content stream shows one text of aCharacters letters (compressed: a few hundred KB).
TTestPage MakeHugeTextPage(qsizetype aCharacters);

// Runs a program with arguments; returns its exit code, stdout in aOutput (may be null).
int RunTool(const QString& aProgram, const QStringList& aArguments, QByteArray* aOutput = nullptr);
