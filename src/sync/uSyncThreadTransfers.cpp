#include "uSyncThreadTransfers.h"

#include "dOParlClient.h"
#include "dOzkRest.h"
#include "dOzkRestTable.h"
#include "uEncryptionSupport.h"

#include <algorithm>

namespace {
// Ends a connection's request in progress at once (any thread).
void AbortConnection(TdmOzkRest& ARest) { ARest.HttpDisconnect(true); }
void AbortConnection(TOParlClient& AClient) { AClient.Disconnect(); }

bool IsServerBusy(const std::exception_ptr& AError) {
    if (!AError)
        return false;
    try {
        std::rethrow_exception(AError);
    } catch (const EHttpProtocolError& e) {
        return e.ErrorCode() == 429 || e.ErrorCode() == 503;
    } catch (...) {
    }
    return false;
}
} // namespace

TFetchJob::TFetchJob() = default;
TFetchJob::~TFetchJob() = default;

void TFetchJob::Reset() {
    List.reset();
    Content.reset();
    WordList.clear();
    Words.reset();
    ContentError = nullptr;
    FinishError = nullptr;
    WordListError = nullptr;
    ContentCode = 0;
    ContentText.clear();
}

bool TFetchJob::ServerBusy() const { return IsServerBusy(ContentError) || IsServerBusy(WordListError); }

TOParlFetchJob::TOParlFetchJob() = default;
TOParlFetchJob::~TOParlFetchJob() = default;

bool TOParlFetchJob::ServerBusy() const { return IsServerBusy(Error); }

template <typename TConnection, typename TJob>
TTransferPoolOf<TConnection, TJob>::TTransferPoolOf(int AWorkers, TConnect AConnect, TFetch AFetch)
    : FConnect(std::move(AConnect)), FFetch(std::move(AFetch)), FWorkersLeft(AWorkers) {
    for (int i = 0; i < AWorkers; ++i)
        FWorkers.emplace_back([this] { Work(); });
}

template <typename TConnection, typename TJob> TTransferPoolOf<TConnection, TJob>::~TTransferPoolOf() {
    Abort();
    for (std::thread& worker : FWorkers)
        worker.join();
}

template <typename TConnection, typename TJob> void TTransferPoolOf<TConnection, TJob>::Work() {
    // Counted out however the worker ends, so that nobody waits for it to start a job.
    struct TLeave {
        TTransferPoolOf& Pool;
        ~TLeave() {
            {
                std::lock_guard lock(Pool.FLock);
                --Pool.FWorkersLeft;
            }
            Pool.FChanged.notify_all();
        }
    } leave{*this};
    std::unique_ptr<TConnection> rest;
    try {
        rest = FConnect();
    } catch (...) {
        return; // without a connection this worker takes nothing; the run fetches what is left itself
    }
    {
        std::lock_guard lock(FLock);
        if (FAborted)
            return;
        FConnections.push_back(rest.get());
    }
    for (;;) {
        std::shared_ptr<TEntry> entry;
        {
            std::unique_lock lock(FLock);
            FChanged.wait(
                lock, [this] { return FAborted || FFellBack || (!FQueue.empty() && int(FStarted.size()) < MaxAhead); });
            if (FAborted || FFellBack)
                break;
            entry = FQueue.front();
            FQueue.pop_front();
            entry->State = TState::Running;
            FStarted.push_back(entry);
            ++FRunning;
        }
        FFetch(*rest, *entry->Job); // keeps its failures in the job
        {
            std::lock_guard lock(FLock);
            entry->State = TState::Done;
            --FRunning;
        }
        FChanged.notify_all();
    }
    std::lock_guard lock(FLock);
    FConnections.erase(std::find(FConnections.begin(), FConnections.end(), rest.get()));
}

template <typename TConnection, typename TJob>
void TTransferPoolOf<TConnection, TJob>::Submit(const std::shared_ptr<TJob>& AJob) {
    {
        std::lock_guard lock(FLock);
        if (FAborted || FFellBack)
            return;
        auto entry = std::make_shared<TEntry>();
        entry->Job = AJob;
        FQueue.push_back(std::move(entry));
    }
    FChanged.notify_all();
}

template <typename TConnection, typename TJob>
std::shared_ptr<typename TTransferPoolOf<TConnection, TJob>::TEntry>
TTransferPoolOf<TConnection, TJob>::FindLocked(const std::shared_ptr<TJob>& AJob) const {
    for (const auto& entry : FStarted)
        if (entry->Job == AJob)
            return entry;
    for (const auto& entry : FQueue)
        if (entry->Job == AJob)
            return entry;
    return nullptr;
}

template <typename TConnection, typename TJob>
bool TTransferPoolOf<TConnection, TJob>::Await(const std::shared_ptr<TJob>& AJob, bool AWaitForStart) {
    std::unique_lock lock(FLock);
    const std::shared_ptr<TEntry> entry = FindLocked(AJob);
    if (!entry)
        return false;
    if (AWaitForStart)
        FChanged.wait(lock, [this, &entry] {
            return entry->State != TState::Queued || FAborted || FFellBack || FWorkersLeft == 0 ||
                   int(FStarted.size()) >= MaxAhead;
        });
    if (entry->State == TState::Queued) {
        const auto queued = std::find(FQueue.begin(), FQueue.end(), entry);
        if (queued != FQueue.end()) // an abort may have emptied the queue meanwhile
            FQueue.erase(queued);
        return false;
    }
    FChanged.wait(lock, [&entry] { return entry->State == TState::Done; });
    FStarted.erase(std::find(FStarted.begin(), FStarted.end(), entry));
    lock.unlock();
    FChanged.notify_all(); // room for one more job ahead
    return true;
}

template <typename TConnection, typename TJob>
void TTransferPoolOf<TConnection, TJob>::Forget(const std::shared_ptr<TJob>& AJob) {
    {
        std::lock_guard lock(FLock);
        const std::shared_ptr<TEntry> entry = FindLocked(AJob);
        if (!entry)
            return;
        if (entry->State == TState::Queued)
            FQueue.erase(std::find(FQueue.begin(), FQueue.end(), entry));
        else
            FStarted.erase(std::find(FStarted.begin(), FStarted.end(), entry));
    }
    FChanged.notify_all();
}

template <typename TConnection, typename TJob> void TTransferPoolOf<TConnection, TJob>::FallBackToOne() {
    std::unique_lock lock(FLock);
    FFellBack = true;
    FChanged.notify_all();
    // From here on at most one transfer: the run's own. Transfers already running end first.
    FChanged.wait(lock, [this] { return FRunning == 0; });
}

template <typename TConnection, typename TJob> bool TTransferPoolOf<TConnection, TJob>::FellBack() const {
    std::lock_guard lock(FLock);
    return FFellBack;
}

template <typename TConnection, typename TJob> void TTransferPoolOf<TConnection, TJob>::Abort() {
    {
        std::lock_guard lock(FLock);
        FAborted = true;
        FQueue.clear();
        for (TConnection* connection : FConnections)
            AbortConnection(*connection);
    }
    FChanged.notify_all();
}

template class TTransferPoolOf<TdmOzkRest, TFetchJob>;
template class TTransferPoolOf<TOParlClient, TOParlFetchJob>;
