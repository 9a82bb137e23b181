// Word index: the word-object mappings of the database and the indexing of one word file.
#include "uDatabase.h"

#include "uCodepage1252.h"
#include "uSupport.h"
#include "uWordExtraction.h"

#include <QIODevice>
#include <QMutexLocker>
#include <QSet>

namespace {
// Rows per compound insert: below SQLite's limit of 500 terms per compound select.
constexpr qsizetype MappingBatchSize = 400;
const QString LastWordIDTag = QStringLiteral("LASTWORDID");
} // namespace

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

qint64 TDBData::ReserveWordIDs(qsizetype ACount) {
    const QString stored = GetMetaFieldValue(LastWordIDTag, QStringLiteral("0"));
    bool ok = false;
    const qint64 last = stored.toLongLong(&ok);
    if (!ok || last < 0)
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Wert für %2").arg(stored, LastWordIDTag));
    const qint64 first = last + 1;
    SetMetaFieldValue(LastWordIDTag, QString::number(first + ACount));
    return first;
}

void TDBData::AddWordsToWordList(QIODevice& AWordStream, const QString& AObjectID, TObjectType AObjectType) {
    if (!AWordStream.isSequential())
        AWordStream.seek(0);
    const QStringList words = ExtractWords(DecodeWindows1252(AWordStream.readAll()));

    // Word-list lock first, statements inside it: the documented lock order.
    QMutexLocker lock(&FCritSectionWordList);
    RequireWordList();
    QStringList ids;
    if (!words.isEmpty()) {
        qint64 next = ReserveWordIDs(words.size());
        std::vector<TWordEntry> added;
        for (const QString& word : words) {
            qint64 id = FWordList.Find(word);
            if (id == 0) {
                id = next++;
                added.push_back(TWordEntry{TWordList::NormalizeWord(word), id});
            }
            ids.append(QString::number(id));
        }
        FWordList.Add(added);
    }
    SaveWordObjectMapping(AObjectID, AObjectType, ids);
}

void TDBData::SaveWordObjectMapping(const QString& AID, TObjectType AObjectType, const QStringList& AWordIDList) {
    if (AWordIDList.isEmpty())
        return;
    QList<qint64> wordIDs;
    wordIDs.reserve(AWordIDList.size());
    for (const QString& text : AWordIDList) {
        bool ok = false;
        const qint64 id = text.toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' ist keine gültige Wort-ID").arg(text));
        wordIDs.append(id);
    }
    InsertWordObjectMappings(AID, AObjectType, wordIDs,
                             CompareVersions(GetSQLiteVersion(), QStringLiteral("3.7.11.0")) > 0);
}

void TDBData::InsertWordObjectMappings(const QString& AID, TObjectType AObjectType, const QList<qint64>& AWordIDs,
                                       bool ACompound) {
    if (ACompound) {
        // The word IDs are numbers parsed above; the object ID and type are bound.
        for (qsizetype start = 0; start < AWordIDs.size(); start += MappingBatchSize) {
            QString ids;
            const qsizetype end = std::min(start + MappingBatchSize, AWordIDs.size());
            for (qsizetype i = start; i < end; ++i)
                ids += (i == start ? QStringLiteral("select %1 as wordid") : QStringLiteral(" union all select %1"))
                           .arg(AWordIDs[i]);
            ExecuteSQL(QStringLiteral("insert into wordobjectmapping(objectid, objecttype, wordid) "
                                      "select :objectid, :objecttype, wordid from (%1)")
                           .arg(ids),
                       {AID, int(AObjectType)});
        }
        return;
    }
    // One statement per row, all in one transaction that is committed in every case (as a script is).
    QMutexLocker lock(&FCritSectionSQL);
    ExecuteSQL(QStringLiteral("begin transaction"));
    try {
        for (const qint64 id : AWordIDs)
            ExecuteSQL(QStringLiteral("insert into wordobjectmapping(objectid, objecttype, wordid) "
                                      "values(:objectid, :objecttype, :wordid)"),
                       {AID, int(AObjectType), id});
    } catch (...) {
        ExecuteSQL(QStringLiteral("commit"));
        throw;
    }
    ExecuteSQL(QStringLiteral("commit"));
}
