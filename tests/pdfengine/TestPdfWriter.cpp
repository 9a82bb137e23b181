/*
 * Builds a complete PDF in memory and runs external programs for the tests. Objects are numbered
 * in a fixed layout, so page references can be written before any object exists. Each object's
 * byte offset is recorded as it is appended, and the cross-reference table and trailer are then
 * written from those offsets. MakeTextPage supplies filler text for text-heavy pages, and RunTool
 * runs external programs with a timeout.
 */
#include "TestPdfWriter.h"

#include <QProcess>

namespace {

// Fixed notation with two decimals, so 842 becomes "842.00" and 595.2756 becomes "595.28", never
// an exponent form.
QByteArray Num(double aValue)
{
    return QByteArray::number(aValue, 'f', 2);
}

// Text inside a PDF literal string: only ASCII is written, with (, ) and \ escaped.
QByteArray Literal(const QString& aText)
{
    QByteArray out;
    for (const QChar c : aText) {
        // Characters at or above 128 become '?', so "Straße" is written as "Stra?e". Escaping the
        // three delimiters keeps an unbalanced parenthesis from ending the literal early.
        const char ch = c.unicode() < 128 ? char(c.unicode()) : '?';
        if (ch == '(' || ch == ')' || ch == '\\')
            out += '\\';
        out += ch;
    }
    return out;
}

} // namespace

QByteArray MakeTestPdf(const QList<TTestPage>& aPages, const QString& aTitle)
{
    // Objects: 1 catalog, 2 page tree, 3 font, 4 info, then per page its page object and content stream.
    QList<QByteArray> objects;
    // Page i is object 5 + 2i and its content stream is 6 + 2i, so two pages give "5 0 R 7 0 R ".
    QByteArray kids;
    for (int i = 0; i < aPages.size(); ++i)
        kids += QByteArray::number(5 + 2 * i) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [ " + kids + "] /Count " + QByteArray::number(aPages.size()) + " >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    objects << "<< /Title (" + Literal(aTitle) + ") /Producer (Tavolind tests) >>";
    for (int i = 0; i < aPages.size(); ++i) {
        const TTestPage& p = aPages[i];
        // A leading of 12 moves each T* down 12 pt, and Td puts the first baseline at (72, Height
        // - 72), which is y = 228 on a 300 pt high page.
        QByteArray content = "BT /F1 10 Tf 12 TL " + Num(72) + " " + Num(p.Height - 72) + " Td\n";
        for (const QString& line : p.Lines)
            content += "(" + Literal(line) + ") Tj T*\n";
        content += "ET\n";
        QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Num(p.Width) + " " + Num(p.Height) +
                          "] /Rotate " + QByteArray::number(p.Rotate) + " /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                          QByteArray::number(6 + 2 * i) + " 0 R";
        if (!p.AnnotsValue.isEmpty())
            page += " /Annots " + p.AnnotsValue;
        objects << page + " >>";
        objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream";
    }

    QByteArray pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before appending, so it points at the "N 0 obj" line; list index i
        // is object i + 1.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table starts at object 0 with one more entry than there are objects. Every entry has 10
    // + 1 + 5 + 1 + 1 + 1 + 1 = 20 bytes, which is why a space comes before each newline.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // startxref gives the byte offset of the "xref" keyword recorded above.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

TTestPage MakeTextPage(int aPageNumber, int aLines)
{
    TTestPage page;
    // For page 2 and i = 8 this gives "Seite 2, Zeile 9 ... Haushalt 2021", since 2020 + 8 % 7 =
    // 2021.
    for (int i = 0; i < aLines; ++i)
        page.Lines << QStringLiteral("Seite %1, Zeile %2: Der Rat beschliesst die Vorlage zur Sanierung der "
                                     "Grundschule und die Mittel im Haushalt %3.")
                          .arg(aPageNumber)
                          .arg(i + 1)
                          .arg(2020 + i % 7);
    return page;
}

int RunTool(const QString& aProgram, const QStringList& aArguments, QByteArray* aOutput)
{
    QProcess process;
    process.start(aProgram, aArguments);
    // Also returns -1 when the program cannot be started, because waitForFinished then returns
    // false at once.
    if (!process.waitForFinished(60000))
        return -1;
    if (aOutput)
        *aOutput = process.readAllStandardOutput();
    // A crash also yields -1, the same as a timeout.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
