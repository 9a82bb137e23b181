#pragma once
// Vocabulary of the PDF view control: zoom modes, zoom steps, list-line mapping, pan start, errors.

#include "uErrors.h"
#include "uFPdfTypes.h"

#include <QList>
#include <QPointF>
#include <array>

enum TPdfZoomType : int { pztActualSize = 0, pztFitPage = 1, pztFitWidth = 2, pztCustom = 3 };

// The zoom percentages ZoomIn and ZoomOut step through; first = minimum, last = maximum.
inline constexpr std::array<int, 18> ZoomSteps{1,   5,   10,  20,  30,  40,  50,  75,  100,
                                               125, 150, 200, 250, 300, 350, 400, 600, 800};
inline constexpr int MinZoom = ZoomSteps.front();
inline constexpr int MaxZoom = ZoomSteps.back();

// One line of the annotation list: the annotation's page (0-based) and its index on that page.
struct TAnnPageIndex {
    qint32 PageIndex = -1;
    qint32 AnnIndex = -1;
    bool operator==(const TAnnPageIndex&) const = default;
};

// Where a touch press started in viewing mode and which page edges were visible then.
struct TGesturePanStartInfo {
    QPointF Location{-1, -1};
    bool TopPageVisible = false;
    bool BottomPageVisible = false;
    bool operator==(const TGesturePanStartInfo&) const = default;
};

using TPdfAnnArray = QList<TFPdfAnnotation>;

// The subtypes that are listed, hit-tested and created; all others are only rendered.
inline bool IsNoteSubtype(TFPdfAnnotSubtype aSubtype) {
    switch (aSubtype) {
    case anText:
    case anSquare:
    case anCircle:
    case anHighlight:
    case anUnderline:
    case anSquiggly:
    case anStrikeOut:
        return true;
    default:
        return false;
    }
}

class EPdfViewer : public Exception {
public:
    using Exception::Exception;
};

// An index argument outside its range (raised before anything is changed).
class EPdfArgumentOutOfRange : public EPdfViewer {
public:
    using EPdfViewer::EPdfViewer;
};
