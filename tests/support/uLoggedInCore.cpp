#include "uLoggedInCore.h"

#include "uBaseThread.h"
#include "uCodepage1252.h"
#include "uDatabase.h"
#include "uProcessUntil.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>

#include <stdexcept>

namespace {

// Stands in for a synchronisation: runs until released or stopped.
class TWaitingThread : public TBaseThread {
public:
    // The thread keeps a reference to the harness's release flag, so the harness must outlive
    // every thread the factory creates.
    TWaitingThread(const TInstance& AInst, TDBData* ADB, const TSettings& ASettings, TCipherData* ACipher,
                   std::atomic<bool>& ARelease)
        : TBaseThread(AInst, ADB, ASettings, ACipher), FRelease(ARelease) {}

protected:
    // The loop polls every 5 ms until ReleaseSync or a stop from the core ends it.
    void run() override {
        while (!FRelease.load() && !Terminated())
            msleep(5);
    }

private:
    std::atomic<bool>& FRelease;
};

const QString UnreachableServer = QStringLiteral("http://127.0.0.1:1");

} // namespace

TLoggedInCore::TLoggedInCore(TLoggedInCoreOptions AOptions)
    : FOptions(std::move(AOptions)), FOldRuntimeDir(qgetenv("XDG_RUNTIME_DIR")) {
    if (!FDir.isValid())
        throw std::runtime_error("no temporary folder");
    if (FOptions.FBaseDir.isEmpty())
        FOptions.FBaseDir = FDir.filePath(QStringLiteral("base"));
    // The private temporary folder lies inside the runtime folder: one per harness.
    QDir().mkpath(FDir.filePath(QStringLiteral("run")));
    // The variable is set before CreateCore, so the core sees the harness's runtime folder from
    // the start.
    qputenv("XDG_RUNTIME_DIR", FDir.filePath(QStringLiteral("run")).toUtf8());
    CreateCore();
    // The set-up runs asynchronously; ProcessUntil keeps events flowing until the state changes or
    // 300000 ms (five minutes) pass.
    Core().StartGeneratePassword(FOptions.FPassword, false);
    // Benchmarks derive the key at full strength: minutes on a loaded machine.
    if (!ProcessUntil([this] { return Core().AppState() == TAppState::asDatabaseCreatedOrReset; }, 300000))
        throw std::runtime_error("the core's first set-up did not finish");
    Login();

    if (FOptions.FInstances > 0) {
        // For example, Instances(3) renames the set-up's instance to "Instanz 1" and then creates
        // "Instanz 2" and "Instanz 3".
        TInstance first = Core().ActiveInstance();
        first.FName = QStringLiteral("Instanz 1");
        first.FRISURL = UnreachableServer;
        first.FRISUsername = QStringLiteral("u");
        first.FRISPassword = QStringLiteral("p");
        Core().SaveInstance(first);
        for (int i = 2; i <= FOptions.FInstances; ++i)
            Core().CreateNewInstance(QStringLiteral("Instanz %1").arg(i), UnreachableServer, QStringLiteral("u"),
                                     QStringLiteral("p"));
    }
    // Clients come from the server: the second connection writes them as a synchronisation would.
    for (int c = 1; c <= FOptions.FClients; ++c)
        SideDB().SaveClient(TClient::Create(QString::number(100 + c), QStringLiteral("Mandant %1").arg(c)));
}

TLoggedInCore::~TLoggedInCore() {
    FRelease = true;
    // The second connection is closed before the core is freed.
    FSideDB.reset();
    // A suite's shared harness may end after the application object.
    if (QCoreApplication::instance()) {
        if (FOptions.FProgramCore) {
            BaseSystem().StopThreads(true);
            FreeBaseSystem();
        } else {
            FOwnCore.reset();
        }
    }
    // A null saved value means the variable was unset, so it is removed rather than set to empty.
    if (FOldRuntimeDir.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", FOldRuntimeDir);
}

void TLoggedInCore::CreateCore() {
    // Each message is collected whatever its type or target.
    auto status = [this](const QString& AMessage, TStatusType, TStatusTargets) { Statuses.append(AMessage); };
    TBaseSystem* core = nullptr;
    if (FOptions.FProgramCore) {
        core = &CreateBaseSystem([] {}, [](TRefreshType, const QString&) {}, status, FOptions.FBaseDir);
    } else {
        FOwnCore = std::make_unique<TBaseSystem>(FOptions.FBaseDir);
        FOwnCore->SetOnStatusEvent(status);
        core = FOwnCore.get();
    }
    if (FOptions.FOwnProgramDir) {
        QDir().mkpath(FDir.filePath(QStringLiteral("program")));
        core->SetProgramDir(FDir.filePath(QStringLiteral("program")));
    }
    // The clock reads FNow on each call, so a later SetNow takes effect at once.
    if (FOptions.FFixedClock)
        core->SetClock([this] { return FNow; });
    if (FOptions.FFakeSync) {
        TThreadFactories f = TThreadFactories::Default();
        // Only the synchronisation factory is replaced; the others keep their defaults.
        f.Sync = [this](const TInstance& AInst, TDBData* ADB, const TSettings& ASettings, TCipherData* ACipher,
                        const TRefreshEvent&) -> TBaseThread* {
            return new TWaitingThread(AInst, ADB, ASettings, ACipher, FRelease);
        };
        core->SetThreadFactories(f);
    }
}

void TLoggedInCore::Login() {
    // Background work is switched off before Login, so logging in starts none.
    Core().SetLoginStartsBackgroundWork(false);
    Core().Login(FOptions.FPassword);
}

TDBData& TLoggedInCore::SideDB() {
    // A connection to another instance is closed before the new one opens.
    if (!FSideDB || FSideDB->InstanceID() != InstanceID()) {
        FSideDB.reset();
        FSideDB = std::make_unique<TSideDB>(Core(), FOptions.FPassword);
    }
    return FSideDB->DB();
}

TCipherData& TLoggedInCore::SideCipher() {
    // Called for its side effect: it makes sure FSideDB exists and belongs to the active instance.
    SideDB();
    return FSideDB->Cipher();
}

void TLoggedInCore::AddWords(const QString& AObjectID, TObjectType AObjectType, const QString& AText) {
    // The text is encoded as Windows-1252 bytes and read through a buffer, the same stream form
    // that AddWordsToWordList takes from files.
    QByteArray bytes = EncodeWindows1252(AText);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    SideDB().AddWordsToWordList(buffer, AObjectID, AObjectType);
}

void TLoggedInCore::Restart() {
    // The word list is saved before the connection closes, so the new core loads these words when
    // it opens the database.
    SideDB().SaveWordList();
    FSideDB.reset();
    if (FOptions.FProgramCore) {
        BaseSystem().StopThreads(true);
        FreeBaseSystem();
    } else {
        FOwnCore.reset();
    }
    CreateCore();
    Login();
}

void TLoggedInCore::ClearData() {
    SideDB().DeleteAllDataWithoutUserData();
    TNoteList notes;
    Core().GetNoteList(notes);
    for (const TNote& n : std::as_const(notes))
        Core().DeleteNote(n.FID);
    TUnreadItemList unread;
    SideDB().GetUnreadItemList(unread, QString(), false, false);
    for (const TUnreadItem& u : std::as_const(unread))
        SideDB().DeleteUnreadItem(u.FID, u.FObjectType);
    // The filter and both day ranges are reset to fixed values, so later suites sharing the folder
    // start alike.
    Core().MutableSettings().Filter.Clear();
    Core().MutableSettings().ShowMeetingsDaysPast = 14;
    Core().MutableSettings().ShowMeetingsDaysFuture = 14;
}
