/*
 * Builds the demo server's synthetic files in memory: a one-page PDF whose text is wrapped and, if
 * asked, padded to a minimum size; a checkerboard PNG written chunk by chunk with its own CRC-32;
 * and a word list of a text. The anonymous-namespace helpers supply PDF string escaping, line
 * wrapping and content-stream text for the PDF, and big-endian lengths and checksummed chunks for
 * the PNG. Calls share no state except two function-local static constants.
 */
#include "uDemoContent.h"

#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <algorithm>

namespace {

// PDF literal string in WinAnsi bytes; characters outside Latin-1 become '?'.
QByteArray PdfString(const QString &AText)
{
  QByteArray Out = "(";
  for (char C : AText.toLatin1()) {
    // Parentheses and backslashes are escaped with a backslash so the literal ends where intended:
    // a(b) becomes (a\(b\)).
    if (C == '(' || C == ')' || C == '\\')
      Out.append('\\');
    Out.append(C);
  }
  Out.append(')');
  return Out;
}

QStringList WrapLine(const QString &AText, int AWidth)
{
  QStringList Lines;
  QString Line;
  for (const QString &Word : AText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    // A new line starts only when the current one is non-empty, so a word longer than AWidth gets
    // a line of its own rather than being split.
    if (!Line.isEmpty() && Line.size() + 1 + Word.size() > AWidth) {
      Lines << Line;
      Line.clear();
    }
    Line += (Line.isEmpty() ? QString() : QStringLiteral(" ")) + Word;
  }
  if (!Line.isEmpty())
    Lines << Line;
  return Lines;
}

QByteArray PageContent(const QString &ATitle, const QStringList &AParagraphs)
{
  QByteArray C = "BT\n/F1 16 Tf\n50 790 Td\n" + PdfString(ATitle) + " Tj\n/F1 11 Tf\n0 -28 Td\n";
  // At most 60 body lines are written. Once the budget is spent, every later line is skipped,
  // while the title is always drawn.
  int LinesLeft = 60;
  for (const QString &Paragraph : AParagraphs) {
    for (const QString &Line : WrapLine(Paragraph, 90)) {
      if (--LinesLeft < 0)
        break;
      // Td moves relative to the previous line: 14 points down per line and a further 6 between
      // paragraphs, starting 28 below the title at 50, 790.
      C += PdfString(Line) + " Tj\n0 -14 Td\n";
    }
    C += "0 -6 Td\n";
  }
  C += "ET\n";
  return C;
}

quint32 Crc32(const QByteArray &AData)
{
  quint32 Crc = 0xFFFFFFFFu;
  for (char Byte : AData) {
    Crc ^= quint8(Byte);
    for (int K = 0; K < 8; ++K)
      Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
  }
  return ~Crc;
}

QByteArray BigEndian32(quint32 AValue)
{
  QByteArray B(4, '\0');
  qToBigEndian(AValue, B.data());
  return B;
}

QByteArray PngChunk(const QByteArray &AType, const QByteArray &AData)
{
  const QByteArray Body = AType + AData;
  // A chunk is its data length, then type and data, then the CRC over type and data only.
  return BigEndian32(quint32(AData.size())) + Body + BigEndian32(Crc32(Body));
}

} // namespace

QByteArray MakeDemoPdf(const QString &ATitle, const QStringList &AParagraphs, qsizetype AMinBytes)
{
  QByteArray Content = PageContent(ATitle, AParagraphs);
  const QByteArray Info = "<</Title " + PdfString(ATitle) + "/Producer (Tavolind Demo-Server)>>";
  auto Build = [&](const QByteArray &AContent) {
    const QList<QByteArray> Objects = {
        "<</Type/Catalog/Pages 2 0 R>>",
        "<</Type/Pages/Kids[3 0 R]/Count 1>>",
        "<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Resources<</Font<</F1 4 0 R>>>>/Contents 5 0 R>>",
        "<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>",
        "<</Length " + QByteArray::number(AContent.size()) + ">>\nstream\n" + AContent + "\nendstream",
        Info,
    };
    QByteArray Pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> Offsets;
    // Object numbers are index + 1, so the Info dictionary is object 6, as the trailer names it.
    // Each object's byte offset is recorded for the xref table.
    for (qsizetype I = 0; I < Objects.size(); ++I) {
      Offsets << Pdf.size();
      Pdf += QByteArray::number(I + 1) + " 0 obj\n" + Objects[I] + "\nendobj\n";
    }
    const qsizetype XRef = Pdf.size();
    Pdf += "xref\n0 " + QByteArray::number(Objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype Offset : Offsets)
      Pdf += QByteArray::number(Offset).rightJustified(10, '0') + " 00000 n \n";
    Pdf += "trailer\n<</Size " + QByteArray::number(Objects.size() + 1) + "/Root 1 0 R/Info 6 0 R>>\nstartxref\n" +
           QByteArray::number(XRef) + "\n%%EOF\n";
    return Pdf;
  };
  QByteArray Pdf = Build(Content);
  if (Pdf.size() >= AMinBytes)
    return Pdf;
  // Pad with content-stream comments; the padding adds bytes one for one, the digits of the lengths
  // and offsets may grow a little, which only makes the file slightly larger than asked.
  qsizetype Missing = AMinBytes - Pdf.size();
  QByteArray Padding;
  Padding.reserve(Missing + 80);
  static const QByteArray Filler = "% Fuelltext der Demo-Sitzungsunterlage zur Groessenmessung ";
  while (Padding.size() < Missing) {
    QByteArray Line = Filler + QByteArray::number(Padding.size()) + "\n";
    Padding += Line;
  }
  return Build(Content + Padding.left(Missing));
}

QByteArray MakeDemoPng(int AWidth, int AHeight)
{
  QByteArray Header = BigEndian32(quint32(AWidth)) + BigEndian32(quint32(AHeight));
  Header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8 bit, RGB, deflate, no filter, no interlace
  QByteArray Raw;
  Raw.reserve((qsizetype(AWidth) * 3 + 1) * AHeight);
  for (int Y = 0; Y < AHeight; ++Y) {
    // Each scanline starts with filter byte 0, which is why the reserved size is (3 x width + 1) x
    // height.
    Raw.append('\0');
    for (int X = 0; X < AWidth; ++X) {
      // Squares of 8 x 8 pixels alternate between two colours: pixel (9, 3) gives (1 + 0) % 2 = 1,
      // the second colour.
      const bool Stripe = ((X / 8) + (Y / 8)) % 2 == 0;
      Raw.append(char(Stripe ? 0x1F : 0xE8));
      Raw.append(char(Stripe ? 0x5F : 0xF0));
      Raw.append(char(Stripe ? 0x8F : 0xF8));
    }
  }
  // qCompress prefixes the zlib stream with its own 4-byte length.
  const QByteArray Zlib = qCompress(Raw, 9).mid(4);
  return QByteArray("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", Header) + PngChunk("IDAT", Zlib) +
         PngChunk("IEND", QByteArray());
}

QByteArray MakeWordList(const QString &AText)
{
  // A word is a run of at least two letters or digits.
  static const QRegularExpression Word(QStringLiteral("[\\p{L}\\p{N}]{2,}"));
  QSet<QString> Seen;
  QByteArray Out;
  auto It = Word.globalMatch(AText);
  while (It.hasNext()) {
    const QString W = It.next().captured();
    // Words that Windows-1252 cannot hold would arrive garbled; the list leaves them out.
    if (std::any_of(W.begin(), W.end(), [](QChar C) { return C.unicode() > 0xFF; }) || Seen.contains(W.toUpper()))
      continue;
    // Duplicates are compared upper-cased, so only the first spelling is kept: "Rat rat RAT"
    // yields "Rat" once. Words follow in order of first appearance, separated by CRLF.
    Seen.insert(W.toUpper());
    Out += W.toLatin1() + "\r\n";
  }
  return Out;
}
