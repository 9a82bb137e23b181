// The blocking hand-over of status messages to the owner thread and the stop rules.

#include "uBaseThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {
// Reports ACount messages, then ends.
class TReporter : public THandOverThread {
public:
    explicit TReporter(int ACount) : FCount(ACount) {}
    ~TReporter() override {
        StopThread(true);
        WaitFor();
    }
    std::atomic<int> Delivered{0}; // hand-overs that returned to the worker

protected:
    void run() override {
        for (int i = 0; i < FCount && !Terminated(); ++i) {
            SetStatus(QStringLiteral("Meldung %1").arg(i), TStatusType::stInfo, StatusTargetsDefault);
            ++Delivered;
        }
        SetStatus(QStringLiteral("Ende"), TStatusType::stInfo, StatusTargetsDefault);
    }

private:
    int FCount;
};
} // namespace

TEST(BaseThread, MessagesRunOnTheOwnerThreadInOrderAndBlockTheWorker) {
    TReporter thread(3);
    QStringList received;
    int atReceipt = -1;
    thread.SetOnStatusEvent([&](const QString& AMessage, TStatusType, TStatusTargets) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        if (received.isEmpty())
            atReceipt = thread.Delivered.load(); // the worker waits for the receiver
        received.append(AMessage);
    });
    thread.start();
    QElapsedTimer timer;
    timer.start();
    while (!thread.isFinished() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread.WaitFor();
    EXPECT_EQ(atReceipt, 0);
    EXPECT_EQ(received, (QStringList{QStringLiteral("Meldung 0"), QStringLiteral("Meldung 1"), QStringLiteral("Meldung 2"),
                                     QStringLiteral("Ende")}));
}

TEST(BaseThread, StopWithoutSilencingStillDeliversWhileTheOwnerWaits) {
    TReporter thread(1000000);
    QStringList received;
    thread.SetOnStatusEvent([&](const QString& AMessage, TStatusType, TStatusTargets) {
        received.append(AMessage);
        if (received.size() == 5)
            thread.StopThread(false);
    });
    thread.start();
    thread.WaitFor(); // serves the pending hand-overs itself: no event loop runs here
    ASSERT_GE(received.size(), 5);
    EXPECT_EQ(received.last(), QStringLiteral("Ende"));
}

TEST(BaseThread, SilencedStopReleasesAPendingHandOverWithoutEventLoop) {
    TReporter thread(10);
    int calls = 0;
    thread.SetOnStatusEvent([&](const QString&, TStatusType, TStatusTargets) { ++calls; });
    thread.start();
    QThread::msleep(50); // the worker now waits in its first hand-over; nobody serves it
    thread.StopThread(true);
    EXPECT_TRUE(thread.wait(5000)); // a plain wait must not deadlock
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(thread.Terminated());
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
