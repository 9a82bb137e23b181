#pragma once
// The synchronisation of one OParl instance on a background thread: the chosen body's organizations
// (committees, parliamentary groups), persons with their memberships, and the meetings of the meeting
// window with their embedded agenda items and the files of meetings, agenda items and papers. Files are
// checked against the size and checksum the server gives and stored encrypted like every document; their
// `text` feeds the word index. A later run asks only for what changed since the last successful run
// (modified_since) and applies deleted objects. Nothing is ever sent to the server: notes, personal
// documents and versions of an OParl instance stay on this computer.

#include "dOParlClient.h"
#include "uBaseThread.h"
#include "uSyncThreadStats.h"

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
class TOParlSyncThread : public TBaseThread {
    Q_OBJECT
public:
    TOParlSyncThread(const TInstance& AInst, TDBData* ADataSQL, const TSettings& ASettings, TCipherData* ACipher,
                     QObject* AParent = nullptr);
    ~TOParlSyncThread() override;

    void SetOnRefreshEvent(TRefreshEvent AEvent) { FOnRefreshEvent = std::move(AEvent); }
    void SetRestOptions(const TRestOptions& AOptions) { FRestOptions = AOptions; }
    // Owner thread: as TBaseThread, and aborts a request in progress.
    void StopThread(bool AStopStatusMessages) override;
    TStats Stats() const { return FStats; }

    // How far before the last successful run's start a later run asks for changes (clock differences).
    static constexpr int ChangeMarginMinutes = 60;

protected:
    void run() override;

private:
    // ---- run (uOParlSyncRun.cpp) ----
    void RunSync();
    void Refresh(TRefreshType AType);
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
    void SyncMeeting(const QJsonObject& AMeeting, const QString& AMeetingID, TDateTime AStart, int ANumber);
    QString CommitteeName(const QString& ACommitteeID);
    // The files of the agenda item's paper (through its consultation), then its own.
    QList<TOParlFile> AgendaItemFiles(const QJsonObject& AItem);
    void RemoveMeeting(const QString& AMeetingID);

    // ---- files (uOParlSyncFiles.cpp) ----
    TOParlFile FileOf(const QJsonObject& AFile);
    // Downloads, checks and stores AFile's content under AInternalName; writes its word file with the
    // file's text and AIndexText. False (with a warning naming the file) when the content is not stored.
    bool StoreFile(const TOParlFile& AFile, const QString& AInternalName, const QString& AIndexText);
    void WriteWordFile(const QString& AInternalName, const QString& AText);
    bool StoredFileExists(const QString& AInternalName) const;
    void RemoveStoredFile(const QString& AInternalName);

    TRefreshEvent FOnRefreshEvent;
    TRestOptions FRestOptions;
    TStats FStats;
    std::mutex FClientLock; // guards FClient against StopThread
    std::unique_ptr<TOParlClient> FClient;
    std::unique_ptr<TOParlIdMap> FIds;
    QSet<QString> FPagesSeen; // list pages fetched in this run
    QJsonObject FBody;
    QString FClientID;   // the body's local ID
    QString FSince;      // modified_since of this run; empty: everything
    QSet<QString> FParties; // local IDs of organizations that are parliamentary groups
    QHash<QString, QString> FCommitteeNames;
    QString FCurrentObjectText;
};
