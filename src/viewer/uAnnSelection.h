#pragma once
// TAnnSelection: the frame drawn around the selected annotation or the rectangle being drawn, with
// grips at the corners and edge midpoints. It never takes mouse input: the view control handles the
// mouse on the page view beneath it.

#include <QWidget>

class TAnnSelection : public QWidget {
    Q_OBJECT
public:
    explicit TAnnSelection(QWidget* aParent = nullptr);

    // While set, new bounds of another size are ignored (moving stays possible).
    bool ResizeDisabled = false;
    void SetBounds(const QRect& aBounds);

    bool ShowHandles() const { return FShowHandles; }
    void SetShowHandles(bool aShow);
    int GripSize() const { return FGripSize; }
    void SetGripSize(int aSize);

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    bool FShowHandles = true;
    int FGripSize = 3;
};
