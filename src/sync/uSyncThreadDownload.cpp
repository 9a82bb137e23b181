// Download of one object's content and word list into the encrypted instance folder, and the removal of
// stored files.

#include "uSyncThread.h"

#include "dOzkRest.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <filesystem>

namespace {
const TStatusTargets BarLog = StatusTargetsDefault;

// Separates the server's word list from the object's own metadata text in a word file.
const QByteArray IndexTextMarker = "{43C7A291-85F5-4863-85C6-41B0FE90177B}";

QString MessageOf(const std::exception& e) {
    const auto* ex = dynamic_cast<const Exception*>(&e);
    return ex ? ex->Message() : QString::fromLocal8Bit(e.what());
}

// A new, exclusively created file in the private temporary folder; names never collide between runs.
std::unique_ptr<QTemporaryFile> NewTempFile(const QString& ABaseName, const QString& AExtension) {
    auto file = std::make_unique<QTemporaryFile>(GetTempDir() + ABaseName + QStringLiteral(".XXXXXX") + AExtension);
    file->setAutoRemove(false);
    if (!file->open())
        throw EInOutError(QStringLiteral("Temporäre Datei konnte nicht angelegt werden: %1").arg(file->errorString()));
    return file;
}

void WipeTempFile(QTemporaryFile& AFile) {
    AFile.close();
    try {
        WipeAndDeleteFile(AFile.fileName());
    } catch (const std::exception&) {
        QFile::remove(AFile.fileName()); // last resort: never leave a plain copy behind
    }
}

bool IsMissingContentMarker(const QString& AInternalName) {
    return AInternalName.isEmpty() || AInternalName == QLatin1String("404") || AInternalName == QLatin1String("498") ||
           AInternalName == QLatin1String("999");
}
} // namespace

void TSyncThread::DownloadContent(const QString& AObjectID, TObjectType AObjectType, QIODevice& AStream) {
    TdmOzkRest& rest = *FRESTConnection;
    switch (AObjectType) {
    case TObjectType::otAgendaItem: rest.GetAgendaitemPDFBlob(AObjectID, AStream); break;
    case TObjectType::otWebDocument: rest.GetWebDocumentBlob(AObjectID, AStream); break;
    case TObjectType::otMeetingDocument: rest.GetMeetingDocumentBlob(AObjectID, AStream); break;
    case TObjectType::otAgendaItemDocument: rest.GetAgendaitemDocumentBlob(AObjectID, AStream); break;
    case TObjectType::otUserDocument: rest.GetUserDocumentBlob(AObjectID, AStream); break;
    default: break;
    }
}

void TSyncThread::DownloadIndexWords(const QString& AObjectID, TObjectType AObjectType, QIODevice& AStream) {
    TdmOzkRest& rest = *FRESTConnection;
    switch (AObjectType) {
    case TObjectType::otAgendaItem: rest.GetAgendaitemIndexWordsBlob(AObjectID, AStream); break;
    case TObjectType::otWebDocument: rest.GetWebDocumentIndexWordsBlob(AObjectID, AStream); break;
    case TObjectType::otMeetingDocument: rest.GetMeetingDocumentIndexWordsBlob(AObjectID, AStream); break;
    case TObjectType::otAgendaItemDocument: rest.GetAgendaitemDocumentIndexWordsBlob(AObjectID, AStream); break;
    case TObjectType::otUserDocument: rest.GetUserDocumentIndexWordsBlob(AObjectID, AStream); break;
    default: break;
    }
}

void TSyncThread::ReplaceInstanceFile(const QString& ATargetName, const std::function<void(const QString&)>& AWrite) {
    const QString target = InternalNameToDiskPath(FInstanceDir, ATargetName);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Ordner konnte nicht angelegt werden: %1").arg(folder));
    // Written beside the target and renamed over it at the end: a failure never leaves a damaged file.
    QTemporaryFile part(target + QStringLiteral(".XXXXXX.part"));
    if (!part.open())
        throw EInOutError(QStringLiteral("Datei konnte nicht angelegt werden: %1").arg(part.errorString()));
    part.close();
    AWrite(part.fileName());
    std::error_code error;
    std::filesystem::rename(part.fileName().toStdString(), target.toStdString(), error);
    if (error)
        throw EInOutError(QStringLiteral("Datei konnte nicht gespeichert werden: %1: %2")
                              .arg(target, QString::fromLocal8Bit(error.message().c_str())));
    part.setAutoRemove(false); // renamed away
}

void TSyncThread::EncryptIntoInstance(const QString& AKeyName, const QString& ATargetName, const QString& APlainFile) {
    ReplaceInstanceFile(ATargetName, [&](const QString& APart) {
        if (!FCipher->EncryptFile(AKeyName, APlainFile, APart))
            throw EInOutError(QStringLiteral("Datei konnte nicht verschlüsselt werden: %1").arg(ATargetName));
    });
}

void TSyncThread::EncryptIntoInstance(const QString& AKeyName, const QString& ATargetName, QIODevice& APlainStream) {
    ReplaceInstanceFile(ATargetName, [&](const QString& APart) {
        APlainStream.seek(0);
        FCipher->EncryptStreamToFile(AKeyName, APlainStream, APart);
    });
}

void TSyncThread::RemoveStoredFile(const QString& AInternalName, bool AWithWordFile) {
    if (IsMissingContentMarker(AInternalName))
        return;
    const QString path = InternalNameToDiskPath(FInstanceDir, AInternalName);
    WipeAndDeleteFile(path);
    if (AWithWordFile)
        WipeAndDeleteFile(path + QStringLiteral(".wl"));
}

QString TSyncThread::InstanceFolderPath(const QString& ARelativeFolder) const {
    QString name = ARelativeFolder;
    while (name.endsWith(QLatin1Char('\\')))
        name.chop(1);
    return InternalNameToDiskPath(FInstanceDir, name);
}

void TSyncThread::RemoveInstanceFolder(const QString& ARelativeFolder) {
    QDir folder(InstanceFolderPath(ARelativeFolder));
    if (folder.exists() && !folder.removeRecursively())
        throw EInOutError(QStringLiteral("Ordner konnte nicht gelöscht werden: %1").arg(folder.path()));
}

bool TSyncThread::GetBlobAndSaveAsFile(const QString& AObjectID, const QString& AInternalFilename,
                                       const QString& AIndexText, TObjectType AObjectType, QString& AErrorCode) {
    TAVOLIND_ASSERT(AObjectType == TObjectType::otMeeting || AObjectType == TObjectType::otAgendaItem ||
                        AObjectType == TObjectType::otWebDocument || AObjectType == TObjectType::otMeetingDocument ||
                        AObjectType == TObjectType::otAgendaItemDocument || AObjectType == TObjectType::otUserDocument,
                    "Ungültiger Typ");
    AErrorCode.clear();
    if (Terminated())
        return false;
    CheckNetwork();
    if (FStopDownloadingFiles)
        return false;

    std::unique_ptr<QTemporaryFile> content;
    std::unique_ptr<QTemporaryFile> words;
    const auto cleanup = qScopeGuard([&] {
        if (content)
            WipeTempFile(*content);
        if (words)
            WipeTempFile(*words);
    });
    try {
        content = NewTempFile(QStringLiteral("temp"), QStringLiteral(".bin"));
        words = NewTempFile(QStringLiteral("tempwl"), QStringLiteral(".bin"));
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Sync: Fehler (Inhalt): ") + MessageOf(e), TStatusType::stError, BarLog);
        AErrorCode = QStringLiteral("999");
        return false;
    }

    const bool contentRequested = AObjectType != TObjectType::otMeeting;
    try {
        DownloadContent(AObjectID, AObjectType, *content);
        FStats.AddDownloaded(true, content->size());
        if (Terminated() || (contentRequested && !IsResponseCode(200))) {
            if (!Terminated())
                SetStatus(QStringLiteral("Sync: Fehler: HTTPStatusCode=%1, %2 (Inhalt)")
                              .arg(FRESTConnection->Http().ResponseCode())
                              .arg(FRESTConnection->Http().ResponseText()),
                          TStatusType::stError, BarLog);
            AErrorCode = QStringLiteral("999");
            return false;
        }
    } catch (const EDownloadCanceledException&) {
        SetStatus(QStringLiteral("%1 Download abgebrochen").arg(FCurrentObjectText), TStatusType::stWarning, BarLog);
        return false;
    } catch (const EHttpProtocolError& e) {
        if (e.ErrorCode() == 498) {
            SetStatus(QStringLiteral("%1 Benutzer hat keinen Zugriff auf die Inhalte").arg(FCurrentObjectText),
                      TStatusType::stWarning, BarLog);
            AErrorCode = QStringLiteral("498");
        } else if (e.ErrorCode() == 404) {
            SetStatus(QStringLiteral("%1 Inhalt im Web nicht gefunden").arg(FCurrentObjectText), TStatusType::stWarning,
                      BarLog);
            AErrorCode = QStringLiteral("404");
        } else {
            SetStatus(QStringLiteral("Sync: Fehler: HTTPStatusCode=%1, %2 (Inhalt)").arg(e.ErrorCode()).arg(e.Message()),
                      TStatusType::stError, BarLog);
            AErrorCode = QString::number(e.ErrorCode());
            return false;
        }
    } catch (const std::exception& e) {
        if (!Terminated())
            SetStatus(QStringLiteral("Sync: Fehler (Inhalt): ") + MessageOf(e), TStatusType::stError, BarLog);
        AErrorCode = QStringLiteral("999");
        return false;
    }

    // Content that the server refused or misses is not stored; the word file still makes the metadata
    // searchable.
    const bool contentFetched = contentRequested && AErrorCode.isEmpty();
    try {
        if (contentFetched) {
            try {
                DownloadIndexWords(AObjectID, AObjectType, *words);
                FStats.AddDownloaded(false, words->size());
            } catch (const EDownloadCanceledException&) {
                throw;
            } catch (const std::exception& e) {
                words->resize(0); // a half-read word list would poison the index
                words->seek(0);
                SetStatus(QStringLiteral("Sync: Fehler (Inhalt-Index): ") + MessageOf(e), TStatusType::stWarning,
                          BarLog);
            }
        }
        if (Terminated())
            return false;
        if (!AIndexText.isEmpty()) {
            words->seek(words->size());
            QStringEncoder ansi("windows-1252");
            QByteArray lines = IndexTextMarker + "\r\n";
            lines += QByteArray(ansi.encode(AIndexText)) + "\r\n";
            if (words->write(lines) != lines.size())
                throw EInOutError(QStringLiteral("Wortliste konnte nicht geschrieben werden: %1").arg(words->errorString()));
        }
        content->close();
        words->close();
        if (contentFetched)
            EncryptIntoInstance(AInternalFilename, AInternalFilename, content->fileName());
        EncryptIntoInstance(AInternalFilename, AInternalFilename + QStringLiteral(".wl"), words->fileName());
        FDataSQL->SetMetaFieldValue(QStringLiteral("INDEXSTATE"), 1);
    } catch (const EDownloadCanceledException&) {
        SetStatus(QStringLiteral("%1 Download abgebrochen").arg(FCurrentObjectText), TStatusType::stWarning, BarLog);
        AErrorCode.clear();
        return false;
    } catch (const std::exception& e) {
        if (!Terminated())
            SetStatus(QStringLiteral("Sync: Fehler (Inhalt): ") + MessageOf(e), TStatusType::stError, BarLog);
        AErrorCode = QStringLiteral("999");
        return false;
    }
    return true;
}
