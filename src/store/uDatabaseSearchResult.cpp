// Search results for the search page: the matching objects per group, counted without decrypting or
// sorting, then each group's order at its first slice and the rows of a slice read by ID; and the seven
// complete lists, each group ordered once and read in stored order, shared between two connections.
#include "uDatabase.h"
#include "uDatabaseHelpers.h"
#include "uByteHash.h"
#include "uDatabaseTextSet.h"

#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {
struct TGroupQuery {
    TObjectType Type;
    const char* Table;
    const char* Order; // the list order; ties stay in stored order (rowid)
    bool Client;       // restricted to the client
    // Estimated cost of ordering and reading one row in half microseconds, to share the seven lists between
    // two threads (measured with bench_wordindex: a decryption takes about a microsecond, a meeting has 31).
    size_t RowWeight;
};
// In the order of TFulltextSearchResult::Groups.
constexpr TGroupQuery GroupQueries[] = {
    {TObjectType::otMeeting, "meeting", "order by meetingdate desc, meetingstate, rowid", true, 80},
    {TObjectType::otAgendaItem, "agendaitem", "order by meetingdate desc, meetingid, restricted, numbering+0, rowid",
     true, 11},
    {TObjectType::otWebDocument, "webdocument", "order by documentdate desc, rowid", true, 8},
    {TObjectType::otMeetingDocument, "documentmeeting", "order by meetingid, isprotected, rowid", true, 5},
    {TObjectType::otAgendaItemDocument, "documentagendaitem", "order by agendaitemid, order_, rowid", true, 5},
    {TObjectType::otNote, "note", "order by objecttype, objectid, creationdatetime, rowid", true, 8},
    {TObjectType::otUserDocument, "userdocument", "order by rowid", false, 8},
};
static_assert(std::size(GroupQueries) == TFulltextSearchResult::Groups.size());

// A set of object IDs as their stored UTF-8 bytes, so a row is checked without making a QString: the IDs
// back to back in one block, open addressing over (hash, offset, length). A broad search puts a hundred
// thousand IDs through it. Statements test against it with in_textset.
class TIDSet final : public TSQLTextSet {
public:
    bool empty() const { return FCount == 0; }
    size_t size() const { return FCount; }
    bool Contains(std::string_view AID) const override {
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
    // Room for ACount IDs of about ABytes bytes together without growing.
    void reserve(size_t ACount, size_t ABytes) {
        FBytes.reserve(ABytes);
        size_t slots = 64;
        while (slots < ACount * 2)
            slots *= 2;
        if (slots > FSlots.size())
            Rehash(slots);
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
    template <typename TCall> void ForEach(TCall ACall) const {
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
    void Grow() { Rehash(std::max<size_t>(64, FSlots.size() * 2)); }
    void Rehash(size_t ASlots) {
        std::vector<TSlot> old = std::exchange(FSlots, std::vector<TSlot>(ASlots));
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

// AIDs ascending without repeats. Word IDs are numbered from 1 up, so a broad search's tens of thousands
// of IDs are dense: a bitmap over their range replaces the sort.
void SortUnique(std::vector<qint64>& AIDs) {
    if (AIDs.empty())
        return;
    const auto [low, high] = std::minmax_element(AIDs.begin(), AIDs.end());
    const qint64 first = *low;
    const quint64 range = quint64(*high) - quint64(first) + 1;
    if (range / 64 > AIDs.size() * 4) {
        std::sort(AIDs.begin(), AIDs.end());
        AIDs.erase(std::unique(AIDs.begin(), AIDs.end()), AIDs.end());
        return;
    }
    std::vector<quint64> bits(size_t((range + 63) / 64), 0);
    for (const qint64 id : AIDs)
        bits[size_t(quint64(id - first) / 64)] |= quint64(1) << (quint64(id - first) % 64);
    AIDs.clear();
    for (size_t w = 0; w < bits.size(); ++w)
        for (quint64 word = bits[w]; word != 0; word &= word - 1)
            AIDs.push_back(first + qint64(w * 64 + size_t(__builtin_ctzll(word))));
}

// Up to this many matched objects a group is read by seeking each ID; beyond it one pass over the
// client's rows, each tested against the set before it is decoded or sorted, is cheaper than a seek per ID.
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

// The set as the bound value of in_textset and count_in_textset; it must outlive the statement's run.
QVariant SetParam(const TIDSet& ASet) { return QVariant::fromValue(static_cast<const TSQLTextSet*>(&ASet)); }

// " where ..." restricting a group's table to the matched IDs (by seek, when there are few) and to the
// client; AParams receives the bound values. AMatched must outlive the statement's run.
QString GroupCondition(const TGroupQuery& AGroup, const TIDSet& AMatched, const QString& AClientID,
                       TSQLParams& AParams) {
    QString sql;
    if (AMatched.size() <= SeekLimit) {
        sql = QStringLiteral(" where id in (select value from json_each(:ids))");
        AParams << JsonArray(AMatched);
    } else {
        sql = QStringLiteral(" where in_textset(:ids, id)");
        AParams << SetParam(AMatched);
    }
    if (AGroup.Client)
        sql += DatabaseHelpers::ClientCondition(AClientID, true, AParams);
    return sql;
}

// "select <AColumns> from <table>" over all of the client's rows of the group (AParams receives the client).
QString ClientRowsSelect(const TGroupQuery& AGroup, const char* AColumns, const QString& AClientID,
                         TSQLParams& AParams) {
    QString sql = QStringLiteral("select %1 from %2").arg(QLatin1String(AColumns), QLatin1String(AGroup.Table));
    if (AGroup.Client)
        sql += DatabaseHelpers::ClientCondition(AClientID, false, AParams);
    return sql;
}

QString GroupSelect(const TGroupQuery& AGroup, const char* AColumns, const TIDSet& AMatched, const QString& AClientID,
                    TSQLParams& AParams) {
    return QStringLiteral("select %1 from %2").arg(QLatin1String(AColumns), QLatin1String(AGroup.Table)) +
           GroupCondition(AGroup, AMatched, AClientID, AParams);
}

// The group's order over the matched objects of the client: ACall(row) for each, in order, with the ID in
// column 0 and the rowid in column 1. When most of the client's rows match (ADense), all of them are
// ordered and the others skipped as the ordered rows come: testing every row against the set during the
// pass over the table cost more than ordering the few others (the set's table lost the cache to the pages
// read; a group of 4,400 matched meetings of 5,000: 4.3 ms before, 3.0 ms after).
template <typename TCall>
void QueryInOrder(TSQLiteDatabase& ADB, const TGroupQuery& AGroup, const TIDSet& AMatched, bool ADense,
                  const QString& AClientID, TCall ACall) {
    TSQLParams params;
    QString sql = ADense ? ClientRowsSelect(AGroup, "id, rowid", AClientID, params)
                         : GroupSelect(AGroup, "id, rowid", AMatched, AClientID, params);
    sql += QLatin1Char(' ') + QLatin1String(AGroup.Order);
    ADB.Query(sql, params, [&](const TSQLiteRow& r) {
        if (!ADense || AMatched.Contains(View(r.Utf8(0))))
            ACall(r);
    });
}

// What a group's rows are read as: the whole record, or (TSearchHit) only its ID and name.
template <typename TRecord> struct TRowShape {
    static constexpr const char* Columns = "rowid, *";
    static size_t Weight(const TGroupQuery& AGroup) { return AGroup.RowWeight; }
};
template <> struct TRowShape<TSearchHit> {
    static constexpr const char* Columns = "rowid, id, name";
    static size_t Weight(const TGroupQuery&) { return 3; } // one decryption
};

// One group of the seven lists while it is read. Its order is taken once as rowids (SQLite sorts only the
// order columns, never whole rows); then the rows are read in stored order, in parts that may run on two
// connections at once, and each record goes to its place.
template <typename TRecord> struct TGroupRows {
    const TGroupQuery& Group;
    const TIDSet& Matched;
    bool Dense; // most of the client's rows matched
    QList<TRecord>& List;
    std::vector<std::pair<qint64, quint32>> Places; // (rowid, place in the list), ascending rowid
    std::vector<std::optional<TRecord>> Records;    // by place; each filled by one thread

    void TakeOrder(TSQLiteDatabase& ADB, const QString& AClientID) {
        QueryInOrder(ADB, Group, Matched, Dense, AClientID,
                     [&](const TSQLiteRow& r) { Places.emplace_back(r.Int(1), quint32(Places.size())); });
        std::sort(Places.begin(), Places.end());
        Records.resize(Places.size());
    }
    // The rows of Places[AFrom, ATo).
    void Read(TSQLiteDatabase& ADB, const QString& AClientID, size_t AFrom, size_t ATo) {
        if (AFrom >= ATo)
            return;
        const auto first = Places.begin() + qsizetype(AFrom);
        const auto last = Places.begin() + qsizetype(ATo);
        TSQLParams params;
        QString sql = GroupSelect(Group, TRowShape<TRecord>::Columns, Matched, AClientID, params);
        if (ATo - AFrom <= SeekLimit) {
            sql += QStringLiteral(" and rowid in (select value from json_each(:rowids))");
            std::vector<qint64> rowids;
            for (auto place = first; place != last; ++place)
                rowids.push_back(place->first);
            params << DatabaseHelpers::JsonNumberArray(rowids);
        } else {
            sql += QStringLiteral(" and rowid between :first and :last");
            params << first->first << (last - 1)->first;
        }
        ADB.Query(sql, params, [&](const TSQLiteRow& r) {
            const qint64 rowid = r.Int(0);
            const auto place = std::lower_bound(first, last, std::pair<qint64, quint32>(rowid, 0));
            if (place != last && place->first == rowid) // else stored after the order was taken
                Records[place->second] = DatabaseHelpers::RecordFromRow<TRecord>(r);
        });
    }
    size_t RowWeight() const { return TRowShape<TRecord>::Weight(Group); }
    void Finish() {
        List.reserve(qsizetype(Records.size()));
        for (std::optional<TRecord>& record : Records)
            if (record) // else deleted after the order was taken
                List.append(std::move(*record));
    }
};

template <typename TTuple, typename TCall, size_t... I>
void OnGroup(TTuple& AGroups, size_t AIndex, TCall ACall, std::index_sequence<I...>) {
    ((I == AIndex ? ACall(std::get<I>(AGroups)) : void()), ...);
}

// The seven lists' reading is shared with a second connection from this much estimated work on (about
// 10 ms); less does not pay for the thread and the connection.
constexpr size_t SecondThreadFrom = 20000;
} // namespace

struct TFulltextSearchResult::TData {
    // Per group: the objects mapped to a word of every word-ID group (also mappings whose object is gone
    // or belongs to another client: the group's statements leave those out).
    std::array<TIDSet, Groups.size()> Matched;
    // Per group: at least half of the client's stored rows matched (known for groups counted by a pass).
    std::array<bool, Groups.size()> Dense{};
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
        SortUnique(ids);
    }
    bool answered = false; // from the mappings in memory or the posting blocks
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
            // Counted first, so each set is made at its size instead of growing.
            std::array<std::pair<size_t, size_t>, std::size(GroupQueries)> sizes{}; // IDs, bytes
            FPostings.ForEach(all, [&](int AType, std::string_view AID) {
                const int index = TFulltextSearchResult::GroupIndex(ObjectTypeFromOrdinal(AType));
                if (index >= 0) {
                    ++sizes[size_t(index)].first;
                    sizes[size_t(index)].second += AID.size();
                }
            });
            for (size_t i = 0; i < sizes.size(); ++i)
                matched[i].reserve(sizes[i].first, sizes[i].second);
            FPostings.ForEach(all, [&](int AType, std::string_view AID) {
                const int index = TFulltextSearchResult::GroupIndex(ObjectTypeFromOrdinal(AType));
                if (index >= 0)
                    matched[size_t(index)].insert(AID);
            });
            answered = true;
        }
    }
    if (!answered) {
        StartPostingsLoad(); // when wanted and not running
        // A fresh process: the posting blocks, one row per 64 word IDs instead of one per mapping.
        answered = ForEachBlockMatch(wordGroups, [&](int AType, std::string_view AID) {
            const int index = TFulltextSearchResult::GroupIndex(ObjectTypeFromOrdinal(AType));
            if (index >= 0)
                matched[size_t(index)].insert(AID);
        });
    }
    if (!answered) {
        // Blocks never built: one pass over the mappings per word-ID group (the covering index on wordid,
        // objecttype, objectid), intersected here. So an AND costs the passes of its terms, never a probe per object
        // and term. No condition on the type: with one, SQLite seeks every (word, type) pair, seven times the seeks.
        // The word IDs go in ascending order, once each: the index is then sought front to back (a third
        // faster than the list order of the words, and than an IN list, which SQLite first copies into a
        // table).
        const QString mappings = QStringLiteral("select m.objecttype, m.objectid from json_each(:ids) w "
                                                "join wordobjectmapping m on m.wordid = w.value");
        for (size_t g = 0; g < wordGroups.size(); ++g) {
            std::array<TIDSet, std::size(GroupQueries)> found;
            Query(mappings, {DatabaseHelpers::JsonNumberArray(wordGroups[g])}, [&](const TSQLiteRow& r) {
                const int index = TFulltextSearchResult::GroupIndex(ObjectTypeFromOrdinal(int(r.Int(0))));
                const std::string_view id = View(r.Utf8(1));
                if (index >= 0 && (g == 0 || matched[size_t(index)].Contains(id)))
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
        if (matched[i].size() <= SeekLimit) {
            const QString sql = GroupSelect(GroupQueries[i], "count(*)", matched[i], AClientID, params);
            Query(sql, params, [&](const TSQLiteRow& r) { result.FCounts[i] = r.Int(0); });
            continue;
        }
        // A pass over the client's rows counts them too, which tells whether most of them matched.
        params << SetParam(matched[i]);
        const QString sql =
            ClientRowsSelect(GroupQueries[i], "count_in_textset(:ids, id), count(*)", AClientID, params);
        Query(sql, params, [&](const TSQLiteRow& r) {
            result.FCounts[i] = r.Int(0);
            result.FData->Dense[i] = result.FCounts[i] > 0 && result.FCounts[i] * 2 >= r.Int(1);
        });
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
            ids.reserve(AResult.FCounts[size_t(AGroup)]);
            QueryInOrder(*this, GroupQueries[AGroup], matched, data.Dense[size_t(AGroup)], AResult.FClientID,
                         [&](const TSQLiteRow& r) { ids.append(r.Text(0)); });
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
void TDBData::ReadSearchSlice(TList& AList, const TFulltextSearchResult& AResult, TObjectType AGroup, qsizetype AFrom,
                              qsizetype ACount, TReader AReader) {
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

void TDBData::GetFulltextSearchSlice(TMeetingDocumentList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                     qsizetype ACount) {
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

void TDBData::GetFulltextSearchSlice(TUserDocumentList& AList, const TFulltextSearchResult& AResult, qsizetype AFrom,
                                     qsizetype ACount) {
    ReadSearchSlice(AList, AResult, TObjectType::otUserDocument, AFrom, ACount, &TDBData::ReadUserDocuments);
}

void TDBData::GetMeetingListByIDs(TMeetingList& AList, const QStringList& AIDs) {
    ReadRowsByIDs(AList, AIDs, &TDBData::ReadMeetings);
}

void TDBData::GetAgendaItemListByIDs(TAgendaItemList& AList, const QStringList& AIDs) {
    ReadRowsByIDs(AList, AIDs, &TDBData::ReadAgendaItems);
}

template <typename TGroups>
void TDBData::ReadSearchGroups(TGroups& AGroups, const TFulltextSearchResult& AResult, const QString& AClientID) {
    const auto onGroup = [&](size_t AGroup, auto ACall) {
        OnGroup(AGroups, AGroup, ACall, std::make_index_sequence<std::size(GroupQueries)>());
    };
    // A group's order and all its rows on one connection.
    const auto readGroup = [&](TSQLiteDatabase& ADB, size_t AGroup) {
        onGroup(AGroup, [&](auto& AGroupRows) {
            AGroupRows.TakeOrder(ADB, AClientID);
            AGroupRows.Read(ADB, AClientID, 0, AGroupRows.Places.size());
        });
    };
    // The groups cut by their estimated work into two halves: the first half is read here, the second on a
    // second connection in a second thread, each group with its order on its connection. A group cut in two
    // takes its order here first; the second thread reads its part of it last. Only outside a transaction:
    // the second connection sees committed rows only.
    std::array<size_t, std::size(GroupQueries)> weights{};
    size_t total = 0;
    for (size_t g = 0; g < weights.size(); ++g) {
        onGroup(g, [&](const auto& AGroupRows) { weights[g] = size_t(AResult.FCounts[g]) * AGroupRows.RowWeight(); });
        total += weights[g];
    }
    const bool shared = total >= SecondThreadFrom && InAutocommit();
    std::vector<size_t> here, second;                // whole groups
    size_t cutGroup = weights.size(), cutWeight = 0; // the group cut in two, the weight of its first part
    size_t weight = 0;
    for (size_t g = 0; g < weights.size(); ++g) {
        if (weights[g] == 0)
            continue;
        if (!shared || weight + weights[g] <= total / 2)
            here.push_back(g);
        else if (weight >= total / 2)
            second.push_back(g);
        else {
            cutGroup = g;
            cutWeight = total / 2 - weight;
        }
        weight += weights[g];
    }
    // Places of the cut group read here: by the share of its weight.
    size_t cutPlaces = 0;
    std::promise<void> cutOrdered;
    bool cutSet = false;
    std::exception_ptr error;
    {
        std::future<void> cutReady = cutOrdered.get_future();
        std::jthread worker;
        if (!second.empty() || cutGroup < weights.size())
            worker = std::jthread([&] {
                try {
                    TSQLiteDatabase reader(Cipher());
                    reader.SetDatabaseFilename(GetDatabaseFilename());
                    for (const size_t g : second)
                        readGroup(reader, g);
                    if (cutGroup < weights.size()) {
                        cutReady.get();
                        onGroup(cutGroup, [&](auto& AGroupRows) {
                            AGroupRows.Read(reader, AClientID, cutPlaces, AGroupRows.Places.size());
                        });
                    }
                } catch (...) {
                    error = std::current_exception();
                }
            });
        try {
            if (cutGroup < weights.size()) {
                onGroup(cutGroup, [&](auto& AGroupRows) {
                    AGroupRows.TakeOrder(*this, AClientID);
                    const size_t places = AGroupRows.Places.size();
                    cutPlaces = std::min(places, (cutWeight * places + weights[cutGroup] / 2) / weights[cutGroup]);
                });
                cutOrdered.set_value();
                cutSet = true;
                onGroup(cutGroup, [&](auto& AGroupRows) { AGroupRows.Read(*this, AClientID, 0, cutPlaces); });
            }
            for (const size_t g : here)
                readGroup(*this, g);
        } catch (...) {
            if (!cutSet)
                cutOrdered.set_exception(std::current_exception()); // the worker must not wait for it
            throw;
        }
    } // joined here, also when a part above failed
    if (error)
        std::rethrow_exception(error);
    std::apply([](auto&... AGroupRows) { (AGroupRows.Finish(), ...); }, AGroups);
}

void TDBData::GetListsByWordIDList(TMeetingList& AMeetingList, TAgendaItemList& AAgendaItemList,
                                   TWebDocumentList& ADocList, TMeetingDocumentList& ADocMeetingList,
                                   TAgendaItemDocumentList& ADocAIList, TNoteList& ANoteList,
                                   TUserDocumentList& AUserDocumentList, const QString& AWordIdList,
                                   const QString& AClientID) {
    AMeetingList.clear();
    AAgendaItemList.clear();
    ADocList.clear();
    ADocMeetingList.clear();
    ADocAIList.clear();
    ANoteList.clear();
    AUserDocumentList.clear();
    const TFulltextSearchResult result = GetFulltextSearchResult(AWordIdList, AClientID);
    if (result.IsEmpty())
        return;
    const TFulltextSearchResult::TData& data = *result.FData;
    const auto& matched = data.Matched;
    // In the order of GroupQueries.
    std::tuple groups{TGroupRows<TMeeting>{GroupQueries[0], matched[0], data.Dense[0], AMeetingList, {}, {}},
                      TGroupRows<TAgendaItem>{GroupQueries[1], matched[1], data.Dense[1], AAgendaItemList, {}, {}},
                      TGroupRows<TWebDocument>{GroupQueries[2], matched[2], data.Dense[2], ADocList, {}, {}},
                      TGroupRows<TMeetingDocument>{GroupQueries[3], matched[3], data.Dense[3], ADocMeetingList, {}, {}},
                      TGroupRows<TAgendaItemDocument>{GroupQueries[4], matched[4], data.Dense[4], ADocAIList, {}, {}},
                      TGroupRows<TNote>{GroupQueries[5], matched[5], data.Dense[5], ANoteList, {}, {}},
                      TGroupRows<TUserDocument>{GroupQueries[6], matched[6], data.Dense[6], AUserDocumentList, {}, {}}};
    static_assert(std::tuple_size_v<decltype(groups)> == std::size(GroupQueries));
    ReadSearchGroups(groups, result, AClientID);
}

void TDBData::GetSearchHitsByWordIDList(TSearchHitGroups& AGroups, const QString& AWordIdList,
                                        const QString& AClientID) {
    for (TSearchHitList& list : AGroups)
        list.clear();
    const TFulltextSearchResult result = GetFulltextSearchResult(AWordIdList, AClientID);
    if (result.IsEmpty())
        return;
    const TFulltextSearchResult::TData& data = *result.FData;
    const auto group = [&](size_t AGroup) {
        return TGroupRows<TSearchHit>{
            GroupQueries[AGroup], data.Matched[AGroup], data.Dense[AGroup], AGroups[AGroup], {}, {}};
    };
    std::tuple groups{group(0), group(1), group(2), group(3), group(4), group(5), group(6)};
    static_assert(std::tuple_size_v<decltype(groups)> == std::size(GroupQueries));
    ReadSearchGroups(groups, result, AClientID);
}
