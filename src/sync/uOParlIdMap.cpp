/*
 * Keeps the mapping from OParl URL to local ID and the links from papers to agenda items in two
 * tables of the instance database; the constructor creates them when missing. LocalID looks the
 * URL up first, inserts it only when new, then reads the generated ID back. Prepare inserts many
 * URLs in one transaction, so later LocalID calls only find them.
 */
#include "uOParlIdMap.h"

#include "uDatabaseSQLite.h"

TOParlIdMap::TOParlIdMap(TSQLiteDatabase& ADB) : FDB(ADB) {
    // The URL is the key; IDs are never reused, so a removed object's files can never be mistaken for a
    // new object's.
    FDB.ExecuteSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS OPARLID (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                  "URL TEXT NOT NULL UNIQUE)"));
    // The composite primary key makes each pair of paper and agenda item unique, so a repeated
    // LinkPaper is ignored by its INSERT OR IGNORE.
    FDB.ExecuteSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS OPARLPAPER (PAPER TEXT NOT NULL, AGENDAITEM INTEGER "
                                  "NOT NULL, PRIMARY KEY (PAPER, AGENDAITEM))"));
}

QString TOParlIdMap::FindUrl(const QString& AID) {
    QString url;
    // A non-numeric AID converts to 0, which AUTOINCREMENT never assigns, so the result is empty.
    FDB.Query(QStringLiteral("SELECT URL FROM OPARLID WHERE ID = :id"), {AID.toLongLong()},
              [&url](const TSQLiteRow& ARow) { url = ARow.Text(0); });
    return url;
}

void TOParlIdMap::LinkPaper(const QString& APaperUrl, const QString& AAgendaItemID) {
    FDB.ExecuteSQL(QStringLiteral("INSERT OR IGNORE INTO OPARLPAPER (PAPER, AGENDAITEM) VALUES (:paper, :item)"),
                   {APaperUrl, AAgendaItemID.toLongLong()});
}

QStringList TOParlIdMap::AgendaItemsOfPaper(const QString& APaperUrl) {
    QStringList ids;
    FDB.Query(QStringLiteral("SELECT AGENDAITEM FROM OPARLPAPER WHERE PAPER = :paper ORDER BY AGENDAITEM"), {APaperUrl},
              [&ids](const TSQLiteRow& ARow) { ids.append(QString::number(ARow.Int(0))); });
    return ids;
}

QString TOParlIdMap::FindLocalID(const QString& AUrl) {
    QString id;
    FDB.Query(QStringLiteral("SELECT ID FROM OPARLID WHERE URL = :url"), {AUrl},
              [&id](const TSQLiteRow& ARow) { id = QString::number(ARow.Int(0)); });
    return id;
}

QString TOParlIdMap::LocalID(const QString& AUrl) {
    QString id = FindLocalID(AUrl);
    if (!id.isEmpty())
        return id;
    // The UNIQUE constraint would make this plain INSERT fail for a known URL, which is why the
    // lookup comes first.
    FDB.ExecuteSQL(QStringLiteral("INSERT INTO OPARLID (URL) VALUES (:url)"), {AUrl});
    return FindLocalID(AUrl);
}

void TOParlIdMap::Prepare(const QStringList& AUrls) {
    FDB.RunInTransaction([&] {
        for (const QString& url : AUrls)
            if (!url.isEmpty())
                FDB.ExecuteSQL(QStringLiteral("INSERT OR IGNORE INTO OPARLID (URL) VALUES (:url)"), {url});
    });
}
