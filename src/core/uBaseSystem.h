#pragma once
// TBaseSystem: the application core. It owns the meta database, one data access object per instance, the
// cipher, the settings and every background thread, runs the login, lock and logout, and is the single
// entry point through which views (and the command-line program) read and change data.
//
// Ownership: exactly one object per program run, created with CreateBaseSystem and freed with
// FreeBaseSystem; everything it hands out (records, lists) is a copy.
// Thread: every operation runs on the thread that created the core (the user-interface thread); it needs
// a running event loop there for thread completion handlers and the synchronisation timer.
// Errors: EBaseSystem for failed core operations, ELoginError for login failures, the store's object
// errors for missing objects; the German message is meant for the user.

#include "uCalendarExport.h"
#include "uConsts.h"
#include "uDataObjects.h"
#include "uDateTime.h"
#include "uFileWiper.h"
#include "uFulltextSearchResult.h"
#include "dOParlClient.h"
#include "uInstanceKind.h"
#include "uSearchWorker.h"
#include "uSnippet.h"
#include "uSettings.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QThread;
class TBaseThread;
class TCipherData;
class TDBData;
class TDBMeta;
class THandOverThread;

class EBaseSystem : public Exception {
public:
    using Exception::Exception;
};

// A stored file read for showing (ReadInternalFile). InMemory: Content is the decrypted file and Fullname
// the path of its encrypted form (it names the document; no plain copy exists). Otherwise nothing is stored
// under the name and Fullname is the plain file to show instead (see DecryptInternalFileAndGetFullname).
struct TStoredFileContent {
    QString Fullname;
    QByteArray Content;
    bool InMemory = false;
};

class ELoginError : public EBaseSystem {
public:
    using EBaseSystem::EBaseSystem;
};

// How the core makes its background threads; tests replace them. Every factory returns a suspended
// thread owned by the caller. The refresh receiver is bound by the synchronisation factory.
struct TThreadFactories {
    std::function<TBaseThread*(const TInstance&, TDBData*, const TSettings&, TCipherData*, TRefreshEvent)> Sync;
    std::function<TBaseThread*(const TInstance&, TDBData*, const TSettings&, TCipherData*)> Word;
    std::function<THandOverThread*(TDBMeta*, const TSettings&, TCipherData*)> Update;
    // The default threads of the program (synchronisation, word index, update check).
    static TThreadFactories Default();
};

// Texts of the core shown to the user.
namespace CoreTexts {
inline const QString AllClientsName = QStringLiteral("[Alle]");
inline const QString FirstInstanceName = QStringLiteral("Mandantenbezeichnung");
inline const QString LoginFailed = QStringLiteral("Fehler beim Anmelden - bitte überprüfen Sie die Anmeldedaten.");
inline const QString UnsupportedVersion = QStringLiteral(
    "Eine oder mehrere Datenbanken sind in einer nicht unterstützten Version. Setzen Sie die Daten zurück oder "
    "installieren Sie die App neu.");
inline const QString UpdateFailed = QStringLiteral(
    "Fehler beim Update einer Datenbank. Setzen Sie die Daten zurück oder installieren Sie die App neu.");
inline const QString LastInstance = QStringLiteral("Die letzte Instanz kann nicht gelöscht werden.");
inline const QString EmptyCredentials =
    QStringLiteral("RIS-URL, Benutzername oder Passwort sind leer, bitte Instanz-Einstellungen überprüfen.");
inline const QString VirtualFolderNoChange = QStringLiteral("Die virtuellen Kategorien können nicht geändert werden.");
inline const QString VirtualFolderNoDelete = QStringLiteral("Die virtuellen Kategorien können nicht gelöscht werden.");
inline const QString FolderNotEmpty =
    QStringLiteral("Diese Kategorie enthält Dokumente und kann nicht gelöscht werden.");
} // namespace CoreTexts

// The virtual personal folders (categories) that exist in every instance.
namespace VirtualFolders {
inline const QString AllDocuments = QStringLiteral("{A9EDC9FE-D7FA-4EBD-A049-0DFD09866FC0}");
inline const QString WithoutCategory = QStringLiteral("{82916BD4-F432-4422-BE6E-20203057C352}");
inline const QString InNotes = QStringLiteral("{6D387916-C1EC-47BB-85A5-F5F9BAD8E04E}");
inline const QString InMeetingsPrefix = QStringLiteral("{765681DD-688A-4A53-829C-BE86B4C4B902}");
} // namespace VirtualFolders

// Who asked for a synchronisation of all instances.
enum class TSyncRequest { srUser, srAutomatic };

class TBaseSystem : public QObject {
    Q_OBJECT
public:
    // ABaseDir: the base folder (databases in ABaseDir/data/); empty selects the platform folder.
    explicit TBaseSystem(const QString& ABaseDir = QString());
    ~TBaseSystem() override;

    // ---- receivers, state, folders ----
    void SetOnStatusEvent(TStatusEvent AEvent) { FOnStatusEvent = std::move(AEvent); }
    void SetOnRefreshEvent(TRefreshEvent AEvent) { FOnRefreshEvent = std::move(AEvent); }
    void SetOnAppStateChangeEvent(TNotifyEvent AEvent) { FOnAppStateChangeEvent = std::move(AEvent); }
    TAppState AppState() const { return FAppState; }
    const TInstance& ActiveInstance() const { return FActiveInstance; }
    const TClient& ActiveClient() const { return FActiveClient; }
    // Data folder with trailing '/'. EAssertionFailed when it cannot be determined.
    QString DataDir();
    bool MetaDatabaseExists();
    // Folder of the shipped files ("FileNotFound.pdf" ...); default: the program's folder.
    QString ProgramDir() const { return FProgramDir; }
    void SetProgramDir(const QString& ADir);
    // The clock of every time rule (access, lock, change times); replaceable for tests.
    void SetClock(std::function<TDateTime()> ANow) { FNow = std::move(ANow); }
    TDateTime Now() const { return FNow(); }
    // Whether a login starts background work (synchronisation on login, word index, timer, update check);
    // on by default. The command-line program turns it off and asks for work explicitly.
    void SetLoginStartsBackgroundWork(bool AValue) { FLoginStartsBackgroundWork = AValue; }
    // Replaces the thread factories (tests); only while no thread exists.
    void SetThreadFactories(TThreadFactories AFactories);

    // ---- settings (memory only until saved) ----
    const TSettings& Settings() const { return FSettings; }
    TSettings& MutableSettings() { return FSettings; }
    void SetSettingsSyncInterval(int AMinutes) { FSettings.Sync.Interval = AMinutes; }
    void SetSettingsSyncIntervalEnabled(bool AValue) { FSettings.Sync.IntervalEnabled = AValue; }
    void SetSettingsSyncOnLogin(bool AValue) { FSettings.Sync.OnLogin = AValue; }
    void SetSettingsLockAppTimeout(int AMinutes) { FSettings.LockAppTimeout = AMinutes; }
    // Writes the global keys (proxy credentials encrypted), the instance settings, re-arms the timer.
    void SaveGlobalSettings();
    // Writes the filter keys into the active instance database; nothing without an active instance.
    void SaveInstanceSettings();
    TDateTime GetLastUpdateCheckTime();
    // The synchronisation timer as armed by ApplySyncTimer.
    int SyncTimerInterval() const { return FSyncTimer.interval(); }
    bool SyncTimerActive() const { return FSyncTimer.isActive(); }

    // ---- session ----
    // ELoginError with the German message on a wrong password, an unusable or unsupported database;
    // the state is left as it was then.
    void Login(const QString& APassword);
    void Logout();
    void LockApp();
    void UnlockAppByTouchID();
    void ResetLockAppTimeout();
    void CheckLockAppTimeout();

    // ---- instances and clients ----
    TInstance CreateNewInstance(const QString& AName, const QString& ARISURL, const QString& ARISUsername,
                                const QString& ARISPassword);
    void SaveInstance(const TInstance& AInst);
    void DeleteInstanceExceptLastOne(const TInstance& AInst);
    void DeleteInstanceDataWithoutUserData(const TInstance& AInst);
    void ForceResync(const TInstance& AInst);
    QString GetActiveInstanceDir();
    TInstance GetInstanceById(const QString& AID);
    // ---- OParl instances (uBaseSystemOParl.cpp) ----
    // Whether the instance talks to an OParl server (false without its database).
    bool IsOParlInstance(const TInstance& AInst);
    // The chosen body's id URL of an OParl instance.
    QString GetInstanceOParlBody(const TInstance& AInst);
    // The bodies an OParl System or Body URL names. Errors: EOParlError, request errors.
    QList<TOParlBody> ReadOParlBodies(const QString& AUrl);
    // The body of AUrl named by AChoice (see ChooseOParlBody). Errors: EOParlError, request errors.
    TOParlBody ResolveOParlBody(const QString& AUrl, const QString& AChoice);
    // A new OParl instance for AUrl and ABodyUrl (no credentials; not made active).
    TInstance CreateNewOParlInstance(const QString& AName, const QString& AUrl, const QString& ABodyUrl);
    // Makes an instance a RIS or an OParl instance (ABodyUrl for OParl).
    void SetInstanceKind(const TInstance& AInst, TInstanceKind AKind, const QString& ABodyUrl);
    void GetInstanceList(TInstanceList& AList);
    QString GetNextInstanceID();
    TDateTime GetInstanceLastSyncDate(const TInstance& AInst);
    int GetInstanceSessionTimeout(const TInstance& AInst);
    // Whether the word index of the instance is complete (INDEXSTATE 2).
    bool GetInstanceIndexComplete(const TInstance& AInst);
    QString GetInstanceUserID(const TInstance& AInst);
    void SetActiveInstance(const TInstance& AInst);
    void SetActiveClientByID(const QString& AClientID);
    TClient GetClientById(const QString& AID);
    void GetClientList(TClientList& AList);
    // Sets AInst.FAccessDenied: synchronised once, and the session time-out has passed since.
    void CheckInstanceAccess(TInstance& AInst);
    // EBaseSystem with the REST client's message (or the proxy text) when the test fails.
    void TestConnection(const TInstance& AInst, const QString& AUserID);
    void TestProxyConnection();
    void GetCustomTabNames(QString& AUnreadItems, QString& AMeetings, QString& ADocuments);
    QString GetImpressum();
    QString GetPrivacyPolicy();

    // ---- background work ----
    // ARequest srAutomatic (login, timer): instances without a server address (the first login's
    // placeholder) are skipped silently; srUser warns about them as about any incomplete instance.
    void SynchronizeAllInstances(TSyncRequest ARequest = TSyncRequest::srUser);
    // Synchronises one instance (queued behind a running synchronisation).
    void SynchronizeInstanceByID(const QString& AInstanceID);
    // Builds the word index of every instance (one after the other).
    void StartWordThreads();
    void StopThreads(bool aImmediately);
    void CheckForProgramUpdate();
    bool SyncThreadRunning() const { return FSyncThreadRunning; }
    bool WordThreadRunning() const { return FWordThreadRunning; }
    bool UpdateThreadRunning() const { return FUpdateThreadRunning; }
    bool IndexComplete() const { return FIndexComplete; }
    bool ReadIndexState();
    // Threads waiting or running (for callers that wait until all work is done).
    int SyncThreadCount() const { return FSyncThreadList.size(); }
    int WordThreadCount() const { return FWordThreadList.size(); }
    // Whether the last synchronisation (word-index) run of the instance in this process failed: it ended
    // with an error or reported one (a run that ends with "Es sind Fehler aufgetreten!" counts as failed
    // even where the thread does not set ErrorOnExecute).
    bool LastSyncFailed(const QString& AInstanceID) const { return FFailedSyncs.contains(AInstanceID); }
    bool LastWordRunFailed(const QString& AInstanceID) const { return FFailedWordRuns.contains(AInstanceID); }

    // ---- app password ----
    double GetPasswordStrength(const QString& APassword);
    bool CheckNewPassword(const QString& ANewPassword, const QString& ANewPassword2, QString& AMsg);
    // AAcceptWeak: a new password that only fails the strength rule is taken anyway (the caller has
    // warned about it; the command line's explicit --allow-weak-password).
    bool ChangeAppPassword(const QString& AOldPassword, const QString& ANewPassword, const QString& ANewPassword2,
                           QString& AMsg, bool AAcceptWeak = false);
    // Generates a new header in a background thread; the completion creates the meta database (first-time
    // set-up) or deletes all data (reset) and sets asDatabaseCreatedOrReset.
    void StartGeneratePassword(const QString& aNewPassword, bool aResetAllData);

    // ---- data facade (active instance) ----
    void GetMeetingListByDateRange(TMeetingList& AList, TDateTime ADateFrom, TDateTime ADateUntil,
                                   const TFilterSettings& AFilter, bool ADescending);
    void GetMeetingListByFulltextSearchResult(TMeetingList& AList, const QString& ASearchResult);
    void GetAgendaItemListByFulltextSearchResult(TAgendaItemList& AList, const QString& ASearchResult);
    void GetWebDocumentListByFulltextSearchResult(TWebDocumentList& AList, const QString& ASearchResult);
    void GetMeetingDocumentListByFulltextSearchResult(TMeetingDocumentList& AList, const QString& ASearchResult);
    void GetAgendaItemDocumentListByFulltextSearchResult(TAgendaItemDocumentList& AList, const QString& ASearchResult);
    void GetListsByByFulltextSearchResult(TMeetingList& AMeetingList, TAgendaItemList& AAgendaItemList,
                                          TWebDocumentList& ADocList, TMeetingDocumentList& ADocMeetingList,
                                          TAgendaItemDocumentList& ADocAIList, TNoteList& ANoteList,
                                          TUserDocumentList& AUserDocumentList, const QString& ASearchResult);
    // The same objects, groups and order as ID and name only (TSearchHit): a plain listing of a long result
    // without decrypting the records' other columns.
    void GetSearchHitsByFulltextSearchResult(TSearchHitGroups& AGroups, const QString& ASearchResult);
    // Search page (uFulltextSearchResult.h): the objects of a search result per group as IDs in list order,
    // so the page shows every group's count at once, then the rows it shows, a slice at a time:
    //   const QString words = core.PerformFulltextSearch(text, andSearch);
    //   const TFulltextSearchResult result = core.GetFulltextSearchResult(words);
    //   result.Count(TObjectType::otAgendaItem);           // group header
    //   core.GetFulltextSearchSlice(items, result, 0, 50); // first 50 agenda items, list order
    // The result reads the index state first; both are hidden when denied (empty result, empty slice) and
    // restricted to the active client (personal documents: all). A slice is cleared first.
    TFulltextSearchResult GetFulltextSearchResult(const QString& ASearchResult);
    // The same search in the background (uSearchWorker.h), for the window: on the active instance with the
    // active client (filled in here) and the index state read now; a denied instance finds nothing. A
    // running background search ends. The steps reach ACallbacks on this thread. StopThreads, logout and
    // lock end it too.
    void StartBackgroundSearch(TSearchRequest ARequest, TSearchCallbacks ACallbacks);
    void CancelBackgroundSearch();
    void GetFulltextSearchSlice(TMeetingList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                qsizetype ACount);
    void GetFulltextSearchSlice(TAgendaItemList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                qsizetype ACount);
    void GetFulltextSearchSlice(TWebDocumentList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                qsizetype ACount);
    void GetFulltextSearchSlice(TMeetingDocumentList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                qsizetype ACount);
    void GetFulltextSearchSlice(TAgendaItemDocumentList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                qsizetype ACount);
    void GetFulltextSearchSlice(TNoteList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                qsizetype ACount);
    void GetFulltextSearchSlice(TUserDocumentList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                qsizetype ACount);
    void GetMeetingListWithUserDocuments(TMeetingList& AList, const TFilterSettings& AFilter);
    void GetAgendaItemListByMeetingIdAndVisibility(TAgendaItemList& AList, const QString& AMeetingId, bool APublic);
    void GetMeetingDocumentListByMeetingId(TMeetingDocumentList& AList, const QString& AMeetingId);
    void GetAgendaItemDocumentListByAgendaItemId(TAgendaItemDocumentList& AList, const QString& AAgendaItemId);
    void GetNoteListByObject(TNoteList& AList, const QString& AObjectID, TObjectType AObjectType);
    void GetWebDocumentList(TWebDocumentList& AList);
    void GetWebFolderList(TWebFolderList& AList);
    void GetWebFolderListByBaseFolderID(TWebFolderList& AList, const QString& ABaseFolderID);
    void GetNoteList(TNoteList& AList);
    void GetUnreadItemList(TUnreadItemList& AList, bool AOrderByDate);
    void GetWebDocumentListByWebFolderID(TWebDocumentList& AList, const QString& AWebFolderID);
    void GetCommitteeList(TCommitteeList& AList, bool AOnlyEntriesWithPersons);
    void GetPartyList(TPartyList& AList, bool AOnlyEntriesWithPersons);
    void GetFunctionList(TFunctionList& AList, bool AOnlyEntriesWithPersons);
    void GetPersonList(TPersonList& AList);

    TMeeting GetMeetingById(const QString& AID);
    TAgendaItem GetAgendaItemById(const QString& AID);
    TWebDocument GetWebDocumentById(const QString& AID);
    TMeetingDocument GetMeetingDocumentById(const QString& AID);
    TAgendaItemDocument GetAgendaItemDocumentById(const QString& AID);
    TNote GetNoteById(const QString& AID);
    TPerson GetPersonById(const QString& AID);
    TFunction GetFunctionById(const QString& AID);
    TParty GetPartyById(const QString& AID);
    TCommittee GetCommitteeById(const QString& AID);
    TUserDocument GetUserDocumentById(const QString& AID);
    TUserFolder GetUserFolderById(const QString& AID);
    TPDFVersion GetPDFVersion(const QString& APDFVersionID);
    TPDFVersion GetLastPDFVersion(const QString& AObjectID, TObjectType AObjectType);

    void GetPersonCommitteeLinkListByCommitteeID(TPersonCommitteeLinkList& AList, const QString& ACommitteeID);
    void GetPersonPartyLinkListByPartyID(TPersonPartyLinkList& AList, const QString& APartyID);
    void GetPersonFunctionLinkListByFunctionID(TPersonFunctionLinkList& AList, const QString& AFunctionID);
    void GetPersonListByCommitteeID(TPersonList& AList, const QString& ACommitteeID);
    void GetPersonListByFunctionID(TPersonList& AList, const QString& AFunctionID);
    void GetPersonListByPartyID(TPersonList& AList, const QString& APartyID);
    void GetPersonLinkIDsByCommitteeID(QString& AFunctionID, QString& APartyID, const QString& APersonID,
                                       const QString& ACommitteeID);

    void GetUserDocumentList(TUserDocumentList& AList);
    void GetUserFolderList(TUserFolderList& AList);
    void GetUserDocumentLinkListByUserDocumentID(TUserDocumentLinkList& AList, const QString& AUserDocumentID);
    void GetUserDocumentListByObject(TUserDocumentList& AList, const QString& AObjectID, TObjectType AObjectType);
    void GetUserDocumentListByUserFolderID(TUserDocumentList& AList, const QString& AUserFolderID,
                                           TObjectType AObjectType);
    void GetUserDocumentListByMeetingAndSubObjects(TUserDocumentList& AList, const QString& AMeetingID);
    void GetUserDocumentListWithoutFolder(TUserDocumentList& AList);
    void GetPDFVersionList(TPDFVersionList& AList, const QString& AObjectID, TObjectType AObjectType);
    void GetPDFVersionListIncludingBaseObject(TPDFVersionList& AList, const QString& AObjectID,
                                              TObjectType AObjectType);

    bool MarkUnreadItemAsRead(const QString& AID, TObjectType AObjectType);
    bool ObjectExists(const QString& AObjectID, TObjectType AObjectType);
    // Word IDs of the matching words (text for the *ByFulltextSearchResult lists).
    QString PerformFulltextSearch(const QString& ASearchText, bool AUseAndSearch);
    // The snippet of a search result line: the first hit of ATerms (SnippetTerms of the search text) in
    // the object's page texts, in the order of TDBData::PageTextNames; invalid when none holds a hit.
    // Decrypts page-text files: meant for the lines shown. Errors: EDatabaseError.
    // With AExisting (PageTextFiles), only the files in it are opened.
    TSnippet SearchSnippet(TObjectType AObjectType, const QString& AID, const QStringList& ATerms,
                           const QSet<QString>* AExisting = nullptr);
    // The page-text files present in the active instance's folder (relative names as PageTextNames gives
    // them), from one walk of the folder: a listing of a long result asks SearchSnippet for its lines only
    // when there are any, and opens only these. Errors: none (an unreadable folder gives fewer names).
    QSet<QString> PageTextFiles();

    void SaveNote(const TNote& ANote);
    void DeleteNote(const QString& AID);
    void SaveUserDocument(const TUserDocument& ADoc);
    void SaveUserFolder(const TUserFolder& AFolder);
    void DeleteUserFolder(const QString& AID);
    static bool IsVirtualUserFolder(const QString& AFolderID);
    void AddUserDocumentToUserFolder(const QString& ADocID, const QString& AFolderID);
    void RemoveUserDocumentFromUserFolder(const QString& ADocID, const QString& AFolderID);
    void AddUserDocumentLink(const QString& ADocID, const QString& AObjectID, TObjectType AObjectType);
    void RemoveUserDocumentLink(const QString& ADocID, const QString& AObjectID, TObjectType AObjectType);
    // Encrypts AFilename into the instance folder as a new personal document.
    TUserDocument SaveNewUserDocument(const QString& AFilename);
    TUserDocument SaveNewUserDocumentInUserFolder(const QString& AFilename, const QString& AUserFolderID);
    TUserDocument SaveNewUserDocumentWithObjectLink(const QString& AFilename, const QString& AObjectID,
                                                    TObjectType AObjectType);
    void DeleteUserDocument(const QString& AID);
    TPDFVersion SavePDFVersion(const QString& AFilename, const QString& APDFVersionID,
                               const QString& AOriginalInternalFilename, const QString& AObjectID,
                               TObjectType AObjectType);
    void DeletePDFVersion(const QString& APDFVersionID);
    // Writes the meetings of the active instance whose day lies from ADateFrom to ADateUntil (whole days)
    // as an iCalendar file, through a temporary name: AFileName is complete afterwards or untouched.
    // Meetings without a date are counted, not written; a blocked instance exports nothing. EBaseSystem
    // for a range that ends before it begins, EInOutError when the file cannot be written.
    TCalendarExportResult ExportMeetingCalendar(TDateTime ADateFrom, TDateTime ADateUntil, const QString& AFileName);
    // Decrypts a stored file into the temporary folder (the only working copy) and returns its path, or
    // the path of a shipped replacement ("FileNotFound.pdf", "DecryptError.pdf").
    QString DecryptInternalFileAndGetFullname(const QString& AInternalFilename, const QString& AFileExtension);
    // The in-memory forms of the two file operations above: a document being read or annotated never
    // exists in plain form on disk. ReadInternalFile raises EBaseSystem when the stored file cannot be
    // read or is not authentic (nothing of its content is kept). SavePDFVersionFromBytes stores AContent
    // exactly as SavePDFVersion stores a file, with the same errors; a failure leaves the old state.
    TStoredFileContent ReadInternalFile(const QString& AInternalFilename);
    TPDFVersion SavePDFVersionFromBytes(const QByteArray& AContent, const QString& APDFVersionID,
                                        const QString& AOriginalInternalFilename, const QString& AObjectID,
                                        TObjectType AObjectType);
    // Decrypts a stored file straight into ATarget (through a temporary name beside it, renamed into place
    // only when the file authenticates; no working copy). False when there is no such stored file or it
    // fails authentication; EInOutError when ATarget cannot be written.
    bool ExportInternalFile(const QString& AInternalFilename, const QString& ATarget);

Q_SIGNALS:
    // A background thread started, ended or was stopped (SyncThreadRunning, WordThreadRunning and the
    // index state may differ now). Emitted on the core's thread, possibly from inside a core operation:
    // receivers should queue their reaction.
    void ThreadStateChanged();

private:
    // state and events
    void SetAppState(TAppState AState);
    void DoStatus(const QString& AMessage, TStatusType AStatusType = TStatusType::stInfo,
                  TStatusTargets ALogTo = StatusTargetsDefault);
    void DoRefresh(TRefreshType ARefreshType, const QString& AInstanceID);

    // settings
    void LoadGlobalSettings();
    void LoadInstanceSettings();
    void UpdateDeliveredFiles();

    // databases and instances
    TDBData& ActiveDB();
    bool HasActiveDB() const;
    int IndexOfDB(const QString& AInstanceID) const;
    TDBData* DBOfInstance(const QString& AInstanceID);
    TDBData& RequireDB(const TInstance& AInst);
    void PointMetaAtFile();
    void OpenDatabases(bool AWithCipher);
    void CreateInstanceDatabase(const TInstance& AInst);
    void DeleteInstance(const TInstance& AInst);
    void SetActiveClient(const TClient& AClient);
    TClient AllClients() const;
    bool VerifyPassword(const QString& APassword);
    bool AccessDenied() const { return FActiveInstance.FAccessDenied; }
    QString ClientFilter() const { return FActiveClient.FID; }
    void RequireNotVirtual(const QString& AFolderID, const QString& AMessage);
    // Stored files: the substitute shown for a name without stored file, and one way of storing a version
    // whatever its source (AEncrypt writes the encrypted file for the key name to the target path).
    QString StoredFilePath(const QString& AInternalFilename);
    QString SubstituteFileFullname(const QString& AInternalFilename) const;
    TPDFVersion StorePDFVersion(const std::function<void(const QString&, const QString&)>& AEncrypt,
                                const QString& APDFVersionID, const QString& AOriginalInternalFilename,
                                const QString& AObjectID, TObjectType AObjectType);

    // background work
    void SynchronizeInstance(const TInstance& AInst);
    void StartWordThreadForInstance(const TInstance& AInst);
    void SyncThreadDone(QThread* AThread);
    void WordThreadDone(QThread* AThread);
    // Delivers what a finished thread still has queued (AThread may be null: freed meanwhile).
    static void DeliverQueuedMessages(QThread* AThread);
    void BindThreadStatus(TBaseThread* AThread, QStringList& AFailedRuns);
    static void NoteFailedRun(QStringList& AFailedRuns, const QString& AInstanceID);
    static bool StartNextWaiting(const QList<TBaseThread*>& AList);
    void StopThreadList(QList<TBaseThread*>& AList, bool& AStopping, bool& ARunning, bool aImmediately,
                        const QString& AStartAll, const QString& AStartOne, const QString& ADoneOne);
    void StopUpdateThread(bool aImmediately);
    void TryDeleteFinishedThreads();
    void ApplySyncTimer();
    void SyncTimerTick();

    // password
    void SaveGlobalHeader(const QString& AHeader);
    void CreateMetaDatabase(const QString& AHeader);
    void ResetDatabase(const QString& AHeader);
    void GlobalHeaderGenerated(const QString& AHeader, bool AResetAllData);

    TStatusEvent FOnStatusEvent;
    TRefreshEvent FOnRefreshEvent;
    TNotifyEvent FOnAppStateChangeEvent;
    std::unique_ptr<TCipherData> FCipher;
    std::unique_ptr<TDBMeta> FMetaSQL;
    QList<TDBData*> FDBList; // owned
    int FActiveDB = -1;
    QString FBaseDir;
    QString FDataDir;
    QString FProgramDir;
    TSettings FSettings;
    QList<TBaseThread*> FSyncThreadList; // owned
    bool FSyncThreadRunning = false;
    bool FSyncThreadStopping = false;
    QList<TBaseThread*> FWordThreadList; // owned
    bool FWordThreadRunning = false;
    bool FWordThreadStopping = false;
    bool FIndexComplete = true;
    TAppState FAppState = TAppState::asLoggedOut;
    TInstance FActiveInstance;
    TClient FActiveClient;
    bool FDisableThreadEvents = false;
    QTimer FSyncTimer;
    TDateTime FLastLockAppTime;
    THandOverThread* FUpdateThread = nullptr; // owned
    bool FUpdateThreadRunning = false;
    TThreadFactories FFactories;
    std::function<TDateTime()> FNow;
    QStringList FFailedSyncs;    // instance IDs whose last synchronisation run failed
    QStringList FFailedWordRuns; // instance IDs whose last word-index run failed
    bool FLoginStartsBackgroundWork = true;
    TFileWiper FWiper;           // old contents of replaced files; finishes its queue when the core goes
    TSearchWorker FSearchWorker; // stopped before a database goes (StopThreads)
};

// The one core of the program. CreateBaseSystem asserts that none exists; BaseSystem asserts that one does.
TBaseSystem& CreateBaseSystem(TNotifyEvent AOnAppStateChange, TRefreshEvent AOnRefresh, TStatusEvent AOnStatus,
                              const QString& ABaseDir = QString());
TBaseSystem& BaseSystem();
void FreeBaseSystem();

// Runs AProc later on the thread of the core (after the current event handler has returned).
void RunSyncTask(std::function<void()> AProc);
