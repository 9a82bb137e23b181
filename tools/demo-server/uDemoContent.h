#pragma once
// Sample content of the demo server: small valid PDFs with German text, a PNG logo, word lists.

#include <QByteArray>
#include <QString>
#include <QStringList>

// A one-page PDF showing the title and the paragraphs in Helvetica (WinAnsi). When AMinBytes is larger
// than the natural size, comment lines in the page content pad the file up to that size.
// Pure and deterministic; no errors.
QByteArray MakeDemoPdf(const QString &ATitle, const QStringList &AParagraphs, qsizetype AMinBytes = 0);

// An RGB PNG of the given size with a deterministic two-colour pattern. Pure; no errors.
QByteArray MakeDemoPng(int AWidth, int AHeight);

// The server's word list of a text: every distinct word (letters or digits, at least two characters)
// in first-seen order, one per line ended by CR LF, in Windows-1252; words with characters beyond
// Latin-1 are left out.
QByteArray MakeWordList(const QString &AText);
