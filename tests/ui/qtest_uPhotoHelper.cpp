// Pictures turned into one-page PDF files: page orientation and size (read back with poppler's pdfinfo), the
// picture's place on the page (rendered back with the engine), the EXIF orientation, the library service's
// flow with its callback, and the refusals of files that are no readable picture or too large.
#include "uFPdf.h"
#include "uPhotoHelper.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

// Millimetres are turned into points at 72 points per 25.4 mm; for example 297 * 72 / 25.4 =
// 841.89, the long side used below.
constexpr double ShortSide = 211 * 72 / 25.4; // 598.11
constexpr double LongSide = 297 * 72 / 25.4;  // 841.89

// "Page size:" line of pdfinfo, e.g. "841.89 x 598.11 pts".
QString PdfInfoPageSize(const QString& AFile) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {AFile});
    // Waits at most 30 seconds. On a timeout it returns a message instead of a size, so the
    // failing QCOMPARE shows why rather than an empty string.
    if (!p.waitForFinished(30000))
        return QStringLiteral("pdfinfo did not finish");
    // e.g. "841.89 x 598.11 pts (A4)": the size without poppler's paper name.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Page size:")))
            return line.mid(10).section(QLatin1String(" ("), 0, 0).trimmed();
    // No "Page size:" line is reached when pdfinfo rejects the file. pdfinfo's error output is
    // appended so the comparison failure shows what poppler said.
    return QStringLiteral("no page size: ") + QString::fromUtf8(p.readAllStandardError());
}

// Reads the "Pages:" count from pdfinfo. It gives -1 when no such line is printed. A timeout is
// not checked separately, because it also ends with no line.
int PdfInfoPages(const QString& AFile) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {AFile});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The bounding box of the non-white pixels of the page rendered at one pixel per point.
QRect InkBox(const QString& APdf) {
    // Opens the document with the engine itself rather than poppler, so the ink position checks
    // the engine's rendering of the placed picture.
    TFPdf pdf;
    pdf.SetFileName(APdf);
    pdf.SetActive(true);
    TFPdfRenderGeometry g;
    // Rounding the page size in points gives one pixel per point. 841.89 becomes 842 and 598.11
    // becomes 598, which is where the tests' 842 and 598 come from.
    g.Width = qRound(pdf.PageWidth(0));
    g.Height = qRound(pdf.PageHeight(0));
    const QImage page = pdf.RenderPage(0, g, TFPdfRenderOptions{}).convertToFormat(QImage::Format_RGB32);
    QRect box;
    // Rows run from the top of the image, so top() is the space above the ink. The limit 200
    // counts the test pictures as ink: qGray(200, 0, 0) is about 68 and qGray(0, 0, 180) is about
    // 28. A white page leaves the rectangle null, because uniting with a null QRect yields the
    // other rectangle.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200)
                box |= QRect(x, y, 1, 1);
    return box;
}

QByteArray ReadAllOf(const QString& AFile) {
    QFile f(AFile);
    // Returns an empty array when the file cannot be opened, so a missing document fails the later
    // contains() checks instead of throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Computes the CRC-32 that PNG chunks carry, bit by bit and without a lookup table. It starts from
// all ones and inverts the result, as that standard requires.
quint32 Crc32(const QByteArray& AData) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : AData) {
        crc ^= quint8(c);
        // The mask 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise. This
        // applies the polynomial without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A real PNG whose header claims AWidth x AHeight pixels (the data is that of one pixel).
QByteArray PngClaiming(int AWidth, int AHeight) {
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    one.save(&buffer, "PNG");
    // Signature (8), IHDR length (4), "IHDR" at 12, width at 16, height at 20, CRC after 13 data bytes at 29.
    const auto put32 = [&bytes](int AAt, quint32 AValue) {
        // Writes most significant byte first, the byte order PNG uses for its integers.
        for (int i = 0; i < 4; ++i)
            bytes[AAt + i] = char((AValue >> (24 - 8 * i)) & 0xFF);
    };
    put32(16, quint32(AWidth));
    put32(20, quint32(AHeight));
    // The CRC covers the chunk type and its 13 data bytes (17 bytes from offset 12) but not the
    // length field. Recomputing it keeps the header consistent, so only the claimed size is wrong.
    put32(29, Crc32(bytes.mid(12, 17)));
    return bytes;
}

} // namespace

// QtTest runs init before and cleanup after each private slot. initTestCase runs once, first, and
// saves the picture chooser that the tests replace.
class TestPhotoHelper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { FDir = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        // ChoosePicture() returns shared state that libraryServiceCallsBackOnce overwrites with
        // lambdas capturing this and temporary paths. Restoring it keeps those from outliving the
        // test. Resetting FDir deletes each test's files.
        TPhotoHelper::ChoosePicture() = FPreviousChooser;
        FDir.reset();
    }
    void initTestCase() { FPreviousChooser = TPhotoHelper::ChoosePicture(); }

    void pageAndPicturePlaces_data();
    void pageAndPicturePlaces();
    void landscapePictureOnALandscapePageCentredVertically();
    void portraitPictureCentredHorizontally();
    void exifOrientationDecidesThePage();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void libraryServiceCallsBackOnce();
    void cameraIsNotOffered();

private:
    // Fills with (200, 0, 0), dark enough to count as ink in InkBox. qFatal ends the whole run if
    // the picture cannot be written, since every later check would be meaningless.
    QString SavePicture(const QString& AName, int AWidth, int AHeight, const char* AFormat = "PNG") {
        QImage picture(AWidth, AHeight, QImage::Format_RGB32);
        picture.fill(QColor(200, 0, 0));
        QString path = FDir->filePath(AName);
        if (!picture.save(path, AFormat))
            qFatal("cannot save %s", qPrintable(path));
        return path;
    }

    std::unique_ptr<QTemporaryDir> FDir;
    TPhotoHelper::TChoosePicture FPreviousChooser;
};

void TestPhotoHelper::pageAndPicturePlaces_data() {
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QSizeF>("page");
    // areaW and areaH are the page less a 10-point margin on each side. Take the portrait 100 x
    // 200 row: full height areaH = 821.89 gives width 410.95. The left edge is then 10 + (578.11 -
    // 410.95) / 2 ≈ 93.58.
    QTest::addColumn<QRectF>("place"); // left, bottom, width, height in points
    const double areaW = ShortSide - 20, areaH = LongSide - 20;
    QTest::newRow("portrait, narrow: full height")
        << QSize(100, 200) << QSizeF(ShortSide, LongSide) << QRectF(10 + (areaW - areaH / 2) / 2, 10, areaH / 2, areaH);
    QTest::newRow("square: portrait page, full width")
        << QSize(300, 300) << QSizeF(ShortSide, LongSide) << QRectF(10, 10 + (areaH - areaW) / 2, areaW, areaW);
    QTest::newRow("landscape, wide: full width")
        << QSize(400, 100) << QSizeF(LongSide, ShortSide) << QRectF(10, 10 + (areaW - areaH / 4) / 2, areaH, areaH / 4);
    QTest::newRow("landscape, nearly square: full height")
        << QSize(101, 100) << QSizeF(LongSide, ShortSide)
        << QRectF(10 + (areaH - areaW * 1.01) / 2, 10, areaW * 1.01, areaW);
    // A 1 x 1 picture counts as square and goes on a portrait page like the 300 x 300 row.
    QTest::newRow("one pixel") << QSize(1, 1) << QSizeF(ShortSide, LongSide)
                               << QRectF(10, 10 + (areaH - areaW) / 2, areaW, areaW);
}

void TestPhotoHelper::pageAndPicturePlaces() {
    QFETCH(QSize, pixels);
    QFETCH(QSizeF, page);
    QFETCH(QRectF, place);
    const QSizeF size = TPhotoHelper::PageSizeFor(pixels);
    QVERIFY(qAbs(size.width() - page.width()) < 1e-6 && qAbs(size.height() - page.height()) < 1e-6);
    const TFPdfRect r = TPhotoHelper::PictureRect(size, pixels);
    const auto near = [](double a, double b) { return qAbs(a - b) < 1e-6; };
    // QRectF's top() holds the bottom edge here, because place is given with y growing upward.
    // TFPdfRect has Top above Bottom, so the height is Top - Bottom.
    QVERIFY2(near(r.Left, place.left()) && near(r.Bottom, place.top()) && near(r.Right - r.Left, place.width()) &&
                 near(r.Top - r.Bottom, place.height()),
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(r.Left).arg(r.Bottom).arg(r.Right).arg(r.Top)));
    // Always inside the page less the 10-point margin.
    QVERIFY(r.Left >= 10 - 1e-9 && r.Bottom >= 10 - 1e-9);
    QVERIFY(r.Right <= size.width() - 10 + 1e-9 && r.Top <= size.height() - 10 + 1e-9);
}

void TestPhotoHelper::landscapePictureOnALandscapePageCentredVertically() {
    const QString pdf = FDir->filePath("quer.pdf");
    TPhotoHelper::PictureFileToPdf(SavePicture("quer.png", 400, 100), pdf);
    QCOMPARE(PdfInfoPageSize(pdf), QStringLiteral("841.89 x 598.11 pts"));
    QCOMPARE(PdfInfoPages(pdf), 1);
    // 842 - 1 - ink.right() is the white space to the right of the ink on the 842-pixel-wide
    // rendering.
    const QRect ink = InkBox(pdf);
    // Full width less the margins; the space above equals the space below.
    QVERIFY2(qAbs(ink.left() - 10) <= 1 && qAbs(842 - 1 - ink.right() - 10) <= 1,
             qPrintable(QString::number(ink.left())));
    const int above = ink.top();
    const int below = 598 - 1 - ink.bottom();
    QVERIFY2(qAbs(above - below) <= 1, qPrintable(QStringLiteral("%1 / %2").arg(above).arg(below)));
    // A 4:1 picture at full width 821.89 is 205.47 points high.
    QVERIFY(qAbs(ink.height() - 205) <= 2);
}

// 300 x 900 is three times taller than wide, so the picture fills the height and leaves equal
// space at the left and right.
void TestPhotoHelper::portraitPictureCentredHorizontally() {
    const QString pdf = FDir->filePath("hoch.pdf");
    const QString jpg = SavePicture("hoch.jpg", 300, 900, "JPEG");
    TPhotoHelper::PictureFileToPdf(jpg, pdf);
    QCOMPARE(PdfInfoPageSize(pdf), QStringLiteral("598.11 x 841.89 pts"));
    // The photo keeps its JPEG data: stored as it is, the document hardly larger than the picture.
    QVERIFY(ReadAllOf(pdf).contains("/DCTDecode"));
    // Allows 4096 bytes for the page structure around the picture data. A re-encoded or
    // uncompressed copy would exceed this.
    QVERIFY2(QFileInfo(pdf).size() < QFileInfo(jpg).size() + 4096, qPrintable(QString::number(QFileInfo(pdf).size())));
    const QRect ink = InkBox(pdf);
    QVERIFY(qAbs(ink.top() - 10) <= 1 && qAbs(842 - 1 - ink.bottom() - 10) <= 1);
    QVERIFY2(qAbs(ink.left() - (598 - 1 - ink.right())) <= 1, qPrintable(QString::number(ink.left())));
}

void TestPhotoHelper::exifOrientationDecidesThePage() {
    // Stored 400 x 100, shown rotated by 90 degrees: a portrait picture.
    QImage picture(400, 100, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 180));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "JPEG"));
    // An EXIF segment with orientation 6 (turn 90 degrees clockwise) after the JFIF segment.
    const QByteArray exif = QByteArray::fromHex("FFE10022"
                                                "457869660000"
                                                "4D4D002A00000008"
                                                "0001"
                                                "011200030000000100060000"
                                                "00000000");
    // The offset just past the first segment: 2 bytes of start marker and 2 of segment marker,
    // plus that segment's length field, which counts its own two bytes.
    const int app0 = 4 + ((quint8(bytes[4]) << 8) | quint8(bytes[5]));
    QVERIFY(quint8(bytes[2]) == 0xFF && quint8(bytes[3]) == 0xE0);
    bytes.insert(app0, exif);
    const QString jpg = FDir->filePath("gedreht.jpg");
    QFile out(jpg);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    QImageReader check(jpg);
    // Confirms that Qt's reader sees the inserted rotation, so a later failure concerns the
    // conversion and not the crafted file.
    QCOMPARE(check.transformation(), QImageIOHandler::TransformationRotate90);
    const QString pdf = FDir->filePath("gedreht.pdf");
    TPhotoHelper::PictureFileToPdf(jpg, pdf);
    QCOMPARE(PdfInfoPageSize(pdf), QStringLiteral("598.11 x 841.89 pts"));
    const QRect ink = InkBox(pdf);
    // Stored as 400 x 100, the picture would put wide, flat ink on a landscape page. Here the ink
    // must be taller than wide.
    QVERIFY(ink.height() > ink.width());
    QVERIFY(ink.width() > 100); // the picture fills the page's width, turned, not a narrow strip
    const QByteArray stored = ReadAllOf(pdf);
    QVERIFY(stored.contains("/DCTDecode")); // turned by the placement, its data kept
    // The stored stream must stay DCT data yet carry no EXIF segment.
    QVERIFY(!stored.contains("Exif"));
}

void TestPhotoHelper::badFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // A file that is not a picture and an empty file get the same refusal. A PNG cut in half gets
    // a different one, because its header still reads.
    QTest::newRow("no picture") << QByteArray("%PDF-1.4 kein Bild") << "ist kein lesbares Bild";
    QTest::newRow("empty file") << QByteArray() << "ist kein lesbares Bild";
    QTest::newRow("truncated PNG") << png.left(png.size() / 2) << "kann nicht gelesen werden";
    // 30000 x 30000 is 900 million pixels, far above the 32-megapixel limit. The header alone must
    // trigger the refusal, since the data holds one pixel.
    QTest::newRow("30000 x 30000 pixels")
        << PngClaiming(30000, 30000) << "ist mit 30000 x 30000 Pixeln zu groß (höchstens 32 Megapixel)";
}

void TestPhotoHelper::badFilesAreRefused() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString file = FDir->filePath("bild.png");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    const QString pdf = FDir->filePath("bild.pdf");
    try {
        TPhotoHelper::PictureFileToPdf(file, pdf);
        QFAIL("no error");
    } catch (const Exception& e) {
        QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
        QVERIFY(e.Message().contains("bild.png"));
    }
    // No refusal may leave a partial document behind.
    QVERIFY(!QFileInfo::exists(pdf));
}

void TestPhotoHelper::libraryServiceCallsBackOnce() {
    QVERIFY(TPhotoHelper::SupportsTakePhotoFromLibrary());
    const QString picture = SavePicture("bibliothek.png", 30, 20);
    QStringList calls;
    // Records whether a sender was passed, the file and the context number, so one string
    // comparison checks all three.
    const TPhotoTakenEvent record = [&calls](QObject* ASender, const QString& AFile, int AContext) {
        calls << QStringLiteral("%1|%2|%3").arg(ASender ? "helper" : "none", AFile).arg(AContext);
    };
    // Cancelled: no file, no call.
    TPhotoHelper::ChoosePicture() = [](QWidget*) { return QString(); };
    const QString pdf = FDir->filePath("Photo_1.pdf");
    TPhotoHelper::TakePhotoFromLibraryAsPdf(pdf, 3, record);
    QVERIFY(calls.isEmpty());
    QVERIFY(!QFileInfo::exists(pdf));
    TPhotoHelper::ChoosePicture() = [picture](QWidget*) { return QString(picture); };
    TPhotoHelper::TakePhotoFromLibraryAsPdf(pdf, 7, record);
    // Exactly one call, with a sender, the requested file and the second context (7), not the
    // cancelled 3.
    QCOMPARE(calls, QStringList{QStringLiteral("helper|%1|7").arg(pdf)});
    // The 30 x 20 picture is wider than tall, hence the landscape page.
    QCOMPARE(PdfInfoPageSize(pdf), QStringLiteral("841.89 x 598.11 pts"));
    // A failed conversion calls nothing and leaves no file.
    TPhotoHelper::ChoosePicture() = [this](QWidget*) { return FDir->filePath("fehlt.png"); };
    const QString second = FDir->filePath("Photo_2.pdf");
    // The chooser names a file that was never written, so the conversion throws out of
    // TakePhotoFromLibraryAsPdf. The count stays at the earlier single call.
    QVERIFY_THROWS_EXCEPTION(Exception, TPhotoHelper::TakePhotoFromLibraryAsPdf(second, 8, record));
    QCOMPARE(calls.size(), 1);
    QVERIFY(!QFileInfo::exists(second));
}

void TestPhotoHelper::cameraIsNotOffered() {
    QVERIFY(!TPhotoHelper::SupportsTakePhotoFromCamera());
    bool called = false;
    // The camera path must throw EPlatformServiceNotSupported without ever invoking the callback.
    try {
        TPhotoHelper::TakePhotoFromCameraAsPdf(FDir->filePath("c.pdf"), 1,
                                               [&called](QObject*, const QString&, int) { called = true; });
        QFAIL("no error");
    } catch (const EPlatformServiceNotSupported& e) {
        QCOMPARE(e.Message(), QStringLiteral("\"Bild mit Kamera aufnehmen\" not supported"));
    }
    QVERIFY(!called);
}

// Generates main, which runs the private slots in declaration order. The included .moc file
// supplies the meta-object code for the Q_OBJECT class declared in this source file.
QTEST_MAIN(TestPhotoHelper)
#include "qtest_uPhotoHelper.moc"
