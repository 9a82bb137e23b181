// Search results for the search page: the matching objects per group, counted without decrypting or
// sorting, then each group's order at its first slice and the rows of a slice read by ID. The seven
// complete lists are the slices that cover every group.
#include "uDatabase.h"
#include "uDatabaseHelpers.h"
#include "uByteHash.h"

#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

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

// A set of object IDs as their stored UTF-8 bytes, so a mapping row is checked without making a QString:
// the IDs back to back in one block, open addressing over (hash, offset, length). A broad search puts a
// hundred thousand mapping rows through it.
class TIDSet {
public:
    bool empty() const { return FCount == 0; }
    size_t size() const { return FCount; }
    bool contains(std::string_view AID) const {
        if (FSlots.empty())
            return false;
        const quint64 hash = Hash(AID);
        for (size_t i = hash & FMask;; i = (i + 1) & FMask) {
            const TSlot& slot = FSlots[i];
            if (slot.Length == Free)
                return false;
            if (slot.Hash == quint32(hash) && View(slot) == AID)
                return true;
        }
    }
    void insert(std::string_view AID) {
        if ((FCount + 1) * 2 > FSlots.size())
            Grow();
        const quint64 hash = Hash(AID);
        for (size_t i = hash & FMask;; i = (i + 1) & FMask) {
            TSlot& slot = FSlots[i];
            if (slot.Length == Free) {
                slot = TSlot{quint32(hash), quint32(FBytes.size()), quint32(AID.size())};
                FBytes.append(AID);
                ++FCount;
                return;
            }
            if (slot.Hash == quint32(hash) && View(slot) == AID)
                return;
        }
    }
    template <typename TCall>
    void ForEach(TCall ACall) const {
        for (const TSlot& slot : FSlots)
            if (slot.Length != Free)
                ACall(View(slot));
    }

private:
    static constexpr quint32 Free = 0xFFFFFFFFu;
    struct TSlot {
        quint32 Hash = 0;
        quint32 Offset = 0;
        quint32 Length = Free;
    };
    static quint64 Hash(std::string_view AText) { return HashBytes(AText); }
    std::string_view View(const TSlot& ASlot) const { return {FBytes.data() + ASlot.Offset, ASlot.Length}; }
    void Grow() {
        std::vector<TSlot> old = std::exchange(FSlots, std::vector<TSlot>(std::max<size_t>(64, FSlots.size() * 2)));
        FMask = FSlots.size() - 1;
        for (const TSlot& slot : old) {
            if (slot.Length == Free)
                continue;
            size_t i = Hash(View(slot)) & FMask;
            while (FSlots[i].Length != Free)
                i = (i + 1) & FMask;
            FSlots[i] = slot;
        }
    }
    std::string FBytes;
    std::vector<TSlot> FSlots;
    size_t FMask = 0;
    size_t FCount = 0;
};

std::string_view View(QByteArrayView ABytes) { return {ABytes.data(), size_t(ABytes.size())}; }

// Up to this many matched objects a group is read by seeking each ID; beyond it one pass over the
// client's rows (reading IDs only) is cheaper than a seek per ID.
constexpr size_t SeekLimit = 1000;

// The IDs as one JSON array text: bound as a single value, read by json_each, so any ID text is safe.
// Escaped here: QJsonDocument took 30 ms for the 20,000 IDs of a long list.
QString JsonArray(const QStringList& AIDs) {
    QString text;
    text.reserve(2 + AIDs.size() * 12);
    text += QLatin1Char('[');
    for (const QString& id : AIDs) {
        if (text.size() > 1)
            text += QLatin1Char(',');
        text += QLatin1Char('"');
        for (const QChar c : id) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                text += QLatin1Char('\\');
            if (c.unicode() < 0x20)
                text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                text += c;
        }
        text += QLatin1Char('"');
    }
    text += QLatin1Char(']');
    return text;
}

QString JsonArray(const TIDSet& AIDs) {
    QStringList ids;
    ids.reserve(qsizetype(AIDs.size()));
    AIDs.ForEach([&](std::string_view AID) { ids.append(QString::fromUtf8(AID.data(), qsizetype(AID.size()))); });
    return JsonArray(ids);
}


QString JsonArray(const std::vector<qint64>& AIDs) {
    QByteArray text("[");
    char number[24];
    for (const qint64 id : AIDs) {
        text.append(number, std::to_chars(number, number + sizeof(number), id).ptr - number);
        text += ',';
    }
    text.back() = ']';
    return QString::fromLatin1(text);
}

// "select <columns> from <table>" restricted to the matched IDs (by seek, when there are few) and to the
// client; AParams receives the bound values.
QString GroupSelect(const TGroupQuery& AGroup, const char* AColumns, const TIDSet& AMatched, const QString& AClientID,
                    TSQLParams& AParams) {
    QString sql = QStringLiteral("select %1 from %2").arg(QLatin1String(AColumns), QLatin1String(AGroup.Table));
    const bool seek = AMatched.size() <= SeekLimit;
    if (seek) {
        sql += QStringLiteral(" where id in (select value from json_each(:ids))");
        AParams << JsonArray(AMatched);
    }
    if (AGroup.Client)
        sql += DatabaseHelpers::ClientCondition(AClientID, seek, AParams);
    return sql;
}
} // namespace

struct TFulltextSearchResult::TData {
    // Per group: the objects mapped to a word of every word-ID group (also mappings whose object is gone
    // or belongs to another client: the group's statements leave those out).
    std::array<TIDSet, Groups.size()> Matched;
    std::mutex Lock; // guards Ordered
    std::array<std::optional<QStringList>, Groups.size()> Ordered;
};

TFulltextSearchResult TDBData::GetFulltextSearchResult(const QString& AWordIdList, const QString& AClientID) {
    TFulltextSearchResult result;
    result.FSearchResult = AWordIdList;
    result.FClientID = AClientID;
    result.FData = std::make_shared<TFulltextSearchResult::TData>();
    auto& matched = result.FData->Matched;
    // The objects of each group's type mapped to a word of every word-ID group.
    // Each word-ID group in ascending order without repeats.
    std::vector<std::vector<qint64>> wordGroups = DatabaseHelpers::ParsedWordIDGroups(AWordIdList);
    for (std::vector<qint64>& ids : wordGroups) {
        if (ids.empty())
            return result; // an empty group matches nothing
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }
    bool inMemory = false;
    {
        // Under the statement lock: an indexed file's mappings change under it as one step.
        QMutexLocker statements(&FCritSectionSQL);
        if (PostingsCurrent()) {
            const std::lock_guard lock(FPostingsLock);
            TWordPostings::TObjectBits all, more;
            for (size_t g = 0; g < wordGroups.size(); ++g) {
                FPostings.Collect(wordGroups[g], g == 0 ? all : more);
                for (size_t w = 0; g > 0 && w < all.size(); ++w)
                    all[w] &= more[w];
            }
            FPostings.ForEach(all, [&](int AType, std::string_view AID) {
                const int index = TFulltextSearchResult::GroupIndex(ObjectTypeFromOrdinal(AType));
                if (index >= 0)
                    matched[size_t(index)].insert(AID);
            });
            inMemory = true;
        }
    }
    if (!inMemory) {
        StartPostingsLoad(); // when wanted and not running
        // One pass over the mappings per word-ID group (the covering index on wordid, objecttype, objectid),
        // intersected here. So an AND costs the passes of its terms, never a probe per object and term.
        // No condition on the type: with one, SQLite seeks every (word, type) pair, seven times the seeks.
        // The word IDs go in ascending order, once each: the index is then sought front to back (a third
        // faster than the list order of the words, and than an IN list, which SQLite first copies into a
        // table).
        const QString mappings = QStringLiteral("select m.objecttype, m.objectid from json_each(:ids) w "
                                                "join wordobjectmapping m on m.wordid = w.value");
        for (size_t g = 0; g < wordGroups.size(); ++g) {
            std::array<TIDSet, std::size(GroupQueries)> found;
            Query(mappings, {JsonArray(wordGroups[g])}, [&](const TSQLiteRow& r) {
                const int index = TFulltextSearchResult::GroupIndex(ObjectTypeFromOrdinal(int(r.Int(0))));
                const std::string_view id = View(r.Utf8(1));
                if (index >= 0 && (g == 0 || matched[size_t(index)].contains(id)))
                    found[size_t(index)].insert(id);
            });
            matched = std::move(found);
        }
    }
    // Counted over the stored rows of the client: mappings of vanished objects do not count.
    for (size_t i = 0; i < std::size(GroupQueries); ++i) {
        if (matched[i].empty())
            continue;
        TSQLParams params;
        const QString sql = GroupSelect(GroupQueries[i], "id", matched[i], AClientID, params);
        qsizetype& count = result.FCounts[i];
        Query(sql, params, [&](const TSQLiteRow& r) { count += matched[i].contains(View(r.Utf8(0))) ? 1 : 0; });
    }
    return result;
}

QStringList TDBData::SearchGroupIDs(const TFulltextSearchResult& AResult, int AGroup) {
    if (!AResult.FData || AGroup < 0)
        return {};
    TFulltextSearchResult::TData& data = *AResult.FData;
    std::lock_guard lock(data.Lock);
    std::optional<QStringList>& ordered = data.Ordered[size_t(AGroup)];
    if (!ordered) {
        QStringList ids;
        const TIDSet& matched = data.Matched[size_t(AGroup)];
        if (!matched.empty()) {
            const TGroupQuery& group = GroupQueries[AGroup];
            TSQLParams params;
            const QString sql = GroupSelect(group, "id", matched, AResult.FClientID, params) + QLatin1Char(' ') +
                                QLatin1String(group.Order);
            ids.reserve(AResult.FCounts[size_t(AGroup)]);
            Query(sql, params, [&](const TSQLiteRow& r) {
                const QByteArrayView id = r.Utf8(0);
                if (matched.contains(View(id)))
                    ids.append(QString::fromUtf8(id));
            });
        }
        ordered = std::move(ids);
    }
    return *ordered;
}

template <typename TList, typename TReader>
void TDBData::ReadRowsByIDs(TList& AList, const QStringList& AIDs, TReader AReader) {
    AList.clear();
    if (AIDs.isEmpty())
        return;
    TList rows;
    (this->*AReader)(rows, QStringLiteral("where id in (select value from json_each(:ids))"), QString(),
                     TSQLParams{JsonArray(AIDs)});
    QHash<QString, qsizetype> position;
    position.reserve(AIDs.size());
    for (qsizetype i = 0; i < AIDs.size(); ++i)
        position.insert(AIDs[i], i);
    // Each row's position looked up once, then the rows moved into that order.
    std::vector<std::pair<qsizetype, qsizetype>> order; // position, row
    order.reserve(size_t(rows.size()));
    for (qsizetype r = 0; r < rows.size(); ++r)
        order.emplace_back(position.value(rows[r].FID), r);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    AList.reserve(rows.size());
    for (const auto& [pos, r] : order)
        AList.append(std::move(rows[r]));
}

template <typename TList, typename TReader>
void TDBData::ReadSearchSlice(TList& AList, const TFulltextSearchResult& AResult, TObjectType AGroup,
                              qsizetype AFrom, qsizetype ACount, TReader AReader) {
    AFrom = std::max<qsizetype>(AFrom, 0);
    if (ACount <= 0 || AFrom >= AResult.Count(AGroup)) {
        AList.clear();
        return;
    }
    const QStringList ids = SearchGroupIDs(AResult, TFulltextSearchResult::GroupIndex(AGroup));
    ReadRowsByIDs(AList, ids.mid(AFrom, std::min(ACount, ids.size() - AFrom)), AReader);
}

void TDBData::GetFulltextSearchSlice(TMeetingList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                     qsizetype ACount) {
    ReadSearchSlice(AList, AResult, TObjectType::otMeeting, AFrom, ACount, &TDBData::ReadMeetings);
}

void TDBData::GetFulltextSearchSlice(TAgendaItemList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                     qsizetype ACount) {
    ReadSearchSlice(AList, AResult, TObjectType::otAgendaItem, AFrom, ACount, &TDBData::ReadAgendaItems);
}

void TDBData::GetFulltextSearchSlice(TWebDocumentList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                     qsizetype ACount) {
    ReadSearchSlice(AList, AResult, TObjectType::otWebDocument, AFrom, ACount, &TDBData::ReadWebDocuments);
}

void TDBData::GetFulltextSearchSlice(TMeetingDocumentList& AList, const TFulltextSearchResult& AResult,
                                     qsizetype AFrom, qsizetype ACount) {
    ReadSearchSlice(AList, AResult, TObjectType::otMeetingDocument, AFrom, ACount, &TDBData::ReadMeetingDocuments);
}

void TDBData::GetFulltextSearchSlice(TAgendaItemDocumentList& AList, const TFulltextSearchResult& AResult,
                                     qsizetype AFrom, qsizetype ACount) {
    ReadSearchSlice(AList, AResult, TObjectType::otAgendaItemDocument, AFrom, ACount,
                    &TDBData::ReadAgendaItemDocuments);
}

void TDBData::GetFulltextSearchSlice(TNoteList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                     qsizetype ACount) {
    ReadSearchSlice(AList, AResult, TObjectType::otNote, AFrom, ACount, &TDBData::ReadNotes);
}

void TDBData::GetFulltextSearchSlice(TUserDocumentList& AList, const TFulltextSearchResult& AResult,
                                     qsizetype AFrom, qsizetype ACount) {
    ReadSearchSlice(AList, AResult, TObjectType::otUserDocument, AFrom, ACount, &TDBData::ReadUserDocuments);
}

void TDBData::GetListsByWordIDList(TMeetingList& AMeetingList, TAgendaItemList& AAgendaItemList,
                                   TWebDocumentList& ADocList, TMeetingDocumentList& ADocMeetingList,
                                   TAgendaItemDocumentList& ADocAIList, TNoteList& ANoteList,
                                   TUserDocumentList& AUserDocumentList, const QString& AWordIdList,
                                   const QString& AClientID) {
    const TFulltextSearchResult result = GetFulltextSearchResult(AWordIdList, AClientID);
    const qsizetype all = result.TotalCount();
    // Reading and decrypting is the cost of long lists (a meeting has 31 encrypted columns): the meetings
    // and agenda item documents are read on a second connection in a second thread, beside the other lists.
    // Only outside a transaction: the second connection sees committed rows only.
    constexpr qsizetype SecondThreadFrom = 500;
    const int meetings = TFulltextSearchResult::GroupIndex(TObjectType::otMeeting);
    const int itemDocs = TFulltextSearchResult::GroupIndex(TObjectType::otAgendaItemDocument);
    if (result.Count(TObjectType::otMeeting) + result.Count(TObjectType::otAgendaItemDocument) >= SecondThreadFrom &&
        InAutocommit()) {
        const QStringList meetingIDs = SearchGroupIDs(result, meetings);
        const QStringList itemDocIDs = SearchGroupIDs(result, itemDocs);
        TDBData reader(FInstanceID, GetDatabaseDir(), Cipher());
        std::exception_ptr error;
        {
            const std::jthread second([&] {
                try {
                    reader.ReadRowsByIDs(AMeetingList, meetingIDs, &TDBData::ReadMeetings);
                    reader.ReadRowsByIDs(ADocAIList, itemDocIDs, &TDBData::ReadAgendaItemDocuments);
                } catch (...) {
                    error = std::current_exception();
                }
            });
            GetFulltextSearchSlice(AAgendaItemList, result, 0, all);
            GetFulltextSearchSlice(ADocList, result, 0, all);
            GetFulltextSearchSlice(ADocMeetingList, result, 0, all);
            GetFulltextSearchSlice(ANoteList, result, 0, all);
            GetFulltextSearchSlice(AUserDocumentList, result, 0, all);
        } // joined here, also when a list above failed
        if (error)
            std::rethrow_exception(error);
        return;
    }
    GetFulltextSearchSlice(AMeetingList, result, 0, all);
    GetFulltextSearchSlice(AAgendaItemList, result, 0, all);
    GetFulltextSearchSlice(ADocList, result, 0, all);
    GetFulltextSearchSlice(ADocMeetingList, result, 0, all);
    GetFulltextSearchSlice(ADocAIList, result, 0, all);
    GetFulltextSearchSlice(ANoteList, result, 0, all);
    GetFulltextSearchSlice(AUserDocumentList, result, 0, all);
}
