#pragma once
// TSwitch: an on/off switch (a rounded track with a sliding knob). It is a QCheckBox underneath, so it has
// the check box's signals (toggled, checkStateChanged), keyboard use (Space) and accessibility (a check
// box named by its text or accessible name), and a QCheckBox can be replaced by it one for one. Without a
// text it is just the switch; with a text the text stands left of it.
// Thread: user-interface thread only.

#include <QCheckBox>

class TSwitch : public QCheckBox {
    Q_OBJECT
public:
    explicit TSwitch(QWidget* AParent = nullptr);
    explicit TSwitch(const QString& AText, QWidget* AParent = nullptr);

    // The usual size of a switch: 40 × 24, margins 10 above and below and 40 to the right (in a layout).
    static constexpr int SwitchWidth = 40;
    static constexpr int SwitchHeight = 24;
    // Gives the switch the compact size of list lines: fixed 40 × 24 (the layout keeps the margins).
    void SetCompactSize();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    bool hitButton(const QPoint& APos) const override;

private:
    QRect TrackRect() const;
};
