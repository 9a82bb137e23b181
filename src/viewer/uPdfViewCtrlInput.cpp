// Keys, wheel, pinch, mouse and touch of the view control.
//
// Desktop equivalents of the touch gestures: pinch = Ctrl+wheel and Ctrl+Plus/Minus; swipe = wheel at
// the page edge and Page Up/Down; pan = mouse drag with the hand cursor; long tap = right click (note
// dialog at the point); double tap = double click.
#include "uPdfViewCtrl.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Tells whether a mouse event came from a touch screen: only true when the event's pointing device
// reports the touch-screen type, and a missing device counts as no touch.
bool IsTouch(const QMouseEvent* aEvent) {
    const QPointingDevice* device = aEvent->pointingDevice();
    return device && device->type() == QInputDevice::DeviceType::TouchScreen;
}

} // namespace

// One filter serves several watched widgets: the page widget, the scroll area and its viewport,
// the annotation list and the scroll area's parent. Returning true consumes the event, and falling
// through to the base filter lets it go on.
bool TPdfViewCtrl::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // Only these events concern the control. Sorting them out first also keeps the comparisons below (which
    // cast the guarded pointers) away from a watched widget in the middle of its destruction: it still sends
    // events then, but none of these.
    switch (aEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::Gesture:
    case QEvent::Wheel:
    case QEvent::Resize:
    case QEvent::Show:
        break;
    default:
        return QObject::eventFilter(aWatched, aEvent);
    }
    // The handlers may throw Exception. The catch below shows the error and consumes the event
    // instead of letting it leave the filter.
    try {
        // The page widget's mouse handlers always consume the event, so the widget never handles a
        // press, move or release itself. Keys and gestures pass on when their handler returns
        // false.
        if (FPdfView && aWatched == FPdfView.data()) {
            switch (aEvent->type()) {
            case QEvent::MouseButtonPress:
                PdfView_MouseDown(static_cast<QMouseEvent*>(aEvent));
                return true;
            case QEvent::MouseButtonDblClick:
                PdfView_DoubleClick(static_cast<QMouseEvent*>(aEvent));
                return true;
            case QEvent::MouseMove:
                PdfView_MouseMove(static_cast<QMouseEvent*>(aEvent));
                return true;
            case QEvent::MouseButtonRelease:
                PdfView_MouseUp(static_cast<QMouseEvent*>(aEvent));
                return true;
            case QEvent::KeyPress:
                return PdfView_KeyDown(static_cast<QKeyEvent*>(aEvent));
            case QEvent::Gesture:
                return PdfView_Gesture(static_cast<QGestureEvent*>(aEvent));
            default:
                break;
            }
        } else if (FScrollView && (aWatched == FScrollView.data() || aWatched == FScrollView->viewport())) {
            switch (aEvent->type()) {
            case QEvent::Wheel:
                return ScrollBox_MouseWheel(static_cast<QWheelEvent*>(aEvent));
            case QEvent::Gesture:
                return ScrollBox_Gesture(static_cast<QGestureEvent*>(aEvent));
            case QEvent::KeyPress:
                return aWatched == FScrollView.data() && PdfView_KeyDown(static_cast<QKeyEvent*>(aEvent));
            case QEvent::Resize:
            case QEvent::Show:
                // ResizePdfView recomputes the page geometry for the new box. The event still goes
                // on to the base filter, so the area handles it as usual.
                if (aWatched == FScrollView.data())
                    ResizePdfView();
                break;
            default:
                break;
            }
        } else if (FAnnListView && aWatched == FAnnListView.data()) {
            // The list is filled lazily, only while FAnnCount is negative: the first resize or
            // show of the visible list on an active control loads it for all pages.
            if ((aEvent->type() == QEvent::Resize || aEvent->type() == QEvent::Show) && Active() && ListVisible() &&
                FAnnCount < 0)
                LoadAnnListView(-1);
        } else if (FScrollView && aWatched == FScrollView->parentWidget() && aEvent->type() == QEvent::Resize) {
            // The scroll area is kept to its parent's whole rectangle each time the parent
            // resizes.
            FScrollView->setGeometry(FScrollView->parentWidget()->rect());
        }
    } catch (const Exception& e) {
        // No caller could receive the error: the user sees it, and the input that caused it is dropped.
        FDialogs->ShowError(FPdfView, e.Message());
        return true;
    }
    return QObject::eventFilter(aWatched, aEvent);
}

// --- Keys

bool TPdfViewCtrl::PdfView_KeyDown(QKeyEvent* aEvent) {
    // An inactive control leaves every key unconsumed.
    if (!Active())
        return false;
    // Ctrl turns Page Up and Page Down into whole-page steps and is needed for the zoom keys.
    const bool ctrl = aEvent->modifiers() & Qt::ControlModifier;
    switch (aEvent->key()) {
    case Qt::Key_PageUp:
        // Without Ctrl, PageUp scrolls to the top first and turns back only when the top is
        // already visible. With Ctrl, the previous page comes at once.
        ctrl ? Prior() : PageUp();
        return true;
    case Qt::Key_PageDown:
        ctrl ? Next() : PageDown();
        return true;
    case Qt::Key_End:
        Last();
        return true;
    case Qt::Key_Home:
        First();
        return true;
    case Qt::Key_Left:
        // ScrollBy subtracts its arguments from the scroll position, so Left (+40 in x) moves the
        // view 40 pixels towards the left edge and Down (-40 in y) moves it 40 pixels towards the
        // end.
        ScrollBy(40, 0);
        return true;
    case Qt::Key_Up:
        ScrollBy(0, 40);
        return true;
    case Qt::Key_Right:
        ScrollBy(-40, 0);
        return true;
    case Qt::Key_Down:
        ScrollBy(0, -40);
        return true;
    case Qt::Key_Plus:
    // Ctrl+= counts as Ctrl+Plus.
    case Qt::Key_Equal:
        // Without Ctrl, plus, equals and minus are returned unconsumed.
        if (!ctrl)
            return false;
        ZoomIn(FZoom + 10);
        return true;
    case Qt::Key_Minus:
        if (!ctrl)
            return false;
        ZoomOut(FZoom - 10);
        return true;
    // The annotation tools from the keyboard: Return edits the selected note, Delete deletes it,
    // Insert creates one of the chosen kind in the middle of the visible part of the page.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return and Delete act only in annotation mode with a selected note. Otherwise the key
        // goes on.
        if (!FAnnotationMode || FSelectedAnnIndex < 0)
            return false;
        ShowSelectedAnnText();
        return true;
    case Qt::Key_Delete:
        if (!FAnnotationMode || FSelectedAnnIndex < 0)
            return false;
        // The selected note is deleted through the query variant, on the current page.
        DeleteAnnListViewItemWithQuery(FSelectedAnnIndex, PageIndex());
        return true;
    case Qt::Key_Insert:
        // Insert needs a chosen tool. anUnknown means none is chosen.
        if (!FAnnotationMode || FAddAnnType == anUnknown)
            return false;
        InsertAtKeyboardFocus();
        return true;
    default:
        return false;
    }
}

void TPdfViewCtrl::InsertAtKeyboardFocus() {
    // The part of the page widget not clipped by the scroll area. When it is empty, for example
    // while the widget is hidden, the widget's own centre is used instead.
    const QRect visible = FPdfView->visibleRegion().boundingRect();
    const QPoint centre = visible.isEmpty() ? FPdfView->rect().center() : visible.center();
    // The current selection is cleared first, so the frame shown next belongs only to the new
    // note.
    ClearAnnSelection();
    if (FAddAnnType == anText) {
        // Text notes go straight to the note dialog at the point instead of through a frame.
        ShowAnnTextDialog(QString(), QString(), centre.x(), centre.y());
        return;
    }
    // As a click with the rectangle tool: a 50 x 25 box at the point.
    FAddSelectionStart = centre;
    // The zero-size frame at the point, with FAddSelectionStart set as a mouse press would set it,
    // is what CommitAnnSelection turns into the note.
    ShowSelection(QRect(centre, QSize(0, 0)));
    CommitAnnSelection();
}

// --- Wheel and pinch

bool TPdfViewCtrl::ScrollBox_MouseWheel(QWheelEvent* aEvent) {
    // While a drag-pan runs, or the control is inactive, the wheel is left to the scroll area.
    if (FPanning || !Active())
        return false;
    // Only the sign of the vertical wheel angle is used, never its size.
    const int delta = aEvent->angleDelta().y();
    if (aEvent->modifiers() & Qt::ControlModifier) {
        // With Ctrl, each wheel event zooms one step in the wheel's direction. A zero vertical
        // delta does nothing but is still consumed.
        if (delta > 0)
            ZoomIn(FZoom + 10);
        else if (delta < 0)
            ZoomOut(FZoom - 10);
        return true; // the box would otherwise scroll a page as well
    }
    // Scrolling down with the page's bottom already visible turns to the next page. In every other
    // case, returning false lets the area scroll normally.
    if (delta < 0 && IsBottomVisible()) {
        Next();
        return true;
    }
    // Scrolling up with the top visible turns to the previous page, in the same way.
    if (delta > 0 && IsTopVisible()) {
        Prior();
        return true;
    }
    return false;
}

bool TPdfViewCtrl::ScrollBox_Gesture(QGestureEvent* aEvent) {
    // gesture() gives null when the event holds no pinch, and the cast keeps that null.
    if (auto* pinch = static_cast<QPinchGesture*>(aEvent->gesture(Qt::PinchGesture))) {
        if (pinch->state() == Qt::GestureStarted || pinch->state() == Qt::GestureFinished ||
            pinch->state() == Qt::GestureCanceled) {
            // Start, finish and cancel clear the reference. FZoomDistance also serves as the
            // "pinch in progress" flag that the mouse move and release handlers check.
            FZoomDistance = 0;
        } else {
            // The distance between the fingers in hundredths of the starting distance.
            const int distance = RoundHalfEven(pinch->totalScaleFactor() * 100);
            // A step needs a change of more than 3 hundredths. After a reset, the first update
            // (say 100) only sets the reference, because FZoomDistance is 0. A later 104 then
            // zooms by exactly one percent towards the pinch and moves the reference to 104, while
            // 102 does nothing.
            if (std::abs(distance - FZoomDistance) > 3) {
                if (FZoomDistance > 0 && distance > 0 && Active())
                    SetZoom(distance > FZoomDistance ? FZoom + 1 : FZoom - 1);
                FZoomDistance = distance;
            }
        }
        aEvent->accept(pinch);
        return true;
    }
    // A gesture event without a pinch is consumed only while a pinch is in progress.
    return FZoomDistance != 0;
}

bool TPdfViewCtrl::PdfView_Gesture(QGestureEvent* aEvent) {
    // A finished tap-and-hold opens the note dialog at the hold point. The gesture's position is
    // global and is mapped into the page widget first.
    if (auto* hold = static_cast<QTapAndHoldGesture*>(aEvent->gesture(Qt::TapAndHoldGesture))) {
        if (hold->state() == Qt::GestureFinished && Active()) {
            const QPointF at = FPdfView->mapFromGlobal(hold->position());
            ShowAnnTextDialog(QString(), QString(), at.x(), at.y());
        }
        // The hold is accepted in every state, so it is not passed on to parent widgets.
        aEvent->accept(hold);
        return true;
    }
    return false;
}

// --- Mouse and touch

void TPdfViewCtrl::PdfView_DoubleClick(QMouseEvent* aEvent) {
    // Ignored in delete-on-click mode, where the click already deletes.
    if (aEvent->button() != Qt::LeftButton || !Active() || FAnnotationDeleteOnClick)
        return;
    const QPointF p = aEvent->position();
    // The dialog opens only when a note lies under the point and can be selected.
    // HitTestAnnotation gives a negative index when there is none.
    if (SelectAnnotation(HitTestAnnotation(p.x(), p.y()), -1))
        ShowSelectedAnnText();
}

void TPdfViewCtrl::PdfView_MouseDown(QMouseEvent* aEvent) {
    if (aEvent->button() != Qt::LeftButton) {
        // Any other button cancels a pending rectangle. (-1, -1) is the "no drag start" marker
        // that the move and release handlers check.
        FAddSelectionStart = QPoint(-1, -1);
        return;
    }
    if (!Active())
        return;
    const QPoint p = aEvent->position().toPoint();
    // Outside annotation mode, a left press starts a pan: closed hand cursor, FPanning set and the
    // anchor recorded.
    if (!FAnnotationMode) {
        // For touch, the press point and whether the top and bottom were visible are kept. The
        // release compares them to turn a vertical swipe into a page change, and Prior reads
        // TopPageVisible.
        if (IsTouch(aEvent))
            FGesturePanStart = TGesturePanStartInfo{QPointF(p), IsTopVisible(), IsBottomVisible()};
        // Focus moves to the scroll area, where the filter passes keys to PdfView_KeyDown, unless
        // the area takes no focus.
        if (FScrollView->focusPolicy() != Qt::NoFocus)
            FScrollView->setFocus(Qt::MouseFocusReason);
        FPdfView->setCursor(Qt::ClosedHandCursor);
        FPanning = true;
        FScrollOnMouseMovePos = p;
        return;
    }
    // In annotation mode, a press off any note drops the shown selection.
    if (FSelection && FSelection->isVisible() && HitTestAnnotation(p.x(), p.y()) < 0)
        ClearAnnSelection();
    // A new drag starts only with no frame shown and a rectangle-kind tool chosen, meaning neither
    // none nor text.
    if (!(FSelection && FSelection->isVisible()) && FAddAnnType != anUnknown && FAddAnnType != anText)
        FAddSelectionStart = p;
}

void TPdfViewCtrl::PdfView_MouseMove(QMouseEvent* aEvent) {
    // Only drags with the left button held count; hovering does nothing.
    if (!(aEvent->buttons() & Qt::LeftButton) || !Active())
        return;
    const QPoint p = aEvent->position().toPoint();
    // Drawing a new note's rectangle needs a chosen tool, a recorded press point and no selected
    // note.
    if (FAnnotationMode && FAddAnnType != anUnknown && FAddSelectionStart != QPoint(-1, -1) && FSelectedAnnIndex < 0) {
        // min and max let the drag go in any direction, and adjusted drops the far corner. For
        // example, a press at (10,10) and the pointer at (60,35) give a frame from (10,10) to
        // (59,34), which is 50 x 25.
        if (p != FAddSelectionStart)
            ShowSelection(
                QRect(QPoint(std::min(p.x(), FAddSelectionStart.x()), std::min(p.y(), FAddSelectionStart.y())),
                      QPoint(std::max(p.x(), FAddSelectionStart.x()), std::max(p.y(), FAddSelectionStart.y())))
                    .adjusted(0, 0, -1, -1));
        return;
    }
    // No panning during a pinch or without a press that started one.
    if (FZoomDistance != 0 || !FPanning)
        return;
    // The anchor stays under the pointer: the content moves by the pointer's distance from it, as
    // far as the scroll range allows.
    const QPoint position = ScrollPosition();
    const QScrollBar* h = FScrollView->horizontalScrollBar();
    const QScrollBar* v = FScrollView->verticalScrollBar();
    int dx = p.x() - FScrollOnMouseMovePos.x();
    int dy = p.y() - FScrollOnMouseMovePos.y();
    // Each delta is clamped to the room left in the scroll range. For example, at x 30 with
    // minimum 0, a drag of +50 moves only 30. A negative drag is limited by the distance to the
    // maximum.
    dx = dx > 0 ? std::min(dx, position.x() - h->minimum()) : std::max(dx, -(h->maximum() - position.x()));
    dy = dy > 0 ? std::min(dy, position.y() - v->minimum()) : std::max(dy, -(v->maximum() - position.y()));
    // Where an axis cannot move, the anchor follows the pointer in that axis, so turning the drag
    // around responds at once.
    if (dx == 0)
        FScrollOnMouseMovePos.setX(p.x());
    if (dy == 0)
        FScrollOnMouseMovePos.setY(p.y());
    if (dx != 0 || dy != 0)
        SetScrollPosition(QPoint(position.x() - dx, position.y() - dy));
}

void TPdfViewCtrl::PdfView_MouseUp(QMouseEvent* aEvent) {
    const QPoint p = aEvent->position().toPoint();
    if (aEvent->button() == Qt::RightButton) {
        // The long tap of the desktop: the note dialog at the point, for the note under it or a new one.
        if (Active() && FAnnotationMode) {
            // A right click on a note that can be selected edits it. Anywhere else it clears the
            // selection and opens the dialog for a new note.
            const int i = HitTestAnnotation(p.x(), p.y());
            if (i >= 0 && SelectAnnotation(i, -1)) {
                ShowSelectedAnnText();
            } else {
                ClearAnnSelection();
                ShowAnnTextDialog(QString(), QString(), p.x(), p.y());
            }
        }
        return;
    }
    if (aEvent->button() != Qt::LeftButton)
        return;
    // The pan ends on every left release, even if the control has become inactive meanwhile, so
    // the cursor is always restored.
    if (FPanning) {
        FPanning = false;
        FPdfView->unsetCursor();
    }
    if (!Active())
        return;
    const bool touch = IsTouch(aEvent);
    if (touch) {
        // A touch release after a pinch ends the pinch and moves the anchor to the release point.
        if (FZoomDistance != 0) {
            FZoomDistance = 0;
            FScrollOnMouseMovePos = p;
        }
        // A vertical swipe of more than 50 pixels outside rectangle drawing turns the page only if
        // the page's edge was visible at the press. For example, a press at y 300 with the bottom
        // visible and a release at y 220 calls Next.
        if (FAddSelectionStart == QPoint(-1, -1) && std::abs(p.y() - FGesturePanStart.Location.y()) > 50) {
            if (p.y() > FGesturePanStart.Location.y() && FGesturePanStart.TopPageVisible)
                Prior();
            else if (p.y() < FGesturePanStart.Location.y() && FGesturePanStart.BottomPageVisible)
                Next();
        }
    }
    // Resets the pan anchor.
    FScrollOnMouseMovePos = QPoint(0, 0);
    const int i = HitTestAnnotation(p.x(), p.y());
    // Taken before the branches below, which may change the selection: a rectangle drag was
    // started and no note is selected.
    const bool drawing = FAnnotationMode && FAddAnnType != anUnknown && FAddAnnType != anText &&
                         FAddSelectionStart != QPoint(-1, -1) && FSelectedAnnIndex < 0;
    // A click on a note selects it. In delete mode the note is then deleted after a query; on
    // touch its text dialog opens.
    if (i >= 0) {
        if (i != FSelectedAnnIndex)
            SelectAnnotation(i, -1);
        if (FAnnotationDeleteOnClick)
            DeleteAnnListViewItemWithQuery(i, PageIndex());
        else if (touch)
            ShowSelectedAnnText();
    } else if ((FSelection && FSelection->isVisible()) || drawing) {
        // While a note is selected, the shown frame is that note's and is not committed as a new
        // one.
        if (FSelectedAnnIndex < 0) {
            // A click without dragging draws an empty frame, which becomes the default box.
            if (drawing && !(FSelection && FSelection->isVisible()))
                ShowSelection(QRect(FAddSelectionStart, QSize(0, 0)));
            CommitAnnSelection();
        }
    } else if (FAddAnnType == anText) {
        ClearAnnSelection();
        ShowAnnTextDialog(QString(), QString(), p.x(), p.y());
    }
}

void TPdfViewCtrl::AnnListView_Change(int aRow) {
    // Ignores changes while the list is being filled, and rows outside FAnnListViewItems, such as
    // -1 when no line is current.
    if (FListFilling || aRow < 0 || aRow >= FAnnListViewItems.size() || !Active())
        return;
    try {
        const TAnnPageIndex item = FAnnListViewItems[aRow];
        // The page is changed only when the note lies on another page.
        if (item.PageIndex != PageIndex())
            SetPageIndex(item.PageIndex);
        SelectAnnotation(item.AnnIndex, item.PageIndex);
    } catch (const Exception& e) {
        // Called from a list signal, so the error is shown rather than thrown.
        FDialogs->ShowError(FPdfView, e.Message());
    }
}
