#pragma once
// Shows the main window's busy indicator for the lifetime of the object, so it ends on every path.

#include "uConsts.h"

class TPleaseWait {
public:
    explicit TPleaseWait(IAppFormActions& AActions) : FActions(AActions) { FActions.ShowPleaseWait(); }
    ~TPleaseWait() { FActions.HidePleaseWait(); }
    TPleaseWait(const TPleaseWait&) = delete;
    TPleaseWait& operator=(const TPleaseWait&) = delete;

private:
    IAppFormActions& FActions;
};
