/*
 * Sets up a frameless, focusable scroll area with its content pinned top left, and consumes pan
 * gestures in event().
 */
#include "uPdfScrollBox.h"

#include <QGestureEvent>

TPdfScrollBox::TPdfScrollBox(QWidget* aParent) : QScrollArea(aParent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

bool TPdfScrollBox::event(QEvent* aEvent) {
    if (aEvent->type() == QEvent::Gesture) {
        auto* gestureEvent = static_cast<QGestureEvent*>(aEvent);
        if (QGesture* pan = gestureEvent->gesture(Qt::PanGesture)) {
            gestureEvent->accept(pan);
            // Only an event whose sole gesture is pan stops here; mixed events still reach
            // QScrollArea::event.
            if (gestureEvent->gestures().size() == 1)
                return true;
        }
    }
    return QScrollArea::event(aEvent);
}
