#pragma once
// Test support: the main window's operations as views and dialogs call them, recorded in order.

#include "uConsts.h"

#include <QList>
#include <QSet>
#include <QStringList>

class TRecordingFormActions : public IAppFormActions {
public:
    struct TStatusLine {
        QString Message;
        TStatusType Type;
        TStatusTargets Targets;
    };
    // Every call but Status in order: "GoBack", "ShowPleaseWait", "HidePleaseWait", "Refresh:<type>",
    // "RefreshResetOnly:<type>", "Show:<id>:<type>:<refresh base objects>:<refresh details>".
    QStringList Calls;
    QList<TStatusLine> StatusLines;
    QList<TRefreshType> Refreshes; // the types of the Refresh calls
    QList<TRefreshType> ResetOnly; // the types of the RefreshResetOnly calls
    QSet<QString> MissingObjects;  // IDs ShowObjectIfExists reports as vanished
    int PleaseWaitDepth = 0;
    int PleaseWaitCount = 0;

    QStringList Messages() const {
        QStringList list;
        for (const TStatusLine& line : StatusLines)
            list.append(line.Message);
        return list;
    }

    void GoBack() override { Calls << QStringLiteral("GoBack"); }
    void ShowPleaseWait() override {
        ++PleaseWaitDepth;
        ++PleaseWaitCount;
        Calls << QStringLiteral("ShowPleaseWait");
    }
    void HidePleaseWait() override {
        --PleaseWaitDepth;
        Calls << QStringLiteral("HidePleaseWait");
    }
    void Refresh(TRefreshType AType) override {
        Refreshes.append(AType);
        Calls << QStringLiteral("Refresh:") + EnumName(AType);
    }
    void RefreshResetOnly(TRefreshType AType) override {
        ResetOnly.append(AType);
        Calls << QStringLiteral("RefreshResetOnly:") + EnumName(AType);
    }
    bool ShowObjectIfExists(const QString& AObjectID, TObjectType AObjectType, bool ARefreshBaseObjects,
                            bool ARefreshDetails) override {
        Calls << QStringLiteral("Show:%1:%2:%3:%4")
                     .arg(AObjectID, EnumName(AObjectType))
                     .arg(int(ARefreshBaseObjects))
                     .arg(int(ARefreshDetails));
        return !MissingObjects.contains(AObjectID);
    }
    void Status(const QString& AMessage, TStatusType AType, TStatusTargets ATargets) override {
        StatusLines.append({AMessage, AType, ATargets});
    }
};
