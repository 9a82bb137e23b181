// Construction, destruction, folders, settings, state and event distribution of the core.
#include "uBaseSystem.h"

#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uShippedFiles.h"
#include "uSupport.h"
#include "uBaseThread.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr int CipherStreamBlockSize = 1048576;
// The single core made by CreateBaseSystem and cleared by FreeBaseSystem; RunSyncTask falls back
// to the application object while it is null.
TBaseSystem* GBaseSystem = nullptr;

QString WithSlash(const QString& ADir) { return ADir.endsWith(u'/') ? ADir : ADir + u'/'; }
} // namespace

// FCipher is declared before FMetaSQL, so it exists when the meta database receives its pointer.
// An empty ABaseDir stays empty, which later makes DataDir and the start-up copy use
// GetLocalDataDir. FNow defaults to the real clock, and SetClock replaces it.
TBaseSystem::TBaseSystem(const QString& ABaseDir)
    : FCipher(std::make_unique<TCipherData>(CipherStreamBlockSize)), FMetaSQL(std::make_unique<TDBMeta>(FCipher.get())),
      FBaseDir(ABaseDir.isEmpty() ? QString() : WithSlash(ABaseDir)),
      FProgramDir(GetShippedFilesDir(QCoreApplication::applicationDirPath())), FFactories(TThreadFactories::Default()),
      FNow(&TDateTime::Now) {
    // A repeating timer that stays stopped until ApplySyncTimer arms it; each tick runs
    // SyncTimerTick.
    FSyncTimer.setSingleShot(false);
    connect(&FSyncTimer, &QTimer::timeout, this, [this] { SyncTimerTick(); });
    FSyncTimer.stop();
}

TBaseSystem::~TBaseSystem() {
    // The order matters: the timer stops and thread events are disabled before the threads stop.
    // Threads are freed before the databases and cipher they were handed, and the meta database
    // goes before the cipher it points to.
    FSyncTimer.stop();
    FDisableThreadEvents = true;
    StopThreads(true);
    delete FUpdateThread;
    qDeleteAll(FSyncThreadList);
    qDeleteAll(FWordThreadList);
    FMetaSQL.reset();
    qDeleteAll(FDBList);
    FDBList.clear();
    FCipher.reset();
    // Decrypted working copies must not outlive the program.
    const QString temp = GetTempDir();
    if (!temp.isEmpty())
        DeleteFilesInFolder(temp, QStringLiteral("*"), true);
}

QString TBaseSystem::DataDir() {
    // Computed once and cached; with base "/srv/t" the result is "/srv/t/data/". An empty base (no
    // absolute XDG_DATA_HOME or HOME) leaves it empty and fails the assertion.
    if (FDataDir.isEmpty()) {
        const QString base = FBaseDir.isEmpty() ? GetLocalDataDir() : FBaseDir;
        if (!base.isEmpty())
            FDataDir = WithSlash(base) + QStringLiteral("data/");
    }
    TAVOLIND_ASSERT(!FDataDir.isEmpty(), "TBaseSystem.GetDataDir darf keinen leeren String zurückliefern.");
    return FDataDir;
}

bool TBaseSystem::MetaDatabaseExists() {
    // The base is checked first so that a missing one gives false instead of DataDir's assertion
    // failure.
    const QString base = FBaseDir.isEmpty() ? GetLocalDataDir() : FBaseDir;
    if (base.isEmpty())
        return false;
    return QFileInfo::exists(DataDir() + QStringLiteral("meta.s3db"));
}

void TBaseSystem::SetProgramDir(const QString& ADir) { FProgramDir = WithSlash(ADir); }

void TBaseSystem::SetThreadFactories(TThreadFactories AFactories) {
    // Factories can only be swapped while no synchronisation, word-index or update thread exists.
    TAVOLIND_ASSERT(FSyncThreadList.isEmpty() && FWordThreadList.isEmpty() && !FUpdateThread,
                    "TBaseSystem.SetThreadFactories: es existieren bereits Threads.");
    FFactories = std::move(AFactories);
}

void TBaseSystem::SetAppState(TAppState AState) {
    // The state is stored before the receiver runs, so the receiver reads the new value through
    // AppState.
    FAppState = AState;
    if (FOnAppStateChangeEvent)
        FOnAppStateChangeEvent();
}

void TBaseSystem::DoStatus(const QString& AMessage, TStatusType AStatusType, TStatusTargets ALogTo) {
    // Without a receiver, status messages are dropped.
    if (FOnStatusEvent)
        FOnStatusEvent(AMessage, AStatusType, ALogTo);
}

void TBaseSystem::DoRefresh(TRefreshType ARefreshType, const QString& AInstanceID) {
    // An instance-list refresh re-reads the active instance's state. A denied instance is loaded
    // again from the meta database and, if CheckInstanceAccess now allows it, becomes active again
    // with an extra rtAll refresh. Otherwise the active client is re-read by its ID so changes to
    // it show. The requested event is forwarded last in every case.
    if (ARefreshType == TRefreshType::rtInstanceList && HasActiveDB()) {
        if (FActiveInstance.FAccessDenied) {
            TInstance inst = FMetaSQL->GetInstanceById(FActiveInstance.FID);
            CheckInstanceAccess(inst);
            if (!inst.FAccessDenied) {
                SetActiveInstance(inst);
                if (FOnRefreshEvent)
                    FOnRefreshEvent(TRefreshType::rtAll, inst.FID);
            }
        } else {
            SetActiveClient(GetClientById(FActiveClient.FID));
        }
    }
    if (FOnRefreshEvent)
        FOnRefreshEvent(ARefreshType, AInstanceID);
}

// ---- settings ----

void TBaseSystem::LoadGlobalSettings() {
    namespace K = SettingsKeys;
    TDBMeta& m = *FMetaSQL;
    // Both bounds of every date range default to today's date as setting text; the last argument
    // of each read is its default.
    const QString today = TodayAsSettingText(FNow());
    // One reader for the meetings and documents synchronisation ranges, which differ only in their
    // keys; the defaults are 12 months back, 3 ahead, with relative ranges on.
    auto range = [&](TDateRangeSettings& r, const QString& past, const QString& future, const QString& from,
                     const QString& to, const QString& relative) {
        r.MonthsPast = m.GetMetaFieldValueAsInt(past, 12);
        r.MonthsFuture = m.GetMetaFieldValueAsInt(future, 3);
        r.DtFrom = m.GetMetaFieldValueAsDateTime(from, today);
        r.DtUntil = m.GetMetaFieldValueAsDateTime(to, today);
        r.ByRelativeTimerange = m.GetMetaFieldValueAsBool(relative, true);
    };
    range(FSettings.Sync.MeetingsDateRange, K::SyncMeetingsMonthsPast, K::SyncMeetingsMonthsFuture, K::SyncMeetingsFrom,
          K::SyncMeetingsTo, K::SyncMeetingsByRelativeTimerange);
    range(FSettings.Sync.DocsDateRange, K::SyncDocsMonthsPast, K::SyncDocsMonthsFuture, K::SyncDocsFrom, K::SyncDocsTo,
          K::SyncDocsByRelativeTimerange);
    FSettings.ShowMeetingsDaysPast = m.GetMetaFieldValueAsInt(K::ShowMeetingsDaysPast, 14);
    FSettings.ShowMeetingsDaysFuture = m.GetMetaFieldValueAsInt(K::ShowMeetingsDaysFuture, 14);
    FSettings.Sync.WithoutWifi = m.GetMetaFieldValueAsBool(K::SyncWithoutWifi, true);
    FSettings.Sync.OnLogin = m.GetMetaFieldValueAsBool(K::SyncOnLogin, true);
    FSettings.Sync.IntervalEnabled = m.GetMetaFieldValueAsBool(K::SyncIntervalEnabled, true);
    FSettings.Sync.Interval = m.GetMetaFieldValueAsInt(K::SyncInterval, 60);
    // Clamped into 1..MaxParallelTransfers, so a stored 0 reads as 1.
    FSettings.Sync.ParallelTransfers =
        std::clamp(m.GetMetaFieldValueAsInt(K::SyncParallelTransfers, 4), 1, TSyncSettings::MaxParallelTransfers);
    FSettings.LockAppTimeout = m.GetMetaFieldValueAsInt(K::LockAppTimeout, 10);
    FSettings.ShowSynchronizedBackground = m.GetMetaFieldValueAsBool(K::ShowSynchronizedBackground, true);
    FSettings.UseTouchID = m.GetMetaFieldValueAsBool(K::UseTouchID, false);
    FSettings.LastBrowsingDir = m.GetMetaFieldValue(K::LastBrowsingDir, QString());
    FSettings.Proxy.Enabled = m.GetMetaFieldValueAsBool(K::ProxyEnabled, false);
    FSettings.Proxy.Port = m.GetMetaFieldValueAsInt(K::ProxyPort, 0);
    FSettings.Proxy.URL = m.GetMetaFieldValue(K::ProxyURL, QString());
    // Proxy credentials are decrypted on reading, matching the encrypted writes in
    // SaveGlobalSettings.
    FSettings.Proxy.Username = m.GetMetaFieldValueDecrypted(K::ProxyUsername, QString());
    FSettings.Proxy.Password = m.GetMetaFieldValueDecrypted(K::ProxyPassword, QString());
    // The filter settings come from the active instance's own database, not from the meta
    // database.
    LoadInstanceSettings();
}

void TBaseSystem::LoadInstanceSettings() {
    // Without an active instance the filter settings keep their previous values.
    if (!HasActiveDB())
        return;
    namespace K = SettingsKeys;
    TDBData& d = ActiveDB();
    const QString today = TodayAsSettingText(FNow());
    TFilterSettings& f = FSettings.Filter;
    f.MeetingsDateRange.MonthsPast = d.GetMetaFieldValueAsInt(K::FilterMeetingsMonthsPast, 12);
    f.MeetingsDateRange.MonthsFuture = d.GetMetaFieldValueAsInt(K::FilterMeetingsMonthsFuture, 3);
    f.MeetingsDateRange.DtFrom = d.GetMetaFieldValueAsDateTime(K::FilterMeetingsFrom, today);
    f.MeetingsDateRange.DtUntil = d.GetMetaFieldValueAsDateTime(K::FilterMeetingsTo, today);
    f.MeetingsDateRange.ByRelativeTimerange = d.GetMetaFieldValueAsBool(K::FilterMeetingsByRelativeTimerange, true);
    f.FilterByMeetingDate = d.GetMetaFieldValueAsBool(K::FilterMeetingsByDate, false);
    f.FilterByCommitteeID = d.GetMetaFieldValueAsBool(K::FilterMeetingsByCommitteeID, false);
    f.HideMeetingsWithoutContent = d.GetMetaFieldValueAsBool(K::FilterHideMeetingsWithoutContent, false);
    f.CommitteeIDList = d.GetMetaFieldValue(K::FilterMeetingsCommitteeIDList, QStringLiteral("[Alle]"));
    // The meeting state and the global ID mode are stored as ordinals and converted back here.
    f.MeetingState = MeetingStateFromOrdinal(d.GetMetaFieldValueAsInt(K::FilterMeetingsMeetingState, 3));
    FSettings.GlobalIDMode = GlobalIDModeFromOrdinal(d.GetMetaFieldValueAsInt(K::GlobalIDMode, 0));
    FSettings.GlobalIDModeHeader = d.GetMetaFieldValue(K::GlobalIDModeHeader, QString());
}

void TBaseSystem::SaveGlobalSettings() {
    namespace K = SettingsKeys;
    TDBMeta& m = *FMetaSQL;
    auto range = [&](const TDateRangeSettings& r, const QString& past, const QString& future, const QString& from,
                     const QString& to, const QString& relative) {
        m.SetMetaFieldValue(past, r.MonthsPast);
        m.SetMetaFieldValue(future, r.MonthsFuture);
        m.SetMetaFieldValue(from, r.DtFrom);
        m.SetMetaFieldValue(to, r.DtUntil);
        m.SetMetaFieldValue(relative, r.ByRelativeTimerange);
    };
    range(FSettings.Sync.MeetingsDateRange, K::SyncMeetingsMonthsPast, K::SyncMeetingsMonthsFuture, K::SyncMeetingsFrom,
          K::SyncMeetingsTo, K::SyncMeetingsByRelativeTimerange);
    range(FSettings.Sync.DocsDateRange, K::SyncDocsMonthsPast, K::SyncDocsMonthsFuture, K::SyncDocsFrom, K::SyncDocsTo,
          K::SyncDocsByRelativeTimerange);
    m.SetMetaFieldValue(K::ShowMeetingsDaysPast, FSettings.ShowMeetingsDaysPast);
    m.SetMetaFieldValue(K::ShowMeetingsDaysFuture, FSettings.ShowMeetingsDaysFuture);
    m.SetMetaFieldValue(K::SyncWithoutWifi, FSettings.Sync.WithoutWifi);
    m.SetMetaFieldValue(K::SyncOnLogin, FSettings.Sync.OnLogin);
    m.SetMetaFieldValue(K::SyncIntervalEnabled, FSettings.Sync.IntervalEnabled);
    m.SetMetaFieldValue(K::SyncInterval, FSettings.Sync.Interval);
    m.SetMetaFieldValue(K::SyncParallelTransfers, FSettings.Sync.ParallelTransfers);
    m.SetMetaFieldValue(K::LockAppTimeout, FSettings.LockAppTimeout);
    m.SetMetaFieldValue(K::ShowSynchronizedBackground, FSettings.ShowSynchronizedBackground);
    m.SetMetaFieldValue(K::UseTouchID, FSettings.UseTouchID);
    m.SetMetaFieldValue(K::LastBrowsingDir, FSettings.LastBrowsingDir);
    m.SetMetaFieldValue(K::ProxyEnabled, FSettings.Proxy.Enabled);
    m.SetMetaFieldValue(K::ProxyPort, FSettings.Proxy.Port);
    m.SetMetaFieldValue(K::ProxyURL, FSettings.Proxy.URL);
    m.SetMetaFieldValueEncrypted(K::ProxyUsername, FSettings.Proxy.Username);
    m.SetMetaFieldValueEncrypted(K::ProxyPassword, FSettings.Proxy.Password);
    SaveInstanceSettings();
    // Re-arms the synchronisation timer so that a changed interval or switch takes effect at once.
    ApplySyncTimer();
}

void TBaseSystem::SaveInstanceSettings() {
    // Nothing is written without an active instance, since the filter is stored per instance.
    if (FActiveDB == -1)
        return;
    namespace K = SettingsKeys;
    TDBData& d = ActiveDB();
    const TFilterSettings& f = FSettings.Filter;
    d.SetMetaFieldValue(K::FilterMeetingsMonthsPast, f.MeetingsDateRange.MonthsPast);
    d.SetMetaFieldValue(K::FilterMeetingsMonthsFuture, f.MeetingsDateRange.MonthsFuture);
    d.SetMetaFieldValue(K::FilterMeetingsFrom, f.MeetingsDateRange.DtFrom);
    d.SetMetaFieldValue(K::FilterMeetingsTo, f.MeetingsDateRange.DtUntil);
    d.SetMetaFieldValue(K::FilterMeetingsByRelativeTimerange, f.MeetingsDateRange.ByRelativeTimerange);
    d.SetMetaFieldValue(K::FilterMeetingsByDate, f.FilterByMeetingDate);
    d.SetMetaFieldValue(K::FilterMeetingsByCommitteeID, f.FilterByCommitteeID);
    d.SetMetaFieldValue(K::FilterMeetingsCommitteeIDList, f.CommitteeIDList);
    d.SetMetaFieldValue(K::FilterMeetingsMeetingState, static_cast<int>(f.MeetingState));
    d.SetMetaFieldValue(K::FilterHideMeetingsWithoutContent, f.HideMeetingsWithoutContent);
}

TDateTime TBaseSystem::GetLastUpdateCheckTime() {
    // A check that was never recorded reads as 1900-01-01, so it appears long past.
    return FMetaSQL->GetMetaFieldValueAsDateTime(QStringLiteral("LASTUPDATECHECK"), QStringLiteral("1900-01-01"));
}

// The shipped "StartUp" tree goes into the user's application-data folder (the base folder) whenever the
// program version changed since the last copy.
void TBaseSystem::UpdateDeliveredFiles() {
    const QString version = QStringLiteral(TAVOLIND_VERSION_TEXT);
    // The copy runs once per program version. The version is recorded only after every file has
    // been copied, so a failed copy is tried again on the next call.
    if (FMetaSQL->GetMetaFieldValue(QStringLiteral("STARTUPFILEVERSION"), QString()) == version)
        return;
    DoStatus(QStringLiteral("Aktualisiere ausgelieferte Dateien"), TStatusType::stDebug);
    const QString source = FProgramDir + QStringLiteral("StartUp");
    const QString target = WithSlash(FBaseDir.isEmpty() ? GetLocalDataDir() : FBaseDir);
    // A missing StartUp folder copies nothing but still records the version.
    if (QFileInfo(source).isDir()) {
        // Walks all files below StartUp, hidden ones included, keeping their relative paths under
        // the target.
        QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString dest = target + QDir(source).relativeFilePath(file);
            QDir().mkpath(QFileInfo(dest).absolutePath());
            // QFile::copy does not overwrite, so the old copy is removed first.
            QFile::remove(dest);
            if (!QFile::copy(file, dest))
                throw EInOutError(QStringLiteral("Datei \"%1\" konnte nicht kopiert werden.").arg(dest));
        }
    }
    FMetaSQL->SetMetaFieldValue(QStringLiteral("STARTUPFILEVERSION"), version);
}

// ---- the global core ----

TBaseSystem& CreateBaseSystem(TNotifyEvent AOnAppStateChange, TRefreshEvent AOnRefresh, TStatusEvent AOnStatus,
                              const QString& ABaseDir) {
    TAVOLIND_ASSERT(!GBaseSystem, "TBaseSystem existiert bereits.");
    GBaseSystem = new TBaseSystem(ABaseDir);
    GBaseSystem->SetOnAppStateChangeEvent(std::move(AOnAppStateChange));
    GBaseSystem->SetOnRefreshEvent(std::move(AOnRefresh));
    GBaseSystem->SetOnStatusEvent(std::move(AOnStatus));
    return *GBaseSystem;
}

TBaseSystem& BaseSystem() {
    TAVOLIND_ASSERT(GBaseSystem, "TBaseSystem wurde noch nicht erzeugt.");
    return *GBaseSystem;
}

void FreeBaseSystem() {
    // Deleting runs the destructor's shutdown and temporary-folder cleanup; the pointer is cleared
    // so that BaseSystem asserts again and a new core may be created.
    delete GBaseSystem;
    GBaseSystem = nullptr;
}

void RunSyncTask(std::function<void()> AProc) {
    // Qt::QueuedConnection posts AProc to the receiver's thread, so it runs after the current
    // handler returns, even when called from that thread.
    QObject* receiver = GBaseSystem ? static_cast<QObject*>(GBaseSystem) : QCoreApplication::instance();
    QMetaObject::invokeMethod(receiver, std::move(AProc), Qt::QueuedConnection);
}
