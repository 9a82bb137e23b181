// Stored files of the active instance read into memory and document versions written from memory, so a
// document being read or annotated never exists in plain form on disk; plus the pieces the file-based
// operations share with them (where a stored file lies, what is shown instead, how a version is stored).
#include "uBaseSystem.h"

#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Overwrites the bytes in place (the buffer is not shared), so no plain text stays in freed memory.
void WipeBytes(QByteArray& ABytes) {
    if (!ABytes.isEmpty())
        std::fill(ABytes.data(), ABytes.data() + ABytes.size(), '\0');
    ABytes.clear();
}

} // namespace

QString TBaseSystem::StoredFilePath(const QString& AInternalFilename) {
    QString stored;
    try {
        stored = InternalNameToDiskPath(GetActiveInstanceDir(), AInternalFilename);
    } catch (const EInOutError&) {
        return QString(); // not a name inside the instance folder
    }
    return QFileInfo(stored).isFile() ? stored : QString();
}

QString TBaseSystem::SubstituteFileFullname(const QString& AInternalFilename) const {
    // A plain file given by its full path (static files of the program).
    if (QFileInfo(AInternalFilename).isFile() && QFileInfo(AInternalFilename).isAbsolute())
        return AInternalFilename;
    // A document shipped with the program, named without folder and extension.
    QString shipped = FProgramDir + AInternalFilename + QStringLiteral(".pdf");
    if (!AInternalFilename.isEmpty() && !AInternalFilename.contains(u'/') && !AInternalFilename.contains(u'\\') &&
        QFileInfo(shipped).isFile())
        return shipped;
    return FProgramDir + QStringLiteral("FileNotFound.pdf");
}

TStoredFileContent TBaseSystem::ReadInternalFile(const QString& AInternalFilename) {
    TStoredFileContent result;
    const QString stored = StoredFilePath(AInternalFilename);
    if (stored.isEmpty()) {
        result.Fullname = SubstituteFileFullname(AInternalFilename);
        return result;
    }
    QByteArray content;
    bool authentic = false;
    QString reason;
    try {
        authentic = FCipher->DecryptFileToBytes(AInternalFilename, stored, content);
    } catch (const Exception& e) {
        reason = e.Message();
    }
    if (!authentic) {
        WipeBytes(content);
        QString message =
            QStringLiteral("Die Datei \"%1\" konnte nicht entschlüsselt werden.").arg(QDir::toNativeSeparators(stored));
        if (!reason.isEmpty())
            message += QStringLiteral(" (%1)").arg(reason);
        throw EBaseSystem(message);
    }
    result.Fullname = stored;
    result.Content = std::move(content);
    result.InMemory = true;
    return result;
}

TPDFVersion TBaseSystem::SavePDFVersionFromBytes(const QByteArray& AContent, const QString& APDFVersionID,
                                                 const QString& AOriginalInternalFilename, const QString& AObjectID,
                                                 TObjectType AObjectType) {
    return StorePDFVersion(
        [this, &AContent](const QString& AKey, const QString& ATarget) {
            QBuffer source;
            source.setData(AContent); // shares the bytes, no copy
            source.open(QIODevice::ReadOnly);
            FCipher->EncryptStreamToFile(AKey, source, ATarget);
        },
        APDFVersionID, AOriginalInternalFilename, AObjectID, AObjectType);
}

TPDFVersion TBaseSystem::StorePDFVersion(const std::function<void(const QString&, const QString&)>& AEncrypt,
                                         const QString& APDFVersionID, const QString& AOriginalInternalFilename,
                                         const QString& AObjectID, TObjectType AObjectType) {
    TAVOLIND_ASSERT(!AOriginalInternalFilename.isEmpty(), "TBaseSystem.SavePDFVersion: Dateiname fehlt");
    TPDFVersion version;
    version.FObjectID = AObjectID;
    version.FObjectType = AObjectType;
    version.FFileExtension = QStringLiteral(".pdf");
    version.FCreationDateTime = FNow();
    version.FLastChangeDateTime = version.FCreationDateTime;
    version.FIsDeleted = false;
    if (APDFVersionID != QStringLiteral("-1")) {
        version.FID = APDFVersionID;
        version.FInternalFilename = AOriginalInternalFilename;
        const QString target = InternalNameToDiskPath(GetActiveInstanceDir(), version.FInternalFilename);
        // The new state is complete before it replaces the old one, in one step: a failure or a crash
        // keeps the old version whole. The old content is wiped afterwards, without waiting for it.
        const QString fresh = target + QStringLiteral(".new");
        AEncrypt(version.FInternalFilename, fresh);
        FWiper.Replace(fresh, target);
    } else {
        version.FID = NewGUIDText();
        version.FInternalFilename = GetPDFVersionFilename(version.FID);
        const QString target = InternalNameToDiskPath(GetActiveInstanceDir(), version.FInternalFilename);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (QFileInfo::exists(target))
            throw EBaseSystem(QStringLiteral("Die Datei existiert bereits: ") + target);
        AEncrypt(version.FInternalFilename, target);
    }
    ActiveDB().SavePDFVersion(version);
    return version;
}
