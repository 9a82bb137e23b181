// Server data of an instance: clients, meetings, agenda items, documents, web folders and the directory.
// Values are always bound as parameters; statement shapes, conditions and orders are fixed texts.
#include "uDatabase.h"
#include "uDatabaseHelpers.h"

#include <QMutexLocker>

#include <algorithm>

using namespace DatabaseHelpers;

// ---- comparers ----------------------------------------------------------------------------------

namespace {
// One part of a numbering: integers order numerically and before any other text; a missing or empty
// part is 0.
struct TNumberingPart {
    // Starts true so that a default part, the one Of returns for a missing or empty position,
    // ranks among the integers with Number 0; for any present part toLongLong overwrites it.
    bool IsNumber = true;
    qint64 Number = 0;
    // Filled only when the part is not an integer, and Compare reads it only in that case; for
    // integer parts it stays empty.
    QString Text;
    // Going past the end of the list returns the default part, so numberings of unequal length
    // still compare position by position. For example, "3" against "3.1" compares 3 with 3, then 0
    // with 1, so "3" sorts first.
    static TNumberingPart Of(const QStringList& AParts, int AIndex) {
        TNumberingPart p;
        if (AIndex >= AParts.size() || AParts.at(AIndex).isEmpty())
            return p;
        // toLongLong reports success through the pointer into IsNumber. A part such as "2a" fails,
        // leaving IsNumber false and Number 0, and the raw text is then kept for comparison.
        p.Number = AParts.at(AIndex).toLongLong(&p.IsNumber);
        if (!p.IsNumber)
            p.Text = AParts.at(AIndex);
        return p;
    }
    // Returns negative, zero or positive, like QString::compare. Integers compare by value, so "9"
    // comes before "10" and "02" equals "2". Any integer comes before any text, so "2" against "a"
    // gives -1. Two texts use QString::compare, which is case-sensitive by default.
    int Compare(const TNumberingPart& AOther) const {
        if (IsNumber != AOther.IsNumber)
            return IsNumber ? -1 : 1;
        if (IsNumber)
            return Number < AOther.Number ? -1 : (Number > AOther.Number ? 1 : 0);
        return Text.compare(AOther.Text);
    }
};
} // namespace

// Splits both numberings at dots and compares the parts pairwise; the first pair that differs
// decides. Example: "2.10" against "2.9" gives 2 = 2, then 10 > 9, so the result is 1. Different
// texts can still compare equal, such as "1" and "1.0" or "01" and "1".
int ComparerAgendaItemByNumbering(const TAgendaItem& ALeft, const TAgendaItem& ARight) {
    // Identical texts skip the split entirely; this also covers two empty numberings.
    if (ALeft.FNumbering == ARight.FNumbering)
        return 0;
    const QStringList left = ALeft.FNumbering.split(QLatin1Char('.'));
    const QStringList right = ARight.FNumbering.split(QLatin1Char('.'));
    // Runs to the longer list's length; the shorter list's missing parts are read as 0 by
    // TNumberingPart::Of.
    const int count = int(std::max(left.size(), right.size()));
    for (int i = 0; i < count; ++i) {
        const int c = TNumberingPart::Of(left, i).Compare(TNumberingPart::Of(right, i));
        if (c != 0)
            return c;
    }
    return 0;
}

namespace {
// Used instead of a SQL order because text ordering would put "10" before "9". std::sort is not
// stable, so items whose numberings compare equal can come out in any order relative to each
// other.
void SortAgendaItems(TAgendaItemList& AList) {
    std::sort(AList.begin(), AList.end(),
              [](const TAgendaItem& a, const TAgendaItem& b) { return ComparerAgendaItemByNumbering(a, b) < 0; });
}
} // namespace

// ---- single-object reads ------------------------------------------------------------------------

TClient TDBData::GetClientById(const QString& AID) {
    TClientList list;
    // Every Read* call takes a condition text, an order text and the values. Values follow the
    // order in which distinct placeholders first appear in the text. A name used several times,
    // such as :id in ReadRankedPersons, takes one value.
    ReadClients(list, QStringLiteral("where id = :id"), QString(), {AID});
    // ObjectExists treats an EObject_NotFoundByID_Error from these ById getters as the object
    // being absent, and returns false.
    return SingleRow(list, TObjectType::otClient, AID);
}

TMeeting TDBData::GetMeetingById(const QString& AID) {
    TMeetingList list;
    // Same shape as GetClientById: a one-row read by primary key, with no order text.
    ReadMeetings(list, QStringLiteral("where id = :id"), QString(), {AID});
    return SingleRow(list, TObjectType::otMeeting, AID);
}

TAgendaItem TDBData::GetAgendaItemById(const QString& AID) {
    TAgendaItemList list;
    ReadAgendaItems(list, QStringLiteral("where id = :id"), QString(), {AID});
    return SingleRow(list, TObjectType::otAgendaItem, AID);
}

TWebDocument TDBData::GetWebDocumentById(const QString& AID) {
    TWebDocumentList list;
    ReadWebDocuments(list, QStringLiteral("where id = :id"), QString(), {AID});
    return SingleRow(list, TObjectType::otWebDocument, AID);
}

TMeetingDocument TDBData::GetMeetingDocumentById(const QString& AID) {
    TMeetingDocumentList list;
    ReadMeetingDocuments(list, QStringLiteral("where id = :id"), QString(), {AID});
    return SingleRow(list, TObjectType::otMeetingDocument, AID);
}

TAgendaItemDocument TDBData::GetAgendaItemDocumentById(const QString& AID) {
    TAgendaItemDocumentList list;
    ReadAgendaItemDocuments(list, QStringLiteral("where id = :id"), QString(), {AID});
    return SingleRow(list, TObjectType::otAgendaItemDocument, AID);
}

TCommittee TDBData::GetCommitteeById(const QString& AID) {
    TCommitteeList list;
    ReadCommittees(list, QStringLiteral("where id = :id"), QString(), {AID});
    return SingleRow(list, TObjectType::otCommittee, AID);
}

TFunction TDBData::GetFunctionById(const QString& AID) {
    TFunctionList list;
    ReadFunctions(list, QStringLiteral("where id = :id"), QString(), {AID});
    return SingleRow(list, TObjectType::otFunction, AID);
}

TParty TDBData::GetPartyById(const QString& AID) {
    TPartyList list;
    ReadParties(list, QStringLiteral("where id = :id"), QString(), {AID});
    return SingleRow(list, TObjectType::otParty, AID);
}

TPerson TDBData::GetPersonById(const QString& AID) {
    TPersonList list;
    ReadPersons(list, QStringLiteral("where id = :id"), QString(), {AID});
    return SingleRow(list, TObjectType::otPerson, AID);
}

// ---- list reads ---------------------------------------------------------------------------------

void TDBData::GetClientList(TClientList& AList) {
    // Cleared first, so the list handed in holds only this read's rows afterwards.
    AList.clear();
    // No condition and no values: every client, ordered by name.
    ReadClients(AList, QString(), QStringLiteral("order by name"), {});
}

void TDBData::GetMeetingList(TMeetingList& AList, const QString& AClientID) {
    AList.clear();
    TSQLParams params;
    // The false flag marks that no where clause precedes the client condition. Callers that
    // already start a where clause pass true and put their own values into params first.
    const QString condition = ClientCondition(AClientID, false, params);
    ReadMeetings(AList, condition, QStringLiteral("order by meetingdate, meetingstate"), params);
}

void TDBData::GetMeetingListByDateRange(TMeetingList& AList, TDateTime ADateFrom, TDateTime ADateUntil,
                                        const TFilterSettings& AFilter, const QString& AClientID, bool ADescending) {
    // A range whose end lies before its start is rejected by the assertion before any query runs.
    TAVOLIND_ASSERT(ADateUntil >= ADateFrom, QStringLiteral("GetMeetingListByDateRange: Ende vor Beginn"));
    AList.clear();
    // UTC texts order like the date-times they stand for.
    TSQLParams params{DateParam(ADateFrom), DateParam(ADateUntil)};
    // Both bounds are inclusive. The trailing space keeps the appended client condition from
    // running into :dateuntil.
    const QString condition = QStringLiteral("where meetingdate >= :datefrom and meetingdate <= :dateuntil ") +
                              ClientCondition(AClientID, true, params);
    ReadMeetings(AList, condition,
                 ADescending ? QStringLiteral("order by meetingdate desc, meetingstate")
                             : QStringLiteral("order by meetingdate, meetingstate"),
                 params);
    // The SQL range is applied first; ApplyFilter can then drop more meetings. When the filter's
    // own date range is switched on, only meetings inside both ranges remain.
    ApplyFilter(AList, AFilter);
}

void TDBData::GetMeetingListWithUserDocuments(TMeetingList& AList, const TFilterSettings& AFilter,
                                              const QString& AClientID) {
    AList.clear();
    TSQLParams params;
    // Appends the type and 0 for isdeleted, then numbers the placeholders by the count of pairs so
    // far. The first call gives :ot1 and :del1, the fourth gives :ot4 and :del4. Each statement
    // below calls it once, so the numbering follows the text order and the values line up with
    // their placeholders.
    const auto linked = [&](TObjectType AType) {
        params << int(AType) << 0;
        return QStringLiteral("(select objectid from userdocumentlink where objecttype = :ot%1 and isdeleted = :del%1)")
            .arg(params.size() / 2);
    };
    // A meeting matches if it is linked itself, or if one of its meeting documents, agenda items
    // or agenda item documents is linked. Only links with isdeleted = 0 count.
    QString condition = QStringLiteral("where (id in ") + linked(TObjectType::otMeeting);
    condition += QStringLiteral(" or id in (select distinct meetingid from documentmeeting where id in ") +
                 linked(TObjectType::otMeetingDocument) + QLatin1Char(')');
    condition += QStringLiteral(" or id in (select distinct meetingid from agendaitem where id in ") +
                 linked(TObjectType::otAgendaItem) + QLatin1Char(')');
    condition += QStringLiteral(" or id in (select distinct meetingid from documentagendaitem where id in ") +
                 linked(TObjectType::otAgendaItemDocument) + QStringLiteral("))");
    // ClientCondition's values land after the eight link values, matching where its placeholders
    // sit in the text.
    condition += ClientCondition(AClientID, true, params);
    ReadMeetings(AList, condition, QStringLiteral("order by meetingdate, meetingstate"), params);
    ApplyFilter(AList, AFilter);
}

void TDBData::GetAgendaItemListByMeetingID(TAgendaItemList& AList, const QString& AMeetingID) {
    AList.clear();
    // No SQL order here: SortAgendaItems puts the items into numbering order afterwards.
    ReadAgendaItems(AList, QStringLiteral("where MeetingID = :meetingid"), QString(), {AMeetingID});
    SortAgendaItems(AList);
}

void TDBData::GetAgendaItemListByMeetingIDAndVisibility(TAgendaItemList& AList, const QString& AMeetingID,
                                                        bool APublic) {
    AList.clear();
    // APublic true selects rows with restricted = 0, and false selects restricted = 1.
    ReadAgendaItems(AList, QStringLiteral("where MeetingID = :meetingid and restricted = :restricted"), QString(),
                    {AMeetingID, APublic ? 0 : 1});
    SortAgendaItems(AList);
}

void TDBData::GetWebDocumentList(TWebDocumentList& AList, const QString& AClientID) {
    AList.clear();
    TSQLParams params;
    const QString condition = ClientCondition(AClientID, false, params);
    // Newest document first.
    ReadWebDocuments(AList, condition, QStringLiteral("order by documentdate desc"), params);
}

void TDBData::GetWebDocumentListByWebFolderID(TWebDocumentList& AList, const QString& AWebFolderID,
                                              const QString& AClientID) {
    AList.clear();
    TSQLParams params{AWebFolderID};
    const QString condition = QStringLiteral("where folderid = :folderid ") + ClientCondition(AClientID, true, params);
    ReadWebDocuments(AList, condition, QStringLiteral("order by documentdate desc"), params);
}

// The client ID is ignored: every folder of every client is returned, ordered by name descending.
void TDBData::GetWebFolderList(TWebFolderList& AList, const QString& /*AClientID*/) {
    AList.clear();
    ReadWebFolders(AList, QString(), QStringLiteral("order by name desc"), {});
}

void TDBData::GetWebFolderListByBaseID(TWebFolderList& AList, const QString& /*AClientID*/,
                                       const QString& ABaseFolderID) {
    AList.clear();
    // Only the direct children of ABaseFolderID are returned; the client ID is not used here
    // either.
    ReadWebFolders(AList, QStringLiteral("where parentid = :parentid"), QStringLiteral("order by name desc"),
                   {ABaseFolderID});
}

void TDBData::GetMeetingDocumentListByMeetingID(TMeetingDocumentList& AList, const QString& AMeetingID) {
    AList.clear();
    // No order text is passed, so the rows come in whatever order the database returns them.
    ReadMeetingDocuments(AList, QStringLiteral("where meetingid = :meetingid"), QString(), {AMeetingID});
}

void TDBData::GetAgendaItemDocumentListByAgendaItemId(TAgendaItemDocumentList& AList, const QString& AAgendaItemId) {
    AList.clear();
    // All rows share one agendaitemid, so in effect they are ordered by order_.
    // SaveAgendaItemDocument fills that column through the :order placeholder.
    ReadAgendaItemDocuments(AList, QStringLiteral("where agendaitemid = :agendaitemid"),
                            QStringLiteral("order by agendaitemid, order_"), {AAgendaItemId});
}

namespace {
// With the flag set, the condition keeps only IDs that occur in the link table, then appends the
// client condition as a continuation. Without it, only the client condition is used, as its own
// clause.
QString DirectoryCondition(const QString& ALinkSelect, const QString& AClientID, bool AOnlyEntriesWithPersons,
                           TSQLParams& AParams) {
    if (AOnlyEntriesWithPersons)
        return QStringLiteral(" where id in (%1) ").arg(ALinkSelect) + ClientCondition(AClientID, true, AParams);
    return ClientCondition(AClientID, false, AParams);
}
} // namespace

void TDBData::GetCommitteeList(TCommitteeList& AList, const QString& AClientID, bool AOnlyEntriesWithPersons) {
    AList.clear();
    TSQLParams params;
    // A committee counts as having persons when its ID appears in personcommitteelink.
    const QString condition = DirectoryCondition(QStringLiteral("select committeeid from personcommitteelink"),
                                                 AClientID, AOnlyEntriesWithPersons, params);
    ReadCommittees(AList, condition, QStringLiteral("order by name"), params);
}

void TDBData::GetFunctionList(TFunctionList& AList, const QString& AClientID, bool AOnlyEntriesWithPersons) {
    AList.clear();
    TSQLParams params;
    const QString condition = DirectoryCondition(QStringLiteral("select functionid from personfunctionlink"), AClientID,
                                                 AOnlyEntriesWithPersons, params);
    ReadFunctions(AList, condition, QStringLiteral("order by name"), params);
}

void TDBData::GetPartyList(TPartyList& AList, const QString& AClientID, bool AOnlyEntriesWithPersons) {
    AList.clear();
    TSQLParams params;
    const QString condition = DirectoryCondition(QStringLiteral("select partyid from personpartylink"), AClientID,
                                                 AOnlyEntriesWithPersons, params);
    ReadParties(AList, condition, QStringLiteral("order by name"), params);
}

void TDBData::GetPersonList(TPersonList& AList, const QString& AClientID) {
    AList.clear();
    TSQLParams params;
    const QString condition = ClientCondition(AClientID, false, params);
    // Persons of the client, sorted by surname and then forename. These columns are stored
    // unencrypted by SavePerson.
    ReadPersons(AList, condition, QStringLiteral("order by surname, forename"), params);
}

void TDBData::GetPersonListByFunctionID(TPersonList& AList, const QString& AFunctionID) {
    AList.clear();
    // Members come through personfunctionlink only; no client condition is applied.
    ReadPersons(AList,
                QStringLiteral("where id in (select personid from personfunctionlink where functionid = :functionid)"),
                QStringLiteral("order by surname, forename"), {AFunctionID});
}

// Builds a union of five selects over the group's members. Ranks 1 to 4 hold the chairman and
// deputies 1 to 3, and rank 5 holds members in none of those roles. Example: with members P, Q and
// R, chairman P and deputy 1 Q, the rows are P with rank 1, Q with rank 2 and R with rank 5. A
// role holder without a link row is not a member and is not returned.
void TDBData::ReadRankedPersons(TPersonList& AList, const QString& ALinkTable, const QString& ALinkColumn,
                                const QString& AGroupTable, const QString& AID) {
    AList.clear();
    // The same column list appears in every select so the union's columns line up. Ranking comes
    // first, so "order by 1" sorts on it.
    const QString columns = QStringLiteral(
        "person.id, person.forename, person.surname, person.city, person.street, person.zip, person.email1, "
        "person.email2, person.fax1, person.fax2, person.mobile1, person.mobile2, person.phone1, person.phone2, "
        "person.displayname, person.title, person.salutationtype, person.salutationtypepostaladdress");
    // The membership test, shared by all five selects, reads the link table given by the caller.
    const QString member =
        QStringLiteral("person.id in (select personid from %1 where %2 = :id)").arg(ALinkTable, ALinkColumn);
    // A scalar subquery yielding one role column of the group row whose ID is :id.
    const auto role = [&](const char* AColumn) {
        return QStringLiteral("(select %1 from %2 where id = :id)").arg(QLatin1String(AColumn), AGroupTable);
    };
    // The index plus one gives the rank, so the chairman is 1 and deputy 3 is 4.
    const char* roles[] = {"chairmanid", "chairmandeputy1id", "chairmandeputy2id", "chairmandeputy3id"};
    QStringList selects;
    QStringList anyRole;
    for (int n = 0; n < 4; ++n) {
        // The single .arg(n + 1) fills %1. The multi-argument call then fills %2 to %4 in one
        // pass, so a percent sign in the inserted texts is not replaced again.
        selects << QStringLiteral("select %1 as ranking, %2 from person where %3 and person.id = %4")
                       .arg(n + 1)
                       .arg(columns, member, role(roles[n]));
        // Collects the four role selects for the rank-5 exclusion list.
        anyRole << QStringLiteral("select %1 from %2 where id = :id").arg(QLatin1String(roles[n]), AGroupTable);
    }
    // Rank 5 takes members whose ID is not among the four role IDs. Together with ranks 1 to 4, a
    // member holding no role appears once.
    selects << QStringLiteral("select 5 as ranking, %1 from person where %2 and person.id not in (%3)")
                   .arg(columns, member, anyRole.join(QStringLiteral(" union ")));
    // The whole union binds a single value, AID, since :id is the only placeholder. Within each
    // rank, persons sort by surname and then forename.
    ReadPersonsSQL(AList, selects.join(QStringLiteral(" union ")) + QStringLiteral(" order by 1, surname, forename"),
                   {AID});
}

void TDBData::GetPersonListByCommitteeID(TPersonList& AList, const QString& ACommitteeID) {
    ReadRankedPersons(AList, QStringLiteral("personcommitteelink"), QStringLiteral("committeeid"),
                      QStringLiteral("committee"), ACommitteeID);
}

void TDBData::GetPersonListByPartyID(TPersonList& AList, const QString& APartyID) {
    ReadRankedPersons(AList, QStringLiteral("personpartylink"), QStringLiteral("partyid"), QStringLiteral("party"),
                      APartyID);
}

namespace {
// Each select text ends in a space so a where or order text can be appended directly.
const QString PersonFunctionLinkSelect = QStringLiteral("select personid, functionid from personfunctionlink ");
const QString PersonPartyLinkSelect = QStringLiteral("select personid, partyid from personpartylink ");
const QString PersonCommitteeLinkSelect =
    QStringLiteral("select personid, committeeid, functionid, partyid from personcommitteelink ");

// The three row converters read columns by the names used in the matching select texts.
TPersonFunctionLink FunctionLinkOf(const TSQLiteRow& r) {
    return TPersonFunctionLink::Create(r.Text("personid"), r.Text("functionid"));
}
TPersonPartyLink PartyLinkOf(const TSQLiteRow& r) {
    return TPersonPartyLink::Create(r.Text("personid"), r.Text("partyid"));
}
TPersonCommitteeLink CommitteeLinkOf(const TSQLiteRow& r) {
    return TPersonCommitteeLink::Create(r.Text("personid"), r.Text("committeeid"), r.Text("functionid"),
                                        r.Text("partyid"));
}

// Clears the list, then appends one record per returned row, built by ARecordOf in row order.
template <typename TList, typename TRecordOf>
void ReadLinks(TSQLiteDatabase& ADB, TList& AList, const QString& ASQL, const TSQLParams& AParams,
               TRecordOf ARecordOf) {
    AList.clear();
    ADB.Query(ASQL, AParams, [&](const TSQLiteRow& r) { AList.append(ARecordOf(r)); });
}
} // namespace

void TDBData::GetPersonFunctionLinkList(TPersonFunctionLinkList& AList) {
    ReadLinks(*this, AList, PersonFunctionLinkSelect + QStringLiteral("order by personid"), {}, FunctionLinkOf);
}

void TDBData::GetPersonFunctionLinkListByFunctionID(TPersonFunctionLinkList& AList, const QString& AFunctionID) {
    // The filtered link reads pass no order text, so the row order is whatever the database
    // returns.
    ReadLinks(*this, AList, PersonFunctionLinkSelect + QStringLiteral("where functionid = :functionid"), {AFunctionID},
              FunctionLinkOf);
}

void TDBData::GetPersonPartyLinkList(TPersonPartyLinkList& AList) {
    ReadLinks(*this, AList, PersonPartyLinkSelect + QStringLiteral("order by personid"), {}, PartyLinkOf);
}

void TDBData::GetPersonPartyLinkListByPartyID(TPersonPartyLinkList& AList, const QString& APartyID) {
    ReadLinks(*this, AList, PersonPartyLinkSelect + QStringLiteral("where partyid = :partyid"), {APartyID},
              PartyLinkOf);
}

void TDBData::GetPersonCommitteeLinkList(TPersonCommitteeLinkList& AList) {
    ReadLinks(*this, AList, PersonCommitteeLinkSelect + QStringLiteral("order by personid"), {}, CommitteeLinkOf);
}

void TDBData::GetPersonCommitteeLinkListByCommitteeID(TPersonCommitteeLinkList& AList, const QString& ACommitteeID) {
    ReadLinks(*this, AList, PersonCommitteeLinkSelect + QStringLiteral("where committeeid = :committeeid"),
              {ACommitteeID}, CommitteeLinkOf);
}

// Both outputs are cleared first, so they stay empty when no link row matches. Because of the left
// joins, an ID is only set when the function or party row actually exists. With several matching
// rows, each row overwrites the outputs, but a null column leaves an earlier value in place.
void TDBData::GetPersonLinkIDsByCommitteeID(QString& AFunctionID, QString& APartyID, const QString& APersonID,
                                            const QString& ACommitteeID) {
    AFunctionID.clear();
    APartyID.clear();
    Query(QStringLiteral("select function.id, party.id from personcommitteelink pcl "
                         "left outer join party on party.id = pcl.partyid "
                         "left outer join function on function.id = pcl.functionid "
                         "where pcl.personid = :personid and pcl.committeeid = :committeeid"),
          {APersonID, ACommitteeID}, [&](const TSQLiteRow& r) {
              if (!r.IsNull(0))
                  AFunctionID = r.Text(0);
              if (!r.IsNull(1))
                  APartyID = r.Text(1);
          });
}

// ---- filter -------------------------------------------------------------------------------------

bool TDBData::MeetingHasContent(const QString& AMeetingID) {
    // Content the server did not deliver ("404", "498") does not count; a failing count counts as 0.
    for (const char* table : {"agendaitem", "documentagendaitem", "documentmeeting"}) {
        // Reset for each table, so a failure in one table cannot carry an earlier count over.
        qint64 count = 0;
        try {
            // :m1 and :m2 take the second and third values in that order. Only rows whose
            // internalfilename differs from both count toward the total.
            Query(QStringLiteral("select count(*) from %1 where meetingid = :meetingid and internalfilename <> :m1 "
                                 "and internalfilename <> :m2")
                      .arg(QLatin1String(table)),
                  {AMeetingID, QStringLiteral("498"), QStringLiteral("404")},
                  [&](const TSQLiteRow& r) { count = r.Int(0); });
        } catch (const EDatabaseError&) {
            count = 0;
        }
        // Returns at the first table that has rows, so the later tables are not queried.
        if (count > 0)
            return true;
    }
    return false;
}

// Walks the list backwards so that removeAt never shifts an index not yet visited. Example: with
// three meetings, removing index 2 leaves index 1 valid for the next step.
void TDBData::ApplyFilter(TMeetingList& AList, const TFilterSettings& AFilter) {
    // The range is computed once, not for each meeting.
    const TDateTime from = AFilter.MeetingsDateRange.CalculateFrom();
    const TDateTime until = AFilter.MeetingsDateRange.CalculateUntil();
    for (qsizetype i = AList.size() - 1; i >= 0; --i) {
        const TMeeting& m = AList.at(i);
        // In this order: the content check queries the database, so it comes last.
        const bool remove =
            (AFilter.FilterByMeetingDate && (m.FMeetingDate < from || m.FMeetingDate > until)) ||
            (AFilter.FilterByCommitteeID && AFilter.CommitteeIDList != TFilterSettings::AllCommittees &&
             !AFilter.CommitteeIDList.contains(QLatin1Char('"') + m.FCommitteeID + QLatin1Char('"'))) ||
            (AFilter.MeetingState != TMeetingState::msAlle && m.FMeetingstate != AFilter.MeetingState) ||
            (AFilter.HideMeetingsWithoutContent && !MeetingHasContent(m.FID));
        if (remove)
            AList.removeAt(i);
    }
}

// ---- writes -------------------------------------------------------------------------------------

void TDBData::SaveClient(const TClient& AClient) {
    // Delete then insert by ID acts as an upsert: saving a new ID only inserts, and saving an
    // existing one replaces the whole row.
    ExecuteSQL(QStringLiteral("delete from client where id = :id"), {AClient.FID});
    ExecuteSQL(QStringLiteral("insert into client(id, name) values(:id, :name)"), {AClient.FID, AClient.FName});
}

void TDBData::SaveMeeting(const TMeeting& AMeeting) {
    // Built once, on the first call, and kept in a static. The values text is the column list with
    // ", " turned into ", :", then lowercased, and the format adds the first colon. Example: "id,
    // name" becomes "id, :name", which yields ":id, :name".
    static const QString insert = [] {
        QString columns = QStringLiteral(
            "id, name, clientid, meetingdate, publicpart, nonepublicPart, publicstarttime, nonepublicstarttime, "
            "publicendtime, nonepublicendtime, absolutestarttime, meetingstate, num, Expirationdate, snapdatetime, "
            "committeename, committeeid, locationname");
        // Each free-text slot adds a caption column and then a content column, slot 1 first. The
        // parameter loop below must keep exactly this order.
        for (int i = 1; i <= TMeeting::FreetextCount; ++i)
            columns += QStringLiteral(", pos%1caption, pos%1content").arg(i);
        columns += QStringLiteral(", lastsync, syncstate");
        QString values = columns;
        values.replace(QStringLiteral(", "), QStringLiteral(", :"));
        return QStringLiteral("insert into meeting(%1) values(:%2)").arg(columns, values.toLower());
    }();
    const TMeeting& m = AMeeting;
    // The 18 values here follow the 18 fixed columns one for one. Name and free texts are
    // encrypted, while meetingdate stays a plain date text so the range query in
    // GetMeetingListByDateRange can compare it.
    TSQLParams params{m.FID,
                      EncryptValue(m.FName),
                      m.FClientID,
                      DateParam(m.FMeetingDate),
                      m.FPublicPart,
                      m.FNonepublicPart,
                      DateParam(m.FPublicstarttime),
                      DateParam(m.FNonepublicstarttime),
                      DateParam(m.FPublicendtime),
                      DateParam(m.FNonepublicendtime),
                      DateParam(m.FAbsolutestarttime),
                      int(m.FMeetingstate),
                      m.FNum,
                      DateParam(m.FExpirationdate),
                      DateParam(m.FSnapdatetime),
                      m.FCommitteeName,
                      m.FCommitteeID,
                      m.FLocationName};
    for (int i = 1; i <= TMeeting::FreetextCount; ++i)
        params << EncryptValue(m.FreetextCaption(i)) << EncryptValue(m.FreetextContent(i));
    // The last two values match lastsync and syncstate, the last two columns in the text.
    params << DateParam(m.FLastSync) << int(m.FSyncState);
    // The delete must come first; the insert alone would collide with an existing row of the same
    // ID.
    ExecuteSQL(QStringLiteral("delete from meeting where id = :id"), {m.FID});
    ExecuteSQL(insert, params);
}

void TDBData::SaveAgendaItem(const TAgendaItem& AAgendaItem) {
    const TAgendaItem& a = AAgendaItem;
    ExecuteSQL(QStringLiteral("delete from agendaitem where id = :id"), {a.FID});
    // Twenty columns and twenty values in the same order. Only the name is encrypted; numbering
    // stays plain text so that sorting by it works.
    ExecuteSQL(
        QStringLiteral(
            "insert into agendaitem(id, name, clientid, meetingid, numbering, conordertype, restricted, conorderid, "
            "conorder_order, editor, orderinmeeting, committeename, committeeid, agendaitemtype, meetingdate, "
            "globalid, internalfilename, snapdatetime, lastsync, syncstate)  values(:id, :name, :clientid, "
            ":meetingid, :numbering, :conordertype,  :restricted, :conorderid, :conorder_order, :editor, "
            ":orderinmeeting, :committeename, :committeeid,  :agendaitemtype, :meetingdate, :globalid, "
            ":internalfilename, :snapdatetime, :lastsync, :syncstate)"),
        {a.FID,
         EncryptValue(a.FName),
         a.FClientID,
         a.FMeetingID,
         a.FNumbering,
         a.FConordertype,
         a.FRestricted,
         a.FConorderid,
         a.FConorder_order,
         a.FEditor,
         a.FOrderinmeeting,
         a.FCommitteeName,
         a.FCommitteeID,
         a.FAgendaitemtype,
         DateParam(a.FMeetingdate),
         a.FGlobalid,
         a.FInternalFilename,
         DateParam(a.FSnapdatetime),
         DateParam(a.FLastSync),
         int(a.FSyncState)});
}

void TDBData::SaveWebDocument(const TWebDocument& ADoc) {
    // Name and description are encrypted. The document date stays plain, which the "order by
    // documentdate desc" reads rely on.
    ExecuteSQL(QStringLiteral("delete from webdocument where id = :id"), {ADoc.FID});
    ExecuteSQL(QStringLiteral("insert into webdocument(id, name, clientid, documentdate, fileext, internalfilename, "
                              "lastsync, snapdatetime, description, folderid) values(:id, :name, :clientid, "
                              ":documentdate, :fileext, :internalfilename, :lastsync, :snapdatetime, :description, "
                              ":folderid)"),
               {ADoc.FID, EncryptValue(ADoc.FName), ADoc.FClientID, DateParam(ADoc.FDocumentdate), ADoc.FFileext,
                ADoc.FInternalFilename, DateParam(ADoc.FLastSync), DateParam(ADoc.FSnapDatetime),
                EncryptValue(ADoc.FDescription), ADoc.FFolderID});
}

void TDBData::SaveWebFolder(const TWebFolder& AFolder) {
    ExecuteSQL(QStringLiteral("delete from webfolder where id = :id"), {AFolder.FID});
    // The protection flag is stored as 1 or 0.
    ExecuteSQL(QStringLiteral("insert into webfolder(id, name, clientid, isprotected, parentid, lastsync) "
                              "values(:id, :name, :clientid, :isprotected, :parentid, :lastsync)"),
               {AFolder.FID, EncryptValue(AFolder.FName), AFolder.FClientID, AFolder.FIsProtected ? 1 : 0,
                AFolder.FParentID, DateParam(AFolder.FLastSync)});
}

void TDBData::SaveMeetingDocument(const TMeetingDocument& ADoc) {
    ExecuteSQL(QStringLiteral("delete from documentmeeting where id = :id"), {ADoc.FID});
    ExecuteSQL(QStringLiteral("insert into documentmeeting(id, name, clientid, meetingid, isprotected, fileext, "
                              "internalfilename, snapdatetime, lastsync, syncstate) values(:id, :name, :clientid, "
                              ":meetingid, :isprotected, :fileext, :internalfilename, :snapdatetime, :lastsync, "
                              ":syncstate)"),
               {ADoc.FID, EncryptValue(ADoc.FName), ADoc.FClientID, ADoc.FMeetingID, ADoc.FIsprotected, ADoc.FFileext,
                ADoc.FInternalFilename, DateParam(ADoc.FSnapdatetime), DateParam(ADoc.FLastSync),
                int(ADoc.FSyncState)});
}

void TDBData::SaveAgendaItemDocument(const TAgendaItemDocument& ADoc) {
    ExecuteSQL(QStringLiteral("delete from documentagendaitem where id = :id"), {ADoc.FID});
    ExecuteSQL(QStringLiteral("insert into documentagendaitem(id, name, clientid, meetingid, agendaitemid, "
                              "documentdate, fileext, internalfilename, order_, snapdatetime, lastsync, syncstate) "
                              "values(:id, :name, :clientid, :meetingid, :agendaitemid, :documentdate, :fileext, "
                              ":internalfilename, :order, :snapdatetime, :lastsync, :syncstate)"),
               {ADoc.FID, EncryptValue(ADoc.FName), ADoc.FClientID, ADoc.FMeetingID, ADoc.FAgendaitemid,
                DateParam(ADoc.FDocumentdate), ADoc.FFileext, ADoc.FInternalFilename, ADoc.FOrder,
                DateParam(ADoc.FSnapdatetime), DateParam(ADoc.FLastSync), int(ADoc.FSyncState)});
}

void TDBData::SaveCommittee(const TCommittee& ACommittee) {
    const TCommittee& c = ACommittee;
    ExecuteSQL(QStringLiteral("delete from committee where id = :id"), {c.FID});
    // The four chairman columns saved here are the ones ReadRankedPersons reads to rank a
    // committee's members.
    ExecuteSQL(QStringLiteral("insert into committee(id, name, clientid, printorder, chairmanid, chairmandeputy1id, "
                              "chairmandeputy2id, chairmandeputy3id)  values(:id, :name, :clientid, :printorder, "
                              ":chairmanid, :chairmandeputy1id, :chairmandeputy2id, :chairmandeputy3id)"),
               {c.FID, c.FName, c.FClientID, c.FPrintOrder, c.FChairmanID, c.FChairmanDeputy1ID, c.FChairmanDeputy2ID,
                c.FChairmanDeputy3ID});
}

void TDBData::SaveFunction(const TFunction& AFunction) {
    const TFunction& f = AFunction;
    ExecuteSQL(QStringLiteral("delete from function where id = :id"), {f.FID});
    ExecuteSQL(QStringLiteral("insert into function(id, name, clientid, printorder, malename, femalename)  "
                              "values(:id, :name, :clientid, :printorder, :malename, :femalename)"),
               {f.FID, f.FName, f.FClientID, f.FPrintOrder, f.FMaleName, f.FFemaleName});
}

void TDBData::SaveParty(const TParty& AParty) {
    const TParty& p = AParty;
    ExecuteSQL(QStringLiteral("delete from party where id = :id"), {p.FID});
    ExecuteSQL(QStringLiteral("insert into party(id, name, clientid, printorder, chairmanid, chairmandeputy1id, "
                              "chairmandeputy2id, chairmandeputy3id) values(:id, :name, :clientid, :printorder, "
                              ":chairmanid, :chairmandeputy1id, :chairmandeputy2id, :chairmandeputy3id)"),
               {p.FID, p.FName, p.FClientID, p.FPrintOrder, p.FChairmanID, p.FChairmanDeputy1ID, p.FChairmanDeputy2ID,
                p.FChairmanDeputy3ID});
}

void TDBData::SavePerson(const TPerson& APerson) {
    const TPerson& p = APerson;
    // Forename and surname stay unencrypted; they are the columns the person reads order by. Every
    // other text column is encrypted.
    ExecuteSQL(QStringLiteral("delete from person where id = :id"), {p.FID});
    ExecuteSQL(QStringLiteral("insert into person(id, forename, surname, city, street, zip, email1, email2, fax1, "
                              "fax2, mobile1, mobile2, phone1, phone2, displayname, title, salutationtype, "
                              "salutationtypepostaladdress)  values(:id, :forename, :surname, :city, :street, :zip, "
                              ":email1, :email2, :fax1, :fax2, :mobile1, :mobile2, :phone1, :phone2, :displayname, "
                              ":title, :salutationtype, :salutationtypepostaladdress)"),
               {p.FID, p.FForename, p.FSurname, EncryptValue(p.FCity), EncryptValue(p.FStreet), EncryptValue(p.FZip),
                EncryptValue(p.FEmail1), EncryptValue(p.FEmail2), EncryptValue(p.FFax1), EncryptValue(p.FFax2),
                EncryptValue(p.FMobile1), EncryptValue(p.FMobile2), EncryptValue(p.FPhone1), EncryptValue(p.FPhone2),
                EncryptValue(p.FDisplayName), EncryptValue(p.FTitle), EncryptValue(p.FSalutationType),
                EncryptValue(p.FSalutationTypePostalAddress)});
}

void TDBData::SavePersonFunctionLink(const TPersonFunctionLink& AObj) {
    // Removing the exact pair first means saving the same link twice leaves a single row.
    DeletePersonFunctionLink(AObj.FPersonID, AObj.FFunctionID);
    ExecuteSQL(QStringLiteral("insert into personfunctionlink(personid, functionid) values(:personid, :functionid)"),
               {AObj.FPersonID, AObj.FFunctionID});
}

void TDBData::SavePersonPartyLink(const TPersonPartyLink& AObj) {
    DeletePersonPartyLink(AObj.FPersonID, AObj.FPartyID);
    ExecuteSQL(QStringLiteral("insert into personpartylink(personid, partyid) values(:personid, :partyid)"),
               {AObj.FPersonID, AObj.FPartyID});
}

void TDBData::SavePersonCommitteeLink(const TPersonCommitteeLink& AObj) {
    // Matches all four columns, so a person can hold several links to one committee with different
    // function or party. Saving one of them replaces only its identical row, whereas
    // DeletePersonCommitteeLink removes all of that person's links to the committee.
    ExecuteSQL(QStringLiteral("delete from personcommitteelink where personid = :personid and committeeid = "
                              ":committeeid and functionid = :functionid and partyid = :partyid"),
               {AObj.FPersonID, AObj.FCommitteeID, AObj.FFunctionID, AObj.FPartyID});
    ExecuteSQL(QStringLiteral("insert into personcommitteelink(personid, committeeid, functionid, partyid) "
                              "values(:personid, :committeeid, :functionid, :partyid)"),
               {AObj.FPersonID, AObj.FCommitteeID, AObj.FFunctionID, AObj.FPartyID});
}

// ---- deletes ------------------------------------------------------------------------------------

void TDBData::DeleteByColumn(const QString& ATable, const QString& AColumn, TObjectType AObjectType,
                             const QString& AValue) {
    // The word mapping for AValue under AObjectType is removed before the rows are deleted,
    // whichever column the rows are matched on.
    DeleteWordObjectMapping(AValue, AObjectType);
    // The table and column names are spliced into the text and come only from fixed texts in the
    // callers. The value is bound as a parameter.
    ExecuteSQL(QStringLiteral("delete from %1 where %2 = :id").arg(ATable, AColumn), {AValue});
}

void TDBData::DeleteClient(const QString& AID, bool AWithAllSubData) {
    if (AWithAllSubData) {
        // Children are removed before the client row: meeting documents, agenda item documents,
        // agenda items, meetings and web documents, each matched on clientid.
        DeleteByColumn(QStringLiteral("documentmeeting"), QStringLiteral("clientid"), TObjectType::otMeetingDocument,
                       AID);
        DeleteByColumn(QStringLiteral("documentagendaitem"), QStringLiteral("clientid"),
                       TObjectType::otAgendaItemDocument, AID);
        DeleteByColumn(QStringLiteral("agendaitem"), QStringLiteral("clientid"), TObjectType::otAgendaItem, AID);
        DeleteByColumn(QStringLiteral("meeting"), QStringLiteral("clientid"), TObjectType::otMeeting, AID);
        DeleteByColumn(QStringLiteral("webdocument"), QStringLiteral("clientid"), TObjectType::otWebDocument, AID);
    }
    DeleteByColumn(QStringLiteral("client"), QStringLiteral("id"), TObjectType::otClient, AID);
}

void TDBData::DeleteMeeting(const QString& AID, bool AWithAllSubData) {
    // Documents and agenda items are deleted by meetingid before the meeting row itself.
    if (AWithAllSubData) {
        DeleteByColumn(QStringLiteral("documentmeeting"), QStringLiteral("meetingid"), TObjectType::otMeetingDocument,
                       AID);
        DeleteByColumn(QStringLiteral("documentagendaitem"), QStringLiteral("meetingid"),
                       TObjectType::otAgendaItemDocument, AID);
        DeleteByColumn(QStringLiteral("agendaitem"), QStringLiteral("meetingid"), TObjectType::otAgendaItem, AID);
    }
    DeleteByColumn(QStringLiteral("meeting"), QStringLiteral("id"), TObjectType::otMeeting, AID);
}

void TDBData::DeleteAgendaItem(const QString& AID, bool AWithAllSubData) {
    // Without the flag, only the agenda item row goes and its documents remain.
    if (AWithAllSubData)
        DeleteByColumn(QStringLiteral("documentagendaitem"), QStringLiteral("agendaitemid"),
                       TObjectType::otAgendaItemDocument, AID);
    DeleteByColumn(QStringLiteral("agendaitem"), QStringLiteral("id"), TObjectType::otAgendaItem, AID);
}

void TDBData::DeleteWebDocument(const QString& AID) {
    DeleteByColumn(QStringLiteral("webdocument"), QStringLiteral("id"), TObjectType::otWebDocument, AID);
}
void TDBData::DeleteWebFolder(const QString& AID) {
    DeleteByColumn(QStringLiteral("webfolder"), QStringLiteral("id"), TObjectType::otWebFolder, AID);
}
void TDBData::DeleteMeetingDocument(const QString& AID) {
    DeleteByColumn(QStringLiteral("documentmeeting"), QStringLiteral("id"), TObjectType::otMeetingDocument, AID);
}
void TDBData::DeleteAgendaItemDocument(const QString& AID) {
    DeleteByColumn(QStringLiteral("documentagendaitem"), QStringLiteral("id"), TObjectType::otAgendaItemDocument, AID);
}
void TDBData::DeleteCommittee(const QString& AID) {
    DeleteByColumn(QStringLiteral("committee"), QStringLiteral("id"), TObjectType::otCommittee, AID);
}
void TDBData::DeleteFunction(const QString& AID) {
    DeleteByColumn(QStringLiteral("function"), QStringLiteral("id"), TObjectType::otFunction, AID);
}
void TDBData::DeleteParty(const QString& AID) {
    DeleteByColumn(QStringLiteral("party"), QStringLiteral("id"), TObjectType::otParty, AID);
}
void TDBData::DeletePerson(const QString& AID) {
    DeleteByColumn(QStringLiteral("person"), QStringLiteral("id"), TObjectType::otPerson, AID);
}

void TDBData::DeletePersonFunctionLink(const QString& APersonID, const QString& AFunctionID) {
    ExecuteSQL(QStringLiteral("delete from personfunctionlink where personid = :personid and functionid = :functionid"),
               {APersonID, AFunctionID});
}

void TDBData::DeletePersonPartyLink(const QString& APersonID, const QString& APartyID) {
    ExecuteSQL(QStringLiteral("delete from personpartylink where personid = :personid and partyid = :partyid"),
               {APersonID, APartyID});
}

void TDBData::DeletePersonCommitteeLink(const QString& APersonID, const QString& ACommitteeID) {
    ExecuteSQL(
        QStringLiteral("delete from personcommitteelink where personid = :personid and committeeid = :committeeid"),
        {APersonID, ACommitteeID});
}

void TDBData::DeleteAllDataWithoutUserData() {
    // Server tables, each paired with its object type. Tables not listed here, such as
    // userdocumentlink read above, keep their rows.
    const std::pair<const char*, TObjectType> tables[] = {
        {"unreaditem", TObjectType::otUnreadItem},
        {"documentmeeting", TObjectType::otMeetingDocument},
        {"documentagendaitem", TObjectType::otAgendaItemDocument},
        {"webdocument", TObjectType::otWebDocument},
        {"webfolder", TObjectType::otWebFolder},
        {"agendaitem", TObjectType::otAgendaItem},
        {"meeting", TObjectType::otMeeting},
        {"client", TObjectType::otClient},
        {"committee", TObjectType::otCommittee},
        {"function", TObjectType::otFunction},
        {"party", TObjectType::otParty},
        {"person", TObjectType::otPerson},
        {"personfunctionlink", TObjectType::otPersonFunctionLink},
        {"personpartylink", TObjectType::otPersonPartyLink},
        {"personcommitteelink", TObjectType::otPersonCommitteeLink},
    };
    for (const auto& [table, type] : tables) {
        // A copy: clang 14 does not let a lambda capture a structured binding.
        const int objectType = int(type);
        // For each table, its rows, its word mappings and its postings go in turn.
        ExecuteSQL(QStringLiteral("delete from ") + QLatin1String(table));
        ExecuteSQL(QStringLiteral("delete from wordobjectmapping where objecttype = :ot"), {objectType});
        ChangePostings([&](TWordPostings& APostings) {
            // The predicate is true for every key, so every posting of this object type is
            // removed.
            APostings.RemoveWhere(objectType, [](std::string_view) { return true; });
        });
    }
    // Runs once after all tables have been cleared, not once per table.
    CleanupWordList();
}

// ---- synchronisation state ----------------------------------------------------------------------

void TDBData::SetSyncState(const QString& AID, TObjectType AObjectType, TSyncState AState, TDateTime ALastSync) {
    // Only four object types have a sync-state column here. Any other type throws Exception before
    // any SQL runs.
    QString table;
    switch (AObjectType) {
    case TObjectType::otMeeting:
        table = QStringLiteral("meeting");
        break;
    case TObjectType::otAgendaItem:
        table = QStringLiteral("agendaitem");
        break;
    case TObjectType::otMeetingDocument:
        table = QStringLiteral("documentmeeting");
        break;
    case TObjectType::otAgendaItemDocument:
        table = QStringLiteral("documentagendaitem");
        break;
    default:
        throw Exception(QStringLiteral("Ungültiger Objekttyp"));
    }
    // Only the table name is spliced in, and it is chosen by the switch above.
    ExecuteSQL(QStringLiteral("update %1 set syncstate = :ss, lastsync = :ls where id = :id").arg(table),
               {int(AState), DateParam(ALastSync), AID});
}

// Every row gets the early "never" sync time. Tables that carry syncstate are also set to
// incomplete. Web documents and web folders get only lastsync, since their save methods write no
// syncstate column.
void TDBData::ForceResync() {
    const QString never = QStringLiteral("1900-01-01");
    const int incomplete = int(TSyncState::ssIncomplete);
    ExecuteSQL(QStringLiteral("update meeting set lastsync = :dt"), {never});
    ExecuteSQL(QStringLiteral("update meeting set syncstate = :state"), {incomplete});
    ExecuteSQL(QStringLiteral("update webdocument set lastsync = :dt"), {never});
    ExecuteSQL(QStringLiteral("update webfolder set lastsync = :dt"), {never});
    ExecuteSQL(QStringLiteral("update documentmeeting set lastsync = :dt"), {never});
    ExecuteSQL(QStringLiteral("update documentmeeting set syncstate = :state"), {incomplete});
    ExecuteSQL(QStringLiteral("update agendaitem set lastsync = :dt"), {never});
    ExecuteSQL(QStringLiteral("update agendaitem set syncstate = :state"), {incomplete});
    ExecuteSQL(QStringLiteral("update documentagendaitem set lastsync = :dt"), {never});
    ExecuteSQL(QStringLiteral("update documentagendaitem set syncstate = :state"), {incomplete});
}

// Checks by fetching the object and discarding it; a not-found exception means false. Any other
// exception propagates. Types not listed, committee and person among them, answer false without a
// query.
bool TDBData::ObjectExists(const QString& AObjectID, TObjectType AObjectType) {
    try {
        switch (AObjectType) {
        case TObjectType::otClient:
            GetClientById(AObjectID);
            return true;
        case TObjectType::otMeeting:
            GetMeetingById(AObjectID);
            return true;
        case TObjectType::otAgendaItem:
            GetAgendaItemById(AObjectID);
            return true;
        case TObjectType::otWebDocument:
            GetWebDocumentById(AObjectID);
            return true;
        case TObjectType::otMeetingDocument:
            GetMeetingDocumentById(AObjectID);
            return true;
        case TObjectType::otAgendaItemDocument:
            GetAgendaItemDocumentById(AObjectID);
            return true;
        case TObjectType::otNote:
            GetNoteById(AObjectID);
            return true;
        case TObjectType::otUserDocument:
            GetUserDocumentById(AObjectID);
            return true;
        case TObjectType::otUserFolder:
            GetUserFolderById(AObjectID);
            return true;
        default:
            return false;
        }
    } catch (const EObject_NotFoundByID_Error&) {
        return false;
    }
}
