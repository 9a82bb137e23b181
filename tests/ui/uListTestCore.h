#pragma once
// Test support of the list tests: the program's one application core on a fresh data folder, logged in,
// with a fixed clock, and a second connection to the active instance's database through which the tests
// store server data (as a synchronisation would). Words stored through AddWords become searchable after
// Restart(), which frees and recreates the core (it loads the word list when it opens the database).

#include "uBaseSystem.h"
#include "uDataObjects.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TDBData;
class TCipherData;

class TListTestCore {
public:
    static const QString Password;

    TListTestCore();
    ~TListTestCore();
    TListTestCore(const TListTestCore&) = delete;
    TListTestCore& operator=(const TListTestCore&) = delete;

    TBaseSystem& Core() { return BaseSystem(); }
    // The second connection to the active instance database.
    TDBData& DB() { return *FSide; }
    // The second connection's cipher (the keys of the app password): for files the core reads.
    TCipherData& Cipher() { return *FSideCipher; }
    QString InstanceID() const { return FInstanceID; }

    // The core's clock (the meeting lists' "today"). Initially 10.05.2024 12:00.
    void SetNow(TDateTime ANow) { FNow = ANow; }
    TDateTime Now() const { return FNow; }

    // Indexes the words of AText for the object (through the second connection).
    void AddWords(const QString& AObjectID, TObjectType AObjectType, const QString& AText);
    // Saves the word list, then frees and recreates the core and logs in again.
    void Restart();

    // Removes the server data, notes and unread markers stored so far (tests share one data folder).
    void ClearData();

    // Status messages the core sent.
    QStringList Statuses;

    // Records with the usual defaults.
    static TMeeting MakeMeeting(const QString& AID, const QString& AName, TDateTime ADate,
                                const QString& ACommitteeID = QStringLiteral("1"),
                                TSyncState ASyncState = TSyncState::ssSuccessful);
    static TAgendaItem MakeAgendaItem(const QString& AID, const QString& AMeetingID, const QString& AName,
                                      const QString& ANumbering);
    static TWebFolder MakeWebFolder(const QString& AID, const QString& AName, const QString& AParentID,
                                    bool AProtected = false);
    static TWebDocument MakeWebDocument(const QString& AID, const QString& AName, const QString& AFolderID,
                                        TDateTime ADate = TDateTime::EncodeDate(2024, 4, 1));

private:
    void CreateCore();
    void OpenSide();

    QTemporaryDir FDir;
    QString FBaseDir;
    QString FInstanceID;
    TDateTime FNow = TDateTime::EncodeDateTime(2024, 5, 10, 12, 0, 0);
    std::unique_ptr<TCipherData> FSideCipher;
    std::unique_ptr<TDBData> FSide;
};
