// Row readers: one per table. Each runs "select ... from <table> <condition> <order>" and appends one
// record per row; columns are read by name because migrated databases order their columns differently.
#include "uDatabase.h"
#include "uDatabaseHelpers.h"

using DatabaseHelpers::RecordFromRow;

namespace {
// The parts are joined verbatim, so ACondition must bring its own "where" and each head ends in a
// space. Example: "select * from meeting " + "where id = :id" + " " + "order by meetingdate".
// Empty condition and order leave only trailing spaces. The condition is SQL text, and values
// belong in the parameters.
QString Select(const QString& AHead, const QString& ACondition, const QString& AOrder) {
    return AHead + ACondition + QLatin1Char(' ') + AOrder;
}

// The name list is built once on first use, in the order pos1caption, pos1content, pos2caption and
// so on. The caption of number n sits at index (n - 1) * 2 and its content one place after.
// Example: number 3 with ACaption false reads index 5, "pos3content". Valid numbers run from 1 to
// FreetextCount. The returned reference points into static storage, so constData() stays valid for
// the caller.
const QByteArray& FreetextColumn(int ANumber, bool ACaption) {
    static const auto names = [] {
        QList<QByteArray> n;
        for (int i = 1; i <= TMeeting::FreetextCount; ++i) {
            n.append(QByteArray("pos") + QByteArray::number(i) + "caption");
            n.append(QByteArray("pos") + QByteArray::number(i) + "content");
        }
        return n;
    }();
    return names.at((ANumber - 1) * 2 + (ACaption ? 0 : 1));
}
} // namespace

// The name and the free-text pairs are read through Decrypted, the other text columns as plain
// text. State columns hold ordinals and are mapped to their enums.
template <> TMeeting DatabaseHelpers::RecordFromRow<TMeeting>(const TSQLiteRow& r) {
    TMeeting m;
    m.FID = r.Text("id");
    m.FName = r.Decrypted("name");
    m.FClientID = r.Text("clientid");
    m.FMeetingDate = r.DateTime("meetingdate");
    m.FPublicPart = int(r.Int("publicpart"));
    m.FNonepublicPart = int(r.Int("nonepublicpart"));
    m.FPublicstarttime = r.DateTime("publicstarttime");
    m.FNonepublicstarttime = r.DateTime("nonepublicstarttime");
    m.FPublicendtime = r.DateTime("publicendtime");
    m.FNonepublicendtime = r.DateTime("nonepublicendtime");
    m.FAbsolutestarttime = r.DateTime("absolutestarttime");
    m.FMeetingstate = MeetingStateFromOrdinal(int(r.Int("meetingstate")));
    m.FNum = r.Text("num");
    m.FExpirationdate = r.DateTime("expirationdate");
    m.FSnapdatetime = r.DateTime("snapdatetime");
    m.FCommitteeName = r.Text("committeename");
    m.FCommitteeID = r.Text("committeeid");
    m.FLocationName = r.Text("locationname");
    // Each free-text slot is filled from its caption and content columns, using the names
    // FreetextColumn builds.
    for (int i = 1; i <= TMeeting::FreetextCount; ++i) {
        m.FreetextCaption(i) = r.Decrypted(FreetextColumn(i, true).constData());
        m.FreetextContent(i) = r.Decrypted(FreetextColumn(i, false).constData());
    }
    m.FLastSync = r.DateTime("lastsync");
    m.FSyncState = SyncStateFromOrdinal(int(r.Int("syncstate")));
    return m;
}

// All values are passed by position, and many neighbours are plain strings, so a change in
// Create's parameter order would still compile and fill the wrong fields; the order here must
// follow Create.
template <> TAgendaItem DatabaseHelpers::RecordFromRow<TAgendaItem>(const TSQLiteRow& r) {
    return TAgendaItem::Create(
        r.Text("id"), r.Decrypted("name"), r.Text("clientid"), r.Text("meetingid"), r.Text("numbering"),
        r.Text("conordertype"), int(r.Int("restricted")), r.Text("conorderid"), int(r.Int("conorder_order")),
        r.Text("editor"), int(r.Int("orderinmeeting")), r.Text("committeename"), r.Text("committeeid"),
        r.Text("agendaitemtype"), r.DateTime("meetingdate"), r.Text("globalid"), r.Text("internalfilename"),
        r.DateTime("snapdatetime"), r.DateTime("lastsync"), SyncStateFromOrdinal(int(r.Int("syncstate"))));
}

// Only name and description are decrypted, and the folder link is read as plain text.
template <> TWebDocument DatabaseHelpers::RecordFromRow<TWebDocument>(const TSQLiteRow& r) {
    return TWebDocument::Create(r.Text("id"), r.Decrypted("name"), r.Text("clientid"), r.DateTime("documentdate"),
                                r.Text("fileext"), r.Text("internalfilename"), r.DateTime("lastsync"),
                                r.DateTime("snapdatetime"), r.Decrypted("description"), r.Text("folderid"));
}

template <> TMeetingDocument DatabaseHelpers::RecordFromRow<TMeetingDocument>(const TSQLiteRow& r) {
    return TMeetingDocument::Create(r.Text("id"), r.Decrypted("name"), r.Text("clientid"), r.Text("meetingid"),
                                    int(r.Int("isprotected")), r.Text("fileext"), r.Text("internalfilename"),
                                    r.DateTime("snapdatetime"), r.DateTime("lastsync"),
                                    SyncStateFromOrdinal(int(r.Int("syncstate"))));
}

// The position within the agenda item comes from the column "order_".
template <> TAgendaItemDocument DatabaseHelpers::RecordFromRow<TAgendaItemDocument>(const TSQLiteRow& r) {
    return TAgendaItemDocument::Create(r.Text("id"), r.Decrypted("name"), r.Text("clientid"), r.Text("meetingid"),
                                       r.Text("agendaitemid"), r.DateTime("documentdate"), r.Text("fileext"),
                                       r.Text("internalfilename"), int(r.Int("order_")), r.DateTime("snapdatetime"),
                                       r.DateTime("lastsync"), SyncStateFromOrdinal(int(r.Int("syncstate"))));
}

// The object type is stored as an ordinal and mapped to its enum. The note text, like the name, is
// decrypted.
template <> TNote DatabaseHelpers::RecordFromRow<TNote>(const TSQLiteRow& r) {
    return TNote::Create(r.Text("id"), r.Decrypted("name"), r.Text("objectid"),
                         ObjectTypeFromOrdinal(int(r.Int("objecttype"))), r.Text("clientid"),
                         r.DateTime("creationdatetime"), r.DateTime("lastchangedatetime"), r.Decrypted("note"),
                         r.Bool("isdeleted"));
}

template <> TUserDocument DatabaseHelpers::RecordFromRow<TUserDocument>(const TSQLiteRow& r) {
    return TUserDocument::Create(r.Text("id"), r.Decrypted("name"), r.Text("fileext"), r.Text("internalfilename"),
                                 r.DateTime("creationdatetime"), r.DateTime("lastchangedatetime"),
                                 r.DateTime("expirationdate"), r.Bool("isdeleted"), r.Decrypted("description"));
}

// Reads only the "id" and "name" columns, so it serves any query that returns columns of those
// names, whatever the table.
template <> TSearchHit DatabaseHelpers::RecordFromRow<TSearchHit>(const TSQLiteRow& r) {
    return TSearchHit{r.Text("id"), r.Decrypted("name")};
}

// Each reader appends to AList without clearing it, so repeated calls collect rows, and rows
// arrive in the order AOrder gives.
void TDBData::ReadMeetings(TMeetingList& AList, const QString& ACondition, const QString& AOrder,
                           const TSQLParams& AParams) {
    Query(Select(QStringLiteral("select * from meeting "), ACondition, AOrder), AParams,
          [&](const TSQLiteRow& r) { AList.append(RecordFromRow<TMeeting>(r)); });
}

void TDBData::ReadAgendaItems(TAgendaItemList& AList, const QString& ACondition, const QString& AOrder,
                              const TSQLParams& AParams) {
    Query(Select(QStringLiteral("select * from agendaitem "), ACondition, AOrder), AParams,
          [&](const TSQLiteRow& r) { AList.append(RecordFromRow<TAgendaItem>(r)); });
}

void TDBData::ReadWebDocuments(TWebDocumentList& AList, const QString& ACondition, const QString& AOrder,
                               const TSQLParams& AParams) {
    Query(Select(QStringLiteral("select * from webdocument "), ACondition, AOrder), AParams,
          [&](const TSQLiteRow& r) { AList.append(RecordFromRow<TWebDocument>(r)); });
}

void TDBData::ReadWebFolders(TWebFolderList& AList, const QString& ACondition, const QString& AOrder,
                             const TSQLParams& AParams) {
    // Folders are built inline with no RecordFromRow specialization, and "isprotected" is read as
    // a boolean here.
    Query(Select(QStringLiteral("select * from webfolder "), ACondition, AOrder), AParams, [&](const TSQLiteRow& r) {
        AList.append(TWebFolder::Create(r.Text("id"), r.Decrypted("name"), r.Text("clientid"), r.Text("parentid"),
                                        r.Bool("isprotected"), r.DateTime("lastsync")));
    });
}

void TDBData::ReadMeetingDocuments(TMeetingDocumentList& AList, const QString& ACondition, const QString& AOrder,
                                   const TSQLParams& AParams) {
    Query(Select(QStringLiteral("select * from documentmeeting "), ACondition, AOrder), AParams,
          [&](const TSQLiteRow& r) { AList.append(RecordFromRow<TMeetingDocument>(r)); });
}

void TDBData::ReadAgendaItemDocuments(TAgendaItemDocumentList& AList, const QString& ACondition, const QString& AOrder,
                                      const TSQLParams& AParams) {
    Query(Select(QStringLiteral("select * from documentagendaitem "), ACondition, AOrder), AParams,
          [&](const TSQLiteRow& r) { AList.append(RecordFromRow<TAgendaItemDocument>(r)); });
}

void TDBData::ReadClients(TClientList& AList, const QString& ACondition, const QString& AOrder,
                          const TSQLParams& AParams) {
    // Client names are read as plain text, unlike the decrypted names of most other tables.
    Query(Select(QStringLiteral("select * from client "), ACondition, AOrder), AParams,
          [&](const TSQLiteRow& r) { AList.append(TClient::Create(r.Text("id"), r.Text("name"))); });
}

namespace {
// Committees and parties share one column set, so one template serves any type whose Create takes
// these eight values in this order.
template <typename TGroup> TGroup ReadChairedGroup(const TSQLiteRow& r) {
    return TGroup::Create(r.Text("id"), r.Text("name"), r.Text("clientid"), r.Text("printorder"), r.Text("chairmanid"),
                          r.Text("chairmandeputy1id"), r.Text("chairmandeputy2id"), r.Text("chairmandeputy3id"));
}
} // namespace

void TDBData::ReadCommittees(TCommitteeList& AList, const QString& ACondition, const QString& AOrder,
                             const TSQLParams& AParams) {
    // The column list is explicit, so every name ReadChairedGroup reads must appear in it.
    Query(Select(QStringLiteral("select id, name, clientid, printorder, chairmanid, chairmandeputy1id, "
                                "chairmandeputy2id, chairmandeputy3id from committee "),
                 ACondition, AOrder),
          AParams, [&](const TSQLiteRow& r) { AList.append(ReadChairedGroup<TCommittee>(r)); });
}

void TDBData::ReadParties(TPartyList& AList, const QString& ACondition, const QString& AOrder,
                          const TSQLParams& AParams) {
    Query(Select(QStringLiteral("select id, name, clientid, printorder, chairmanid, chairmandeputy1id, "
                                "chairmandeputy2id, chairmandeputy3id from party "),
                 ACondition, AOrder),
          AParams, [&](const TSQLiteRow& r) { AList.append(ReadChairedGroup<TParty>(r)); });
}

void TDBData::ReadFunctions(TFunctionList& AList, const QString& ACondition, const QString& AOrder,
                            const TSQLParams& AParams) {
    // Functions add the male and female titles to the id, name, client and print order columns.
    Query(Select(QStringLiteral("select id, name, clientid, printorder, malename, femalename from function "),
                 ACondition, AOrder),
          AParams, [&](const TSQLiteRow& r) {
              AList.append(TFunction::Create(r.Text("id"), r.Text("name"), r.Text("clientid"), r.Text("printorder"),
                                             r.Text("malename"), r.Text("femalename")));
          });
}

// The caller supplies the whole statement, so its result must contain every column read below
// under these names. Forename and surname are plain text, and the other contact fields are
// decrypted.
void TDBData::ReadPersonsSQL(TPersonList& AList, const QString& ASQL, const TSQLParams& AParams) {
    Query(ASQL, AParams, [&](const TSQLiteRow& r) {
        AList.append(TPerson::Create(
            r.Text("id"), r.Decrypted("displayname"), r.Text("forename"), r.Text("surname"), r.Decrypted("title"),
            r.Decrypted("salutationtype"), r.Decrypted("salutationtypepostaladdress"), r.Decrypted("city"),
            r.Decrypted("street"), r.Decrypted("zip"), r.Decrypted("email1"), r.Decrypted("email2"),
            r.Decrypted("fax1"), r.Decrypted("fax2"), r.Decrypted("mobile1"), r.Decrypted("mobile2"),
            r.Decrypted("phone1"), r.Decrypted("phone2")));
    });
}

void TDBData::ReadPersons(TPersonList& AList, const QString& ACondition, const QString& AOrder,
                          const TSQLParams& AParams) {
    // ReadPersons wraps the fixed column list with the caller's condition and order, and the
    // doubled space before "from" does not change the statement.
    ReadPersonsSQL(AList,
                   Select(QStringLiteral("select id, forename, surname, city, street, zip, email1, email2, fax1, fax2, "
                                         "mobile1, mobile2, phone1, phone2, displayname, title, salutationtype, "
                                         "salutationtypepostaladdress  from person "),
                          ACondition, AOrder),
                   AParams);
}

void TDBData::ReadNotes(TNoteList& AList, const QString& ACondition, const QString& AOrder, const TSQLParams& AParams) {
    // Notes use the RecordFromRow specialization, so any reader of note rows gets the same
    // decryption of name and text.
    Query(Select(QStringLiteral("select * from note "), ACondition, AOrder), AParams,
          [&](const TSQLiteRow& r) { AList.append(RecordFromRow<TNote>(r)); });
}

void TDBData::ReadUserFolders(TUserFolderList& AList, const QString& ACondition, const QString& AOrder,
                              const TSQLParams& AParams) {
    // Folders tie to an object through objectid with an object type stored as an ordinal.
    Query(Select(QStringLiteral("select * from userfolder "), ACondition, AOrder), AParams, [&](const TSQLiteRow& r) {
        AList.append(TUserFolder::Create(
            r.Text("id"), r.Decrypted("name"), r.Text("objectid"), ObjectTypeFromOrdinal(int(r.Int("objecttype"))),
            r.DateTime("creationdatetime"), r.DateTime("lastchangedatetime"), r.Bool("isdeleted")));
    });
}

void TDBData::ReadUserDocuments(TUserDocumentList& AList, const QString& ACondition, const QString& AOrder,
                                const TSQLParams& AParams) {
    Query(Select(QStringLiteral("select * from userdocument "), ACondition, AOrder), AParams,
          [&](const TSQLiteRow& r) { AList.append(RecordFromRow<TUserDocument>(r)); });
}

void TDBData::ReadUserFolderUserDocuments(TUserFolderUserDocumentList& AList, const QString& ACondition,
                                          const TSQLParams& AParams) {
    // This reader takes no order argument, so the rows arrive in whatever order the query yields.
    Query(Select(QStringLiteral("select * from userfolderuserdocument "), ACondition, QString()), AParams,
          [&](const TSQLiteRow& r) {
              AList.append(TUserFolderUserDocument::Create(r.Text("folderid"), r.Text("documentid"),
                                                           r.DateTime("lastchangedatetime"), r.Bool("isdeleted")));
          });
}

void TDBData::ReadUserDocumentLinks(TUserDocumentLinkList& AList, const QString& ACondition,
                                    const TSQLParams& AParams) {
    // A link names the document and the object it is attached to, whose type is an ordinal, and
    // also carries the deletion flag.
    Query(Select(QStringLiteral("select * from userdocumentlink "), ACondition, QString()), AParams,
          [&](const TSQLiteRow& r) {
              AList.append(TUserDocumentLink::Create(r.Text("documentid"), r.Text("objectid"),
                                                     ObjectTypeFromOrdinal(int(r.Int("objecttype"))),
                                                     r.DateTime("lastchangedatetime"), r.Bool("isdeleted")));
          });
}

void TDBData::ReadPDFVersions(TPDFVersionList& AList, const QString& ACondition, const QString& AOrder,
                              const TSQLParams& AParams) {
    // The file extension is always ".pdf", whatever the row holds.
    Query(Select(QStringLiteral("select * from pdfversion "), ACondition, AOrder), AParams, [&](const TSQLiteRow& r) {
        AList.append(TPDFVersion::Create(r.Text("id"), r.Text("objectid"),
                                         ObjectTypeFromOrdinal(int(r.Int("objecttype"))), r.Text("internalfilename"),
                                         r.DateTime("creationdatetime"), r.DateTime("lastchangedatetime"),
                                         r.Bool("isdeleted"), QStringLiteral(".pdf")));
    });
}

void TDBData::ReadUnreadItems(TUnreadItemList& AList, const QString& ASQL, const TSQLParams& AParams) {
    // The caller's statement must return "id", "objecttype", "name", "clientid", "op",
    // "opdatetime" and "read", and the name is decrypted.
    Query(ASQL, AParams, [&](const TSQLiteRow& r) {
        AList.append(TUnreadItem::Create(r.Text("id"), ObjectTypeFromOrdinal(int(r.Int("objecttype"))),
                                         r.Decrypted("name"), r.Text("clientid"), r.Text("op"),
                                         r.DateTime("opdatetime"), r.Bool("read")));
    });
}
