/*
 * Turns a user-chosen picture file into a one-page PDF. TakePhotoFromLibraryAsPdf stores the
 * target file, context and callback in the shared instance and asks the replaceable chooser for a
 * file. On a cancel it clears that state; otherwise it hands the file to PictureChosen, which
 * takes the state out, clears it, converts the picture and then calls back. PictureFileToPdf reads
 * the picture with its orientation applied, picks the page orientation and computes the fitted
 * rectangle. It then embeds either the original JPEG bytes with a rotation or the decoded pixels.
 * The camera path always throws.
 */
#include "uPhotoHelper.h"

#include "uFPdf.h"

#include <QApplication>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QStandardPaths>

namespace {

// A4 with the program's 211 mm short side, in points.
constexpr double PointsPerMm = 72.0 / 25.4;
constexpr double ShortSide = 211 * PointsPerMm;
constexpr double LongSide = 297 * PointsPerMm;
constexpr double Inset = 10;

QString ImageFileFilter() {
    QStringList patterns;
    // Lower-casing can make two reported formats equal, which is why duplicates are removed below.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    patterns.removeDuplicates();
    return QStringLiteral("Bilder (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QString ChoosePictureByDialog(QWidget* AParent) {
    return QFileDialog::getOpenFileName(AParent, QStringLiteral("Bild auswählen"),
                                        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                        ImageFileFilter());
}

struct TPicture {
    QByteArray Format; // as the reader names it, e.g. "jpeg"
    QImage Image;      // decoded, with its orientation applied
    QImageIOHandler::Transformations Transformation;
};

// The picture with its orientation applied; the size is checked before anything is decoded.
TPicture ReadPicture(const QString& AFileName) {
    const QString name = QFileInfo(AFileName).fileName();
    TPicture result;
    QImageReader reader(AFileName);
    reader.setAutoTransform(true);
    // QImageReader::size only reads the header, so the pixel limit below is checked without
    // decoding the image.
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        throw Exception(QStringLiteral("Die Datei \"%1\" ist kein lesbares Bild.").arg(name));
    // The 64-bit product cannot overflow for any int sizes: 8000 × 4000 = 32,000,000 passes, while
    // 8000 × 4001 = 32,008,000 is refused.
    if (qint64(size.width()) * size.height() > TPhotoHelper::MaxPicturePixels)
        throw Exception(QStringLiteral("Das Bild \"%1\" ist mit %2 x %3 Pixeln zu groß (höchstens %4 Megapixel).")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(TPhotoHelper::MaxPicturePixels / 1'000'000));
    result.Format = reader.format(); // asked before reading: afterwards the reader may no longer tell
    if (!reader.read(&result.Image) || result.Image.isNull())
        throw Exception(
            QStringLiteral("Das Bild \"%1\" kann nicht gelesen werden (%2).").arg(name, reader.errorString()));
    // The orientation the reader applied to Image; PictureFileToPdf uses it to decide whether the
    // raw JPEG can be embedded with a rotation.
    result.Transformation = reader.transformation();
    return result;
}

// Clockwise quarter turns of a camera's orientation; -1 for the mirrored ones.
int QuarterTurns(QImageIOHandler::Transformations ATransformation) {
    // The flags are compared as one int, so only the four exact rotation values match; every
    // combination with a mirror or flip returns -1.
    switch (int(ATransformation)) {
    case QImageIOHandler::TransformationNone:
        return 0;
    case QImageIOHandler::TransformationRotate90:
        return 1;
    case QImageIOHandler::TransformationRotate180:
        return 2;
    case QImageIOHandler::TransformationRotate270:
        return 3;
    default:
        return -1;
    }
}

} // namespace

TPhotoHelper::TPhotoHelper(QObject* AParent) : QObject(AParent) {}

TPhotoHelper& TPhotoHelper::Instance() {
    // Owned by the application object, so it ends with the program.
    static QPointer<TPhotoHelper> instance;
    // The QPointer becomes null if the instance is destroyed, so a later call creates a new one
    // instead of using a dangling pointer.
    if (!instance)
        instance = new TPhotoHelper(QCoreApplication::instance());
    return *instance;
}

TPhotoHelper::TChoosePicture& TPhotoHelper::ChoosePicture() {
    // A function-local static, so a chooser assigned by a test stays in place for every later
    // call.
    static TChoosePicture choose = ChoosePictureByDialog;
    return choose;
}

bool TPhotoHelper::SupportsTakePhotoFromCamera() { return false; }

bool TPhotoHelper::SupportsTakePhotoFromLibrary() { return true; }

void TPhotoHelper::TakePhotoFromCameraAsPdf(const QString&, int, const TPhotoTakenEvent&) {
    throw EPlatformServiceNotSupported(QStringLiteral("\"Bild mit Kamera aufnehmen\" not supported"));
}

void TPhotoHelper::TakePhotoFromLibraryAsPdf(const QString& aFileName, int aContext,
                                             const TPhotoTakenEvent& aOnPhotoSaved) {
    TPhotoHelper& helper = Instance();
    helper.FPdfFileName = aFileName;
    helper.FContext = aContext;
    helper.FOnPhotoSaved = aOnPhotoSaved;
    // With no chooser set, the result is an empty name and is handled like a cancel.
    const QString picture = ChoosePicture() ? ChoosePicture()(QApplication::activeWindow()) : QString();
    if (picture.isEmpty()) {
        // On a cancel the stored target and callback are dropped and no callback runs.
        helper.Clear();
        return;
    }
    // This runs synchronously, so the callback has already fired when TakePhotoFromLibraryAsPdf
    // returns; the TakePhoto hook relies on this.
    helper.PictureChosen(picture);
}

void TPhotoHelper::PictureChosen(const QString& APictureFileName) {
    // Taken out first: the callback may start the next photo.
    const QString pdf = FPdfFileName;
    const int context = FContext;
    const TPhotoTakenEvent onSaved = FOnPhotoSaved;
    // Clearing before the conversion means a conversion that throws leaves no stale target or
    // callback behind.
    Clear();
    // If this throws, onSaved below is not called.
    PictureFileToPdf(APictureFileName, pdf);
    if (onSaved)
        onSaved(this, pdf, context);
}

void TPhotoHelper::Clear() {
    FPdfFileName.clear();
    FContext = 0;
    FOnPhotoSaved = nullptr;
}

QSizeF TPhotoHelper::PageSizeFor(const QSize& APixels) {
    // A square picture counts as portrait: 3000 × 3000 pixels gives a 598.1 × 841.9 point page.
    return APixels.height() >= APixels.width() ? QSizeF(ShortSide, LongSide) : QSizeF(LongSide, ShortSide);
}

TFPdfRect TPhotoHelper::PictureRect(const QSizeF& APage, const QSize& APixels) {
    const double areaWidth = APage.width() - 2 * Inset;
    const double areaHeight = APage.height() - 2 * Inset;
    const double ratio = double(APixels.width()) / APixels.height();
    double width = areaWidth;
    double height = areaHeight;
    // Fit by the wider ratio. Example: on a landscape page of 841.9 × 598.1 the area is 821.9 ×
    // 578.1 (ratio 1.422). A 4000 × 3000 picture (ratio 1.333) takes the else branch: width =
    // 578.1 × 1.333 ≈ 770.8, height 578.1, left ≈ 10 + 25.6 = 35.6, bottom 10.
    if (ratio >= areaWidth / areaHeight)
        height = areaWidth / ratio;
    else
        width = areaHeight * ratio;
    const double left = Inset + (areaWidth - width) / 2;
    const double bottom = Inset + (areaHeight - height) / 2;
    // The second value is the upper edge (bottom + height) and the fourth the lower one, as y
    // grows upward.
    return TFPdfRect{left, bottom + height, left + width, bottom};
}

void TPhotoHelper::PictureFileToPdf(const QString& APictureFileName, const QString& APdfFileName) {
    const TPicture picture = ReadPicture(APictureFileName);
    // Image.size() is the size after the orientation is applied, so a portrait photo stored
    // sideways still gets a portrait page.
    const QSizeF page = PageSizeFor(picture.Image.size());
    TFPdf pdf;
    pdf.CreateDocument();
    const int index = pdf.AddPage(page.width(), page.height(), rot0);
    const TFPdfRect rect = PictureRect(page, picture.Image.size());
    // A photo keeps its JPEG data (a second encoding of its pixels would be many times larger); other
    // pictures and mirrored photos go in as pixels.
    const int turns = QuarterTurns(picture.Transformation);
    QFile file(APictureFileName);
    // The page and rectangle were sized from the turned image, so the raw JPEG goes in with its
    // quarter-turn count. If the file cannot be reopened, the decoded pixels are used instead.
    if (picture.Format == "jpeg" && turns >= 0 && file.open(QIODevice::ReadOnly))
        pdf.AddJpegPicture(index, file.readAll(), turns, rect);
    else
        pdf.AddPicture(index, picture.Image, rect);
    // Failures here propagate to the caller, so PictureChosen never reaches the callback.
    pdf.SaveToFile(APdfFileName);
}
