// Search results for the search page: the matching object IDs per group in list order (no decryption), then
// the rows of a slice read by ID. The seven complete lists are the slices that cover every group.
#include "uDatabase.h"
#include "uDatabaseHelpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <array>

namespace {
struct TGroupQuery {
    TObjectType Type;
    const char* Table;
    const char* Order;
    bool Client; // restricted to the client
};
// In the order of TFulltextSearchResult::Groups.
constexpr TGroupQuery GroupQueries[] = {
    {TObjectType::otMeeting, "meeting", "order by meetingdate desc, meetingstate", true},
    {TObjectType::otAgendaItem, "agendaitem", "order by meetingdate desc, meetingid, restricted, numbering+0", true},
    {TObjectType::otWebDocument, "webdocument", "order by documentdate desc", true},
    {TObjectType::otMeetingDocument, "documentmeeting", "order by meetingid, isprotected", true},
    {TObjectType::otAgendaItemDocument, "documentagendaitem", "order by agendaitemid, order_", true},
    {TObjectType::otNote, "note", "order by objecttype, objectid, creationdatetime", true},
    {TObjectType::otUserDocument, "userdocument", "", false},
};
static_assert(std::size(GroupQueries) == TFulltextSearchResult::Groups.size());

// The IDs as one JSON array text: bound as a single value, read by json_each, so any ID text is safe.
QString JsonArray(const QStringList& AIDs) {
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(AIDs)).toJson(QJsonDocument::Compact));
}
} // namespace

TFulltextSearchResult TDBData::GetFulltextSearchResult(const QString& AWordIdList, const QString& AClientID) {
    TFulltextSearchResult result;
    result.FSearchResult = AWordIdList;
    result.FClientID = AClientID;
    // The objects of each group's type mapped to a word of every word-ID group: one pass over the mappings
    // per word-ID group (the covering index on wordid, objecttype, objectid), intersected here. So an AND
    // costs the passes of its terms, never a probe per object and term.
    const QStringList wordGroups = DatabaseHelpers::WordIDGroups(AWordIdList);
    std::array<QSet<QString>, std::size(GroupQueries)> matched;
    // No condition on the type: with one, SQLite seeks every (word, type) pair, seven times the seeks.
    const QString mappings = QStringLiteral("select objecttype, objectid from wordobjectmapping where wordid in "
                                            "(select value from json_each(:ids))");
    for (qsizetype g = 0; g < wordGroups.size(); ++g) {
        if (wordGroups[g].isEmpty())
            return result; // an empty group matches nothing
        std::array<QSet<QString>, std::size(GroupQueries)> found;
        // The group holds parsed integers only: it is a JSON array as it stands.
        Query(mappings, {QLatin1Char('[') + wordGroups[g] + QLatin1Char(']')}, [&](const TSQLiteRow& r) {
            const int index = TFulltextSearchResult::GroupIndex(ObjectTypeFromOrdinal(int(r.Int(0))));
            if (index < 0)
                return;
            const QString id = r.Text(1);
            if (g == 0 || matched[size_t(index)].contains(id))
                found[size_t(index)].insert(id);
        });
        matched = std::move(found);
    }
    for (size_t i = 0; i < std::size(GroupQueries); ++i) {
        if (matched[i].isEmpty())
            continue;
        const TGroupQuery& group = GroupQueries[i];
        TSQLParams params{JsonArray(QStringList(matched[i].begin(), matched[i].end()))};
        const QString client = group.Client ? DatabaseHelpers::ClientCondition(AClientID, true, params) : QString();
        QStringList& ids = result.FIDs[i];
        ids.reserve(matched[i].size());
        Query(QStringLiteral("select id from %1 where id in (select value from json_each(:ids)) %2 %3")
                  .arg(QLatin1String(group.Table), client, QLatin1String(group.Order)),
              params, [&](const TSQLiteRow& r) { ids.append(r.Text(0)); });
    }
    return result;
}

template <typename TList, typename TReader>
void TDBData::ReadRowsByIDs(TList& AList, const QStringList& AIDs, TReader AReader) {
    AList.clear();
    if (AIDs.isEmpty())
        return;
    (this->*AReader)(AList, QStringLiteral("where id in (select value from json_each(:ids))"), QString(),
                     TSQLParams{JsonArray(AIDs)});
    QHash<QString, qsizetype> position;
    position.reserve(AIDs.size());
    for (qsizetype i = 0; i < AIDs.size(); ++i)
        position.insert(AIDs[i], i);
    std::stable_sort(AList.begin(), AList.end(),
                     [&](const auto& a, const auto& b) { return position.value(a.FID) < position.value(b.FID); });
}

namespace {
QStringList Slice(const TFulltextSearchResult& AResult, TObjectType AGroup, qsizetype AFrom, qsizetype ACount) {
    const QStringList& ids = AResult.IDs(AGroup);
    AFrom = std::max<qsizetype>(AFrom, 0);
    if (ACount <= 0 || AFrom >= ids.size())
        return {};
    return ids.mid(AFrom, std::min(ACount, ids.size() - AFrom));
}
} // namespace

void TDBData::GetFulltextSearchSlice(TMeetingList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                     qsizetype ACount) {
    ReadRowsByIDs(AList, Slice(AResult, TObjectType::otMeeting, AFrom, ACount), &TDBData::ReadMeetings);
}

void TDBData::GetFulltextSearchSlice(TAgendaItemList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                     qsizetype ACount) {
    ReadRowsByIDs(AList, Slice(AResult, TObjectType::otAgendaItem, AFrom, ACount), &TDBData::ReadAgendaItems);
}

void TDBData::GetFulltextSearchSlice(TWebDocumentList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                     qsizetype ACount) {
    ReadRowsByIDs(AList, Slice(AResult, TObjectType::otWebDocument, AFrom, ACount), &TDBData::ReadWebDocuments);
}

void TDBData::GetFulltextSearchSlice(TMeetingDocumentList& AList, const TFulltextSearchResult& AResult,
                                     qsizetype AFrom, qsizetype ACount) {
    ReadRowsByIDs(AList, Slice(AResult, TObjectType::otMeetingDocument, AFrom, ACount),
                  &TDBData::ReadMeetingDocuments);
}

void TDBData::GetFulltextSearchSlice(TAgendaItemDocumentList& AList, const TFulltextSearchResult& AResult,
                                     qsizetype AFrom, qsizetype ACount) {
    ReadRowsByIDs(AList, Slice(AResult, TObjectType::otAgendaItemDocument, AFrom, ACount),
                  &TDBData::ReadAgendaItemDocuments);
}

void TDBData::GetFulltextSearchSlice(TNoteList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                     qsizetype ACount) {
    ReadRowsByIDs(AList, Slice(AResult, TObjectType::otNote, AFrom, ACount), &TDBData::ReadNotes);
}

void TDBData::GetFulltextSearchSlice(TUserDocumentList& AList, const TFulltextSearchResult& AResult,
                                     qsizetype AFrom, qsizetype ACount) {
    ReadRowsByIDs(AList, Slice(AResult, TObjectType::otUserDocument, AFrom, ACount), &TDBData::ReadUserDocuments);
}

void TDBData::GetListsByWordIDList(TMeetingList& AMeetingList, TAgendaItemList& AAgendaItemList,
                                   TWebDocumentList& ADocList, TMeetingDocumentList& ADocMeetingList,
                                   TAgendaItemDocumentList& ADocAIList, TNoteList& ANoteList,
                                   TUserDocumentList& AUserDocumentList, const QString& AWordIdList,
                                   const QString& AClientID) {
    const TFulltextSearchResult result = GetFulltextSearchResult(AWordIdList, AClientID);
    const qsizetype all = result.TotalCount();
    GetFulltextSearchSlice(AMeetingList, result, 0, all);
    GetFulltextSearchSlice(AAgendaItemList, result, 0, all);
    GetFulltextSearchSlice(ADocList, result, 0, all);
    GetFulltextSearchSlice(ADocMeetingList, result, 0, all);
    GetFulltextSearchSlice(ADocAIList, result, 0, all);
    GetFulltextSearchSlice(ANoteList, result, 0, all);
    GetFulltextSearchSlice(AUserDocumentList, result, 0, all);
}
