#pragma once
// The synchronisation of one server instance on a background thread: the run with its phases (server
// data, unread marks, two-way user data), the document download with its word list, progress reporting
// and cancellation. The application core creates one TSyncThread per requested synchronisation, wires its
// events, starts it and frees it after it finished (after StopThread + WaitFor when stopping).

#include "dOzkRest.h"
#include "uSyncRunThread.h"
#include "uSyncThreadRules.h"
#include "uSyncThreadTransfers.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <mutex>
#include <optional>

class QIODevice;
class TSaveBatch;
template <typename TRecord> struct TReconcileKind;

// Raised inside a running download to abort it (the run goes on with the next object).
class EDownloadCanceledException : public Exception {
public:
    using Exception::Exception;
};

// Adds the REST client of one run and the user's committee dates.
class TBaseSyncThread : public TSyncRunThread {
    Q_OBJECT
public:
    using TSyncRunThread::TSyncRunThread;
    ~TBaseSyncThread() override;

protected:
    // Worker: the date after which objects of the committee are fetched again (1.1.1950 when unknown).
    // Loaded from the server once per thread.
    TDateTime GetCommitteeDate(const QString& ACommitteeID);
    // Worker: EffectiveSyncState with the committee date of ACommitteeID.
    TSyncState EffectiveSyncStateFor(TSyncState AStoredState, const QString& ACommitteeID, TDateTime AServerSnapshot,
                                     TDateTime AStoredSnapshot, TDateTime AStoredLastSync);

    // Worker: creates / frees the REST client of a run; the owner may abort its request meanwhile.
    void OpenRESTConnection();
    void CloseRESTConnection();

    std::unique_ptr<TdmOzkRest> FRESTConnection; // lives exactly as long as one run
    // Guards the pointers (and FTransfers) against StopThread. A standard mutex, so that the thread
    // sanitizer sees the hand-over of a stopped pool to the run that frees it.
    std::mutex FRESTLock;
    std::optional<QHash<QString, TDateTime>> FCommitteeDateList;
};

// One synchronisation run of one instance.
// Ownership: see TBaseThread (the store and cipher must outlive the thread). Thread: construct, start,
// stop and free on the owner thread; OnStatusEvent / OnRefreshEvent run there too.
// Errors: none escape; ErrorOnExecute tells whether the run failed.
class TSyncThread : public TBaseSyncThread {
    Q_OBJECT
public:
    // EAssertionFailed when AInst.FID differs from ADataSQL's instance ID.
    TSyncThread(const TInstance& AInst, TDBData* ADataSQL, const TSettings& ASettings, TCipherData* ACipher,
                QObject* AParent = nullptr);
    ~TSyncThread() override;

    // Owner thread: as TBaseThread, and aborts a request in progress.
    void StopThread(bool AStopStatusMessages) override;

private:
    // ---- run (uSyncThreadRun.cpp) ----
    void RunSync() override;
    // The transfer pool of a run (when the settings allow more than one transfer), and its end.
    void OpenTransfers();
    void CloseTransfers();
    void RunPhases(const TDateTime AMeetingsFrom, const TDateTime AMeetingsUntil, const TDateTime ADocsFrom,
                   const TDateTime ADocsUntil);
    // One phase: label report, list request, run flag rule.
    void RunPhase(const QString& ALabel, const QString& ANotification, const std::function<void()>& ARequest,
                  const std::function<bool()>& AProcess);
    bool IsResponseCode(int ACode) const;
    void CheckNetwork();
    void HttpOnWork(qint64 AWorkCount, qint64 AContentLength, bool AChunked);
    // Reports a failed request or action of an object ("Sync: Fehler: ...") and returns false.
    bool ReportSyncError(const std::exception& e, const QString& ASuffix = QString());

    // ---- download (uSyncThreadDownload.cpp) ----
    bool GetBlobAndSaveAsFile(const QString& AObjectID, const QString& AInternalFilename, const QString& AIndexText,
                              TObjectType AObjectType, QString& AErrorCode);
    void DownloadContent(TdmOzkRest& ARest, const QString& AObjectID, TObjectType AObjectType, QIODevice& AStream);
    void DownloadIndexWords(TdmOzkRest& ARest, const QString& AObjectID, TObjectType AObjectType, QIODevice& AStream);
    // Any thread of the run: fetches AJob's content (encrypted into its ".part" file) and word list on
    // ARest; failures are kept in the job.
    void FetchObject(TdmOzkRest& ARest, TFetchJob& AJob);
    // Reports a fetched object as the run does, counts it, renames its content into place and writes its
    // word file (AIndexText appended). Returns false when the run must not store the object.
    bool StoreObject(TFetchJob& AJob, const QString& AIndexText, QString& AErrorCode);
    // Lets the transfer pool fetch an object the run will store soon (nothing without a pool).
    void Prefetch(TObjectType AObjectType, const QString& AObjectID, const QString& AInternalName,
                  const QString& AObjectText);
    // The prefetched job of an object, fetched; null when there is none the run can use.
    std::shared_ptr<TFetchJob> TakePrefetched(TObjectType AObjectType, const QString& AObjectID,
                                              const QString& AInternalName);
    // Drops every prefetched job the run has not taken (end of a phase), except those named in AKeep.
    void ForgetPrefetched(const QStringList& AKeep = {});
    // The server refused parallel load: one transfer at a time for the rest of the run.
    void FallBackToOneTransfer();
    // A list request on the run's connection or a pool connection.
    using TListRequest = std::function<void(TdmOzkRest&, TMemTable&)>;
    // Lets the pool fetch a list the run will need soon (nothing without a pool); AKey names it.
    void PrefetchList(const QString& AKey, TListRequest ARequest);
    // A list fetched ahead under AKey, awaited; null when there is none or it failed (the run's own
    // request then shows what happens).
    const TMemTable* PeekList(const QString& AKey);
    // The list fetched ahead under AKey, else ARequest on the run's connection, into ATable. Returns
    // whether the answer was 200; request errors are raised as by the request itself.
    bool FetchList(const QString& AKey, const TListRequest& ARequest, TMemTable& ATable);
    // Progress and cancellation of the transfers on a pool connection.
    void ObserveTransfer(TdmOzkRest& ARest, const QString& AObjectText);
    // Removes a stored file and its word file ("404"/"498" markers and empty names are no files).
    void RemoveStoredFile(const QString& AInternalName, bool AWithWordFile);
    void RemoveInstanceFolder(const QString& ARelativeFolder);
    // Disk path of a folder given in stored form (c1\m5\).
    QString InstanceFolderPath(const QString& ARelativeFolder) const;
    // The word file beside a stored content.
    QString WordFileName(const QString& AInternalName) const;

    // ---- server data (uSyncThreadServerData.cpp, uSyncThreadMeetings.cpp) ----
    // An ID that is to become part of a file name; reports an error naming it and returns false when unsafe.
    bool CheckFileID(const QString& AID);
    bool ProcessConfig();
    bool ProcessClients();
    bool ProcessNavItems();
    bool ProcessCommittees();
    bool ProcessFunctions();
    bool ProcessParties();
    bool ProcessPersons();
    bool ProcessPersonFunctionLinks();
    bool ProcessPersonPartyLinks();
    bool ProcessPersonCommitteeLinks();
    bool ProcessMeetings();
    bool SyncMeeting(const QString& AMeetingID, const QString& ALabel, bool AForce);
    bool SyncAgendaItems(const TMeeting& AMeeting, const QString& ALabel, TDateTime AMeetingSnapshot);
    // The records of the stored documents are added to ARecords (with the item's own), saved by the caller.
    bool SyncAgendaItemDocuments(const TAgendaItem& AItem, TDateTime AMeetingSnapshot, const QString& AText,
                                 TSaveBatch& ARecords);
    // What to do with each document of an agenda item's list ATable; lets the pool fetch the contents.
    QList<TSyncState> DecideAgendaItemDocuments(const TMemTable& ATable, const TAgendaItem& AItem,
                                                TDateTime AMeetingSnapshot, const QString& AText);
    bool SyncMeetingDocuments(const TMeeting& AMeeting, const QString& ACommitteeID, TDateTime AMeetingSnapshot,
                              const QString& AText);
    // Removes every stored document of ALocal that the server no longer lists (file, word file, record);
    // AKind names the kind in the status line. Returns whether anything was removed.
    template <typename TDocumentList, typename TDelete>
    bool RemoveVanishedDocuments(const TDocumentList& ALocal, const QSet<QString>& AServerIDs, const QString& AKind,
                                 TDelete ADelete);
    // Removes a meeting's folder and records (with its agenda items and documents).
    void RemoveMeetingData(const QString& AClientID, const QString& AMeetingID);
    // Removes exactly the files of one agenda item and its documents, then its records.
    void RemoveAgendaItemData(const TAgendaItem& AItem);
    bool ProcessWebDocuments();
    bool ProcessWebFolders();
    bool ProcessLogo();

    // ---- user data (uSyncThreadUserData.cpp, uSyncThreadUnread.cpp) ----
    bool ProcessUnreadItems();
    bool ProcessNotes();
    bool ProcessUserFolders();
    bool ProcessUserDocuments();
    bool ProcessUserFolderUserDocuments();
    bool ProcessUserDocumentLinks();
    bool ProcessPDFVersions();
    // The common two-way reconciliation of one kind of user data against the work table.
    template <typename TRecord> bool Reconcile(QList<TRecord> ALocal, const TReconcileKind<TRecord>& AKind);
    // Uploads the decrypted content of a stored file (status 204 required). Errors: Exception
    // "Datei nicht gefunden: <path>", decryption and request errors.
    void UploadContent(const QString& AInternalName, const std::function<void(QIODevice&)>& APut);
    // Whether the last write request succeeded (201 or 204).
    bool WriteSucceeded() const;

    std::atomic<bool> FStopDownloadingFiles{false};
    TDateTime FLastNetworkCheck;
    QElapsedTimer FIndexStateMarked; // when this run last made sure the word index is marked stale
    int FLastDownloadStatusPercent = 0;
    bool FRunFlag = false;
    std::unique_ptr<TMemTable> FTable;         // the work table shared by the phases
    std::unique_ptr<TTransferPool> FTransfers; // transfers in flight (null: one after the other); FRESTLock
    QHash<QString, std::shared_ptr<TFetchJob>> FPrefetched; // by object type and ID; run's thread only
};
