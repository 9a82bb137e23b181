#pragma once
// Test fixture of the synchronisation tests: a fresh instance (database, folder, cipher) and a run of
// TSyncThread against the demo server, with the status messages collected on the test's main thread.

#include "dOzkRest.h"
#include "uDatabase.h"
#include "uDemoServerProcess.h"
#include "uEncryptionSupport.h"
#include "uSettings.h"
#include "uSyncThread.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

struct TStatusLine {
    QString Message;
    TStatusType Type;
    TStatusTargets Targets;
};

// The cipher shared by all tests of the process (key derivation is slow).
TCipherData& TestCipher();

// One local instance "1" in a temporary data folder.
class TSyncTestInstance {
public:
    explicit TSyncTestInstance(const TDemoServerProcess& AServer, const QString& AInstanceID = QStringLiteral("1"));

    // Runs one synchronisation to its end; the thread's messages are collected in Status.
    // AOnStarted runs on the test thread right after the start (e.g. to stop the run).
    bool Sync(const std::function<void(TSyncThread&)>& AWhileRunning = {});
    // Whether a status message contains ATextPart.
    bool HasStatus(const QString& ATextPart) const;
    QString StatusText() const;
    // The decrypted content of a stored file (internal name), or an empty array when it cannot be read.
    QByteArray Decrypted(const QString& AInternalName) const;
    // The decrypted word file of an object (key: the object's internal name).
    QByteArray DecryptedWordFile(const QString& AInternalName) const;
    QString DiskPath(const QString& AInternalName) const;

    TDBData& Data() { return *FData; }
    QString InstanceDir() const { return FData->GetInstanceDir(); }
    TInstance Instance;
    TSettings Settings;
    QList<TStatusLine> Status;
    QList<TRefreshType> Refreshes;

private:
    QTemporaryDir FDir;
    std::unique_ptr<TDBData> FData;
};

// Every file (recursively) below AFolder whose name matches one of the wildcard AMasks.
QStringList FilesBelow(const QString& AFolder, const QStringList& AMasks = {QStringLiteral("*")});
