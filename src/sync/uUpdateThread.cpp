/*
 * Runs a background update check on its own thread. RunUpdateCheck reads a short name=value
 * description from the download server and compares its version with the program's. If the server
 * offers a newer version, it downloads the installer and its signature into temporary files. It
 * copies both into the base data folder and writes the hand-over file "update.txt" last.
 * FRESTConnection is shared with the owner thread under FRESTLock, so StopThread can cut a running
 * transfer. The OnWork progress callback throws once the thread is stopped, which aborts the
 * download from inside the transfer.
 */
#include "uUpdateThread.h"

#include "dOzkRest.h"
#include "dOzkRestWire.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uSupport.h"
#include "uSyncThreadRules.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <filesystem>

#ifndef TAVOLIND_UPDATE_SERVER_URL
#define TAVOLIND_UPDATE_SERVER_URL ""
#endif

namespace {
// Status targets that send Report messages to the log only.
const TStatusTargets LogOnly = StatusTargetsLogOnly;

// Uses the program's own Exception message when the error is one, otherwise what() read as local
// 8-bit text.
QString MessageOf(const std::exception& e) {
    const auto* ex = dynamic_cast<const Exception*>(&e);
    return ex ? ex->Message() : QString::fromLocal8Bit(e.what());
}

// Writes ATarget from AWrite under a temporary name in its folder, then renames it into place.
void ReplaceFile(const QString& ATarget, const std::function<bool(const QString&)>& AWrite) {
    // A target "…/setup.exe" is written as "…/setup.exe.part". A leftover from an earlier run is
    // removed first, because QFile::copy fails when the destination already exists.
    const QString part = ATarget + QStringLiteral(".part");
    QFile::remove(part);
    std::error_code error;
    // Renames only when the writer reports success; the error_code overload reports a failed
    // rename in error instead of throwing.
    if (AWrite(part))
        std::filesystem::rename(part.toStdString(), ATarget.toStdString(), error);
    if (!QFile::exists(ATarget) || error) {
        QFile::remove(part);
        throw EInOutError(QStringLiteral("Datei konnte nicht gespeichert werden: %1").arg(ATarget));
    }
}

// A name for a new file in the private temporary folder, unique among all runs.
QString NewTempName(const QString& ABaseName) {
    // QTemporaryFile fills "XXXXXX" with random characters. Auto-remove is off so the file
    // outlives this object; the caller deletes it through its temp-file list.
    QTemporaryFile file(GetTempDir() + ABaseName + QStringLiteral(".XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        throw EInOutError(QStringLiteral("Temporäre Datei konnte nicht angelegt werden: %1").arg(file.errorString()));
    return file.fileName();
}
} // namespace

// Strips CR so CRLF text parses like LF, and skips empty lines. Every remaining line is kept in
// Lines, with or without '='. Name and value are trimmed, and a repeated name overwrites the
// earlier value, so "version = 2.3" gives Version "2.3".
TUpdateDescription TUpdateDescription::Parse(const QByteArray& AText) {
    TUpdateDescription result;
    QString text = QString::fromUtf8(AText);
    text.remove(QLatin1Char('\r'));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        result.Lines.append(line);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString name = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (name == QLatin1String("version"))
            result.Version = value;
        else if (name == QLatin1String("url"))
            result.Url = value;
        else if (name == QLatin1String("file"))
            result.File = value;
    }
    static const QRegularExpression versionPattern(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,3}$"));
    // The file name becomes part of a path in the base folder: only a bare, harmless name is accepted.
    if (result.Version.isEmpty() || result.Url.isEmpty() || result.File.isEmpty() ||
        !versionPattern.match(result.Version).hasMatch() || !IsSafeFileNamePart(result.File) ||
        result.File.compare(QLatin1String("update.txt"), Qt::CaseInsensitive) == 0)
        throw Exception(QStringLiteral("Ungültige Update-Datei"));
    return result;
}

// Compares the trimmed text before the first '='. A line without '=' is its own section 0, so it
// is kept unless it reads exactly "url".
QByteArray TUpdateDescription::WithoutUrl() const {
    QByteArray result;
    for (const QString& line : Lines) {
        if (line.section(QLatin1Char('='), 0, 0).trimmed() == QLatin1String("url"))
            continue;
        result += line.toUtf8() + '\n';
    }
    return result;
}

TUpdateOptions TUpdateOptions::Defaults() {
    return TUpdateOptions{QStringLiteral(TAVOLIND_UPDATE_SERVER_URL), GetLocalDataDir(), GetAppDir(), GetAppVersion(),
                          TRestOptions()};
}

// A blank server URL turns the check off. cleanPath plus a trailing '/' makes "/usr" count as
// "/usr/", so it is a package folder, while "/usr/local" does not count. An empty callback falls
// back to HasWriteAccess.
bool UpdateCheckWanted(const TUpdateOptions& AOptions, const std::function<bool(const QString&)>& AHasWriteAccess) {
    if (AOptions.ServerUrl.trimmed().isEmpty())
        return false;
    const QString dir = QDir::cleanPath(AOptions.AppDir) + QLatin1Char('/');
    const bool packageFolder = dir.startsWith(QLatin1String("/usr/")) && !dir.startsWith(QLatin1String("/usr/local/"));
    return !packageFolder && (AHasWriteAccess ? AHasWriteAccess(AOptions.AppDir) : HasWriteAccess(AOptions.AppDir));
}

TUpdateThread::TUpdateThread(TDBMeta* AMetaSQL, const TSettings& ASettings, TCipherData* ACipher,
                             const TUpdateOptions& AOptions, QObject* AParent)
    : THandOverThread(AParent), FMetaSQL(AMetaSQL), FSettings(ASettings), FCipher(ACipher), FOptions(AOptions) {}

// Stops and waits so the run never uses members after they are destroyed.
TUpdateThread::~TUpdateThread() {
    StopThread(true);
    WaitFor();
}

// After the base stop, any live connection is disconnected so a blocking Get returns. The lock is
// needed because the run thread swaps FRESTConnection.
void TUpdateThread::StopThread(bool AStopStatusMessages) {
    THandOverThread::StopThread(AStopStatusMessages);
    QMutexLocker lock(&FRESTLock);
    if (FRESTConnection)
        FRESTConnection->HttpDisconnect(true);
}

void TUpdateThread::Report(const QString& AMessage, TStatusType AType) { SetStatus(AMessage, AType, LogOnly); }

// Any std::exception from the check is caught, marks the run as failed and goes to the log.
void TUpdateThread::run() {
    if (Terminated())
        return;
    try {
        RunUpdateCheck();
    } catch (const std::exception& e) {
        SetErrorOnExecute();
        Report(MessageOf(e), TStatusType::stError);
    }
}

void TUpdateThread::RunUpdateCheck() {
    QElapsedTimer elapsed;
    elapsed.start();
    Report(QStringLiteral("Überprüfung auf neue Version gestartet..."));
    bool ok = false;
    // An existing hand-over file means a download is still waiting for the next start; this counts
    // as success without contacting the server.
    if (QFile::exists(FOptions.LocalDataDir + QStringLiteral("update.txt"))) {
        Report(QStringLiteral("Eine neue Version wurde bereits heruntergeladen."));
        ok = true;
    } else {
        // CheckAndDownload appends each temp file before writing it, so the list is complete even
        // when it throws partway.
        QStringList tempFiles;
        try {
            ok = CheckAndDownload(tempFiles);
        } catch (const EHttpProtocolError& e) {
            SetErrorOnExecute();
            Report(QStringLiteral("Überprüfung auf neue Version: Fehler: HTTPStatusCode=%1, %2")
                       .arg(e.ErrorCode())
                       .arg(e.Message()),
                   TStatusType::stError);
        } catch (const std::exception& e) {
            SetErrorOnExecute();
            Report(QStringLiteral("Überprüfung auf neue Version: Fehler: ") + MessageOf(e), TStatusType::stError);
        }
        {
            // Closes the server connection once the check is over, whether it succeeded or failed.
            QMutexLocker lock(&FRESTLock);
            if (FRESTConnection)
                FRESTConnection->HttpDisconnect(true);
        }
        for (const QString& file : std::as_const(tempFiles)) {
            try {
                // If wiping fails, the file is at least removed.
                WipeAndDeleteFile(file);
            } catch (const std::exception&) {
                QFile::remove(file);
            }
        }
    }
    Report(QStringLiteral("Überprüfung auf neue Version beendet, Dauer: %1")
               .arg(FormatTimeText(true, TDateTime(double(elapsed.elapsed()) / 86400000.0))));
    if (!ok || ErrorOnExecute()) {
        if (Terminated())
            Report(QStringLiteral("Überprüfung auf neue Version wurde abgebrochen."), TStatusType::stWarning);
        else
            Report(QStringLiteral("Überprüfung auf neue Version: Es sind Fehler aufgetreten!"), TStatusType::stError);
    } else {
        // The check time is stored only on success, which includes "no new version", "no write
        // access" and "already downloaded".
        FMetaSQL->SetMetaFieldValue(QStringLiteral("LASTUPDATECHECK"), OzkWire::DateTimeToWire(TDateTime::Now()));
        Report(QStringLiteral("Überprüfung auf neue Version erfolgreich durchgeführt."));
    }
    // The lock is declared after connection, so it is released first, and the connection is
    // destroyed outside the mutex. StopThread then finds nothing to disconnect.
    std::unique_ptr<TdmOzkRest> connection;
    QMutexLocker lock(&FRESTLock);
    connection = std::move(FRESTConnection);
}

bool TUpdateThread::CheckAndDownload(QStringList& ATempFiles) {
    const QString descriptionUrl = FOptions.ServerUrl + QStringLiteral("/download/tavolind/update.txt");
    auto connection =
        std::make_unique<TdmOzkRest>(descriptionUrl, QString(), QString(), FSettings.Proxy, *FCipher, FOptions.Rest);
    // Every progress step goes through OnWork, which can abort the transfer.
    connection->Http().OnWork = [this](qint64 AWorkCount, qint64 AContentLength, bool AChunked) {
        OnWork(AWorkCount, AContentLength, AChunked);
    };
    {
        // Published under the lock before the first request so StopThread can reach it.
        QMutexLocker lock(&FRESTLock);
        FRESTConnection = std::move(connection);
    }
    if (Terminated())
        return false;

    QBuffer text;
    text.open(QIODevice::ReadWrite);
    FRESTConnection->Http().Get(descriptionUrl, text, qint64{64} * 1024);
    const TUpdateDescription description = TUpdateDescription::Parse(text.data());

    // A version equal to or older than the program's means there is nothing to do, and the check
    // still counts as successful.
    if (CompareVersions(description.Version, FOptions.AppVersion) <= 0) {
        Report(QStringLiteral("Keine neue Version verfügbar."));
        return true;
    }
    if (!HasWriteAccess(FOptions.AppDir)) {
        Report(QStringLiteral("Es ist eine neue Version verfügbar. Diese kann nicht heruntergeladen werden, da Sie "
                              "keine Schreibrechte auf das Installationsverzeichnis besitzen. Bitte wenden Sie sich an "
                              "einen Administrator."));
        return true;
    }

    // Url "dl" and File "setup.exe" give "dl/setup.exe"; the signature is the same URL plus
    // ".sig".
    const QString installerUrl = description.Url + QLatin1Char('/') + description.File;
    const QString installerTemp = NewTempName(description.File);
    ATempFiles.append(installerTemp);
    DownloadTo(installerUrl, installerTemp);
    // The next start installs only a signed installer: without its signature nothing is handed over.
    const QString signatureTemp = NewTempName(description.File + QStringLiteral(".sig"));
    ATempFiles.append(signatureTemp);
    // A missing signature fails the whole check, so no hand-over file is written.
    try {
        DownloadTo(installerUrl + QStringLiteral(".sig"), signatureTemp);
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Die Signatur des Updates konnte nicht heruntergeladen werden: ") +
                        MessageOf(e));
    }
    // A stopped run places nothing in the base data folder.
    if (Terminated() || !QFile::exists(installerTemp))
        return false;

    const QString target = FOptions.LocalDataDir + description.File;
    // Builds a writer that copies a temp file to the given .part name.
    const auto copyFrom = [](const QString& ASource) {
        return [ASource](const QString& APart) { return QFile::copy(ASource, APart); };
    };
    // The installer and signature go first and "update.txt" last, so the hand-over file only
    // appears once both other files are in place.
    ReplaceFile(target, copyFrom(installerTemp));
    ReplaceFile(target + QStringLiteral(".sig"), copyFrom(signatureTemp));
    const QByteArray handOver = description.WithoutUrl();
    ReplaceFile(FOptions.LocalDataDir + QStringLiteral("update.txt"), [&handOver](const QString& APart) {
        QFile file(APart);
        // The write succeeds only when every byte was written and flushed.
        return file.open(QIODevice::WriteOnly) && file.write(handOver) == handOver.size() && file.flush();
    });
    Report(QStringLiteral("Neue Version erfolgreich heruntergeladen. Das Update wird beim nächsten Start automatisch "
                          "gestartet."));
    // Also shows a message box to the user, not only the log.
    SetStatus(QStringLiteral("Es ist eine neue Version der App verfügbar. Um das Update einzuspielen, starten Sie die "
                             "App neu."),
              TStatusType::stInfo, TStatusTargets{TStatusTarget::sltMessageBox});
    return true;
}

// Truncates any old content, streams the response into the file and checks the flush; QFile closes
// the file when it goes out of scope.
void TUpdateThread::DownloadTo(const QString& AUrl, const QString& AFile) {
    QFile file(AFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Datei konnte nicht angelegt werden: %1").arg(file.errorString()));
    FRESTConnection->Http().Get(AUrl, file);
    if (!file.flush())
        throw EInOutError(QStringLiteral("Datei konnte nicht geschrieben werden: %1").arg(file.errorString()));
}

// The throw ends the transfer from inside Get, and the caller reports it as an error. Progress is
// shown only for a known length over 750 bytes. For example, 300 of 2000 bytes is 15%, a multiple
// of 5, so "15% von 2 KB" is shown; KB is rounded up.
void TUpdateThread::OnWork(qint64 AWorkCount, qint64 AContentLength, bool AChunked) {
    if (Terminated())
        throw Exception(QStringLiteral("Download abgebrochen"));
    if (AContentLength > 750 && !AChunked) {
        const qint64 percent = AWorkCount * 100 / AContentLength;
        if (percent % 5 == 0)
            SetStatus(QStringLiteral("Lade Update: %1% von %2 KB").arg(percent).arg((AContentLength + 1023) / 1024),
                      TStatusType::stInfo, TStatusTargets{TStatusTarget::sltStatusbar});
    }
}
