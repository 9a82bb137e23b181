#pragma once
// A small writer of text-only PDF documents (A4, Helvetica, WinAnsi encoding) for the documents shipped
// with the program. Pure and deterministic: the same input gives the same bytes.

#include <QByteArray>
#include <QList>
#include <QString>

// One block of a document: a heading or a paragraph (wrapped to the page width).
struct TPdfBlock {
    enum class TKind { Title, Heading, Paragraph };
    TKind Kind = TKind::Paragraph;
    QString Text;
};

// The PDF of the blocks, paginated as needed; ATitle goes into the document information.
// Throws std::invalid_argument when a text holds a character outside Latin-1 (the encoding of the fonts).
QByteArray MakeTextPdf(const QString& ATitle, const QList<TPdfBlock>& ABlocks);

// Parses the source text of a shipped document: the first line is the title, lines beginning with "## " are
// headings, other lines are joined into paragraphs, which end at blank lines.
QList<TPdfBlock> ParseDocumentSource(const QString& ASource);
