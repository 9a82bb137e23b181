#pragma once
// In-memory records of everything the local store holds. Every record is a plain value type: copied on
// assignment, owning its texts, identified only by its ID fields. `Create` sets the fields in the
// documented argument order (which for some records differs from the field order); all other fields start
// empty, 0, false or ordinal 0. Lists of records are QList values (TMeetingList etc.) in producer order.
// Thread: values, no shared state; any thread. Errors: only the ID assertions named below.

#include "uConsts.h"
#include "uDateTime.h"

#include <QList>
#include <QString>

struct TInstance {
    QString FID; // decimal instance number
    QString FName;
    QString FRISURL;
    QString FRISUsername;
    QString FRISPassword;
    bool FAccessDenied = false; // run-time only: the server session expired
    bool FSyncEnabled = false;

    static TInstance Create(const QString& AID, const QString& AName, const QString& ARISURL,
                            const QString& ARISUsername, const QString& ARISPassword, bool ASyncEnabled);
};

struct TClient {
    QString FID;
    QString FName;

    static TClient Create(const QString& AID, const QString& AName);
};

struct TMeeting {
    static constexpr int FreetextCount = 15;

    QString FID;
    QString FName;
    QString FClientID;
    TDateTime FMeetingDate;
    int FPublicPart = 0;
    int FNonepublicPart = 0;
    TDateTime FPublicstarttime;
    TDateTime FNonepublicstarttime;
    TDateTime FPublicendtime;
    TDateTime FNonepublicendtime;
    TDateTime FAbsolutestarttime;
    TMeetingState FMeetingstate{};
    QString FNum;
    TDateTime FExpirationdate;
    QString FCommitteeName;
    QString FCommitteeID;
    QString FLocationName;
    QString FFreetext1Caption, FFreetext1Content;
    QString FFreetext2Caption, FFreetext2Content;
    QString FFreetext3Caption, FFreetext3Content;
    QString FFreetext4Caption, FFreetext4Content;
    QString FFreetext5Caption, FFreetext5Content;
    QString FFreetext6Caption, FFreetext6Content;
    QString FFreetext7Caption, FFreetext7Content;
    QString FFreetext8Caption, FFreetext8Content;
    QString FFreetext9Caption, FFreetext9Content;
    QString FFreetext10Caption, FFreetext10Content;
    QString FFreetext11Caption, FFreetext11Content;
    QString FFreetext12Caption, FFreetext12Content;
    QString FFreetext13Caption, FFreetext13Content;
    QString FFreetext14Caption, FFreetext14Content;
    QString FFreetext15Caption, FFreetext15Content;
    TDateTime FSnapdatetime;
    TDateTime FLastSync;
    TSyncState FSyncState{};

    static TMeeting
    Create(const QString& AID, const QString& AName, const QString& AClientID, TDateTime AMeetingdate, int APublicpart,
           int ANonepublicpart, TDateTime APublicstarttime, TDateTime ANonepublicstarttime, TDateTime APublicendtime,
           TDateTime ANonepublicendtime, TDateTime AAbsolutestarttime, TMeetingState AMeetingstate, const QString& ANum,
           TDateTime AExpirationdate, TDateTime ASnapdatetime, const QString& ACommitteeName,
           const QString& ACommitteeID, const QString& ALocationName, const QString& AFreetext1Caption,
           const QString& AFreetext1Content, const QString& AFreetext2Caption, const QString& AFreetext2Content,
           const QString& AFreetext3Caption, const QString& AFreetext3Content, const QString& AFreetext4Caption,
           const QString& AFreetext4Content, const QString& AFreetext5Caption, const QString& AFreetext5Content,
           const QString& AFreetext6Caption, const QString& AFreetext6Content, const QString& AFreetext7Caption,
           const QString& AFreetext7Content, const QString& AFreetext8Caption, const QString& AFreetext8Content,
           const QString& AFreetext9Caption, const QString& AFreetext9Content, const QString& AFreetext10Caption,
           const QString& AFreetext10Content, const QString& AFreetext11Caption, const QString& AFreetext11Content,
           const QString& AFreetext12Caption, const QString& AFreetext12Content, const QString& AFreetext13Caption,
           const QString& AFreetext13Content, const QString& AFreetext14Caption, const QString& AFreetext14Content,
           const QString& AFreetext15Caption, const QString& AFreetext15Content, TDateTime ALastSync,
           TSyncState ASyncState);

    // Free-text pair ANumber (1..15), for code that maps the pairs to numbered columns or JSON members.
    // An ANumber out of range raises EAssertionFailed.
    QString& FreetextCaption(int ANumber);
    const QString& FreetextCaption(int ANumber) const;
    QString& FreetextContent(int ANumber);
    const QString& FreetextContent(int ANumber) const;

    QString MeetingStateAsText() const;     // MeetingStateCaptions entry of FMeetingstate
    QString MeetingSyncStateAsText() const; // SyncStateCaptions entry of FSyncState
};

struct TAgendaItem {
    QString FID;
    QString FName;
    QString FClientID;
    QString FMeetingID;
    QString FNumbering; // dot-separated numeric parts: 3, 3.1, 10.2.1
    QString FConordertype;
    int FRestricted = 0; // 0 = public, any other value = non-public
    QString FConorderid;
    int FConorder_order = 0;
    QString FEditor;
    int FOrderinmeeting = 0;
    QString FCommitteeName;
    QString FCommitteeID;
    QString FAgendaitemtype;
    TDateTime FMeetingdate;
    QString FGlobalid;
    QString FInternalFilename; // relative content path, or a download status marker ("404", "498")
    TDateTime FSnapdatetime;
    TDateTime FLastSync;
    TSyncState FSyncState{};

    static TAgendaItem Create(const QString& AID, const QString& AName, const QString& AClientID,
                              const QString& AMeetingID, const QString& ANumbering, const QString& AConordertype,
                              int ARestricted, const QString& AConorderid, int AConorder_order, const QString& AEditor,
                              int AOrderinmeeting, const QString& ACommitteeName, const QString& ACommitteeID,
                              const QString& AAgendaitemtype, TDateTime AMeetingdate, const QString& AGlobalid,
                              const QString& AInternalFilename, TDateTime ASnapdatetime, TDateTime ALastSync,
                              TSyncState ASyncState);

    bool IsPublic() const { return FRestricted == 0; }
    QString VisibilityAsText() const;      // "öffentlich" / "nichtöffentlich"
    QString VisibilityAsShortText() const; // "ö" / "nö"
};

struct TWebDocument {
    QString FID;
    QString FName;
    QString FClientID;
    TDateTime FDocumentdate;
    QString FFileext; // with the leading dot
    QString FInternalFilename;
    TDateTime FLastSync;
    TDateTime FSnapDatetime;
    QString FDescription;
    QString FFolderID; // "-1": in no folder

    static TWebDocument Create(const QString& AID, const QString& AName, const QString& AClientID,
                               TDateTime ADocumentdate, const QString& AFileext, const QString& AInternalFilename,
                               TDateTime ALastSync, TDateTime ASnapDatetime, const QString& ADescription,
                               const QString& AFolderID);
};

struct TWebFolder {
    QString FID;
    QString FName;
    QString FClientID;
    QString FParentID;
    bool FIsProtected = false;
    TDateTime FLastSync;

    static TWebFolder Create(const QString& AID, const QString& AName, const QString& AClientID,
                             const QString& AParentID, bool AIsProtected, TDateTime ALastSync);
};

struct TMeetingDocument {
    QString FID;
    QString FName;
    QString FClientID;
    QString FMeetingID;
    int FIsprotected = 0; // 0 = public
    QString FFileext;
    QString FInternalFilename;
    TDateTime FSnapdatetime;
    TDateTime FLastSync;
    TSyncState FSyncState{};

    static TMeetingDocument Create(const QString& AID, const QString& AName, const QString& AClientID,
                                   const QString& AMeetingID, int AIsprotected, const QString& AFileext,
                                   const QString& AInternalFilename, TDateTime ASnapdatetime, TDateTime ALastSync,
                                   TSyncState ASyncState);
};

struct TAgendaItemDocument {
    QString FID;
    QString FName;
    QString FClientID;
    QString FMeetingID;
    QString FAgendaitemid;
    TDateTime FDocumentdate;
    QString FFileext;
    QString FInternalFilename;
    int FOrder = 0; // column order_
    TDateTime FSnapdatetime;
    TDateTime FLastSync;
    TSyncState FSyncState{};

    static TAgendaItemDocument Create(const QString& AID, const QString& AName, const QString& AClientID,
                                      const QString& AMeetingID, const QString& AAgendaitemid, TDateTime ADocumentdate,
                                      const QString& AFileext, const QString& AInternalFilename, int AOrder,
                                      TDateTime ASnapdatetime, TDateTime ALastSync, TSyncState ASyncState);
};

// Identified by (FID, FObjectType).
struct TUnreadItem {
    QString FID;
    TObjectType FObjectType{};
    QString FName;
    QString FClientID;
    QString FOp;
    TDateTime FOpDateTime;
    bool FIsRead = false; // column read

    static TUnreadItem Create(const QString& AID, TObjectType AObjectType, const QString& AName,
                              const QString& AClientID, const QString& AOp, TDateTime AOpDateTime, bool AIsRead);
};

struct TNote {
    QString FID;
    QString FName;
    QString FObjectID;
    TObjectType FObjectType{};
    QString FClientID;
    TDateTime FCreationDateTime;
    TDateTime FLastChangeDateTime;
    QString FNote;
    bool FIsDeleted = false;

    // An empty AID raises EAssertionFailed.
    static TNote Create(const QString& AID, const QString& AName, const QString& AObjectID, TObjectType AObjectType,
                        const QString& AClientID, TDateTime ACreationDateTime, TDateTime ALastChangeDateTime,
                        const QString& ANote, bool AIsDeleted);

    // Edits by the user: they also stamp FLastChangeDateTime with the current local time.
    void SetName(const QString& AName);
    void SetNote(const QString& ANote);
};

// A personal folder ("Kategorie"); FObjectType otPostbox marks the postbox, otNONE with FObjectID "-1"
// an ordinary folder.
struct TUserFolder {
    QString FID;
    QString FName;
    TDateTime FCreationDateTime;
    TDateTime FLastChangeDateTime;
    bool FIsDeleted = false;
    QString FObjectID;
    TObjectType FObjectType{};

    // An empty AID raises EAssertionFailed.
    static TUserFolder Create(const QString& AID, const QString& AName, const QString& AObjectID,
                              TObjectType AObjectType, TDateTime ACreationDateTime, TDateTime ALastChangeDateTime,
                              bool AIsDeleted);

    void SetName(const QString& AName); // also stamps FLastChangeDateTime
};

struct TUserDocument {
    QString FID;
    QString FName;
    QString FFileext;
    QString FInternalFilename;
    TDateTime FCreationDatetime; // column creationdatetime
    TDateTime FLastChangeDateTime;
    bool FIsDeleted = false;
    QString FDescription;
    TDateTime FExpirationDate;

    // Mind the order: the expiry date comes before the deletion flag, the description last.
    // An empty AID raises EAssertionFailed.
    static TUserDocument Create(const QString& AID, const QString& AName, const QString& AFileext,
                                const QString& AInternalFilename, TDateTime ACreationDateTime,
                                TDateTime ALastChangeDateTime, TDateTime AExpirationDate, bool AIsDeleted,
                                const QString& ADescription);

    void SetName(const QString& AName); // also stamps FLastChangeDateTime
};

// Membership of a personal document in a personal folder; identified by (FFolderID, FDocumentID).
struct TUserFolderUserDocument {
    QString FFolderID;
    QString FDocumentID;
    TDateTime FLastChangeDateTime;
    bool FIsDeleted = false;

    static TUserFolderUserDocument Create(const QString& AFolderID, const QString& ADocumentID,
                                          TDateTime ALastChangeDateTime, bool AIsDeleted);
};

// Link of a personal document to an object; identified by (FDocumentID, FObjectID, FObjectType).
struct TUserDocumentLink {
    QString FDocumentID;
    QString FObjectID;
    TObjectType FObjectType{};
    TDateTime FLastChangeDateTime;
    bool FIsDeleted = false;

    static TUserDocumentLink Create(const QString& ADocumentID, const QString& AObjectID, TObjectType AObjectType,
                                    TDateTime ALastChangeDateTime, bool AIsDeleted);
};

// An annotated version of an object's PDF; FID "-1" is the pseudo-version for the downloaded content.
struct TPDFVersion {
    QString FID;
    QString FObjectID;
    TObjectType FObjectType{};
    QString FInternalFilename;
    TDateTime FCreationDateTime;
    TDateTime FLastChangeDateTime; // versions are ordered by it
    bool FIsDeleted = false;
    QString FFileExtension; // not stored; ".pdf" for every version read from the database

    // An empty AID raises EAssertionFailed.
    static TPDFVersion Create(const QString& AID, const QString& AObjectID, TObjectType AObjectType,
                              const QString& AInternalFilename, TDateTime ACreationDateTime,
                              TDateTime ALastChangeDateTime, bool AIsDeleted, const QString& AFileExtension);
};

// Committees and parties share one layout; the tag type keeps them apart.
template <typename TRecord> struct TChairedGroup {
    QString FID;
    QString FName;
    QString FClientID;
    QString FPrintOrder;
    QString FChairmanID; // person IDs, empty when vacant
    QString FChairmanDeputy1ID;
    QString FChairmanDeputy2ID;
    QString FChairmanDeputy3ID;

    static TRecord Create(const QString& AID, const QString& AName, const QString& AClientID,
                          const QString& APrintOrder, const QString& AChairmanID, const QString& AChairmanDeputy1ID,
                          const QString& AChairmanDeputy2ID, const QString& AChairmanDeputy3ID) {
        TRecord r;
        r.FID = AID;
        r.FName = AName;
        r.FClientID = AClientID;
        r.FPrintOrder = APrintOrder;
        r.FChairmanID = AChairmanID;
        r.FChairmanDeputy1ID = AChairmanDeputy1ID;
        r.FChairmanDeputy2ID = AChairmanDeputy2ID;
        r.FChairmanDeputy3ID = AChairmanDeputy3ID;
        return r;
    }
    // Every field equal, texts compared exactly (case-sensitive).
    bool Equals(const TRecord& AObj) const { return *this == AObj; }
    friend bool operator==(const TChairedGroup&, const TChairedGroup&) = default;
};

struct TCommittee : TChairedGroup<TCommittee> {};
struct TParty : TChairedGroup<TParty> {};

struct TFunction {
    QString FID;
    QString FName;
    QString FClientID;
    QString FPrintOrder;
    QString FMaleName;
    QString FFemaleName;

    static TFunction Create(const QString& AID, const QString& AName, const QString& AClientID,
                            const QString& APrintOrder, const QString& AMaleName, const QString& AFemaleName);
    bool Equals(const TFunction& AObj) const { return *this == AObj; }
    friend bool operator==(const TFunction&, const TFunction&) = default;
};

struct TPerson {
    QString FID;
    QString FForename;
    QString FSurname;
    QString FCity;
    QString FStreet;
    QString FZip;
    QString FEmail1;
    QString FEmail2;
    QString FFax1;
    QString FFax2;
    QString FMobile1;
    QString FMobile2;
    QString FPhone1;
    QString FPhone2;
    QString FTitle;
    QString FDisplayName;
    QString FSalutationType;
    QString FSalutationTypePostalAddress;

    // Mind the order: it differs from the field order.
    static TPerson Create(const QString& AID, const QString& ADisplayName, const QString& AForename,
                          const QString& ASurname, const QString& ATitle, const QString& ASalutationType,
                          const QString& ASalutationTypePostalAddress, const QString& ACity, const QString& AStreet,
                          const QString& AZip, const QString& AEmail1, const QString& AEmail2, const QString& AFax1,
                          const QString& AFax2, const QString& AMobile1, const QString& AMobile2,
                          const QString& APhone1, const QString& APhone2);
    bool Equals(const TPerson& AObj) const { return *this == AObj; }
    friend bool operator==(const TPerson&, const TPerson&) = default;
};

struct TPersonFunctionLink {
    QString FPersonID;
    QString FFunctionID;

    static TPersonFunctionLink Create(const QString& APersonID, const QString& AFunctionID);
    bool Equals(const TPersonFunctionLink& AObj) const { return *this == AObj; }
    friend bool operator==(const TPersonFunctionLink&, const TPersonFunctionLink&) = default;
};

struct TPersonPartyLink {
    QString FPersonID;
    QString FPartyID;

    static TPersonPartyLink Create(const QString& APersonID, const QString& APartyID);
    bool Equals(const TPersonPartyLink& AObj) const { return *this == AObj; }
    friend bool operator==(const TPersonPartyLink&, const TPersonPartyLink&) = default;
};

// The function and party a person holds within a committee; empty when none.
struct TPersonCommitteeLink {
    QString FPersonID;
    QString FCommitteeID;
    QString FFunctionID;
    QString FPartyID;

    static TPersonCommitteeLink Create(const QString& APersonID, const QString& ACommitteeID,
                                       const QString& AFunctionID, const QString& APartyID);
    bool Equals(const TPersonCommitteeLink& AObj) const { return *this == AObj; }
    friend bool operator==(const TPersonCommitteeLink&, const TPersonCommitteeLink&) = default;
};

using TInstanceList = QList<TInstance>;
using TClientList = QList<TClient>;
using TMeetingList = QList<TMeeting>;
using TAgendaItemList = QList<TAgendaItem>;
using TWebDocumentList = QList<TWebDocument>;
using TWebFolderList = QList<TWebFolder>;
using TMeetingDocumentList = QList<TMeetingDocument>;
using TAgendaItemDocumentList = QList<TAgendaItemDocument>;
using TUnreadItemList = QList<TUnreadItem>;
using TNoteList = QList<TNote>;
using TUserFolderList = QList<TUserFolder>;
using TUserDocumentList = QList<TUserDocument>;
using TUserFolderUserDocumentList = QList<TUserFolderUserDocument>;
using TUserDocumentLinkList = QList<TUserDocumentLink>;
using TPDFVersionList = QList<TPDFVersion>;
using TCommitteeList = QList<TCommittee>;
using TFunctionList = QList<TFunction>;
using TPartyList = QList<TParty>;
using TPersonList = QList<TPerson>;
using TPersonFunctionLinkList = QList<TPersonFunctionLink>;
using TPersonPartyLinkList = QList<TPersonPartyLink>;
using TPersonCommitteeLinkList = QList<TPersonCommitteeLink>;

// Heap wrappers that attach one record (a copy) to a user-interface element. The owner of that element
// deletes the wrapper; main thread.
class TDataObject {
public:
    virtual ~TDataObject() = default;
};

template <typename TRecord> class TRecordDataObject : public TDataObject {
public:
    explicit TRecordDataObject(const TRecord& AData) : FData(AData) {}
    TRecord FData;
};

using TAgendaItemDocumentObject = TRecordDataObject<TAgendaItemDocument>;
using TMeetingDocumentObject = TRecordDataObject<TMeetingDocument>;
using TUserDocumentObject = TRecordDataObject<TUserDocument>;
using TUserDocumentLinkObject = TRecordDataObject<TUserDocumentLink>;
