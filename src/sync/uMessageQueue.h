#pragma once
// An ordered queue of calls from worker threads to the thread that owns the queue (normally the
// user-interface thread). Posting never waits for the receiver: a slow window must not slow a
// synchronisation.
//
// Rules:
//   - calls run on the owner thread, in the order in which they were posted;
//   - a call posted with a coalescing key replaces a call of the same key that has not run yet: the older
//     one is dropped and the newer one takes its place at the end (progress shown in the status bar);
//   - calls without a key are never dropped or reordered, except by Silence();
//   - Silence() drops everything queued and everything posted afterwards.
// Delivery runs from the owner's event loop in slices of a few milliseconds, so that a long queue never
// blocks the owner; DeliverAll() delivers everything at once (completion handlers, stops).

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>

#include <deque>
#include <functional>
#include <unordered_map>

// Ownership: a plain member of its owner, created on the owner thread. Thread: Post from any thread;
// DeliverAll and Silence on the owner thread; IsSilenced and Pending from any thread.
class TMessageQueue : public QObject {
    Q_OBJECT
public:
    static constexpr int NoCoalescing = -1;

    explicit TMessageQueue(QObject* AParent = nullptr);
    ~TMessageQueue() override;

    // Appends ACall (dropped at once after Silence). ACoalesceKey >= 0 lets it replace an undelivered call
    // of the same key.
    void Post(std::function<void()> ACall, int ACoalesceKey = NoCoalescing);
    // Owner: runs every queued call now, including those posted while it runs.
    void DeliverAll();
    // Drops every queued call and every later one.
    void Silence();
    bool IsSilenced() const;
    // Calls queued and not yet run (replaced calls are not counted).
    int Pending() const;

private:
    struct TEntry {
        std::function<void()> Call;
        int Key = NoCoalescing;
        bool Replaced = false;
    };
    // Runs queued calls until the queue is empty or ASliceMs have passed (< 0: no limit). Returns whether
    // calls remain.
    bool Deliver(qint64 ASliceMs);
    void ScheduleLocked();

    mutable QMutex FLock;
    std::deque<TEntry> FEntries;                   // references stay valid until popped
    std::unordered_map<int, TEntry*> FUndelivered; // per key: its call that has not run yet
    int FPending = 0;
    bool FScheduled = false; // a delivery slice is posted to the owner's event loop
    bool FSilenced = false;
};
