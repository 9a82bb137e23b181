/*
 * Paints the selection frame as a dashed outline with optional square grips, inside a widget that
 * ignores the mouse, takes no focus and starts hidden. The owner places it with SetBounds and
 * switches the grips and their size, and each of these changes repaints it.
 */
#include "uAnnSelection.h"

#include <QPainter>

TAnnSelection::TAnnSelection(QWidget* aParent) : QWidget(aParent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void TAnnSelection::SetBounds(const QRect& aBounds) {
    // With ResizeDisabled, only bounds of the current size are applied, so a move still works but
    // a resize is dropped entirely, including the move that came with it.
    if (ResizeDisabled && aBounds.size() != size())
        return;
    setGeometry(aBounds);
}

void TAnnSelection::SetShowHandles(bool aShow) {
    if (aShow == FShowHandles)
        return;
    FShowHandles = aShow;
    update();
}

void TAnnSelection::SetGripSize(int aSize) {
    FGripSize = aSize;
    update();
}

void TAnnSelection::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor accent = isEnabled() ? QColor(0x1E, 0x6F, 0xD9) : QColor(0x80, 0x80, 0x80);
    painter.setPen(QPen(accent, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (!FShowHandles)
        return;
    painter.setPen(QPen(accent, 1));
    painter.setBrush(Qt::white);
    // The grip centres sit FGripSize inside each edge, so a whole grip of 2 x FGripSize stays
    // inside the widget; with the default 3, each grip spans 6 pixels.
    const QRectF r = QRectF(rect()).adjusted(FGripSize, FGripSize, -FGripSize - 1, -FGripSize - 1);
    const qreal xs[] = {r.left(), r.center().x(), r.right()};
    const qreal ys[] = {r.top(), r.center().y(), r.bottom()};
    for (qreal x : xs)
        for (qreal y : ys)
            if (x != r.center().x() || y != r.center().y())
                painter.drawRect(QRectF(x - FGripSize, y - FGripSize, 2 * FGripSize, 2 * FGripSize));
}
