// Word index: the word list file and the word files of notes and personal documents. Plain texts are
// encrypted from and decrypted into memory, so no decrypted copy ever reaches the disk.
#include "uDatabase.h"
#include "uDatabaseHelpers.h"
#include "uUnmappedReads.h"

#include "uCodepage1252.h"
#include "uEncryptionSupport.h"
#include "uSupport.h"
#include "uWordExtraction.h"

#include <QBuffer>
#include <QFile>
#include <QMutexLocker>
#include <QSet>

#include <future>

namespace {
// Overwrites a plain text in memory before it is released.
void Wipe(QByteArray& AData) { AData.fill('\0'); }

// Encrypts APlain into AFileName (temporary name, then rename) and wipes APlain in every case.
void EncryptPlainToFile(const TCipherData& ACipher, const QString& AKey, QByteArray& APlain, const QString& AFileName) {
    QBuffer buffer(&APlain);
    buffer.open(QIODevice::ReadOnly);
    try {
        ACipher.EncryptStreamToFile(AKey, buffer, AFileName);
    } catch (...) {
        buffer.close();
        Wipe(APlain);
        throw;
    }
    buffer.close();
    Wipe(APlain);
}
} // namespace

QString TDBData::WordListFileName() const { return GetInstanceDir() + QStringLiteral("Wordlist.txt"); }

void TDBData::RequireWordList() {
    QMutexLocker lock(&FCritSectionWordList);
    if (FWordListLoaded)
        return;
    FWordListLoaded = true;
    FWordList.Clear();
    if (!Cipher() || !QFile::exists(WordListFileName()))
        return;
    QByteArray plain;
    try {
        if (Cipher()->DecryptFileToBytes(FInstanceID, WordListFileName(), plain))
            FWordList.FromText(plain);
    } catch (const std::exception&) {
        // A damaged or foreign file: the list starts empty, as after a failed decryption.
        FWordList.Clear();
    }
    Wipe(plain);
}

void TDBData::StartWordListLoad() {
    if (!Cipher())
        return;
    {
        const std::lock_guard lock(FPostingsLock);
        FPostingsWanted = true;
    }
    StartPostingsLoad();
    QMutexLocker loader(&FLoaderLock);
    if (FWordListLoader.joinable())
        return;
    {
        QMutexLocker lock(&FCritSectionWordList);
        if (FWordListLoaded)
            return;
    }
    // The load holds the word-list lock before this returns, so whoever needs the list meanwhile waits for
    // this load instead of racing it and loading the list a second time in its own thread (a first search
    // right after the login did, and took longer than the load).
    std::promise<void> locked;
    std::future<void> started = locked.get_future();
    FWordListLoader = std::thread([this, locked = std::move(locked)]() mutable {
        QMutexLocker lock(&FCritSectionWordList);
        locked.set_value();
        try {
            RequireWordList();
        } catch (...) {
            // Out of memory at worst: the next use of the list tries again.
            FWordList.Clear();
            FWordListLoaded = false;
        }
    });
    started.wait();
}

void TDBData::WaitForWordListLoad() {
    QMutexLocker loader(&FLoaderLock);
    if (FWordListLoader.joinable())
        FWordListLoader.join();
    if (FPostingsLoader.joinable())
        FPostingsLoader.join();
}

bool TDBData::WordListLoaded() {
    QMutexLocker lock(&FCritSectionWordList);
    return FWordListLoaded;
}

void TDBData::SaveWordList() {
    TAVOLIND_ASSERT(Cipher() != nullptr, QStringLiteral("SaveWordList: keine Verschlüsselung"));
    QMutexLocker lock(&FCritSectionWordList);
    RequireWordList(); // never replaces the file by a list that was not loaded
    QByteArray plain = FWordList.ToText();
    EncryptPlainToFile(*Cipher(), FInstanceID, plain, WordListFileName());
}

QStringList TDBData::GetWordListEntries() {
    QMutexLocker lock(&FCritSectionWordList);
    RequireWordList();
    FWordList.Sort();
    QStringList result;
    result.reserve(FWordList.Count());
    for (qsizetype i = 0; i < FWordList.Count(); ++i)
        result.append(FWordList.At(i).Word + QLatin1Char('=') + QString::number(FWordList.At(i).ID));
    return result;
}

void TDBData::CleanupWordList() {
    CleanupWordObjectMapping();
    // Word-list lock first, statements inside it: the documented lock order.
    QMutexLocker lock(&FCritSectionWordList);
    RequireWordList();
    // Straight into the set, without a text per ID as GetWordIDList makes (300,000 of them at council scale).
    QSet<qint64> usedIDs;
    usedIDs.reserve(FWordList.Count());
    {
        QMutexLocker statements(&FCritSectionSQL);
        const TUnmappedReads unmapped(*this);
        Query(QStringLiteral("select distinct wordid from wordobjectmapping"), {},
              [&](const TSQLiteRow& r) { usedIDs.insert(r.Int(0)); });
    }
    FWordList.RemoveUnused(usedIDs);
}

void TDBData::WriteObjectWordFile(const QString& AID, TObjectType AObjectType, const QString& AText) {
    TAVOLIND_ASSERT(AObjectType == TObjectType::otNote || AObjectType == TObjectType::otUserDocument,
                    QStringLiteral("WriteObjectWordFile: ungültiger Objekttyp"));
    if (AText.isEmpty())
        return;
    TAVOLIND_ASSERT(Cipher() != nullptr, QStringLiteral("WriteObjectWordFile: keine Verschlüsselung"));
    // The ID becomes part of a file name: it must not name another folder or file.
    if (AID.isEmpty() || RemoveInvalidFileNameChars(AID) != AID)
        throw EInOutError(QStringLiteral("Ungültige Objekt-ID für die Wortdatei: \"%1\"").arg(AID));
    const bool isNote = AObjectType == TObjectType::otNote;
    const QString relative = isNote ? QStringLiteral("n") + AID : GetUserDocumentFilename(AID);
    const QString key = isNote ? relative : QStringLiteral("usrdoc") + AID;
    QByteArray plain = EncodeWindows1252(QString(WordFileMarker + QStringLiteral("\r\n") + AText));
    EncryptPlainToFile(*Cipher(), key, plain,
                       InternalNameToDiskPath(GetInstanceDir(), relative + QStringLiteral(".wl")));
}
