// Login, logout, lock, the inactivity lock and opening the databases.
#include "uBaseSystem.h"

#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uSupport.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A header written with fewer iterations than headers are written now gets the same KEK under the same
// password with today's iterations; nothing else is re-encrypted. The header is one row of the meta
// table, replaced by one statement: a crash leaves the old header or the new one. Returns a warning when
// the rewrite failed (the old header still opens; the next login tries again).
QString StrengthenGlobalHeader(TDBMeta& AMeta, const TCipherData& ACipher, const QString& APassword) {
    const QString tag = QStringLiteral("GLOBALHEADER");
    try {
        // ChangePassword builds the new header from the cipher the caller has already unlocked, so
        // this may only run after a successful DecryptGlobalHeader with the same password.
        if (TCipherData::HeaderNeedsStrengthening(TCipherData::HexToTBytes(AMeta.GetMetaFieldValue(tag, QString()))))
            AMeta.SetMetaFieldValue(tag, TCipherData::TBytesToHex(ACipher.ChangePassword(APassword)));
        return QString();
    } catch (const std::exception& e) {
        // A message of the program's own Exception type is used as it is; any other std::exception
        // falls back to what(), read in the local 8-bit encoding.
        const auto* ex = dynamic_cast<const Exception*>(&e);
        return QStringLiteral("Die Verschlüsselungsdaten konnten nicht verstärkt werden: %1")
            .arg(ex ? ex->Message() : QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

// Every step that reads or writes the meta database calls this first so that FMetaSQL addresses
// meta.s3db in DataDir(); CreateMetaDatabase tests for the same file name.
void TBaseSystem::PointMetaAtFile() { FMetaSQL->SetDatabaseFilename(DataDir() + QStringLiteral("meta.s3db")); }

// Background work is stopped first, without the immediate flag; that also ends the background
// search and waits for word-list loads before the cipher is used. Any exception while reading or
// decoding the header counts as a wrong password, so callers cannot tell a damaged header from a
// wrong password.
bool TBaseSystem::VerifyPassword(const QString& APassword) {
    StopThreads(false);
    try {
        const QString header = FMetaSQL->GetMetaFieldValue(QStringLiteral("GLOBALHEADER"), QString());
        return FCipher->DecryptGlobalHeader(APassword, TCipherData::HexToTBytes(header));
    } catch (const std::exception&) {
        return false;
    }
}

void TBaseSystem::Login(const QString& APassword) {
    // The state at entry decides which steps run. Unlocking a locked or logged-in session skips
    // the temp clean-up, a Touch ID unlock skips the password, and only a fresh login or the first
    // login after creation or reset checks instances and versions.
    const TAppState startState = FAppState;
    const QString metaPrefix = QStringLiteral("Meta-DB: ");
    // Opening a missing file would create an empty meta database and pretend the set-up was done.
    if (!MetaDatabaseExists())
        throw ELoginError(metaPrefix + CoreTexts::UnsupportedVersion);
    PointMetaAtFile();
    const int metaVersion = FMetaSQL->GetMetaVersion();
    // A version of zero or less is refused. Only a lower version is migrated, and an
    // UpdateDatabase that fails or throws aborts the login.
    if (metaVersion <= 0)
        throw ELoginError(metaPrefix + CoreTexts::UnsupportedVersion);
    if (metaVersion < TDBMeta::CurrentVersion) {
        DoStatus(metaPrefix + QStringLiteral("Update Datenbank [%1] Version %2 auf %3")
                                  .arg(QStringLiteral("0"))
                                  .arg(metaVersion)
                                  .arg(TDBMeta::CurrentVersion));
        bool ok = false;
        try {
            ok = FMetaSQL->UpdateDatabase();
        } catch (const std::exception&) {
            ok = false;
        }
        if (!ok)
            throw ELoginError(metaPrefix + CoreTexts::UpdateFailed);
    } else if (metaVersion > TDBMeta::CurrentVersion) {
        throw ELoginError(metaPrefix + CoreTexts::UnsupportedVersion);
    }

    // Files delivered with the program are refreshed and the temp folder is emptied only when this
    // is not a return from a lock or from a logged-in state.
    if (startState != TAppState::asLoggedIn && startState != TAppState::asLocked) {
        UpdateDeliveredFiles();
        const QString temp = GetTempDir();
        if (!temp.isEmpty() && QFileInfo::exists(temp))
            DeleteFilesInFolder(temp, QStringLiteral("*"), false);
    }

    // UnlockAppByTouchID sets this state only from asLocked, so this branch is skipped only after
    // an earlier login.
    if (startState != TAppState::asUnlockedByTouchID) {
        if (!VerifyPassword(APassword))
            throw ELoginError(CoreTexts::LoginFailed);
        // Strengthening runs only after the password has verified. Its failure is only a warning
        // and does not stop the login.
        const QString warning = StrengthenGlobalHeader(*FMetaSQL, *FCipher, APassword);
        if (!warning.isEmpty())
            DoStatus(warning, TStatusType::stWarning);
    }

    // OpenDatabases creates TDBData objects only while FDBList is empty, so on an unlock the
    // existing objects stay and only the active instance is chosen again.
    OpenDatabases(true);

    if (startState == TAppState::asLoggedOut || startState == TAppState::asDatabaseCreatedOrReset) {
        // A first login with no instance creates one under the default name and makes it active
        // before any version is checked.
        if (FDBList.isEmpty()) {
            const TInstance inst = CreateNewInstance(CoreTexts::FirstInstanceName, QString(), QString(), QString());
            SetActiveInstance(inst);
        }
        // A negative version of the active database creates only that database; otherwise every
        // database in FDBList is checked.
        if (ActiveDB().GetMetaVersion() < 0) {
            CreateInstanceDatabase(FActiveInstance);
        } else {
            for (TDBData* db : std::as_const(FDBList)) {
                const int version = db->GetMetaVersion();
                // Anything newer than this program knows is as unusable as anything too old.
                if (version < 15 || version > TDBData::CurrentVersion)
                    throw ELoginError(CoreTexts::UnsupportedVersion);
                // Example: version 17 with a current version of 19 reports "Version 17 auf 19" and
                // migrates. A failure aborts the whole login, and databases earlier in the list
                // stay migrated.
                if (version < TDBData::CurrentVersion) {
                    DoStatus(QStringLiteral("Update Datenbank [%1] Version %2 auf %3")
                                 .arg(db->InstanceID())
                                 .arg(version)
                                 .arg(TDBData::CurrentVersion));
                    bool ok = false;
                    try {
                        ok = db->UpdateDatabase();
                    } catch (const std::exception&) {
                        ok = false;
                    }
                    if (!ok)
                        throw ELoginError(CoreTexts::UpdateFailed);
                }
            }
        }
        // With no clients the filter covers all clients; otherwise the client stored under
        // LASTCLIENT is restored.
        TClientList clients;
        GetClientList(clients);
        if (clients.isEmpty())
            SetActiveClient(AllClients());
        else
            SetActiveClientByID(FMetaSQL->GetMetaFieldValue(QStringLiteral("LASTCLIENT"), QString()));
    }

    TryDeleteFinishedThreads();
    SetAppState(TAppState::asLoggedIn);
    FMetaSQL->SetMetaFieldValue(QStringLiteral("LASTLOGIN"), FNow());
    DoStatus(QStringLiteral("Angemeldet"));

    // An automatic sync of all instances takes the place of the access check. Otherwise each
    // listed instance is checked; a denied one sets asInstanceAccessDenied, and it is synchronised
    // when background work is allowed.
    if (FLoginStartsBackgroundWork && FSettings.Sync.OnLogin) {
        SynchronizeAllInstances(TSyncRequest::srAutomatic);
    } else {
        TInstanceList list;
        FMetaSQL->GetInstanceList(list);
        for (TInstance& inst : list) {
            CheckInstanceAccess(inst);
            if (inst.FAccessDenied) {
                if (FLoginStartsBackgroundWork)
                    SynchronizeInstance(inst);
                SetAppState(TAppState::asInstanceAccessDenied);
            }
        }
    }
    // The inactivity clock starts at login; CheckLockAppTimeout measures from here.
    ResetLockAppTimeout();
    // Without background work the login ends here: no word lists, word threads, sync timer or
    // update check.
    if (!FLoginStartsBackgroundWork)
        return;
    // The word lists load beside the user's first steps; a search or an index run waits for its list.
    for (TDBData* db : std::as_const(FDBList))
        db->StartWordListLoad();
    // While a sync runs no word threads start here; SyncThreadDone starts one for each instance
    // whose sync succeeded.
    if (!FSyncThreadRunning)
        StartWordThreads();
    ApplySyncTimer();
    CheckForProgramUpdate();
}

// Settings are loaded first. With no instances nothing is opened and the active instance stays
// unchanged. AWithCipher false gives database objects without a cipher, as ResetDatabase uses.
void TBaseSystem::OpenDatabases(bool AWithCipher) {
    LoadGlobalSettings();
    TInstanceList list;
    FMetaSQL->GetInstanceList(list);
    if (list.isEmpty())
        return;
    if (FDBList.isEmpty()) {
        for (const TInstance& inst : std::as_const(list))
            FDBList.append(new TDBData(inst.FID, DataDir(), AWithCipher ? FCipher.get() : nullptr));
    }
    const QString last = FMetaSQL->GetMetaFieldValue(QStringLiteral("LASTINSTANCE"), QString());
    // The active instance is the one stored under LASTINSTANCE, or the first listed when none
    // matches; if an ID appears twice, the last match wins.
    TInstance active = list.first();
    for (const TInstance& inst : std::as_const(list))
        if (inst.FID == last)
            active = inst;
    SetActiveInstance(active);
}

// Only temp files matching file* are removed. The search worker stops and each database drops its
// search data, but the database objects stay in FDBList for the next login.
void TBaseSystem::Logout() {
    TryDeleteFinishedThreads();
    const QString temp = GetTempDir();
    if (!temp.isEmpty())
        DeleteFilesInFolder(temp, QStringLiteral("file*"), false);
    SetAppState(TAppState::asLoggedOut);
    FSearchWorker.Stop();
    for (TDBData* db : std::as_const(FDBList))
        db->DropSearchData();
    DoStatus(QStringLiteral("Nicht angemeldet"));
}

void TBaseSystem::LockApp() {
    // Only a logged-in session, with or without denied instance access, can be locked; any other
    // state is left as it is.
    if (FAppState != TAppState::asLoggedIn && FAppState != TAppState::asInstanceAccessDenied)
        return;
    TryDeleteFinishedThreads();
    SetAppState(TAppState::asLocked);
    FSearchWorker.Stop();
    for (TDBData* db : std::as_const(FDBList))
        db->DropSearchData();
    DoStatus(QStringLiteral("Gesperrt"));
}

void TBaseSystem::UnlockAppByTouchID() {
    // In any other state the call does nothing.
    if (FAppState == TAppState::asLocked)
        SetAppState(TAppState::asUnlockedByTouchID);
}

void TBaseSystem::ResetLockAppTimeout() { FLastLockAppTime = FNow(); }

void TBaseSystem::CheckLockAppTimeout() {
    // The timeout is in minutes. With LockAppTimeout 10 and the last reset at 12:00, the first
    // check after 12:10 locks. LockApp ignores later checks once the session is locked.
    if (FNow() > FLastLockAppTime.AddMinutes(FSettings.LockAppTimeout))
        LockApp();
}
