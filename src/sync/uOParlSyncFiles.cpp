// OParl files: download from accessUrl (else downloadUrl), checked against the announced size and
// checksum while the bytes pass through the cipher into a ".part" file, renamed into place only when they
// match; the word file from the file's text and the object's own texts.

#include "uOParlSyncThread.h"

#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uOParlIdMap.h"
#include "uSettings.h"
#include "uSupport.h"
#include "uWordExtraction.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>

#include <openssl/evp.h>

#include <algorithm>

namespace {

// Passes the bytes on to the encrypting writer and hashes them on the way (OpenSSL's digests: several
// times as fast as Qt's own SHA-512). ADigest null: no checksum to compare.
class THashingSink : public QIODevice {
public:
    THashingSink(QIODevice& ATarget, const EVP_MD* ADigest) : FTarget(ATarget) {
        if (ADigest) {
            FContext.reset(EVP_MD_CTX_new());
            if (!FContext || EVP_DigestInit_ex(FContext.get(), ADigest, nullptr) != 1)
                throw EInOutError(QStringLiteral("Prüfsumme kann nicht berechnet werden."));
        }
        open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }
    qint64 Written() const { return FWritten; }
    // Lower-case hex of the digest (empty without one).
    QString Digest() {
        if (!FContext)
            return {};
        unsigned char value[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(FContext.get(), value, &size);
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(value), int(size)).toHex());
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* AData, qint64 ALen) override {
        const qint64 written = FTarget.write(AData, ALen);
        if (written != ALen) {
            setErrorString(FTarget.errorString());
            return -1;
        }
        if (FContext)
            EVP_DigestUpdate(FContext.get(), AData, size_t(ALen));
        FWritten += ALen;
        return ALen;
    }

private:
    struct TFree {
        void operator()(EVP_MD_CTX* AContext) const { EVP_MD_CTX_free(AContext); }
    };
    QIODevice& FTarget;
    std::unique_ptr<EVP_MD_CTX, TFree> FContext;
    qint64 FWritten = 0;
};

// The extension of a stored file: it names decrypted working copies, so it is only letters and digits.
QString SafeExtension(const QString& AFileName, const QString& AMimeType) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString suffix = QFileInfo(AFileName).suffix();
    if (!AFileName.contains(u'/') && !AFileName.contains(u'\\') && safe.match(suffix).hasMatch())
        return u'.' + suffix.toLower();
    if (AMimeType == QLatin1String("application/pdf") || AMimeType.isEmpty())
        return QStringLiteral(".pdf");
    if (AMimeType.startsWith(QLatin1String("text/")))
        return QStringLiteral(".txt");
    return QStringLiteral(".bin");
}

bool IsMissingMarker(const QString& AInternalName) {
    return AInternalName.isEmpty() || AInternalName == QLatin1String("404") || AInternalName == QLatin1String("498") ||
           AInternalName == QLatin1String("999");
}

QString Shown(const QString& AText) { return AText.size() > 120 ? AText.left(120) + QStringLiteral("…") : AText; }

} // namespace

TOParlFile TOParlSyncThread::FileOf(const QJsonObject& AFile) {
    TOParlFile f;
    f.LocalID = FIds->LocalID(OParl::Text(AFile, "id"));
    f.Name = OParl::Text(AFile, "name");
    if (f.Name.isEmpty())
        f.Name = OParl::Text(AFile, "fileName");
    f.FileExt = SafeExtension(OParl::Text(AFile, "fileName"), OParl::Text(AFile, "mimeType"));
    const auto dateOf = [&](const char* AKey) {
        try {
            const QString text = OParl::Text(AFile, AKey);
            return text.isEmpty() ? TDateTime() : ISO8601ToLocalDateTime(text);
        } catch (const Exception&) {
            return TDateTime();
        }
    };
    f.Date = dateOf("date");
    f.Modified = dateOf("modified");
    f.Url = OParl::Text(AFile, "accessUrl");
    if (f.Url.isEmpty())
        f.Url = OParl::Text(AFile, "downloadUrl");
    const QJsonValue size = AFile.value(QLatin1String("size"));
    if (size.isDouble() && size.toDouble() >= 0)
        f.Size = qint64(size.toDouble());
    f.Sha512 = OParl::Text(AFile, "sha512Checksum").toLower();
    f.Sha1 = OParl::Text(AFile, "sha1Checksum").toLower();
    f.Text = OParl::Text(AFile, "text");
    return f;
}

bool TOParlSyncThread::StoredFileExists(const QString& AInternalName) const {
    return !IsMissingMarker(AInternalName) && QFileInfo::exists(InternalNameToDiskPath(FInstanceDir, AInternalName));
}

void TOParlSyncThread::RemoveStoredFile(const QString& AInternalName) {
    if (IsMissingMarker(AInternalName))
        return;
    const QString path = InternalNameToDiskPath(FInstanceDir, AInternalName);
    WipeAndDeleteFile(path);
    WipeAndDeleteFile(path + QStringLiteral(".wl"));
}

void TOParlSyncThread::WriteWordFile(const QString& AInternalName, const QString& AText) {
    // No word lines of a server: everything after the marker is free text, scanned for words.
    QStringEncoder ansi("windows-1252");
    const QByteArray words = WordFileMarker.toLatin1() + "\r\n" + QByteArray(ansi.encode(AText)) + "\r\n";
    auto file = FCipher->NewFileWriter(AInternalName,
                                       InternalNameToDiskPath(FInstanceDir, AInternalName) + QStringLiteral(".wl"));
    if (file->write(words) != words.size())
        throw EInOutError(QStringLiteral("Wortliste konnte nicht geschrieben werden: %1").arg(file->errorString()));
    file->Commit();
    if (FDataSQL->GetMetaFieldValue(QStringLiteral("INDEXSTATE"), QString()) != QLatin1String("1"))
        FDataSQL->SetMetaFieldValue(QStringLiteral("INDEXSTATE"), 1);
}

void TOParlSyncThread::OpenTransfers() {
    const int transfers = std::clamp(FSettings->Sync.ParallelTransfers, 1, TSyncSettings::MaxParallelTransfers);
    if (transfers <= 1)
        return;
    auto pool = std::make_unique<TOParlTransferPool>(
        transfers,
        [this] { return std::make_unique<TOParlClient>(FInst.FRISURL, FSettings->Proxy, *FCipher, FRestOptions); },
        [this](TOParlClient& AClient, TOParlFetchJob& AJob) { FetchFile(AClient, AJob); });
    std::lock_guard lock(FClientLock);
    FTransfers = std::move(pool);
    if (Terminated())
        FTransfers->Abort();
}

void TOParlSyncThread::CloseTransfers() {
    FPrefetched.clear();
    std::unique_ptr<TOParlTransferPool> pool;
    {
        std::lock_guard lock(FClientLock);
        pool = std::move(FTransfers);
    }
    // Freed outside the lock: it waits for its workers.
}

void TOParlSyncThread::FetchFile(TOParlClient& AClient, TOParlFetchJob& AJob) {
    try {
        AJob.Content =
            FCipher->NewFileWriter(AJob.InternalName, InternalNameToDiskPath(FInstanceDir, AJob.InternalName));
        using TDigest = TOParlFetchJob::TDigest;
        THashingSink sink(*AJob.Content, AJob.DigestKind == TDigest::Sha512 ? EVP_sha512()
                                         : AJob.DigestKind == TDigest::Sha1 ? EVP_sha1()
                                                                            : nullptr);
        // A file larger than announced fails as soon as it is; no limit when no size is given.
        AClient.GetFile(AJob.Url, sink, AJob.MaxBytes);
        AJob.Received = sink.Written();
        AJob.Digest = sink.Digest();
    } catch (...) {
        AJob.Error = std::current_exception();
    }
}

namespace {
std::shared_ptr<TOParlFetchJob> NewFileJob(const TOParlFile& AFile, const QString& AInternalName) {
    auto job = std::make_shared<TOParlFetchJob>();
    job->Url = AFile.Url;
    job->InternalName = AInternalName;
    job->MaxBytes = AFile.Size >= 0 ? AFile.Size : -1;
    // SHA-512 when given, else SHA-1 (deprecated by the standard, still checked when it is all there is).
    job->DigestKind = !AFile.Sha512.isEmpty() ? TOParlFetchJob::TDigest::Sha512
                      : !AFile.Sha1.isEmpty() ? TOParlFetchJob::TDigest::Sha1
                                              : TOParlFetchJob::TDigest::None;
    return job;
}
} // namespace

void TOParlSyncThread::PrefetchFile(const TOParlFile& AFile, const QString& AInternalName) {
    // A file the meeting names twice (one paper behind two agenda items) is fetched ahead once: two
    // transfers never write the same ".part" file.
    if (!FTransfers || FTransfers->FellBack() || Terminated() || AFile.Url.isEmpty() ||
        FPrefetched.contains(AInternalName))
        return;
    const auto job = NewFileJob(AFile, AInternalName);
    FPrefetched.insert(AInternalName, job);
    FTransfers->Submit(job);
}

void TOParlSyncThread::FallBackToOneTransfer() {
    Log(QStringLiteral("TOParlSyncThread(%1): Server ausgelastet, Übertragungen nacheinander").arg(ThreadID()));
    FTransfers->FallBackToOne();
    for (const auto& job : std::as_const(FPrefetched))
        FTransfers->Forget(job);
    FPrefetched.clear();
}

std::shared_ptr<TOParlFetchJob> TOParlSyncThread::TakeFile(const TOParlFile& AFile, const QString& AInternalName) {
    std::shared_ptr<TOParlFetchJob> job = FPrefetched.take(AInternalName);
    if (job && job->Url != AFile.Url) { // fetched for other bytes: never used for these, but let it end first
        FTransfers->Await(job);
        job.reset();
    }
    if (job && !FTransfers->Await(job))
        job.reset(); // no worker got to it
    if (job && job->ServerBusy()) {
        FallBackToOneTransfer(); // and this file once more on the run's own connection
        job.reset();
    }
    if (job)
        return job;
    job = NewFileJob(AFile, AInternalName);
    FetchFile(*FClient, *job);
    if (job->ServerBusy() && FTransfers && !FTransfers->FellBack() && !Terminated()) {
        // Refused while transfers of the pool were under way: one at a time from now on, and once more.
        FallBackToOneTransfer();
        job = NewFileJob(AFile, AInternalName);
        FetchFile(*FClient, *job);
    }
    return job;
}

bool TOParlSyncThread::StoreFile(const TOParlFile& AFile, const QString& AInternalName, const QString& AIndexText) {
    const QString named = QStringLiteral("%1: Datei \"%2\"").arg(FCurrentObjectText, Shown(AFile.Name));
    const auto missing = [&](const QString& AReason) {
        Warn(QStringLiteral("%1 nicht gespeichert: %2").arg(named, AReason));
        RemoveStoredFile(AInternalName);
        WriteWordFile(AInternalName, AIndexText); // the name stays searchable
        return false;
    };
    if (AFile.Url.isEmpty())
        return missing(QStringLiteral("keine accessUrl und keine downloadUrl"));
    if (Terminated())
        return false;
    const std::shared_ptr<TOParlFetchJob> job = TakeFile(AFile, AInternalName);
    if (Terminated())
        return false;
    try {
        if (job->Error)
            std::rethrow_exception(job->Error);
    } catch (const EHttpProtocolError& e) {
        return missing(QStringLiteral("HTTPStatusCode=%1, %2").arg(e.ErrorCode()).arg(e.Message()));
    } catch (const EOParlError& e) {
        return missing(e.Message());
    } catch (const EHttpError& e) {
        // A file larger than announced, a time-out, a lost connection: this file only.
        return missing(e.Message());
    }
    FStats.AddDownloaded(true, job->Received);
    if (job->Received == 0)
        return missing(QStringLiteral("die Datei ist leer"));
    if (AFile.Size >= 0 && job->Received != AFile.Size)
        return missing(QStringLiteral("%1 Bytes statt der angegebenen %2").arg(job->Received).arg(AFile.Size));
    if (job->DigestKind == TOParlFetchJob::TDigest::Sha512 && job->Digest != AFile.Sha512)
        return missing(QStringLiteral("die SHA-512-Prüfsumme stimmt nicht"));
    if (job->DigestKind == TOParlFetchJob::TDigest::Sha1 && job->Digest != AFile.Sha1)
        return missing(QStringLiteral("die SHA-1-Prüfsumme stimmt nicht"));
    job->Content->Finish(false);
    job->Content->Commit();
    WriteWordFile(AInternalName, AFile.Text + QStringLiteral("\r\n") + AIndexText);
    return true;
}
