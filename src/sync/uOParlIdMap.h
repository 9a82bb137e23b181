#pragma once
// OParl objects are named by URLs; the local store, its file names and the word index use integer IDs.
// The map gives every URL one local integer ID for good (kept across runs and re-synchronisations), in a
// table of the instance database that is created when an OParl instance first needs it.

#include <QString>
#include <QStringList>

class TSQLiteDatabase;

class TOParlIdMap {
public:
    // Creates the table when missing. ADB is not owned. Errors: EDatabaseError.
    explicit TOParlIdMap(TSQLiteDatabase& ADB);

    // The local ID of AUrl (decimal text), made when the URL is new.
    QString LocalID(const QString& AUrl);
    // Gives every new URL of AUrls its ID in one transaction (one commit for a whole meeting instead of one
    // per object).
    void Prepare(const QStringList& AUrls);
    // The local ID of AUrl, or an empty text when the URL never had one.
    QString FindLocalID(const QString& AUrl);

private:
    TSQLiteDatabase& FDB;
};
