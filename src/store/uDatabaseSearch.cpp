// Full-text search: search text to word IDs (the substring index of the word list), word IDs to objects.
#include "uDatabase.h"
#include "uDatabaseHelpers.h"
#include "uWordExtraction.h"

#include <QMutexLocker>

using DatabaseHelpers::WordIDGroups;

QString TDBData::WordIDSearch(const QString& ATerm) {
    QString result = FWordList.Search(SplitDelimitedText(ATerm, QLatin1Char(' ')));
    while (result.endsWith(QLatin1Char(',')))
        result.chop(1);
    return result;
}

QString TDBData::PerformFulltextSearch(const QString& ASearchText, bool AUseAndSearch) {
    // Each term costs a pass over the index and, in an AND search, a condition per object kind: a pasted
    // text must not turn into minutes of work.
    const QStringList terms = SplitDelimitedText(ASearchText, AUseAndSearch ? QLatin1Char(',') : QLatin1Char(' '));
    qsizetype parts = 0;
    for (const QString& term : terms)
        parts += AUseAndSearch ? SplitDelimitedText(term, QLatin1Char(' ')).size() : 1;
    if (parts > MaxSearchTerms)
        throw Exception(QStringLiteral("Die Suche enthält zu viele Begriffe (%1, erlaubt sind höchstens %2).")
                            .arg(parts)
                            .arg(MaxSearchTerms));
    // Held for the whole search: the index builder and a cleanup change the list only under this lock, so
    // a search sees the list before or after an indexed file, never in between.
    QMutexLocker lock(&FCritSectionWordList);
    RequireWordList();
    if (FWordList.IsEmpty())
        return QString();
    FWordList.PrepareSearch();
    if (!AUseAndSearch)
        return WordIDSearch(ASearchText);
    QString result;
    for (const QString& term : terms) {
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
            objects +=
                QStringLiteral(" and exists (select 1 from wordobjectmapping o%1 where o%1.objectid = o.objectid "
                               "and o%1.objecttype = %2 and +o%1.wordid in (%3))")
                    .arg(i)
                    .arg(type)
                    .arg(groups[i]);
    } else {
        objects = QStringLiteral("select objectid from wordobjectmapping where wordid in (%1) and objecttype = %2")
                      .arg(groups.value(0))
                      .arg(type);
    }
    return QStringLiteral("where id in (%1) %2")
        .arg(objects, DatabaseHelpers::ClientCondition(AClientID, true, AParams));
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
