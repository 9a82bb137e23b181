/*
 * Works out, without widgets, the zoom percentage and the page view's rectangle for each zoom mode
 * from the page's size at 100 % and the scroll box. LayoutPage takes the zoom from ComputeZoom
 * (rounded; a custom zoom is kept as given), then sizes the page and centres it where it is
 * smaller than the box. It takes off a scroll bar only where the page overflows that way, except
 * in fit-width, which always leaves room for the vertical bar. ZoomStepAbove and ZoomStepBelow
 * walk the sorted ZoomSteps table, and ZoomTypeFits uses ComputeZoom to test whether a fit mode
 * lies between two steps.
 */
#include "uPdfZoom.h"

#include <algorithm>
#include <cmath>

int RoundHalfEven(double aValue) {
    // std::nearbyint rounds half to even in the default rounding mode; the clamp keeps huge or
    // invalid values (NaN from a degenerate page) out of undefined conversions.
    const double r = std::nearbyint(aValue);
    // NaN fails both comparisons and so returns 0; values at or below -1e9 return -1000000000.
    if (!(r > -1e9))
        return r < 0 ? -1000000000 : 0;
    return int(std::min(r, 1e9));
}

int ZoomStepAbove(int aZoom) {
    // upper_bound finds the first step strictly greater: 100 gives 125, 90 gives 100, and 800 runs
    // off the end and stays at MaxZoom.
    const auto it = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), aZoom);
    return it == ZoomSteps.end() ? MaxZoom : *it;
}

int ZoomStepBelow(int aZoom) {
    // lower_bound finds the first step not below aZoom, so the step before it is strictly smaller:
    // 100 gives 75, 90 gives 75, and 1 stays at MinZoom.
    const auto it = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), aZoom);
    return it == ZoomSteps.begin() ? MinZoom : *(it - 1);
}

bool FitsByHeight(const QSizeF& aArea, const QSizeF& aPagePixels) {
    if (aPagePixels.width() <= 0 || aPagePixels.height() <= 0)
        return false;
    // Example: area 800 x 600 and page 400 x 500 give 2.0 > 1.2, so the height limits the page.
    return aArea.width() / aPagePixels.width() > aArea.height() / aPagePixels.height();
}

double ComputeZoom(const TPdfLayoutInput& aInput, TPdfZoomType aType) {
    const QSizeF& page = aInput.PagePixels;
    const QSizeF box(aInput.Box);
    switch (aType) {
    case pztActualSize:
        return 100;
    case pztCustom:
        return aInput.Zoom;
    case pztFitPage:
        if (page.width() <= 0 || page.height() <= 0)
            return 0;
        return FitsByHeight(box, page) ? box.height() / page.height() * 100 : box.width() / page.width() * 100;
    case pztFitWidth:
        if (page.width() <= 0)
            return 0;
        // Example: box 820 wide, scroll bar 20 and page 400 give 200 %.
        return std::max(0.0, box.width() - aInput.VScrollBarWidth) / page.width() * 100;
    }
    throw EPdfViewer(QStringLiteral("ZoomType [%1] nicht unterstützt.").arg(int(aType)));
}

TPdfLayout LayoutPage(const TPdfLayoutInput& aInput) {
    const TPdfZoomType type = aInput.ZoomType;
    if (type != pztActualSize && type != pztFitPage && type != pztFitWidth && type != pztCustom)
        throw EPdfViewer(QStringLiteral("ZoomType [%1] nicht unterstützt.").arg(int(type)));
    const QSizeF& page = aInput.PagePixels;
    TPdfLayout layout;
    layout.Zoom = type == pztCustom ? aInput.Zoom : RoundHalfEven(ComputeZoom(aInput, type));
    int W = aInput.Box.width();
    int H = aInput.Box.height();
    int x = 0, y = 0, w = 0, h = 0;
    switch (type) {
    case pztActualSize:
    case pztCustom: {
        const double s = type == pztActualSize ? 1.0 : layout.Zoom / 100.0;
        TAVOLIND_ASSERT(s > 0, "Der Zoomfaktor muss positiv sein");
        w = RoundHalfEven(page.width() * s);
        h = RoundHalfEven(page.height() * s);
        // The vertical bar is checked first because the width it takes can make the page overflow
        // sideways. Example: box 500 x 400 and page 490 x 600 give W = 480 after the vertical bar,
        // so the horizontal bar also takes its height.
        if (H < h)
            W -= aInput.VScrollBarWidth;
        if (W < w)
            H -= aInput.HScrollBarHeight;
        if (w < W)
            x = RoundHalfEven((W - w) / 2.0);
        if (h < H)
            y = RoundHalfEven((H - h) / 2.0);
        break;
    }
    case pztFitPage:
        layout.ResetScroll = true;
        if (FitsByHeight(QSizeF(W, H), page)) {
            h = H;
            w = RoundHalfEven(page.width() * H / page.height());
            if (w < W)
                x = RoundHalfEven((W - w) / 2.0);
        } else {
            w = W;
            h = page.width() > 0 ? RoundHalfEven(page.height() * W / page.width()) : 0;
        }
        break;
    case pztFitWidth:
        layout.ResetScroll = true;
        // The height follows the width the page really gets, so the page keeps its proportions.
        w = W - aInput.VScrollBarWidth;
        h = page.width() > 0 ? RoundHalfEven(page.height() * w / page.width()) : 0;
        break;
    }
    layout.Bounds = QRect(x, y, std::max(w, 1), std::max(h, 1));
    return layout;
}

bool ZoomTypeFits(const TPdfLayoutInput& aInput, TPdfZoomType aType, int aLow, int aHigh) {
    const double zoom = ComputeZoom(aInput, aType);
    // Example: steps 100 and 125 with a fit zoom of 112 give 105 < 112 < 120, which is true, so
    // stepping stops at the fit mode.
    return aLow + 5 < RoundHalfEven(zoom) && zoom < aHigh - 5;
}
