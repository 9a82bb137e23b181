// The application core driven headless: set-up, login, lock, access rule, thread control, password.
#include "uBaseSystem.h"
#include "uBaseThread.h"
#include "uDemoServerProcess.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uProcessUntil.h"
#include "uSideDB.h"
#include "uTestKeyDerivation.h"
#include "uSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace {

// This password is used for the set-up and for every login unless a test passes another one.
const QString Password = QStringLiteral("Korrekt-Pferd-Batterie-42");

// A single QCoreApplication serves the whole test program and is created on the first call. argc
// and argv are static because QCoreApplication needs them to stay valid for as long as it exists.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test_core_basesystem";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A stand-in for the synchronisation and word threads: records when it runs, optionally hands over a
// status message, and waits until released (or stopped).
struct TJournal {
    // The fake threads append from their own threads while the test reads from the main thread.
    // Both sides therefore take the mutex, and Get returns a copy.
    QMutex Lock;
    QStringList Events;
    void Add(const QString& AEvent) {
        QMutexLocker l(&Lock);
        Events.append(AEvent);
    }
    QStringList Get() {
        QMutexLocker l(&Lock);
        return Events;
    }
};

// TFakeThread's run records "kind:instance" and, if asked, reports one status message. It then
// polls every 5 ms until the shared release flag is set or Terminated() turns true. It keeps
// references into the fixture, so the fixture must outlive every such thread.
class TFakeThread : public TBaseThread {
public:
    TFakeThread(const QString& AKind, const TInstance& AInst, TDBData* ADB, const TSettings& ASettings,
                TCipherData* ACipher, TJournal& AJournal, std::atomic<bool>& ARelease, bool AReportStatus,
                const std::atomic<TStatusType>& AReportType)
        : TBaseThread(AInst, ADB, ASettings, ACipher), FKind(AKind), FJournal(AJournal), FRelease(ARelease),
          FReportStatus(AReportStatus), FReportType(AReportType) {}

protected:
    void run() override {
        FJournal.Add(FKind + u':' + InstanceID());
        if (FReportStatus)
            SetStatus(QStringLiteral("working %1").arg(InstanceID()), FReportType.load(), StatusTargetsDefault);
        // This loop keeps the thread "running" so that tests can look at queued and running
        // threads before releasing them.
        while (!FRelease.load() && !Terminated())
            msleep(5);
    }

private:
    QString FKind;
    TJournal& FJournal;
    std::atomic<bool>& FRelease;
    bool FReportStatus;
    // The type is held by reference and read only when run() executes, so a test can change it
    // between two runs.
    const std::atomic<TStatusType>& FReportType;
};

class BaseSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(FDir.isValid());
        // XDG_RUNTIME_DIR points into the temporary directory, and the directory is created,
        // before the core is built.
        qputenv("XDG_RUNTIME_DIR", FDir.filePath(QStringLiteral("run")).toUtf8());
        QDir().mkpath(FDir.filePath(QStringLiteral("run")));
        // Each test gets a new core under "base" in its own temporary directory. Its status texts
        // are collected in FStatus, its clock always returns FNow, and its threads come from the
        // fake factories.
        FCore = std::make_unique<TBaseSystem>(FDir.filePath(QStringLiteral("base")));
        FCore->SetOnStatusEvent(
            [this](const QString& AMessage, TStatusType, TStatusTargets) { FStatus.append(AMessage); });
        FCore->SetClock([this] { return FNow; });
        FCore->SetThreadFactories(FakeFactories(false));
    }
    void TearDown() override {
        // FRelease is set before the core is destroyed, so every fake thread leaves its wait loop
        // and can end during the destruction.
        FRelease = true;
        FCore.reset();
    }

    // The refresh event handed to Sync is ignored. Only sync threads report a status, and only
    // when AReportStatus is true; word threads never do.
    TThreadFactories FakeFactories(bool AReportStatus) {
        TThreadFactories f;
        f.Sync = [this, AReportStatus](const TInstance& AInst, TDBData* ADB, const TSettings& ASettings,
                                       TCipherData* ACipher, const TRefreshEvent&) -> TBaseThread* {
            return new TFakeThread(QStringLiteral("sync"), AInst, ADB, ASettings, ACipher, FJournal, FRelease,
                                   AReportStatus, FReportType);
        };
        f.Word = [this](const TInstance& AInst, TDBData* ADB, const TSettings& ASettings,
                        TCipherData* ACipher) -> TBaseThread* {
            return new TFakeThread(QStringLiteral("word"), AInst, ADB, ASettings, ACipher, FJournal, FRelease, false,
                                   FReportType);
        };
        return f;
    }

    void SetUpData(const QString& APassword = Password) {
        // The second argument is false here; the reset test passes true. The helper waits,
        // processing events, until the state reaches asDatabaseCreatedOrReset, and fails the test
        // otherwise.
        FCore->StartGeneratePassword(APassword, false);
        ASSERT_TRUE(ProcessUntil([this] { return FCore->AppState() == TAppState::asDatabaseCreatedOrReset; }));
    }

    // Logs in without the background work a login would start, then stores settings for the tests.
    void LoginQuietly(const QString& APassword = Password) {
        // This must be set before Login, so that the login itself starts no sync or word thread.
        FCore->SetLoginStartsBackgroundWork(false);
        FCore->Login(APassword);
    }

    // A second connection to an instance database with its own cipher, as another program would open it.
    std::unique_ptr<TSideDB> OpenSide(const QString& AInstanceID) {
        return std::make_unique<TSideDB>(FCore->DataDir(), Password, AInstanceID);
    }

    // The RIS URL, user and password are non-empty, so a sync request for this instance passes the
    // empty-credentials check and starts a fake thread.
    TInstance AddInstance(const QString& AName) {
        return FCore->CreateNewInstance(AName, QStringLiteral("http://127.0.0.1:1"), QStringLiteral("u"),
                                        QStringLiteral("p"));
    }

    QTemporaryDir FDir;
    std::unique_ptr<TBaseSystem> FCore;
    QStringList FStatus;
    // FNow is fixed at 2024-05-10 12:00. The access-rule test derives its LASTSYNC values from it.
    TDateTime FNow = TDateTime::EncodeDateTime(2024, 5, 10, 12, 0, 0);
    TJournal FJournal;
    std::atomic<bool> FRelease{false};
    std::atomic<TStatusType> FReportType{TStatusType::stInfo}; // of the fake synchronisation's message
};

TEST_F(BaseSystemTest, FirstSetUpThenLoginCreatesOneInstanceAndLogoutLocks) {
    // Before StartGeneratePassword there is no meta database.
    EXPECT_FALSE(FCore->MetaDatabaseExists());
    // A login before the set-up fails and does not pretend a set-up by creating the database.
    EXPECT_THROW(FCore->Login(Password), ELoginError);
    EXPECT_FALSE(FCore->MetaDatabaseExists());

    SetUpData();
    EXPECT_TRUE(FCore->MetaDatabaseExists());
    EXPECT_TRUE(FStatus.contains(QStringLiteral("Datenbank angelegt.")));

    // A wrong password throws ELoginError with the fixed German text and leaves the state
    // unchanged at asDatabaseCreatedOrReset.
    try {
        FCore->Login(QStringLiteral("falsch"));
        FAIL() << "wrong password accepted";
    } catch (const ELoginError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Fehler beim Anmelden - bitte überprüfen Sie die Anmeldedaten."));
    }
    EXPECT_EQ(FCore->AppState(), TAppState::asDatabaseCreatedOrReset);

    // The first login creates exactly one instance, named "Mandantenbezeichnung", and makes it
    // active, with the "[Alle]" client active.
    LoginQuietly();
    EXPECT_EQ(FCore->AppState(), TAppState::asLoggedIn);
    TInstanceList list;
    FCore->GetInstanceList(list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].FName, QStringLiteral("Mandantenbezeichnung"));
    EXPECT_EQ(FCore->ActiveInstance().FID, list[0].FID);
    EXPECT_EQ(FCore->ActiveClient().FName, QStringLiteral("[Alle]"));
    // "-1", an empty id and an id that does not exist all resolve to the "[Alle]" client.
    for (const QString& id : {QStringLiteral("-1"), QString(), QStringLiteral("4711")})
        EXPECT_EQ(FCore->GetClientById(id).FName, QStringLiteral("[Alle]")) << id.toStdString();

    // While locked, a wrong password keeps the state asLocked, and the right password through
    // Login unlocks to asLoggedIn.
    FCore->LockApp();
    EXPECT_EQ(FCore->AppState(), TAppState::asLocked);
    EXPECT_THROW(FCore->Login(QStringLiteral("falsch")), ELoginError);
    EXPECT_EQ(FCore->AppState(), TAppState::asLocked);
    FCore->Login(Password);
    EXPECT_EQ(FCore->AppState(), TAppState::asLoggedIn);
    FCore->Logout();
    EXPECT_EQ(FCore->AppState(), TAppState::asLoggedOut);

    // A second login finds the same single instance.
    LoginQuietly();
    FCore->GetInstanceList(list);
    EXPECT_EQ(list.size(), 1);
    // Deleting the only remaining instance is refused with EBaseSystem.
    EXPECT_THROW(FCore->DeleteInstanceExceptLastOne(list[0]), EBaseSystem);
}

TEST_F(BaseSystemTest, SearchDataInMemoryLivesOnlyWhileLoggedIn) {
    SetUpData();
    // The instance database, as the threads a login starts receive it.
    std::atomic<TDBData*> db = nullptr;
    TThreadFactories factories = FakeFactories(false);
    const auto sync = factories.Sync;
    // Both factories are wrapped to record the database pointer they receive and then hand over to
    // the original fake factory.
    factories.Sync = [sync, &db](const TInstance& AInst, TDBData* ADB, const TSettings& ASettings, TCipherData* ACipher,
                                 const TRefreshEvent& AEvent) {
        db = ADB;
        return sync(AInst, ADB, ASettings, ACipher, AEvent);
    };
    const auto word = factories.Word;
    factories.Word = [word, &db](const TInstance& AInst, TDBData* ADB, const TSettings& ASettings,
                                 TCipherData* ACipher) {
        db = ADB;
        return word(AInst, ADB, ASettings, ACipher);
    };
    FCore->SetThreadFactories(factories);
    // This waits for the word list load and then reports whether the search postings are held in
    // memory.
    const auto loaded = [&] {
        db.load()->WaitForWordListLoad();
        return db.load()->SearchPostingsLoaded();
    };
    // This is a full Login, not LoginQuietly. The ASSERT below checks that it called a factory and
    // so handed over the database.
    FCore->Login(Password);
    ASSERT_NE(db.load(), nullptr);
    EXPECT_TRUE(loaded());
    FCore->LockApp();
    EXPECT_FALSE(loaded());
    FCore->Login(Password); // unlock
    EXPECT_TRUE(loaded());
    FCore->Logout();
    EXPECT_FALSE(loaded());
    // Releasing the fake threads lets them end before TearDown.
    FRelease = true;
}

TEST_F(BaseSystemTest, UnsupportedInstanceDatabaseVersionsAreRefused) {
    SetUpData();
    LoginQuietly();
    const QString id = FCore->ActiveInstance().FID;
    FCore->Logout();
    // Version 14 and one above CurrentVersion are both refused.
    for (int version : {14, TDBData::CurrentVersion + 1}) {
        {
            TDBData db(id, FCore->DataDir(), nullptr);
            db.SetMetaFieldValue(QStringLiteral("METAVERSION"), version);
        }
        TBaseSystem fresh(FDir.filePath(QStringLiteral("base")));
        fresh.SetLoginStartsBackgroundWork(false);
        try {
            fresh.Login(Password);
            FAIL() << "version " << version << " accepted";
        } catch (const ELoginError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("nicht unterstützten Version"))) << version;
        }
        // A refused login leaves the new core at asLoggedOut.
        EXPECT_EQ(fresh.AppState(), TAppState::asLoggedOut);
    }
}

TEST_F(BaseSystemTest, AccessRuleBlocksOnlyInstancesSynchronisedTooLongAgo) {
    SetUpData();
    LoginQuietly();
    TInstance inst = FCore->ActiveInstance();
    auto side = OpenSide(inst.FID);
    // SESSIONTIMEOUT is set to 1, which the later comments treat as one day.
    side->DB().SetMetaFieldValue(QStringLiteral("SESSIONTIMEOUT"), 1);
    TMeeting meeting;
    meeting.FID = QStringLiteral("1");
    meeting.FName = QStringLiteral("Rat");
    meeting.FMeetingDate = FNow;
    side->DB().SaveMeeting(meeting);

    // Never synchronised: never blocked.
    side->DB().SetMetaFieldValue(QStringLiteral("LASTSYNC"), QStringLiteral("1900-01-01"));
    FCore->CheckInstanceAccess(inst);
    EXPECT_FALSE(inst.FAccessDenied);

    // Two days over a one-day time-out: blocked, and the lists come back empty.
    side->DB().SetMetaFieldValue(QStringLiteral("LASTSYNC"), FNow.AddDays(-2));
    // SetActiveInstance checks the access again, so the new LASTSYNC takes effect here.
    FCore->SetActiveInstance(inst);
    EXPECT_TRUE(FCore->ActiveInstance().FAccessDenied);
    TMeetingList meetings;
    meetings.append(meeting); // the list is cleared, not appended to
    FCore->GetMeetingListByDateRange(meetings, FNow.AddDays(-10), FNow.AddDays(10), TFilterSettings(), false);
    EXPECT_TRUE(meetings.isEmpty());

    // Half a day ago: visible.
    side->DB().SetMetaFieldValue(QStringLiteral("LASTSYNC"), FNow.AddHours(-12));
    FCore->SetActiveInstance(inst);
    EXPECT_FALSE(FCore->ActiveInstance().FAccessDenied);
    FCore->GetMeetingListByDateRange(meetings, FNow.AddDays(-10), FNow.AddDays(10), TFilterSettings(), false);
    EXPECT_EQ(meetings.size(), 1);
}

TEST_F(BaseSystemTest, SynchronisationsRunOneAfterAnotherEachFollowedByItsWordIndex) {
    SetUpData();
    LoginQuietly();
    TInstance first = FCore->ActiveInstance();
    // The instance created at login has empty RIS credentials, so it gets some here; otherwise it
    // would start no thread.
    first.FRISURL = QStringLiteral("http://127.0.0.1:1");
    first.FRISUsername = QStringLiteral("u");
    first.FRISPassword = QStringLiteral("p");
    FCore->SaveInstance(first);
    const TInstance second = AddInstance(QStringLiteral("B"));
    const TInstance third = AddInstance(QStringLiteral("C"));

    // All three requests become threads, but only the first one runs. The journal holds just its
    // entry until the release.
    FCore->SynchronizeAllInstances();
    EXPECT_EQ(FCore->SyncThreadCount(), 3);
    // A request for an instance whose thread still waits adds nothing.
    FCore->SynchronizeInstanceByID(third.FID);
    EXPECT_EQ(FCore->SyncThreadCount(), 3);
    ASSERT_TRUE(ProcessUntil([this] { return FJournal.Get().size() == 1; }));
    EXPECT_EQ(FJournal.Get(), QStringList{QStringLiteral("sync:") + first.FID});

    // Once released, each waiting thread ends and the core goes on to the next queued
    // synchronisation and the word runs.
    FRelease = true;
    ASSERT_TRUE(ProcessUntil([this] { return !FCore->SyncThreadRunning() && !FCore->WordThreadRunning(); }));
    const QStringList events = FJournal.Get();
    QStringList syncs, words;
    for (const QString& e : events)
        (e.startsWith(QStringLiteral("sync")) ? syncs : words).append(e);
    EXPECT_EQ(syncs, (QStringList{QStringLiteral("sync:") + first.FID, QStringLiteral("sync:") + second.FID,
                                  QStringLiteral("sync:") + third.FID}));
    EXPECT_EQ(words, (QStringList{QStringLiteral("word:") + first.FID, QStringLiteral("word:") + second.FID,
                                  QStringLiteral("word:") + third.FID}));
    // Each index run follows the synchronisation of its own instance.
    for (const TInstance& inst : {first, second, third})
        EXPECT_LT(events.indexOf(QStringLiteral("sync:") + inst.FID),
                  events.indexOf(QStringLiteral("word:") + inst.FID));
}

TEST_F(BaseSystemTest, EmptyCredentialsGiveAWarningAndNoThread) {
    SetUpData();
    LoginQuietly();
    // The only instance has empty credentials, so no thread is created and the warning below is
    // reported instead.
    FCore->SynchronizeAllInstances();
    EXPECT_EQ(FCore->SyncThreadCount(), 0);
    EXPECT_TRUE(FStatus.contains(
        QStringLiteral("RIS-URL, Benutzername oder Passwort sind leer, bitte Instanz-Einstellungen überprüfen.")));
}

// A run is judged by what it reports, not only by ErrorOnExecute: a phase that fails ends the run with an
// error message while the thread's error flag stays clear.
TEST_F(BaseSystemTest, ARunThatReportsAnErrorOrCannotStartCountsAsFailed) {
    SetUpData();
    LoginQuietly();
    // From here on the fake sync threads send "working <id>" with the type held in FReportType.
    FCore->SetThreadFactories(FakeFactories(true));
    const TInstance b = AddInstance(QStringLiteral("B"));
    // The release is set before any request, so each fake thread ends right after recording and
    // reporting.
    FRelease = true;
    auto syncAndWait = [this](const QString& AID) {
        FCore->SynchronizeInstanceByID(AID);
        return ProcessUntil([this] { return !FCore->SyncThreadRunning() && !FCore->WordThreadRunning(); });
    };
    // stError makes the message an error, and the run is counted as failed even though run()
    // returns normally.
    FReportType = TStatusType::stError;
    ASSERT_TRUE(syncAndWait(b.FID));
    EXPECT_TRUE(FCore->LastSyncFailed(b.FID));
    FReportType = TStatusType::stInfo;
    ASSERT_TRUE(syncAndWait(b.FID));
    EXPECT_FALSE(FCore->LastSyncFailed(b.FID)); // a new run starts clean
    EXPECT_FALSE(FCore->LastWordRunFailed(b.FID));
    // The first instance has no credentials: the request warns, runs nothing and counts as failed.
    ASSERT_TRUE(syncAndWait(FCore->ActiveInstance().FID));
    EXPECT_TRUE(FCore->LastSyncFailed(FCore->ActiveInstance().FID));
}

TEST_F(BaseSystemTest, ImmediateStopReportsOnlyTheSummaryMessages) {
    SetUpData();
    LoginQuietly();
    const TInstance b = AddInstance(QStringLiteral("B"));
    const TInstance c = AddInstance(QStringLiteral("C"));
    FCore->SynchronizeInstanceByID(b.FID);
    FCore->SynchronizeInstanceByID(c.FID);
    FCore->StartWordThreads();
    // The wait lasts until at least two threads have recorded their start.
    ASSERT_TRUE(ProcessUntil([this] { return FJournal.Get().size() >= 2; }));
    FStatus.clear();
    // FRelease stays false here, so the fake threads can end only through Terminated(). Of the
    // status messages, just the two summaries are reported.
    FCore->StopThreads(true);
    EXPECT_EQ(FStatus, (QStringList{QStringLiteral("Stoppe Sync..."), QStringLiteral("Stoppe Indexerstellung...")}));
    EXPECT_FALSE(FCore->SyncThreadRunning());
    EXPECT_FALSE(FCore->WordThreadRunning());
    EXPECT_EQ(FCore->SyncThreadCount(), 0);
    EXPECT_EQ(FCore->WordThreadCount(), 0);
    // Late completions of the stopped threads start nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(FCore->SyncThreadRunning());
}

TEST_F(BaseSystemTest, StoppingWithMessagesStillQueuedDeliversThemAndDoesNotDeadlock) {
    SetUpData();
    LoginQuietly();
    // The first core is stopped and destroyed, and a second one is built on the same base folder.
    // It uses status-reporting factories and its own status handler.
    FCore->StopThreads(true);
    FCore.reset();
    FCore = std::make_unique<TBaseSystem>(FDir.filePath(QStringLiteral("base")));
    FCore->SetOnStatusEvent([this](const QString& AMessage, TStatusType, TStatusTargets) { FStatus.append(AMessage); });
    FCore->SetThreadFactories(FakeFactories(true));
    LoginQuietly();
    const TInstance b = AddInstance(QStringLiteral("B"));
    FCore->SynchronizeInstanceByID(b.FID);
    // No events are processed here, so "working ..." waits in the thread's queue (the worker goes on).
    QThread::msleep(100);
    FStatus.clear();
    // The fake thread is still waiting, because FRelease is false. StopThreads(false) must stop
    // it, deliver the queued "working" text, report "Sync <id> gestoppt." and return with no sync
    // thread left.
    FCore->StopThreads(false);
    EXPECT_TRUE(FStatus.contains(QStringLiteral("Sync %1 gestoppt.").arg(b.FID)));
    EXPECT_TRUE(FStatus.contains(QStringLiteral("working %1").arg(b.FID)));
    EXPECT_EQ(FCore->SyncThreadCount(), 0);
}

TEST_F(BaseSystemTest, SettingsRoundTripAndTimerInterval) {
    SetUpData();
    LoginQuietly();
    FCore->SetSettingsSyncInterval(15);
    FCore->SetSettingsSyncIntervalEnabled(true);
    FCore->MutableSettings().Proxy.Username = QStringLiteral("proxyuser");
    FCore->MutableSettings().Filter.CommitteeIDList = QStringLiteral("\"7\"");
    FCore->SaveGlobalSettings();
    // 15 minutes gives 15 × 60 × 1000 = 900000 ms for the timer interval.
    EXPECT_EQ(FCore->SyncTimerInterval(), 900000);
    EXPECT_TRUE(FCore->SyncTimerActive());
    FCore->SetSettingsSyncIntervalEnabled(false);
    FCore->SaveGlobalSettings();
    EXPECT_FALSE(FCore->SyncTimerActive());

    // The proxy user is stored encrypted; everything reads back after a new login.
    TDBMeta meta(nullptr);
    meta.SetDatabaseFilename(FCore->DataDir() + QStringLiteral("meta.s3db"));
    EXPECT_NE(meta.GetMetaFieldValue(QStringLiteral("PROXYUSERNAME"), QString()), QStringLiteral("proxyuser"));
    FCore->Logout();
    TBaseSystem fresh(FDir.filePath(QStringLiteral("base")));
    fresh.SetLoginStartsBackgroundWork(false);
    fresh.Login(Password);
    EXPECT_EQ(fresh.Settings().Sync.Interval, 15);
    EXPECT_FALSE(fresh.Settings().Sync.IntervalEnabled);
    EXPECT_EQ(fresh.Settings().Proxy.Username, QStringLiteral("proxyuser"));
    EXPECT_EQ(fresh.Settings().Filter.CommitteeIDList, QStringLiteral("\"7\""));
    // LockAppTimeout is never set in this test, so 10 is what a login reads back without it being
    // saved.
    EXPECT_EQ(fresh.Settings().LockAppTimeout, 10);
}

TEST_F(BaseSystemTest, VirtualCategoriesAreRefused) {
    SetUpData();
    LoginQuietly();
    TUserFolder folder;
    // A folder id made of this braced identifier followed by a suffix is refused on save with
    // EBaseSystem.
    folder.FID = QStringLiteral("{765681DD-688A-4A53-829C-BE86B4C4B902}4711");
    EXPECT_THROW(FCore->SaveUserFolder(folder), EBaseSystem);
    // The delete is refused with the same fixed message both for this identifier alone and for the
    // other one followed by "x".
    for (const QString& id : {QStringLiteral("{A9EDC9FE-D7FA-4EBD-A049-0DFD09866FC0}"),
                              QStringLiteral("{765681DD-688A-4A53-829C-BE86B4C4B902}x")}) {
        try {
            FCore->DeleteUserFolder(id);
            FAIL() << id.toStdString();
        } catch (const EBaseSystem& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Die virtuellen Kategorien können nicht gelöscht werden."));
        }
    }
    // A one-byte file is enough, because the link to the Person object type is refused before its
    // content matters.
    QFile f(FDir.filePath(QStringLiteral("p.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    try {
        FCore->SaveNewUserDocumentWithObjectLink(f.fileName(), QStringLiteral("1"), TObjectType::otPerson);
        FAIL();
    } catch (const EBaseSystem& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Verknüpfung mit Objekttyp Person wird nicht unterstützt!"));
    }
}

// Replacing a document version never loses the stored one when the new state cannot be written.
TEST_F(BaseSystemTest, ReplacingAPdfVersionKeepsTheOldOneOnFailure) {
    SetUpData();
    LoginQuietly();
    // The QFile is closed when the lambda returns, so the content is on disk before the path is
    // used.
    auto write = [this](const QString& AName, const QByteArray& AContent) {
        QFile f(FDir.filePath(AName));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AContent);
        return f.fileName();
    };
    auto stored = [this](const TPDFVersion& AVersion) {
        QFile f(FCore->DecryptInternalFileAndGetFullname(AVersion.FInternalFilename, QStringLiteral(".pdf")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        return f.readAll();
    };
    // The id "-1" saves a new version under the given internal file name.
    const TPDFVersion first =
        FCore->SavePDFVersion(write(QStringLiteral("v1.pdf"), "erster Stand"), QStringLiteral("-1"),
                              QStringLiteral("c1\\m1\\docm1"), QStringLiteral("1"), TObjectType::otMeeting);
    EXPECT_EQ(stored(first), QByteArray("erster Stand"));
    // A source file that does not exist throws EInOutError, and the stored content stays as it
    // was.
    EXPECT_THROW(FCore->SavePDFVersion(FDir.filePath(QStringLiteral("fehlt.pdf")), first.FID, first.FInternalFilename,
                                       QStringLiteral("1"), TObjectType::otMeeting),
                 EInOutError);
    EXPECT_EQ(stored(first), QByteArray("erster Stand"));
    // Saving with the existing id and internal name keeps the same internal file and replaces its
    // content.
    const TPDFVersion second =
        FCore->SavePDFVersion(write(QStringLiteral("v2.pdf"), "zweiter Stand"), first.FID, first.FInternalFilename,
                              QStringLiteral("1"), TObjectType::otMeeting);
    EXPECT_EQ(second.FInternalFilename, first.FInternalFilename);
    EXPECT_EQ(stored(second), QByteArray("zweiter Stand"));
}

TEST_F(BaseSystemTest, PasswordChangeKeepsDataReadableAndResetDeletesAll) {
    SetUpData();
    LoginQuietly();
    const QByteArray content("Inhalt eines persönlichen Dokuments");
    QFile f(FDir.filePath(QStringLiteral("brief.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    const TUserDocument doc = FCore->SaveNewUserDocument(f.fileName());
    TNote note;
    note.FID = QStringLiteral("N1");
    note.FObjectID = QStringLiteral("1");
    note.FObjectType = TObjectType::otMeeting;
    note.FNote = QStringLiteral("geheime Notiz");
    FCore->SaveNote(note);
    // The threads started by the saves are stopped before the password is changed.
    FCore->StopThreads(true);

    const QString newPassword = QStringLiteral("Neues-Kennwort-sehr-lang-99");
    QString msg;
    // A wrong old password fails with the message below, including its leading and trailing
    // spaces. A confirmation that differs from the new password also fails.
    EXPECT_FALSE(FCore->ChangeAppPassword(QStringLiteral("falsch"), newPassword, newPassword, msg));
    EXPECT_EQ(msg, QStringLiteral(" Das alte Kennwort ist nicht korrekt. "));
    EXPECT_FALSE(FCore->ChangeAppPassword(Password, newPassword, QStringLiteral("anders"), msg));
    ASSERT_TRUE(FCore->ChangeAppPassword(Password, newPassword, newPassword, msg)) << msg.toStdString();
    EXPECT_EQ(msg, QStringLiteral("Das Kennwort wurde geändert."));
    FCore->Logout();

    // A new core reading the same folder must refuse the old password and, with the new one,
    // decrypt both the note and the stored document.
    TBaseSystem fresh(FDir.filePath(QStringLiteral("base")));
    fresh.SetLoginStartsBackgroundWork(false);
    EXPECT_THROW(fresh.Login(Password), ELoginError);
    fresh.Login(newPassword);
    EXPECT_EQ(fresh.GetNoteById(QStringLiteral("N1")).FNote, QStringLiteral("geheime Notiz"));
    const QString plain = fresh.DecryptInternalFileAndGetFullname(doc.FInternalFilename, doc.FFileext);
    QFile p(plain);
    ASSERT_TRUE(p.open(QIODevice::ReadOnly)) << plain.toStdString();
    EXPECT_EQ(p.readAll(), content);
    p.close();
    // The instance file path is taken while logged in, so that its deletion by the reset can be
    // checked later.
    const QString instanceFile = fresh.DataDir() + fresh.ActiveInstance().FID + QStringLiteral(".s3db");
    fresh.Logout();

    // Reset: every instance with its files and database goes; the next login starts anew.
    const QString resetPassword = QStringLiteral("Drittes-Kennwort-lang-77");
    // With true, StartGeneratePassword resets. Afterwards no instance remains, the next login
    // creates one new instance, and the old note is gone.
    fresh.StartGeneratePassword(resetPassword, true);
    ASSERT_TRUE(ProcessUntil([&] { return fresh.AppState() == TAppState::asDatabaseCreatedOrReset; }));
    EXPECT_FALSE(QFile::exists(instanceFile));
    TInstanceList list;
    fresh.GetInstanceList(list);
    EXPECT_TRUE(list.isEmpty());
    fresh.Login(resetPassword);
    fresh.GetInstanceList(list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_THROW(fresh.GetNoteById(QStringLiteral("N1")), EObject_NotFoundByID_Error);
}

// Headers of older versions carry fewer iterations (2^15). The first login with the right password wraps
// the same key under a header with 2^20 iterations: the data stay readable, a wrong password still fails,
// and a header that is strong already is left as it is.
TEST_F(BaseSystemTest, AnOlderHeaderIsStrengthenedAtTheFirstLogin) {
    // While this object holds 15, the set-up writes headers with exponent 15, as the check of byte
    // 4 below confirms.
    std::optional<TWrittenIterationExponent> exponent(std::in_place, 15);
    SetUpData();
    LoginQuietly();
    TNote note;
    note.FID = QStringLiteral("N1");
    note.FObjectID = QStringLiteral("1");
    note.FObjectType = TObjectType::otMeeting;
    note.FNote = QStringLiteral("geheime Notiz");
    FCore->SaveNote(note);
    FCore->Logout();
    const auto storedHeader = [this] {
        TDBMeta meta(nullptr);
        meta.SetDatabaseFilename(FCore->DataDir() + QStringLiteral("meta.s3db"));
        return TCipherData::HexToTBytes(meta.GetMetaFieldValue(QStringLiteral("GLOBALHEADER"), QString()));
    };
    // Byte 4 of the stored global header holds the iteration exponent.
    const QByteArray old = storedHeader();
    ASSERT_EQ(int(old[4]), 15);

    // emplace() destroys the exponent-15 object and puts a default-constructed one in its place.
    exponent.emplace(); // as the product writes them
    // A failed login must leave the stored header unchanged, byte for byte.
    EXPECT_THROW(FCore->Login(QStringLiteral("falsch")), ELoginError);
    EXPECT_EQ(storedHeader(), old);
    FCore->Login(Password);
    const QByteArray strong = storedHeader();
    EXPECT_EQ(int(strong[4]), 20);
    EXPECT_NE(strong.mid(5, 27), old.mid(5, 27)); // a new salt
    FCore->Logout();

    // A later login with a header that has exponent 20 already rewrites nothing, and the note
    // written under the old header is still readable.
    TBaseSystem fresh(FDir.filePath(QStringLiteral("base")));
    fresh.SetLoginStartsBackgroundWork(false);
    fresh.Login(Password);
    EXPECT_EQ(storedHeader(), strong);
    EXPECT_EQ(fresh.GetNoteById(QStringLiteral("N1")).FNote, QStringLiteral("geheime Notiz"));
}

#ifdef TAVOLIND_PROGRAM_DIR
// Whatever a document view is handed instead of a document is a real PDF shipped with the program.
TEST_F(BaseSystemTest, ShippedFilesAreFoundAndSubstituteDocumentsArePdfs) {
    SetUpData();
    // The program folder is set before the login, which the check below shows copies the start-up
    // files into the base folder.
    FCore->SetProgramDir(QStringLiteral(TAVOLIND_PROGRAM_DIR));
    LoginQuietly();
    // The first login copied the delivered start-up files into the base folder.
    EXPECT_TRUE(QFile::exists(FDir.filePath(QStringLiteral("base/Liesmich.txt"))));
    const QString programDir = QDir(QStringLiteral(TAVOLIND_PROGRAM_DIR)).absolutePath() + u'/';
    auto expectPdf = [](const QString& APath) {
        QFile f(APath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << APath.toStdString();
        const QByteArray data = f.readAll();
        EXPECT_TRUE(data.startsWith("%PDF-1.")) << APath.toStdString();
        EXPECT_TRUE(data.trimmed().endsWith("%%EOF")) << APath.toStdString();
    };

    // An internal file that was never stored resolves to FileNotFound.pdf in the program folder.
    const QString missing =
        FCore->DecryptInternalFileAndGetFullname(QStringLiteral("c1\\m1\\docm1"), QStringLiteral(".pdf"));
    EXPECT_EQ(missing, programDir + QStringLiteral("FileNotFound.pdf"));
    expectPdf(missing);

    // A stored file that fails authentication: the error document, and no plain text left behind.
    QFile f(FDir.filePath(QStringLiteral("brief.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    const TUserDocument doc = FCore->SaveNewUserDocument(f.fileName());
    // The stored file's last byte is changed by flipping its lowest bit. peek does not move the
    // position, so the write replaces exactly that byte.
    QFile stored(InternalNameToDiskPath(FCore->GetActiveInstanceDir(), doc.FInternalFilename));
    ASSERT_TRUE(stored.open(QIODevice::ReadWrite));
    stored.seek(stored.size() - 1);
    const char last = stored.peek(1).at(0);
    stored.write(QByteArray(1, char(last ^ 0x01)));
    stored.close();
    const QString broken = FCore->DecryptInternalFileAndGetFullname(doc.FInternalFilename, doc.FFileext);
    EXPECT_EQ(broken, programDir + QStringLiteral("DecryptError.pdf"));
    expectPdf(broken);
    // After the failed decryption no file matching "file*" may remain in the temporary folder.
    EXPECT_TRUE(QDir(GetTempDir()).entryList({QStringLiteral("file*")}, QDir::Files).isEmpty());

    // Documents of the program itself are found by name.
    for (const QString& name :
         {QStringLiteral("Hilfe"), QStringLiteral("SessionTimeout"), QStringLiteral("FileNotViewable")}) {
        const QString path = FCore->DecryptInternalFileAndGetFullname(name, QStringLiteral(".pdf"));
        EXPECT_EQ(path, programDir + name + QStringLiteral(".pdf"));
        expectPdf(path);
    }
    QFile png(programDir + QStringLiteral("Background.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // The first bytes must be the PNG signature.
    EXPECT_TRUE(png.read(8).startsWith("\x89PNG"));
}
#endif

// The connection tests and the server texts through the core, against the demo server.
TEST_F(BaseSystemTest, ConnectionTestsAndServerTextsAgainstTheDemoServer) {
    // The demo server process exists for the whole test, so every connection below reaches it
    // until the test ends.
    TDemoServerProcess server;
    SetUpData();
    LoginQuietly();
    TInstance inst = FCore->ActiveInstance();
    inst.FRISURL = server.BaseUrl();
    inst.FRISUsername = server.User();
    inst.FRISPassword = server.Password();
    FCore->SaveInstance(inst);
    // The instance is read back by id after saving, and that copy is made active.
    FCore->SetActiveInstance(FCore->GetInstanceById(inst.FID));

    EXPECT_NO_THROW(FCore->TestConnection(inst, QString()));
    TInstance wrong = inst;
    wrong.FRISPassword = QStringLiteral("falsch");
    try {
        FCore->TestConnection(wrong, QString());
        FAIL() << "wrong server password accepted";
    } catch (const EBaseSystem& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Der Benutzername oder das Kennwort sind falsch")))
            << e.Message().toStdString();
    }
    // With the "version=10" scenario the connection test throws EBaseSystem. The scenario is
    // removed again before the server texts are fetched.
    server.AddScenario(QStringLiteral("version=10"));
    EXPECT_THROW(FCore->TestConnection(inst, QString()), EBaseSystem);
    server.RemoveScenario(QStringLiteral("version"));

    EXPECT_TRUE(FCore->GetImpressum().contains(QStringLiteral("<h1>Impressum</h1>")));
    EXPECT_TRUE(FCore->GetPrivacyPolicy().contains(QStringLiteral("Datenschutzerklärung")));

    // Without a proxy there is nothing to test; an unreachable proxy fails with the client's message.
    try {
        FCore->TestProxyConnection();
        FAIL() << "disabled proxy tested";
    } catch (const EBaseSystem& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Proxy ist nicht aktiviert oder es ist kein Proxy-URL oder kein Port angegeben"));
    }
    // The proxy settings are changed only in memory and stay enabled to the end. That is why the
    // later connection test fails, and the imprint text gets the offline explanation appended.
    FCore->MutableSettings().Proxy.Enabled = true;
    FCore->MutableSettings().Proxy.URL = QStringLiteral("127.0.0.1");
    FCore->MutableSettings().Proxy.Port = 1;
    try {
        FCore->TestProxyConnection();
        FAIL() << "unreachable proxy accepted";
    } catch (const EBaseSystem& e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    // The server texts need the connection: offline they explain why nothing is shown.
    EXPECT_THROW(FCore->TestConnection(inst, QString()), EBaseSystem);
    EXPECT_TRUE(FCore->GetImpressum().endsWith(QStringLiteral(
        "<br>Zur Anzeige ist eine aktive Internetverbindung erforderlich, da die Fassung von der RIS-Webseite "
        "heruntergeladen und angezeigt wird!")));
}

} // namespace
