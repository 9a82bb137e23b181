// Word index: the word-object mappings of the database and the indexing of one word file.
#include "uDatabase.h"

#include "uCodepage1252.h"
#include "uSupport.h"
#include "uWordExtraction.h"

#include <QIODevice>
#include <QMutexLocker>
#include <QSet>

#include <memory>

namespace {
// Rows per compound insert: below SQLite's limit of 500 terms per compound select.
constexpr qsizetype MappingBatchSize = 400;
const QString LastWordIDTag = QStringLiteral("LASTWORDID");
} // namespace

void TDBData::DeleteMappingRows(const QString& AID, TObjectType AObjectType) {
    ExecuteSQL(QStringLiteral("delete from wordobjectmapping where objectid = :id and objecttype = :ot"),
               {AID, int(AObjectType)});
}

void TDBData::DeleteWordObjectMapping(const QString& AID, TObjectType AObjectType) {
    DeleteMappingRows(AID, AObjectType);
    const QByteArray id = AID.toUtf8();
    ChangePostings([&](TWordPostings& APostings) { APostings.Remove(int(AObjectType), id.toStdString()); });
}

void TDBData::CleanupWordObjectMapping() {
    // The mappings in memory follow: the IDs the statement goes by are read once more (a pass over the
    // table's IDs, small beside the pass over the mappings), under the same lock, so no save comes between.
    QMutexLocker statements(&FCritSectionSQL);
    const auto tableIDs = [this](const QString& ASelect) {
        auto ids = std::make_shared<QSet<QByteArray>>();
        Query(ASelect, {}, [&](const TSQLiteRow& r) { ids->insert(r.Utf8(0).toByteArray()); });
        return ids;
    };
    for (const auto& [table, type] : {std::pair{"userdocument", TObjectType::otUserDocument},
                                      std::pair{"note", TObjectType::otNote}}) {
        ExecuteSQL(QStringLiteral("delete from wordobjectmapping where objecttype = :ot and objectid in "
                                  "(select id from %1 where isdeleted = :deleted)")
                       .arg(QLatin1String(table)),
                   {int(type), 1});
        const auto deleted = tableIDs(QStringLiteral("select id from %1 where isdeleted = 1").arg(QLatin1String(table)));
        ChangePostings([&](TWordPostings& APostings) {
            APostings.RemoveWhere(int(type), [&](std::string_view AID) {
                return deleted->contains(QByteArray(AID.data(), qsizetype(AID.size())));
            });
        });
    }
    for (const auto& [table, type] : {std::pair{"meeting", TObjectType::otMeeting},
                                      std::pair{"agendaitem", TObjectType::otAgendaItem},
                                      std::pair{"documentmeeting", TObjectType::otMeetingDocument},
                                      std::pair{"documentagendaitem", TObjectType::otAgendaItemDocument},
                                      std::pair{"webdocument", TObjectType::otWebDocument}}) {
        ExecuteSQL(QStringLiteral("delete from wordobjectmapping where objecttype = :ot and objectid not in "
                                  "(select id from %1)")
                       .arg(QLatin1String(table)),
                   {int(type)});
        const auto stored = tableIDs(QStringLiteral("select id from %1").arg(QLatin1String(table)));
        ChangePostings([&](TWordPostings& APostings) {
            APostings.RemoveWhere(int(type), [&](std::string_view AID) {
                return !stored->contains(QByteArray(AID.data(), qsizetype(AID.size())));
            });
        });
    }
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
    IndexWords(AWordStream, AObjectID, AObjectType, false);
}

void TDBData::ReplaceObjectWords(QIODevice& AWordStream, const QString& AObjectID, TObjectType AObjectType) {
    IndexWords(AWordStream, AObjectID, AObjectType, true);
}

void TDBData::IndexWords(QIODevice& AWordStream, const QString& AObjectID, TObjectType AObjectType,
                         bool AReplace) {
    if (!AWordStream.isSequential())
        AWordStream.seek(0);
    const QStringList words = ExtractWords(DecodeWindows1252(AWordStream.readAll()));

    // Word-list lock first, statements inside it: the documented lock order. The statements form one
    // savepoint (one commit per file, also inside a caller's transaction) under the statement lock, so no
    // other thread's statement lands in it; the list takes the new words only after it was released, so a
    // failure leaves list, mappings and "LASTWORDID" as they were.
    QMutexLocker lock(&FCritSectionWordList);
    RequireWordList();
    QMutexLocker statements(&FCritSectionSQL);
    ExecuteSQL(QStringLiteral("savepoint indexwords"));
    std::vector<TWordEntry> added;
    QList<qint64> ids;
    try {
        if (AReplace)
            DeleteMappingRows(AObjectID, AObjectType);
        ids.reserve(words.size());
        if (!words.isEmpty()) {
            qint64 next = ReserveWordIDs(words.size());
            for (const QString& word : words) {
                qint64 id = FWordList.Find(word);
                if (id == 0) {
                    id = next++;
                    added.push_back(TWordEntry{TWordList::NormalizeWord(word), id});
                }
                ids.append(id);
            }
        }
        InsertWordObjectMappings(AObjectID, AObjectType, ids, CompoundInserts());
        ExecuteSQL(QStringLiteral("release indexwords"));
    } catch (...) {
        try {
            ExecuteSQL(QStringLiteral("rollback to indexwords"));
            ExecuteSQL(QStringLiteral("release indexwords"));
        } catch (const std::exception&) {
            // The original error is the one to report.
        }
        throw;
    }
    const QByteArray id = AObjectID.toUtf8();
    ChangePostings([&](TWordPostings& APostings) {
        if (AReplace)
            APostings.Remove(int(AObjectType), id.toStdString());
        APostings.Add(int(AObjectType), id.toStdString(), ids);
    });
    FWordList.Add(added);
}

void TDBData::BeginWordBatch() {
    QMutexLocker statements(&FCritSectionSQL);
    if (FWordBatchOwned || !InAutocommit())
        return;
    // A batch changes thousands of pages of the mapping indexes: with SQLite's default cache of 2 MB they
    // were written out and read back again and again before the commit.
    ExecuteSQL(QStringLiteral("PRAGMA cache_size=-65536"));
    ExecuteSQL(QStringLiteral("begin"));
    FWordBatchOwned = true;
}

void TDBData::EndWordBatch() {
    // Word-list lock first (the documented order): a failed commit drops the list's unsaved words.
    QMutexLocker lock(&FCritSectionWordList);
    QMutexLocker statements(&FCritSectionSQL);
    if (!FWordBatchOwned)
        return;
    FWordBatchOwned = false;
    try {
        ExecuteSQL(QStringLiteral("commit"));
        ExecuteSQL(QStringLiteral("PRAGMA cache_size=-2000")); // SQLite's default again
    } catch (...) {
        try {
            if (!InAutocommit())
                ExecuteSQL(QStringLiteral("rollback"));
            ExecuteSQL(QStringLiteral("PRAGMA cache_size=-2000"));
        } catch (const std::exception&) {
            // The commit's error is the one to report.
        }
        FWordList.Clear();
        FWordListLoaded = false;
        DropPostings(); // they hold the batch's mappings
        throw;
    }
}

bool TDBData::CompoundInserts() {
    return CompareVersions(GetSQLiteVersion(), QStringLiteral("3.7.11.0")) > 0;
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
    try {
        InsertWordObjectMappings(AID, AObjectType, wordIDs, CompoundInserts());
    } catch (...) {
        DropPostings(); // some of the rows may be stored
        throw;
    }
    const QByteArray id = AID.toUtf8();
    ChangePostings([&](TWordPostings& APostings) { APostings.Add(int(AObjectType), id.toStdString(), wordIDs); });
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
    // One statement per row, all in one savepoint that is released in every case (as a script commits).
    QMutexLocker lock(&FCritSectionSQL);
    ExecuteSQL(QStringLiteral("savepoint mappingrows"));
    try {
        for (const qint64 id : AWordIDs)
            ExecuteSQL(QStringLiteral("insert into wordobjectmapping(objectid, objecttype, wordid) "
                                      "values(:objectid, :objecttype, :wordid)"),
                       {AID, int(AObjectType), id});
    } catch (...) {
        ExecuteSQL(QStringLiteral("release mappingrows"));
        throw;
    }
    ExecuteSQL(QStringLiteral("release mappingrows"));
}
