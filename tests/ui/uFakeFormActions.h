#pragma once
// Test support: the main window's operations as the list frames call them, recorded.

#include "uConsts.h"

#include <QSet>
#include <QStringList>

class TFakeFormActions : public IAppFormActions {
public:
    QStringList Calls;          // "GoBack", "Show:<id>:<type>:<base>:<details>", "Refresh:<type>", ...
    QStringList Statuses;
    QSet<QString> MissingObjects; // IDs ShowObjectIfExists reports as vanished
    // ShowPleaseWait adds one and HidePleaseWait takes one away, so it is back at 0 when the calls
    // are balanced.
    int PleaseWaitDepth = 0;

    void GoBack() override { Calls << QStringLiteral("GoBack"); }
    void HidePleaseWait() override {
        --PleaseWaitDepth;
        Calls << QStringLiteral("HidePleaseWait");
    }
    void ShowPleaseWait() override {
        ++PleaseWaitDepth;
        Calls << QStringLiteral("ShowPleaseWait");
    }
    void Refresh(TRefreshType AType) override { Calls << QStringLiteral("Refresh:") + EnumName(AType); }
    void RefreshResetOnly(TRefreshType AType) override { Calls << QStringLiteral("RefreshResetOnly:") + EnumName(AType); }
    bool ShowObjectIfExists(const QString& AObjectID, TObjectType AObjectType, bool ARefreshBaseObjects,
                            bool ARefreshDetails) override {
        // The two flags are written as 0 or 1.
        Calls << QStringLiteral("Show:%1:%2:%3:%4")
                     .arg(AObjectID, EnumName(AObjectType))
                     .arg(int(ARefreshBaseObjects))
                     .arg(int(ARefreshDetails));
        return !MissingObjects.contains(AObjectID);
    }
    // Type and targets are ignored; only the text is kept.
    void Status(const QString& AMessage, TStatusType, TStatusTargets) override { Statuses << AMessage; }
};
