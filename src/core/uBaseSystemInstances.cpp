// Instances, clients and the access rule of the core.
#include "uBaseSystem.h"

#include "uDatabase.h"
#include "uSupport.h"

#include <QDir>
#include <QFileInfo>

TDBData& TBaseSystem::ActiveDB() {
    // The index must be valid, and the assertion enforces this. Callers that may run without a
    // database use HasActiveDB() first.
    TAVOLIND_ASSERT(FActiveDB >= 0 && FActiveDB < FDBList.size(),
                    QStringLiteral("TBaseSystem.FActiveDB=%1; DBList.Count=%2").arg(FActiveDB).arg(FDBList.size()));
    return *FDBList[FActiveDB];
}

bool TBaseSystem::HasActiveDB() const { return FActiveDB >= 0 && FActiveDB < FDBList.size(); }

// A linear search by instance ID. It returns -1 when the instance has no loaded database.
int TBaseSystem::IndexOfDB(const QString& AInstanceID) const {
    for (int i = 0; i < FDBList.size(); ++i)
        if (FDBList[i]->InstanceID() == AInstanceID)
            return i;
    return -1;
}

TDBData* TBaseSystem::DBOfInstance(const QString& AInstanceID) {
    const int i = IndexOfDB(AInstanceID);
    return i < 0 ? nullptr : FDBList[i];
}

// Throws EBaseSystem instead of returning null, so callers can use the reference directly.
TDBData& TBaseSystem::RequireDB(const TInstance& AInst) {
    TDBData* db = DBOfInstance(AInst.FID);
    if (!db)
        throw EBaseSystem(QStringLiteral("Instanz %1 nicht gefunden.").arg(AInst.FID));
    return *db;
}

// The pseudo-client meaning "all clients" has an empty ID. GetClientById maps both an empty ID and
// "-1" to it.
TClient TBaseSystem::AllClients() const { return TClient::Create(QString(), CoreTexts::AllClientsName); }

TInstance TBaseSystem::CreateNewInstance(const QString& AName, const QString& ARISURL, const QString& ARISUsername,
                                         const QString& ARISPassword) {
    // The ID comes from the meta database. The instance is saved there before its own database is
    // created.
    TInstance inst = TInstance::Create(FMetaSQL->GetNextInstanceID(), AName, ARISURL, ARISUsername, ARISPassword, true);
    SaveInstance(inst);
    CreateInstanceDatabase(inst);
    return inst;
}

void TBaseSystem::SaveInstance(const TInstance& AInst) {
    // Threads are stopped before the meta write. For the active instance, the stored copy is
    // replaced, but its computed FAccessDenied is kept rather than taken from AInst.
    StopThreads(false);
    FMetaSQL->SaveInstance(AInst);
    if (AInst.FID == FActiveInstance.FID) {
        const bool denied = FActiveInstance.FAccessDenied;
        FActiveInstance = AInst;
        FActiveInstance.FAccessDenied = denied;
    }
}

void TBaseSystem::CreateInstanceDatabase(const TInstance& AInst) {
    // DeleteInstance first clears any earlier database, files and meta entry, and SaveInstance
    // then writes the meta entry again. Creating therefore also resets an existing instance.
    DeleteInstance(AInst);
    SaveInstance(AInst);
    const int stale = IndexOfDB(AInst.FID);
    if (stale >= 0)
        delete FDBList.takeAt(stale);
    // The unique_ptr owns the database until it is appended, so an exception from CreateTables
    // frees it. After release(), FDBList owns it, and the list entries are freed with delete on
    // takeAt.
    auto db = std::make_unique<TDBData>(AInst.FID, DataDir(), FCipher.get());
    db->CreateTables();
    const QString dir = db->GetInstanceDir();
    FDBList.append(db.release());
    // The folder is created after the database is appended. A failure throws with the new database
    // already in the list.
    if (!QDir().mkpath(dir))
        throw EInOutError(QStringLiteral("Das Verzeichnis \"%1\" konnte nicht angelegt werden.").arg(dir));
    // A recreated active instance keeps being the active one.
    if (FActiveDB == -1 || AInst.FID == FActiveInstance.FID)
        FActiveDB = FDBList.size() - 1;
}

void TBaseSystem::DeleteInstance(const TInstance& AInst) {
    StopThreads(false);
    const int index = IndexOfDB(AInst.FID);
    if (index >= 0) {
        DeleteFilesInFolder(FDBList[index]->GetInstanceDir(), QStringLiteral("*"), true);
        delete FDBList.takeAt(index);
        // When the removed index is at or below the active one, the active index falls to the last
        // entry. For example, with three databases, active 2 and index 0 removed, it becomes 1.
        // With the list empty it becomes -1.
        if (FActiveDB >= index)
            FActiveDB = FDBList.size() - 1;
    }
    // The database file name is DataDir() + instance ID + ".s3db".
    const QString file = DataDir() + AInst.FID + QStringLiteral(".s3db");
    if (QFileInfo::exists(file))
        WipeAndDeleteFile(file);
    // SQLite's side files of a write-ahead log belong to the database.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(file + QLatin1String(suffix)))
            WipeAndDeleteFile(file + QLatin1String(suffix));
    FMetaSQL->DeleteInstance(AInst);
}

void TBaseSystem::DeleteInstanceExceptLastOne(const TInstance& AInst) {
    // Refused when fewer than two databases are loaded.
    if (FDBList.size() < 2)
        throw EBaseSystem(CoreTexts::LastInstance);
    const bool wasActive = AInst.FID == FActiveInstance.FID;
    DeleteInstance(AInst);
    // FActiveInstance is cleared first, so SetActiveInstance skips saving settings. The last
    // remaining database, chosen by DeleteInstance, becomes the active instance.
    if (wasActive && HasActiveDB()) {
        FActiveInstance = TInstance(); // its filter settings went with its database
        SetActiveInstance(FMetaSQL->GetInstanceById(ActiveDB().InstanceID()));
    }
}

void TBaseSystem::DeleteInstanceDataWithoutUserData(const TInstance& AInst) {
    StopThreads(false);
    TDBData& db = RequireDB(AInst);
    // The logo change date is reset to the same value that GetInstanceLastSyncDate uses as its
    // default.
    db.SetMetaFieldValue(QStringLiteral("LASTLOGOCHANGEDATE"), QStringLiteral("1900-01-01"));
    db.DeleteAllDataWithoutUserData();
    if (ReadInstanceKind(db) == TInstanceKind::ikOParl)
        ForgetOParlChanges(db); // the next run reads everything again
    const QDir dir(db.GetInstanceDir());
    // Only subfolders whose names start with "c" are emptied; everything else in the instance
    // folder stays.
    for (const QString& sub : dir.entryList({QStringLiteral("c*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        DeleteFilesInFolder(dir.filePath(sub) + u'/', QStringLiteral("*"), true);
}

void TBaseSystem::ForceResync(const TInstance& AInst) {
    StopThreads(false);
    TDBData& db = RequireDB(AInst);
    db.ForceResync();
    if (ReadInstanceKind(db) == TInstanceKind::ikOParl)
        ForgetOParlChanges(db);
}

QString TBaseSystem::GetActiveInstanceDir() {
    TDBData& db = ActiveDB();
    // Asserts that the active database belongs to FActiveInstance before its folder is returned.
    TAVOLIND_ASSERT(db.InstanceID() == FActiveInstance.FID, "TBaseSystem.GetActiveInstanceDir: falsche Instanz");
    return db.GetInstanceDir();
}

TInstance TBaseSystem::GetInstanceById(const QString& AID) { return FMetaSQL->GetInstanceById(AID); }

void TBaseSystem::GetInstanceList(TInstanceList& AList) { FMetaSQL->GetInstanceList(AList); }

QString TBaseSystem::GetNextInstanceID() { return FMetaSQL->GetNextInstanceID(); }

TDateTime TBaseSystem::GetInstanceLastSyncDate(const TInstance& AInst) {
    return RequireDB(AInst).GetMetaFieldValueAsDateTime(QStringLiteral("LASTSYNC"), QStringLiteral("1900-01-01"));
}

int TBaseSystem::GetInstanceSessionTimeout(const TInstance& AInst) {
    return RequireDB(AInst).GetMetaFieldValueAsInt(QStringLiteral("SESSIONTIMEOUT"), 60);
}

bool TBaseSystem::GetInstanceIndexComplete(const TInstance& AInst) {
    // The index counts as complete only when INDEXSTATE is exactly 2. A missing value reads as 0.
    return RequireDB(AInst).GetMetaFieldValueAsInt(QStringLiteral("INDEXSTATE"), 0) == 2;
}

QString TBaseSystem::GetInstanceUserID(const TInstance& AInst) {
    return RequireDB(AInst).GetMetaFieldValueDecrypted(QStringLiteral("USERID"), QString());
}

void TBaseSystem::CheckInstanceAccess(TInstance& AInst) {
    const TDateTime lastSync = GetInstanceLastSyncDate(AInst);
    const int timeout = GetInstanceSessionTimeout(AInst);
    // Access is denied once the current time passes the last sync plus the timeout in days
    // (default 60). A last sync of 1950 or earlier, such as the default 1900-01-01 for a
    // never-synced instance, never denies. For example, with a timeout of 60, access is denied
    // 1440 hours after the last sync.
    AInst.FAccessDenied = FNow() > lastSync.AddHours(timeout * 24.0) && lastSync > TDateTime::EncodeDate(1950, 1, 1);
}

void TBaseSystem::SetActiveInstance(const TInstance& AInst) {
    // The previous instance's settings are saved before switching, but only if one was active and
    // its database index is valid.
    if (!FActiveInstance.FID.isEmpty() && HasActiveDB())
        SaveInstanceSettings();
    FActiveInstance = AInst;
    // The index is -1 when the instance has no loaded database.
    FActiveDB = IndexOfDB(AInst.FID);
    FMetaSQL->SetMetaFieldValue(QStringLiteral("LASTINSTANCE"), AInst.FID);
    CheckInstanceAccess(FActiveInstance);
    // Every switch resets the client to "all clients", and the new instance's settings are loaded
    // last.
    SetActiveClientByID(QStringLiteral("-1"));
    LoadInstanceSettings();
}

void TBaseSystem::SetActiveClient(const TClient& AClient) {
    FActiveClient = AClient;
    FMetaSQL->SetMetaFieldValue(QStringLiteral("LASTCLIENT"), AClient.FID);
}

void TBaseSystem::SetActiveClientByID(const QString& AClientID) { SetActiveClient(GetClientById(AClientID)); }

TClient TBaseSystem::GetClientById(const QString& AID) {
    // An empty ID or "-1" means all clients, and a failed lookup falls back to all clients as
    // well.
    if (AID.isEmpty() || AID == QStringLiteral("-1"))
        return AllClients();
    try {
        return ActiveDB().GetClientById(AID);
    } catch (const std::exception&) {
        return AllClients();
    }
}

void TBaseSystem::GetClientList(TClientList& AList) {
    AList.clear();
    // The list stays empty when no instance database is loaded.
    if (HasActiveDB())
        ActiveDB().GetClientList(AList);
}

void TBaseSystem::GetCustomTabNames(QString& AUnreadItems, QString& AMeetings, QString& ADocuments) {
    TDBData& db = ActiveDB();
    // The second argument is the default, so the standard caption is used when the instance
    // defines no custom tab name.
    AUnreadItems = db.GetMetaFieldValue(QStringLiteral("NAVITEMUNREADITEMS"), Texts::UngeleseneEintraege);
    AMeetings = db.GetMetaFieldValue(QStringLiteral("NAVITEMMEETINGS"), Texts::Sitzungen);
    ADocuments = db.GetMetaFieldValue(QStringLiteral("NAVITEMDOCUMENTS"), Texts::WebDokumente);
}
