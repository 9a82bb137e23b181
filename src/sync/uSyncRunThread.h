#pragma once
// What every synchronisation run shares, whatever the server speaks (RIS or OParl): the run frame (a run
// that was stopped before it began does nothing; no exception escapes), the refresh messages to the
// owner, the transfer counters, the report of a failure that ends the run, and the closing lines
// (duration and counters, notifications, outcome) that the status log and the command line read.

#include "dOzkRest.h"
#include "uBaseThread.h"
#include "uSyncThreadStats.h"

#include <functional>

// Ownership: see TBaseThread (the store and cipher must outlive the thread). Thread: construct, start,
// stop and free on the owner thread; OnStatusEvent / OnRefreshEvent run there too.
// Errors: none escape; ErrorOnExecute tells whether the run failed.
class TSyncRunThread : public TBaseThread {
    Q_OBJECT
public:
    using TBaseThread::TBaseThread;
    ~TSyncRunThread() override;

    // Refresh receiver; called on the owner thread. Set before the thread is started.
    void SetOnRefreshEvent(TRefreshEvent AEvent) { FOnRefreshEvent = std::move(AEvent); }
    // Trust and time-outs of the server connections (default: the build's certificate server). Set
    // before start.
    void SetRestOptions(const TRestOptions& AOptions) { FRestOptions = AOptions; }
    // The transfer counters (read after the thread finished).
    TStats Stats() const { return FStats; }

protected:
    void run() final;
    // Worker: the run itself.
    virtual void RunSync() = 0;

    // Any thread of the run: lets the owner refresh the views of this instance.
    void Refresh(TRefreshType AType);
    // Worker: a failure that ends the run, reported for the object in progress ("<object>: Fehler: ...");
    // an HTTP status always, anything else only when the run was not stopped (then it is the stop).
    void ReportRunFailure(const std::exception& e);
    // Worker: the closing lines of a run that took AElapsedMs. The run succeeded when it was not stopped,
    // ARunOk holds and no error was recorded; then AOnSuccess runs before the success is noted.
    void FinishRun(qint64 AElapsedMs, bool ARunOk, const std::function<void()>& AOnSuccess = {});

    TRefreshEvent FOnRefreshEvent;
    TRestOptions FRestOptions;
    TStats FStats;
    QString FCurrentObjectText; // names the object in progress in error lines
};
