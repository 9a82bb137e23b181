#pragma once
// The base of the background threads: status (and refresh) messages handed to the owning thread through an
// ordered queue, stop requests with and without silencing, and the per-instance data every instance thread
// works on.
//
// Hand-over. The thread object lives in the thread that created it (the owner, normally the user-interface
// thread). The worker posts each message into the thread's TMessageQueue and goes on at once; the owner's
// event loop runs the receivers in posting order. Status messages meant only for the status bar (progress)
// are coalesced: a newer one replaces one not yet shown. Log lines and refresh messages are never dropped
// or reordered. No stop order can deadlock, because the worker never waits for the owner:
//   - StopThread(true) silences the thread: what it queued and anything it posts later is dropped;
//   - after StopThread(false) the messages are still wanted ("... wurde abgebrochen."): WaitFor() waits for
//     the end and then delivers what is still queued;
//   - the owner's completion handler calls DeliverQueuedMessages() first, so that every message of a run
//     arrives before its completion is handled.
#include "uConsts.h"
#include "uDataObjects.h"

#include "uMessageQueue.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class TDBData;
class TCipherData;
struct TSettings;

// A QThread with the queued hand-over of status messages to its owner and the stop flags.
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

    // Owner thread: ask the worker to end; with AStopStatusMessages nothing more is delivered (queued
    // messages are dropped). Returns immediately.
    virtual void StopThread(bool AStopStatusMessages);
    // Owner thread: waits until the thread ended (or was never started), then delivers what it queued.
    void WaitFor();
    // Owner thread: runs the receivers of every message queued so far.
    void DeliverQueuedMessages() { FMessages.DeliverAll(); }
    // Any thread: termination was requested.
    bool Terminated() const { return FTerminated.load(); }

protected:
    // Any thread of the run: log "Status: " + message and queue it for the status receiver. A message
    // meant only for the status bar replaces one of its kind not yet shown.
    void SetStatus(const QString& AMessage, TStatusType AStatusType, TStatusTargets ALogTo);
    // Worker: the exception's message as stError to status bar and log.
    void ReportException(const std::exception& e);
    // Any thread of the run: queues ACall to run on the owner thread, in order; dropped once silenced.
    void HandOver(std::function<void()> ACall) { FMessages.Post(std::move(ACall)); }
    void SetErrorOnExecute() { FErrorOnExecute.store(true); }

private:
    TStatusEvent FOnStatusEvent;
    std::atomic<bool> FTerminateImmediately{false};
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FErrorOnExecute{false};
    TMessageQueue FMessages;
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
