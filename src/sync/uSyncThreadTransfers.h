#pragma once
// Contents fetched ahead of a synchronisation run: a small pool of worker threads, each with its own
// client (a kept-alive connection), fetches the contents of objects that the run will store next, so that
// several transfers are in flight while the run stores one object after the other in its own order. The
// run takes each fetched object when it gets there; an object no worker has started yet it fetches
// itself. After a server answered 429 or 503 the pool takes no further work. One pool serves both
// protocols: RIS instances (TdmOzkRest, TFetchJob) and OParl instances (TOParlClient, TOParlFetchJob).

#include "uConsts.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TdmOzkRest;
class TEncryptedFileWriter;
class TMemTable;
class TOParlClient;

// One object's content (into an encrypted ".part" file beside its target) and word list (in memory), or
// one list request (ListRequest set); nothing of it is stored until the run commits it. Results are
// written by the fetching thread and read by the run only after TTransferPool::Await (or its own fetch)
// returned.
struct TFetchJob {
    TFetchJob();
    ~TFetchJob();

    std::function<void(TdmOzkRest&, TMemTable&)> ListRequest; // a list job: fills List
    std::unique_ptr<TMemTable> List;
    bool Awaited = false; // the run has awaited it (it is out of the pool)

    QString ObjectID;
    TObjectType ObjectType = TObjectType::otNONE;
    QString InternalName;
    QString ObjectText; // names the object in progress messages

    std::unique_ptr<TEncryptedFileWriter> Content; // null for meetings (no content)
    QByteArray WordList;
    // The word file with the word list written, made ahead by a worker; null when the run makes it.
    std::unique_ptr<TEncryptedFileWriter> Words;
    std::exception_ptr ContentError;
    std::exception_ptr FinishError; // the complete content could not be written (reported when storing)
    std::exception_ptr WordListError;
    int ContentCode = 0; // HTTP status of the content (or list) request
    QString ContentText;

    // Clears the results for a new fetch.
    void Reset();
    // Whether the content or word-list request was refused with 429 or 503 (server busy).
    bool ServerBusy() const;
};

// One OParl file's content, encrypted into a ".part" file beside its target while it is hashed; nothing of
// it is stored until the run has checked it against the size and checksum the server announced. Written
// by the fetching thread, read by the run only after the pool's Await (or its own fetch) returned.
struct TOParlFetchJob {
    TOParlFetchJob();
    ~TOParlFetchJob();

    enum class TDigest { None, Sha1, Sha512 };

    QString Url;
    QString InternalName;
    qint64 MaxBytes = -1; // the announced size; -1: none given
    TDigest DigestKind = TDigest::None;

    std::unique_ptr<TEncryptedFileWriter> Content;
    qint64 Received = 0;
    QString Digest; // lower-case hex of the received bytes (empty with TDigest::None)
    std::exception_ptr Error;

    // Whether the request was refused with 429 or 503 (server busy).
    bool ServerBusy() const;
};

// Ownership: owned by the run (one per run). Thread: Submit, Await, Forget and FallBackToOne on the run's
// thread; Abort from any thread. Instantiated for the two kinds of connection and job above.
template <typename TConnection, typename TJob> class TTransferPoolOf {
public:
    using TConnect = std::function<std::unique_ptr<TConnection>()>;
    using TFetch = std::function<void(TConnection&, TJob&)>;
    // Jobs that workers may have started and the run not yet taken; bounds files waiting on disk.
    static constexpr int MaxAhead = 32;

    // AWorkers threads, each connecting with AConnect (in its thread) and fetching with AFetch.
    TTransferPoolOf(int AWorkers, TConnect AConnect, TFetch AFetch);
    // Aborts and waits for the workers; jobs not taken are dropped (their ".part" files go with them).
    ~TTransferPoolOf();
    TTransferPoolOf(const TTransferPoolOf&) = delete;
    TTransferPoolOf& operator=(const TTransferPoolOf&) = delete;

    // Queues AJob for a worker; ignored once the pool fell back or was aborted.
    void Submit(const std::shared_ptr<TJob>& AJob);
    // Waits until AJob is fetched and returns true; false when no worker has started it (it is taken out
    // of the queue and the caller fetches it itself). With AWaitForStart a queued job is waited for as long
    // as a worker can still start it.
    bool Await(const std::shared_ptr<TJob>& AJob, bool AWaitForStart = false);
    // The run will not take AJob.
    void Forget(const std::shared_ptr<TJob>& AJob);
    // From now on one transfer at a time: the workers take no further job; waits until the transfers
    // already running have ended.
    void FallBackToOne();
    bool FellBack() const;
    // Ends every transfer at once (its request fails) and stops the workers.
    void Abort();

private:
    enum class TState { Queued, Running, Done, Forgotten };
    struct TEntry {
        std::shared_ptr<TJob> Job;
        TState State = TState::Queued;
    };
    void Work();
    std::shared_ptr<TEntry> FindLocked(const std::shared_ptr<TJob>& AJob) const;
    void DisconnectAllLocked();

    TConnect FConnect;
    TFetch FFetch;
    mutable std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<std::shared_ptr<TEntry>> FQueue;    // not started, in submission order
    std::vector<std::shared_ptr<TEntry>> FStarted; // started by a worker, not yet taken by the run
    std::vector<TConnection*> FConnections;        // the workers' clients, for Abort
    int FRunning = 0;                              // jobs being fetched by a worker right now
    int FWorkersLeft = 0;                          // workers that are connecting or taking jobs
    bool FFellBack = false;
    bool FAborted = false;
    std::vector<std::thread> FWorkers;
};

using TTransferPool = TTransferPoolOf<TdmOzkRest, TFetchJob>;
using TOParlTransferPool = TTransferPoolOf<TOParlClient, TOParlFetchJob>;
