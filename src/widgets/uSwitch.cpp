/*
 * Paints a QCheckBox as a switch: a rounded track at the right edge of the contents rect, with a
 * round knob at its right end when checked and at its left end otherwise. Any text is drawn
 * left-aligned in the space before the track. The size hints add the text width and a gap to the
 * track width, and the whole widget is the click area, so clicking the text toggles the switch
 * too. Painting and focus drawing both take the track from TrackRect, so knob, text area and focus
 * frame line up with it.
 */
#include "uSwitch.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {
// Pixels between the end of the text and the track; both sizeHint and the text rectangle in
// paintEvent use it, so they agree.
constexpr int TextGap = 8;
}

// Passes an empty text to the other constructor, so a bare switch gets the fixed size policy.
TSwitch::TSwitch(QWidget* AParent) : TSwitch(QString(), AParent) {}

TSwitch::TSwitch(const QString& AText, QWidget* AParent) : QCheckBox(AText, AParent) {
    setCursor(Qt::PointingHandCursor);
    // A bare switch is fixed in both directions; with a text it may grow horizontally but stays
    // fixed in height.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (!AText.isEmpty())
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Unlike the size policy, this pins minimum and maximum to the bare track size, whatever width the
// text would need.
void TSwitch::SetCompactSize() { setFixedSize(SwitchWidth, SwitchHeight); }

// The width is the track plus the text advance plus the gap: a text 60 px wide gives 40 + 60 + 8 =
// 108. The height is the larger of 24 and the font's line height.
QSize TSwitch::sizeHint() const {
    int width = SwitchWidth;
    if (!text().isEmpty())
        width += fontMetrics().horizontalAdvance(text()) + TextGap;
    return QSize(width, qMax(SwitchHeight, fontMetrics().height()));
}

// The minimum equals the hint, so a layout cannot squeeze the text into the track.
QSize TSwitch::minimumSizeHint() const { return sizeHint(); }

QRect TSwitch::TrackRect() const {
    const QRect r = contentsRect();
    // right() is inclusive, hence the +1: contents from x 0 to 107 put the track's left edge at
    // 107 - 40 + 1 = 68. The track is centred vertically; contents lower than 24 give a negative
    // offset, so the track overhangs equally above and below.
    return QRect(r.right() - SwitchWidth + 1, r.top() + (r.height() - SwitchHeight) / 2, SwitchWidth, SwitchHeight);
}

// Any point in the widget toggles, including the text, not just the indicator area the style would
// report.
bool TSwitch::hitButton(const QPoint& APos) const { return rect().contains(APos); }

void TSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect track = TrackRect();
    const bool on = isChecked();
    QColor trackColor = on ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    // Disabled overrides both the checked (highlight) colour and the unchecked (mid) colour.
    if (!isEnabled())
        trackColor = palette().color(QPalette::Disabled, QPalette::Mid);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColor);
    // The bar is 6 px lower than the track (3 px above and below) and has fully rounded ends: a 24
    // px track gives an 18 px bar with radius 9.
    p.drawRoundedRect(track.adjusted(0, 3, 0, -3), (track.height() - 6) / 2.0, (track.height() - 6) / 2.0);
    // The knob is 2 px smaller than the track (22 for 24). When on, it starts at right() - knob,
    // so it ends one pixel inside the inclusive right edge; when off, it starts one pixel in from
    // the left.
    const int knob = track.height() - 2;
    const int x = on ? track.right() - knob : track.left() + 1;
    p.setBrush(palette().color(QPalette::Base));
    p.setPen(QPen(palette().color(QPalette::Dark), 1));
    p.drawEllipse(QRect(x, track.top() + 1, knob, knob));
    if (!text().isEmpty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        const QRect textRect(contentsRect().left(), contentsRect().top(),
                             track.left() - TextGap - contentsRect().left(), contentsRect().height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The style draws the focus frame around the track only, widened by 2 px on each side.
        focus.rect = track.adjusted(-2, 0, 2, 0);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}
