#include "uMessageQueue.h"

#include <QMetaObject>

namespace {
// How long one delivery slice may keep the owner's event loop busy.
constexpr qint64 SliceMs = 20;
} // namespace

TMessageQueue::TMessageQueue(QObject* AParent) : QObject(AParent) {}

TMessageQueue::~TMessageQueue() = default;

void TMessageQueue::Post(std::function<void()> ACall, int ACoalesceKey) {
    QMutexLocker lock(&FLock);
    if (FSilenced)
        return;
    if (ACoalesceKey != NoCoalescing) {
        auto found = FUndelivered.find(ACoalesceKey);
        if (found != FUndelivered.end()) {
            found->second->Replaced = true;
            found->second->Call = nullptr; // free what it captured now
            --FPending;
        }
    }
    FEntries.push_back(TEntry{std::move(ACall), ACoalesceKey, false});
    ++FPending;
    if (ACoalesceKey != NoCoalescing)
        FUndelivered[ACoalesceKey] = &FEntries.back();
    ScheduleLocked();
}

void TMessageQueue::ScheduleLocked() {
    if (FScheduled)
        return;
    FScheduled = true;
    // Posted to this object: a slice still queued when the queue is freed is dropped by Qt.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (Deliver(SliceMs)) {
                QMutexLocker lock(&FLock);
                FScheduled = false;
                ScheduleLocked(); // give the event loop a turn, then go on
            }
        },
        Qt::QueuedConnection);
}

bool TMessageQueue::Deliver(qint64 ASliceMs) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        std::function<void()> call;
        {
            QMutexLocker lock(&FLock);
            while (!FEntries.empty() && FEntries.front().Replaced)
                FEntries.pop_front();
            if (FEntries.empty()) {
                FScheduled = false;
                return false;
            }
            if (ASliceMs >= 0 && timer.elapsed() >= ASliceMs)
                return true;
            TEntry& front = FEntries.front();
            if (front.Key != NoCoalescing)
                FUndelivered.erase(front.Key);
            call = std::move(front.Call);
            FEntries.pop_front();
            --FPending;
        }
        // A failing receiver must not stop the calls after it.
        try {
            if (call)
                call();
        } catch (...) {
        }
    }
}

void TMessageQueue::DeliverAll() { Deliver(-1); }

void TMessageQueue::Silence() {
    std::deque<TEntry> dropped; // freed outside the lock: captured values may be large
    QMutexLocker lock(&FLock);
    FSilenced = true;
    FUndelivered.clear();
    FEntries.swap(dropped);
    FPending = 0;
    lock.unlock();
}

bool TMessageQueue::IsSilenced() const {
    QMutexLocker lock(&FLock);
    return FSilenced;
}

int TMessageQueue::Pending() const {
    QMutexLocker lock(&FLock);
    return FPending;
}
