#pragma once
// Value types of the PDF engine: annotation record, render geometry and options, page text.
// Page coordinates are PDF user-space units (1/72 inch) with y growing upwards, as stored in the file.

#include <QFlags>
#include <QList>
#include <QPointF>
#include <QString>
#include <QtGlobal>
#include <array>

// Annotation subtypes; the ordinals are the engine's subtype numbers the viewer relies on.
enum TFPdfAnnotSubtype : int {
    anUnknown = 0, // also "none" where a subtype to create is chosen
    anText = 1,
    anLink = 2,
    anFreeText = 3,
    anLine = 4,
    anSquare = 5,
    anCircle = 6,
    anPolygon = 7,
    anPolyline = 8,
    anHighlight = 9,
    anUnderline = 10,
    anSquiggly = 11,
    anStrikeOut = 12,
    anStamp = 13,
    anCaret = 14,
    anInk = 15,
    anPopup = 16,
    anFileAttachment = 17,
    anSound = 18,
    anMovie = 19,
    anWidget = 20,
    anScreen = 21,
    anPrinterMark = 22,
    anTrapNet = 23,
    anWatermark = 24,
    anThreeD = 25,
    anRichMedia = 26,
    anXfaWidget = 27,
    anRedact = 28,
};

// The subtypes this engine creates and changes; all others are only read and rendered.
bool FPdfIsCreatableSubtype(TFPdfAnnotSubtype aSubtype);
// Subtypes whose shape is given by attachment points (PDF QuadPoints).
bool FPdfIsMarkupSubtype(TFPdfAnnotSubtype aSubtype);

// PDF annotation flags; the values are the bits of the /F entry.
enum TFPdfAnnotFlag : quint32 {
    afInvisible = 1u << 0,
    afHidden = 1u << 1,
    afPrint = 1u << 2,
    afNoZoom = 1u << 3,
    afNoRotate = 1u << 4,
    afNoView = 1u << 5,
    afReadOnly = 1u << 6,
    afLocked = 1u << 7,
    afToggleNoView = 1u << 8,
};
Q_DECLARE_FLAGS(TFPdfAnnotFlags, TFPdfAnnotFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFPdfAnnotFlags)

struct TFPdfRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    bool operator==(const TFPdfRect&) const = default;
};

// One annotation as the engine reads and writes it. Colours are ARGB; the alpha byte is the
// annotation's opacity (/CA). AttachmentPoints are one quadrilateral in PDF QuadPoints order:
// upper left, upper right, lower left, lower right.
struct TFPdfAnnotation {
    TFPdfAnnotSubtype Subtype = anUnknown;
    TFPdfAnnotFlags Flags;
    bool HasColor = false;
    quint32 Color = 0;
    bool HasInteriorColor = false;
    quint32 InteriorColor = 0;
    bool HasAttachmentPoints = false;
    std::array<QPointF, 4> AttachmentPoints{};
    TFPdfRect Rectangle;
    QString ContentsText;
    QString AuthorText;
};

// Clockwise rotation of the rendered page, on top of the page's own /Rotate.
enum TFPdfRotation : int { rot0 = 0, rot90 = 1, rot180 = 2, rot270 = 3 };

enum TFPdfRenderOption : quint32 {
    reAnnotations = 1u << 0, // draw annotations and form fields
    reLcdText = 1u << 1,     // accepted for the callers; MuPDF anti-aliases text in grey at its best level always
    rePrinting = 1u << 2,    // print mode: optional content and annotation flags for printing (/Print)
    reScreenFormat =
        1u << 3, // render into Format_RGB32, the raster paint engine's own format (no conversion for the screen)
};
Q_DECLARE_FLAGS(TFPdfRenderOptions, TFPdfRenderOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFPdfRenderOptions)

// Where a page is placed on the device: its whole (rotated) page area maps onto the pixel rectangle
// (Left, Top, Width, Height). Tiles of a zoomed view use one geometry and different device rectangles.
struct TFPdfRenderGeometry {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    TFPdfRotation Rotation = rot0;
};

// The text of one page: one box per UTF-16 code unit of Text (page coordinates). Lines are separated
// by '\n', whose box is empty.
struct TFPdfPageText {
    QString Text;
    QList<TFPdfRect> CharBoxes;
};

// The characters of a page's text without layout (see TFPdf::PageChars).
struct TFPdfCharText {
    QString Text;
    bool Truncated = false;
};

// One hit of a text search: the code units [CharIndex, CharIndex + CharCount) of the page text, and
// one rectangle per text line the hit covers.
struct TFPdfTextMatch {
    int CharIndex = 0;
    int CharCount = 0;
    QList<TFPdfRect> Rects;
};
