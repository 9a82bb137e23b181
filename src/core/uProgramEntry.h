#pragma once
// The program entry before any window exists: one running program per base folder, and the installation
// of a program update that the update thread downloaded during an earlier run.
//
// One program per base folder: a lock file in the base folder ("tavolind.lock", a stale lock of a dead
// process is taken over) and a local socket in the private per-user folder, through which a second start
// asks the first to raise its window. Only the user can reach the socket (the folder has mode 0700).
//
// Thread: main thread, before the user interface runs (the socket is served by the event loop).

#include "uErrors.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // ABaseDir: the base folder (created when missing).
    explicit TSingleInstance(const QString& ABaseDir, QObject* AParent = nullptr);
    ~TSingleInstance() override;

    // Takes the lock; true when another running program holds it.
    bool IsAnotherInstanceRunning();
    // Asks the running program to raise its window; true when it answered.
    bool ActivateRunningInstance(int ATimeoutMs = 3000);
    // The first program: serves activation requests (AOnActivate runs on this thread). False when the
    // socket cannot be opened (the program still runs; a second start then just ends).
    bool Listen(std::function<void()> AOnActivate);

    QString LockFileName() const;
    // The socket's path (see InstanceSocketFolder); creates its folder. EInOutError when no private
    // folder can be had.
    QString SocketName() const;

private:
    QString FBaseDir;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
    std::function<void()> FOnActivate;
};

// The longest socket path we listen on: a Unix socket address holds 107 bytes and a NUL, and Qt listens
// with UserAccessOption in a temporary folder beside the name ("<name>XXXXXX/s", 8 bytes more).
constexpr int MaxInstanceSocketPath = 99;

// The folder of the single-instance socket, a private folder of its own (not the private temporary
// folder, whose files the login deletes): ARuntimeDir + "/Tavolind-instance/" while the socket's path
// (ANameLength bytes of name) stays within MaxInstanceSocketPath, else AShortRoot +
// "/Tavolind-instance-<uid>/" (created 0700, refused when it is a link or another user's). ARuntimeDir
// empty or relative counts as missing. Raises EInOutError when neither can be used.
QString InstanceSocketFolder(const QString& ARuntimeDir, const QString& AShortRoot, int ANameLength);

// ---- update installation ----

struct TInstallUpdateOptions {
    QString BaseDir;    // holds "update.txt" and the installer (with trailing '/')
    QString AppDir;     // program folder; an update is installed only when the user can write it
    QString AppVersion; // four dot-separated numbers
    QByteArray TrustAnchorPem;
    QString MakerName;
    // The user's answer to the update question (Yes = true).
    std::function<bool(const QString& AQuestion)> AskYesNo;
    // Whether the user can write the program folder; default HasWriteAccess (tests replace it).
    std::function<bool(const QString& AFolder)> HasWriteAccess;
    // A warning box.
    std::function<void(const QString& AMessage)> Warn;
    // A warning line for the status log (shown once the window exists).
    std::function<void(const QString& AMessage)> LogWarning;
    // Starts the checked copy of the installer with its arguments in the working folder; returns false
    // and sets AError when it cannot be started. Default: a detached process (no shell).
    std::function<bool(const QString& AProgram, const QStringList& AArguments, const QString& AWorkDir, int& AError)>
        Start;
};

enum class TInstallUpdateResult { iuContinue, iuEndProgram };

// The update question ("%1" the new version, "%2" the installed one) and the no-write-access warning.
extern const QString UpdateQuestionText;
extern const QString UpdateNoWriteAccessText;

// Checks "update.txt" in the base folder and installs a newer, correctly signed installer after asking.
// iuEndProgram: the installer runs, the program must end now. A refused signature deletes the installer,
// its signature and "update.txt" and continues. Raises Exception "ErrorCode: %d, File: %s" when the
// checked installer cannot be started (the hand-over files stay).
TInstallUpdateResult InstallUpdate(const TInstallUpdateOptions& AOptions);

// The build's trust anchor and maker name for update installers (CMake settings
// TAVOLIND_UPDATE_TRUST_ANCHOR_FILE, TAVOLIND_MAKER_NAME; without a trust anchor no update is installed).
QByteArray BuiltInUpdateTrustAnchor();
QString BuiltInMakerName();
