#pragma once
// TFPdf: one PDF document on MuPDF — opening from a file or bytes, page sizes, rendering into QImage,
// page text, annotations, saving, and creating documents from pictures.
//
// Threads: every object owns its own MuPDF context, and one mutex per document serialises all calls
// into it (MuPDF contexts and documents are not thread-safe). Whether the document is open, its page
// count and permissions, and the size and placement of the page last loaded (the one being rendered)
// are read without that mutex, so the user-interface thread never waits for a render to learn them;
// other calls wait at most for the render running at that moment. Different documents never block
// each other. OnPageChange runs on the thread that changed the page.
// Errors: every operation raises EFPdfError (German message, MuPDF's detail in parentheses); the
// document stays usable after an error unless opening failed.

#include "uFPdfError.h"
#include "uFPdfTypes.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;
struct TFPdfEngine;
struct TFPdfAbortState;

// What an open document was read from, so that another TFPdf (with its own context, for another thread)
// can open the same document.
struct TFPdfSource {
    QString FileName;
    QByteArray Bytes; // shared, not copied; a file name is then ignored
    QString Password;
};

// Stops a page-text read running on another thread: the read raises EFPdfError soon after Abort. Abort may
// be called from any thread; the object must outlive the read.
class TFPdfAbort {
public:
    TFPdfAbort();
    ~TFPdfAbort();
    TFPdfAbort(const TFPdfAbort&) = delete;
    TFPdfAbort& operator=(const TFPdfAbort&) = delete;
    void Abort();
    bool Aborted() const;

private:
    friend class TFPdf;
    std::unique_ptr<TFPdfAbortState> FState;
};

class TFPdf {
public:
    TFPdf();
    ~TFPdf();
    TFPdf(const TFPdf&) = delete;
    TFPdf& operator=(const TFPdf&) = delete;

    // Source of the next activation: a file name, or bytes (copied; a file name is then ignored).
    // Changing the source or password of an active document takes effect at the next activation.
    QString FileName() const;
    void SetFileName(const QString& aFileName);
    void SetBytes(const QByteArray& aBytes);
    QString Password() const;
    void SetPassword(const QString& aPassword);
    // The source of the open document (raises when nothing is open or the document was made in memory),
    // and setting all three parts of the next activation's source at once.
    TFPdfSource OpenSource() const;
    void SetSource(const TFPdfSource& aSource);

    // Opening: activation reads the source; raises for unreadable, damaged beyond repair, encrypted
    // with another password, and page-less documents ("Datei "%s" hat keine Seiten").
    // Deactivation closes the document and drops all its state; page index becomes -1.
    bool Active() const;
    void SetActive(bool aActive);

    // A new empty document (active, no pages, not bound to a file) for AddPage / AddPicture / Save.
    void CreateDocument();

    int PageCount() const;
    // 0-based current page of the viewer (user-interface thread); -1 while inactive. Setting
    // validates the index and fires OnPageChange when it changes.
    int PageIndex() const;
    void SetPageIndex(int aPageIndex);
    std::function<void()> OnPageChange;

    // Size of a page in points (1/72 inch) as displayed: the page's own /Rotate is applied.
    double PageWidth(int aPageIndex) const;
    double PageHeight(int aPageIndex) const;

    // Renders the part aDeviceRect of the page placed by aGeometry into a new image of that size on
    // white (Format_RGB888, or Format_RGB32 with reScreenFormat). The one-rectangle form renders the
    // whole placed page.
    QImage RenderPage(int aPageIndex, const TFPdfRenderGeometry& aGeometry, const QRect& aDeviceRect,
                      TFPdfRenderOptions aOptions) const;
    QImage RenderPage(int aPageIndex, const TFPdfRenderGeometry& aGeometry, TFPdfRenderOptions aOptions) const;

    // Conversion between device pixels of aGeometry and page coordinates (y up).
    QPointF DeviceToPage(int aPageIndex, const TFPdfRenderGeometry& aGeometry, const QPointF& aDevice) const;
    QPointF PageToDevice(int aPageIndex, const TFPdfRenderGeometry& aGeometry, const QPointF& aPage) const;

    // Page text with a box per character, and a search over it (case-insensitive unless asked).
    TFPdfPageText PageText(int aPageIndex) const;
    // The same, stoppable from another thread through aAbort (then EFPdfError).
    TFPdfPageText PageText(int aPageIndex, TFPdfAbort& aAbort) const;
    // Only the characters of every text drawn on the page, in content order, without positions, spaces or
    // line ends (much quicker than PageText; for finding the pages that can hold a word). At most aLimit
    // characters are kept (Truncated tells).
    TFPdfCharText PageChars(int aPageIndex, TFPdfAbort& aAbort, qsizetype aLimit) const;
    QList<TFPdfTextMatch> FindText(int aPageIndex, const QString& aText, bool aCaseSensitive = false) const;

    // The /P permission bits of an encrypted document opened with the user password; -1 when the
    // document is not encrypted or was opened with the owner password (unrestricted).
    int Permissions() const;
    QString Title() const;

    // Annotations of a page in the order of the page's /Annots array. A malformed array or entry raises.
    int AnnotationCount(int aPageIndex) const;
    TFPdfAnnotation Annotation(int aPageIndex, int aAnnotIndex) const;
    // All annotations of a page in one pass (one check of the array instead of one per entry).
    QList<TFPdfAnnotation> Annotations(int aPageIndex) const;
    // Appends an annotation of a creatable subtype and returns its index; raises for other subtypes.
    int AddAnnotation(int aPageIndex, const TFPdfAnnotation& aAnnotation);
    // Rewrites all fields of a created-kind annotation; the subtype must stay the same.
    void ChangeAnnotation(int aPageIndex, int aAnnotIndex, const TFPdfAnnotation& aAnnotation);
    void DeleteAnnotation(int aPageIndex, int aAnnotIndex);

    // UpdatePage regenerates the appearances of changed annotations; ReloadPage drops the engine's
    // loaded copy of the page so the next access reads it from the document again.
    void UpdatePage(int aPageIndex);
    void ReloadPage(int aPageIndex);

    // Writes the whole document (no incremental update, encryption kept). The file is replaced
    // atomically; the stream is written at its current position.
    void SaveToFile(const QString& aFileName) const;
    void SaveToStream(QIODevice& aStream) const;
    QByteArray SaveToBytes() const;

    // For a print job: the pages lose their annotations and the document its form fields, so that a print
    // system shows the page content alone, as the pages rendered for printing do. Changes the open document
    // (meant for one opened for printing); save it afterwards.
    void RemoveAnnotationsForPrinting();

    // Appends a page of aWidth x aHeight points with the given /Rotate; returns its index.
    int AddPage(double aWidth, double aHeight, TFPdfRotation aRotation);
    // Draws aPicture (alpha flattened onto white) into aRect (page coordinates) of the page.
    void AddPicture(int aPageIndex, const QImage& aPicture, const TFPdfRect& aRect);
    // Draws the picture of a JPEG file into aRect as it is compressed (no second encoding; a photo stays
    // its own size), turned by aQuarterTurns clockwise quarter turns (0..3, a camera's orientation).
    // Metadata segments (EXIF with its position data, comments) are left out. Raises EFPdfError for data
    // that is no JPEG.
    void AddJpegPicture(int aPageIndex, const QByteArray& aJpeg, int aQuarterTurns, const TFPdfRect& aRect);

private:
    std::unique_ptr<TFPdfEngine> FEngine;
    QString FFileName;
    QByteArray FBytes;
    QByteArray FOpenBytes; // shares the bytes MuPDF reads from while open
    QString FOpenFileName;
    QString FOpenPassword;
    QString FPassword;
    int FPageIndex = -1;
};
