// The seven lists and the slices of a search result against a plain reading of each group: the client's
// stored rows of the matched objects, in the group's documented order with ties in stored order. The
// groups are large enough for every way of reading them: a seek per ID and a pass over the client's rows,
// one connection and two (a group cut between them), and inside a transaction.
#include "WordIndexTestSupport.h"
#include "uDatabaseHelpers.h"

#include <QBuffer>

#include <array>

namespace {
// The groups in list order: table, documented order, client restriction.
struct TGroupCase {
    TObjectType Type;
    const char* Table;
    const char* Order;
    bool Client;
};
const TGroupCase Groups[] = {
    {TObjectType::otMeeting, "meeting", "meetingdate desc, meetingstate", true},
    {TObjectType::otAgendaItem, "agendaitem", "meetingdate desc, meetingid, restricted, numbering+0", true},
    {TObjectType::otWebDocument, "webdocument", "documentdate desc", true},
    {TObjectType::otMeetingDocument, "documentmeeting", "meetingid, isprotected", true},
    {TObjectType::otAgendaItemDocument, "documentagendaitem", "agendaitemid, order_", true},
    {TObjectType::otNote, "note", "objecttype, objectid, creationdatetime", true},
    {TObjectType::otUserDocument, "userdocument", "", false},
};

// Object IDs of list kinds that need no file name: some with characters JSON and SQL treat specially.
QString ObjectID(int ANumber, bool AFileName) {
    if (!AFileName && ANumber % 40 == 7)
        return QStringLiteral("o\"'\\,%\u00e4\u0001%1").arg(ANumber);
    return QStringLiteral("o%1").arg(ANumber);
}

template <typename TRecord> QStringList IDs(const QList<TRecord>& AList) {
    QStringList ids;
    for (const TRecord& r : AList)
        ids.append(r.FID + QLatin1Char('|') + r.FName); // the name shows the record was decrypted
    return ids;
}
} // namespace

class SearchResultLists : public WordIndexTest {
protected:
    // Stores object ANumber of the group (few distinct sort values, so the order has many ties) and maps
    // it to the word when AMatching.
    void Save(TObjectType AType, int ANumber, const QString& AClient, bool AMatching) {
        const bool fileName = AType == TObjectType::otNote || AType == TObjectType::otUserDocument;
        const QString id = ObjectID(ANumber, fileName);
        const QString name = QStringLiteral("Name ") + id;
        const TDateTime date = DT(2021, 1 + ANumber % 3, 1 + ANumber % 5);
        switch (AType) {
        case TObjectType::otMeeting: {
            TMeeting m;
            m.FID = id, m.FName = name, m.FClientID = AClient, m.FMeetingDate = date;
            m.FMeetingstate = MeetingStateFromOrdinal(ANumber % 2);
            FDB->SaveMeeting(m);
            break;
        }
        case TObjectType::otAgendaItem: {
            TAgendaItem a;
            a.FID = id, a.FName = name, a.FClientID = AClient, a.FMeetingdate = date;
            a.FMeetingID = QStringLiteral("m%1").arg(ANumber % 4), a.FRestricted = ANumber % 2;
            a.FNumbering = QStringLiteral("%1.%2").arg(ANumber % 3).arg(ANumber % 7);
            FDB->SaveAgendaItem(a);
            break;
        }
        case TObjectType::otWebDocument: {
            TWebDocument d;
            d.FID = id, d.FName = name, d.FClientID = AClient, d.FDocumentdate = date;
            FDB->SaveWebDocument(d);
            break;
        }
        case TObjectType::otMeetingDocument: {
            TMeetingDocument d;
            d.FID = id, d.FName = name, d.FClientID = AClient, d.FMeetingID = QStringLiteral("m%1").arg(ANumber % 4);
            d.FIsprotected = ANumber % 2;
            FDB->SaveMeetingDocument(d);
            break;
        }
        case TObjectType::otAgendaItemDocument: {
            TAgendaItemDocument d;
            d.FID = id, d.FName = name, d.FClientID = AClient, d.FAgendaitemid = QStringLiteral("a%1").arg(ANumber % 4);
            d.FOrder = ANumber % 3;
            FDB->SaveAgendaItemDocument(d);
            break;
        }
        case TObjectType::otNote:
            FDB->SaveNote(TNote::Create(id, name, QStringLiteral("m%1").arg(ANumber % 3), TObjectType::otMeeting,
                                        AClient, date, date, QString(), false));
            break;
        default: {
            TUserDocument d;
            d.FID = id, d.FName = name;
            FDB->SaveUserDocument(d);
            break;
        }
        }
        Index(id, AType, AMatching ? QStringLiteral("Haushalt") : QStringLiteral("Sonstiges"));
    }
    // Per group: ACount objects of client c1 with the word, a few without it (and AWithout more after each
    // one with it), a few of client c2 with it, and a mapping whose object is gone.
    void Fill(const std::array<int, 7>& ACounts, int AWithout = 0) {
        FDB->ExecuteSQL(QStringLiteral("begin"));
        for (size_t g = 0; g < std::size(Groups); ++g) {
            const TObjectType type = Groups[g].Type;
            int number = 0;
            for (int i = 0; i < ACounts[g]; ++i, ++number) {
                Save(type, number, QStringLiteral("c1"), true);
                for (int k = 0; k < AWithout; ++k)
                    Save(type, ++number, QStringLiteral("c1"), false);
                if (i % 10 == 3)
                    Save(type, ++number, QStringLiteral("c1"), false);
                if (i % 10 == 5 && Groups[g].Client)
                    Save(type, ++number, QStringLiteral("c2"), true);
            }
            Index(QStringLiteral("gone"), type, QStringLiteral("Haushalt"));
        }
        FDB->ExecuteSQL(QStringLiteral("commit"));
    }
    // The plain reading of a group: every stored row of the client in the documented order, ties in stored
    // order, kept when the object is mapped to the word.
    QStringList Expected(const TGroupCase& AGroup, const QString& AWordID) {
        QSet<QString> matched;
        FDB->Query(QStringLiteral("select objectid from wordobjectmapping where wordid = :w and objecttype = :t"),
                   {AWordID.toLongLong(), int(AGroup.Type)}, [&](const TSQLiteRow& r) { matched.insert(r.Text(0)); });
        QStringList ids;
        FDB->Query(QStringLiteral("select id, name from %1 %2 order by %3 rowid")
                       .arg(QLatin1String(AGroup.Table),
                            AGroup.Client ? QStringLiteral("where clientid = 'c1'") : QString(),
                            *AGroup.Order ? QLatin1String(AGroup.Order) + QLatin1Char(',') : QString()),
                   {}, [&](const TSQLiteRow& r) {
                       if (matched.contains(r.Text(0)))
                           ids.append(r.Text(0) + QLatin1Char('|') + r.Decrypted("name"));
                   });
        return ids;
    }
    // The seven lists of the word, per group.
    std::array<QStringList, 7> Lists(const QString& AWordIDs) {
        TMeetingList meetings;
        TAgendaItemList items;
        TWebDocumentList docs;
        TMeetingDocumentList mdocs;
        TAgendaItemDocumentList adocs;
        TNoteList notes;
        TUserDocumentList udocs;
        FDB->GetListsByWordIDList(meetings, items, docs, mdocs, adocs, notes, udocs, AWordIDs, QStringLiteral("c1"));
        return {IDs(meetings), IDs(items), IDs(docs), IDs(mdocs), IDs(adocs), IDs(notes), IDs(udocs)};
    }
    // The same lists read as IDs and names only.
    std::array<QStringList, 7> Hits(const QString& AWordIDs) {
        TSearchHitGroups groups;
        FDB->GetSearchHitsByWordIDList(groups, AWordIDs, QStringLiteral("c1"));
        std::array<QStringList, 7> lists;
        for (size_t g = 0; g < lists.size(); ++g)
            lists[g] = IDs(groups[g]);
        return lists;
    }
    // Every group of a result read in slices of ASlice rows.
    std::array<QStringList, 7> Slices(const QString& AWordIDs, qsizetype ASlice) {
        const TFulltextSearchResult result = FDB->GetFulltextSearchResult(AWordIDs, QStringLiteral("c1"));
        std::array<QStringList, 7> lists;
        const auto read = [&](auto AList, QStringList& AIDs) {
            for (qsizetype from = 0; from < result.TotalCount(); from += ASlice) {
                FDB->GetFulltextSearchSlice(AList, result, from, ASlice);
                AIDs += IDs(AList);
            }
        };
        read(TMeetingList(), lists[0]);
        read(TAgendaItemList(), lists[1]);
        read(TWebDocumentList(), lists[2]);
        read(TMeetingDocumentList(), lists[3]);
        read(TAgendaItemDocumentList(), lists[4]);
        read(TNoteList(), lists[5]);
        read(TUserDocumentList(), lists[6]);
        for (size_t g = 0; g < lists.size(); ++g)
            EXPECT_EQ(result.Count(Groups[g].Type), lists[g].size()) << Groups[g].Table;
        return lists;
    }
    void ExpectLists(const std::array<QStringList, 7>& AActual, const QString& AWordID, const char* AWay) {
        for (size_t g = 0; g < std::size(Groups); ++g) {
            const QStringList expected = Expected(Groups[g], AWordID);
            EXPECT_FALSE(expected.isEmpty()) << Groups[g].Table;
            EXPECT_EQ(AActual[g], expected) << AWay << ": " << Groups[g].Table;
        }
    }
};

// Meetings many enough to be read on two connections, cut between them; agenda items many enough for a
// pass over the client's rows; the other groups small enough for a seek per ID.
TEST_F(SearchResultLists, EveryWayOfReadingGivesThePlainReading) {
    Fill({1100, 2100, 40, 40, 40, 20, 20});
    const QString word = FDB->PerformFulltextSearch(QStringLiteral("haushalt"), false);
    ASSERT_FALSE(word.contains(QLatin1Char(','))) << word.toStdString();
    ExpectLists(Lists(word), word, "seven lists");
    ExpectLists(Hits(word), word, "hits");
    ExpectLists(Slices(word, 97), word, "slices");
    // An AND of the word with itself matches the same objects.
    ExpectLists(Lists(word + QLatin1Char('|') + word), word, "AND");
    // Inside a transaction everything is read on this connection.
    FDB->ExecuteSQL(QStringLiteral("begin"));
    ExpectLists(Lists(word), word, "in a transaction");
    ExpectLists(Hits(word), word, "hits in a transaction");
    FDB->ExecuteSQL(QStringLiteral("commit"));
}

// Meetings too many for a seek per ID but only a third of the client's: ordered with the rows no word
// matched left out during the pass, not after ordering all of them.
TEST_F(SearchResultLists, AGroupWhereFewOfTheClientsRowsMatchGivesThePlainReading) {
    Fill({1100, 30, 30, 30, 30, 30, 30}, 2);
    const QString word = FDB->PerformFulltextSearch(QStringLiteral("haushalt"), false);
    ExpectLists(Lists(word), word, "seven lists");
    ExpectLists(Hits(word), word, "hits");
    ExpectLists(Slices(word, 97), word, "slices");
}

// Small groups: every group on this connection, each by a seek per ID.
TEST_F(SearchResultLists, SmallGroupsGiveThePlainReading) {
    Fill({30, 30, 30, 30, 30, 30, 30});
    const QString word = FDB->PerformFulltextSearch(QStringLiteral("haushalt"), false);
    ExpectLists(Lists(word), word, "seven lists");
    ExpectLists(Slices(word, 7), word, "slices");
}

// The result text as PerformFulltextSearch writes it is parsed in one pass; every other form goes the
// general way and gives the same groups or an error.
TEST(SearchResultText, ParsedWordIDGroupsOfEveryForm) {
    using TGroups = std::vector<std::vector<qint64>>;
    const std::pair<const char*, TGroups> cases[] = {
        {"", {{}}},
        {"7", {{7}}},
        {"1,2,,3,", {{1, 2, 3}}},
        {"1|2,5", {{1}, {2, 5}}},
        {"|", {{}, {}}},
        {"-1", {{-1}}},
        {" 4 , +5", {{4, 5}}},
        {"0012", {{12}}},
        {"123456789012345678", {{123456789012345678}}},
        {"9223372036854775807,1", {{9223372036854775807, 1}}},
    };
    for (const auto& [text, groups] : cases)
        EXPECT_EQ(DatabaseHelpers::ParsedWordIDGroups(QString::fromUtf8(text)), groups) << text;
    for (const char* bad : {"1) or (1=1", "1;2", "9223372036854775808", "1.5", "a"})
        EXPECT_THROW(DatabaseHelpers::ParsedWordIDGroups(QString::fromUtf8(bad)), EConvertError) << bad;
}

// Word IDs far apart, repeated and unknown ones count like the word's own ID.
TEST_F(SearchResultLists, SparseRepeatedAndUnknownWordIDsCountTheSame) {
    Fill({30, 30, 30, 30, 30, 30, 30});
    const QString word = FDB->PerformFulltextSearch(QStringLiteral("haushalt"), false);
    const TFulltextSearchResult plain = FDB->GetFulltextSearchResult(word, QStringLiteral("c1"));
    for (const QString& text : {word + QStringLiteral(",999999999,") + word, QStringLiteral("4000000000000,") + word,
                                word + QLatin1Char('|') + word + QLatin1Char(',') + word}) {
        const TFulltextSearchResult result = FDB->GetFulltextSearchResult(text, QStringLiteral("c1"));
        for (const TObjectType group : TFulltextSearchResult::Groups)
            EXPECT_EQ(result.Count(group), plain.Count(group)) << text.toStdString();
    }
    EXPECT_EQ(plain.Count(TObjectType::otMeeting), 30);
}
