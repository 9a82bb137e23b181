// The user's own data of an instance: notes, personal folders and documents, memberships, links, PDF
// versions and unread markers. Deletions are soft (isdeleted 1 with a new last-change time) so that the
// two-way synchronisation can carry them to the server.
#include "uDatabase.h"
#include "uDatabaseHelpers.h"

#include <QMutexLocker>

#include <algorithm>

using namespace DatabaseHelpers;

namespace {
// " where isdeleted = :isdeleted" / " and isdeleted = :isdeleted" with 0 when AOnlyNoneDeleted.
QString NotDeleted(bool AOnlyNoneDeleted, bool AContinuing, TSQLParams& AParams,
                   const QString& AName = QStringLiteral("isdeleted")) {
    if (!AOnlyNoneDeleted)
        return QString();
    AParams << 0;
    return (AContinuing ? QStringLiteral(" and isdeleted = :") : QStringLiteral(" where isdeleted = :")) + AName;
}
} // namespace

void TDBData::MarkDeleted(const QString& ATable, const QString& AColumn, const QString& AID,
                          TDateTime ALastChangeDateTime) {
    ExecuteSQL(QStringLiteral("update %1 set isdeleted = :isdeleted, lastchangedatetime = :lastchangedt where %2 = :id")
                   .arg(ATable, AColumn),
               {1, DateParam(ALastChangeDateTime), AID});
}

// ---- notes --------------------------------------------------------------------------------------

TNote TDBData::GetNoteById(const QString& AID) {
    TNoteList list;
    ReadNotes(list, QStringLiteral("where id = :id"), QString(), {AID});
    return SingleRow(list, TObjectType::otNote, AID);
}

void TDBData::GetNoteList(TNoteList& AList, const QString& AClientID, bool AOnlyNoneDeleted) {
    AList.clear();
    TSQLParams params;
    QString condition = ClientCondition(AClientID, false, params);
    condition += NotDeleted(AOnlyNoneDeleted, !condition.isEmpty(), params);
    ReadNotes(AList, condition, QStringLiteral("order by objecttype, objectid, creationdatetime"), params);
}

void TDBData::GetNoteListByObject(TNoteList& AList, const QString& AObjectID, TObjectType AObjectType) {
    AList.clear();
    ReadNotes(AList,
              QStringLiteral("where objectid = :objectid and objecttype = :objecttype and isdeleted = :isdeleted"),
              QStringLiteral("order by objecttype, objectid, creationdatetime"), {AObjectID, int(AObjectType), 0});
}

void TDBData::SaveNote(const TNote& ANote) {
    TAVOLIND_ASSERT(!ANote.FID.isEmpty(), QStringLiteral("SaveNote: leere ID"));
    // The words first: a stop between the two leaves no stored note whose words never reach the index (the
    // next sync finds the note unchanged and would not write them again). Words of a note not stored yet
    // find nothing, as the search counts stored rows only.
    WriteObjectWordFile(ANote.FID, TObjectType::otNote, ANote.FNote);
    // The old row and the new one in one transaction: a stop between them must not lose the note.
    RunInTransaction([&] {
        ExecuteSQL(QStringLiteral("delete from note where id = :id"), {ANote.FID});
        ExecuteSQL(QStringLiteral("insert into note(id, name, objectid, objecttype, clientid, creationdatetime, "
                                  "lastchangedatetime, note, isdeleted) values(:id, :name, :objectid, :objecttype, "
                                  ":clientid, :creationdatetime, :lastchangedatetime, :note, :isdeleted)"),
                   {ANote.FID, EncryptValue(ANote.FName), ANote.FObjectID, int(ANote.FObjectType), ANote.FClientID,
                    DateParam(ANote.FCreationDateTime), DateParam(ANote.FLastChangeDateTime), EncryptValue(ANote.FNote),
                    ANote.FIsDeleted ? 1 : 0});
    });
}

void TDBData::DeleteNote(const QString& AID) {
    DeleteWordObjectMapping(AID, TObjectType::otNote);
    ExecuteSQL(QStringLiteral("update note set isdeleted = :isdeleted, note = :note where id = :id"),
               {1, EncryptValue(QString()), AID});
}

// ---- personal folders ---------------------------------------------------------------------------

TUserFolder TDBData::GetUserFolderById(const QString& AID) {
    TUserFolderList list;
    ReadUserFolders(list, QStringLiteral("where id = :id"), QString(), {AID});
    return SingleRow(list, TObjectType::otUserFolder, AID);
}

void TDBData::GetUserFolderList(TUserFolderList& AList, bool AOnlyNoneDeleted) {
    AList.clear();
    TSQLParams params;
    ReadUserFolders(AList, NotDeleted(AOnlyNoneDeleted, false, params), QString(), params);
}

void TDBData::GetUserFolderByObject(TUserFolderList& AList, const QString& AObjectID, TObjectType AObjectType,
                                    bool AOnlyNoneDeleted) {
    AList.clear();
    TSQLParams params{AObjectID, int(AObjectType)};
    const QString condition = QStringLiteral("where objectid = :objectid and objecttype = :objecttype ") +
                              NotDeleted(AOnlyNoneDeleted, true, params);
    ReadUserFolders(AList, condition, QString(), params);
}

void TDBData::GetUserFolderListByUserDocumentID(TUserFolderList& AList, const QString& AUserDocumentID,
                                                bool AOnlyNoneDeleted) {
    AList.clear();
    TSQLParams params{AUserDocumentID};
    const QString condition =
        QStringLiteral("where id in (select folderid from userfolderuserdocument where documentid = :documentid %1)")
            .arg(NotDeleted(AOnlyNoneDeleted, true, params));
    ReadUserFolders(AList, condition, QString(), params);
}

void TDBData::SaveUserFolder(const TUserFolder& AFolder) {
    ExecuteSQL(QStringLiteral("delete from userfolder where id = :id"), {AFolder.FID});
    ExecuteSQL(QStringLiteral("insert into userfolder(id, name, objectid, objecttype, creationdatetime, "
                              "lastchangedatetime, isdeleted) values(:id, :name, :objectid, :objecttype, "
                              ":creationdatetime, :lastchangedatetime, :isdeleted)"),
               {AFolder.FID, EncryptValue(AFolder.FName), AFolder.FObjectID, int(AFolder.FObjectType),
                DateParam(AFolder.FCreationDateTime), DateParam(AFolder.FLastChangeDateTime),
                AFolder.FIsDeleted ? 1 : 0});
}

void TDBData::DeleteUserFolder(const QString& AID, TDateTime ALastChangeDateTime) {
    MarkDeleted(QStringLiteral("userfolderuserdocument"), QStringLiteral("folderid"), AID, ALastChangeDateTime);
    MarkDeleted(QStringLiteral("userfolder"), QStringLiteral("id"), AID, ALastChangeDateTime);
    DeleteWordObjectMapping(AID, TObjectType::otUserFolder);
}

void TDBData::DeleteAndCleanupPostboxFolder(const QString& AID) {
    QMutexLocker lock(&FCritSectionSQL);
    const int postbox = int(TObjectType::otPostbox);
    // The memberships move to the newest other postbox folder; moving them to the folder being removed
    // would leave them pointing at nothing.
    QString target;
    Query(QStringLiteral("select id from userfolder where objecttype = :otype and id <> :folderid "
                         "order by lastchangedatetime desc limit 1"),
          {postbox, AID}, [&](const TSQLiteRow& r) { target = r.Text(0); });
    if (target.isNull())
        MarkDeleted(QStringLiteral("userfolderuserdocument"), QStringLiteral("folderid"), AID, TDateTime::Now());
    else
        ExecuteSQL(QStringLiteral("update userfolderuserdocument set folderid = :target where folderid = :folderid"),
                   {target, AID});
    ExecuteSQL(QStringLiteral("delete from userfolder where id = :folderid and objecttype = :otype"), {AID, postbox});
    DeleteWordObjectMapping(AID, TObjectType::otUserFolder);
}

// ---- personal documents -------------------------------------------------------------------------

TUserDocument TDBData::GetUserDocumentById(const QString& AID) {
    TUserDocumentList list;
    ReadUserDocuments(list, QStringLiteral("where id = :id"), QString(), {AID});
    return SingleRow(list, TObjectType::otUserDocument, AID);
}

void TDBData::GetUserDocumentList(TUserDocumentList& AList, bool AOnlyNoneDeleted) {
    AList.clear();
    TSQLParams params;
    ReadUserDocuments(AList, NotDeleted(AOnlyNoneDeleted, false, params), QString(), params);
}

void TDBData::GetUserDocumentListByUserFolderID(TUserDocumentList& AList, const QString& AUserFolderID,
                                                TObjectType AObjectType, bool AOnlyNoneDeleted) {
    AList.clear();
    TSQLParams params{AUserFolderID};
    const QString membership = NotDeleted(AOnlyNoneDeleted, true, params, QStringLiteral("memberdeleted"));
    const QString document = NotDeleted(AOnlyNoneDeleted, true, params);
    const QString condition =
        QStringLiteral("where id in (select documentid from userfolderuserdocument where folderid = :folderid %1) %2")
            .arg(membership, document);
    ReadUserDocuments(
        AList, condition,
        AObjectType == TObjectType::otPostbox ? QStringLiteral("order by lastchangedatetime desc") : QString(), params);
}

void TDBData::GetUserDocumentListByObject(TUserDocumentList& AList, const QString& AObjectID, TObjectType AObjectType,
                                          bool AOnlyNoneDeleted) {
    AList.clear();
    TSQLParams params;
    QString links;
    if (AObjectID == QLatin1String("-1")) {
        links = QStringLiteral(" where (objecttype = :objecttype)");
        params << int(AObjectType);
    } else {
        links = QStringLiteral(" where (objectid = :objectid and objecttype = :objecttype)");
        params << AObjectID << int(AObjectType);
    }
    const QString linkDeleted = NotDeleted(AOnlyNoneDeleted, true, params, QStringLiteral("linkdeleted"));
    const QString docDeleted = NotDeleted(AOnlyNoneDeleted, true, params);
    ReadUserDocuments(AList,
                      QStringLiteral("where id in (select documentid from userdocumentlink %1 %2) %3")
                          .arg(links, linkDeleted, docDeleted),
                      QString(), params);
}

void TDBData::GetUserDocumentListByMeetingAndSubObjects(TUserDocumentList& AList, const QString& AMeetingID) {
    AList.clear();
    TSQLParams params;
    QString links;
    if (AMeetingID == QLatin1String("-1")) {
        links = QStringLiteral(" where (objecttype in (:t1, :t2, :t3, :t4))");
        params << int(TObjectType::otMeeting) << int(TObjectType::otAgendaItem) << int(TObjectType::otMeetingDocument)
               << int(TObjectType::otAgendaItemDocument);
    } else {
        links = QStringLiteral(
            " where ((objectid = :m1 and objecttype = :t1) or "
            "(objectid IN (select id from documentmeeting where meetingid = :m2) and objecttype = :t2) or "
            "(objectid IN (select id from agendaitem where meetingid = :m3) and objecttype = :t3) or "
            "(objectid IN (select id from documentagendaitem where meetingid = :m4) and objecttype = :t4))");
        params << AMeetingID << int(TObjectType::otMeeting) << AMeetingID << int(TObjectType::otMeetingDocument)
               << AMeetingID << int(TObjectType::otAgendaItem) << AMeetingID << int(TObjectType::otAgendaItemDocument);
    }
    const QString linkDeleted = NotDeleted(true, true, params, QStringLiteral("linkdeleted"));
    const QString docDeleted = NotDeleted(true, true, params);
    ReadUserDocuments(AList,
                      QStringLiteral("where id in (select documentid from userdocumentlink %1 %2) %3")
                          .arg(links, linkDeleted, docDeleted),
                      QString(), params);
}

void TDBData::GetUserDocumentListWithoutFolder(TUserDocumentList& AList) {
    AList.clear();
    ReadUserDocuments(AList,
                      QStringLiteral("where id not in (select documentid from userfolderuserdocument where "
                                     "isdeleted = :d1)  and id not in (select documentid from userdocumentlink where "
                                     "isdeleted = :d2) and isdeleted = :d3"),
                      QString(), {0, 0, 0});
}

void TDBData::SaveUserDocument(const TUserDocument& ADoc, TWordFile AWordFile) {
    if (AWordFile == TWordFile::Write) // first, as for a note
        WriteObjectWordFile(ADoc.FID, TObjectType::otUserDocument, ADoc.FName);
    RunInTransaction([&] { // as for a note
        ExecuteSQL(QStringLiteral("delete from userdocument where id = :id"), {ADoc.FID});
        ExecuteSQL(QStringLiteral("insert into userdocument(id, name, fileext, internalfilename, creationdatetime, "
                                  "lastchangedatetime, expirationdate, isdeleted, description) values(:id, :name, "
                                  ":fileext, :internalfilename, :creationdatetime, :lastchangedatetime, "
                                  ":expirationdate, :isdeleted, :description)"),
                   {ADoc.FID, EncryptValue(ADoc.FName), ADoc.FFileext, ADoc.FInternalFilename,
                    DateParam(ADoc.FCreationDatetime), DateParam(ADoc.FLastChangeDateTime),
                    DateParam(ADoc.FExpirationDate), ADoc.FIsDeleted ? 1 : 0, EncryptValue(ADoc.FDescription)});
    });
}

void TDBData::DeleteUserDocument(const QString& AID, TDateTime ALastChangeDateTime) {
    MarkDeleted(QStringLiteral("userdocumentlink"), QStringLiteral("documentid"), AID, ALastChangeDateTime);
    MarkDeleted(QStringLiteral("userfolderuserdocument"), QStringLiteral("documentid"), AID, ALastChangeDateTime);
    MarkDeleted(QStringLiteral("userdocument"), QStringLiteral("id"), AID, ALastChangeDateTime);
    DeleteWordObjectMapping(AID, TObjectType::otUserDocument);
}

// ---- memberships and links ----------------------------------------------------------------------

void TDBData::GetUserFolderUserDocumentList(TUserFolderUserDocumentList& AList, bool AOnlyNoneDeleted) {
    AList.clear();
    TSQLParams params;
    ReadUserFolderUserDocuments(AList, NotDeleted(AOnlyNoneDeleted, false, params), params);
}

void TDBData::SaveUserFolderUserDocument(const TUserFolderUserDocument& AFolderDoc) {
    ExecuteSQL(QStringLiteral("delete from userfolderuserdocument where folderid = :fid and documentid = :docid"),
               {AFolderDoc.FFolderID, AFolderDoc.FDocumentID});
    ExecuteSQL(QStringLiteral("insert into userfolderuserdocument(folderid, documentid, lastchangedatetime, isdeleted) "
                              "values (:folderid, :documentid, :lastchangedatetime, :isdeleted)"),
               {AFolderDoc.FFolderID, AFolderDoc.FDocumentID, DateParam(AFolderDoc.FLastChangeDateTime),
                AFolderDoc.FIsDeleted ? 1 : 0});
}

void TDBData::RemoveUserDocumentFromUserFolder(const QString& ADocID, const QString& AFolderID,
                                               TDateTime ALastChangeDateTime) {
    ExecuteSQL(QStringLiteral("update userfolderuserdocument set isdeleted = :isdeleted, lastchangedatetime = "
                              ":lastchangedt where folderid = :fid and documentid = :docid"),
               {1, DateParam(ALastChangeDateTime), AFolderID, ADocID});
}

void TDBData::GetUserDocumentLinkList(TUserDocumentLinkList& AList, bool AOnlyNoneDeleted) {
    AList.clear();
    TSQLParams params;
    ReadUserDocumentLinks(AList, NotDeleted(AOnlyNoneDeleted, false, params), params);
}

void TDBData::GetUserDocumentLinkListByUserDocumentID(TUserDocumentLinkList& AList, const QString& AUserDocumentID,
                                                      bool AOnlyNoneDeleted) {
    AList.clear();
    TSQLParams params{AUserDocumentID};
    ReadUserDocumentLinks(
        AList, QStringLiteral("where documentid = :documentid %1").arg(NotDeleted(AOnlyNoneDeleted, true, params)),
        params);
}

void TDBData::SaveUserDocumentLink(const TUserDocumentLink& ALink) {
    ExecuteSQL(QStringLiteral("delete from userdocumentlink where documentid = :docid and objectid = :oid and "
                              "objecttype = :ot"),
               {ALink.FDocumentID, ALink.FObjectID, int(ALink.FObjectType)});
    ExecuteSQL(
        QStringLiteral("insert into userdocumentlink(documentid, objectid, objecttype, lastchangedatetime, "
                       "isdeleted)  values(:documentid, :objectid, :objecttype, :lastchangedatetime, :isdeleted)"),
        {ALink.FDocumentID, ALink.FObjectID, int(ALink.FObjectType), DateParam(ALink.FLastChangeDateTime),
         ALink.FIsDeleted ? 1 : 0});
}

void TDBData::RemoveUserDocumentLink(const QString& ADocID, const QString& AObjectID, TObjectType AObjectType,
                                     TDateTime ALastChangeDateTime) {
    ExecuteSQL(QStringLiteral("update userdocumentlink set isdeleted = :isdeleted, lastchangedatetime = :lastchangedt "
                              "where documentid = :docid and objectid = :oid and objecttype = :ot"),
               {1, DateParam(ALastChangeDateTime), ADocID, AObjectID, int(AObjectType)});
}

// ---- PDF versions -------------------------------------------------------------------------------

int ComparerPDFVersionByLastChangeDate(const TPDFVersion& ALeft, const TPDFVersion& ARight) {
    const auto c = ALeft.FLastChangeDateTime <=> ARight.FLastChangeDateTime;
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int ComparerPDFVersionByLastChangeDateDesc(const TPDFVersion& ALeft, const TPDFVersion& ARight) {
    return ComparerPDFVersionByLastChangeDate(ARight, ALeft);
}

TPDFVersion TDBData::GetPDFVersion(const QString& APDFVersionID) {
    TPDFVersionList list;
    ReadPDFVersions(list, QStringLiteral("where id = :id"), QStringLiteral("order by lastchangedatetime"),
                    {APDFVersionID});
    if (list.isEmpty())
        throw EObject_NotFound_Error(ObjectTypeCaption(TObjectType::otPDFVersion));
    if (list.size() > 1)
        throw EObject_MoreThanOneWithID_Error(TObjectType::otPDFVersion, APDFVersionID);
    return list.first();
}

void TDBData::GetPDFVersionList(TPDFVersionList& AList, bool AOnlyNoneDeleted) {
    AList.clear();
    TSQLParams params;
    ReadPDFVersions(AList, NotDeleted(AOnlyNoneDeleted, false, params), QStringLiteral("order by lastchangedatetime"),
                    params);
}

void TDBData::GetPDFVersionListByObject(TPDFVersionList& AList, const QString& AObjectID, TObjectType AObjectType,
                                        bool AOnlyNoneDeleted) {
    AList.clear();
    TSQLParams params{AObjectID, int(AObjectType)};
    const QString condition = QStringLiteral("where objectid = :objectid and objecttype = :objecttype") +
                              NotDeleted(AOnlyNoneDeleted, true, params);
    ReadPDFVersions(AList, condition, QStringLiteral("order by lastchangedatetime"), params);
}

void TDBData::GetPDFVersionListIncludingBaseObject(TPDFVersionList& AList, const QString& AObjectID,
                                                   TObjectType AObjectType, bool AOnlyNoneDeleted) {
    AList.clear();
    TPDFVersion base;
    base.FID = QStringLiteral("-1");
    base.FObjectID = AObjectID;
    base.FObjectType = AObjectType;
    const auto content = [&](const QString& AInternalFilename, const QString& AFileExtension, TDateTime ACreated,
                             TDateTime AChanged) {
        base.FInternalFilename = AInternalFilename;
        base.FFileExtension = AFileExtension;
        base.FCreationDateTime = ACreated;
        base.FLastChangeDateTime = AChanged;
    };
    switch (AObjectType) {
    case TObjectType::otAgendaItem: {
        const TAgendaItem o = GetAgendaItemById(AObjectID);
        content(o.FInternalFilename, QStringLiteral(".pdf"), o.FSnapdatetime, o.FSnapdatetime);
        break;
    }
    case TObjectType::otWebDocument: {
        const TWebDocument o = GetWebDocumentById(AObjectID);
        content(o.FInternalFilename, o.FFileext, o.FSnapDatetime, o.FSnapDatetime);
        break;
    }
    case TObjectType::otMeetingDocument: {
        const TMeetingDocument o = GetMeetingDocumentById(AObjectID);
        content(o.FInternalFilename, o.FFileext, o.FSnapdatetime, o.FSnapdatetime);
        break;
    }
    case TObjectType::otAgendaItemDocument: {
        const TAgendaItemDocument o = GetAgendaItemDocumentById(AObjectID);
        content(o.FInternalFilename, o.FFileext, o.FSnapdatetime, o.FSnapdatetime);
        break;
    }
    case TObjectType::otUserDocument: {
        const TUserDocument o = GetUserDocumentById(AObjectID);
        content(o.FInternalFilename, o.FFileext, o.FCreationDatetime, o.FLastChangeDateTime);
        break;
    }
    default:
        return;
    }
    GetPDFVersionListByObject(AList, AObjectID, AObjectType, AOnlyNoneDeleted);
    AList.append(base);
    std::sort(AList.begin(), AList.end(), [](const TPDFVersion& a, const TPDFVersion& b) {
        return ComparerPDFVersionByLastChangeDateDesc(a, b) < 0;
    });
}

TPDFVersion TDBData::GetLastPDFVersionByObject(const QString& AObjectID, TObjectType AObjectType) {
    TPDFVersionList list;
    GetPDFVersionListIncludingBaseObject(list, AObjectID, AObjectType, true);
    if (list.isEmpty())
        throw EObject_NotFound_Error(QStringLiteral("PDFVersion:%1:%2").arg(ObjectTypeCaption(AObjectType), AObjectID));
    return list.first();
}

void TDBData::SavePDFVersion(const TPDFVersion& APDFVersion) {
    TAVOLIND_ASSERT(!APDFVersion.FID.isEmpty(), QStringLiteral("SavePDFVersion: leere ID"));
    ExecuteSQL(QStringLiteral("delete from pdfversion where id = :id"), {APDFVersion.FID});
    ExecuteSQL(QStringLiteral("insert into pdfversion(id, objectid, objecttype, internalfilename, creationdatetime, "
                              "lastchangedatetime, isdeleted) values(:id, :objectid, :objecttype, :internalfilename, "
                              ":creationdatetime, :lastchangedatetime, :isdeleted)"),
               {APDFVersion.FID, APDFVersion.FObjectID, int(APDFVersion.FObjectType), APDFVersion.FInternalFilename,
                DateParam(APDFVersion.FCreationDateTime), DateParam(APDFVersion.FLastChangeDateTime),
                APDFVersion.FIsDeleted ? 1 : 0});
}

void TDBData::DeletePDFVersion(const QString& AID, TDateTime ALastChangeDateTime) {
    MarkDeleted(QStringLiteral("pdfversion"), QStringLiteral("id"), AID, ALastChangeDateTime);
}

// ---- unread markers -----------------------------------------------------------------------------

void TDBData::GetUnreadItemList(TUnreadItemList& AList, const QString& AClientID, bool AUnreadOnly, bool AOrderByDate) {
    AList.clear();
    TSQLParams params;
    QString condition;
    if (!AClientID.isEmpty()) {
        condition = QStringLiteral(" where ui.clientid = :clientid");
        params << AClientID;
    }
    if (AUnreadOnly) {
        condition +=
            condition.isEmpty() ? QStringLiteral(" where ui.read = :read") : QStringLiteral(" and ui.read = :read");
        params << 0;
    }
    if (AOrderByDate) {
        ReadUnreadItems(
            AList, QStringLiteral("select * from unreaditem ui %1 order by ui.opdatetime desc").arg(condition), params);
        return;
    }
    ReadUnreadItems(AList,
                    QStringLiteral("select * from unreaditem ui  join meeting m on ui.objecttype = %1 and ui.id = m.id "
                                   " %2 order by ui.opdatetime desc, m.committeename, m.meetingdate desc")
                        .arg(int(TObjectType::otMeeting))
                        .arg(condition),
                    params);
    ReadUnreadItems(AList,
                    QStringLiteral("select * from unreaditem ui  join agendaitem ai on ui.objecttype = %1 and ui.id = "
                                   "ai.id  %2 order by ui.opdatetime desc, ai.committeename, ai.meetingdate desc, "
                                   "ai.restricted, ai.numbering+0")
                        .arg(int(TObjectType::otAgendaItem))
                        .arg(condition),
                    params);
}

void TDBData::SaveUnreadItem(const TUnreadItem& AUI) {
    ExecuteSQL(QStringLiteral("delete from unreaditem where id = :id and objecttype = :ot"),
               {AUI.FID, int(AUI.FObjectType)});
    ExecuteSQL(QStringLiteral("insert into unreaditem(id, objecttype, name, clientid, op, opdatetime, read) "
                              "values(:id, :objecttype, :name, :clientid, :op, :opdatetime, :read)"),
               {AUI.FID, int(AUI.FObjectType), EncryptValue(AUI.FName), AUI.FClientID, AUI.FOp,
                DateParam(AUI.FOpDateTime), 0});
}

bool TDBData::MarkUnreadItemAsRead(const QString& AID, TObjectType AObjectType) {
    return ExecuteSQL(QStringLiteral("update unreaditem set read = :read1 where id = :id and objecttype = :ot and "
                                     "read <> :read2"),
                      {1, AID, int(AObjectType), 1}) > 0;
}

void TDBData::DeleteUnreadItem(const QString& AID, TObjectType AObjectType) {
    ExecuteSQL(QStringLiteral("delete from unreaditem where id = :id and objecttype = :objecttype"),
               {AID, int(AObjectType)});
}
