#pragma once
// Runs the event loop until ACondition holds; false when ATimeoutMs pass first. The loop sleeps until an
// event arrives and looks at ACondition at least every ATickMs, so waiting takes no CPU from the threads
// it waits for (a condition set by another thread without an event is seen within a tick).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <functional>

inline bool ProcessUntil(const std::function<bool()>& ACondition, int ATimeoutMs = 20000, int ATickMs = 10) {
    QDeadlineTimer deadline(ATimeoutMs);
    QTimer tick;
    tick.start(ATickMs);
    while (!ACondition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}
