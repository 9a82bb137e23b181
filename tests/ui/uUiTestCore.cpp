/*
 * Builds the core for UI tests in a temporary data folder with its own runtime folder, and
 * restores the previous XDG_RUNTIME_DIR on destruction. With AFakeSync, each synchronisation
 * thread is a TWaitingThread that runs until FRelease is set or it is stopped, so a test can
 * observe a synchronisation in progress. SideDB opens a second connection to the active instance's
 * database on demand and reopens it when the active instance changes. TSideDB decrypts the global
 * header with the app password to get that connection's keys.
 */
#include "uUiTestCore.h"

#include "uBaseThread.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "ui_test_support.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Stands in for a synchronisation: runs until released or stopped.
class TWaitingThread : public TBaseThread {
public:
    TWaitingThread(const TInstance& AInst, TDBData* ADB, const TSettings& ASettings, TCipherData* ACipher,
                   std::atomic<bool>& ARelease)
        : TBaseThread(AInst, ADB, ASettings, ACipher), FRelease(ARelease) {}

protected:
    void run() override {
        // Polls every 5 ms; either a release or a stop ends the loop.
        while (!FRelease.load() && !Terminated())
            msleep(5);
    }

private:
    // Refers to the owning core's FRelease, which the core's destructor sets before it stops the
    // threads.
    std::atomic<bool>& FRelease;
};

} // namespace

// The previous value is saved first. A null value means the variable was unset, and the destructor
// then unsets it again instead of setting it empty.
TUiTestCore::TUiTestCore(bool AFakeSync) : FOldRuntimeDir(qgetenv("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", FDir.filePath(QStringLiteral("run")).toUtf8());
    QDir().mkpath(FDir.filePath(QStringLiteral("run")));
    TBaseSystem& core = CreateBaseSystem(
        [] {}, [](TRefreshType, const QString&) {},
        [this](const QString& AMessage, TStatusType, TStatusTargets) { FStatus.append(AMessage); },
        FDir.filePath(QStringLiteral("base")));
    if (AFakeSync) {
        TThreadFactories f = TThreadFactories::Default();
        f.Sync = [this](const TInstance& AInst, TDBData* ADB, const TSettings& ASettings, TCipherData* ACipher,
                        TRefreshEvent) -> TBaseThread* {
            return new TWaitingThread(AInst, ADB, ASettings, ACipher, FRelease);
        };
        core.SetThreadFactories(f);
    }
    core.StartGeneratePassword(AppPassword, false);
    // If first-time set-up does not reach asDatabaseCreatedOrReset, the whole test run aborts.
    if (!UiTest::ProcessUntil([&core] { return core.AppState() == TAppState::asDatabaseCreatedOrReset; }))
        qFatal("first-time set-up did not finish");
    core.SetLoginStartsBackgroundWork(false);
    core.Login(AppPassword);
}

TUiTestCore::~TUiTestCore() {
    // Release comes first so that any waiting thread leaves its loop when StopThreads(true) runs.
    // The second connection is closed before the core is freed.
    FRelease = true;
    FSideDB.reset();
    BaseSystem().StopThreads(true);
    FreeBaseSystem();
    if (FOldRuntimeDir.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", FOldRuntimeDir);
}

TSideDB::TSideDB(TBaseSystem& ACore, const QString& APassword) : FCipher(std::make_unique<TCipherData>(1048576)) {
    TDBMeta meta(nullptr);
    meta.SetDatabaseFilename(ACore.DataDir() + QStringLiteral("meta.s3db"));
    if (!FCipher->DecryptGlobalHeader(
            APassword, TCipherData::HexToTBytes(meta.GetMetaFieldValue(QStringLiteral("GLOBALHEADER"), QString()))))
        qFatal("side connection: header not readable");
    FDB = std::make_unique<TDBData>(ACore.ActiveInstance().FID, ACore.DataDir(), FCipher.get());
}

TSideDB::~TSideDB() = default;

QString TSideDB::InstanceID() const { return FDB->InstanceID(); }

TDBData& TUiTestCore::SideDB() {
    // The connection is rebuilt when there is none or when it belongs to another instance. The old
    // connection is closed before the new one is opened.
    if (!FSideDB || FSideDB->InstanceID() != Core().ActiveInstance().FID) {
        FSideDB.reset();
        FSideDB = std::make_unique<TSideDB>(Core(), AppPassword);
    }
    return FSideDB->DB();
}

QStringList TRecordingFormActions::Messages() const {
    QStringList list;
    // The messages come out in the order the status lines were recorded.
    for (const TStatusLine& line : StatusLines)
        list.append(line.Message);
    return list;
}
