/*
 * Implements the stop, wait and status hand-over of the thread base and the construction of
 * instance threads. Status messages are logged at once and queued as calls to the status receiver.
 * StopThread sets the flags, WaitFor joins and then flushes the queue, and the destructor does
 * both with silencing.
 */
#include "uBaseThread.h"

#include "uDatabase.h"
#include "uSettings.h"
#include "uSupport.h"

namespace {
// Status-bar-only messages (progress) share one coalescing key.
constexpr int ProgressKey = 0;
} // namespace

THandOverThread::THandOverThread(QObject* AParent) : QThread(AParent) {}

THandOverThread::~THandOverThread() {
    // Silencing before the wait means the DeliverAll inside WaitFor finds nothing, so no receiver
    // runs during destruction.
    StopThread(true);
    WaitFor();
}

void THandOverThread::StopThread(bool AStopStatusMessages) {
    if (AStopStatusMessages) {
        FTerminateImmediately.store(true);
        FMessages.Silence();
    }
    FTerminated.store(true);
    requestInterruption();
}

void THandOverThread::WaitFor() {
    wait();
    FMessages.DeliverAll();
}

void THandOverThread::SetStatus(const QString& AMessage, TStatusType AStatusType, TStatusTargets ALogTo) {
    Log(QStringLiteral("Status: ") + AMessage);
    // Only a target set of exactly the status bar counts as progress and shares the coalescing
    // key; any other target set keeps every message.
    const bool progress = ALogTo == TStatusTargets{TStatusTarget::sltStatusbar};
    FMessages.Post(
        [this, AMessage, AStatusType, ALogTo] {
            if (FOnStatusEvent)
                FOnStatusEvent(AMessage, AStatusType, ALogTo);
        },
        progress ? ProgressKey : TMessageQueue::NoCoalescing);
}

void THandOverThread::ReportException(const std::exception& e) {
    const auto* ex = dynamic_cast<const Exception*>(&e);
    // The project's Exception supplies its own message; any other exception falls back to what(),
    // read in the local 8-bit encoding.
    SetStatus(ex ? ex->Message() : QString::fromLocal8Bit(e.what()), TStatusType::stError, StatusTargetsDefault);
}

namespace {
std::atomic<int> NextThreadID{0};
}

TBaseThread::TBaseThread(const TInstance& AInst, TDBData* ADataSQL, const TSettings& ASettings, TCipherData* ACipher,
                         QObject* AParent)
    : THandOverThread(AParent), FDataSQL(ADataSQL), FInst(AInst), FSettings(std::make_unique<TSettings>(ASettings)),
      FCipher(ACipher), FThreadID(NextThreadID.fetch_add(1)) {
    TAVOLIND_ASSERT(FDataSQL != nullptr, "TBaseThread: keine Datenbank");
    FInstanceDir = FDataSQL->GetInstanceDir();
}

TBaseThread::~TBaseThread() = default;
