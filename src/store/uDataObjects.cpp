/*
 * Builds and edits the plain record values of the local store. Each static Create copies its
 * arguments into a fresh default record and returns it by value. Fields that are not arguments
 * keep their defaults. Four Create functions reject an empty ID first; the rest copy any value.
 * TMeeting's fifteen numbered free-text pairs go through one table of member pointers. Both Create
 * and the numbered accessors use that table, so a number maps to the same pair of fields
 * everywhere. The setters of the user-editable records also refresh the change timestamp.
 */
#include "uDataObjects.h"

#include <array>

namespace {

// An ID made on the device identifies the record everywhere (database, server, file names).
void AssertID(const QString& AID, const char* ARecord) {
    // AID must not be empty. The record name goes into the assertion text, for example
    // "TNote.Create: leere ID". Only TNote, TUserFolder, TUserDocument and TPDFVersion call this.
    TAVOLIND_ASSERT(!AID.isEmpty(), QStringLiteral("%1.Create: leere ID").arg(QLatin1String(ARecord)));
}

using TFreetextField = QString TMeeting::*;
// A pair of member pointers, so one table entry can reach both caption and content of a numbered
// free text without a switch over fifteen cases.
struct TFreetextPair {
    TFreetextField Caption;
    TFreetextField Content;
};

// Entry k holds pair k+1. The size is tied to TMeeting::FreetextCount, so every pair declared in
// TMeeting must also be listed here in numeric order.
constexpr std::array<TFreetextPair, TMeeting::FreetextCount> FreetextFields{{
    {&TMeeting::FFreetext1Caption, &TMeeting::FFreetext1Content},
    {&TMeeting::FFreetext2Caption, &TMeeting::FFreetext2Content},
    {&TMeeting::FFreetext3Caption, &TMeeting::FFreetext3Content},
    {&TMeeting::FFreetext4Caption, &TMeeting::FFreetext4Content},
    {&TMeeting::FFreetext5Caption, &TMeeting::FFreetext5Content},
    {&TMeeting::FFreetext6Caption, &TMeeting::FFreetext6Content},
    {&TMeeting::FFreetext7Caption, &TMeeting::FFreetext7Content},
    {&TMeeting::FFreetext8Caption, &TMeeting::FFreetext8Content},
    {&TMeeting::FFreetext9Caption, &TMeeting::FFreetext9Content},
    {&TMeeting::FFreetext10Caption, &TMeeting::FFreetext10Content},
    {&TMeeting::FFreetext11Caption, &TMeeting::FFreetext11Content},
    {&TMeeting::FFreetext12Caption, &TMeeting::FFreetext12Content},
    {&TMeeting::FFreetext13Caption, &TMeeting::FFreetext13Content},
    {&TMeeting::FFreetext14Caption, &TMeeting::FFreetext14Content},
    {&TMeeting::FFreetext15Caption, &TMeeting::FFreetext15Content},
}};

// Turns a 1-based free-text number into its table entry. The assertion runs before the array is
// indexed, so numbers such as 0 or 16 fail there instead of reading out of bounds.
const TFreetextPair& FreetextPair(int ANumber) {
    TAVOLIND_ASSERT(ANumber >= 1 && ANumber <= TMeeting::FreetextCount,
                    QStringLiteral("TMeeting: Freitext %1 existiert nicht").arg(ANumber));
    // Number 1 reads index 0; number 15 reads index 14, the last entry.
    return FreetextFields[static_cast<std::size_t>(ANumber - 1)];
}

} // namespace

TInstance TInstance::Create(const QString& AID, const QString& AName, const QString& ARISURL,
                            const QString& ARISUsername, const QString& ARISPassword, bool ASyncEnabled) {
    // FAccessDenied is no argument, so a newly created instance always starts with it false.
    TInstance r;
    r.FID = AID;
    r.FName = AName;
    r.FRISURL = ARISURL;
    r.FRISUsername = ARISUsername;
    r.FRISPassword = ARISPassword;
    r.FSyncEnabled = ASyncEnabled;
    return r;
}

TClient TClient::Create(const QString& AID, const QString& AName) {
    // No ID check here; an empty AID is stored as given.
    TClient r;
    r.FID = AID;
    r.FName = AName;
    return r;
}

TMeeting TMeeting::Create(
    const QString& AID, const QString& AName, const QString& AClientID, TDateTime AMeetingdate, int APublicpart,
    int ANonepublicpart, TDateTime APublicstarttime, TDateTime ANonepublicstarttime, TDateTime APublicendtime,
    TDateTime ANonepublicendtime, TDateTime AAbsolutestarttime, TMeetingState AMeetingstate, const QString& ANum,
    TDateTime AExpirationdate, TDateTime ASnapdatetime, const QString& ACommitteeName, const QString& ACommitteeID,
    const QString& ALocationName, const QString& AFreetext1Caption, const QString& AFreetext1Content,
    const QString& AFreetext2Caption, const QString& AFreetext2Content, const QString& AFreetext3Caption,
    const QString& AFreetext3Content, const QString& AFreetext4Caption, const QString& AFreetext4Content,
    const QString& AFreetext5Caption, const QString& AFreetext5Content, const QString& AFreetext6Caption,
    const QString& AFreetext6Content, const QString& AFreetext7Caption, const QString& AFreetext7Content,
    const QString& AFreetext8Caption, const QString& AFreetext8Content, const QString& AFreetext9Caption,
    const QString& AFreetext9Content, const QString& AFreetext10Caption, const QString& AFreetext10Content,
    const QString& AFreetext11Caption, const QString& AFreetext11Content, const QString& AFreetext12Caption,
    const QString& AFreetext12Content, const QString& AFreetext13Caption, const QString& AFreetext13Content,
    const QString& AFreetext14Caption, const QString& AFreetext14Content, const QString& AFreetext15Caption,
    const QString& AFreetext15Content, TDateTime ALastSync, TSyncState ASyncState) {
    // Plain fields are set in argument order. The thirty free texts go through the numbered
    // accessors, so Create and other code use the same mapping.
    TMeeting r;
    r.FID = AID;
    r.FName = AName;
    r.FClientID = AClientID;
    r.FMeetingDate = AMeetingdate;
    r.FPublicPart = APublicpart;
    r.FNonepublicPart = ANonepublicpart;
    r.FPublicstarttime = APublicstarttime;
    r.FNonepublicstarttime = ANonepublicstarttime;
    r.FPublicendtime = APublicendtime;
    r.FNonepublicendtime = ANonepublicendtime;
    r.FAbsolutestarttime = AAbsolutestarttime;
    r.FMeetingstate = AMeetingstate;
    r.FNum = ANum;
    r.FExpirationdate = AExpirationdate;
    // In the call, ASnapdatetime comes before the committee arguments, while FSnapdatetime is
    // declared after the free texts. Assignment by name keeps this correct.
    r.FSnapdatetime = ASnapdatetime;
    r.FCommitteeName = ACommitteeName;
    r.FCommitteeID = ACommitteeID;
    r.FLocationName = ALocationName;
    // Pointers to the thirty arguments, caption before content for each number, so pair n sits at
    // indices 2n-2 and 2n-1. Nothing is copied until the loop.
    const std::array<const QString*, std::size_t{2} * FreetextCount> freetexts{
        &AFreetext1Caption,  &AFreetext1Content,  &AFreetext2Caption,  &AFreetext2Content,  &AFreetext3Caption,
        &AFreetext3Content,  &AFreetext4Caption,  &AFreetext4Content,  &AFreetext5Caption,  &AFreetext5Content,
        &AFreetext6Caption,  &AFreetext6Content,  &AFreetext7Caption,  &AFreetext7Content,  &AFreetext8Caption,
        &AFreetext8Content,  &AFreetext9Caption,  &AFreetext9Content,  &AFreetext10Caption, &AFreetext10Content,
        &AFreetext11Caption, &AFreetext11Content, &AFreetext12Caption, &AFreetext12Content, &AFreetext13Caption,
        &AFreetext13Content, &AFreetext14Caption, &AFreetext14Content, &AFreetext15Caption, &AFreetext15Content};
    // Example: n = 3 reads indices 4 and 5, that is AFreetext3Caption and AFreetext3Content. It
    // writes them through table entry 2 into FFreetext3Caption and FFreetext3Content.
    for (int n = 1; n <= FreetextCount; ++n) {
        r.FreetextCaption(n) = *freetexts[static_cast<std::size_t>(2 * n - 2)];
        r.FreetextContent(n) = *freetexts[static_cast<std::size_t>(2 * n - 1)];
    }
    r.FLastSync = ALastSync;
    r.FSyncState = ASyncState;
    return r;
}

// Applies the member pointer chosen by FreetextPair to this object. The non-const overloads return
// a writable reference, which Create uses for assignment.
QString& TMeeting::FreetextCaption(int ANumber) { return this->*FreetextPair(ANumber).Caption; }
const QString& TMeeting::FreetextCaption(int ANumber) const { return this->*FreetextPair(ANumber).Caption; }
QString& TMeeting::FreetextContent(int ANumber) { return this->*FreetextPair(ANumber).Content; }
const QString& TMeeting::FreetextContent(int ANumber) const { return this->*FreetextPair(ANumber).Content; }

// Looks up the caption of the stored state through MeetingStateCaption; the record itself holds no
// text.
QString TMeeting::MeetingStateAsText() const { return MeetingStateCaption(FMeetingstate); }

// Same lookup for the sync state, through SyncStateCaption.
QString TMeeting::MeetingSyncStateAsText() const { return SyncStateCaption(FSyncState); }

TAgendaItem TAgendaItem::Create(const QString& AID, const QString& AName, const QString& AClientID,
                                const QString& AMeetingID, const QString& ANumbering, const QString& AConordertype,
                                int ARestricted, const QString& AConorderid, int AConorder_order,
                                const QString& AEditor, int AOrderinmeeting, const QString& ACommitteeName,
                                const QString& ACommitteeID, const QString& AAgendaitemtype, TDateTime AMeetingdate,
                                const QString& AGlobalid, const QString& AInternalFilename, TDateTime ASnapdatetime,
                                TDateTime ALastSync, TSyncState ASyncState) {
    TAgendaItem r;
    r.FID = AID;
    r.FName = AName;
    r.FClientID = AClientID;
    r.FMeetingID = AMeetingID;
    r.FNumbering = ANumbering;
    r.FConordertype = AConordertype;
    // ARestricted is kept as given; any nonzero value makes IsPublic false.
    r.FRestricted = ARestricted;
    r.FConorderid = AConorderid;
    r.FConorder_order = AConorder_order;
    r.FEditor = AEditor;
    r.FOrderinmeeting = AOrderinmeeting;
    r.FCommitteeName = ACommitteeName;
    r.FCommitteeID = ACommitteeID;
    r.FAgendaitemtype = AAgendaitemtype;
    r.FMeetingdate = AMeetingdate;
    r.FGlobalid = AGlobalid;
    r.FInternalFilename = AInternalFilename;
    r.FSnapdatetime = ASnapdatetime;
    r.FLastSync = ALastSync;
    r.FSyncState = ASyncState;
    return r;
}

QString TAgendaItem::VisibilityAsText() const {
    // Example: FRestricted 0 gives "öffentlich"; 1 or -1 gives "nichtöffentlich".
    return IsPublic() ? QStringLiteral("öffentlich") : QStringLiteral("nichtöffentlich");
}

// Short form of the same test, "ö" or "nö", decided by FRestricted alone.
QString TAgendaItem::VisibilityAsShortText() const { return IsPublic() ? QStringLiteral("ö") : QStringLiteral("nö"); }

TWebDocument TWebDocument::Create(const QString& AID, const QString& AName, const QString& AClientID,
                                  TDateTime ADocumentdate, const QString& AFileext, const QString& AInternalFilename,
                                  TDateTime ALastSync, TDateTime ASnapDatetime, const QString& ADescription,
                                  const QString& AFolderID) {
    // AFolderID is copied unchanged, so a value of "-1" stays as given.
    TWebDocument r;
    r.FID = AID;
    r.FName = AName;
    r.FClientID = AClientID;
    r.FDocumentdate = ADocumentdate;
    r.FFileext = AFileext;
    r.FInternalFilename = AInternalFilename;
    r.FLastSync = ALastSync;
    r.FSnapDatetime = ASnapDatetime;
    r.FDescription = ADescription;
    r.FFolderID = AFolderID;
    return r;
}

TWebFolder TWebFolder::Create(const QString& AID, const QString& AName, const QString& AClientID,
                              const QString& AParentID, bool AIsProtected, TDateTime ALastSync) {
    // No ID check; AParentID is stored without any test that the parent exists.
    TWebFolder r;
    r.FID = AID;
    r.FName = AName;
    r.FClientID = AClientID;
    r.FParentID = AParentID;
    r.FIsProtected = AIsProtected;
    r.FLastSync = ALastSync;
    return r;
}

TMeetingDocument TMeetingDocument::Create(const QString& AID, const QString& AName, const QString& AClientID,
                                          const QString& AMeetingID, int AIsprotected, const QString& AFileext,
                                          const QString& AInternalFilename, TDateTime ASnapdatetime,
                                          TDateTime ALastSync, TSyncState ASyncState) {
    TMeetingDocument r;
    r.FID = AID;
    r.FName = AName;
    r.FClientID = AClientID;
    r.FMeetingID = AMeetingID;
    // AIsprotected is an int flag and is copied unchanged, not reduced to 0 or 1.
    r.FIsprotected = AIsprotected;
    r.FFileext = AFileext;
    r.FInternalFilename = AInternalFilename;
    r.FSnapdatetime = ASnapdatetime;
    r.FLastSync = ALastSync;
    r.FSyncState = ASyncState;
    return r;
}

TAgendaItemDocument TAgendaItemDocument::Create(const QString& AID, const QString& AName, const QString& AClientID,
                                                const QString& AMeetingID, const QString& AAgendaitemid,
                                                TDateTime ADocumentdate, const QString& AFileext,
                                                const QString& AInternalFilename, int AOrder, TDateTime ASnapdatetime,
                                                TDateTime ALastSync, TSyncState ASyncState) {
    TAgendaItemDocument r;
    r.FID = AID;
    r.FName = AName;
    r.FClientID = AClientID;
    r.FMeetingID = AMeetingID;
    r.FAgendaitemid = AAgendaitemid;
    r.FDocumentdate = ADocumentdate;
    r.FFileext = AFileext;
    r.FInternalFilename = AInternalFilename;
    // AOrder arrives between the file name and the snapshot time and goes into FOrder.
    r.FOrder = AOrder;
    r.FSnapdatetime = ASnapdatetime;
    r.FLastSync = ALastSync;
    r.FSyncState = ASyncState;
    return r;
}

TUnreadItem TUnreadItem::Create(const QString& AID, TObjectType AObjectType, const QString& AName,
                                const QString& AClientID, const QString& AOp, TDateTime AOpDateTime, bool AIsRead) {
    // No ID check; AOp and AOpDateTime are copied as given.
    TUnreadItem r;
    r.FID = AID;
    r.FObjectType = AObjectType;
    r.FName = AName;
    r.FClientID = AClientID;
    r.FOp = AOp;
    r.FOpDateTime = AOpDateTime;
    r.FIsRead = AIsRead;
    return r;
}

TNote TNote::Create(const QString& AID, const QString& AName, const QString& AObjectID, TObjectType AObjectType,
                    const QString& AClientID, TDateTime ACreationDateTime, TDateTime ALastChangeDateTime,
                    const QString& ANote, bool AIsDeleted) {
    // The check runs before the record exists, so a failing call builds nothing.
    AssertID(AID, "TNote");
    TNote r;
    r.FID = AID;
    r.FName = AName;
    r.FObjectID = AObjectID;
    r.FObjectType = AObjectType;
    r.FClientID = AClientID;
    r.FCreationDateTime = ACreationDateTime;
    r.FLastChangeDateTime = ALastChangeDateTime;
    r.FNote = ANote;
    r.FIsDeleted = AIsDeleted;
    return r;
}

// The stamp is set even when the new name equals the old one; nothing compares the values.
void TNote::SetName(const QString& AName) {
    FName = AName;
    FLastChangeDateTime = TDateTime::Now();
}

// Same rule as SetName: any call moves FLastChangeDateTime to the current time.
void TNote::SetNote(const QString& ANote) {
    FNote = ANote;
    FLastChangeDateTime = TDateTime::Now();
}

TUserFolder TUserFolder::Create(const QString& AID, const QString& AName, const QString& AObjectID,
                                TObjectType AObjectType, TDateTime ACreationDateTime, TDateTime ALastChangeDateTime,
                                bool AIsDeleted) {
    // An empty AID fails before any field is copied.
    AssertID(AID, "TUserFolder");
    TUserFolder r;
    r.FID = AID;
    r.FName = AName;
    r.FObjectID = AObjectID;
    r.FObjectType = AObjectType;
    r.FCreationDateTime = ACreationDateTime;
    r.FLastChangeDateTime = ALastChangeDateTime;
    r.FIsDeleted = AIsDeleted;
    return r;
}

// Renaming a folder always refreshes its change time, even when the name is the same.
void TUserFolder::SetName(const QString& AName) {
    FName = AName;
    FLastChangeDateTime = TDateTime::Now();
}

TUserDocument TUserDocument::Create(const QString& AID, const QString& AName, const QString& AFileext,
                                    const QString& AInternalFilename, TDateTime ACreationDateTime,
                                    TDateTime ALastChangeDateTime, TDateTime AExpirationDate, bool AIsDeleted,
                                    const QString& ADescription) {
    // Callers pass expiry date, deletion flag, then description. The fields are declared as flag,
    // description, then expiry, and each one is assigned by name.
    AssertID(AID, "TUserDocument");
    TUserDocument r;
    r.FID = AID;
    r.FName = AName;
    r.FFileext = AFileext;
    r.FInternalFilename = AInternalFilename;
    // ACreationDateTime goes into FCreationDatetime, which is spelled with a lower-case t in this
    // record.
    r.FCreationDatetime = ACreationDateTime;
    r.FLastChangeDateTime = ALastChangeDateTime;
    r.FExpirationDate = AExpirationDate;
    r.FIsDeleted = AIsDeleted;
    r.FDescription = ADescription;
    return r;
}

// Same stamping rule as the other SetName methods.
void TUserDocument::SetName(const QString& AName) {
    FName = AName;
    FLastChangeDateTime = TDateTime::Now();
}

TUserFolderUserDocument TUserFolderUserDocument::Create(const QString& AFolderID, const QString& ADocumentID,
                                                        TDateTime ALastChangeDateTime, bool AIsDeleted) {
    // No ID assertion; either ID may be empty here.
    TUserFolderUserDocument r;
    r.FFolderID = AFolderID;
    r.FDocumentID = ADocumentID;
    r.FLastChangeDateTime = ALastChangeDateTime;
    r.FIsDeleted = AIsDeleted;
    return r;
}

TUserDocumentLink TUserDocumentLink::Create(const QString& ADocumentID, const QString& AObjectID,
                                            TObjectType AObjectType, TDateTime ALastChangeDateTime, bool AIsDeleted) {
    // No ID assertion; the three key fields are copied unchanged.
    TUserDocumentLink r;
    r.FDocumentID = ADocumentID;
    r.FObjectID = AObjectID;
    r.FObjectType = AObjectType;
    r.FLastChangeDateTime = ALastChangeDateTime;
    r.FIsDeleted = AIsDeleted;
    return r;
}

TPDFVersion TPDFVersion::Create(const QString& AID, const QString& AObjectID, TObjectType AObjectType,
                                const QString& AInternalFilename, TDateTime ACreationDateTime,
                                TDateTime ALastChangeDateTime, bool AIsDeleted, const QString& AFileExtension) {
    // Asserted like the other user-created records.
    AssertID(AID, "TPDFVersion");
    TPDFVersion r;
    r.FID = AID;
    r.FObjectID = AObjectID;
    r.FObjectType = AObjectType;
    r.FInternalFilename = AInternalFilename;
    r.FCreationDateTime = ACreationDateTime;
    r.FLastChangeDateTime = ALastChangeDateTime;
    r.FIsDeleted = AIsDeleted;
    // AFileExtension is copied as given; this function does not set ".pdf" itself.
    r.FFileExtension = AFileExtension;
    return r;
}

TFunction TFunction::Create(const QString& AID, const QString& AName, const QString& AClientID,
                            const QString& APrintOrder, const QString& AMaleName, const QString& AFemaleName) {
    TFunction r;
    r.FID = AID;
    r.FName = AName;
    r.FClientID = AClientID;
    r.FPrintOrder = APrintOrder;
    r.FMaleName = AMaleName;
    r.FFemaleName = AFemaleName;
    return r;
}

TPerson TPerson::Create(const QString& AID, const QString& ADisplayName, const QString& AForename,
                        const QString& ASurname, const QString& ATitle, const QString& ASalutationType,
                        const QString& ASalutationTypePostalAddress, const QString& ACity, const QString& AStreet,
                        const QString& AZip, const QString& AEmail1, const QString& AEmail2, const QString& AFax1,
                        const QString& AFax2, const QString& AMobile1, const QString& AMobile2, const QString& APhone1,
                        const QString& APhone2) {
    // Arguments arrive as ID, display name, names, title, salutations, address, then contact
    // fields. The fields are declared in another order, so every field is assigned by name.
    TPerson r;
    r.FID = AID;
    r.FDisplayName = ADisplayName;
    r.FForename = AForename;
    r.FSurname = ASurname;
    r.FTitle = ATitle;
    r.FSalutationType = ASalutationType;
    r.FSalutationTypePostalAddress = ASalutationTypePostalAddress;
    r.FCity = ACity;
    r.FStreet = AStreet;
    r.FZip = AZip;
    r.FEmail1 = AEmail1;
    r.FEmail2 = AEmail2;
    r.FFax1 = AFax1;
    r.FFax2 = AFax2;
    r.FMobile1 = AMobile1;
    r.FMobile2 = AMobile2;
    r.FPhone1 = APhone1;
    r.FPhone2 = APhone2;
    return r;
}

TPersonFunctionLink TPersonFunctionLink::Create(const QString& APersonID, const QString& AFunctionID) {
    // Aggregate initialisation fills the fields in declaration order, so APersonID goes to
    // FPersonID and AFunctionID to FFunctionID.
    return TPersonFunctionLink{APersonID, AFunctionID};
}

TPersonPartyLink TPersonPartyLink::Create(const QString& APersonID, const QString& APartyID) {
    // Same rule: the braced order must match the struct's field order.
    return TPersonPartyLink{APersonID, APartyID};
}

TPersonCommitteeLink TPersonCommitteeLink::Create(const QString& APersonID, const QString& ACommitteeID,
                                                  const QString& AFunctionID, const QString& APartyID) {
    // The braced order is person, committee, function, party, matching the declarations.
    // Reordering the struct's fields would silently swap these values.
    return TPersonCommitteeLink{APersonID, ACommitteeID, AFunctionID, APartyID};
}
