#pragma once
// The program update check: reads the update description from the download server, compares versions,
// downloads a newer installer with its detached signature into the base data folder and leaves the
// hand-over file "update.txt" there for the next program start.

#include "dOzkRest.h"
#include "uBaseThread.h"
#include "uSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class TDBMeta;

// The update description "update.txt": name=value lines (LF, a CR before it ignored).
struct TUpdateDescription {
    QString Version; // four dot-separated numbers
    QString Url;     // folder on the download server
    QString File;    // installer file name (a bare name, checked)
    QStringList Lines;

    // Errors: Exception "Ungültige Update-Datei" when version, url or file is missing, the version is not
    // numeric or the file is no bare file name.
    static TUpdateDescription Parse(const QByteArray& AText);
    // The lines without "url", each ended by LF: the hand-over copy.
    QByteArray WithoutUrl() const;
};

// Where the check looks and writes; the defaults are the program's own folders and version.
struct TUpdateOptions {
    QString ServerUrl;    // download server; the description is ServerUrl + "/download/tavolind/update.txt"
    QString LocalDataDir; // base data folder (with trailing '/')
    QString AppDir;       // installation folder that must be writable
    QString AppVersion;
    TRestOptions Rest;                // trust and time-outs of the download server connection
    static TUpdateOptions Defaults(); // build setting TAVOLIND_UPDATE_SERVER_URL, GetLocalDataDir, ...
};

// Whether this installation checks for program updates at all: only when the build names a download
// server (TAVOLIND_UPDATE_SERVER_URL, empty by default) and the program is a user-owned install: its
// folder is writable (AHasWriteAccess, default HasWriteAccess) and does not lie below /usr/ other than
// /usr/local/, where package managers install (a packaged program is updated by its package manager).
bool UpdateCheckWanted(const TUpdateOptions& AOptions, const std::function<bool(const QString&)>& AHasWriteAccess = {});

// Ownership: AMetaSQL and ACipher belong to the caller and must outlive the thread. Thread: construct,
// start, stop and free on the owner thread (status events run there). Errors: none escape; see
// ErrorOnExecute.
class TUpdateThread : public THandOverThread {
    Q_OBJECT
public:
    TUpdateThread(TDBMeta* AMetaSQL, const TSettings& ASettings, TCipherData* ACipher,
                  const TUpdateOptions& AOptions = TUpdateOptions::Defaults(), QObject* AParent = nullptr);
    ~TUpdateThread() override;

    // Owner thread: silences the thread and asks it to end (StopThread(true)).
    void TerminateImmediately() { StopThread(true); }
    void StopThread(bool AStopStatusMessages) override;

protected:
    void run() override;

private:
    void RunUpdateCheck();
    bool CheckAndDownload(QStringList& ATempFiles);
    void DownloadTo(const QString& AUrl, const QString& AFile);
    void OnWork(qint64 AWorkCount, qint64 AContentLength, bool AChunked);
    void Report(const QString& AMessage, TStatusType AType = TStatusType::stInfo);

    TDBMeta* FMetaSQL;
    TSettings FSettings;
    TCipherData* FCipher;
    TUpdateOptions FOptions;
    std::unique_ptr<TdmOzkRest> FRESTConnection;
    QMutex FRESTLock;
};
