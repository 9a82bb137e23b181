// The run of one OParl synchronisation: body, directory, meetings; summary and closing message as for
// RIS instances, so that the status log and the command line read the same.

#include "uOParlSyncThread.h"

#include "uDatabase.h"
#include "uInstanceKind.h"
#include "uOParlIdMap.h"
#include "uSettings.h"
#include "uSupport.h"

#include <QElapsedTimer>

namespace {
const TStatusTargets BarLog = StatusTargetsDefault;
} // namespace

// Instance record and database must belong together, else the run would write one instance's
// objects into another's database.
TOParlSyncThread::TOParlSyncThread(const TInstance& AInst, TDBData* ADataSQL, const TSettings& ASettings,
                                   TCipherData* ACipher, QObject* AParent)
    : TSyncRunThread(AInst, ADataSQL, ASettings, ACipher, AParent) {
    TAVOLIND_ASSERT(FInst.FID == FDataSQL->InstanceID(),
                    QStringLiteral("TOParlSyncThread: FInst.ID <> FDataSQL.InstanceID: %1<>%2")
                        .arg(FInst.FID, FDataSQL->InstanceID()));
}

// Stops with status messages silenced and waits for run() to return, so the client and pool are
// not freed while the run thread still uses them.
TOParlSyncThread::~TOParlSyncThread() {
    StopThread(true);
    WaitFor();
}

// The base stop goes first so Terminated() is already true when blocked requests return. Client
// and pool are created and released by the run thread under the same lock, so either may be null
// here.
void TOParlSyncThread::StopThread(bool AStopStatusMessages) {
    TSyncRunThread::StopThread(AStopStatusMessages);
    std::lock_guard lock(FClientLock);
    if (FClient)
        FClient->Disconnect();
    if (FTransfers)
        FTransfers->Abort();
}

void TOParlSyncThread::Warn(const QString& AMessage) { SetStatus(AMessage, TStatusType::stWarning, BarLog); }

// Without FSince only the limit is added; with it, modified_since comes first and then the limit.
QString TOParlSyncThread::ListUrl(const QString& AListUrl) const {
    QString url = AListUrl;
    if (!FSince.isEmpty())
        url = OParl::WithParameter(url, QStringLiteral("modified_since"), FSince);
    return OParl::WithParameter(url, QStringLiteral("limit"), QString::number(TOParlClient::PageLimit));
}

// An empty URL means the body offers no such list, and it is skipped without a warning. FClient
// must be set, which RunSync does before any Sync step. Paging stops once the thread is stopped or
// AEach returns false, and AEach is not called after a stop. FPagesSeen is shared by every list of
// the run.
void TOParlSyncThread::ReadList(const QString& AListUrl, const std::function<bool(const QJsonObject&)>& AEach) {
    if (AListUrl.isEmpty())
        return;
    FClient->ReadList(
        ListUrl(AListUrl), FPagesSeen, [&](const QJsonObject& AObject) { return !Terminated() && AEach(AObject); },
        [this](const QString& AWarning) { Warn(QStringLiteral("Sync %1: %2").arg(FInst.FID, AWarning)); });
}

void TOParlSyncThread::RunSync() {
    QElapsedTimer elapsed;
    elapsed.start();
    const QString id = FInst.FID;
    // Taken before any request, so changes the server makes while this run is going on fall inside
    // the next run's window.
    const TDateTime runStart = TDateTime::Now();
    bool ok = false;
    // Prefix of the error lines that ReportRunFailure writes.
    FCurrentObjectText = QStringLiteral("Sync %1").arg(id);
    try {
        const QString bodyUrl = ReadOParlBody(*FDataSQL);
        // Without a chosen body the run fails before contacting the server.
        if (bodyUrl.isEmpty())
            throw Exception(QStringLiteral("Für diese OParl-Instanz ist keine Körperschaft gewählt."));
        {
            // Built outside the lock so StopThread does not wait on construction.
            auto client = std::make_unique<TOParlClient>(FInst.FRISURL, FSettings->Proxy, *FCipher, FRestOptions);
            std::lock_guard lock(FClientLock);
            FClient = std::move(client);
        }
        // A stop that came before FClient existed had nothing to disconnect; this catches it.
        if (Terminated())
            throw Exception(QStringLiteral("abgebrochen"));
        const TDateTime from = FSettings->Sync.MeetingsDateRange.CalculateFrom();
        const TDateTime until = FSettings->Sync.MeetingsDateRange.CalculateUntil();
        // The body is read before anything is stored: a server that does not speak OParl changes nothing.
        FBody = FClient->GetObject(bodyUrl, QStringLiteral("Body"));
        if (OParl::IsDeleted(FBody))
            throw EOParlError(QStringLiteral("Die Körperschaft %1 wurde auf dem Server gelöscht.").arg(bodyUrl));
        FIds = std::make_unique<TOParlIdMap>(*FDataSQL);
        FClientID = FIds->LocalID(bodyUrl);
        const QString since = ReadOParlChangesSince(*FDataSQL);
        // The margin is subtracted and milliseconds are dropped: a stored start of 10:00:00.000Z
        // becomes 09:00:00Z.
        if (!since.isEmpty())
            FSince = DateTimeToISO8601UTC(ISO8601ToLocalDateTime(since).AddMinutes(-ChangeMarginMinutes))
                         .replace(QStringLiteral(".000Z"), QStringLiteral("Z"));
        SetStatus(QStringLiteral("Sync %1 gestartet: %2 (OParl), Sitzung %3-%4%5")
                      .arg(id, FInst.FRISURL, FormatDateText(from), FormatDateText(until),
                           FSince.isEmpty() ? QString() : QStringLiteral(", Änderungen seit %1").arg(FSince)),
                  TStatusType::stInfo, BarLog);
        // Written at the start whether or not the run succeeds.
        FDataSQL->SetMetaFieldValue(QStringLiteral("LASTSYNC"), TDateTime::Now());
        SetStatus(QStringLiteral("Synchronisierung wird durchgeführt"), TStatusType::stInfo,
                  TStatusTargets{TStatusTarget::sltStatusNotification});
        OpenTransfers();
        TClient body;
        body.FID = FClientID;
        body.FName = OParl::Text(FBody, "name");
        FDataSQL->SaveClient(body);
        // Each step runs only if the earlier ones returned true. SyncChangedPapers relies on
        // FMeetingsStored from SyncMeetings to skip meetings already stored in this run. Even when
        // every step succeeds, a stop still counts as failure.
        ok = SyncOrganizations() && SyncPersons() && SyncMeetings(from, until) && SyncChangedPapers(from, until) &&
             !Terminated();
    } catch (const std::exception& e) {
        // Caught here so the cleanup below runs on every path.
        ReportRunFailure(e);
    }
    CloseTransfers();
    {
        // Reset under the lock so StopThread never touches a freed client.
        std::lock_guard lock(FClientLock);
        FClient.reset();
    }
    // A step that returned false without throwing is marked failed here; stopped runs are not.
    if (!ok && !Terminated())
        SetErrorOnExecute();
    // The next run asks for what changed since this one started.
    FinishRun(elapsed.elapsed(), ok, [&] { WriteOParlChangesSince(*FDataSQL, DateTimeToISO8601UTC(runStart)); });
}
