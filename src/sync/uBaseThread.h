#pragma once
// The base of the background threads: status (and refresh) messages handed over to the owning thread with a
// blocking call, stop requests with and without silencing, and the per-instance data every instance thread
// works on.
//
// Hand-over protocol. The thread object lives in the thread that created it (the owner, normally the
// user-interface thread). The worker posts each message to the owner's event loop and waits until the owner
// has run it. A stop request never deadlocks against a pending hand-over:
//   - StopThread(true) silences the thread and releases a worker waiting in a hand-over at once, so the owner
//     may even use a plain QThread::wait();
//   - after StopThread(false) the messages are still wanted ("... wurde abgebrochen."), so the owner waits
//     with WaitFor(), which runs the pending hand-overs itself while it waits.
// Without a running event loop on the owner the worker blocks in its first hand-over until WaitFor() runs.

#include "uConsts.h"
#include "uDataObjects.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

class TDBData;
class TCipherData;
struct TSettings;

// A QThread with the blocking hand-over of status messages to its owner and the stop flags.
// Thread: created, started, stopped and freed by the owner; the worker calls the protected members.
class THandOverThread : public QThread {
    Q_OBJECT
public:
    explicit THandOverThread(QObject* AParent = nullptr);
    ~THandOverThread() override; // stops silently and waits; the owner should have stopped it before

    // Status receiver; called on the owner thread. Set before the thread is started.
    void SetOnStatusEvent(TStatusEvent AEvent) { FOnStatusEvent = std::move(AEvent); }
    const TStatusEvent& OnStatusEvent() const { return FOnStatusEvent; }
    // The work ended with an error (valid once the thread finished).
    bool ErrorOnExecute() const { return FErrorOnExecute.load(); }
    // Started at some point (running or finished).
    bool WasStarted() const { return isRunning() || isFinished(); }

    // Owner thread: ask the worker to end; with AStopStatusMessages nothing more is delivered and a pending
    // hand-over is released at once. Returns immediately.
    virtual void StopThread(bool AStopStatusMessages);
    // Owner thread: waits until the thread ended (or was never started), running pending hand-overs meanwhile.
    void WaitFor();
    // Any thread: termination was requested.
    bool Terminated() const { return FTerminated.load(); }

protected:
    // Worker: log "Status: " + message and deliver it to the status receiver on the owner thread.
    void SetStatus(const QString& AMessage, TStatusType AStatusType, TStatusTargets ALogTo);
    // Worker: the exception's message as stError to status bar and log.
    void ReportException(const std::exception& e);
    // Worker: runs ACall on the owner thread and waits for it; skipped once silenced.
    void HandOver(std::function<void()> ACall);
    bool IsSilenced() const { return FTerminateImmediately.load(); }
    void SetErrorOnExecute() { FErrorOnExecute.store(true); }

private:
    struct TPendingCall;
    void RunPendingHandOvers();

    TStatusEvent FOnStatusEvent;
    std::atomic<bool> FTerminateImmediately{false};
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FErrorOnExecute{false};
    QMutex FHandOverLock;
    QWaitCondition FHandOverDone;
    std::deque<std::shared_ptr<TPendingCall>> FPending;
};

// The base of all instance threads (synchronisation, word index): the instance record, its store, the
// settings copy, the cipher and a process-wide thread number for log lines.
// Ownership: ADataSQL and ACipher are owned by the caller and must outlive the thread; AInst and ASettings
// are copied. Thread: construct and free on the owner thread.
class TBaseThread : public THandOverThread {
    Q_OBJECT
public:
    TBaseThread(const TInstance& AInst, TDBData* ADataSQL, const TSettings& ASettings, TCipherData* ACipher,
                QObject* AParent = nullptr);
    ~TBaseThread() override;

    QString InstanceID() const { return FInst.FID; }
    int ThreadID() const { return FThreadID; }

protected:
    TDBData* FDataSQL;
    TInstance FInst;
    QString FInstanceDir; // with a trailing separator
    std::unique_ptr<const TSettings> FSettings;
    TCipherData* FCipher;

private:
    int FThreadID;
};
