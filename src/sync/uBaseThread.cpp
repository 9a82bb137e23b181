#include "uBaseThread.h"

#include "uDatabase.h"
#include "uSettings.h"

#include <QDeadlineTimer>
#include <QMetaObject>

struct THandOverThread::TPendingCall {
    std::function<void()> Call;
    bool Done = false;
};

THandOverThread::THandOverThread(QObject* AParent) : QThread(AParent) {}

THandOverThread::~THandOverThread() {
    StopThread(true);
    WaitFor();
}

void THandOverThread::StopThread(bool AStopStatusMessages) {
    if (AStopStatusMessages) {
        QMutexLocker lock(&FHandOverLock);
        FTerminateImmediately.store(true);
        FHandOverDone.wakeAll(); // a silenced worker must not wait for its pending hand-over
    }
    FTerminated.store(true);
    requestInterruption();
}

void THandOverThread::WaitFor() {
    // A worker blocked in a hand-over needs this thread to run it; so wait in short slices and serve it.
    while (!wait(QDeadlineTimer(5)))
        RunPendingHandOvers();
    RunPendingHandOvers();
}

void THandOverThread::HandOver(std::function<void()> ACall) {
    if (FTerminateImmediately.load())
        return;
    if (QThread::currentThread() == thread()) { // called by the owner itself (tests, direct use)
        ACall();
        return;
    }
    auto pending = std::make_shared<TPendingCall>();
    pending->Call = std::move(ACall);
    QMutexLocker lock(&FHandOverLock);
    FPending.push_back(pending);
    QMetaObject::invokeMethod(this, [this] { RunPendingHandOvers(); }, Qt::QueuedConnection);
    while (!pending->Done && !FTerminateImmediately.load())
        FHandOverDone.wait(&FHandOverLock);
}

void THandOverThread::RunPendingHandOvers() {
    for (;;) {
        std::shared_ptr<TPendingCall> next;
        {
            QMutexLocker lock(&FHandOverLock);
            if (FPending.empty())
                return;
            next = FPending.front();
            FPending.pop_front();
        }
        // Receivers run on the owner thread; a failing receiver must not leave the worker waiting.
        try {
            if (!FTerminateImmediately.load())
                next->Call();
        } catch (...) {
        }
        QMutexLocker lock(&FHandOverLock);
        next->Done = true;
        FHandOverDone.wakeAll();
    }
}

void THandOverThread::SetStatus(const QString& AMessage, TStatusType AStatusType, TStatusTargets ALogTo) {
    HandOver([this, AMessage, AStatusType, ALogTo] {
        if (!FTerminateImmediately.load() && FOnStatusEvent)
            FOnStatusEvent(AMessage, AStatusType, ALogTo);
    });
}

void THandOverThread::ReportException(const std::exception& e) {
    const auto* ex = dynamic_cast<const Exception*>(&e);
    SetStatus(ex ? ex->Message() : QString::fromLocal8Bit(e.what()), TStatusType::stError, StatusTargetsDefault);
}

namespace {
std::atomic<int> NextThreadID{0};
}

TBaseThread::TBaseThread(const TInstance& AInst, TDBData* ADataSQL, const TSettings& ASettings,
                         TCipherData* ACipher, QObject* AParent)
    : THandOverThread(AParent), FDataSQL(ADataSQL), FInst(AInst), FSettings(std::make_unique<TSettings>(ASettings)),
      FCipher(ACipher), FThreadID(NextThreadID.fetch_add(1)) {
    TAVOLIND_ASSERT(FDataSQL != nullptr, "TBaseThread: keine Datenbank");
    FInstanceDir = FDataSQL->GetInstanceDir();
}

TBaseThread::~TBaseThread() = default;
