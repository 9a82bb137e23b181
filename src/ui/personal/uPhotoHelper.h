#pragma once
// TPhotoHelper: a picture becomes a one-page PDF file, which the lists then store as a personal document.
// The desktop offers no camera; its "picture library" is an image file dialog starting in the user's
// pictures folder (every format Qt reads). The picture's EXIF orientation is applied first; the page is
// 211 x 297 mm, portrait when the picture is at least as high as wide, else landscape, and the picture is
// fitted into the page less a 10-point margin, aspect kept and centred.
//
// Ownership: one shared instance, created on first use, lives until the application object ends.
// Thread: user-interface thread. Errors: a file that is no readable picture, a picture over the size limit
// and engine failures raise Exception with a German message; nothing is written then and the callback is
// not called. An unsupported service raises EPlatformServiceNotSupported.

#include "uErrors.h"
#include "uFPdfTypes.h"

#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>

class QWidget;

// (Sender, the PDF file written, the context given to the take-photo operation).
using TPhotoTakenEvent = std::function<void(QObject* ASender, const QString& AFileName, int AContext)>;

// The platform does not offer a service: "\"<action caption>\" not supported".
class EPlatformServiceNotSupported : public Exception {
public:
    using Exception::Exception;
};

class TPhotoHelper : public QObject {
    Q_OBJECT
public:
    // Pictures with more pixels are refused before they are decoded.
    static constexpr qint64 MaxPicturePixels = 32'000'000;

    static bool SupportsTakePhotoFromCamera();
    static bool SupportsTakePhotoFromLibrary();
    // Raises EPlatformServiceNotSupported (the desktop has no camera service).
    static void TakePhotoFromCameraAsPdf(const QString& aFileName, int aContext, const TPhotoTakenEvent& aOnPhotoSaved);
    // Lets the user choose a picture; a chosen picture is written as a PDF to aFileName, then aOnPhotoSaved
    // runs. Cancelling changes nothing.
    static void TakePhotoFromLibraryAsPdf(const QString& aFileName, int aContext,
                                          const TPhotoTakenEvent& aOnPhotoSaved);

    // The picture chooser of the library service (an image file dialog); empty when cancelled. Tests
    // replace it.
    using TChoosePicture = std::function<QString(QWidget* AParent)>;
    static TChoosePicture& ChoosePicture();

    // ---- the conversion, without any dialog ----
    // Page size in points for a picture of APixels (after its orientation is applied).
    static QSizeF PageSizeFor(const QSize& APixels);
    // Where the picture goes on a page of APage points (PDF coordinates, y up).
    static TFPdfRect PictureRect(const QSizeF& APage, const QSize& APixels);
    // Reads the picture file (orientation applied) and writes the one-page PDF to APdfFileName.
    static void PictureFileToPdf(const QString& APictureFileName, const QString& APdfFileName);

private:
    explicit TPhotoHelper(QObject* AParent);
    static TPhotoHelper& Instance();
    void PictureChosen(const QString& APictureFileName);
    void Clear();

    int FContext = 0;
    QString FPdfFileName;
    TPhotoTakenEvent FOnPhotoSaved;
};
