// Two-way reconciliation of the user's own data (notes, folders, documents, memberships, links, PDF
// versions) by last-change time and deletion flag.

#include "uSyncThread.h"

#include "dOzkRest.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uSupport.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QStringDecoder>

namespace {
const TStatusTargets BarLog = StatusTargetsDefault;

enum class TOutcome { oFailed, oDone, oSkipped, oRemovedLocally };
} // namespace

// What differs between the kinds of user data; the walk itself is Reconcile.
template <typename TRecord> struct TReconcileKind {
    QString Plural;
    std::optional<TRefreshType> RefreshType;
    std::function<QString(int ARow, int ACount)> ServerText;
    std::function<QString(const TRecord&)> LocalText;
    std::function<bool(const TRecord&, int ARow)> SameKey;
    std::function<bool(const TRecord&)> IsDeleted;
    std::function<TDateTime(const TRecord&)> LastChange;
    std::function<TOutcome(int ARow)> Download;
    // Sends the record with its deletion flag (oRemovedLocally: handled locally instead).
    std::function<TOutcome(const TRecord&)> Upload;
    // Tells the server about a local deletion; empty: Upload of the (deleted) record.
    std::function<TOutcome(const TRecord&)> UploadDeletion;
    std::function<void(const TRecord&, int ARow)> DeleteLocal;
};

template <typename TRecord> bool TSyncThread::Reconcile(QList<TRecord> ALocal, const TReconcileKind<TRecord>& AKind) {
    TUpdateStats stats;
    bool result = true;
    // Runs one action while nothing failed yet; a failure stops all further actions of the phase.
    const auto perform = [&](const std::function<TOutcome()>& AAction, bool ADeletedRecord) {
        if (!result)
            return;
        TOutcome outcome = TOutcome::oFailed;
        try {
            outcome = AAction();
        } catch (const std::exception& e) {
            ReportException(e);
        }
        switch (outcome) {
        case TOutcome::oFailed:
            result = false;
            break;
        case TOutcome::oSkipped:
            stats.IncUnchanged();
            break;
        case TOutcome::oRemovedLocally:
            stats.IncDeletedLocal();
            break;
        case TOutcome::oDone:
            if (ADeletedRecord)
                stats.IncDeletedWeb();
            else
                stats.IncUploaded();
            break;
        }
    };
    const auto upload = [&](const TRecord& ARecord) {
        perform([&] { return AKind.Upload(ARecord); }, AKind.IsDeleted(ARecord));
    };
    const auto download = [&](int ARow) {
        if (!result)
            return;
        TOutcome outcome = TOutcome::oFailed;
        try {
            outcome = AKind.Download(ARow);
        } catch (const std::exception& e) {
            ReportException(e);
        }
        if (outcome == TOutcome::oFailed)
            result = false;
        else if (outcome == TOutcome::oSkipped)
            stats.IncUnchanged();
        else
            stats.IncDownloaded();
    };

    const int count = FTable->RecordCount();
    for (int row = 0; row < count; ++row) {
        if (Terminated()) {
            result = false;
            break;
        }
        FCurrentObjectText = AKind.ServerText(row, count);
        const bool serverDeleted = FTable->AsBoolean(row, QStringLiteral("isdeleted"));
        int index = int(ALocal.size()) - 1;
        while (index >= 0 && !AKind.SameKey(ALocal[index], row))
            --index;
        if (index < 0) {
            if (!serverDeleted)
                download(row);
            continue;
        }
        const TRecord record = ALocal.takeAt(index);
        switch (CompareForSync(AKind.IsDeleted(record), serverDeleted, AKind.LastChange(record),
                               FTable->AsDateTime(row, QStringLiteral("lastchangeddate")))) {
        case TSyncAction::saNothing:
            break;
        case TSyncAction::saDownload:
            download(row);
            break;
        case TSyncAction::saUpload:
            upload(record);
            break;
        case TSyncAction::saUploadDelete:
            perform([&] { return AKind.UploadDeletion ? AKind.UploadDeletion(record) : AKind.Upload(record); }, true);
            break;
        case TSyncAction::saDeleteLocal:
            if (result) {
                try {
                    AKind.DeleteLocal(record, row);
                    stats.IncDeletedLocal();
                } catch (const std::exception& e) {
                    ReportException(e);
                    result = false;
                }
            }
            break;
        case TSyncAction::saUnchanged:
            if (result)
                stats.IncUnchanged();
            break;
        }
    }
    for (const TRecord& record : std::as_const(ALocal)) {
        if (Terminated()) {
            result = false;
            break;
        }
        FCurrentObjectText = AKind.LocalText(record);
        if (!AKind.IsDeleted(record))
            upload(record);
    }
    SetStatus(QStringLiteral("Sync %1 %2 %3").arg(FInst.FID, AKind.Plural, stats.AsString()), TStatusType::stInfo,
              TStatusTargets{TStatusTarget::sltLog});
    if (AKind.RefreshType && stats.DataChangedLocally())
        Refresh(*AKind.RefreshType);
    return result;
}

bool TSyncThread::WriteSucceeded() const { return IsResponseCode(201) || IsResponseCode(204); }

void TSyncThread::UploadContent(const QString& AInternalName, const std::function<void(QIODevice&)>& APut) {
    const QString path = InternalNameToDiskPath(FInstanceDir, AInternalName);
    if (!QFile::exists(path))
        throw Exception(QStringLiteral("Datei nicht gefunden: ") + path);
    QByteArray content;
    // The decrypted copy is cleared before it is freed, also when the decryption or the upload fails.
    const auto wipe = qScopeGuard([&content] { content.fill('\0'); });
    if (!FCipher->DecryptFileToBytes(AInternalName, path, content))
        throw Exception(QStringLiteral("Datei konnte nicht entschlüsselt werden: ") + path);
    QBuffer plain(&content);
    plain.open(QIODevice::ReadOnly);
    APut(plain);
    if (!IsResponseCode(204))
        throw Exception(QStringLiteral("Hochladen fehlgeschlagen: HTTPStatusCode=%1, %2")
                            .arg(FRESTConnection->Http().ResponseCode())
                            .arg(FRESTConnection->Http().ResponseText()));
    FStats.AddUploaded(true, content.size());
}

namespace {
// Texts used by several kinds.
QString ServerPosition(const QString& AInst, const QString& ALabel) {
    return QStringLiteral("Sync %1 %2").arg(AInst, ALabel);
}
QString LocalPosition(const QString& AInst, const QString& ALabel, const QString& AKey) {
    return QStringLiteral("Sync %1 %2 %3").arg(AInst, ALabel, AKey);
}
} // namespace

bool TSyncThread::ProcessNotes() {
    const QString inst = FInst.FID;
    const TMemTable& t = *FTable;
    TNoteList local;
    FDataSQL->GetNoteList(local, QString(), false);
    TReconcileKind<TNote> kind;
    kind.Plural = Texts::Notizen;
    kind.RefreshType = TRefreshType::rtNoteList;
    kind.ServerText = [&](int, int) { return ServerPosition(inst, Texts::Notiz); };
    kind.LocalText = [&](const TNote& r) { return LocalPosition(inst, Texts::Notiz, r.FID); };
    kind.SameKey = [&](const TNote& r, int row) { return r.FID == t.AsString(row, QStringLiteral("id")); };
    kind.IsDeleted = [](const TNote& r) { return r.FIsDeleted; };
    kind.LastChange = [](const TNote& r) { return r.FLastChangeDateTime; };
    kind.Download = [&](int row) {
        const QString id = t.AsString(row, QStringLiteral("id"));
        QBuffer text;
        text.open(QIODevice::ReadWrite);
        FRESTConnection->GetCommentBlob(id, text);
        FStats.AddDownloaded(false, text.size());
        if (!IsResponseCode(200))
            return TOutcome::oFailed;
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        const QString note = utf16.decode(text.buffer());
        FDataSQL->SaveNote(TNote::Create(
            id, t.AsString(row, QStringLiteral("name")), t.AsString(row, QStringLiteral("objectid")),
            ObjectTypeFromOrdinal(t.AsInteger(row, QStringLiteral("objecttype"))),
            t.AsString(row, QStringLiteral("clientid")), t.AsDateTime(row, QStringLiteral("creationdate")),
            t.AsDateTime(row, QStringLiteral("lastchangeddate")), note, false));
        return TOutcome::oDone;
    };
    kind.Upload = [&](const TNote& r) {
        FRESTConnection->PutComment(r.FID, r.FClientID, r.FObjectID, r.FObjectType, r.FName, r.FNote,
                                    r.FCreationDateTime, r.FLastChangeDateTime, false);
        return WriteSucceeded() ? TOutcome::oDone : TOutcome::oFailed;
    };
    kind.UploadDeletion = [&](const TNote& r) {
        FRESTConnection->DeleteComment(r.FID);
        return IsResponseCode(204) ? TOutcome::oDone : TOutcome::oFailed;
    };
    kind.DeleteLocal = [&](const TNote& r, int) { FDataSQL->DeleteNote(r.FID); };
    return Reconcile(local, kind);
}

bool TSyncThread::ProcessUserFolders() {
    const QString inst = FInst.FID;
    const TMemTable& t = *FTable;
    TUserFolderList local;
    FDataSQL->GetUserFolderList(local, false);
    TReconcileKind<TUserFolder> kind;
    kind.Plural = Texts::Kategorien;
    kind.RefreshType = TRefreshType::rtUserFolderList;
    kind.ServerText = [&](int, int) { return ServerPosition(inst, Texts::Kategorie); };
    kind.LocalText = [&](const TUserFolder& r) { return LocalPosition(inst, Texts::Kategorie, r.FID); };
    kind.SameKey = [&](const TUserFolder& r, int row) { return r.FID == t.AsString(row, QStringLiteral("id")); };
    kind.IsDeleted = [](const TUserFolder& r) { return r.FIsDeleted; };
    kind.LastChange = [](const TUserFolder& r) { return r.FLastChangeDateTime; };
    kind.Download = [&](int row) {
        FDataSQL->SaveUserFolder(
            TUserFolder::Create(t.AsString(row, QStringLiteral("id")), t.AsString(row, QStringLiteral("name")),
                                t.AsString(row, QStringLiteral("objectid")),
                                ObjectTypeFromOrdinal(t.AsInteger(row, QStringLiteral("objecttype"))),
                                t.AsDateTime(row, QStringLiteral("creationdate")),
                                t.AsDateTime(row, QStringLiteral("lastchangeddate")), false));
        return TOutcome::oDone;
    };
    kind.Upload = [&](const TUserFolder& r) {
        // The postbox belongs to the server: a local one is only cleaned up.
        if (r.FObjectType == TObjectType::otPostbox) {
            FDataSQL->DeleteAndCleanupPostboxFolder(r.FID);
            return TOutcome::oRemovedLocally;
        }
        try {
            FRESTConnection->PutUserFolder(r.FID, r.FName, r.FObjectID, r.FObjectType, r.FCreationDateTime,
                                           r.FLastChangeDateTime, r.FIsDeleted);
        } catch (const EHttpProtocolError& e) {
            if (e.ErrorCode() != 409)
                throw;
            SetStatus(QStringLiteral("%1: konnte nicht gelöscht werden, da sie im Web noch Dokumente enthält")
                          .arg(FCurrentObjectText),
                      TStatusType::stWarning, BarLog);
            return TOutcome::oFailed;
        }
        return WriteSucceeded() ? TOutcome::oDone : TOutcome::oFailed;
    };
    kind.DeleteLocal = [&](const TUserFolder& r, int row) {
        FDataSQL->DeleteUserFolder(r.FID, t.AsDateTime(row, QStringLiteral("lastchangeddate")));
    };
    return Reconcile(local, kind);
}

bool TSyncThread::ProcessUserDocuments() {
    const QString inst = FInst.FID;
    const TMemTable& t = *FTable;
    TUserDocumentList local;
    FDataSQL->GetUserDocumentList(local, false);
    TReconcileKind<TUserDocument> kind;
    kind.Plural = Texts::BenutzerDokumente;
    kind.RefreshType = TRefreshType::rtUserDocumentList;
    kind.ServerText = [&](int row, int count) {
        return QStringLiteral("Sync %1 %2 [%3/%4]").arg(inst, Texts::BenutzerDokument).arg(row + 1).arg(count);
    };
    kind.LocalText = [&](const TUserDocument& r) { return LocalPosition(inst, Texts::BenutzerDokument, r.FID); };
    kind.SameKey = [&](const TUserDocument& r, int row) { return r.FID == t.AsString(row, QStringLiteral("id")); };
    kind.IsDeleted = [](const TUserDocument& r) { return r.FIsDeleted; };
    kind.LastChange = [](const TUserDocument& r) { return r.FLastChangeDateTime; };
    kind.Download = [&](int row) {
        const QString id = t.AsString(row, QStringLiteral("id"));
        if (!CheckFileID(id))
            return TOutcome::oFailed;
        const QString name = t.AsString(row, QStringLiteral("name"));
        const QString description = t.AsString(row, QStringLiteral("description"));
        QString internalName = GetUserDocumentFilename(id);
        QString errorCode;
        if (!GetBlobAndSaveAsFile(id, internalName, name + QLatin1Char(' ') + description, TObjectType::otUserDocument,
                                  errorCode))
            return TOutcome::oFailed;
        if (!errorCode.isEmpty())
            internalName = errorCode;
        FDataSQL->SaveUserDocument(
            TUserDocument::Create(id, name, t.AsString(row, QStringLiteral("fileext")), internalName,
                                  t.AsDateTime(row, QStringLiteral("creationdate")),
                                  t.AsDateTime(row, QStringLiteral("lastchangeddate")),
                                  TDateTime::EncodeDate(2090, 1, 1), false, description),
            TDBData::TWordFile::Keep); // the server's words and the name, written by GetBlobAndSaveAsFile
        return TOutcome::oDone;
    };
    kind.Upload = [&](const TUserDocument& r) {
        FRESTConnection->PutUserDocument(r.FID, r.FName, r.FFileext, r.FDescription, r.FCreationDatetime,
                                         r.FLastChangeDateTime, r.FExpirationDate, r.FIsDeleted);
        if (!WriteSucceeded())
            return TOutcome::oFailed;
        if (!r.FIsDeleted)
            UploadContent(r.FInternalFilename,
                          [&](QIODevice& AContent) { FRESTConnection->PutUserDocumentBlob(r.FID, AContent); });
        return TOutcome::oDone;
    };
    kind.DeleteLocal = [&](const TUserDocument& r, int row) {
        RemoveStoredFile(r.FInternalFilename, true);
        FDataSQL->DeleteUserDocument(r.FID, t.AsDateTime(row, QStringLiteral("lastchangeddate")));
    };
    return Reconcile(local, kind);
}

bool TSyncThread::ProcessUserFolderUserDocuments() {
    const QString inst = FInst.FID;
    const TMemTable& t = *FTable;
    TUserFolderUserDocumentList local;
    FDataSQL->GetUserFolderUserDocumentList(local, false);
    TReconcileKind<TUserFolderUserDocument> kind;
    kind.Plural = Texts::Kategorien + QLatin1Char('-') + Texts::BenutzerDokumente;
    kind.RefreshType = TRefreshType::rtUserDocumentList;
    kind.ServerText = [&](int, int) {
        return QStringLiteral("Sync %1 %2/%3").arg(inst, Texts::Kategorie, Texts::BenutzerDokument);
    };
    kind.LocalText = [&](const TUserFolderUserDocument& r) {
        return QStringLiteral("Sync %1 %2/%3 %4/%5")
            .arg(inst, Texts::Kategorie, Texts::BenutzerDokument, r.FFolderID, r.FDocumentID);
    };
    kind.SameKey = [&](const TUserFolderUserDocument& r, int row) {
        return r.FFolderID == t.AsString(row, QStringLiteral("folderid")) &&
               r.FDocumentID == t.AsString(row, QStringLiteral("documentid"));
    };
    kind.IsDeleted = [](const TUserFolderUserDocument& r) { return r.FIsDeleted; };
    kind.LastChange = [](const TUserFolderUserDocument& r) { return r.FLastChangeDateTime; };
    kind.Download = [&](int row) {
        FDataSQL->SaveUserFolderUserDocument(TUserFolderUserDocument::Create(
            t.AsString(row, QStringLiteral("folderid")), t.AsString(row, QStringLiteral("documentid")),
            t.AsDateTime(row, QStringLiteral("lastchangeddate")), false));
        return TOutcome::oDone;
    };
    kind.Upload = [&](const TUserFolderUserDocument& r) {
        FRESTConnection->PutUserFolderUserDocument(r.FFolderID, r.FDocumentID, r.FLastChangeDateTime, r.FIsDeleted);
        return WriteSucceeded() ? TOutcome::oDone : TOutcome::oFailed;
    };
    kind.DeleteLocal = [&](const TUserFolderUserDocument& r, int row) {
        FDataSQL->RemoveUserDocumentFromUserFolder(r.FDocumentID, r.FFolderID,
                                                   t.AsDateTime(row, QStringLiteral("lastchangeddate")));
    };
    return Reconcile(local, kind);
}

bool TSyncThread::ProcessUserDocumentLinks() {
    const QString inst = FInst.FID;
    const TMemTable& t = *FTable;
    TUserDocumentLinkList local;
    FDataSQL->GetUserDocumentLinkList(local, false);
    TReconcileKind<TUserDocumentLink> kind;
    kind.Plural = Texts::BenutzerDokumentLinks;
    kind.ServerText = [&](int, int) { return ServerPosition(inst, Texts::BenutzerDokumentLink); };
    kind.LocalText = [&](const TUserDocumentLink& r) {
        return QStringLiteral("Sync %1 %2 %3/%4").arg(inst, Texts::BenutzerDokumentLink, r.FDocumentID, r.FObjectID);
    };
    kind.SameKey = [&](const TUserDocumentLink& r, int row) {
        return r.FDocumentID == t.AsString(row, QStringLiteral("documentid")) &&
               r.FObjectID == t.AsString(row, QStringLiteral("objectid")) &&
               int(r.FObjectType) == t.AsInteger(row, QStringLiteral("objecttype"));
    };
    kind.IsDeleted = [](const TUserDocumentLink& r) { return r.FIsDeleted; };
    kind.LastChange = [](const TUserDocumentLink& r) { return r.FLastChangeDateTime; };
    kind.Download = [&](int row) {
        FDataSQL->SaveUserDocumentLink(TUserDocumentLink::Create(
            t.AsString(row, QStringLiteral("documentid")), t.AsString(row, QStringLiteral("objectid")),
            ObjectTypeFromOrdinal(t.AsInteger(row, QStringLiteral("objecttype"))),
            t.AsDateTime(row, QStringLiteral("lastchangeddate")), false));
        return TOutcome::oDone;
    };
    kind.Upload = [&](const TUserDocumentLink& r) {
        FRESTConnection->PutUserDocumentLink(r.FDocumentID, r.FObjectID, r.FObjectType, r.FLastChangeDateTime,
                                             r.FIsDeleted);
        return WriteSucceeded() ? TOutcome::oDone : TOutcome::oFailed;
    };
    kind.DeleteLocal = [&](const TUserDocumentLink& r, int row) {
        FDataSQL->RemoveUserDocumentLink(r.FDocumentID, r.FObjectID, r.FObjectType,
                                         t.AsDateTime(row, QStringLiteral("lastchangeddate")));
    };
    return Reconcile(local, kind);
}

bool TSyncThread::ProcessPDFVersions() {
    const QString inst = FInst.FID;
    const TMemTable& t = *FTable;
    TPDFVersionList local;
    FDataSQL->GetPDFVersionList(local, false);
    TReconcileKind<TPDFVersion> kind;
    kind.Plural = Texts::PDFVersionen;
    kind.ServerText = [&](int row, int count) {
        return QStringLiteral("Sync %1 %2 [%3/%4]").arg(inst, Texts::PDFVersion).arg(row + 1).arg(count);
    };
    kind.LocalText = [&](const TPDFVersion& r) { return LocalPosition(inst, Texts::PDFVersion, r.FID); };
    kind.SameKey = [&](const TPDFVersion& r, int row) { return r.FID == t.AsString(row, QStringLiteral("id")); };
    kind.IsDeleted = [](const TPDFVersion& r) { return r.FIsDeleted; };
    kind.LastChange = [](const TPDFVersion& r) { return r.FLastChangeDateTime; };
    kind.Download = [&](int row) {
        const QString id = t.AsString(row, QStringLiteral("id"));
        const QString objectID = t.AsString(row, QStringLiteral("objectid"));
        const TObjectType objectType = ObjectTypeFromOrdinal(t.AsInteger(row, QStringLiteral("objecttype")));
        // A version of an object that is not stored here cannot be shown: skip it.
        if (!FDataSQL->ObjectExists(objectID, objectType))
            return TOutcome::oSkipped;
        if (!CheckFileID(id))
            return TOutcome::oFailed;
        // Straight through the cipher into a ".part" file beside the target, renamed over it when complete.
        const QString internalName = GetPDFVersionFilename(id);
        const std::unique_ptr<TEncryptedFileWriter> content =
            FCipher->NewFileWriter(internalName, InternalNameToDiskPath(FInstanceDir, internalName));
        FRESTConnection->GetPDFVersionBlob(id, *content);
        FStats.AddDownloaded(true, content->ContentSize());
        if (!IsResponseCode(200))
            return TOutcome::oFailed;
        content->Commit();
        FDataSQL->SavePDFVersion(TPDFVersion::Create(
            id, objectID, objectType, internalName, t.AsDateTime(row, QStringLiteral("creationdate")),
            t.AsDateTime(row, QStringLiteral("lastchangeddate")), false, QStringLiteral(".pdf")));
        return TOutcome::oDone;
    };
    kind.Upload = [&](const TPDFVersion& r) {
        FRESTConnection->PutPDFVersion(r.FID, r.FObjectID, r.FObjectType, r.FCreationDateTime, r.FLastChangeDateTime,
                                       r.FIsDeleted);
        if (!WriteSucceeded())
            return TOutcome::oFailed;
        if (!r.FIsDeleted)
            UploadContent(r.FInternalFilename,
                          [&](QIODevice& AContent) { FRESTConnection->PutPDFVersionBlob(r.FID, AContent); });
        return TOutcome::oDone;
    };
    kind.DeleteLocal = [&](const TPDFVersion& r, int row) {
        RemoveStoredFile(r.FInternalFilename, false);
        FDataSQL->DeletePDFVersion(r.FID, t.AsDateTime(row, QStringLiteral("lastchangeddate")));
    };
    return Reconcile(local, kind);
}
