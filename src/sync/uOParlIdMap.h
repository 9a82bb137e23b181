#pragma once
// OParl objects are named by URLs; the local store, its file names and the word index use integer IDs.
// The map gives every URL one local integer ID for good (kept across runs and re-synchronisations), in a
// table of the instance database that is created when an OParl instance first needs it (as is the table
// of the papers behind agenda items).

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
    // The URL of local ID AID, or an empty text.
    QString FindUrl(const QString& AID);

    // Which agenda items show the files of which paper: noted when they are stored, asked when the server
    // lists the paper as changed (a paper changes on its own, its meeting need not).
    void LinkPaper(const QString& APaperUrl, const QString& AAgendaItemID);
    QStringList AgendaItemsOfPaper(const QString& APaperUrl);

private:
    TSQLiteDatabase& FDB;
};
