// The text of PDFs by page as the full-text job reads it: what becomes of lines, hyphens, ligatures and
// other scripts, pages without text, and the PDFs that must cost a warning and never a hang.
#include "uPdfTextExtraction.h"
#include "uPdfTextLines.h"
#include "uTestPdf.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// A text page whose lines are the given strings, one line each.
TTestPage Text(QStringList ALines) {
    TTestPage page;
    page.Lines = std::move(ALines);
    return page;
}
// A page with a picture and no text lines.
TTestPage Picture() {
    TTestPage page;
    page.Picture = true;
    return page;
}
// Pages are looked up by their number, not by position, because pages without text are left out of
// Pages; a page that is missing yields an empty string.
QString PageOf(const TPageTexts& ATexts, int APage) {
    for (const TPageText& p : ATexts.Pages)
        if (p.Page == APage)
            return p.Text;
    return QString();
}
} // namespace

struct TTextCase {
    const char* Name;
    QList<TTestPage> Pages;
    // Numbered from 1.
    int Page;         // the page checked
    QString Expected; // its whole text
};

class PdfTextCases : public ::testing::TestWithParam<TTextCase> {};

TEST_P(PdfTextCases, PageTextIsAsWritten) {
    const TTextCase& c = GetParam();
    // Default limits; none of these small documents should reach them.
    const TPageTextExtraction r = ExtractPdfText(MakeTestPdf(c.Pages), TPdfTextLimits());
    EXPECT_TRUE(r.Problem.isEmpty()) << r.Problem.toStdString();
    EXPECT_EQ(r.Texts.PageCount, c.Pages.size());
    EXPECT_EQ(PageOf(r.Texts, c.Page), c.Expected) << c.Name;
}

// The hyphen cases differ only in the letter after the hyphen: before lower case the word is
// joined and the line break dropped, while before a capital both the hyphen and the line break
// stay.
INSTANTIATE_TEST_SUITE_P(
    Texts, PdfTextCases,
    ::testing::Values(TTextCase{"word only on page 3",
                                {Text({QStringLiteral("Tagesordnung")}), Text({QStringLiteral("Bericht")}),
                                 Text({QStringLiteral("Das Sitzungsgeld steigt.")})},
                                3,
                                QStringLiteral("Das Sitzungsgeld steigt.")},
                      TTextCase{"lines stay lines, umlauts stay",
                                {Text({QStringLiteral("Öffentliche Sitzung"), QStringLiteral("Bürgermeisterin Weiß")})},
                                1,
                                QStringLiteral("Öffentliche Sitzung\nBürgermeisterin Weiß")},
                      TTextCase{"a word split by a line-end hyphen is joined",
                                {Text({QStringLiteral("Der Haushalts-"), QStringLiteral("plan wird beraten")})},
                                1,
                                QStringLiteral("Der Haushaltsplan wird beraten")},
                      TTextCase{"a hyphen before a capital stays",
                                {Text({QStringLiteral("Die Nord-"), QStringLiteral("Süd-Achse")})},
                                1,
                                QStringLiteral("Die Nord-\nSüd-Achse")},
                      TTextCase{"ligature characters become their letters",
                                {Text({QString::fromUtf8("Er\xc3\xb6\xef\xac\x80nung der \xef\xac\x81nanzen")})},
                                1,
                                QStringLiteral("Eröffnung der finanzen")},
                      TTextCase{"scripts beyond Latin",
                                {Text({QString::fromUtf8("\xd0\x91\xd1\x8e\xd0\xb4\xd0\xb6\xd0\xb5\xd1\x82 "
                                                         "\xce\xa0\xcf\x81\xce\xbf\xcf\x8B\xcf\x80\xce\xbf\xce\xbb\xce"
                                                         "\xbf\xce\xb3\xce\xb9\xcf\x83\xce\xbc\xcf\x8c\xcf\x82")})},
                                1,
                                QString::fromUtf8("\xd0\x91\xd1\x8e\xd0\xb4\xd0\xb6\xd0\xb5\xd1\x82 "
                                                  "\xce\xa0\xcf\x81\xce\xbf\xcf\x8B\xcf\x80\xce\xbf\xce\xbb\xce\xbf\xce"
                                                  "\xb3\xce\xb9\xcf\x83\xce\xbc\xcf\x8c\xcf\x82")}),
    [](const auto& AInfo) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_': "word only on page 3" turns into "word_only_on_page_3".
        QString name = QString::fromLatin1(AInfo.param.Name);
        for (QChar& c : name)
            if (!c.isLetterOrNumber())
                c = u'_';
        return name.toStdString();
    });

// PageCount counts all three pages, while Pages lists only the two that have text, keeping their
// real numbers 1 and 3.
TEST(PdfText, APictureOnlyPageHasNoTextAndIsNoProblem) {
    const TPageTextExtraction r =
        ExtractPdfText(MakeTestPdf({Text({QStringLiteral("Deckblatt")}), Picture(), Text({QStringLiteral("Ende")})}),
                       TPdfTextLimits());
    EXPECT_TRUE(r.Problem.isEmpty());
    EXPECT_EQ(r.Texts.PageCount, 3);
    ASSERT_EQ(r.Texts.Pages.size(), 2);
    EXPECT_EQ(r.Texts.Pages[0].Page, 1);
    EXPECT_EQ(r.Texts.Pages[1].Page, 3);
}

// With default limits, ten thousand pages are read without a problem, and none is dropped, down to
// the last one.
TEST(PdfText, TenThousandPagesAreReadWhole) {
    QList<TTestPage> pages;
    for (int i = 1; i <= 10000; ++i)
        pages.append(Text({QStringLiteral("Seite %1").arg(i)}));
    const TPageTextExtraction r = ExtractPdfText(MakeTestPdf(pages), TPdfTextLimits());
    EXPECT_TRUE(r.Problem.isEmpty()) << r.Problem.toStdString();
    EXPECT_EQ(r.Texts.PageCount, 10000);
    ASSERT_EQ(r.Texts.Pages.size(), 10000);
    EXPECT_EQ(r.Texts.Pages.last().Text, QStringLiteral("Seite 10000"));
}

// What must end with a problem (a W: line of the job) and without a hang. (Cut in the middle, MuPDF
// repairs the file and finds the page, but not its objects.)
TEST(PdfText, UnreadableDocumentsAreProblems) {
    // The truncated case keeps only the first third of this valid file's bytes.
    const QByteArray good = MakeTestPdf({Text({QStringLiteral("Haushalt")})});
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"no PDF at all", QByteArray("Dies ist ein Brief, kein PDF.")},
        {"empty", QByteArray()},
        {"header only", QByteArray("%PDF-1.7\n")},
        {"cut in the middle", good.left(good.size() / 3)},
    };
    // For each case: no pages, a problem text, and Stopped stays false, since Stopped is kept for
    // stop requests.
    for (const auto& c : cases) {
        const TPageTextExtraction r = ExtractPdfText(c.Bytes, TPdfTextLimits());
        EXPECT_TRUE(r.Texts.Pages.isEmpty()) << c.Name;
        EXPECT_FALSE(r.Problem.isEmpty()) << c.Name;
        EXPECT_FALSE(r.Stopped) << c.Name;
    }
}

#ifdef TAVOLIND_QPDF
TEST(PdfText, APasswordProtectedPdfIsAProblem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile plain(dir.filePath(QStringLiteral("offen.pdf")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write(MakeTestPdf({Text({QStringLiteral("Vertraulich")})}));
    plain.close();
    const QString locked = dir.filePath(QStringLiteral("zu.pdf"));
    QProcess qpdf;
    // qpdf's --encrypt takes the user password, the owner password and the key length in bits (256
    // here), then the input and output files after "--".
    qpdf.start(QStringLiteral(TAVOLIND_QPDF),
               {QStringLiteral("--encrypt"), QStringLiteral("geheim"), QStringLiteral("besitzer"),
                QStringLiteral("256"), QStringLiteral("--"), plain.fileName(), locked});
    // Waits at most 30 seconds for qpdf.
    ASSERT_TRUE(qpdf.waitForFinished(30000));
    ASSERT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardError().toStdString();
    QFile file(locked);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const TPageTextExtraction r = ExtractPdfText(file.readAll(), TPdfTextLimits());
    EXPECT_TRUE(r.Texts.Pages.isEmpty());
    // The problem text must name the missing password ("Kennwort").
    EXPECT_TRUE(r.Problem.contains(QStringLiteral("Kennwort"))) << r.Problem.toStdString();
}
#endif

TEST(PdfText, HundredMegabytesOfTextOnOnePageHitTheMemoryLimit) {
    TPdfTextLimits limits;
    // 64 << 20 is 67,108,864 bytes, well under the size asked of page 2.
    limits.MemoryBytes = size_t(64) << 20;
    const QByteArray pdf =
        MakeTestPdf({Text({QStringLiteral("Vorher")}), MakeHugeTextPage(qsizetype(100) * 1000 * 1000),
                     Text({QStringLiteral("Nachher")})});
    const TPageTextExtraction r = ExtractPdfText(pdf, limits);
    // The message names both the limit in MiB and the page that broke it.
    EXPECT_TRUE(r.Problem.contains(QStringLiteral("Speichergrenze von 64 MiB auf Seite 2"))) << r.Problem.toStdString();
    // Page 3 ("Nachher") is missing, so the read ends at the page over the limit, and page 1
    // stays.
    ASSERT_EQ(r.Texts.Pages.size(), 1); // what came before stays
    EXPECT_EQ(r.Texts.Pages[0].Text, QStringLiteral("Vorher"));
}

TEST(PdfText, TheDocumentsTimeLimitEndsTheRead) {
    QList<TTestPage> pages;
    for (int i = 1; i <= 20000; ++i)
        pages.append(Text({QStringLiteral("Seite %1").arg(i)}));
    TPdfTextLimits limits;
    // The message gives 50 ms as "0,05 s", with a decimal comma; only its start is compared,
    // because the page it ends on depends on the machine.
    limits.DocumentMilliseconds = 50;
    QElapsedTimer elapsed;
    elapsed.start();
    const TPageTextExtraction r = ExtractPdfText(MakeTestPdf(pages), limits);
    EXPECT_TRUE(r.Problem.startsWith(QStringLiteral("Zeitgrenze von 0,05 s für das Dokument auf Seite")))
        << r.Problem.toStdString();
    EXPECT_LT(r.Texts.Pages.size(), 20000);
    EXPECT_LT(elapsed.elapsed(), 20000); // generous for a loaded machine; unbounded it would read all pages
}

TEST(PdfText, AStopRequestEndsTheReadAsStopped) {
    QList<TTestPage> pages;
    for (int i = 1; i <= 20000; ++i)
        pages.append(Text({QStringLiteral("Seite %1").arg(i)}));
    // The stop callback asks to stop from the first check on; a requested stop counts as Stopped
    // and leaves Problem empty.
    const TPageTextExtraction r = ExtractPdfText(MakeTestPdf(pages), TPdfTextLimits(), [] { return true; });
    EXPECT_TRUE(r.Stopped);
    EXPECT_TRUE(r.Problem.isEmpty());
    EXPECT_LT(r.Texts.Pages.size(), 20000);
}

// TPageTextLines directly: constructed with a maximum length, fed line by line, then read once
// with Take.
TEST(PageTextLines, JoinsHyphenatedWordsAndCutsAtTheLimit) {
    const struct {
        const char* Name;
        QStringList Lines;
        qsizetype Max;
        QString Expected;
    } cases[] = {
        {"hyphen before lower case",
         {QStringLiteral("Bebauungs-"), QStringLiteral("plan")},
         100,
         QStringLiteral("Bebauungsplan")},
        {"soft hyphen",
         {QStringLiteral("Bebauungs\u00ad"), QStringLiteral("plan")},
         100,
         QStringLiteral("Bebauungsplan")},
        {"dash after a space is no hyphen",
         {QStringLiteral("Beginn -"), QStringLiteral("ende")},
         100,
         QStringLiteral("Beginn -\nende")},
        {"digits before the hyphen",
         {QStringLiteral("2024-"), QStringLiteral("bis")},
         100,
         QStringLiteral("2024-\nbis")},
        {"blank lines dropped, edges trimmed",
         {QStringLiteral("  a  "), QStringLiteral("   "), QStringLiteral("b")},
         100,
         QStringLiteral("a\nb")},
        {"cut at the limit", {QStringLiteral("abcdef"), QStringLiteral("ghi")}, 8, QStringLiteral("abcdef\ng")},
    };
    for (const auto& c : cases) {
        // A new object for each case, so no text carries over from one case to the next.
        TPageTextLines lines(c.Max);
        for (const QString& l : c.Lines)
            lines.AddLine(l);
        EXPECT_EQ(lines.Take(), c.Expected) << c.Name;
    }
}
