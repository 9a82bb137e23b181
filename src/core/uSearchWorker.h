#pragma once
// TSearchWorker: the full-text search of the search page in a thread of its own, so the window stays
// responsive while a broad search finds its words, counts its groups and reads its rows. Start hands a
// search over; the worker finds the word IDs and counts every group (TFulltextSearchResult), then reads
// the first slice of each group with hits in the order asked for, then the remaining rows of each group in
// larger slices. Each step reaches the callbacks on the thread that owns the worker (queued), one slice
// at a time: the worker reads the next slice while the owner takes in the last one, and waits before
// handing over another. A new Start, Cancel or Stop ends the running search at its next step (one
// statement or one slice) and drops what it still had queued, so no stale search waits in a queue and
// no stale step reaches a callback.
//
// The worker reads through the TDBData handed to Start, which must outlive the run: Stop waits for it
// (the core stops the worker wherever it frees or re-keys a database). Thread: Start, Cancel, Stop and
// the destructor on the owner's thread. Errors of the search (too many terms, a database failure) reach
// Failed with their message; the run then ends.

#include "uDataObjects.h"
#include "uFulltextSearchResult.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class TDBData;

// Rows of one group of a result: the list of the group's type is filled, the others are empty.
struct TSearchSlice {
    TObjectType Group = TObjectType::otNONE;
    qsizetype From = 0;      // position of the first row in the group's order
    qsizetype Requested = 0; // rows asked for; fewer came when objects vanished since the count
    TMeetingList Meetings;
    TAgendaItemList AgendaItems;
    TWebDocumentList WebDocuments;
    TMeetingDocumentList MeetingDocuments;
    TAgendaItemDocumentList AgendaItemDocuments;
    TNoteList Notes;
    TUserDocumentList UserDocuments;
    // What the lines of documents name: the meetings of the meeting documents and the agenda items of
    // the agenda item documents, by ID (a vanished one is missing).
    QHash<QString, TMeeting> DocumentMeetings;
    QHash<QString, TAgendaItem> DocumentAgendaItems;

    qsizetype Count() const;
};

struct TSearchRequest {
    QString Text;
    bool UseAndSearch = true;
    QString ClientID; // the client condition of the core (empty: all)
    // Groups in the order the rows are wanted; groups left out are counted but not read.
    std::vector<TObjectType> Groups;
    qsizetype FirstSlice = 100; // rows of each group's first slice
    qsizetype Slice = 2000;     // rows of each further slice
};

struct TSearchCallbacks {
    std::function<void(const TFulltextSearchResult&)> Counted;
    std::function<void(const TSearchSlice&)> Slice;
    std::function<void()> Finished; // every group read
    std::function<void(const QString& AMessage)> Failed;
};

class TSearchWorker : public QObject {
public:
    explicit TSearchWorker(QObject* AParent = nullptr);
    ~TSearchWorker() override;
    TSearchWorker(const TSearchWorker&) = delete;
    TSearchWorker& operator=(const TSearchWorker&) = delete;

    // Searches in the background (see above); the running search ends.
    void Start(TDBData& ADB, TSearchRequest ARequest, TSearchCallbacks ACallbacks);
    // Ends the running search; its steps no longer reach the callbacks.
    void Cancel();
    // Cancel, then waits until the worker no longer reads the database.
    void Stop();
    // A search was started and has neither finished, failed nor been cancelled.
    bool Running() const { return FCallbacks.has_value(); }

private:
    struct TJob {
        quint64 Run = 0;
        TDBData* DB = nullptr;
        TSearchRequest Request;
    };
    enum class TStep { Counted, Slice, End }; // End: Finished or Failed
    void Loop();
    void Execute(const TJob& AJob);
    bool Cancelled(quint64 ARun) const { return FWanted.load() != ARun; }
    // Queues AStep for the owner's thread; false when the run was cancelled meanwhile. A slice first waits
    // until the owner took in the slice handed over before.
    bool Deliver(quint64 ARun, TStep AKind, std::function<void(const TSearchCallbacks&)> AStep);
    // On the owner's thread: runs AStep when it belongs to the current run.
    void Arrived(quint64 ARun, TStep AKind, const std::function<void(const TSearchCallbacks&)>& AStep);

    std::optional<TSearchCallbacks> FCallbacks; // of the current run; owner's thread only
    quint64 FRun = 0;                           // the current run; owner's thread only
    std::atomic<quint64> FWanted{0};            // the run the worker should do; others end

    std::mutex FLock; // guards the members below
    std::condition_variable FWake;
    std::optional<TJob> FNext;
    bool FSliceOut = false; // a slice was handed over and not yet taken in
    bool FQuit = false;
    std::thread FThread;
};
