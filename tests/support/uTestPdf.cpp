/*
 * Writes a PDF by hand into memory. MakeTestPdf first turns each page into content-stream text,
 * giving characters outside 32..255 codes in one shared TCodes table. It then lists the numbered
 * objects (catalog, page tree, font, ToUnicode map, picture, info, then a page and a content
 * stream per page) and writes them while noting each byte offset. It ends with the cross-reference
 * table and a trailer that names the catalog and the info object.
 */
#include "uTestPdf.h"

#include <QMap>
#include <QProcess>

namespace {

// Two decimals, e.g. 842 becomes "842.00".
QByteArray Num(double aValue) { return QByteArray::number(aValue, 'f', 2); }

// Codes 1..31 stand for the characters beyond Latin-1; the rest map to themselves.
struct TCodes {
    // Each character outside 32..255 gets the next free code in first-seen order: the first such
    // character gets 1, the second 2.
    QMap<char32_t, int> Extra;

    // aLine inside a PDF literal string.
    QByteArray Encode(const QString& aLine) {
        QByteArray out;
        // Going through UCS-4 makes a surrogate pair one character, so a character above U+FFFF
        // uses a single code.
        for (const char32_t c : aLine.toUcs4()) {
            int code = int(c);
            // Control characters below 32 are also given table codes, so the identity part of the
            // map (32..255) never has to cover them.
            if (c >= 256 || c < 32) {
                auto it = Extra.find(c);
                if (it == Extra.end())
                    it = Extra.insert(c, int(Extra.size()) + 1);
                code = it.value();
            }
            // Parentheses and backslash delimit and escape PDF literal strings, so they get a
            // leading backslash.
            if (code == '(' || code == ')' || code == '\\')
                out += '\\';
            // Codes below 32 are written as three-digit octal escapes, e.g. code 5 as \005 and
            // code 10 as \012.
            if (code < 32)
                out += QByteArray("\\") + QByteArray::number(code, 8).rightJustified(3, '0');
            else
                out += char(code);
        }
        return out;
    }

    // Maps each code the font uses back to Unicode: identity entries for 32..255, then one entry
    // per Extra code.
    QByteArray ToUnicode() const {
        QByteArray map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                         "/CMapName /Tavolind-Test def /CMapType 2 def\n"
                         "1 begincodespacerange <00> <FF> endcodespacerange\n";
        QByteArray lines;
        int count = 0;
        // Writes a character as UTF-16 in hex: U+00E4 gives 00E4, and a character above U+FFFF
        // gives its two surrogates, eight digits in all.
        const auto hex16 = [](char32_t c) {
            QByteArray h;
            for (const QChar u : QString::fromUcs4(&c, 1))
                h += QByteArray::number(u.unicode(), 16).rightJustified(4, '0');
            return h;
        };
        const auto add = [&](int aCode, char32_t aChar) {
            lines += "<" + QByteArray::number(aCode, 16).rightJustified(2, '0') + "> <" + hex16(aChar) + ">\n";
            // A block is closed every 100 entries, so no beginbfchar block holds more than 100.
            if (++count == 100) {
                map += "100 beginbfchar\n" + lines + "endbfchar\n";
                lines.clear();
                count = 0;
            }
        };
        // These 224 identity entries fill two blocks of 100; the other 24 wait in lines and are
        // joined by the Extra entries.
        for (int code = 32; code < 256; ++code)
            add(code, char32_t(code));
        for (auto it = Extra.cbegin(); it != Extra.cend(); ++it)
            add(it.value(), it.key());
        // The last partial block is written with its own count, e.g. 24 plus the number of Extra
        // codes.
        if (count > 0)
            map += QByteArray::number(count) + " beginbfchar\n" + lines + "endbfchar\n";
        return map + "endcmap CMapName currentdict /CMap defineresource pop end end\n";
    }
};

QByteArray Stream(const QByteArray& aContent) {
    return "<< /Length " + QByteArray::number(aContent.size()) + " >>\nstream\n" + aContent + "\nendstream";
}

QByteArray DeflatedStream(const QByteArray& aContent) {
    const QByteArray packed = qCompress(aContent).mid(4); // zlib without Qt's length
    return "<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode >>\nstream\n" + packed +
           "\nendstream";
}

} // namespace

QByteArray MakeTestPdf(const QList<TTestPage>& aPages, const QString& aTitle) {
    TCodes codes;
    QList<QByteArray> contents;
    for (const TTestPage& p : aPages) {
        QByteArray content;
        // Raw content wins over Picture, and Picture wins over Lines.
        if (!p.RawContent.isEmpty()) {
            content = p.RawContent;
        } else if (p.Picture) {
            // The cm matrix stretches the 16×16 image to 400×300 points with its lower-left corner
            // at (100, 300).
            content = "q 400 0 0 300 100 300 cm /Im1 Do Q\n";
        } else {
            // Text starts at (72, Height − 72), e.g. at y 770 on the default 842-point page; TL 12
            // makes each T* step 12 points down.
            content = "BT /F1 10 Tf 12 TL " + Num(72) + " " + Num(p.Height - 72) + " Td\n";
            for (const QString& line : p.Lines)
                content += "(" + codes.Encode(line) + ") Tj T*\n";
            content += "ET\n";
        }
        contents.append(content);
    }

    // Objects: 1 catalog, 2 page tree, 3 font, 4 its ToUnicode map, 5 the picture, 6 info, then per page its
    // page object and content stream.
    QList<QByteArray> objects;
    QByteArray kids;
    // Page i is object 7 + 2i and its content stream 8 + 2i, e.g. the second page (i = 1) is 9 and
    // its content 10. This matches the numbering by list position at the write loop below.
    for (int i = 0; i < aPages.size(); ++i)
        kids += QByteArray::number(7 + 2 * i) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [ " + kids + "] /Count " + QByteArray::number(aPages.size()) + " >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /ToUnicode 4 0 R >>";
    // Built only after the page loop, so it holds every code the page lines used.
    objects << Stream(codes.ToUnicode());
    // 16 × 16 grey pixels at 8 bits each make exactly the 256 uncompressed bytes stated in
    // /Length.
    objects << "<< /Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceGray /BitsPerComponent 8 "
               "/Length 256 >>\nstream\n" +
                   QByteArray(256, char(0x80)) + "\nendstream";
    objects << "<< /Title (" + codes.Encode(aTitle) + ") /Producer (Tavolind tests) >>";
    for (int i = 0; i < aPages.size(); ++i) {
        const TTestPage& p = aPages[i];
        QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Num(p.Width) + " " + Num(p.Height) +
                          "] /Rotate " + QByteArray::number(p.Rotate) +
                          " /Resources << /Font << /F1 3 0 R >> /XObject << /Im1 5 0 R >> >> /Contents " +
                          QByteArray::number(8 + 2 * i) + " 0 R";
        if (!p.AnnotsValue.isEmpty())
            page += " /Annots " + p.AnnotsValue;
        objects << page + " >>";
        // Raw content is stored deflated; generated content is stored as it is.
        objects << (p.RawContent.isEmpty() ? Stream(contents[i]) : DeflatedStream(contents[i]));
    }

    QByteArray pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object's header, which is where the cross-reference entry
        // must point.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the free head of the list, so there is one more entry than there are objects.
    // Each offset is padded to ten digits.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // For two pages there are 10 objects, so /Size is 11.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Info 6 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

TTestPage MakeTextPage(int aPageNumber, int aLines) {
    TTestPage page;
    // The year at the end cycles through 2020..2026 by line (i % 7), so the lines are not all the
    // same.
    for (int i = 0; i < aLines; ++i)
        page.Lines << QStringLiteral("Seite %1, Zeile %2: Der Rat beschliesst die Vorlage zur Sanierung der "
                                     "Grundschule und die Mittel im Haushalt %3.")
                          .arg(aPageNumber)
                          .arg(i + 1)
                          .arg(2020 + i % 7);
    return page;
}

TTestPage MakeHugeTextPage(qsizetype aCharacters) {
    TTestPage page;
    // Repeats the five-character "Wort " aCharacters / 5 times, so 1000 gives 1000 characters and
    // 1003 gives 1000 as well.
    page.RawContent = "BT /F1 1 Tf 10 400 Td (" + QByteArray("Wort ").repeated(aCharacters / 5) + ") Tj ET\n";
    return page;
}

int RunTool(const QString& aProgram, const QStringList& aArguments, QByteArray* aOutput) {
    QProcess process;
    process.start(aProgram, aArguments);
    // Waits up to 60 s. A program that fails to start or does not finish in time gives -1, and
    // aOutput is left untouched.
    if (!process.waitForFinished(60000))
        return -1;
    if (aOutput)
        *aOutput = process.readAllStandardOutput();
    // A crash counts as -1 even though aOutput has already been filled.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
