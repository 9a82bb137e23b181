// The queued hand-over of status and refresh messages to the owner thread, coalescing of progress, and the
// stop rules.

#include "uBaseThread.h"
#include "uProcessUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {
// Targets of the status bar alone; in the coalescing test the messages posted with only these
// targets are the progress messages that replace earlier ones not yet delivered.
const TStatusTargets Bar{TStatusTarget::sltStatusbar};

// Posts the messages of AScript (text, targets), optionally a refresh-like call after each log line, then
// "Ende"; or, with ALoop, posts until stopped.
class TReporter : public THandOverThread {
public:
    // One scripted message; its Targets decide where the status goes and, when they contain
    // sltLog, whether run also hands over a refresh closure right after it.
    struct TStep {
        QString Text;
        TStatusTargets Targets;
    };
    // The script is taken by value and moved into FScript; with ALoop set, run repeats the whole
    // script until the thread is stopped.
    explicit TReporter(QList<TStep> AScript, bool ALoop = false) : FScript(std::move(AScript)), FLoop(ALoop) {}
    // Stops with silencing and then waits, so a looping worker ends before FScript and Calls are
    // destroyed; the freeing test expects no message to arrive after this.
    ~TReporter() override {
        StopThread(true);
        WaitFor();
    }
    // Atomic because the worker increments it while the test thread reads it with load() inside
    // ProcessUntil. It counts scripted steps only, never the closing "Ende".
    std::atomic<int> Posted{0};
    // Both the handed-over refresh closures and the test receivers append here, and both run on
    // the owner thread, so no lock is taken.
    QStringList Calls; // owner thread only

protected:
    // Terminated is checked before each step, so a stop ends the pass in the middle of the script.
    // The do-while runs the script once even without ALoop. "Ende" is posted after the loop even
    // when stopped, which is why the unsilenced stop test expects Posted + 1 messages.
    void run() override {
        do {
            for (const TStep& step : std::as_const(FScript)) {
                if (Terminated())
                    break;
                SetStatus(step.Text, TStatusType::stInfo, step.Targets);
                if (step.Targets.Contains(TStatusTarget::sltLog))
                    HandOver([this, text = step.Text] { Calls.append(QStringLiteral("refresh ") + text); });
                // Counted only after the status and the optional refresh are posted, so every
                // counted step has both of its messages queued.
                ++Posted;
            }
        } while (FLoop && !Terminated());
        SetStatus(QStringLiteral("Ende"), TStatusType::stInfo, StatusTargetsDefault);
    }

private:
    QList<TStep> FScript;
    bool FLoop;
};

// Steps "Meldung 0" to "Meldung <ACount-1>" with the default targets; the first test expects a
// refresh after each of them.
QList<TReporter::TStep> LogLines(int ACount) {
    QList<TReporter::TStep> steps;
    for (int i = 0; i < ACount; ++i)
        steps.append({QStringLiteral("Meldung %1").arg(i), StatusTargetsDefault});
    return steps;
}

} // namespace

// The receiver checks that each message arrives on the application's thread, not the worker's.
TEST(BaseThread, TheWorkerNeverWaitsAndMessagesRunOnTheOwnerInOrder) {
    TReporter thread(LogLines(3));
    QStringList received;
    thread.SetOnStatusEvent([&](const QString& AMessage, TStatusType, TStatusTargets) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        received.append(AMessage);
    });
    thread.start();
    // wait returns true only if run ended within 10 s; nothing on this thread processes events
    // meanwhile, so posting a status does not wait for the owner.
    ASSERT_TRUE(thread.wait(10000)); // no event loop runs: the worker still ends
    // Nothing arrives before the owner delivers: messages only reach the receiver through delivery
    // on this thread.
    EXPECT_TRUE(received.isEmpty());
    // Four messages: the three scripted lines plus "Ende".
    ASSERT_TRUE(ProcessUntil([&] { return received.size() == 4; }));
    EXPECT_EQ(received, (QStringList{QStringLiteral("Meldung 0"), QStringLiteral("Meldung 1"),
                                     QStringLiteral("Meldung 2"), QStringLiteral("Ende")}));
    // Refreshes keep their place among the log lines.
    EXPECT_EQ(thread.Calls, (QStringList{QStringLiteral("refresh Meldung 0"), QStringLiteral("refresh Meldung 1"),
                                         QStringLiteral("refresh Meldung 2")}));
}

// Trace: L1, P1, P2, L2, N1, P3, L3, Ende. P2 replaces P1, then P3 replaces P2 and takes the place
// after N1, giving L1, L2, N1, P3, L3, Ende. L2 (log only) and N1 (notification only) are not
// status-bar-only and stay.
TEST(BaseThread, ProgressIsCoalescedLogLinesAndRefreshesAreNot) {
    // Progress (status bar only) replaces progress not yet shown; the newest one moves to the end.
    TReporter thread({{QStringLiteral("L1"), StatusTargetsDefault},
                      {QStringLiteral("P1"), Bar},
                      {QStringLiteral("P2"), Bar},
                      {QStringLiteral("L2"), StatusTargetsLogOnly},
                      {QStringLiteral("N1"), TStatusTargets{TStatusTarget::sltStatusNotification}},
                      {QStringLiteral("P3"), Bar},
                      {QStringLiteral("L3"), StatusTargetsDefault}});
    QStringList received;
    thread.SetOnStatusEvent([&](const QString& AMessage, TStatusType, TStatusTargets) {
        received.append(AMessage);
        // The receiver also writes into Calls, so the second expectation shows each refresh
        // directly after its own log line, and none after N1 or P3.
        thread.Calls.append(AMessage);
    });
    thread.start();
    ASSERT_TRUE(thread.wait(10000));
    // Called on this thread after the worker ended; the expectations show that one call delivers
    // the whole queue without an event loop.
    thread.DeliverQueuedMessages();
    EXPECT_EQ(received, (QStringList{QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("N1"),
                                     QStringLiteral("P3"), QStringLiteral("L3"), QStringLiteral("Ende")}));
    EXPECT_EQ(thread.Calls, (QStringList{QStringLiteral("L1"), QStringLiteral("refresh L1"), QStringLiteral("L2"),
                                         QStringLiteral("refresh L2"), QStringLiteral("N1"), QStringLiteral("P3"),
                                         QStringLiteral("L3"), QStringLiteral("refresh L3"), QStringLiteral("Ende")}));
}

TEST(BaseThread, ProgressAlreadyShownIsNotReplaced) {
    // Post takes a closure and a key; a later post with the same key replaces a still-pending one
    // and moves it to the end, while delivered ones are no longer pending and so cannot be
    // replaced.
    TMessageQueue queue;
    QStringList received;
    queue.Post([&] { received.append(QStringLiteral("P1")); }, 0);
    // P1 is delivered here, so the following P2 starts a new pending entry instead of replacing
    // P1.
    queue.DeliverAll();
    queue.Post([&] { received.append(QStringLiteral("P2")); }, 0);
    queue.Post([&] { received.append(QStringLiteral("Q1")); }, 1); // another key stays
    queue.Post([&] { received.append(QStringLiteral("P3")); }, 0);
    // Two pending: Q1 and P3, which replaced P2.
    EXPECT_EQ(queue.Pending(), 2);
    queue.DeliverAll();
    // Q1 comes before P3 because the replacing post moved P3 to the end.
    EXPECT_EQ(received, (QStringList{QStringLiteral("P1"), QStringLiteral("Q1"), QStringLiteral("P3")}));
    EXPECT_EQ(queue.Pending(), 0);
}

// A long queue is delivered in slices, so that the owner's event loop keeps turning.
TEST(BaseThread, ALongQueueIsDeliveredInSlicesAndCompletely) {
    TMessageQueue queue;
    QList<int> received;
    // Each closure sleeps 1 ms, so delivering all 100 takes at least 100 ms.
    for (int i = 0; i < 100; ++i)
        queue.Post([&received, i] {
            QThread::msleep(1);
            received.append(i);
        });
    // Runs the delivery events already posted to the queue once; the test expects some but not all
    // of the 100, so one event delivers only a slice and the rest needs later events, which
    // ProcessUntil lets run.
    QCoreApplication::sendPostedEvents(&queue);
    EXPECT_GT(received.size(), 0);
    EXPECT_LT(received.size(), 100);
    ASSERT_TRUE(ProcessUntil([&] { return received.size() == 100; }));
    // Order is kept across slices: entry i holds the value i.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(received[i], i);
}

// The first message throws from the receiver; the expectation shows the exception is caught and
// the next messages and "Ende" are still delivered.
TEST(BaseThread, AFailingReceiverDoesNotStopTheMessagesAfterIt) {
    TReporter thread(LogLines(2));
    QStringList received;
    thread.SetOnStatusEvent([&](const QString& AMessage, TStatusType, TStatusTargets) {
        received.append(AMessage);
        if (AMessage == QStringLiteral("Meldung 0"))
            throw std::runtime_error("receiver failed");
    });
    thread.start();
    // WaitFor returns only after the remaining messages were delivered, since the expectation
    // follows it without any event processing.
    thread.WaitFor();
    EXPECT_EQ(received,
              (QStringList{QStringLiteral("Meldung 0"), QStringLiteral("Meldung 1"), QStringLiteral("Ende")}));
}

TEST(BaseThread, StopWithoutSilencingDeliversEverythingQueuedAfterTheEnd) {
    // Loop mode: the worker posts the one log line over and over until stopped.
    TReporter thread(LogLines(1), true);
    int received = 0;
    QString last;
    thread.SetOnStatusEvent([&](const QString& AMessage, TStatusType, TStatusTargets) {
        ++received;
        last = AMessage;
    });
    thread.start();
    // ProcessUntil lets the owner process events while it waits, so part of the messages is
    // delivered before the stop; the final count covers both parts.
    ASSERT_TRUE(ProcessUntil([&] { return thread.Posted.load() >= 1000; }));
    // Without silencing, the stop only ends the loop; everything already queued and the closing
    // "Ende" still arrive.
    thread.StopThread(false);
    thread.WaitFor(); // no event loop turns here: WaitFor delivers the rest itself
    // Worked example: if the worker counted 1234 steps, 1235 messages arrive, the last one "Ende".
    EXPECT_EQ(received, thread.Posted.load() + 1);
    EXPECT_EQ(last, QStringLiteral("Ende"));
}

TEST(BaseThread, SilencedStopDropsWhatIsQueuedInAnyStopOrder) {
    // Each order of stop calls ends the thread without deadlock and delivers nothing after the silencing.
    const QList<QList<int>> orders{{1}, {0, 1}, {1, 0}, {1, 1}};
    for (const QList<int>& order : orders) {
        TReporter thread(LogLines(1), true);
        int received = 0;
        thread.SetOnStatusEvent([&](const QString&, TStatusType, TStatusTargets) { ++received; });
        thread.start();
        ASSERT_TRUE(ProcessUntil([&] { return thread.Posted.load() >= 100; }));
        // Snapshot taken after ProcessUntil; between here and the stop calls no event is
        // processed, so received cannot grow before the silencing.
        const int before = received;
        for (int silenced : order)
            thread.StopThread(silenced == 1);
        // A plain QThread wait, with no delivery on this thread, ends the worker in every order.
        EXPECT_TRUE(thread.wait(10000)); // a plain wait suffices
        thread.WaitFor();
        // Runs any delivery event still posted; the expectation shows it delivers nothing once the
        // thread was silenced.
        QCoreApplication::processEvents();
        EXPECT_EQ(received, before) << "order " << order.size();
        // Terminated stays true after every order of stop calls.
        EXPECT_TRUE(thread.Terminated());
    }
}

TEST(BaseThread, FreeingAThreadWithQueuedMessagesDeliversNothingLater) {
    int received = 0;
    {
        // 50 log lines plus "Ende" are queued while nothing here processes events.
        TReporter thread(LogLines(50));
        thread.SetOnStatusEvent([&](const QString&, TStatusType, TStatusTargets) { ++received; });
        thread.start();
        ASSERT_TRUE(thread.wait(10000)); // its delivery slice is posted but has not run
    }
    // Processes the delivery event posted before the object was freed; the expectation shows that
    // freeing the thread leaves nothing to deliver.
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 0);
}

// Ten lines plus "Ende" are queued, but the receiver stops with silencing at the third message.
TEST(BaseThread, StopFromInsideAReceiverEndsTheDeliveryAtOnce) {
    TReporter thread(LogLines(10));
    QStringList received;
    thread.SetOnStatusEvent([&](const QString& AMessage, TStatusType, TStatusTargets) {
        received.append(AMessage);
        if (received.size() == 3)
            thread.StopThread(true);
    });
    thread.start();
    ASSERT_TRUE(thread.wait(10000));
    // Neither the explicit delivery nor the event processing after it gets past the third message.
    thread.DeliverQueuedMessages();
    QCoreApplication::processEvents();
    EXPECT_EQ(received.size(), 3);
}

int main(int argc, char** argv) {
    // The application object must exist before the tests: they compare against
    // QCoreApplication::instance()->thread() and need its event processing.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
