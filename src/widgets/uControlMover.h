#pragma once
// TControlMover keeps the focused input of a form visible above an on-screen keyboard: when the input
// method reports a keyboard rectangle that covers the focused control, the enclosing panel slides up
// (a text editor is shortened instead) and slides back when the keyboard hides. Without an on-screen
// keyboard (the usual desktop) nothing ever moves.
// Thread: user-interface thread only.

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QWidget;

class TControlMover : public QObject {
    Q_OBJECT
public:
    using TGetMoveControlEvent =
        std::function<void(QObject* ASender, QWidget* AFocusedControl, QWidget*& AMoveControl)>;

    // AForm: the window watched (its keyboard events); the mover is its child.
    explicit TControlMover(QWidget* AForm);

    void SetMoveControl(QWidget* AControl) { FMoveControl = AControl; }
    void SetOnGetMoveControl(TGetMoveControlEvent AEvent) { FOnGetMoveControl = std::move(AEvent); }
    void SetShowNextControl(bool AValue) { FShowNextControl = AValue; }

    // The keyboard handlers, public so that tests can drive them without a keyboard. AScreenBounds is the
    // keyboard rectangle in screen coordinates.
    void KeyboardShown(const QRect& AScreenBounds);
    void KeyboardHidden();
    QWidget* MovedControl() const { return FSaved.Control; }

private:
    void InputMethodChanged();
    QWidget* FindMoveControl(QWidget* AFocused) const;
    void Restore();

    struct TSaveProperties {
        QPointer<QWidget> Control;
        QPoint Position;
        int Height = 0;
    };
    QPointer<QWidget> FForm;
    TSaveProperties FSaved;
    QRect FVKBounds; // form coordinates
    bool FVKVisible = false;
    QPointer<QWidget> FMoveControl;
    TGetMoveControlEvent FOnGetMoveControl;
    bool FShowNextControl = false;
};
