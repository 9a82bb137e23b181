#pragma once
// Runs the event loop until ACondition holds; false when ATimeoutMs pass first. AStepMs bounds each turn of
// the loop (a short step for tests that watch a stream of queued events).

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

inline bool ProcessUntil(const std::function<bool()>& ACondition, int ATimeoutMs = 20000, int AStepMs = 20) {
    QDeadlineTimer deadline(ATimeoutMs);
    while (!ACondition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, AStepMs);
    }
    return true;
}
