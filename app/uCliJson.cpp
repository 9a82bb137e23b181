#include "uCliJson.h"

#include "uSupport.h"

namespace {
QJsonValue Date(TDateTime A) { return DateTimeToISO8601UTC(A); }
int Ord(TObjectType A) { return static_cast<int>(A); }

template <typename TGroup>
QJsonObject ChairedGroup(const TGroup& A) {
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
    return {{"id", A.FID}, {"name", A.FName}, {"risurl", A.FRISURL}, {"syncenabled", A.FSyncEnabled ? 1 : 0}};
}

QJsonObject ToJson(const TMeeting& A) {
    QJsonObject o{{"id", A.FID},
                  {"name", A.FName},
                  {"clientid", A.FClientID},
                  {"meetingdate", Date(A.FMeetingDate)},
                  {"publicpart", A.FPublicPart},
                  {"nonepublicpart", A.FNonepublicPart},
                  {"publicstarttime", Date(A.FPublicstarttime)},
                  {"nonepublicstarttime", Date(A.FNonepublicstarttime)},
                  {"publicendtime", Date(A.FPublicendtime)},
                  {"nonepublicendtime", Date(A.FNonepublicendtime)},
                  {"absolutestarttime", Date(A.FAbsolutestarttime)},
                  {"meetingstate", static_cast<int>(A.FMeetingstate)},
                  {"num", A.FNum},
                  {"expirationdate", Date(A.FExpirationdate)},
                  {"snapdatetime", Date(A.FSnapdatetime)},
                  {"committeename", A.FCommitteeName},
                  {"committeeid", A.FCommitteeID},
                  {"locationname", A.FLocationName},
                  {"lastsync", Date(A.FLastSync)},
                  {"syncstate", static_cast<int>(A.FSyncState)}};
    for (int n = 1; n <= TMeeting::FreetextCount; ++n) {
        o.insert(QStringLiteral("pos%1caption").arg(n), A.FreetextCaption(n));
        o.insert(QStringLiteral("pos%1content").arg(n), A.FreetextContent(n));
    }
    return o;
}

QJsonObject ToJson(const TAgendaItem& A) {
    return {{"id", A.FID},
            {"name", A.FName},
            {"clientid", A.FClientID},
            {"meetingid", A.FMeetingID},
            {"numbering", A.FNumbering},
            {"conordertype", A.FConordertype},
            {"restricted", A.FRestricted},
            {"conorderid", A.FConorderid},
            {"conorder_order", A.FConorder_order},
            {"editor", A.FEditor},
            {"orderinmeeting", A.FOrderinmeeting},
            {"committeename", A.FCommitteeName},
            {"committeeid", A.FCommitteeID},
            {"agendaitemtype", A.FAgendaitemtype},
            {"meetingdate", Date(A.FMeetingdate)},
            {"globalid", A.FGlobalid},
            {"internalfilename", A.FInternalFilename},
            {"snapdatetime", Date(A.FSnapdatetime)},
            {"lastsync", Date(A.FLastSync)},
            {"syncstate", static_cast<int>(A.FSyncState)}};
}

QJsonObject ToJson(const TWebDocument& A) {
    return {{"id", A.FID},
            {"name", A.FName},
            {"clientid", A.FClientID},
            {"documentdate", Date(A.FDocumentdate)},
            {"fileext", A.FFileext},
            {"internalfilename", A.FInternalFilename},
            {"lastsync", Date(A.FLastSync)},
            {"snapdatetime", Date(A.FSnapDatetime)},
            {"description", A.FDescription},
            {"folderid", A.FFolderID}};
}

QJsonObject ToJson(const TWebFolder& A) {
    return {{"id", A.FID},
            {"name", A.FName},
            {"clientid", A.FClientID},
            {"isprotected", A.FIsProtected ? 1 : 0},
            {"parentid", A.FParentID},
            {"lastsync", Date(A.FLastSync)}};
}

QJsonObject ToJson(const TMeetingDocument& A) {
    return {{"id", A.FID},
            {"name", A.FName},
            {"clientid", A.FClientID},
            {"meetingid", A.FMeetingID},
            {"isprotected", A.FIsprotected},
            {"fileext", A.FFileext},
            {"internalfilename", A.FInternalFilename},
            {"snapdatetime", Date(A.FSnapdatetime)},
            {"lastsync", Date(A.FLastSync)},
            {"syncstate", static_cast<int>(A.FSyncState)}};
}

QJsonObject ToJson(const TAgendaItemDocument& A) {
    return {{"id", A.FID},
            {"name", A.FName},
            {"clientid", A.FClientID},
            {"meetingid", A.FMeetingID},
            {"agendaitemid", A.FAgendaitemid},
            {"documentdate", Date(A.FDocumentdate)},
            {"fileext", A.FFileext},
            {"internalfilename", A.FInternalFilename},
            {"order_", A.FOrder},
            {"snapdatetime", Date(A.FSnapdatetime)},
            {"lastsync", Date(A.FLastSync)},
            {"syncstate", static_cast<int>(A.FSyncState)}};
}

QJsonObject ToJson(const TUnreadItem& A) {
    return {{"id", A.FID},
            {"objecttype", Ord(A.FObjectType)},
            {"name", A.FName},
            {"clientid", A.FClientID},
            {"op", A.FOp},
            {"opdatetime", Date(A.FOpDateTime)},
            {"read", A.FIsRead ? 1 : 0}};
}

QJsonObject ToJson(const TNote& A) {
    return {{"id", A.FID},
            {"name", A.FName},
            {"objectid", A.FObjectID},
            {"objecttype", Ord(A.FObjectType)},
            {"clientid", A.FClientID},
            {"creationdatetime", Date(A.FCreationDateTime)},
            {"lastchangedatetime", Date(A.FLastChangeDateTime)},
            {"note", A.FNote},
            {"isdeleted", A.FIsDeleted ? 1 : 0}};
}

QJsonObject ToJson(const TUserFolder& A) {
    return {{"id", A.FID},
            {"name", A.FName},
            {"objectid", A.FObjectID},
            {"objecttype", Ord(A.FObjectType)},
            {"creationdatetime", Date(A.FCreationDateTime)},
            {"lastchangedatetime", Date(A.FLastChangeDateTime)},
            {"isdeleted", A.FIsDeleted ? 1 : 0}};
}

QJsonObject ToJson(const TUserDocument& A) {
    return {{"id", A.FID},
            {"name", A.FName},
            {"fileext", A.FFileext},
            {"internalfilename", A.FInternalFilename},
            {"creationdatetime", Date(A.FCreationDatetime)},
            {"lastchangedatetime", Date(A.FLastChangeDateTime)},
            {"expirationdate", Date(A.FExpirationDate)},
            {"isdeleted", A.FIsDeleted ? 1 : 0},
            {"description", A.FDescription}};
}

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
