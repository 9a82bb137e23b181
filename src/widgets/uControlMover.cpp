/*
 * Keeps the focused input above the on-screen keyboard by sliding its panel up or shortening a
 * text editor, and puts it back when the keyboard hides. Input-method signals reach
 * InputMethodChanged, which calls KeyboardShown or KeyboardHidden. KeyboardShown chooses the
 * control in this order: the handler, then the fixed control, then a walk up the parents. It saves
 * that control's position and height in FSaved and changes it. Restore undoes the saved change and
 * runs before a different control is moved.
 */
#include "uControlMover.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

namespace {
constexpr int AnimationMs = 100;

void Animate(QWidget* AControl, const QByteArray& AProperty, const QVariant& ATarget) {
    // The animation is a child of the control and deletes itself when it stops.
    auto* anim = new QPropertyAnimation(AControl, AProperty, AControl);
    anim->setDuration(AnimationMs);
    anim->setEndValue(ATarget);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

bool IsEditor(const QWidget* AWidget) {
    return qobject_cast<const QPlainTextEdit*>(AWidget) || qobject_cast<const QTextEdit*>(AWidget);
}
} // namespace

TControlMover::TControlMover(QWidget* AForm) : QObject(AForm), FForm(AForm) {
    // Without an application instance no input method is watched, but the handlers can still be
    // called directly.
    if (QGuiApplication::instance()) {
        QInputMethod* im = QGuiApplication::inputMethod();
        connect(im, &QInputMethod::visibleChanged, this, &TControlMover::InputMethodChanged);
        connect(im, &QInputMethod::keyboardRectangleChanged, this, &TControlMover::InputMethodChanged);
    }
}

void TControlMover::InputMethodChanged() {
    QInputMethod* im = QGuiApplication::inputMethod();
    const QRectF r = im->keyboardRectangle();
    // A visible keyboard with an empty rectangle counts as hidden.
    if (im->isVisible() && !r.isEmpty())
        KeyboardShown(r.toRect());
    else
        KeyboardHidden();
}

QWidget* TControlMover::FindMoveControl(QWidget* AFocused) const {
    QWidget* control = nullptr;
    if (FOnGetMoveControl)
        FOnGetMoveControl(const_cast<TControlMover*>(this), AFocused, control);
    if (!control)
        control = FMoveControl;
    if (control)
        return control;
    // Walk up: the outermost panel below a page of a tab or stack, else the first panel met.
    QWidget* firstPanel = nullptr;
    QWidget* outermost = nullptr;
    // Example: an edit in frame A inside frame B on a tab page. A is met first and B becomes the
    // outermost panel. At the page, whose parent is the tab's stack, B is returned. With no stack
    // above, A is returned.
    for (QWidget* w = AFocused; w && w != FForm; w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        if (parent && (qobject_cast<QStackedWidget*>(parent) || qobject_cast<QTabWidget*>(parent)))
            return outermost ? outermost : firstPanel;
        // A panel is a QFrame or a plain QWidget (not a subclass), and never the focused control
        // itself.
        if (w != AFocused && (qobject_cast<QFrame*>(w) || w->metaObject() == &QWidget::staticMetaObject)) {
            if (!firstPanel)
                firstPanel = w;
            outermost = w;
        }
    }
    return firstPanel;
}

void TControlMover::KeyboardShown(const QRect& AScreenBounds) {
    if (!FForm)
        return;
    FVKVisible = true;
    // Only the corner is mapped into form coordinates; the size carries over unchanged.
    FVKBounds = QRect(FForm->mapFromGlobal(AScreenBounds.topLeft()), AScreenBounds.size());
    QWidget* focused = QApplication::focusWidget();
    // The bounds are recorded even for an inactive form, but nothing moves unless the focus lies
    // in this form's window.
    if (!FForm->isActiveWindow() || !focused || focused->window() != FForm->window())
        return;
    QWidget* control = IsEditor(focused) ? focused : FindMoveControl(focused);
    if (!control)
        return;
    // A new target first has the previous one put back; the same target keeps its first saved
    // state, so repeated keyboard changes don't overwrite it.
    if (control != FSaved.Control) {
        Restore();
        FSaved = {control, control->pos(), control->height()};
    }
    const int keyboardTop = FVKBounds.top();
    if (IsEditor(control)) {
        // Shorten the editor so it ends at the keyboard; it keeps its caret visible itself.
        const int top = control->mapTo(FForm, QPoint(0, 0)).y();
        // Example: editor top 300 and keyboard top 500 give a fixed height of 200; the height is
        // only ever reduced here.
        const int height = qMax(0, keyboardTop - top);
        if (height < control->height())
            control->setFixedHeight(height);
        return;
    }
    const int focusedBottom = focused->mapTo(FForm, QPoint(0, focused->height())).y();
    // Example: focused bottom 520 and keyboard top 500 give an offset of 22, which leaves a
    // 2-pixel gap. With FShowNextControl, twice the focused height is added so that the next field
    // shows too.
    int offset = focusedBottom + 2 - keyboardTop;
    if (FShowNextControl)
        offset += 2 * focused->height();
    if (offset > 0)
        Animate(control, "pos", QPoint(control->x(), control->y() - offset));
}

void TControlMover::KeyboardHidden() {
    if (!FVKVisible)
        return;
    FVKVisible = false;
    Restore();
}

void TControlMover::Restore() {
    QWidget* control = FSaved.Control;
    if (!control)
        return;
    // setFixedHeight set both limits, so both are lifted before the saved height comes back.
    if (IsEditor(control)) {
        control->setMinimumHeight(0);
        control->setMaximumHeight(QWIDGETSIZE_MAX);
        control->resize(control->width(), FSaved.Height);
    } else if (control->pos() != FSaved.Position) {
        Animate(control, "pos", FSaved.Position);
    }
    // Cleared so that the next show saves afresh.
    FSaved = {};
}
