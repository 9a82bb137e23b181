// bench_handover [MESSAGES]  (default 100000)
// The status hand-over of a worker thread: MESSAGES messages (every tenth a log line, the rest progress
// for the status bar) posted by a worker, once with a receiver that returns at once and once with a
// receiver that takes 1 ms per message, as a slow window would. Prints the worker's time in both runs
// (target: the slow receiver costs the worker at most 10 %) and checks that no log line is lost.

#include "uBaseThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

class TPoster : public THandOverThread {
public:
    explicit TPoster(int ACount) : FCount(ACount) {}
    ~TPoster() override {
        StopThread(true);
        WaitFor();
    }
    double WorkerSeconds = 0;

protected:
    void run() override {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < FCount; ++i) {
            if (i % 10 == 0)
                SetStatus(QStringLiteral("Sync 1 Zeile %1").arg(i), TStatusType::stInfo, StatusTargetsDefault);
            else
                SetStatus(QStringLiteral("Sync 1 Dokument %1 %2% von 200 KB").arg(i).arg(i % 100), TStatusType::stInfo,
                          TStatusTargets{TStatusTarget::sltStatusbar});
        }
        WorkerSeconds = timer.nsecsElapsed() / 1e9;
    }

private:
    int FCount;
};

struct TResult {
    double WorkerSeconds = 0;
    double TotalSeconds = 0;
    int LogLines = 0;
    int Progress = 0;
};

TResult Run(int ACount, int AReceiverMicroseconds) {
    TPoster poster(ACount);
    TResult result;
    poster.SetOnStatusEvent([&](const QString&, TStatusType, TStatusTargets ATargets) {
        if (ATargets.Contains(TStatusTarget::sltLog))
            ++result.LogLines;
        else
            ++result.Progress;
        if (AReceiverMicroseconds > 0)
            QThread::usleep(AReceiverMicroseconds);
    });
    QElapsedTimer timer;
    timer.start();
    poster.start();
    while (!poster.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    poster.WaitFor();
    result.WorkerSeconds = poster.WorkerSeconds;
    result.TotalSeconds = timer.nsecsElapsed() / 1e9;
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int logLines = (count + 9) / 10;
    const TResult fast = Run(count, 0);
    const TResult slow = Run(count, 1000);
    std::printf("%d messages (%d log lines)\n", count, logLines);
    std::printf("receiver returns at once: worker %.3f s, all delivered after %.3f s, %d progress shown\n",
                fast.WorkerSeconds, fast.TotalSeconds, fast.Progress);
    std::printf("receiver takes 1 ms:      worker %.3f s, all delivered after %.3f s, %d progress shown\n",
                slow.WorkerSeconds, slow.TotalSeconds, slow.Progress);
    const double slowdown = slow.WorkerSeconds / fast.WorkerSeconds - 1;
    std::printf("worker slowed down by %.1f %% (target <= 10 %%)\n", 100 * slowdown);
    std::printf("log lines delivered: %d and %d of %d\n", fast.LogLines, slow.LogLines, logLines);
    return fast.LogLines == logLines && slow.LogLines == logLines ? 0 : 1;
}
