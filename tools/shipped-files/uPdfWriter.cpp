/*
 * Turns parsed text blocks into a single-file PDF 1.4 written by hand. ParseDocumentSource splits
 * source text into title, heading and paragraph blocks. LayOut wraps each block by an estimated
 * character width and places lines top-down into page content streams. MakeTextPdf then numbers
 * the objects, writes them and builds the cross-reference table from their byte offsets. The fonts
 * are the two standard Helvetica faces, so nothing is embedded and only Latin-1 text can be
 * written.
 */
#include "uPdfWriter.h"

#include <QStringList>

#include <stdexcept>

namespace {

// A4 in PDF points (1/72 inch); with the 64-point margins, 467.28 points of line width remain.
constexpr double PageWidth = 595.28;
constexpr double PageHeight = 841.89;
constexpr double Margin = 64;
// Average advance of Helvetica in German text, a little on the safe side, in units of the font size.
constexpr double AverageCharWidth = 0.53;

struct TStyle {
    const char* Font;
    double Size;
    double Leading;
    double SpaceBefore;
};

// Title and heading use F2 (bold), paragraphs F1; SpaceBefore is the gap added above a block
// unless it starts a page.
TStyle StyleOf(TPdfBlock::TKind AKind) {
    switch (AKind) {
    case TPdfBlock::TKind::Title:
        return {"F2", 20, 26, 0};
    case TPdfBlock::TKind::Heading:
        return {"F2", 13, 18, 14};
    case TPdfBlock::TKind::Paragraph:
        break;
    }
    return {"F1", 11, 15.5, 7};
}

// Text of a PDF string literal in WinAnsi (Latin-1 is its subset from 0xA0 on).
QByteArray PdfString(const QString& AText) {
    QByteArray out = "(";
    for (QChar c : AText) {
        // 0x80 to 0x9F are refused because WinAnsi places different characters there than Latin-1
        // does.
        if (c.unicode() > 0xFF || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
            throw std::invalid_argument("character outside Latin-1 in: " + AText.toStdString());
        const char b = char(c.unicode());
        // Parentheses and backslash must be escaped inside a PDF literal string.
        if (b == '(' || b == ')' || b == '\\')
            out += '\\';
        out += b;
    }
    return out + ')';
}

QStringList Wrap(const QString& AText, double AFontSize) {
    // Example: at 11 points a paragraph line allows int(467.28 / 5.83) = 80 characters, a heading
    // at 13 points allows 67, and the title at 20 points allows 44.
    const int maxChars = int((PageWidth - 2 * Margin) / (AverageCharWidth * AFontSize));
    QStringList lines;
    QString line;
    for (const QString& word : AText.split(u' ', Qt::SkipEmptyParts)) {
        // A word longer than maxChars still goes on a line of its own and is never split.
        if (!line.isEmpty() && line.size() + 1 + word.size() > maxChars) {
            lines.append(line);
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// The page content streams: text lines placed top-down, a new page when one is full.
QList<QByteArray> LayOut(const QList<TPdfBlock>& ABlocks) {
    QList<QByteArray> pages{QByteArray()};
    // y is the baseline of the last line placed, measured upward from the page bottom; it starts
    // at the top margin.
    double y = PageHeight - Margin;
    for (const TPdfBlock& block : ABlocks) {
        const TStyle style = StyleOf(block.Kind);
        const QStringList lines = Wrap(block.Text, style.Size);
        // A block that begins exactly at the top of a page gets no gap above it.
        if (y != PageHeight - Margin)
            y -= style.SpaceBefore;
        // A heading keeps at least its first following line with it.
        const double needed = style.Leading * (block.Kind == TPdfBlock::TKind::Heading ? 2 : 1);
        for (const QString& line : lines) {
            // The test runs before every line, so each heading line needs room for two leadings; a
            // paragraph line at 15.5 moves to a new page once y is below 79.5.
            if (y - needed < Margin) {
                pages.append(QByteArray());
                y = PageHeight - Margin;
            }
            y -= style.Leading;
            // Each line has its own BT/ET pair, which resets the text position, so Td places it at
            // absolute page coordinates.
            pages.last() += "BT /" + QByteArray(style.Font) + ' ' + QByteArray::number(style.Size) + " Tf " +
                            QByteArray::number(Margin) + ' ' + QByteArray::number(y, 'f', 2) + " Td " +
                            PdfString(line) + " Tj ET\n";
        }
    }
    return pages;
}

} // namespace

QByteArray MakeTextPdf(const QString& ATitle, const QList<TPdfBlock>& ABlocks) {
    const QList<QByteArray> pages = LayOut(ABlocks);
    // Objects: 1 catalog, 2 page tree, 3 and 4 fonts, 5 information, then a page and its content per page.
    QList<QByteArray> objects;
    // Page i is object 6 + 2i and its content stream is 7 + 2i, matching the order in which
    // objects are appended below; two pages give Kids [6 0 R 8 0 R].
    QByteArray kids;
    for (int i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(6 + 2 * i) + " 0 R ";
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pages.size()) + " >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
    objects.append("<< /Title " + PdfString(ATitle) + " /Producer (Tavolind) >>");
    for (int i = 0; i < pages.size(); ++i) {
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(PageWidth) + ' ' +
                       QByteArray::number(PageHeight) + "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> " +
                       "/Contents " + QByteArray::number(7 + 2 * i) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(pages[i].size()) + " >>\nstream\n" + pages[i] + "endstream");
    }

    // The second line holds bytes above 127 so that tools treat the file as binary.
    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Each offset is taken before its object is written, so object n's offset sits at index n
        // - 1 and becomes its xref entry.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the required free-list head, so the table and /Size count one more than there are
    // objects.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\n" +
           "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Example: "Hilfe\n\nIntro line\nmore\n## Setup\nText" gives Title "Hilfe", Paragraph "Intro line
// more", Heading "Setup" and Paragraph "Text".
QList<TPdfBlock> ParseDocumentSource(const QString& ASource) {
    QList<TPdfBlock> blocks;
    QString paragraph;
    auto flush = [&] {
        if (!paragraph.isEmpty())
            blocks.append({TPdfBlock::TKind::Paragraph, paragraph});
        paragraph.clear();
    };
    const QStringList lines = ASource.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also drops a trailing \r, so sources with CRLF line ends parse the same, and
        // spaces before "##" still mark a heading.
        const QString line = lines[i].trimmed();
        // split always yields at least one line, so the result always begins with a title block,
        // even an empty one.
        if (i == 0) {
            blocks.append({TPdfBlock::TKind::Title, line});
        } else if (line.isEmpty()) {
            flush();
        } else if (line.startsWith(QStringLiteral("## "))) {
            flush();
            blocks.append({TPdfBlock::TKind::Heading, line.mid(3)});
        } else {
            paragraph += (paragraph.isEmpty() ? QString() : QStringLiteral(" ")) + line;
        }
    }
    // The last paragraph is kept even when no blank line follows it.
    flush();
    return blocks;
}
