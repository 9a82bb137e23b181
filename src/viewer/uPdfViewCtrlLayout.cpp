// Zoom, page layout, scrolling, page turning and rotation of the view control.
#include "uPdfViewCtrl.h"

#include <QScrollBar>
#include <QScroller>
#include <QStyle>

QSize TPdfViewCtrl::BoxSize() const {
    // The scroll area's size without its frame on either side, never negative. For example, 800 x
    // 600 with a 1-pixel frame gives 798 x 598.
    const int frame = FScrollView->frameWidth();
    return QSize(std::max(0, FScrollView->width() - 2 * frame), std::max(0, FScrollView->height() - 2 * frame));
}

int TPdfViewCtrl::VScrollBarWidth() const {
    // The style's scroll-bar thickness, so room can be reserved before the bar appears.
    return FScrollView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FScrollView->verticalScrollBar());
}

int TPdfViewCtrl::HScrollBarHeight() const {
    return FScrollView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FScrollView->horizontalScrollBar());
}

TPdfLayoutInput TPdfViewCtrl::LayoutInput() const {
    TPdfLayoutInput input;
    input.ZoomType = FZoomType;
    input.Zoom = FZoom;
    input.PagePixels = PagePixels();
    input.Box = BoxSize();
    // Fit-page never shows a scroll bar; every other mode reserves the vertical one when needed.
    input.VScrollBarWidth = FZoomType == pztFitPage ? 0 : VScrollBarWidth();
    // The horizontal bar is reserved only in actual-size and custom zoom.
    input.HScrollBarHeight = FZoomType == pztActualSize || FZoomType == pztCustom ? HScrollBarHeight() : 0;
    return input;
}

double TPdfViewCtrl::ComputeZoom(TPdfZoomType aType) const {
    TAVOLIND_ASSERT(FPdfDoc, "Kein PDF-Dokument für die Zoomberechnung");
    TPdfLayoutInput input = LayoutInput();
    // Unlike the layout, the zoom computation always reserves the vertical bar, fit-page included.
    input.VScrollBarWidth = VScrollBarWidth();
    return ::ComputeZoom(input, aType);
}

bool TPdfViewCtrl::FitsByHeight(int aWidth, int aHeight) const {
    // Both sizes zero means the current box.
    const QSize area = aWidth == 0 && aHeight == 0 ? BoxSize() : QSize(aWidth, aHeight);
    return ::FitsByHeight(QSizeF(area), PagePixels());
}

bool TPdfViewCtrl::ResizePdfView() {
    // Returns false and changes nothing without a visible scroll area and an active document with
    // a current page. SetZoom and SetZoomType roll back on that result.
    if (!FScrollView || !FScrollView->isVisible() || !FPdfDoc || !FPdfDoc->Active() || FPdfDoc->PageIndex() < 0)
        return false;
    const TPdfLayout layout = LayoutPage(LayoutInput());
    if (layout.ResetScroll)
        SetScrollPosition(QPoint(0, 0));
    FPdfView->setGeometry(layout.Bounds);
    // The scroll area's content widget is made large enough to reach the page's bottom-right
    // corner, plus one because QRect's right and bottom are inclusive.
    if (QWidget* content = FPdfView->parentWidget(); content && content == FScrollView->widget())
        content->resize(layout.Bounds.right() + 1, layout.Bounds.bottom() + 1);
    if (FSelection && FSelection->isVisible() && FSelectedAnnIndex >= 0) {
        // Select the same annotation again, so the frame follows the new geometry.
        const int index = std::exchange(FSelectedAnnIndex, -1);
        SelectAnnotation(index, FSelectedAnnPage);
    }
    // A zoom chosen by the layout is taken over and reported.
    if (layout.Zoom > 0 && layout.Zoom != FZoom) {
        FZoom = layout.Zoom;
        DoZoomChange();
    }
    return true;
}

void TPdfViewCtrl::SetZoom(int aZoom) {
    // FZoomChanging blocks re-entry from DoZoomChange. Out-of-range or unchanged zooms are
    // ignored.
    if (FZoomChanging || aZoom < MinZoom || aZoom > MaxZoom || aZoom == FZoom)
        return;
    const int oldZoom = FZoom;
    const TPdfZoomType oldType = FZoomType;
    FZoom = aZoom;
    // Any explicit percentage switches to custom zoom. Both values are restored if the layout
    // cannot run.
    FZoomType = pztCustom;
    if (ResizePdfView()) {
        FZoomChanging = true;
        try {
            DoZoomChange();
        } catch (...) {
            // The flag is also cleared on an exception, so later zoom changes are not blocked.
            FZoomChanging = false;
            throw;
        }
        FZoomChanging = false;
    } else {
        FZoom = oldZoom;
        FZoomType = oldType;
    }
}

void TPdfViewCtrl::SetZoomType(TPdfZoomType aZoomType) {
    if (aZoomType == FZoomType)
        return;
    if (aZoomType < pztActualSize || aZoomType > pztCustom)
        throw EPdfViewer(tr("ZoomType [%1] nicht unterstützt.").arg(int(aZoomType)));
    const int oldZoom = FZoom;
    const TPdfZoomType oldType = FZoomType;
    FZoomType = aZoomType;
    // Custom keeps the percentage shown so far (a custom zoom of 0 could not be laid out).
    if (aZoomType == pztCustom) {
        if (FZoom < MinZoom)
            FZoom = 100;
    } else {
        // The fit modes get their percentage computed below. Until then the zoom stays 0.
        FZoom = 0;
    }
    // Without a document, only the mode is stored.
    if (!FPdfDoc)
        return;
    if (aZoomType != pztCustom && FPdfDoc->Active() && FPdfDoc->PageIndex() >= 0)
        FZoom = RoundHalfEven(ComputeZoom(aZoomType));
    if (ResizePdfView()) {
        DoZoomChange();
    } else {
        FZoom = oldZoom;
        FZoomType = oldType;
    }
}

bool TPdfViewCtrl::ZoomStep(bool aIn) {
    // Stops at the limits and reports no change.
    if (aIn ? FZoom >= MaxZoom : FZoom <= MinZoom)
        return false;
    const int oldZoom = FZoom;
    const int target = aIn ? ZoomStepAbove(FZoom) : ZoomStepBelow(FZoom);
    // With FZoomingWithZoomType, the first fit mode other than the current one that ZoomTypeFits
    // accepts for the range between the current zoom and the step target is chosen instead of the
    // plain step. Actual size is tried first, then fit width, then fit page.
    if (FZoomingWithZoomType && FPdfDoc && FPdfDoc->Active()) {
        const int low = aIn ? FZoom : target;
        const int high = aIn ? target : FZoom;
        TPdfLayoutInput input = LayoutInput();
        input.VScrollBarWidth = VScrollBarWidth();
        for (TPdfZoomType mode : {pztActualSize, pztFitWidth, pztFitPage}) {
            if (mode != FZoomType && ZoomTypeFits(input, mode, low, high)) {
                SetZoomType(mode);
                // The result tells whether the zoom actually changed.
                return FZoom != oldZoom;
            }
        }
    }
    SetZoom(target);
    return FZoom != oldZoom;
}

bool TPdfViewCtrl::ZoomIn(int) { return ZoomStep(true); }

bool TPdfViewCtrl::ZoomOut(int) { return ZoomStep(false); }

// --- Scrolling

QPoint TPdfViewCtrl::ScrollPosition() const {
    return QPoint(FScrollView->horizontalScrollBar()->value(), FScrollView->verticalScrollBar()->value());
}

void TPdfViewCtrl::SetScrollPosition(const QPoint& aPosition) {
    FScrollView->horizontalScrollBar()->setValue(aPosition.x());
    FScrollView->verticalScrollBar()->setValue(aPosition.y());
}

void TPdfViewCtrl::ScrollBy(int aDx, int aDy) {
    // Positive values move the view towards the start of the content.
    SetScrollPosition(ScrollPosition() - QPoint(aDx, aDy));
}

// The top counts as visible only at vertical position 0 or above.
bool TPdfViewCtrl::IsTopVisible() const { return ScrollPosition().y() <= 0; }

bool TPdfViewCtrl::IsBottomVisible() const {
    // For example, a page 1200 high in a 500-pixel viewport shows its bottom from position 700 on.
    return FPdfView->height() <= FScrollView->viewport()->height() + ScrollPosition().y();
}

void TPdfViewCtrl::ScrollToTop() {
    if (ScrollPosition().y() > 0)
        FScrollView->verticalScrollBar()->setValue(0);
}

void TPdfViewCtrl::ScrollToBottom() {
    // Scrolls by the rest of the way to the bottom. For example, with page 1200, viewport 500 and
    // position 100, it moves 600 down.
    ScrollBy(0, -(FPdfView->height() - (FScrollView->viewport()->height() + ScrollPosition().y())));
}

void TPdfViewCtrl::StopKineticScrolling() {
    // A running flick is stopped before a page turn, so it does not carry on over the new page.
    if (QScroller::hasScroller(FScrollView->viewport())) {
        QScroller* scroller = QScroller::scroller(FScrollView->viewport());
        if (scroller->state() != QScroller::Inactive)
            scroller->stop();
    }
}

// --- Page turning

void TPdfViewCtrl::First() {
    EnsureActive();
    ChangePage(0);
}

void TPdfViewCtrl::Last() {
    EnsureActive();
    ChangePage(PageCount() - 1);
}

void TPdfViewCtrl::Next() {
    EnsureActive();
    if (IsLast())
        return;
    StopKineticScrolling();
    ChangePage(PageIndex() + 1);
    ScrollToTop();
}

void TPdfViewCtrl::Prior() {
    EnsureActive();
    if (IsFirst())
        return;
    StopKineticScrolling();
    ChangePage(PageIndex() - 1);
    // The previous page shows its end if the last touch press was made with the top visible, and
    // its top otherwise.
    if (FGesturePanStart.TopPageVisible)
        ScrollToBottom();
    else
        ScrollToTop();
}

void TPdfViewCtrl::PageDown() {
    if (IsBottomVisible())
        Next();
    else
        ScrollToBottom();
}

void TPdfViewCtrl::PageUp() {
    if (IsTopVisible())
        Prior();
    // ScrollToTop runs whether or not the page was turned.
    ScrollToTop();
}

// --- Rotation

void TPdfViewCtrl::Rotate(int aQuarterTurns) {
    EnsurePage();
    // Adding 4 keeps a turn back from 0 positive: (0 - 1 + 4) % 4 = 3.
    FPdfView->SetRotation(TFPdfRotation((int(FPdfView->Rotation()) + aQuarterTurns + 4) % 4));
    // The cached page size in inches is cleared, and the page is reloaded and laid out in its new
    // orientation.
    FPageWidthInch = FPageHeightInch = 0;
    FPdfDoc->ReloadPage(FPdfDoc->PageIndex());
    ResizePdfView();
}

void TPdfViewCtrl::RotateClockwise90() { Rotate(1); }

void TPdfViewCtrl::RotateAntiClockwise90() { Rotate(-1); }
