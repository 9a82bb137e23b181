/*
 * Keeps one running program per base folder, and installs a downloaded update before any window
 * exists. The first start takes the lock file in IsAnotherInstanceRunning and then calls Listen to
 * serve a local socket. A later start calls ActivateRunningInstance, which sends one request line
 * and expects one answer line. SocketName derives the socket's name from a hash of the base
 * folder, and InstanceSocketFolder chooses where the socket lives. InstallUpdate reads the update
 * list, discards stale or invalid hand-overs, asks the user, verifies a private copy of the
 * installer against its signature and starts that copy.
 */
#include "uProgramEntry.h"

#include "uInstallerSignature.h"
#include "uPrivateFolder.h"
#include "uSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <unistd.h>

namespace {
// The whole protocol: one request line from the second program, one answer line from the first.
const QByteArray ActivateRequest = "activate\n";
const QByteArray ActivateAnswer = "ok\n";
// An update list is a few short lines; anything larger is not ours.
constexpr qint64 MaxUpdateListSize = qint64(64) * 1024;
} // namespace

// ---------------------------------------------------------------------------------------------------
// One running program per base folder

TSingleInstance::TSingleInstance(const QString& ABaseDir, QObject* AParent) : QObject(AParent), FBaseDir(ABaseDir) {
    // The trailing slash lets file names be appended directly to FBaseDir.
    if (!FBaseDir.endsWith(QLatin1Char('/')))
        FBaseDir += QLatin1Char('/');
}

TSingleInstance::~TSingleInstance() {
    if (FServer)
        FServer->close();
}

QString TSingleInstance::LockFileName() const { return FBaseDir + QStringLiteral("tavolind.lock"); }

QString TSingleInstance::SocketName() const {
    // Named after the base folder, so that programs on different base folders do not meet.
    const QFileInfo info(FBaseDir);
    // When the folder exists, its canonical path is used, so links and ".." parts lead to the same
    // socket. Otherwise the cleaned absolute path is used.
    const QString base = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    // The first 16 hex digits of the SHA-256, so the name is always 25 characters long.
    const QByteArray hash = QCryptographicHash::hash(base.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString name = QStringLiteral("instance-") + QString::fromLatin1(hash);
    // The name's length is passed along so the folder can be chosen to keep the full path within
    // the socket limit.
    return InstanceSocketFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/tmp"), name.size()) + name;
}

// Lengths are counted as encoded file-name bytes. For example, a 33-byte runtime folder plus a
// 25-byte name gives 58, which is within MaxInstanceSocketPath, so the runtime folder is used.
QString InstanceSocketFolder(const QString& ARuntimeDir, const QString& AShortRoot, int ANameLength) {
    if (!ARuntimeDir.isEmpty() && QDir::isAbsolutePath(ARuntimeDir)) {
        const QString folder = QDir::cleanPath(ARuntimeDir) + QStringLiteral("/Tavolind-instance/");
        if (QFile::encodeName(folder).size() + ANameLength <= MaxInstanceSocketPath)
            return EnsurePrivateFolder(folder);
    }
    // The fallback folder carries the effective user ID, so different users never share a socket
    // folder.
    const QString folder = QDir::cleanPath(AShortRoot) + QStringLiteral("/Tavolind-instance-%1/").arg(::geteuid());
    if (QFile::encodeName(folder).size() + ANameLength > MaxInstanceSocketPath)
        throw EInOutError(QStringLiteral("Der Ordner \"%1\" ist für eine Socket-Adresse zu lang.").arg(folder));
    return EnsurePrivateFolder(folder);
}

bool TSingleInstance::IsAnotherInstanceRunning() {
    // The base folder must exist before the lock file can be created in it.
    QDir().mkpath(FBaseDir);
    FLock = std::make_unique<QLockFile>(LockFileName());
    // Only a lock of a live process counts; a dead one's lock is removed by tryLock.
    FLock->setStaleLockTime(0);
    // The lock is tried without waiting. On success, FLock keeps holding it for as long as this
    // object lives.
    if (FLock->tryLock(0))
        return false;
    // Only LockFailedError means another holder. Any other lock error, such as missing
    // permissions, is raised, so the program does not run unguarded.
    if (FLock->error() == QLockFile::LockFailedError)
        return true;
    throw EInOutError(QStringLiteral("Sperrdatei \"%1\" kann nicht angelegt werden.").arg(LockFileName()));
}

bool TSingleInstance::ActivateRunningInstance(int ATimeoutMs) {
    QString name;
    try {
        // SocketName throws when no private folder can be had.
        name = SocketName();
    } catch (const Exception&) {
        return false; // no folder of ours, so no running program to ask
    }
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(ATimeoutMs))
        return false;
    socket.write(ActivateRequest);
    if (!socket.waitForBytesWritten(ATimeoutMs))
        return false;
    // The answer may arrive in pieces. Each wait has its own timeout, so the whole exchange can
    // take longer than ATimeoutMs.
    while (socket.bytesAvailable() < ActivateAnswer.size()) {
        if (!socket.waitForReadyRead(ATimeoutMs))
            return false;
    }
    // Only the exact answer bytes count as success.
    return socket.read(ActivateAnswer.size()) == ActivateAnswer;
}

bool TSingleInstance::Listen(std::function<void()> AOnActivate) {
    FOnActivate = std::move(AOnActivate);
    // The server is created before the name is known, so the destructor can close it even when the
    // name cannot be had.
    FServer = new QLocalServer(this);
    // With UserAccessOption, only this user may connect.
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    QString name;
    try {
        name = SocketName();
    } catch (const Exception&) {
        return false;
    }
    // We hold the lock: a socket file left behind by a crashed program is ours to remove.
    QLocalServer::removeServer(name);
    if (!FServer->listen(name))
        return false;
    connect(FServer, &QLocalServer::newConnection, this, [this]() {
        while (QLocalSocket* client = FServer->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client]() {
                // More than 64 pending bytes cannot be a request line of this protocol, so the
                // connection is dropped.
                if (client->bytesAvailable() > 64) { // not a request of ours
                    client->abort();
                    return;
                }
                // A partial line is left buffered until the next readyRead brings its end.
                if (!client->canReadLine())
                    return;
                // Any other line gets no answer, only the disconnect below. Each connection
                // handles exactly one line.
                if (client->readLine() == ActivateRequest) {
                    if (FOnActivate)
                        FOnActivate();
                    client->write(ActivateAnswer);
                    client->flush();
                }
                client->disconnectFromServer();
            });
        }
    });
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Update installation

const QString UpdateQuestionText = QStringLiteral(
    "Es ist die neue Version %1 für die App verfügbar. Aktuell installiert ist die Version %2. Möchten Sie die "
    "Software jetzt aktualisieren?");
const QString UpdateNoWriteAccessText = QStringLiteral(
    "Es wurde eine neue Version heruntergeladen. Diese kann jedoch nicht installiert werden, da Sie keine "
    "Schreibrechte auf das Installationsverzeichnis besitzen. Bitte wenden Sie sich an einen Administrator.");

namespace {

// Valid is set only by ReadUpdateList, after all lines have been read.
struct TUpdateList {
    QString Version;
    QString File;
    bool Valid = false;
};

// Rejects anything that could point outside the base folder: empty, "." and "..", either path
// separator, or an embedded NUL.
bool IsBareFileName(const QString& AName) {
    return !AName.isEmpty() && AName != QLatin1String(".") && AName != QLatin1String("..") &&
           !AName.contains(QLatin1Char('/')) && !AName.contains(QLatin1Char('\\')) && !AName.contains(QChar(0));
}

TUpdateList ReadUpdateList(const QString& AFileName) {
    TUpdateList list;
    QFile f(AFileName);
    // An unreadable or oversized file yields a list that is not valid.
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxUpdateListSize)
        return list;
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Lines have the form "name=value" and may end in CR LF. Lines without '=' and unknown names
    // are skipped, and a repeated name keeps its last value.
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString name = QString::fromUtf8(line.left(eq)).trimmed();
        const QString value = QString::fromUtf8(line.mid(eq + 1)).trimmed();
        if (name == QLatin1String("version"))
            list.Version = value;
        else if (name == QLatin1String("file"))
            list.File = value;
    }
    static const QRegularExpression version(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,5}$"));
    list.Valid = version.match(list.Version).hasMatch() && IsBareFileName(list.File);
    return list;
}

void RemoveQuietly(const QString& AFileName) {
    // A dangling symlink reports as not existing, so it is checked separately in order to be
    // removed as well.
    if (QFileInfo::exists(AFileName) || QFileInfo(AFileName).isSymLink())
        QFile::remove(AFileName);
}

bool StartDetached(const QString& AProgram, const QStringList& AArguments, const QString& AWorkDir, int& AError) {
    QProcess process;
    process.setProgram(AProgram);
    process.setArguments(AArguments);
    process.setWorkingDirectory(AWorkDir);
    if (process.startDetached())
        return true;
    // The error code is only a guess: EACCES when the file exists, otherwise ENOENT.
    AError = QFileInfo::exists(AProgram) ? EACCES : ENOENT;
    return false;
}

} // namespace

TInstallUpdateResult InstallUpdate(const TInstallUpdateOptions& AOptions) {
    const QString listFile = AOptions.BaseDir + QStringLiteral("update.txt");
    // The checks below run in a fixed order: list present, valid, newer than the running version,
    // installer present, folder writable, user agrees. Each failure except the user's refusal
    // removes at least the list.
    if (!QFileInfo::exists(listFile))
        return TInstallUpdateResult::iuContinue;
    const TUpdateList list = ReadUpdateList(listFile);
    if (!list.Valid) {
        // Not a list the update thread wrote: it goes, nothing it names is touched.
        RemoveQuietly(listFile);
        return TInstallUpdateResult::iuContinue;
    }
    const QString installer = AOptions.BaseDir + list.File;
    const QString signature = installer + QStringLiteral(".sig");
    auto removeAll = [&]() {
        RemoveQuietly(listFile);
        RemoveQuietly(installer);
        RemoveQuietly(signature);
    };
    if (CompareVersions(list.Version, AOptions.AppVersion) <= 0) {
        removeAll();
        return TInstallUpdateResult::iuContinue;
    }
    // Only the list is removed here; a leftover signature file is left in place.
    if (!QFileInfo(installer).isFile()) {
        RemoveQuietly(listFile);
        return TInstallUpdateResult::iuContinue;
    }
    // The injected check, when set, replaces the built-in HasWriteAccess.
    const bool writable =
        AOptions.HasWriteAccess ? AOptions.HasWriteAccess(AOptions.AppDir) : HasWriteAccess(AOptions.AppDir);
    if (!writable) {
        // A system-wide install updates through its package manager: say it once and drop the hand-over.
        if (AOptions.Warn)
            AOptions.Warn(UpdateNoWriteAccessText);
        removeAll();
        return TInstallUpdateResult::iuContinue;
    }
    // Without a way to ask, or when the user declines, every file stays, so the question comes
    // again at the next start.
    if (!AOptions.AskYesNo || !AOptions.AskYesNo(UpdateQuestionText.arg(list.Version, AOptions.AppVersion)))
        return TInstallUpdateResult::iuContinue;

    // Verify a private copy and run exactly that copy: the base folder could change after the check.
    const QString copy = GetTempDir() + list.File;
    const QString copySignature = copy + QStringLiteral(".sig");
    RemoveQuietly(copy);
    RemoveQuietly(copySignature);
    QString detail;
    try {
        if (!QFileInfo(signature).isFile()) {
            detail = QStringLiteral("Signatur fehlt");
            throw ESignatureError(InstallerSignatureInvalidText);
        }
        if (!QFile::copy(installer, copy) || !QFile::copy(signature, copySignature)) {
            detail = QStringLiteral("Kopie in den privaten Ordner misslungen");
            throw ESignatureError(InstallerSignatureInvalidText);
        }
        // Every failure in this block is raised as ESignatureError, so all refusals share the
        // cleanup below, and detail adds the reason to the log line.
        VerifyInstallerSignature(copy, copySignature, AOptions.TrustAnchorPem, AOptions.MakerName, &detail);
    } catch (const ESignatureError& e) {
        RemoveQuietly(copy);
        RemoveQuietly(copySignature);
        removeAll();
        if (AOptions.LogWarning)
            AOptions.LogWarning(e.Message() + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + u')'));
        return TInstallUpdateResult::iuContinue;
    }
    // The copy's signature has served its purpose. The installer copy becomes readable, writable
    // and executable by its owner only.
    RemoveQuietly(copySignature);
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    int error = 0;
    // Uses the injected starter when one is set, otherwise a detached process.
    const auto start = AOptions.Start ? AOptions.Start : StartDetached;
    // A failed start raises an exception; the hand-over files and the checked copy stay in place.
    if (!start(copy, {QStringLiteral("/update")}, AOptions.BaseDir, error))
        throw Exception(QStringLiteral("ErrorCode: %1, File: %2").arg(error).arg(copy));
    return TInstallUpdateResult::iuEndProgram;
}
