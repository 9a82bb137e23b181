#pragma once
// Small user-interface utilities shared by all views: the general error guard around actions and slots,
// the nestable wait cursor, the toolbar title, finding an interface in the owner chain, hiding an
// on-screen keyboard, the show-password button style and accessible names.
// Thread: user-interface thread only.

#include "uConsts.h"

#include <QApplication>
#include <QString>

#include <concepts>
#include <functional>
#include <utility>

class QAbstractButton;
class QLabel;
class QWidget;

// The German message of any exception caught in a catch(...) block (Exception, std::exception, other).
QString CurrentExceptionMessage();

// The general error display: runs AProc and shows any exception with TMessageDialogs::Error instead of
// letting it reach Qt's event loop. Returns false when AProc raised.
bool GuardedRun(const std::function<void()>& AProc);

// Wraps a slot or action handler in GuardedRun; arguments are passed through. The wrapper accepts
// exactly the arguments AFunc accepts, so a signal may carry more (Qt drops the extra ones).
template <typename F> auto Guarded(F AFunc) {
    return [f = std::move(AFunc)]<typename... A>(A && ... AArgs) requires std::invocable<const F&, A...> {
        GuardedRun([&]() { f(std::forward<A>(AArgs)...); });
    };
}

// The program's application object: the last-chance handler for exceptions raised inside event handlers
// (they are shown as error boxes and the event counts as handled).
class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv);
    bool notify(QObject* AReceiver, QEvent* AEvent) override;
};

// The wait cursor of ShowPleaseWait/HidePleaseWait; nestable: the cursor returns after the last Hide.
void PushWaitCursor();
void PopWaitCursor();
int WaitCursorDepth();

// The toolbar's centred title "lblTitle" (created on first use: grey, not wrapped, margins 20 left and
// right; line breaks become blanks). It stays centred on resize and never covers the toolbar's other
// controls. Returns the label.
QLabel* SetToolbarTitle(QWidget* AToolbar, const QString& ATitle);

// The first object of type T in the parent chain of AObject (AObject itself included), or nullptr.
template <typename T> T* FindInOwnerChain(QObject* AObject) {
    for (QObject* o = AObject; o; o = o->parent()) {
        if (auto* found = dynamic_cast<T*>(o))
            return found;
    }
    return nullptr;
}
inline IAppFormActions* FindFormActions(QObject* AObject) { return FindInOwnerChain<IAppFormActions>(AObject); }

// Hides an on-screen keyboard if one is shown (the input method's panel).
void HideVirtualKeyboard();

// A flat, checkable icon button that toggles password masking (see TPasswordEdit).
void StyleShowPasswordButton(QAbstractButton* AButton);

// Gives AWidget an accessible name where it shows no text (a label, button or group box with a text is
// named by it through Qt, following it): a field its prompt, else its tool tip (icon buttons: their hint).
void SetAccessibleNameFromText(QWidget* AWidget);
// The same for every child widget that has none yet.
void SetAccessibleNamesRecursively(QWidget* ARoot);
