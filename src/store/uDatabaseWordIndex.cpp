// Word index: the word-object mappings of the database, and the in-memory word list.
#include "uDatabase.h"

#include <QMutexLocker>
#include <QSet>

#include <algorithm>

void TDBData::DeleteWordObjectMapping(const QString& AID, TObjectType AObjectType) {
    ExecuteSQL(QStringLiteral("delete from wordobjectmapping where objectid = :id and objecttype = :ot"),
               {AID, int(AObjectType)});
}

void TDBData::CleanupWordObjectMapping() {
    for (const auto& [table, type] : {std::pair{"userdocument", TObjectType::otUserDocument},
                                      std::pair{"note", TObjectType::otNote}})
        ExecuteSQL(QStringLiteral("delete from wordobjectmapping where objecttype = :ot and objectid in "
                                  "(select id from %1 where isdeleted = :deleted)")
                       .arg(QLatin1String(table)),
                   {int(type), 1});
    for (const auto& [table, type] : {std::pair{"meeting", TObjectType::otMeeting},
                                      std::pair{"agendaitem", TObjectType::otAgendaItem},
                                      std::pair{"documentmeeting", TObjectType::otMeetingDocument},
                                      std::pair{"documentagendaitem", TObjectType::otAgendaItemDocument},
                                      std::pair{"webdocument", TObjectType::otWebDocument}})
        ExecuteSQL(QStringLiteral("delete from wordobjectmapping where objecttype = :ot and objectid not in "
                                  "(select id from %1)")
                       .arg(QLatin1String(table)),
                   {int(type)});
}

void TDBData::GetWordIDList(QStringList& AList) {
    AList.clear();
    Query(QStringLiteral("select distinct wordid from wordobjectmapping"), {},
          [&](const TSQLiteRow& r) { AList.append(QString::number(r.Int(0))); });
}

void TDBData::CleanupWordList() {
    CleanupWordObjectMapping();
    // Word-list lock first, statements inside it: the documented lock order.
    QMutexLocker lock(&FCritSectionWordList);
    QStringList used;
    GetWordIDList(used);
    QSet<qint64> usedIDs;
    for (const QString& id : used)
        usedIDs.insert(id.toLongLong());
    for (qsizetype i = FWordList.size() - 1; i >= 0; --i) {
        const QString& entry = FWordList.at(i);
        const qsizetype eq = entry.lastIndexOf(QLatin1Char('='));
        const qint64 id = entry.mid(eq + 1).toLongLong();
        if (!usedIDs.contains(id)) {
            FWordIndex.remove(entry.left(eq));
            FWordList.removeAt(i);
        }
    }
}

// The word files and the word list file are written and read by the index builder's part of this
// class; until it is linked in, saving a note or personal document writes no word file and a new
// TDBData starts with an empty word list.
void TDBData::WriteObjectWordFile(const QString& /*AID*/, TObjectType AObjectType, const QString& /*AText*/) {
    TAVOLIND_ASSERT(AObjectType == TObjectType::otNote || AObjectType == TObjectType::otUserDocument,
                    QStringLiteral("WriteObjectWordFile: ungültiger Objekttyp"));
}

void TDBData::LoadWordList() {
    QMutexLocker lock(&FCritSectionWordList);
    FWordList.clear();
    FWordIndex.clear();
}
