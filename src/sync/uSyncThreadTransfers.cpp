#include "uSyncThreadTransfers.h"

#include "dOzkRest.h"
#include "dOzkRestTable.h"
#include "uEncryptionSupport.h"

#include <algorithm>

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

bool TFetchJob::ServerBusy() const {
    for (const std::exception_ptr& error : {ContentError, WordListError}) {
        if (!error)
            continue;
        try {
            std::rethrow_exception(error);
        } catch (const EHttpProtocolError& e) {
            if (e.ErrorCode() == 429 || e.ErrorCode() == 503)
                return true;
        } catch (...) {
        }
    }
    return false;
}

TTransferPool::TTransferPool(int AWorkers, TConnect AConnect, TFetch AFetch)
    : FConnect(std::move(AConnect)), FFetch(std::move(AFetch)), FWorkersLeft(AWorkers) {
    for (int i = 0; i < AWorkers; ++i)
        FWorkers.emplace_back([this] { Work(); });
}

TTransferPool::~TTransferPool() {
    Abort();
    for (std::thread& worker : FWorkers)
        worker.join();
}

void TTransferPool::Work() {
    // Counted out however the worker ends, so that nobody waits for it to start a job.
    struct TLeave {
        TTransferPool& Pool;
        ~TLeave() {
            {
                std::lock_guard lock(Pool.FLock);
                --Pool.FWorkersLeft;
            }
            Pool.FChanged.notify_all();
        }
    } leave{*this};
    std::unique_ptr<TdmOzkRest> rest;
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
            FChanged.wait(lock, [this] {
                return FAborted || FFellBack || (!FQueue.empty() && int(FStarted.size()) < MaxAhead);
            });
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

void TTransferPool::Submit(const std::shared_ptr<TFetchJob>& AJob) {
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

std::shared_ptr<TTransferPool::TEntry> TTransferPool::FindLocked(const std::shared_ptr<TFetchJob>& AJob) const {
    for (const auto& entry : FStarted)
        if (entry->Job == AJob)
            return entry;
    for (const auto& entry : FQueue)
        if (entry->Job == AJob)
            return entry;
    return nullptr;
}

bool TTransferPool::Await(const std::shared_ptr<TFetchJob>& AJob, bool AWaitForStart) {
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

void TTransferPool::Forget(const std::shared_ptr<TFetchJob>& AJob) {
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

void TTransferPool::FallBackToOne() {
    std::unique_lock lock(FLock);
    FFellBack = true;
    FChanged.notify_all();
    // From here on at most one transfer: the run's own. Transfers already running end first.
    FChanged.wait(lock, [this] { return FRunning == 0; });
}

bool TTransferPool::FellBack() const {
    std::lock_guard lock(FLock);
    return FFellBack;
}

void TTransferPool::Abort() {
    {
        std::lock_guard lock(FLock);
        FAborted = true;
        FQueue.clear();
        for (TdmOzkRest* rest : FConnections)
            rest->HttpDisconnect(true);
    }
    FChanged.notify_all();
}
