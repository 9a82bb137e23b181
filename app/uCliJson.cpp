/*
 * Turns the core's records into the JSON objects tavolind-cli prints. The records a search can
 * return list their members through JsonMembers, which passes each name and value in a fixed order
 * to a TJsonMembers sink. ToJson for those records runs that list into a TObjectMembers that fills
 * a QJsonObject, so the streaming writer and the QJsonObject path share one member list. The other
 * records build their QJsonObject directly from an initializer list. Dates go through
 * DateTimeToISO8601UTC, and booleans and enumerations become integers.
 */
#include "uCliJson.h"

#include "uSupport.h"

namespace {
// Formats every date member the same way and yields a QJsonValue, so dates can stand beside
// strings and integers in the initializer lists below.
QJsonValue IsoDate(TDateTime A) { return DateTimeToISO8601UTC(A); }
// Object types print as their stored integer, not as a name.
int Ord(TObjectType A) { return static_cast<int>(A); }

// "pos<N>caption" / "pos<N>content", made once.
const char* FreetextName(int ANumber, bool ACaption) {
    // A function-local static is built once, on the first call, with caption and content names
    // interleaved. The list is never changed afterwards, so the constData pointers stay valid for
    // the whole run, as TJsonMembers expects of its static names.
    static const auto names = [] {
        QList<QByteArray> n;
        for (int i = 1; i <= TMeeting::FreetextCount; ++i) {
            n.append("pos" + QByteArray::number(i) + "caption");
            n.append("pos" + QByteArray::number(i) + "content");
        }
        return n;
    }();
    // ANumber counts from 1 and must lie in 1..FreetextCount. For example, ANumber 3 with a
    // caption gives index (3-1)*2+0 = 4, "pos3caption", and its content gives index 5,
    // "pos3content".
    return names.at((ANumber - 1) * 2 + (ACaption ? 0 : 1)).constData();
}

// A sink that inserts each member into the referenced QJsonObject. The object orders its keys
// itself, so the order of the calls does not change the result, and a repeated name replaces the
// earlier value.
class TObjectMembers final : public TJsonMembers {
public:
    explicit TObjectMembers(QJsonObject& AObject) : FObject(AObject) {}
    void Text(const char* AName, const QString& AValue) override { FObject.insert(QLatin1String(AName), AValue); }
    void Number(const char* AName, int AValue) override { FObject.insert(QLatin1String(AName), AValue); }
    void Date(const char* AName, TDateTime AValue) override { FObject.insert(QLatin1String(AName), IsoDate(AValue)); }

private:
    // This is a reference, so the object must outlive the sink; ObjectOf keeps both on its own
    // stack.
    QJsonObject& FObject;
};

// Overload resolution picks the record's JsonMembers, so each record type listed there gets its
// QJsonObject from the same member list.
template <typename TRecord> QJsonObject ObjectOf(const TRecord& A) {
    QJsonObject o;
    TObjectMembers members(o);
    JsonMembers(A, members);
    return o;
}

// Serves any record with these member names; committees and parties share this layout.
template <typename TGroup> QJsonObject ChairedGroup(const TGroup& A) {
    return {{"id", A.FID},
            {"name", A.FName},
            {"clientid", A.FClientID},
            {"printorder", A.FPrintOrder},
            {"chairmanid", A.FChairmanID},
            {"chairmandeputy1id", A.FChairmanDeputy1ID},
            {"chairmandeputy2id", A.FChairmanDeputy2ID},
            {"chairmandeputy3id", A.FChairmanDeputy3ID}};
}
} // namespace

QJsonObject ToJson(const TInstance& A) {
    // The sync flag is printed as 1 or 0.
    return {{"id", A.FID}, {"name", A.FName}, {"risurl", A.FRISURL}, {"syncenabled", A.FSyncEnabled ? 1 : 0}};
}

// The enumerations meetingstate and syncstate are cast to their integers. The freetext pairs
// follow the fixed members.
void JsonMembers(const TMeeting& A, TJsonMembers& AOut) {
    AOut.Text("id", A.FID);
    AOut.Text("name", A.FName);
    AOut.Text("clientid", A.FClientID);
    AOut.Date("meetingdate", A.FMeetingDate);
    AOut.Number("publicpart", A.FPublicPart);
    AOut.Number("nonepublicpart", A.FNonepublicPart);
    AOut.Date("publicstarttime", A.FPublicstarttime);
    AOut.Date("nonepublicstarttime", A.FNonepublicstarttime);
    AOut.Date("publicendtime", A.FPublicendtime);
    AOut.Date("nonepublicendtime", A.FNonepublicendtime);
    AOut.Date("absolutestarttime", A.FAbsolutestarttime);
    AOut.Number("meetingstate", static_cast<int>(A.FMeetingstate));
    AOut.Text("num", A.FNum);
    AOut.Date("expirationdate", A.FExpirationdate);
    AOut.Date("snapdatetime", A.FSnapdatetime);
    AOut.Text("committeename", A.FCommitteeName);
    AOut.Text("committeeid", A.FCommitteeID);
    AOut.Text("locationname", A.FLocationName);
    AOut.Date("lastsync", A.FLastSync);
    AOut.Number("syncstate", static_cast<int>(A.FSyncState));
    // For each number, the caption comes first and then the content. Both names come from
    // FreetextName's table.
    for (int n = 1; n <= TMeeting::FreetextCount; ++n) {
        AOut.Text(FreetextName(n, true), A.FreetextCaption(n));
        AOut.Text(FreetextName(n, false), A.FreetextContent(n));
    }
}

void JsonMembers(const TAgendaItem& A, TJsonMembers& AOut) {
    AOut.Text("id", A.FID);
    AOut.Text("name", A.FName);
    AOut.Text("clientid", A.FClientID);
    AOut.Text("meetingid", A.FMeetingID);
    AOut.Text("numbering", A.FNumbering);
    AOut.Text("conordertype", A.FConordertype);
    AOut.Number("restricted", A.FRestricted);
    AOut.Text("conorderid", A.FConorderid);
    AOut.Number("conorder_order", A.FConorder_order);
    AOut.Text("editor", A.FEditor);
    AOut.Number("orderinmeeting", A.FOrderinmeeting);
    AOut.Text("committeename", A.FCommitteeName);
    AOut.Text("committeeid", A.FCommitteeID);
    AOut.Text("agendaitemtype", A.FAgendaitemtype);
    AOut.Date("meetingdate", A.FMeetingdate);
    AOut.Text("globalid", A.FGlobalid);
    AOut.Text("internalfilename", A.FInternalFilename);
    AOut.Date("snapdatetime", A.FSnapdatetime);
    AOut.Date("lastsync", A.FLastSync);
    AOut.Number("syncstate", static_cast<int>(A.FSyncState));
}

void JsonMembers(const TWebDocument& A, TJsonMembers& AOut) {
    AOut.Text("id", A.FID);
    AOut.Text("name", A.FName);
    AOut.Text("clientid", A.FClientID);
    AOut.Date("documentdate", A.FDocumentdate);
    AOut.Text("fileext", A.FFileext);
    AOut.Text("internalfilename", A.FInternalFilename);
    AOut.Date("lastsync", A.FLastSync);
    AOut.Date("snapdatetime", A.FSnapDatetime);
    AOut.Text("description", A.FDescription);
    AOut.Text("folderid", A.FFolderID);
}

QJsonObject ToJson(const TWebFolder& A) {
    return {{"id", A.FID},
            {"name", A.FName},
            {"clientid", A.FClientID},
            {"isprotected", A.FIsProtected ? 1 : 0},
            {"parentid", A.FParentID},
            {"lastsync", IsoDate(A.FLastSync)}};
}

void JsonMembers(const TMeetingDocument& A, TJsonMembers& AOut) {
    AOut.Text("id", A.FID);
    AOut.Text("name", A.FName);
    AOut.Text("clientid", A.FClientID);
    AOut.Text("meetingid", A.FMeetingID);
    AOut.Number("isprotected", A.FIsprotected);
    AOut.Text("fileext", A.FFileext);
    AOut.Text("internalfilename", A.FInternalFilename);
    AOut.Date("snapdatetime", A.FSnapdatetime);
    AOut.Date("lastsync", A.FLastSync);
    AOut.Number("syncstate", static_cast<int>(A.FSyncState));
}

void JsonMembers(const TAgendaItemDocument& A, TJsonMembers& AOut) {
    AOut.Text("id", A.FID);
    AOut.Text("name", A.FName);
    AOut.Text("clientid", A.FClientID);
    AOut.Text("meetingid", A.FMeetingID);
    AOut.Text("agendaitemid", A.FAgendaitemid);
    AOut.Date("documentdate", A.FDocumentdate);
    AOut.Text("fileext", A.FFileext);
    AOut.Text("internalfilename", A.FInternalFilename);
    // The key carries a trailing underscore, as the column name does.
    AOut.Number("order_", A.FOrder);
    AOut.Date("snapdatetime", A.FSnapdatetime);
    AOut.Date("lastsync", A.FLastSync);
    AOut.Number("syncstate", static_cast<int>(A.FSyncState));
}

// Built directly rather than through JsonMembers. The read flag is printed as 1 or 0.
QJsonObject ToJson(const TUnreadItem& A) {
    return {
        {"id", A.FID}, {"objecttype", Ord(A.FObjectType)},     {"name", A.FName},          {"clientid", A.FClientID},
        {"op", A.FOp}, {"opdatetime", IsoDate(A.FOpDateTime)}, {"read", A.FIsRead ? 1 : 0}};
}

void JsonMembers(const TNote& A, TJsonMembers& AOut) {
    AOut.Text("id", A.FID);
    AOut.Text("name", A.FName);
    AOut.Text("objectid", A.FObjectID);
    AOut.Number("objecttype", Ord(A.FObjectType));
    AOut.Text("clientid", A.FClientID);
    AOut.Date("creationdatetime", A.FCreationDateTime);
    AOut.Date("lastchangedatetime", A.FLastChangeDateTime);
    AOut.Text("note", A.FNote);
    // The flag is passed as a Number, so it prints as 0 or 1 in both output paths.
    AOut.Number("isdeleted", A.FIsDeleted ? 1 : 0);
}

QJsonObject ToJson(const TUserFolder& A) {
    return {{"id", A.FID},
            {"name", A.FName},
            {"objectid", A.FObjectID},
            {"objecttype", Ord(A.FObjectType)},
            {"creationdatetime", IsoDate(A.FCreationDateTime)},
            {"lastchangedatetime", IsoDate(A.FLastChangeDateTime)},
            {"isdeleted", A.FIsDeleted ? 1 : 0}};
}

void JsonMembers(const TUserDocument& A, TJsonMembers& AOut) {
    AOut.Text("id", A.FID);
    AOut.Text("name", A.FName);
    AOut.Text("fileext", A.FFileext);
    AOut.Text("internalfilename", A.FInternalFilename);
    AOut.Date("creationdatetime", A.FCreationDatetime);
    AOut.Date("lastchangedatetime", A.FLastChangeDateTime);
    AOut.Date("expirationdate", A.FExpirationDate);
    AOut.Number("isdeleted", A.FIsDeleted ? 1 : 0);
    AOut.Text("description", A.FDescription);
}

// Committee and party records print identically through ChairedGroup.
QJsonObject ToJson(const TCommittee& A) { return ChairedGroup(A); }
QJsonObject ToJson(const TParty& A) { return ChairedGroup(A); }

QJsonObject ToJson(const TFunction& A) {
    return {{"id", A.FID},
            {"name", A.FName},
            {"clientid", A.FClientID},
            {"printorder", A.FPrintOrder},
            {"malename", A.FMaleName},
            {"femalename", A.FFemaleName}};
}

QJsonObject ToJson(const TPerson& A) {
    return {{"id", A.FID},
            {"displayname", A.FDisplayName},
            {"forename", A.FForename},
            {"surname", A.FSurname},
            {"title", A.FTitle},
            {"salutationtype", A.FSalutationType},
            {"salutationtypepostaladdress", A.FSalutationTypePostalAddress},
            {"city", A.FCity},
            {"email1", A.FEmail1},
            {"email2", A.FEmail2},
            {"fax1", A.FFax1},
            {"fax2", A.FFax2},
            {"mobile1", A.FMobile1},
            {"mobile2", A.FMobile2},
            {"phone1", A.FPhone1},
            {"phone2", A.FPhone2},
            {"street", A.FStreet},
            {"zip", A.FZip}};
}

// These overloads delegate to JsonMembers, so a member added there appears both here and in
// TCliJsonArrayWriter's output.
QJsonObject ToJson(const TMeeting& A) { return ObjectOf(A); }
QJsonObject ToJson(const TAgendaItem& A) { return ObjectOf(A); }
QJsonObject ToJson(const TWebDocument& A) { return ObjectOf(A); }
QJsonObject ToJson(const TMeetingDocument& A) { return ObjectOf(A); }
QJsonObject ToJson(const TAgendaItemDocument& A) { return ObjectOf(A); }
QJsonObject ToJson(const TNote& A) { return ObjectOf(A); }
QJsonObject ToJson(const TUserDocument& A) { return ObjectOf(A); }
