#pragma once
// The tests' and benchmarks' one way to a logged-in core: first-time set-up of a fresh data folder and a
// login without background work, with options for what a suite needs besides (the program's global core
// the views reach, stand-in synchronisations, a fixed clock, named instances and clients, a second
// connection to the active instance database). The key derivation is slow: a suite makes one and shares it.
// Single-threaded: create, use and destroy it on the thread of the QCoreApplication.

#include "uBaseSystem.h"
#include "uSideDB.h"

#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

class TCipherData;
class TDBData;

// What a harness sets up besides the login; chained: TLoggedInCoreOptions().ProgramCore().FixedClock().
class TLoggedInCoreOptions {
public:
    TLoggedInCoreOptions& Password(const QString& APassword) {
        FPassword = APassword;
        return *this;
    }
    // The core's base folder; without it "base" in the harness's temporary folder.
    TLoggedInCoreOptions& BaseDir(const QString& ABaseDir) {
        FBaseDir = ABaseDir;
        return *this;
    }
    // The program's one core (CreateBaseSystem), as the views reach it through BaseSystem(); without it a
    // core of the harness's own.
    TLoggedInCoreOptions& ProgramCore() {
        FProgramCore = true;
        return *this;
    }
    // Synchronisation threads are stand-ins that run until ReleaseSync() (or the core stops them).
    TLoggedInCoreOptions& FakeSync() {
        FFakeSync = true;
        return *this;
    }
    // The core's clock is the harness's Now() instead of the system clock.
    TLoggedInCoreOptions& FixedClock() {
        FFixedClock = true;
        return *this;
    }
    // The shipped files ("Hilfe.pdf" ...) are looked for in an empty "program" folder of the harness.
    TLoggedInCoreOptions& OwnProgramDir() {
        FOwnProgramDir = true;
        return *this;
    }
    // The first instance renamed "Instanz 1" and ACount - 1 more ("Instanz 2" ...), all with an
    // unreachable server address and a user; without it the one instance the set-up creates, untouched.
    TLoggedInCoreOptions& Instances(int ACount) {
        FInstances = ACount;
        return *this;
    }
    // Clients "Mandant 1" ... (IDs "101" ...) stored in the first instance as a synchronisation would.
    TLoggedInCoreOptions& Clients(int ACount) {
        FClients = ACount;
        return *this;
    }

private:
    friend class TLoggedInCore;
    QString FPassword = QStringLiteral("Korrekt-Pferd-Batterie-42");
    QString FBaseDir;
    bool FProgramCore = false;
    bool FFakeSync = false;
    bool FFixedClock = false;
    bool FOwnProgramDir = false;
    int FInstances = 0;
    int FClients = 0;
};

class TLoggedInCore {
public:
    // Throws std::runtime_error when the folder cannot be made or the set-up does not finish in five minutes.
    explicit TLoggedInCore(TLoggedInCoreOptions AOptions = TLoggedInCoreOptions());
    ~TLoggedInCore();
    TLoggedInCore(const TLoggedInCore&) = delete;
    TLoggedInCore& operator=(const TLoggedInCore&) = delete;

    TBaseSystem& Core() { return FOptions.FProgramCore ? BaseSystem() : *FOwnCore; }
    const QString& Password() const { return FOptions.FPassword; }
    // The harness's temporary folder (holds the base folder unless the options named another).
    QString Folder() const { return FDir.path(); }
    QString InstanceID() { return Core().ActiveInstance().FID; }

    // A second connection to the active instance database with its own cipher (what a synchronisation
    // stores goes through here); reopened when another instance became active.
    TDBData& SideDB();
    TCipherData& SideCipher();

    void ReleaseSync() { FRelease = true; }

    // The core's clock with FixedClock(). Initially 10.05.2024 12:00.
    void SetNow(TDateTime ANow) { FNow = ANow; }
    TDateTime Now() const { return FNow; }

    // Indexes the words of AText for the object (through the second connection); searchable after Restart().
    void AddWords(const QString& AObjectID, TObjectType AObjectType, const QString& AText);
    // Saves the word list, then frees and recreates the core and logs in again (it loads the word list
    // when it opens the database).
    void Restart();
    // Removes the server data, notes and unread markers stored so far and resets the meeting filter and
    // the meeting lists' days (for suites that share one data folder).
    void ClearData();

    // Status messages the core sent.
    QStringList Statuses;

private:
    void CreateCore();
    void Login();

    TLoggedInCoreOptions FOptions;
    QTemporaryDir FDir;
    QByteArray FOldRuntimeDir; // restored at the end: later tests must not see the removed folder
    std::unique_ptr<TBaseSystem> FOwnCore;
    std::atomic<bool> FRelease{false};
    TDateTime FNow = TDateTime::EncodeDateTime(2024, 5, 10, 12, 0, 0);
    std::unique_ptr<TSideDB> FSideDB;
};
