/*
 * Holds the parts of a synchronisation run that every instance kind shares: the thread entry point
 * that calls the subclass's RunSync, the handing of refresh events to the owner, the reporting of
 * a failed run and the closing summary. RunSync is expected to catch its own errors through
 * ReportRunFailure and to end with FinishRun. FinishRun writes the summary and, only on a run that
 * was neither stopped nor failed, calls the success callback and records LASTSYNCSUCCESS.
 */
#include "uSyncRunThread.h"

#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uSupport.h"

namespace {
const TStatusTargets BarLog = StatusTargetsDefault;

// "%1 KB" values: bytes / 1024 rounded up.
qint64 KiloBytesUp(qint64 ABytes) { return (ABytes + 1023) / 1024; }
} // namespace

TSyncRunThread::~TSyncRunThread() = default;

// A thread stopped before it started does nothing. Anything RunSync lets escape is caught here, so
// no exception leaves the thread.
void TSyncRunThread::run() {
    if (Terminated())
        return;
    try {
        RunSync();
    } catch (const std::exception& e) {
        SetErrorOnExecute();
        ReportException(e);
    }
}

void TSyncRunThread::Refresh(TRefreshType AType) {
    const QString instanceID = FInst.FID;
    // The handler is checked when the handed-over call runs, not at the time Refresh is called.
    HandOver([this, AType, instanceID] {
        if (FOnRefreshEvent)
            FOnRefreshEvent(AType, instanceID);
    });
}

void TSyncRunThread::ReportRunFailure(const std::exception& e) {
    // HTTP status errors are reported even after a stop. Other errors are dropped once the run is
    // stopped, because a stop disconnects the client and makes pending requests fail.
    if (const auto* protocol = dynamic_cast<const EHttpProtocolError*>(&e)) {
        SetErrorOnExecute();
        SetStatus(QStringLiteral("%1: Fehler: HTTPStatusCode=%2, %3")
                      .arg(FCurrentObjectText)
                      .arg(protocol->ErrorCode())
                      .arg(protocol->Message()),
                  TStatusType::stError, BarLog);
    } else if (!Terminated()) {
        SetErrorOnExecute();
        const auto* ex = dynamic_cast<const Exception*>(&e);
        SetStatus(QStringLiteral("%1: Fehler: %2")
                      .arg(FCurrentObjectText, ex ? ex->Message() : QString::fromLocal8Bit(e.what())),
                  TStatusType::stError, BarLog);
    }
}

void TSyncRunThread::FinishRun(qint64 AElapsedMs, bool ARunOk, const std::function<void()>& AOnSuccess) {
    const QString id = FInst.FID;
    // The milliseconds become a TDateTime day fraction: 90000 ms / 86400000 ≈ 0.00104 day, which
    // is 1:30 min. The KB figures round up, so 1 byte shows as 1 KB and 1025 bytes as 2 KB.
    SetStatus(QStringLiteral("Sync %1 Dauer: %2; Download: %3 Dokumente (%4 KB); Upload: %5 Dokumente (%6 KB)")
                  .arg(id, FormatTimeText(true, TDateTime(double(AElapsedMs) / 86400000.0)))
                  .arg(FStats.DownloadedFiles)
                  .arg(KiloBytesUp(FStats.DownloadedBytes))
                  .arg(FStats.UploadedFiles)
                  .arg(KiloBytesUp(FStats.UploadedBytes)),
              TStatusType::stInfo, BarLog);
    SetStatus(QString(), TStatusType::stInfo, TStatusTargets{TStatusTarget::sltCancelStatusNotification});
    if (FStats.DownloadedFiles > 0)
        SetStatus(QStringLiteral("Neue Sitzungsdaten heruntergeladen"), TStatusType::stInfo,
                  TStatusTargets{TStatusTarget::sltStaticNotification});
    // A stop takes precedence over errors, and the success callback and LASTSYNCSUCCESS follow
    // only when neither applies.
    if (Terminated()) {
        SetStatus(QStringLiteral("Sync %1 wurde abgebrochen.").arg(id), TStatusType::stWarning, BarLog);
    } else if (!ARunOk || ErrorOnExecute()) {
        SetStatus(QStringLiteral("Sync %1: Es sind Fehler aufgetreten!").arg(id), TStatusType::stError, BarLog);
    } else {
        if (AOnSuccess)
            AOnSuccess();
        // Pieces of downloads that a killed run left behind; the objects themselves came again in this run.
        RemoveStalePartFiles(FInstanceDir);
        FDataSQL->SetMetaFieldValue(QStringLiteral("LASTSYNCSUCCESS"), TDateTime::Now());
        SetStatus(QStringLiteral("Sync %1 erfolgreich durchgeführt.").arg(id), TStatusType::stInfo, BarLog);
    }
}
