// The data facade: reads and writes of the active instance, with "hidden when denied" and the client
// filter, and the personal data with its virtual categories and encrypted files.
#include "uBaseSystem.h"

#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uPageTextFile.h"
#include "uSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// ---- server data ----

void TBaseSystem::GetMeetingListByDateRange(TMeetingList& AList, TDateTime ADateFrom, TDateTime ADateUntil,
                                            const TFilterSettings& AFilter, bool ADescending) {
    // The list is emptied before the access check, so a denied instance returns an empty list
    // instead of leftover entries from the caller. AFilter and ClientFilter() both go to the
    // database, so only meetings of the active client that match the filter are returned.
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetMeetingListByDateRange(AList, ADateFrom, ADateUntil, AFilter, ClientFilter(), ADescending);
}

// The same pattern as above: the list is cleared first and filled only while access is granted,
// with the client filter passed alongside AFilter.
void TBaseSystem::GetMeetingListWithUserDocuments(TMeetingList& AList, const TFilterSettings& AFilter) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetMeetingListWithUserDocuments(AList, AFilter, ClientFilter());
}

// Agenda items are selected by meeting and visibility flag only. Unlike the meeting lists, no
// client filter is passed; the meeting ID already narrows the result.
void TBaseSystem::GetAgendaItemListByMeetingIdAndVisibility(TAgendaItemList& AList, const QString& AMeetingId,
                                                            bool APublic) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetAgendaItemListByMeetingIDAndVisibility(AList, AMeetingId, APublic);
}

// The list is cleared first, so it is empty when access is denied. No client filter is applied to
// documents of a single meeting.
void TBaseSystem::GetMeetingDocumentListByMeetingId(TMeetingDocumentList& AList, const QString& AMeetingId) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetMeetingDocumentListByMeetingID(AList, AMeetingId);
}

void TBaseSystem::GetAgendaItemDocumentListByAgendaItemId(TAgendaItemDocumentList& AList,
                                                          const QString& AAgendaItemId) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetAgendaItemDocumentListByAgendaItemId(AList, AAgendaItemId);
}

// Notes are fetched by object ID and object type together, so the same ID under another type
// matches nothing. The list is empty when access is denied.
void TBaseSystem::GetNoteListByObject(TNoteList& AList, const QString& AObjectID, TObjectType AObjectType) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetNoteListByObject(AList, AObjectID, AObjectType);
}

// The list is cleared first and then filled with the client's web documents only while access is
// granted.
void TBaseSystem::GetWebDocumentList(TWebDocumentList& AList) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetWebDocumentList(AList, ClientFilter());
}

// Web folders follow the same rule: the list is cleared, and it is filled only while access is
// granted, through the client filter.
void TBaseSystem::GetWebFolderList(TWebFolderList& AList) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetWebFolderList(AList, ClientFilter());
}

// Only the subfolders of ABaseFolderID that pass the client filter are returned. The list is empty
// when access is denied.
void TBaseSystem::GetWebFolderListByBaseFolderID(TWebFolderList& AList, const QString& ABaseFolderID) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetWebFolderListByBaseID(AList, ClientFilter(), ABaseFolderID);
}

// The list is cleared first and stays empty when access is denied.
void TBaseSystem::GetNoteList(TNoteList& AList) {
    AList.clear();
    if (!AccessDenied())
        ActiveDB().GetNoteList(AList, ClientFilter(), true);
}

// HasActiveDB() is checked as well, so with no instance database loaded the list stays empty
// instead of ActiveDB() failing its assertion.
void TBaseSystem::GetUnreadItemList(TUnreadItemList& AList, bool AOrderByDate) {
    AList.clear();
    if (!AccessDenied() && HasActiveDB())
        ActiveDB().GetUnreadItemList(AList, ClientFilter(), true, AOrderByDate);
}

// The person directory is not hidden when access is denied: it carries no meeting content.
void TBaseSystem::GetWebDocumentListByWebFolderID(TWebDocumentList& AList, const QString& AWebFolderID) {
    // There is no AccessDenied() check and no clear() here, so these entries are returned even for
    // a denied instance, and AList is handed to the database as the caller passed it.
    ActiveDB().GetWebDocumentListByWebFolderID(AList, AWebFolderID, ClientFilter());
}

// AOnlyEntriesWithPersons is passed through together with the client filter. As with the person
// directory calls below, there is no access check.
void TBaseSystem::GetCommitteeList(TCommitteeList& AList, bool AOnlyEntriesWithPersons) {
    ActiveDB().GetCommitteeList(AList, ClientFilter(), AOnlyEntriesWithPersons);
}

void TBaseSystem::GetPartyList(TPartyList& AList, bool AOnlyEntriesWithPersons) {
    ActiveDB().GetPartyList(AList, ClientFilter(), AOnlyEntriesWithPersons);
}

void TBaseSystem::GetFunctionList(TFunctionList& AList, bool AOnlyEntriesWithPersons) {
    ActiveDB().GetFunctionList(AList, ClientFilter(), AOnlyEntriesWithPersons);
}

// Persons are narrowed by client but not hidden when access is denied.
void TBaseSystem::GetPersonList(TPersonList& AList) { ActiveDB().GetPersonList(AList, ClientFilter()); }

// Single-object lookups go straight to the active database, with no access check and no client
// filter. They need a valid active database, because ActiveDB() asserts on an invalid index.
TMeeting TBaseSystem::GetMeetingById(const QString& AID) { return ActiveDB().GetMeetingById(AID); }
TAgendaItem TBaseSystem::GetAgendaItemById(const QString& AID) { return ActiveDB().GetAgendaItemById(AID); }
TWebDocument TBaseSystem::GetWebDocumentById(const QString& AID) { return ActiveDB().GetWebDocumentById(AID); }
TMeetingDocument TBaseSystem::GetMeetingDocumentById(const QString& AID) {
    return ActiveDB().GetMeetingDocumentById(AID);
}
TAgendaItemDocument TBaseSystem::GetAgendaItemDocumentById(const QString& AID) {
    return ActiveDB().GetAgendaItemDocumentById(AID);
}
TNote TBaseSystem::GetNoteById(const QString& AID) { return ActiveDB().GetNoteById(AID); }
TPerson TBaseSystem::GetPersonById(const QString& AID) { return ActiveDB().GetPersonById(AID); }
TFunction TBaseSystem::GetFunctionById(const QString& AID) { return ActiveDB().GetFunctionById(AID); }
TParty TBaseSystem::GetPartyById(const QString& AID) { return ActiveDB().GetPartyById(AID); }
TCommittee TBaseSystem::GetCommitteeById(const QString& AID) { return ActiveDB().GetCommitteeById(AID); }
TUserDocument TBaseSystem::GetUserDocumentById(const QString& AID) { return ActiveDB().GetUserDocumentById(AID); }
TUserFolder TBaseSystem::GetUserFolderById(const QString& AID) { return ActiveDB().GetUserFolderById(AID); }
TPDFVersion TBaseSystem::GetPDFVersion(const QString& APDFVersionID) { return ActiveDB().GetPDFVersion(APDFVersionID); }
TPDFVersion TBaseSystem::GetLastPDFVersion(const QString& AObjectID, TObjectType AObjectType) {
    return ActiveDB().GetLastPDFVersionByObject(AObjectID, AObjectType);
}

// The link lists and person lists by committee, party or function take no client filter. The ID
// alone selects the entries.
void TBaseSystem::GetPersonCommitteeLinkListByCommitteeID(TPersonCommitteeLinkList& AList,
                                                          const QString& ACommitteeID) {
    ActiveDB().GetPersonCommitteeLinkListByCommitteeID(AList, ACommitteeID);
}
void TBaseSystem::GetPersonPartyLinkListByPartyID(TPersonPartyLinkList& AList, const QString& APartyID) {
    ActiveDB().GetPersonPartyLinkListByPartyID(AList, APartyID);
}
void TBaseSystem::GetPersonFunctionLinkListByFunctionID(TPersonFunctionLinkList& AList, const QString& AFunctionID) {
    ActiveDB().GetPersonFunctionLinkListByFunctionID(AList, AFunctionID);
}
void TBaseSystem::GetPersonListByCommitteeID(TPersonList& AList, const QString& ACommitteeID) {
    ActiveDB().GetPersonListByCommitteeID(AList, ACommitteeID);
}
void TBaseSystem::GetPersonListByFunctionID(TPersonList& AList, const QString& AFunctionID) {
    ActiveDB().GetPersonListByFunctionID(AList, AFunctionID);
}
void TBaseSystem::GetPersonListByPartyID(TPersonList& AList, const QString& APartyID) {
    ActiveDB().GetPersonListByPartyID(AList, APartyID);
}
// AFunctionID and APartyID are outputs: the database fills them for APersonID within ACommitteeID.
void TBaseSystem::GetPersonLinkIDsByCommitteeID(QString& AFunctionID, QString& APartyID, const QString& APersonID,
                                                const QString& ACommitteeID) {
    ActiveDB().GetPersonLinkIDsByCommitteeID(AFunctionID, APartyID, APersonID, ACommitteeID);
}

// ---- user data ----

void TBaseSystem::GetUserDocumentList(TUserDocumentList& AList) { ActiveDB().GetUserDocumentList(AList, true); }
// The user-data list calls, like the document calls around them, have no AccessDenied() check, so
// personal data stays reachable when access is denied.
void TBaseSystem::GetUserFolderList(TUserFolderList& AList) { ActiveDB().GetUserFolderList(AList, true); }
void TBaseSystem::GetUserDocumentLinkListByUserDocumentID(TUserDocumentLinkList& AList,
                                                          const QString& AUserDocumentID) {
    ActiveDB().GetUserDocumentLinkListByUserDocumentID(AList, AUserDocumentID, true);
}
void TBaseSystem::GetUserDocumentListByObject(TUserDocumentList& AList, const QString& AObjectID,
                                              TObjectType AObjectType) {
    ActiveDB().GetUserDocumentListByObject(AList, AObjectID, AObjectType, true);
}
void TBaseSystem::GetUserDocumentListByUserFolderID(TUserDocumentList& AList, const QString& AUserFolderID,
                                                    TObjectType AObjectType) {
    ActiveDB().GetUserDocumentListByUserFolderID(AList, AUserFolderID, AObjectType, true);
}
// Documents of the meeting and of its sub-objects are collected in a single database call.
void TBaseSystem::GetUserDocumentListByMeetingAndSubObjects(TUserDocumentList& AList, const QString& AMeetingID) {
    ActiveDB().GetUserDocumentListByMeetingAndSubObjects(AList, AMeetingID);
}
void TBaseSystem::GetUserDocumentListWithoutFolder(TUserDocumentList& AList) {
    ActiveDB().GetUserDocumentListWithoutFolder(AList);
}
void TBaseSystem::GetPDFVersionList(TPDFVersionList& AList, const QString& AObjectID, TObjectType AObjectType) {
    ActiveDB().GetPDFVersionListByObject(AList, AObjectID, AObjectType, true);
}
void TBaseSystem::GetPDFVersionListIncludingBaseObject(TPDFVersionList& AList, const QString& AObjectID,
                                                       TObjectType AObjectType) {
    ActiveDB().GetPDFVersionListIncludingBaseObject(AList, AObjectID, AObjectType, true);
}

// The result is the database's own success flag, passed on unchanged.
bool TBaseSystem::MarkUnreadItemAsRead(const QString& AID, TObjectType AObjectType) {
    return ActiveDB().MarkUnreadItemAsRead(AID, AObjectType);
}

// Instances are recorded in the meta database, not in an instance database, so otInstance is
// answered by FMetaSQL. Every other type is looked up in the active instance.
bool TBaseSystem::ObjectExists(const QString& AObjectID, TObjectType AObjectType) {
    if (AObjectType == TObjectType::otInstance)
        return FMetaSQL->ObjectExists(AObjectID, AObjectType);
    return ActiveDB().ObjectExists(AObjectID, AObjectType);
}

void TBaseSystem::SaveNote(const TNote& ANote) {
    // The note is saved first. The word thread for the active instance is then started only when
    // no sync thread is running.
    ActiveDB().SaveNote(ANote);
    if (!FSyncThreadRunning)
        StartWordThreadForInstance(FActiveInstance);
}

void TBaseSystem::DeleteNote(const QString& AID) { ActiveDB().DeleteNote(AID); }

void TBaseSystem::SaveUserDocument(const TUserDocument& ADoc) { ActiveDB().SaveUserDocument(ADoc); }

// A folder ID is virtual when it equals one of three fixed IDs or starts with the meetings prefix.
// The prefix test covers every per-meeting virtual folder at once.
bool TBaseSystem::IsVirtualUserFolder(const QString& AFolderID) {
    return AFolderID == VirtualFolders::AllDocuments || AFolderID == VirtualFolders::WithoutCategory ||
           AFolderID == VirtualFolders::InNotes || AFolderID.startsWith(VirtualFolders::InMeetingsPrefix);
}

// Throws rather than returning a flag, so a caller that checks first never reaches its database
// write.
void TBaseSystem::RequireNotVirtual(const QString& AFolderID, const QString& AMessage) {
    if (IsVirtualUserFolder(AFolderID))
        throw EBaseSystem(AMessage);
}

void TBaseSystem::SaveUserFolder(const TUserFolder& AFolder) {
    // A virtual folder cannot be saved. The check runs before the database write.
    RequireNotVirtual(AFolder.FID, CoreTexts::VirtualFolderNoChange);
    ActiveDB().SaveUserFolder(AFolder);
}

void TBaseSystem::DeleteUserFolder(const QString& AID) {
    RequireNotVirtual(AID, CoreTexts::VirtualFolderNoDelete);
    // The folder is loaded so that its object type can select the documents. If any document is
    // still in it, deletion is refused before anything changes.
    const TUserFolder folder = ActiveDB().GetUserFolderById(AID);
    TUserDocumentList docs;
    ActiveDB().GetUserDocumentListByUserFolderID(docs, AID, folder.FObjectType, true);
    if (!docs.isEmpty())
        throw EBaseSystem(CoreTexts::FolderNotEmpty);
    // The folder is deleted with the current time passed as the change time.
    ActiveDB().DeleteUserFolder(AID, FNow());
}

void TBaseSystem::AddUserDocumentToUserFolder(const QString& ADocID, const QString& AFolderID) {
    // Adding to a virtual folder is silently skipped, not rejected.
    // SaveNewUserDocumentInUserFolder can therefore be given a virtual folder and still keep its
    // new document.
    if (IsVirtualUserFolder(AFolderID))
        return;
    TUserFolderUserDocument link;
    // The membership is saved as a live record stamped with the current time.
    link.FFolderID = AFolderID;
    link.FDocumentID = ADocID;
    link.FIsDeleted = false;
    link.FLastChangeDateTime = FNow();
    ActiveDB().SaveUserFolderUserDocument(link);
}

void TBaseSystem::RemoveUserDocumentFromUserFolder(const QString& ADocID, const QString& AFolderID) {
    // There is no virtual-folder check here; the removal goes to the database with the current
    // time.
    ActiveDB().RemoveUserDocumentFromUserFolder(ADocID, AFolderID, FNow());
}

void TBaseSystem::AddUserDocumentLink(const QString& ADocID, const QString& AObjectID, TObjectType AObjectType) {
    // Linking to a user folder means folder membership, not an object link. It goes through
    // AddUserDocumentToUserFolder, which also skips virtual folders.
    if (AObjectType == TObjectType::otUserFolder) {
        AddUserDocumentToUserFolder(ADocID, AObjectID);
        return;
    }
    TUserDocumentLink link;
    link.FDocumentID = ADocID;
    link.FObjectID = AObjectID;
    link.FObjectType = AObjectType;
    link.FIsDeleted = false;
    link.FLastChangeDateTime = FNow();
    ActiveDB().SaveUserDocumentLink(link);
}

void TBaseSystem::RemoveUserDocumentLink(const QString& ADocID, const QString& AObjectID, TObjectType AObjectType) {
    // One timestamp is used for the link removal and for every folder removal below, so they all
    // carry the same change time.
    const TDateTime now = FNow();
    ActiveDB().RemoveUserDocumentLink(ADocID, AObjectID, AObjectType, now);
    // For otNONE only the link row is removed; no folders are searched.
    if (AObjectType == TObjectType::otNONE)
        return;
    TUserFolderList folders;
    // For notes, folders are looked up with the object ID "-1" instead of the note's ID. For any
    // other type, only folders bound to AObjectID are searched. For example, unlinking document D
    // from meeting M also takes D out of each folder bound to M.
    const QString boundTo = AObjectType == TObjectType::otNote ? QStringLiteral("-1") : AObjectID;
    ActiveDB().GetUserFolderByObject(folders, boundTo, AObjectType, true);
    // The document is taken out of each bound folder found, using the shared timestamp.
    for (const TUserFolder& f : std::as_const(folders))
        ActiveDB().RemoveUserDocumentFromUserFolder(ADocID, f.FID, now);
}

TUserDocument TBaseSystem::SaveNewUserDocument(const QString& AFilename) {
    // The internal name and the disk path both come from a fresh GUID. If the target already
    // exists, the method throws rather than overwrite another document.
    const QString id = NewGUIDText();
    const QString internal = GetUserDocumentFilename(id);
    const QString target = InternalNameToDiskPath(GetActiveInstanceDir(), internal);
    if (QFileInfo::exists(target))
        throw EBaseSystem(QStringLiteral("Die Datei existiert bereits: ") + target);
    // The internal name is the first argument to EncryptFile, as it is for decryption elsewhere.
    // Encryption happens before the database row is written, so a failed encryption leaves no row.
    if (!FCipher->EncryptFile(internal, AFilename, target))
        throw EInOutError(Texts::DateiNichtVorhanden.arg(AFilename));
    const QFileInfo info(AFilename);
    TUserDocument doc;
    doc.FID = id;
    // The name drops the extension, and the extension keeps its leading dot. For example,
    // "report.pdf" gives "report" and ".pdf"; a file without a suffix gets an empty extension.
    doc.FName = FileNameWithoutExt(AFilename);
    doc.FFileext = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    doc.FInternalFilename = internal;
    // Creation time and last change time share the same value.
    doc.FCreationDatetime = FNow();
    doc.FLastChangeDateTime = doc.FCreationDatetime;
    doc.FExpirationDate = TDateTime::EncodeDate(2090, 1, 1);
    doc.FIsDeleted = false;
    ActiveDB().SaveUserDocument(doc);
    return doc;
}

TUserDocument TBaseSystem::SaveNewUserDocumentInUserFolder(const QString& AFilename, const QString& AUserFolderID) {
    // The document is stored first and then filed. If the folder is virtual, the document stays
    // stored with no folder membership.
    TUserDocument doc = SaveNewUserDocument(AFilename);
    AddUserDocumentToUserFolder(doc.FID, AUserFolderID);
    return doc;
}

TUserDocument TBaseSystem::SaveNewUserDocumentWithObjectLink(const QString& AFilename, const QString& AObjectID,
                                                             TObjectType AObjectType) {
    // Only meeting, agenda item, note, user document and user folder can be linked. The check
    // comes before SaveNewUserDocument, so an unsupported type leaves no file and no row.
    switch (AObjectType) {
    case TObjectType::otMeeting:
    case TObjectType::otAgendaItem:
    case TObjectType::otNote:
    case TObjectType::otUserDocument:
    case TObjectType::otUserFolder:
        break;
    default:
        throw EBaseSystem(
            QStringLiteral("Verknüpfung mit Objekttyp %1 wird nicht unterstützt!").arg(ObjectTypeCaption(AObjectType)));
    }
    TUserDocument doc = SaveNewUserDocument(AFilename);
    AddUserDocumentLink(doc.FID, AObjectID, AObjectType);
    return doc;
}

void TBaseSystem::DeleteUserDocument(const QString& AID) {
    // The encrypted file is wiped only when an internal name is recorded. The page-text file is
    // derived from AID and wiped in either case. The row is deleted last, with the current time.
    const TUserDocument doc = ActiveDB().GetUserDocumentById(AID);
    if (!doc.FInternalFilename.isEmpty())
        WipeAndDeleteFile(InternalNameToDiskPath(GetActiveInstanceDir(), doc.FInternalFilename));
    // The text read from it goes too: it is the document's content.
    WipeAndDeleteFile(InternalNameToDiskPath(GetActiveInstanceDir(), PageTextFilename(GetUserDocumentFilename(AID))));
    ActiveDB().DeleteUserDocument(AID, FNow());
}

TPDFVersion TBaseSystem::SavePDFVersion(const QString& AFilename, const QString& APDFVersionID,
                                        const QString& AOriginalInternalFilename, const QString& AObjectID,
                                        TObjectType AObjectType) {
    // The storing itself is done by StorePDFVersion. It receives a callback that encrypts the file
    // at AFilename to whatever target it picks. AFilename is captured by reference, which holds
    // because the callback runs within this call.
    TAVOLIND_ASSERT(!AFilename.isEmpty(), "TBaseSystem.SavePDFVersion: Dateiname fehlt");
    return StorePDFVersion(
        [this, &AFilename](const QString& AKey, const QString& ATarget) {
            // An encryption failure is reported as the source file being missing.
            if (!FCipher->EncryptFile(AKey, AFilename, ATarget))
                throw EInOutError(Texts::DateiNichtVorhanden.arg(AFilename));
        },
        APDFVersionID, AOriginalInternalFilename, AObjectID, AObjectType);
}

void TBaseSystem::DeletePDFVersion(const QString& APDFVersionID) {
    // The order matches DeleteUserDocument: the stored file is wiped if one is named, and then the
    // version is deleted in the database with the current time.
    const TPDFVersion version = ActiveDB().GetPDFVersion(APDFVersionID);
    if (!version.FInternalFilename.isEmpty())
        WipeAndDeleteFile(InternalNameToDiskPath(GetActiveInstanceDir(), version.FInternalFilename));
    ActiveDB().DeletePDFVersion(APDFVersionID, FNow());
}

// Each failure gives false instead of an exception: a name outside the instance folder, a path
// that is not a file, or a cipher error. Otherwise the result is whatever DecryptFileIfAuthentic
// returns.
bool TBaseSystem::ExportInternalFile(const QString& AInternalFilename, const QString& ATarget) {
    QString stored;
    try {
        stored = InternalNameToDiskPath(GetActiveInstanceDir(), AInternalFilename);
    } catch (const EInOutError&) {
        return false; // not a name inside the instance folder
    }
    // A missing path or a directory returns false before any decryption is tried.
    if (!QFileInfo(stored).isFile())
        return false;
    try {
        return FCipher->DecryptFileIfAuthentic(AInternalFilename, stored, ATarget);
    } catch (const ECipherError&) {
        return false;
    }
}

QString TBaseSystem::DecryptInternalFileAndGetFullname(const QString& AInternalFilename,
                                                       const QString& AFileExtension) {
    // Earlier decrypted copies named file*.* are removed from the temporary folder before a new
    // one is written there.
    const QString temp = GetTempDir();
    DeleteFilesInFolder(temp, QStringLiteral("file*.*"), false);
    const QString stored = StoredFilePath(AInternalFilename);
    // With no stored file, a substitute path is returned: the plain program file, a shipped
    // document, or the not-found document.
    if (stored.isEmpty())
        return SubstituteFileFullname(AInternalFilename);
    // The extension comes from the database; it must not lead out of the temporary folder.
    const QString ext = RemoveInvalidFileNameChars(AFileExtension);
    // The target is always "file" plus the cleaned extension. For example, ".pdf" gives temp +
    // "file.pdf", so each call writes to the same name pattern that the cleanup above removes.
    QString target = temp + QStringLiteral("file") + ext;
    bool ok = false;
    // Any std::exception thrown by decryption counts as a failure, the same as a false result.
    try {
        ok = FCipher->DecryptFile(AInternalFilename, stored, target);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok)
        return target;
    // Never leave unauthenticated plain text behind.
    if (QFileInfo::exists(target))
        WipeAndDeleteFile(target);
    // After a failure, a fixed error document from the program folder is shown instead.
    return FProgramDir + QStringLiteral("DecryptError.pdf");
}
