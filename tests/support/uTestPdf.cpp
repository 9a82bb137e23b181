#include "uTestPdf.h"

#include <QHash>
#include <QMap>

namespace {
// Codes 1..31 stand for the characters beyond Latin-1; the rest map to themselves.
struct TCodes {
    QMap<char32_t, int> Extra;
    QByteArray Encode(const QString& ALine) {
        QByteArray out;
        for (const char32_t c : ALine.toUcs4()) {
            int code = int(c);
            if (c >= 256 || c < 32) {
                auto it = Extra.find(c);
                if (it == Extra.end())
                    it = Extra.insert(c, int(Extra.size()) + 1);
                code = it.value();
            }
            if (code == '(' || code == ')' || code == '\\')
                out += '\\';
            if (code < 32)
                out += QByteArray("\\") + QByteArray::number(code, 8).rightJustified(3, '0');
            else
                out += char(code);
        }
        return out;
    }
    QByteArray ToUnicode() const {
        QByteArray map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                         "/CMapName /Tavolind-Test def /CMapType 2 def\n"
                         "1 begincodespacerange <00> <FF> endcodespacerange\n";
        QByteArray lines;
        int count = 0;
        const auto hex16 = [](char32_t c) {
            QString s = QString::fromUcs4(&c, 1);
            QByteArray h;
            for (const QChar u : s)
                h += QByteArray::number(u.unicode(), 16).rightJustified(4, '0');
            return h;
        };
        for (int code = 32; code < 256; ++code) {
            lines += "<" + QByteArray::number(code, 16).rightJustified(2, '0') + "> <" + hex16(char32_t(code)) + ">\n";
            if (++count == 100) {
                map += "100 beginbfchar\n" + lines + "endbfchar\n";
                lines.clear();
                count = 0;
            }
        }
        for (auto it = Extra.cbegin(); it != Extra.cend(); ++it) {
            lines += "<" + QByteArray::number(it.value(), 16).rightJustified(2, '0') + "> <" + hex16(it.key()) + ">\n";
            if (++count == 100) {
                map += "100 beginbfchar\n" + lines + "endbfchar\n";
                lines.clear();
                count = 0;
            }
        }
        if (count > 0)
            map += QByteArray::number(count) + " beginbfchar\n" + lines + "endbfchar\n";
        return map + "endcmap CMapName currentdict /CMap defineresource pop end end\n";
    }
};

QByteArray Deflated(const QByteArray& APlain) { return qCompress(APlain).mid(4); } // zlib without Qt's length
} // namespace

TTestPdfPage TestPdfPageWithHugeText(qsizetype ACharacters) {
    TTestPdfPage page;
    page.RawContent = "BT /F1 1 Tf 10 400 Td (" + QByteArray("Wort ").repeated(ACharacters / 5) + ") Tj ET\n";
    return page;
}

QByteArray TestPdf(const QList<TTestPdfPage>& APages) {
    TCodes codes;
    QList<QByteArray> contents;
    for (const TTestPdfPage& page : APages) {
        QByteArray content;
        if (!page.RawContent.isEmpty()) {
            content = page.RawContent;
        } else if (page.Picture) {
            content = "q 400 0 0 300 100 300 cm /Im1 Do Q\n";
        } else {
            content = "BT /F1 12 Tf 14 TL 72 760 Td\n";
            for (const QString& line : page.Lines)
                content += "(" + codes.Encode(line) + ") Tj T*\n";
            content += "ET\n";
        }
        contents.append(content);
    }
    // Objects: 1 catalog, 2 pages, 3 font, 4 its ToUnicode, 5 the picture, then page and content per page.
    QList<QByteArray> objects;
    QByteArray kids;
    for (int i = 0; i < APages.size(); ++i)
        kids += QByteArray::number(6 + 2 * i) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(APages.size()) + " >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /ToUnicode 4 0 R >>";
    const QByteArray cmap = codes.ToUnicode();
    objects << "<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap + "endstream";
    const QByteArray pixels(16 * 16, char(0x80));
    objects << "<< /Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceGray /BitsPerComponent 8 "
               "/Length " + QByteArray::number(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream";
    for (int i = 0; i < APages.size(); ++i) {
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> "
                   "/XObject << /Im1 5 0 R >> >> /Contents " + QByteArray::number(7 + 2 * i) + " 0 R >>";
        const QByteArray packed = Deflated(contents[i]);
        objects << "<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode >>\nstream\n" + packed +
                       "\nendstream";
    }
    QByteArray pdf = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype at : offsets)
        pdf += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
