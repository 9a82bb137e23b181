// The run of one synchronisation: server checks, phases with the run-flag rule, summary, progress.

#include "uSyncThread.h"

#include "dOzkRest.h"
#include "dOzkRestWire.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uSettings.h"
#include "uSupport.h"

#include <QBuffer>
#include <QElapsedTimer>

#include <algorithm>

namespace {
// BarLog sends to the default targets, Notification only to the status notification and Bar only
// to the status bar, which carries the download percentages.
const TStatusTargets BarLog = StatusTargetsDefault;
const TStatusTargets Notification{TStatusTarget::sltStatusNotification};
const TStatusTargets Bar{TStatusTarget::sltStatusbar};

// "%1 KB" values: bytes / 1024 rounded up.
qint64 KiloBytesUp(qint64 ABytes) { return (ABytes + 1023) / 1024; }
} // namespace

// ---- TBaseSyncThread --------------------------------------------------------------------------------

TBaseSyncThread::~TBaseSyncThread() = default;

// The connection is built before the lock is taken and only installed under FRESTLock, so
// StopThread, which reads FRESTConnection under the same lock, sees either no connection or a
// complete one.
void TBaseSyncThread::OpenRESTConnection() {
    auto connection = std::make_unique<TdmOzkRest>(FInst.FRISURL, FInst.FRISUsername, FInst.FRISPassword,
                                                   FSettings->Proxy, *FCipher, FRestOptions);
    QMutexLocker lock(&FRESTLock);
    FRESTConnection = std::move(connection);
}

// Moves the connection out under the lock; it is destroyed when the local leaves scope, after the
// lock is released.
void TBaseSyncThread::CloseRESTConnection() {
    std::unique_ptr<TdmOzkRest> connection;
    {
        QMutexLocker lock(&FRESTLock);
        connection = std::move(FRESTConnection);
    }
}

// Loads the user's committee dates once per thread object and answers later calls from
// FCommitteeDateList; without a connection or with an empty ID it answers SyncBaseDate.
TDateTime TBaseSyncThread::GetCommitteeDate(const QString& ACommitteeID) {
    if (!FRESTConnection || ACommitteeID.isEmpty())
        return SyncBaseDate();
    if (!FCommitteeDateList) {
        // Emplaced before the request, so a failed or stopped request leaves an empty list that is
        // not asked for again, and every committee then falls back to SyncBaseDate.
        FCommitteeDateList.emplace();
        QBuffer text;
        text.open(QIODevice::ReadWrite);
        FRESTConnection->GetCommitteeDatesForUser(text);
        if (!Terminated() && FRESTConnection->Http().ResponseCode() == 200) {
            for (const auto& [id, date] : OzkWire::ParseCommitteeDates(text.data()))
                FCommitteeDateList->insert(id, date);
        }
    }
    // Committees missing from the server's answer get SyncBaseDate, which never forces a refetch
    // on its own.
    return FCommitteeDateList->value(ACommitteeID, SyncBaseDate());
}

// Adds the committee date to the pure rule; the first call per thread object may trigger the
// committee-date request.
TSyncState TBaseSyncThread::EffectiveSyncStateFor(TSyncState AStoredState, const QString& ACommitteeID,
                                                  TDateTime AServerSnapshot, TDateTime AStoredSnapshot,
                                                  TDateTime AStoredLastSync) {
    return EffectiveSyncState(AStoredState, AServerSnapshot, AStoredSnapshot, AStoredLastSync,
                              GetCommitteeDate(ACommitteeID));
}

// ---- TSyncThread ------------------------------------------------------------------------------------

TSyncThread::TSyncThread(const TInstance& AInst, TDBData* ADataSQL, const TSettings& ASettings, TCipherData* ACipher,
                         QObject* AParent)
    : TBaseSyncThread(AInst, ADataSQL, ASettings, ACipher, AParent), FTable(std::make_unique<TMemTable>()) {
    // The database handed in must belong to the same instance as FInst.
    TAVOLIND_ASSERT(FInst.FID == FDataSQL->InstanceID(), QStringLiteral("TSyncThread.Create: FInst.ID <> "
                                                                        "FDataSQL.InstanceID: %1<>%2")
                                                             .arg(FInst.FID, FDataSQL->InstanceID()));
}

TSyncThread::~TSyncThread() {
    // The worker uses members of this class: it must have ended before they go.
    StopThread(true);
    WaitFor();
}

// Interrupts the HTTP connection and the transfer pool under FRESTLock, so neither can be swapped
// or freed by Open or Close while it is being stopped.
void TSyncThread::StopThread(bool AStopStatusMessages) {
    TBaseSyncThread::StopThread(AStopStatusMessages);
    QMutexLocker lock(&FRESTLock);
    if (FRESTConnection)
        FRESTConnection->HttpDisconnect(true);
    if (FTransfers)
        FTransfers->Abort();
}

void TSyncThread::OpenTransfers() {
    // Settings outside 1..MaxParallelTransfers are clamped; a value of 0 or 1 creates no pool and
    // leaves FTransfers empty.
    const int transfers = std::clamp(FSettings->Sync.ParallelTransfers, 1, TSyncSettings::MaxParallelTransfers);
    if (transfers <= 1)
        return;
    // Each pool worker gets its own connection from the first callback, built with the same
    // credentials and options as the run's connection; the second callback runs one fetch job on
    // that worker's connection.
    auto pool = std::make_unique<TTransferPool>(
        transfers,
        [this] {
            auto rest = std::make_unique<TdmOzkRest>(FInst.FRISURL, FInst.FRISUsername, FInst.FRISPassword,
                                                     FSettings->Proxy, *FCipher, FRestOptions);
            rest->RISInfo(); // the session (cookie) as the run's own connection has it
            return rest;
        },
        [this](TdmOzkRest& ARest, TFetchJob& AJob) {
            ObserveTransfer(ARest, AJob.ObjectText);
            FetchObject(ARest, AJob);
        });
    // If a stop came before the pool was installed, StopThread found no pool to abort, so the
    // check under the lock aborts it here.
    QMutexLocker lock(&FRESTLock);
    FTransfers = std::move(pool);
    if (Terminated())
        FTransfers->Abort();
}

void TSyncThread::CloseTransfers() {
    FPrefetched.clear();
    std::unique_ptr<TTransferPool> pool;
    {
        QMutexLocker lock(&FRESTLock);
        pool = std::move(FTransfers);
    }
    // Freed outside the lock: it waits for its workers.
}

// Dereferences FRESTConnection without a check: only call it while the run's connection is open,
// after a request.
bool TSyncThread::IsResponseCode(int ACode) const { return FRESTConnection->Http().ResponseCode() == ACode; }

// HTTP protocol errors are always reported with code and message; other errors only while the
// thread is not terminated. The result is false in every case, so a caller may return it directly
// as a failed result.
bool TSyncThread::ReportSyncError(const std::exception& e, const QString& ASuffix) {
    if (const auto* protocolError = dynamic_cast<const EHttpProtocolError*>(&e)) {
        SetStatus(QStringLiteral("Sync: Fehler: HTTPStatusCode=%1, %2%3")
                      .arg(protocolError->ErrorCode())
                      .arg(protocolError->Message(), ASuffix),
                  TStatusType::stError, BarLog);
    } else if (!Terminated()) {
        const auto* ex = dynamic_cast<const Exception*>(&e);
        // With suffix "Liste" and message "x" this gives "Sync: Fehler Liste: x"; without a suffix
        // it gives "Sync: Fehler: x".
        SetStatus(QStringLiteral("Sync: Fehler%1: %2")
                      .arg(ASuffix.isEmpty() ? QString() : QStringLiteral(" ") + ASuffix,
                           ex ? ex->Message() : QString::fromLocal8Bit(e.what())),
                  TStatusType::stError, BarLog);
    }
    return false;
}

void TSyncThread::RunSync() {
    if (Terminated())
        return;
    QElapsedTimer elapsed;
    elapsed.start();
    // FRunFlag stays false unless all server checks pass; FinishRun receives its final value,
    // which the phases may clear.
    FRunFlag = false;
    const QString id = FInst.FID;

    try {
        OpenRESTConnection();
        // Every HTTP progress callback goes through HttpOnWork, which reports percentages and may
        // cancel large downloads by throwing.
        FRESTConnection->Http().OnWork = [this](qint64 AWorkCount, qint64 AContentLength, bool AChunked) {
            HttpOnWork(AWorkCount, AContentLength, AChunked);
        };
        FTable->Clear();
        const QString storedUserID = FDataSQL->GetMetaFieldValueDecrypted(QStringLiteral("USERID"), QString());
        FCurrentObjectText = QStringLiteral("Sync %1").arg(id);

        QString message;
        if (!FRESTConnection->TestConnection(message, storedUserID)) {
            SetStatus(QStringLiteral("Sync %1: Fehler: %2").arg(id, message), TStatusType::stError, BarLog);
            SetErrorOnExecute();
        } else {
            const TRISInfo info = FRESTConnection->RISInfo();
            bool serverOk = true;
            // An empty server user ID skips the check; otherwise the first run stores the ID and
            // any later run with a different ID is aborted before a phase runs.
            if (!info.UserID.isEmpty()) {
                if (storedUserID.isEmpty()) {
                    FDataSQL->SetMetaFieldValueEncrypted(QStringLiteral("USERID"), info.UserID);
                } else if (storedUserID != info.UserID) {
                    SetStatus(QStringLiteral("Die Benutzer-ID im Web stimmt nicht mit der gespeicherten Benutzer-ID "
                                             "überein, Synchronisierung wird abgebrochen!"),
                              TStatusType::stError, BarLog);
                    SetErrorOnExecute();
                    serverOk = false;
                }
            }
            // A session timeout is accepted only in 0..60; -1 or 90 aborts the run.
            if (serverOk && (info.SessionTimeout < 0 || info.SessionTimeout > 60)) {
                SetStatus(QStringLiteral("Sync %1: Fehler: Timeout konnte nicht abgefragt werden.").arg(id),
                          TStatusType::stError, BarLog);
                SetErrorOnExecute();
                serverOk = false;
            }
            if (serverOk) {
                FDataSQL->SetMetaFieldValue(QStringLiteral("SESSIONTIMEOUT"), info.SessionTimeout);
                FRunFlag = true;
                const TDateTime meetingsFrom = FSettings->Sync.MeetingsDateRange.CalculateFrom();
                const TDateTime meetingsUntil = FSettings->Sync.MeetingsDateRange.CalculateUntil();
                const TDateTime docsFrom = FSettings->Sync.DocsDateRange.CalculateFrom();
                const TDateTime docsUntil = FSettings->Sync.DocsDateRange.CalculateUntil();
                SetStatus(QStringLiteral("Sync %1 gestartet: %2, Sitzung %3-%4, Dok %5-%6, RIS-Version: %7")
                              .arg(id, FInst.FRISURL, FormatDateText(meetingsFrom), FormatDateText(meetingsUntil),
                                   FormatDateText(docsFrom), FormatDateText(docsUntil))
                              .arg(info.Version),
                          TStatusType::stInfo, BarLog);
                // LASTSYNC is written before the phases, so it is set even when a phase later
                // fails.
                FDataSQL->SetMetaFieldValue(QStringLiteral("LASTSYNC"), TDateTime::Now());
                SetStatus(QStringLiteral("Synchronisierung wird durchgeführt"), TStatusType::stInfo, Notification);
                // Transfers are opened just before the phases and closed after the run, whatever
                // its outcome.
                OpenTransfers();
                RunPhases(meetingsFrom, meetingsUntil, docsFrom, docsUntil);
            }
        }
    } catch (const std::exception& e) {
        // Any exception from the checks or phases ends the run here; the cleanup below still runs.
        ReportRunFailure(e);
    }
    // Cleanup order: the pool is freed first, the connection is disconnected under the lock, the
    // summary gets the elapsed milliseconds, and only then is the connection dropped.
    CloseTransfers();
    {
        QMutexLocker lock(&FRESTLock);
        if (FRESTConnection)
            FRESTConnection->HttpDisconnect(true);
    }

    FinishRun(elapsed.elapsed(), FRunFlag);
    FTable->Clear();
    CloseRESTConnection();
}

// Clears the shared table, reports the label and notification if given, and lets ARequest fill the
// table; AProcess reads it only if the request answered 200, the thread still runs and FRunFlag is
// still true.
void TSyncThread::RunPhase(const QString& ALabel, const QString& ANotification, const std::function<void()>& ARequest,
                           const std::function<bool()>& AProcess) {
    if (Terminated())
        return;
    FTable->Clear();
    if (!ALabel.isEmpty()) {
        FCurrentObjectText = ALabel;
        SetStatus(ALabel, TStatusType::stInfo, BarLog);
    }
    if (!ANotification.isEmpty())
        SetStatus(ANotification, TStatusType::stInfo, Notification);
    ARequest();
    // A request not answered with 200 skips processing but leaves FRunFlag as it is, so later
    // phases still process their lists.
    if (Terminated() || !IsResponseCode(200))
        return;
    // Once a phase failed, the later ones only fetch their lists.
    if (FRunFlag)
        FRunFlag = AProcess();
}

// Phases run strictly in this order, each on the shared FTable; the request lambdas capture the
// connection and table by reference and run inside RunPhase.
void TSyncThread::RunPhases(const TDateTime AMeetingsFrom, const TDateTime AMeetingsUntil, const TDateTime ADocsFrom,
                            const TDateTime ADocsUntil) {
    const QString id = FInst.FID;
    const auto label = [&id](const QString& AText) { return QStringLiteral("Sync %1 %2").arg(id, AText); };
    const auto sync = [](const QString& AText) { return QStringLiteral("Synchronisiere %1").arg(AText); };
    TdmOzkRest& rest = *FRESTConnection;
    TMemTable& table = *FTable;

    RunPhase(
        {}, {}, [&] { rest.GetConfig(table); }, [this] { return ProcessConfig(); });
    RunPhase(
        QStringLiteral("Sync %1 Mandanten").arg(id), {}, [&] { rest.GetClientList(table); },
        [this] { return ProcessClients(); });
    RunPhase(
        {}, {}, [&] { rest.GetNavitemList(table); }, [this] { return ProcessNavItems(); });
    RunPhase(
        label(ObjectTypeCaption(TObjectType::otCommittee)), {}, [&] { rest.GetCommitteeList(table); },
        [this] { return ProcessCommittees(); });
    RunPhase(
        label(ObjectTypeCaption(TObjectType::otFunction)), {}, [&] { rest.GetFunctionList(table); },
        [this] { return ProcessFunctions(); });
    RunPhase(
        label(ObjectTypeCaption(TObjectType::otParty)), {}, [&] { rest.GetPartyList(table); },
        [this] { return ProcessParties(); });
    RunPhase(
        label(ObjectTypeCaption(TObjectType::otPerson)), {}, [&] { rest.GetPersonList(table); },
        [this] { return ProcessPersons(); });
    RunPhase(
        label(ObjectTypeCaption(TObjectType::otPersonFunctionLink)), {}, [&] { rest.GetPersonFunctionList(table); },
        [this] { return ProcessPersonFunctionLinks(); });
    RunPhase(
        label(ObjectTypeCaption(TObjectType::otPersonPartyLink)), {}, [&] { rest.GetPersonPartyList(table); },
        [this] { return ProcessPersonPartyLinks(); });
    RunPhase(
        label(ObjectTypeCaption(TObjectType::otPersonCommitteeLink)), {}, [&] { rest.GetPersonCommitteeList(table); },
        [this] { return ProcessPersonCommitteeLinks(); });
    // Meetings are listed in the meetings date range, web documents in the documents range; the
    // other lists carry no range.
    RunPhase(
        label(Texts::Sitzungen), {}, [&] { rest.GetMeetingList(AMeetingsFrom, AMeetingsUntil, table); },
        [this] { return ProcessMeetings(); });
    RunPhase(
        label(Texts::WebDokumente), {}, [&] { rest.GetWebDocumentList(ADocsFrom, ADocsUntil, table); },
        [this] { return ProcessWebDocuments(); });
    RunPhase(
        label(Texts::WebOrdner), {}, [&] { rest.GetWebFolderList(table); }, [this] { return ProcessWebFolders(); });
    RunPhase(
        label(Texts::UngeleseneEintraege), sync(Texts::UngeleseneEintraege), [&] { rest.GetUnreadObjectList(table); },
        [this] { return ProcessUnreadItems(); });
    RunPhase(
        label(Texts::Notizen), sync(Texts::Notizen), [&] { rest.GetCommentList(table); },
        [this] { return ProcessNotes(); });
    RunPhase(
        label(Texts::Kategorien), sync(Texts::Kategorien), [&] { rest.GetUserFolderList(table); },
        [this] { return ProcessUserFolders(); });
    RunPhase(
        label(Texts::BenutzerDokumente), sync(Texts::BenutzerDokumente), [&] { rest.GetUserDocumentList(table); },
        [this] { return ProcessUserDocuments(); });
    RunPhase(
        QStringLiteral("Sync %1 %2-%3").arg(id, Texts::Kategorien, Texts::BenutzerDokumente),
        QStringLiteral("Synchronisiere %1-%2").arg(Texts::Kategorien, Texts::BenutzerDokumente),
        [&] { rest.GetUserFolderUserDocumentList(table); }, [this] { return ProcessUserFolderUserDocuments(); });
    RunPhase(
        label(Texts::BenutzerDokumentLinks), sync(Texts::BenutzerDokumentLinks),
        [&] { rest.GetUserDocumentLinkList(table); }, [this] { return ProcessUserDocumentLinks(); });
    RunPhase(
        label(Texts::PDFVersionen), sync(Texts::PDFVersionen), [&] { rest.GetPDFVersionList(table); },
        [this] { return ProcessPDFVersions(); });
    // The background image is optional: its failures never fail the run.
    try {
        RunPhase(
            QStringLiteral("Sync %1 Hintergrundbild").arg(id), QStringLiteral("Synchronisiere Hintergrundbild"),
            [&] { rest.GetLogo(table); },
            [this] {
                // Returns the flag as it was before ProcessLogo, so the logo's outcome never
                // changes FRunFlag.
                const bool saved = FRunFlag;
                ProcessLogo();
                return saved;
            });
    } catch (const std::exception&) {
        // Exceptions from the logo request land here and are reported as information, not as an
        // error.
        SetStatus(QStringLiteral("Sync %1 Hintergrundbild: Kein Bild hinterlegt oder Fehler.").arg(id),
                  TStatusType::stInfo, BarLog);
    }
}

// Sets FStopDownloadingFiles when the thread is terminated; otherwise clears it at most once per
// second: checks 0.2 s and 0.9 s after the last reset change nothing, one at 1.3 s clears it.
void TSyncThread::CheckNetwork() {
    if (Terminated()) {
        FStopDownloadingFiles = true;
        return;
    }
    const TDateTime now = TDateTime::Now();
    if (FLastNetworkCheck.IsEmpty() || now >= FLastNetworkCheck.AddSeconds(1)) {
        FLastNetworkCheck = now;
        FStopDownloadingFiles = false;
    }
}

void TSyncThread::HttpOnWork(qint64 AWorkCount, qint64 AContentLength, bool AChunked) {
    CheckNetwork();
    // Only transfers announcing more than 10000 bytes are cancelled when downloads are stopped;
    // smaller ones run to the end.
    if (AContentLength > 10000 && FStopDownloadingFiles) {
        FRESTConnection->HttpDisconnect(false);
        throw EDownloadCanceledException(QStringLiteral("Download abgebrochen"));
    }
    // Progress needs a known length above 750 bytes. Percent is reported when it reaches 100, or
    // when it is a multiple of 5 that differs from the last call's value: 2048 of 4096 bytes gives
    // "50% von 4 KB".
    if (AContentLength > 750 && !AChunked) {
        const int percent = int(AWorkCount * 100 / AContentLength);
        if (percent >= 1 && (percent == 100 || (percent != FLastDownloadStatusPercent && percent % 5 == 0)))
            SetStatus(QStringLiteral("%1 %2% von %3 KB")
                          .arg(FCurrentObjectText)
                          .arg(percent)
                          .arg(KiloBytesUp(AContentLength)),
                      TStatusType::stInfo, Bar);
        // Stored on every call, so a multiple of 5 is shown once while it repeats; 100 is shown on
        // each call that reaches it.
        FLastDownloadStatusPercent = percent;
    }
}
