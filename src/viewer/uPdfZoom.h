#pragma once
// The page layout arithmetic of the view control, free of widgets: zoom steps, the zoom of each mode,
// and where the page view goes inside the scroll box. Rounding is half to even throughout.

#include "uPdfViewTypes.h"

#include <QRect>
#include <QSizeF>

int RoundHalfEven(double aValue);

// The next step above / below aZoom (MaxZoom / MinZoom when there is none).
int ZoomStepAbove(int aZoom);
int ZoomStepBelow(int aZoom);

// True when the page is limited by the height of aArea (width ratio larger than height ratio).
bool FitsByHeight(const QSizeF& aArea, const QSizeF& aPagePixels);

struct TPdfLayoutInput {
    TPdfZoomType ZoomType = pztFitWidth;
    int Zoom = 100;    // the custom percentage
    QSizeF PagePixels; // the page as displayed (view rotation applied) at 100 %, in logical pixels
    QSize Box;         // the scroll box's full size without frame
    int VScrollBarWidth = 0;
    int HScrollBarHeight = 0;
};

// Zoom percentage (unrounded) of a mode for the box: 100 for actual size, the custom value for
// custom, the fitting factor for the fit modes (fit-width leaves room for the vertical scroll bar,
// which its layout always reserves). 0 when the page has no size.
double ComputeZoom(const TPdfLayoutInput& aInput, TPdfZoomType aType);

struct TPdfLayout {
    QRect Bounds;             // the page view inside the scroll box's content
    int Zoom = 0;             // the percentage the layout shows
    bool ResetScroll = false; // the fit modes start at the top-left corner
};

// The page view's bounds for the mode (centred where the mode centres). Raises EAssertionFailed
// for a custom zoom below 1. The page view is never smaller than 1 x 1 pixel.
TPdfLayout LayoutPage(const TPdfLayoutInput& aInput);

// Whether fit mode aType lies strictly between two zoom steps with 5 points to spare, so ZoomIn /
// ZoomOut stop at it instead of jumping over it.
bool ZoomTypeFits(const TPdfLayoutInput& aInput, TPdfZoomType aType, int aLow, int aHigh);
