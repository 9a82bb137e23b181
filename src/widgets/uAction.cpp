/*
 * Wraps QAction so that triggering runs the execute handler under GuardedRun. Execute lets the
 * update handler refresh the state before deciding whether to trigger.
 */
#include "uAction.h"

#include "uFormSupport.h"

TAction::TAction(const QString& AName, const QString& ACaption, QObject* AParent) : QAction(ACaption, AParent) {
    setObjectName(AName);
    setToolTip(ACaption);
    connect(this, &QAction::triggered, this, [this]() {
        if (FOnExecute)
            GuardedRun(FOnExecute);
    });
}

void TAction::Update() {
    if (FOnUpdate)
        FOnUpdate(this);
}

bool TAction::Execute() {
    // Updates first, so the handler can disable the action just in time.
    Update();
    if (!isEnabled())
        return false;
    trigger();
    return true;
}

void TAction::UpdateAll(QObject* AOwner) {
    for (TAction* a : AOwner->findChildren<TAction*>())
        a->Update();
}
