// Full-text search: search text to word IDs (four search threads over the word list), word IDs to objects.
#include "uDatabase.h"
#include "uDatabaseHelpers.h"
#include "uSearchThread.h"

#include <QMutexLocker>

#include <array>
#include <memory>

namespace {
// The groups of a search result text ("|" separates groups, "," IDs), each re-written from parsed
// integers: only numbers reach the statement text.
QStringList WordIDGroups(const QString& AWordIdList) {
    QStringList groups;
    for (const QString& group : AWordIdList.split(QLatin1Char('|'))) {
        QStringList ids;
        for (const QString& item : group.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 id = item.trimmed().toLongLong(&ok);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' ist keine gültige Wort-ID-Liste").arg(AWordIdList));
            ids.append(QString::number(id));
        }
        groups.append(ids.join(QLatin1Char(',')));
    }
    return groups;
}
} // namespace

QString TDBData::WordIDSearch(const QString& ATerm) {
    const qsizetype n = FWordList.Count();
    const qsizetype q = n / 4;
    const std::array<std::pair<qsizetype, qsizetype>, 4> ranges = {
        {{0, q}, {q + 1, 2 * q}, {2 * q + 1, 3 * q}, {3 * q + 1, n - 1}}};
    std::array<std::unique_ptr<TSearchThread>, 4> threads;
    for (size_t i = 0; i < threads.size(); ++i) {
        threads[i] = std::make_unique<TSearchThread>(FWordList, ATerm, ranges[i].first, ranges[i].second);
        threads[i]->start();
    }
    QString result;
    for (auto& thread : threads) {
        thread->wait();
        result += thread->Result;
    }
    while (result.endsWith(QLatin1Char(',')))
        result.chop(1);
    return result;
}

QString TDBData::PerformFulltextSearch(const QString& ASearchText, bool AUseAndSearch) {
    // Held for the whole search: the index builder and a cleanup change the list only under this lock.
    QMutexLocker lock(&FCritSectionWordList);
    if (FWordList.IsEmpty())
        return QString();
    FWordList.PrepareSearch();
    if (!AUseAndSearch)
        return WordIDSearch(ASearchText);
    QString result;
    for (const QString& term : SplitDelimitedText(ASearchText, QLatin1Char(','))) {
        const QString ids = WordIDSearch(term);
        if (ids.isEmpty())
            return QStringLiteral("-1");
        result += ids + QLatin1Char('|');
    }
    while (result.endsWith(QLatin1Char('|')))
        result.chop(1);
    return result;
}

QString TDBData::WordIDCondition(const QString& AWordIdList, TObjectType AObjectType, const QString& AClientID,
                                 TSQLParams& AParams) {
    const QStringList groups = WordIDGroups(AWordIdList);
    const int type = int(AObjectType);
    QString objects;
    if (groups.size() > 1) {
        // Driven by the first group's word IDs (index on wordid); each further group must match the same object.
        objects = QStringLiteral("select distinct o.objectid from wordobjectmapping o where o.wordid in (%1) "
                                 "and o.objecttype = %2")
                      .arg(groups[0])
                      .arg(type);
        // "+wordid": each check goes by object (one probe), never by the group's possibly thousands of word IDs.
        for (qsizetype i = 1; i < groups.size(); ++i)
            objects += QStringLiteral(" and exists (select 1 from wordobjectmapping o%1 where o%1.objectid = o.objectid "
                                      "and o%1.objecttype = %2 and +o%1.wordid in (%3))")
                           .arg(i)
                           .arg(type)
                           .arg(groups[i]);
    } else {
        objects = QStringLiteral("select objectid from wordobjectmapping where wordid in (%1) and objecttype = %2")
                      .arg(groups.value(0))
                      .arg(type);
    }
    return QStringLiteral("where id in (%1) %2").arg(objects, DatabaseHelpers::ClientCondition(AClientID, true, AParams));
}

void TDBData::GetMeetingListByWordIDList(TMeetingList& AList, const QString& AWordIdList, const QString& AClientID) {
    AList.clear();
    TSQLParams params;
    const QString condition = WordIDCondition(AWordIdList, TObjectType::otMeeting, AClientID, params);
    ReadMeetings(AList, condition, QStringLiteral("order by meetingdate, meetingstate"), params);
}

void TDBData::GetAgendaItemListByWordIDList(TAgendaItemList& AList, const QString& AWordIdList,
                                            const QString& AClientID) {
    AList.clear();
    TSQLParams params;
    const QString condition = WordIDCondition(AWordIdList, TObjectType::otAgendaItem, AClientID, params);
    ReadAgendaItems(AList, condition, QStringLiteral("order by meetingdate, meetingid, restricted, numbering+0"),
                    params);
}

void TDBData::GetWebDocumentListByWordIDList(TWebDocumentList& AList, const QString& AWordIdList,
                                             const QString& AClientID) {
    AList.clear();
    TSQLParams params;
    const QString condition = WordIDCondition(AWordIdList, TObjectType::otWebDocument, AClientID, params);
    ReadWebDocuments(AList, condition, QStringLiteral("order by documentdate desc"), params);
}

void TDBData::GetMeetingDocumentListByWordIDList(TMeetingDocumentList& AList, const QString& AWordIdList,
                                                 const QString& AClientID) {
    AList.clear();
    TSQLParams params;
    const QString condition = WordIDCondition(AWordIdList, TObjectType::otMeetingDocument, AClientID, params);
    ReadMeetingDocuments(AList, condition, QStringLiteral("order by meetingid, isprotected"), params);
}

void TDBData::GetAgendaItemDocumentListByWordIDList(TAgendaItemDocumentList& AList, const QString& AWordIdList,
                                                    const QString& AClientID) {
    AList.clear();
    TSQLParams params;
    const QString condition = WordIDCondition(AWordIdList, TObjectType::otAgendaItemDocument, AClientID, params);
    ReadAgendaItemDocuments(AList, condition, QStringLiteral("order by agendaitemid, order_"), params);
}

void TDBData::GetListsByWordIDList(TMeetingList& AMeetingList, TAgendaItemList& AAgendaItemList,
                                   TWebDocumentList& ADocList, TMeetingDocumentList& ADocMeetingList,
                                   TAgendaItemDocumentList& ADocAIList, TNoteList& ANoteList,
                                   TUserDocumentList& AUserDocumentList, const QString& AWordIdList,
                                   const QString& AClientID) {
    // Each kind through the mappings of its own type: server IDs of different kinds may be equal.
    const auto read = [&](auto& AList, TObjectType AType, const QString& AOrder, auto AReader) {
        AList.clear();
        TSQLParams params;
        const QString condition = WordIDCondition(AWordIdList, AType, AClientID, params);
        (this->*AReader)(AList, condition, AOrder, params);
    };
    read(AMeetingList, TObjectType::otMeeting, QStringLiteral("order by meetingdate desc, meetingstate"),
         &TDBData::ReadMeetings);
    read(AAgendaItemList, TObjectType::otAgendaItem,
         QStringLiteral("order by meetingdate desc, meetingid, restricted, numbering+0"), &TDBData::ReadAgendaItems);
    read(ADocList, TObjectType::otWebDocument, QStringLiteral("order by documentdate desc"),
         &TDBData::ReadWebDocuments);
    read(ADocMeetingList, TObjectType::otMeetingDocument, QStringLiteral("order by meetingid, isprotected"),
         &TDBData::ReadMeetingDocuments);
    read(ADocAIList, TObjectType::otAgendaItemDocument, QStringLiteral("order by agendaitemid, order_"),
         &TDBData::ReadAgendaItemDocuments);
    read(ANoteList, TObjectType::otNote, QStringLiteral("order by objecttype, objectid, creationdatetime"),
         &TDBData::ReadNotes);
    // Personal documents belong to no client.
    AUserDocumentList.clear();
    TSQLParams params;
    const QString condition = WordIDCondition(AWordIdList, TObjectType::otUserDocument, QString(), params);
    ReadUserDocuments(AUserDocumentList, condition, QString(), params);
}
