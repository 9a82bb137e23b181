/*
 * Exercises TFPdf end to end: opening, page sizes, coordinate mapping under view rotation,
 * rendering and tiles, text extraction and search, encryption, broken input, creating documents
 * with pictures, saving, and rendering while another thread reads sizes. Most tests start from the
 * two-page document of TwoPages and open it through OpenPdf, which sets bytes and password before
 * activating. The encryption tests need the qpdf program on the path, started through RunTool.
 * Several tests check that a failed activation leaves the object inactive and able to open other
 * data afterwards.
 */
#include "PdfTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Both pages are 200 x 300 pt. The second page has /Rotate 90 and no text, so size tests can
// compare an upright page with a turned one.
QByteArray TwoPages() {
    TTestPage upright;
    upright.Width = 200;
    upright.Height = 300;
    upright.Lines << "Haushaltssatzung 2026"
                  << "Sitzung des Rates";
    TTestPage turned;
    turned.Width = 200;
    turned.Height = 300;
    turned.Rotate = 90;
    return MakeTestPdf({upright, turned}, QStringLiteral("Ratsvorlage 12"));
}

} // namespace

TEST(FPdfDocument, OpensFromFileAndBytesWithPagesTitleAndPageIndex) {
    QTemporaryDir dir;
    const QString path = dir.filePath("two.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TwoPages());
    file.close();

    TFPdf pdf;
    EXPECT_FALSE(pdf.Active());
    EXPECT_EQ(pdf.PageIndex(), -1);
    int changes = 0;
    // The expected total of 2 is made up of activation, which selects page 0, and SetPageIndex(1).
    // The rejected SetPageIndex(2) must neither fire the callback nor move the index.
    pdf.OnPageChange = [&] { ++changes; };
    pdf.SetFileName(path);
    pdf.SetActive(true);
    EXPECT_TRUE(pdf.Active());
    EXPECT_EQ(pdf.PageCount(), 2);
    EXPECT_EQ(pdf.PageIndex(), 0);
    EXPECT_EQ(pdf.Title(), QStringLiteral("Ratsvorlage 12"));
    // -1 is what an unencrypted document reports; the owner-password case below expects the same.
    EXPECT_EQ(pdf.Permissions(), -1);
    pdf.SetPageIndex(1);
    EXPECT_EQ(pdf.PageIndex(), 1);
    EXPECT_THROW(pdf.SetPageIndex(2), EFPdfError);
    EXPECT_EQ(pdf.PageIndex(), 1);
    EXPECT_EQ(changes, 2);
    pdf.SetActive(false);
    EXPECT_EQ(pdf.PageIndex(), -1);
    // Once deactivated, page queries raise instead of answering from stale data.
    EXPECT_THROW(pdf.PageWidth(0), EFPdfError);

    EXPECT_EQ(OpenPdf(TwoPages())->PageCount(), 2);
}

TEST(FPdfDocument, PageSizeIncludesThePagesOwnRotation) {
    auto pdf = OpenPdf(TwoPages());
    EXPECT_DOUBLE_EQ(pdf->PageWidth(0), 200);
    EXPECT_DOUBLE_EQ(pdf->PageHeight(0), 300);
    // Page 1 has /Rotate 90, so its 200 x 300 box is reported as 300 wide and 200 high.
    EXPECT_DOUBLE_EQ(pdf->PageWidth(1), 300);
    EXPECT_DOUBLE_EQ(pdf->PageHeight(1), 200);
}

// Where the page's lower-left corner (PDF origin) lands for each view rotation, clockwise.
struct TRotationCase {
    TFPdfRotation Rotation;
    // Device position of PDF (0, 0) for the geometry built in the test below.
    QPointF OriginOnDevice;
};

class FPdfRotation : public ::testing::TestWithParam<TRotationCase> {};

TEST_P(FPdfRotation, CornersLandWhereTheRotationPutsThemAndPointsRoundTrip) {
    const TRotationCase c = GetParam();
    auto pdf = OpenPdf(TwoPages());
    // Sideways views swap the device box: 300 pt at 2 px per point become 600 px across.
    const bool sideways = c.Rotation == rot90 || c.Rotation == rot270;
    // Page 0 is 200 x 300 pt; at 2 px per point and placed at (10, 20).
    const TFPdfRenderGeometry g{10, 20, sideways ? 600 : 400, sideways ? 400 : 600, c.Rotation};
    const QPointF origin = pdf->PageToDevice(0, g, QPointF(0, 0));
    EXPECT_NEAR(origin.x(), c.OriginOnDevice.x(), 0.01);
    EXPECT_NEAR(origin.y(), c.OriginOnDevice.y(), 0.01);

    // The points include the geometry's own corner (10, 20) and (409, 619), just inside the far
    // corner of the upright box, which ends at 410 x 620. A round trip may move a point by up to 1
    // px.
    for (const QPointF device : {QPointF(10, 20), QPointF(137, 251), QPointF(409, 619), QPointF(300.5, 90.25)}) {
        const QPointF back = pdf->PageToDevice(0, g, pdf->DeviceToPage(0, g, device));
        EXPECT_LE(qAbs(back.x() - device.x()), 1.0);
        EXPECT_LE(qAbs(back.y() - device.y()), 1.0);
    }
    // The top-left text line of the page is at PDF (72, 228); in device space it is inside the geometry.
    const QPointF text = pdf->PageToDevice(0, g, QPointF(72, 228));
    EXPECT_TRUE(QRectF(g.Left, g.Top, g.Width, g.Height).contains(text));
}

// Traced with left 10 and top 20: rot0 puts the lower-left corner at the bottom, (10, 20 + 600).
// rot90 turns it to the top-left at (10, 20). rot180 puts it top-right at (10 + 400, 20). rot270
// puts it bottom-right at (10 + 600, 20 + 400).
INSTANTIATE_TEST_SUITE_P(AllFour, FPdfRotation,
                         ::testing::Values(TRotationCase{rot0, {10, 620}}, TRotationCase{rot90, {10, 20}},
                                           TRotationCase{rot180, {410, 20}}, TRotationCase{rot270, {610, 420}}));

TEST(FPdfRender, RendersTextAndTilesMatchTheWholePage) {
    auto pdf = OpenPdf(TwoPages());
    const TFPdfRenderGeometry g{0, 0, 400, 600, rot0};
    // Two pixels per point, so the page's 72 pt top margin is 144 px.
    const QImage whole = pdf->RenderPage(0, g, reAnnotations | reLcdText);
    ASSERT_EQ(whole.size(), QSize(400, 600));
    // Text is drawn near the top-left margin, the bottom stays white.
    EXPECT_FALSE(DifferenceBox(whole.copy(0, 0, 400, 200), QImage(400, 200, whole.format())).isEmpty());
    QImage white(400, 200, whole.format());
    white.fill(Qt::white);
    // The text ends near y = (300 - 216) * 2 = 168 px plus descent, so rows 400 to 599 must be
    // pure white.
    EXPECT_TRUE(DifferenceBox(whole.copy(0, 400, 400, 200), white).isEmpty());

    // An odd tile width gives padded image lines.
    for (const QRect tile : {QRect(128, 96, 160, 64), QRect(61, 70, 157, 33)}) {
        // A tile renders only that part of the full geometry and must match the same area cut from
        // the whole image pixel for pixel.
        const QImage part = pdf->RenderPage(0, g, tile, reAnnotations);
        EXPECT_TRUE(DifferenceBox(part, whole.copy(tile)).isEmpty()) << tile.width();
    }

    // The screen format holds the same pixels, opaque.
    const QImage screen = pdf->RenderPage(0, g, QRect(61, 70, 157, 33), reAnnotations | reScreenFormat);
    EXPECT_EQ(screen.format(), QImage::Format_RGB32);
    EXPECT_TRUE(DifferenceBox(screen, whole.copy(61, 70, 157, 33).convertToFormat(QImage::Format_RGB32)).isEmpty());
    // A pixel from the white page area must have full alpha in the screen format.
    EXPECT_EQ(qAlpha(screen.pixel(0, 0)), 255);

    // A zero-width geometry and a page index past the last page are both rejected.
    EXPECT_THROW(pdf->RenderPage(0, TFPdfRenderGeometry{0, 0, 0, 600, rot0}, {}), EFPdfError);
    EXPECT_THROW(pdf->RenderPage(2, g, {}), EFPdfError);
}

TEST(FPdfText, PageTextHasBoxesAndSearchFindsTheWord) {
    auto pdf = OpenPdf(TwoPages());
    const TFPdfPageText text = pdf->PageText(0);
    EXPECT_TRUE(text.Text.contains(QStringLiteral("Haushaltssatzung 2026\nSitzung des Rates")));
    // Exactly one box per character of Text, including the newline between the two lines.
    EXPECT_EQ(text.CharBoxes.size(), text.Text.size());

    // The lowercase query finds "Sitzung", so the default search ignores case; with the third
    // argument true the same query finds nothing.
    const QList<TFPdfTextMatch> hits = pdf->FindText(0, QStringLiteral("sitzung"));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(text.Text.mid(hits[0].CharIndex, hits[0].CharCount), QStringLiteral("Sitzung"));
    ASSERT_EQ(hits[0].Rects.size(), 1);
    // The second line's baseline is at y = 300 - 72 - 12 = 216, starting at x = 72.
    const TFPdfRect r = hits[0].Rects[0];
    EXPECT_NEAR(r.Left, 72, 1.0);
    // Bottom may lie slightly below the baseline for descenders, and Top must be more than 5 pt
    // above it for 10 pt text.
    EXPECT_LT(r.Bottom, 216 + 1);
    EXPECT_GT(r.Top, 216 + 5);
    EXPECT_TRUE(pdf->FindText(0, QStringLiteral("sitzung"), true).isEmpty());
}

TEST(FPdfText, AMatchOverALineBreakHasOneRectanglePerLine) {
    auto pdf = OpenPdf(TwoPages());
    // A query containing "\n" matches across the line break in the extracted text.
    const QList<TFPdfTextMatch> hits = pdf->FindText(0, QStringLiteral("2026\nSitzung"));
    ASSERT_EQ(hits.size(), 1);
    ASSERT_EQ(hits[0].Rects.size(), 2);
    const auto middle = [](const TFPdfRect& r) { return (r.Top + r.Bottom) / 2; };
    // The lines are 12 pt apart because of the TL set by the writer, so the rectangle midpoints
    // differ by about 12.
    EXPECT_NEAR(middle(hits[0].Rects[0]) - middle(hits[0].Rects[1]), 12, 1); // one line apart
}

class FPdfEncrypted : public ::testing::Test {
protected:
    // qpdf encrypts a plain document: AES-256, user password aUser, owner password "owner".
    QByteArray Encrypt(const QString& aUser, const QStringList& aRestrictions) {
        const QString plain = FDir.filePath("plain.pdf");
        const QString locked = FDir.filePath("locked.pdf");
        QFile file(plain);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TwoPages());
        file.close();
        // qpdf's argument order is user password, owner password, key length, restrictions, then
        // "--" before the file names.
        QStringList args{"--encrypt", aUser, "owner", "256"};
        args << aRestrictions << "--" << plain << locked;
        EXPECT_EQ(RunTool("qpdf", args), 0);
        QFile out(locked);
        EXPECT_TRUE(out.open(QIODevice::ReadOnly));
        return out.readAll();
    }
    QTemporaryDir FDir;
};

TEST_F(FPdfEncrypted, RestrictedDocumentReportsItsPermissionBitsOwnerPasswordLiftsThem) {
    // An empty user password opens without asking, but the restrictions still apply.
    const QByteArray bytes = Encrypt("", {"--print=none", "--modify=none"});
    auto reader = OpenPdf(bytes);
    const int permissions = reader->Permissions();
    // Anything other than -1 means the document carries permission bits.
    EXPECT_NE(permissions, -1);
    EXPECT_EQ(permissions & (1 << 2), 0); // print
    EXPECT_EQ(permissions & (1 << 3), 0); // modify
    EXPECT_NE(permissions & (1 << 4), 0); // copy stays allowed
    EXPECT_EQ(reader->PageCount(), 2);
    // Opening with the owner password reports -1, as for an unencrypted document.
    EXPECT_EQ(OpenPdf(bytes, "owner")->Permissions(), -1);
}

TEST_F(FPdfEncrypted, UserPasswordOpensOtherPasswordsRaise) {
    const QByteArray bytes = Encrypt("geheim", {});
    EXPECT_EQ(OpenPdf(bytes, "geheim")->PageCount(), 2);
    // Both no password and a wrong one must fail with a message mentioning "Kennwort" and leave
    // the object inactive.
    for (const QString& wrong : {QString(), QStringLiteral("falsch")}) {
        TFPdf pdf;
        pdf.SetBytes(bytes);
        pdf.SetPassword(wrong);
        try {
            pdf.SetActive(true);
            ADD_FAILURE() << "opened with a wrong password";
        } catch (const EFPdfError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Kennwort"))) << e.what();
        }
        EXPECT_FALSE(pdf.Active());
    }
}

// Bad input: each must raise EFPdfError on opening and leave the object inactive and reusable.
struct TBadInput {
    // Used as the test-instance name by the name generator below.
    const char* Name;
    QByteArray Bytes;
    // Substring the error message must contain.
    const char* MessagePart;
};

class FPdfBadInput : public ::testing::TestWithParam<TBadInput> {};

TEST_P(FPdfBadInput, RaisesOurError) {
    TFPdf pdf;
    pdf.SetBytes(GetParam().Bytes);
    try {
        pdf.SetActive(true);
        ADD_FAILURE() << "opened " << GetParam().Name;
    } catch (const EFPdfError& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(GetParam().MessagePart))) << e.what();
    }
    EXPECT_FALSE(pdf.Active());
    // The same object is then reused with good bytes, proving the failure left nothing behind.
    pdf.SetBytes(TwoPages());
    pdf.SetActive(true);
    EXPECT_EQ(pdf.PageCount(), 2);
}

QByteArray Truncated() {
    const QByteArray whole = MakeTestPdf({MakeTextPage(1, 5), MakeTextPage(2, 5)});
    // Only the header and the catalog remain, with no page tree and no xref, so the expected
    // message is the same one given for a document without pages.
    return whole.left(whole.indexOf("2 0 obj")); // the page tree and everything after it are gone
}

// The lambda names each instance after Name, so a failure reads e.g. ".../truncated".
INSTANTIATE_TEST_SUITE_P(Files, FPdfBadInput,
                         ::testing::Values(TBadInput{"truncated", Truncated(), "hat keine Seiten"},
                                           TBadInput{"zeroPages", MakeTestPdf({}), "Das PDF-Dokument hat keine Seiten"},
                                           TBadInput{"garbage", QByteArray(4096, '\x9c'), "kann nicht geöffnet werden"},
                                           TBadInput{"empty", QByteArray(), "keine PDF-Datei"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(FPdfBadInput, MissingFileRaises) {
    TFPdf pdf;
    pdf.SetFileName(QStringLiteral("/nonexistent/tavolind.pdf"));
    EXPECT_THROW(pdf.SetActive(true), EFPdfError);
}

TEST(FPdfCreate, OnePageA4WithAPictureInATenPointInset) {
    // 211 / 25.4 * 72 ≈ 598.11 pt wide and 297 / 25.4 * 72 ≈ 841.89 pt high.
    const double width = 211 / 25.4 * 72, height = 297 / 25.4 * 72;
    TFPdf pdf;
    pdf.CreateDocument();
    EXPECT_EQ(pdf.PageCount(), 0);
    // AddPage returns the index of the new page, 0 for the first.
    EXPECT_EQ(pdf.AddPage(width, height, rot0), 0);
    QImage picture(40, 60, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    // TFPdfRect lists Left, Top, Right, Bottom in PDF space, with Top above Bottom; each edge here
    // is 10 pt inside the page.
    const TFPdfRect inset{10, height - 10, width - 10, 10};
    pdf.AddPicture(0, picture, inset);
    const QByteArray saved = pdf.SaveToBytes();

    auto reread = OpenPdf(saved);
    ASSERT_EQ(reread->PageCount(), 1);
    EXPECT_NEAR(reread->PageWidth(0), width, 0.01);
    EXPECT_NEAR(reread->PageHeight(0), height, 0.01);
    // At 1 px per point: blue from 10 pt inside every edge, white in the margin.
    const TFPdfRenderGeometry g{0, 0, int(std::lround(width)), int(std::lround(height)), rot0};
    const QImage image = reread->RenderPage(0, g, reAnnotations);
    // The blue points lie 2 px inside the inset edge and the white ones 5 px into the 10 pt
    // margin, leaving room for edge blending.
    for (const QPoint p : {QPoint(12, 12), QPoint(g.Width - 12, g.Height - 12), QPoint(g.Width / 2, g.Height / 2)})
        EXPECT_EQ(image.pixelColor(p), QColor(0, 0, 255)) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(5, 5), QPoint(g.Width - 5, g.Height / 2), QPoint(g.Width / 2, g.Height - 5)})
        EXPECT_EQ(image.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
}

TEST(FPdfCreate, LandscapePageWithRotationAndAPictureOnAnExistingPage) {
    TFPdf pdf;
    pdf.CreateDocument();
    pdf.AddPage(300, 200, rot90);
    // The sizes include the rotation, so a 300 x 200 page with rot90 reports 200 x 300.
    EXPECT_DOUBLE_EQ(pdf.PageWidth(0), 200);
    EXPECT_DOUBLE_EQ(pdf.PageHeight(0), 300);
    EXPECT_THROW(pdf.AddPage(0, 100, rot0), EFPdfError);

    // A document with text content keeps its text when a picture is added.
    auto text = OpenPdf(TwoPages());
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    // At 1 px per point, PDF y 10..50 becomes device y 250..290 on the 300 pt page, so (170, 270)
    // is the centre of this picture.
    text->AddPicture(0, red, TFPdfRect{150, 50, 190, 10});
    auto reread = OpenPdf(text->SaveToBytes());
    EXPECT_TRUE(reread->PageText(0).Text.contains(QStringLiteral("Haushaltssatzung")));
    const QImage image = reread->RenderPage(0, TFPdfRenderGeometry{0, 0, 200, 300, rot0}, {});
    EXPECT_EQ(image.pixelColor(170, 270), QColor(255, 0, 0));
}

// A photo goes in as its JPEG data, turned by its orientation: the red quarter of the stored picture
// (top left) must land where the turn puts it; the EXIF segment (with its camera data) is left out.
TEST(FPdfCreate, JpegPicturesKeepTheirDataAndTurnClockwise) {
    // The 80 x 40 picture is blue with a red 40 x 20 quarter at the top left.
    QImage picture(80, 40, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixelColor(x, y, QColor(255, 0, 0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPEG", 95));
    // An EXIF segment (orientation 1; its "Exif" must not reach the PDF) right after SOI.
    jpeg.insert(2, QByteArray::fromHex("FFE10022457869660000"
                                       "4D4D002A00000008"
                                       "0001"
                                       "011200030000000100010000"
                                       "00000000"));
    struct Case {
        int Turns;
        QPoint Red; // centre of the quarter that must be red, page rendered at 1 px per point
    };
    // The target box spans 20..180 on both axes, so the quarter centres are at 60 and 140 px. Each
    // clockwise turn moves the red corner on: top-left, top-right, bottom-right, bottom-left. Five
    // turns are expected to land like one.
    const Case cases[] = {{0, {60, 60}}, {1, {140, 60}}, {2, {140, 140}}, {3, {60, 140}}, {5, {140, 60}}};
    for (const Case& c : cases) {
        TFPdf pdf;
        pdf.CreateDocument();
        pdf.AddPage(200, 200, rot0);
        pdf.AddJpegPicture(0, jpeg, c.Turns, TFPdfRect{20, 180, 180, 20});
        const QByteArray saved = pdf.SaveToBytes();
        // /DCTDecode shows the JPEG data went in as it is, and the size bound rules out a
        // re-encoded image.
        EXPECT_TRUE(saved.contains("/DCTDecode")) << c.Turns;
        EXPECT_FALSE(saved.contains("Exif")) << c.Turns;
        EXPECT_LT(saved.size(), jpeg.size() + 4096) << c.Turns;
        const QImage page = OpenPdf(saved)->RenderPage(0, TFPdfRenderGeometry{0, 0, 200, 200, rot0}, {});
        for (const QPoint p : {QPoint(60, 60), QPoint(140, 60), QPoint(140, 140), QPoint(60, 140)}) {
            const QColor color = page.pixelColor(p);
            // Loose thresholds allow for the colour shifts of JPEG compression.
            const bool red = color.red() > 180 && color.blue() < 80;
            EXPECT_EQ(red, p == c.Red) << "turns " << c.Turns << " at " << p.x() << "," << p.y();
        }
    }
    TFPdf pdf;
    pdf.CreateDocument();
    pdf.AddPage(200, 200, rot0);
    // Plain text, no data, a bare start of the file and a cut inside the inserted segment must all
    // be rejected.
    for (const QByteArray& bad : {QByteArray("kein JPEG"), QByteArray(), jpeg.left(3), jpeg.left(30)})
        EXPECT_THROW(pdf.AddJpegPicture(0, bad, 0, TFPdfRect{20, 180, 180, 20}), EFPdfError);
}

TEST(FPdfSave, StreamAndFileHoldTheSameDocument) {
    auto pdf = OpenPdf(TwoPages());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    pdf->SaveToStream(buffer);
    EXPECT_EQ(OpenPdf(buffer.data())->PageCount(), 2);
    QTemporaryDir dir;
    pdf->SaveToFile(dir.filePath("copy.pdf"));
    TFPdf copy;
    copy.SetFileName(dir.filePath("copy.pdf"));
    copy.SetActive(true);
    EXPECT_EQ(copy.Title(), QStringLiteral("Ratsvorlage 12"));
    // Saving into a folder that does not exist raises.
    EXPECT_THROW(pdf->SaveToFile(dir.filePath("missing/copy.pdf")), EFPdfError);
}

TEST(FPdfThreads, RenderingInAWorkerWhileAnotherThreadReadsPageSizes) {
    QList<TTestPage> pages;
    // The pages keep the default 595 x 842 pt size, which lets the reader loop compare exactly.
    for (int i = 0; i < 6; ++i)
        pages << MakeTextPage(i + 1, 40);
    auto pdf = OpenPdf(MakeTestPdf(pages));
    std::atomic<bool> stop{false};
    std::atomic<int> rendered{0};
    std::thread worker([&] {
        for (int round = 0; round < 3; ++round)
            for (int p = 0; p < 6; ++p) {
                const QImage image = pdf->RenderPage(p, TFPdfRenderGeometry{0, 0, 298, 421, rot0}, reAnnotations);
                if (!image.isNull())
                    ++rendered;
            }
        // Set after the last render, so the main thread keeps reading sizes for the whole
        // rendering time.
        stop = true;
    });
    // No ASSERT in the loop: leaving the test with the worker still running would abort the program.
    int reads = 0;
    int wrongSizes = 0;
    while (!stop) {
        const int p = reads++ % 6;
        if (pdf->PageWidth(p) != 595 || pdf->PageHeight(p) != 842)
            ++wrongSizes;
    }
    worker.join();
    EXPECT_EQ(wrongSizes, 0);
    // 3 rounds of 6 pages make 18 images.
    EXPECT_EQ(rendered, 18);
    EXPECT_GT(reads, 0);
}
