#pragma once
// TPdfScrollBox: the scroll area that holds the page view. It swallows pan gestures, because the
// view control pans the page with its own mouse handling; every other gesture passes on.

#include <QScrollArea>

class TPdfScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TPdfScrollBox(QWidget* aParent = nullptr);

protected:
    bool event(QEvent* aEvent) override;
};
