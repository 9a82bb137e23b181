#pragma once
// Test support for the user interface: a logged-in application core on a temporary data folder (created
// through the global accessor, as the main window does), a second connection to the active instance
// database for filling in directory data, synchronisation threads that run until released, and an
// IAppFormActions that records what the views ask of the main window.

#include "uBaseSystem.h"
#include "uConsts.h"

#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

class TCipherData;
class TDBData;

// A second connection to the core's active instance database, with its own cipher opened by APassword
// (data written here is what a synchronisation would have stored).
class TSideDB {
public:
    TSideDB(TBaseSystem& ACore, const QString& APassword);
    ~TSideDB();
    TDBData& DB() { return *FDB; }
    QString InstanceID() const;

private:
    std::unique_ptr<TCipherData> FCipher;
    std::unique_ptr<TDBData> FDB;
};

class TUiTestCore {
public:
    static inline const QString AppPassword = QStringLiteral("Korrekt-Pferd-Batterie-42");

    // First-time set-up and a login without background work. With AFakeSync, synchronisation threads are
    // stand-ins that run until ReleaseSync().
    explicit TUiTestCore(bool AFakeSync = false);
    ~TUiTestCore();

    TBaseSystem& Core() { return BaseSystem(); }
    // The active instance database through its own connection and cipher.
    TDBData& SideDB();
    void ReleaseSync() { FRelease = true; }
    QStringList Status() const { return FStatus; }

private:
    QTemporaryDir FDir;
    QByteArray FOldRuntimeDir; // restored at the end: later tests must not see the removed folder
    QStringList FStatus;
    std::atomic<bool> FRelease{false};
    std::unique_ptr<TSideDB> FSideDB;
};

class TRecordingFormActions : public IAppFormActions {
public:
    struct TStatusLine {
        QString Message;
        TStatusType Type;
        TStatusTargets Targets;
    };
    QList<TStatusLine> StatusLines;
    QList<TRefreshType> Refreshes;
    QList<TRefreshType> ResetOnly;
    int PleaseWaitDepth = 0;
    int PleaseWaitCount = 0;
    int GoBackCount = 0;
    QList<TBaseObject> Shown;
    bool ShowResult = true;

    QStringList Messages() const;

    void GoBack() override { ++GoBackCount; }
    void HidePleaseWait() override { --PleaseWaitDepth; }
    void Refresh(TRefreshType AType) override { Refreshes.append(AType); }
    void RefreshResetOnly(TRefreshType AType) override { ResetOnly.append(AType); }
    void ShowPleaseWait() override {
        ++PleaseWaitDepth;
        ++PleaseWaitCount;
    }
    bool ShowObjectIfExists(const QString& AObjectID, TObjectType AObjectType, bool, bool) override {
        Shown.append({AObjectID, AObjectType, QString(), TObjectType::otNONE});
        return ShowResult;
    }
    void Status(const QString& AMessage, TStatusType AType, TStatusTargets ATargets) override {
        StatusLines.append({AMessage, AType, ATargets});
    }
};
