#pragma once
// TAction: an action with an update handler, as the program's action tables use them. Update() lets the
// handler set caption, visibility and enabled state just before the action is shown (menus, toolbars).
// Triggering runs the execute handler inside the general error guard.

#include <QAction>

#include <functional>

class TAction : public QAction {
    Q_OBJECT
public:
    // AName becomes the object name (the key menus use to find the action again).
    TAction(const QString& AName, const QString& ACaption, QObject* AParent);

    void SetOnExecute(std::function<void()> AHandler) { FOnExecute = std::move(AHandler); }
    void SetOnUpdate(std::function<void(TAction*)> AHandler) { FOnUpdate = std::move(AHandler); }
    void Update();
    // Runs the execute handler (guarded) when the action is enabled; false otherwise.
    bool Execute();

    // Update() for every TAction child of AOwner.
    static void UpdateAll(QObject* AOwner);

private:
    std::function<void()> FOnExecute;
    std::function<void(TAction*)> FOnUpdate;
};
