// Background work control: queues of synchronisation and word-index threads (one of each kind running at
// a time), their completion handlers, stops, the update check and the synchronisation timer.
#include "uBaseSystem.h"

#include "uBaseThread.h"
#include "uDatabase.h"

#include <QPointer>

namespace {
bool Ended(const TBaseThread* AThread) { return AThread->isFinished() || AThread->ErrorOnExecute(); }
} // namespace

void TBaseSystem::SynchronizeAllInstances(TSyncRequest ARequest) {
    DoStatus(QStringLiteral("Starte Synchronisierung..."));
    TInstanceList list;
    FMetaSQL->GetInstanceList(list);
    for (const TDBData* db : QList<TDBData*>(FDBList))
        for (const TInstance& inst : std::as_const(list))
            if (inst.FID == db->InstanceID() && (ARequest == TSyncRequest::srUser || !inst.FRISURL.trimmed().isEmpty()))
                SynchronizeInstance(inst);
}

void TBaseSystem::SynchronizeInstanceByID(const QString& AInstanceID) {
    SynchronizeInstance(FMetaSQL->GetInstanceById(AInstanceID));
}

void TBaseSystem::SynchronizeInstance(const TInstance& AInst) {
    const bool publicServer = IsOParlInstance(AInst); // OParl servers need no credentials
    if (AInst.FRISURL.isEmpty() || (!publicServer && (AInst.FRISUsername.isEmpty() || AInst.FRISPassword.isEmpty()))) {
        DoStatus(CoreTexts::EmptyCredentials, TStatusType::stWarning);
        NoteFailedRun(FFailedSyncs, AInst.FID); // requested, but nothing could run
        return;
    }
    for (int i = FSyncThreadList.size() - 1; i >= 0; --i) {
        TBaseThread* t = FSyncThreadList[i];
        if (t->InstanceID() != AInst.FID)
            continue;
        if (!Ended(t))
            return; // still waiting or running
        delete FSyncThreadList.takeAt(i);
    }
    TDBData* db = DBOfInstance(AInst.FID);
    if (!db || !FFactories.Sync) {
        NoteFailedRun(FFailedSyncs, AInst.FID);
        return;
    }
    TBaseThread* t = FFactories.Sync(
        AInst, db, FSettings, FCipher.get(),
        [this](TRefreshType ARefreshType, const QString& AInstanceID) { DoRefresh(ARefreshType, AInstanceID); });
    BindThreadStatus(t, FFailedSyncs);
    QPointer<QThread> guard(t);
    connect(
        t, &QThread::finished, this, [this, guard] { SyncThreadDone(guard.data()); }, Qt::QueuedConnection);
    FSyncThreadList.append(t);
    if (!FSyncThreadRunning) {
        t->start();
        FSyncThreadRunning = true;
        Q_EMIT ThreadStateChanged();
    }
}

// AThread is null when the thread was freed before its completion arrived (removed as finished, or
// stopped). The running flag is recomputed from the list rather than cleared, so that a late completion
// never lets a second thread of the kind start.
void TBaseSystem::SyncThreadDone(QThread* AThread) {
    DeliverQueuedMessages(AThread); // a run's messages arrive before its completion is handled
    if (FDisableThreadEvents)
        return;
    for (TBaseThread* t : QList<TBaseThread*>(FSyncThreadList)) {
        if (t != AThread)
            continue;
        if (t->ErrorOnExecute())
            NoteFailedRun(FFailedSyncs, t->InstanceID());
        if (DBOfInstance(t->InstanceID())) {
            TInstance inst = FMetaSQL->GetInstanceById(t->InstanceID());
            CheckInstanceAccess(inst);
            if (inst.FID == FActiveInstance.FID)
                FActiveInstance.FAccessDenied = inst.FAccessDenied;
            if (inst.FAccessDenied && FAppState == TAppState::asLoggedIn)
                SetAppState(TAppState::asInstanceAccessDenied);
            if (!t->ErrorOnExecute())
                StartWordThreadForInstance(inst);
        }
    }
    FSyncThreadRunning = StartNextWaiting(FSyncThreadList);
    if (HasActiveDB())
        ReadIndexState();
    Q_EMIT ThreadStateChanged();
}

void TBaseSystem::StartWordThreads() {
    TInstanceList list;
    FMetaSQL->GetInstanceList(list);
    for (const TInstance& inst : std::as_const(list))
        StartWordThreadForInstance(inst);
}

void TBaseSystem::StartWordThreadForInstance(const TInstance& AInst) {
    for (int i = FWordThreadList.size() - 1; i >= 0; --i) {
        TBaseThread* t = FWordThreadList[i];
        if (t->InstanceID() != AInst.FID)
            continue;
        if (!Ended(t))
            return;
        delete FWordThreadList.takeAt(i);
    }
    TDBData* db = DBOfInstance(AInst.FID);
    if (!db || !FFactories.Word)
        return;
    TBaseThread* t = FFactories.Word(AInst, db, FSettings, FCipher.get());
    BindThreadStatus(t, FFailedWordRuns);
    QPointer<QThread> guard(t);
    connect(
        t, &QThread::finished, this, [this, guard] { WordThreadDone(guard.data()); }, Qt::QueuedConnection);
    FWordThreadList.append(t);
    if (!FWordThreadRunning) {
        t->start();
        FWordThreadRunning = true;
        Q_EMIT ThreadStateChanged();
    }
}

void TBaseSystem::WordThreadDone(QThread* AThread) {
    DeliverQueuedMessages(AThread);
    if (FDisableThreadEvents)
        return;
    for (TBaseThread* t : std::as_const(FWordThreadList))
        if (t == AThread && t->ErrorOnExecute())
            NoteFailedRun(FFailedWordRuns, t->InstanceID());
    FWordThreadRunning = StartNextWaiting(FWordThreadList);
    if (HasActiveDB())
        ReadIndexState();
    Q_EMIT ThreadStateChanged();
}

void TBaseSystem::DeliverQueuedMessages(QThread* AThread) {
    if (auto* t = qobject_cast<THandOverThread*>(AThread))
        t->DeliverQueuedMessages();
}

// A run's verdict is its own: besides ErrorOnExecute, any error it reports marks it failed (a run whose
// phase fails ends with an error message but need not set ErrorOnExecute). A new run starts clean.
void TBaseSystem::BindThreadStatus(TBaseThread* AThread, QStringList& AFailedRuns) {
    const QString id = AThread->InstanceID();
    AFailedRuns.removeAll(id);
    AThread->SetOnStatusEvent(
        [this, &AFailedRuns, id](const QString& AMessage, TStatusType AStatusType, TStatusTargets ALogTo) {
            if (AStatusType == TStatusType::stError)
                NoteFailedRun(AFailedRuns, id);
            DoStatus(AMessage, AStatusType, ALogTo);
        });
}

void TBaseSystem::NoteFailedRun(QStringList& AFailedRuns, const QString& AInstanceID) {
    if (!AFailedRuns.contains(AInstanceID))
        AFailedRuns.append(AInstanceID);
}

// Whether a thread of the list runs afterwards: one that still runs, or the first waiting one, started.
bool TBaseSystem::StartNextWaiting(const QList<TBaseThread*>& AList) {
    for (TBaseThread* t : AList)
        if (t->isRunning())
            return true;
    for (TBaseThread* t : AList) {
        if (!t->WasStarted() && !t->ErrorOnExecute()) {
            t->start();
            return true;
        }
    }
    return false;
}

bool TBaseSystem::ReadIndexState() {
    FIndexComplete = GetInstanceIndexComplete(FActiveInstance);
    return FIndexComplete;
}

void TBaseSystem::StopThreads(bool aImmediately) {
    // A background search reads the active database: it ends before a database or key may change.
    FSearchWorker.Stop();
    if (FSyncThreadRunning || !FSyncThreadList.isEmpty())
        StopThreadList(FSyncThreadList, FSyncThreadStopping, FSyncThreadRunning, aImmediately,
                       QStringLiteral("Stoppe Sync..."), QStringLiteral("Stoppe Sync %1..."),
                       QStringLiteral("Sync %1 gestoppt."));
    if (FWordThreadRunning || !FWordThreadList.isEmpty())
        StopThreadList(FWordThreadList, FWordThreadStopping, FWordThreadRunning, aImmediately,
                       QStringLiteral("Stoppe Indexerstellung..."), QStringLiteral("Stoppe Index %1..."),
                       QStringLiteral("Index %1 gestoppt."));
    if (FUpdateThreadRunning)
        StopUpdateThread(aImmediately);
    // Background word-list loads decrypt with the current key: they end before keys or files change.
    for (TDBData* db : std::as_const(FDBList))
        db->WaitForWordListLoad();
    Q_EMIT ThreadStateChanged();
}

// Waiting threads are started so that they run to their (immediate) end; completion handlers are
// suppressed meanwhile so that a stopped thread does not start the next one.
void TBaseSystem::StopThreadList(QList<TBaseThread*>& AList, bool& AStopping, bool& ARunning, bool aImmediately,
                                 const QString& AStartAll, const QString& AStartOne, const QString& ADoneOne) {
    if (AStopping && !AList.isEmpty())
        return;
    AStopping = true;
    const bool eventsWereDisabled = FDisableThreadEvents;
    FDisableThreadEvents = true;
    struct TCleanup {
        TBaseSystem* Self;
        bool& Stopping;
        bool& Running;
        bool Restore;
        ~TCleanup() {
            Self->FDisableThreadEvents = Restore;
            Running = false;
            Stopping = false;
        }
    } cleanup{this, AStopping, ARunning, eventsWereDisabled};
    if (aImmediately)
        DoStatus(AStartAll);
    for (int i = AList.size() - 1; i >= 0; --i) {
        TBaseThread* t = AList[i];
        if (!aImmediately)
            DoStatus(AStartOne.arg(t->InstanceID()));
        if (!t->isFinished()) {
            t->StopThread(aImmediately);
            if (!t->WasStarted())
                t->start();
            t->WaitFor();
        }
        if (!aImmediately)
            DoStatus(ADoneOne.arg(t->InstanceID()));
        delete AList.takeAt(i);
    }
}

void TBaseSystem::StopUpdateThread(bool aImmediately) {
    if (FUpdateThread && !FUpdateThread->isFinished()) {
        FUpdateThread->StopThread(aImmediately);
        FUpdateThread->WaitFor();
    }
    delete FUpdateThread;
    FUpdateThread = nullptr;
    FUpdateThreadRunning = false;
}

void TBaseSystem::TryDeleteFinishedThreads() {
    auto sweep = [](QList<TBaseThread*>& AList, bool& ARunning, bool& AStopping) {
        for (int i = AList.size() - 1; i >= 0; --i)
            if (AList[i]->isFinished())
                delete AList.takeAt(i);
        if (AList.isEmpty()) {
            ARunning = false;
            AStopping = false;
        }
    };
    sweep(FSyncThreadList, FSyncThreadRunning, FSyncThreadStopping);
    sweep(FWordThreadList, FWordThreadRunning, FWordThreadStopping);
}

void TBaseSystem::CheckForProgramUpdate() {
    if (FUpdateThreadRunning || !FFactories.Update)
        return;
    delete FUpdateThread;
    FUpdateThread = FFactories.Update(FMetaSQL.get(), FSettings, FCipher.get());
    if (!FUpdateThread)
        return;
    FUpdateThread->SetOnStatusEvent([this](const QString& AMessage, TStatusType AStatusType, TStatusTargets ALogTo) {
        DoStatus(AMessage, AStatusType, ALogTo);
    });
    QPointer<QThread> guard(FUpdateThread);
    connect(
        FUpdateThread, &QThread::finished, this,
        [this, guard] {
            DeliverQueuedMessages(guard.data());
            FUpdateThreadRunning = false;
        },
        Qt::QueuedConnection);
    FUpdateThread->start();
    FUpdateThreadRunning = true;
}

void TBaseSystem::ApplySyncTimer() {
    FSyncTimer.stop();
    FSyncTimer.setInterval(FSettings.Sync.Interval * 60000);
    if (FSettings.Sync.IntervalEnabled)
        FSyncTimer.start();
}

void TBaseSystem::SyncTimerTick() {
    DoStatus(QStringLiteral("Automatische Synchronisierung gestartet..."));
    SynchronizeAllInstances(TSyncRequest::srAutomatic);
}
