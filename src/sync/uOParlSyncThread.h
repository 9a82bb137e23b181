#pragma once
// The synchronisation of one OParl instance on a background thread: the chosen body's organizations
// (committees, parliamentary groups), persons with their memberships, and the meetings of the meeting
// window with their embedded agenda items and the files of meetings, agenda items and papers. Files come
// through the transfer pool (several in flight), are checked against the size and checksum the server
// gives and stored encrypted like every document; their `text` feeds the word index. A later run asks
// only for what changed since the last successful run (modified_since: meetings, and papers that changed
// on their own) and applies deleted objects. Nothing is ever sent to the server: notes, personal
// documents and versions of an OParl instance stay on this computer.

#include "dOParlClient.h"
#include "uSyncRunThread.h"
#include "uSyncThreadTransfers.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>

#include <memory>
#include <mutex>

class TOParlIdMap;
struct TMeeting;

// One file as an OParl File object describes it.
struct TOParlFile {
    QString LocalID;
    QString Name;
    QString FileExt; // with the dot; only letters and digits after it
    TDateTime Date;
    TDateTime Modified;
    QString Url; // accessUrl, else downloadUrl
    qint64 Size = -1;
    QString Sha512; // lower-case hex, empty when not given
    QString Sha1;
    QString Text;
};

// Ownership and threads as TSyncThread: created, started, stopped and freed by the core.
// Errors: none escape; ErrorOnExecute tells whether the run failed.
class TOParlSyncThread : public TSyncRunThread {
    Q_OBJECT
public:
    TOParlSyncThread(const TInstance& AInst, TDBData* ADataSQL, const TSettings& ASettings, TCipherData* ACipher,
                     QObject* AParent = nullptr);
    ~TOParlSyncThread() override;

    // Owner thread: as TBaseThread, and aborts the requests in progress.
    void StopThread(bool AStopStatusMessages) override;

    // How far before the last successful run's start a later run asks for changes (clock differences).
    static constexpr int ChangeMarginMinutes = 60;

private:
    // ---- run (uOParlSyncRun.cpp) ----
    void RunSync() override;
    void Warn(const QString& AMessage);
    // The first page URL of one of the body's lists, with the change filter of this run and the limit.
    QString ListUrl(const QString& AListUrl) const;
    void ReadList(const QString& AListUrl, const std::function<bool(const QJsonObject&)>& AEach);

    // ---- directory (uOParlSyncDirectory.cpp) ----
    bool SyncOrganizations();
    bool SyncPersons();
    QString FunctionID(const QString& ARole);

    // ---- meetings (uOParlSyncMeetings.cpp) ----
    bool SyncMeetings(TDateTime AFrom, TDateTime AUntil);
    // Stores the meeting anew unless AForce is false and its `modified` shows it stored as it is. Returns
    // whether it was stored.
    bool SyncMeeting(const QJsonObject& AMeeting, const QString& AMeetingID, TDateTime AStart, int ANumber,
                     bool AForce);
    // On a run with changes: the papers listed as changed, and the meetings whose agenda items show them
    // stored anew unless this run did so already (a paper changes on its own; its meeting need not).
    bool SyncChangedPapers(TDateTime AFrom, TDateTime AUntil);
    QString CommitteeName(const QString& ACommitteeID);
    // The files of the agenda item's paper (through its consultation), then its own. APaperUrl: the
    // paper's URL (empty without one).
    QList<TOParlFile> AgendaItemFiles(const QJsonObject& AItem, QString& APaperUrl);
    void RemoveMeeting(const QString& AMeetingID);

    // ---- files (uOParlSyncFiles.cpp) ----
    TOParlFile FileOf(const QJsonObject& AFile);
    // The transfer pool of a run (when the settings allow more than one transfer), and its end.
    void OpenTransfers();
    void CloseTransfers();
    // Lets the pool fetch AFile's content, which the run will store under AInternalName soon (nothing
    // without a pool or without a URL).
    void PrefetchFile(const TOParlFile& AFile, const QString& AInternalName);
    // Any thread of the run: fetches AJob's content on AClient; failures are kept in the job.
    void FetchFile(TOParlClient& AClient, TOParlFetchJob& AJob);
    // AFile's content fetched for AInternalName: by the pool when it got to it, else on the run's client.
    std::shared_ptr<TOParlFetchJob> TakeFile(const TOParlFile& AFile, const QString& AInternalName);
    // The server refused parallel load: one transfer at a time for the rest of the run.
    void FallBackToOneTransfer();
    // Checks and stores AFile's content under AInternalName; writes its word file with the file's text
    // and AIndexText. False (with a warning naming the file) when the content is not stored.
    bool StoreFile(const TOParlFile& AFile, const QString& AInternalName, const QString& AIndexText);
    void WriteWordFile(const QString& AInternalName, const QString& AText);
    bool StoredFileExists(const QString& AInternalName) const;
    void RemoveStoredFile(const QString& AInternalName);

    std::mutex FClientLock; // guards FClient and FTransfers against StopThread
    std::unique_ptr<TOParlClient> FClient;
    std::unique_ptr<TOParlTransferPool> FTransfers;              // null: one transfer after the other
    QHash<QString, std::shared_ptr<TOParlFetchJob>> FPrefetched; // by internal name; run's thread only
    std::unique_ptr<TOParlIdMap> FIds;
    QSet<QString> FPagesSeen; // list pages fetched in this run
    QJsonObject FBody;
    QString FClientID;             // the body's local ID
    QString FSince;                // modified_since of this run; empty: everything
    QSet<QString> FParties;        // local IDs of organizations that are parliamentary groups
    QSet<QString> FMeetingsStored; // local IDs of the meetings stored anew in this run
    QHash<QString, QString> FCommitteeNames;
};
