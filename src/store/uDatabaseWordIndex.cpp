// Word index: the word-object mappings of the database and the indexing of one word file.
#include "uDatabase.h"
#include "uDatabaseHelpers.h"
#include "uUnmappedReads.h"

#include "uCodepage1252.h"
#include "uSupport.h"
#include "uWordExtraction.h"

#include <QIODevice>
#include <QMutexLocker>
#include <QSet>

#include <memory>

namespace {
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
    // The lock is taken per table: each statement passes over all mappings, and a search or a save waits
    // for one of them, not for all seven.
    const auto tableIDs = [this](const QString& ASelect) {
        auto ids = std::make_shared<QSet<QByteArray>>();
        Query(ASelect, {}, [&](const TSQLiteRow& r) { ids->insert(r.Utf8(0).toByteArray()); });
        return ids;
    };
    for (const auto& [table, type] :
         {std::pair{"userdocument", TObjectType::otUserDocument}, std::pair{"note", TObjectType::otNote}}) {
        QMutexLocker statements(&FCritSectionSQL);
        const TUnmappedReads unmapped(*this);
        // Nothing removed (the usual case at a login): the mappings in memory, or a load of them running
        // now, stay as they are.
        if (ExecuteSQL(QStringLiteral("delete from wordobjectmapping where objecttype = :ot and objectid in "
                                      "(select id from %1 where isdeleted = :deleted)")
                           .arg(QLatin1String(table)),
                       {int(type), 1}) == 0)
            continue;
        const auto deleted =
            tableIDs(QStringLiteral("select id from %1 where isdeleted = 1").arg(QLatin1String(table)));
        const int objectType = int(type); // clang 14 does not let a lambda capture a structured binding
        ChangePostings([&](TWordPostings& APostings) {
            APostings.RemoveWhere(objectType, [&](std::string_view AID) {
                return deleted->contains(QByteArray(AID.data(), qsizetype(AID.size())));
            });
        });
    }
    for (const auto& [table, type] :
         {std::pair{"meeting", TObjectType::otMeeting}, std::pair{"agendaitem", TObjectType::otAgendaItem},
          std::pair{"documentmeeting", TObjectType::otMeetingDocument},
          std::pair{"documentagendaitem", TObjectType::otAgendaItemDocument},
          std::pair{"webdocument", TObjectType::otWebDocument}}) {
        QMutexLocker statements(&FCritSectionSQL);
        const TUnmappedReads unmapped(*this);
        if (ExecuteSQL(QStringLiteral("delete from wordobjectmapping where objecttype = :ot and objectid not in "
                                      "(select id from %1)")
                           .arg(QLatin1String(table)),
                       {int(type)}) == 0)
            continue;
        const auto stored = tableIDs(QStringLiteral("select id from %1").arg(QLatin1String(table)));
        const int objectType = int(type);
        ChangePostings([&](TWordPostings& APostings) {
            APostings.RemoveWhere(objectType, [&](std::string_view AID) {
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

void TDBData::IndexWords(QIODevice& AWordStream, const QString& AObjectID, TObjectType AObjectType, bool AReplace) {
    if (!AWordStream.isSequential())
        AWordStream.seek(0);
    MapWords(ExtractWords(DecodeWindows1252(AWordStream.readAll())), AObjectID, AObjectType,
             AReplace ? TMapMode::Replace : TMapMode::Add);
}

void TDBData::AddObjectWords(const QStringList& AWords, const QString& AObjectID, TObjectType AObjectType) {
    MapWords(AWords, AObjectID, AObjectType, TMapMode::AddMissing);
}

void TDBData::MapWords(const QStringList& AWords, const QString& AObjectID, TObjectType AObjectType, TMapMode AMode) {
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
        if (AMode == TMapMode::Replace)
            DeleteMappingRows(AObjectID, AObjectType);
        QSet<qint64> mapped;
        if (AMode == TMapMode::AddMissing)
            Query(QStringLiteral("select wordid from wordobjectmapping where objectid = :id and objecttype = :ot"),
                  {AObjectID, int(AObjectType)}, [&](const TSQLiteRow& r) { mapped.insert(r.Int(0)); });
        QStringList words;
        words.reserve(AWords.size());
        for (const QString& word : AWords)
            if (!mapped.contains(FWordList.Find(word)))
                words.append(word);
        ids.reserve(words.size());
        if (!words.isEmpty()) {
            qint64 next = ReserveWordIDs(words.size());
            for (const QString& word : std::as_const(words)) {
                qint64 id = FWordList.Find(word);
                if (id == 0) {
                    id = next++;
                    added.push_back(TWordEntry{TWordList::NormalizeWord(word), id});
                }
                ids.append(id);
            }
        }
        InsertWordObjectMappings(AObjectID, AObjectType, ids);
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
        if (AMode == TMapMode::Replace)
            APostings.Remove(int(AObjectType), id.toStdString());
        APostings.Add(int(AObjectType), id.toStdString(), ids);
    });
    FWordList.Add(added);
}

namespace {
// The connection's settings during a batch and outside (SQLite's defaults, and the sync level of Open).
// A batch changes thousands of pages of the mapping indexes. With SQLite's default cache of 2 MB they were
// written out and read back again and again before the commit, and the checkpoint after each commit copied
// them into the database although the next batch changes most of them again: the WAL now grows to 64 MiB
// before a checkpoint. The checkpoint also synced the WAL; each commit of a batch syncs it now (FULL), so
// a committed batch is on the disk before its word files are deleted.
const QString BatchSettings[] = {QStringLiteral("PRAGMA cache_size=-65536"),
                                 QStringLiteral("PRAGMA wal_autocheckpoint=16384"),
                                 QStringLiteral("PRAGMA synchronous=FULL")};
const QString PlainSettings[] = {QStringLiteral("PRAGMA cache_size=-2000"),
                                 QStringLiteral("PRAGMA wal_autocheckpoint=1000"),
                                 QStringLiteral("PRAGMA synchronous=NORMAL")};
} // namespace

void TDBData::BeginWordBatch() {
    QMutexLocker statements(&FCritSectionSQL);
    if (FWordBatchOwned || !InAutocommit())
        return;
    for (const QString& setting : BatchSettings)
        ExecuteSQL(setting);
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
        for (const QString& setting : PlainSettings)
            ExecuteSQL(setting);
    } catch (...) {
        try {
            if (!InAutocommit())
                ExecuteSQL(QStringLiteral("rollback"));
            for (const QString& setting : PlainSettings)
                ExecuteSQL(setting);
        } catch (const std::exception&) {
            // The commit's error is the one to report.
        }
        FWordList.Clear();
        FWordListLoaded = false;
        DropPostings(); // they hold the batch's mappings
        throw;
    }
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
    InsertWordObjectMappings(AID, AObjectType, wordIDs);
    const QByteArray id = AID.toUtf8();
    ChangePostings([&](TWordPostings& APostings) { APostings.Add(int(AObjectType), id.toStdString(), wordIDs); });
}

void TDBData::InsertWordObjectMappings(const QString& AID, TObjectType AObjectType, const QList<qint64>& AWordIDs) {
    // The word IDs arrive as one bound JSON array, so the statement's text never changes: it is compiled
    // once and kept in the connection's cache (a text with the IDs in it was compiled for every file, and
    // pushed the other statements out of the cache).
    if (AWordIDs.isEmpty())
        return;
    ExecuteSQL(QStringLiteral("insert into wordobjectmapping(objectid, objecttype, wordid) "
                              "select :objectid, :objecttype, value from json_each(:wordids)"),
               {AID, int(AObjectType), DatabaseHelpers::JsonNumberArray(AWordIDs)});
}
