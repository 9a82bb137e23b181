// Download of one object's content and word list into the encrypted instance folder, and the removal of
// stored files. A download is fetched (content through the cipher straight into a ".part" file beside its
// target, the word list into memory) and then stored (reports, counters, rename, word file): with
// transfers in flight the fetching runs ahead on the pool's connections, the storing always on the run's
// thread in the run's order.

#include "uSyncThread.h"

#include "dOzkRest.h"
#include "dOzkRestTable.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>

namespace {
const TStatusTargets BarLog = StatusTargetsDefault;
const TStatusTargets Bar{TStatusTarget::sltStatusbar};

// Separates the server's word list from the object's own metadata text in a word file.
const QByteArray IndexTextMarker = "{43C7A291-85F5-4863-85C6-41B0FE90177B}";

QString MessageOf(const std::exception& e) {
    const auto* ex = dynamic_cast<const Exception*>(&e);
    return ex ? ex->Message() : QString::fromLocal8Bit(e.what());
}

bool IsMissingContentMarker(const QString& AInternalName) {
    return AInternalName.isEmpty() || AInternalName == QLatin1String("404") || AInternalName == QLatin1String("498") ||
           AInternalName == QLatin1String("999");
}

QString JobKey(TObjectType AType, const QString& AObjectID) {
    return QString::number(int(AType)) + QLatin1Char(':') + AObjectID;
}

// "%1 KB" values: bytes / 1024 rounded up.
qint64 KiloBytesUp(qint64 ABytes) { return (ABytes + 1023) / 1024; }
} // namespace

void TSyncThread::DownloadContent(TdmOzkRest& ARest, const QString& AObjectID, TObjectType AObjectType,
                                  QIODevice& AStream) {
    switch (AObjectType) {
    case TObjectType::otAgendaItem:
        ARest.GetAgendaitemPDFBlob(AObjectID, AStream);
        break;
    case TObjectType::otWebDocument:
        ARest.GetWebDocumentBlob(AObjectID, AStream);
        break;
    case TObjectType::otMeetingDocument:
        ARest.GetMeetingDocumentBlob(AObjectID, AStream);
        break;
    case TObjectType::otAgendaItemDocument:
        ARest.GetAgendaitemDocumentBlob(AObjectID, AStream);
        break;
    case TObjectType::otUserDocument:
        ARest.GetUserDocumentBlob(AObjectID, AStream);
        break;
    default:
        break;
    }
}

void TSyncThread::DownloadIndexWords(TdmOzkRest& ARest, const QString& AObjectID, TObjectType AObjectType,
                                     QIODevice& AStream) {
    switch (AObjectType) {
    case TObjectType::otAgendaItem:
        ARest.GetAgendaitemIndexWordsBlob(AObjectID, AStream);
        break;
    case TObjectType::otWebDocument:
        ARest.GetWebDocumentIndexWordsBlob(AObjectID, AStream);
        break;
    case TObjectType::otMeetingDocument:
        ARest.GetMeetingDocumentIndexWordsBlob(AObjectID, AStream);
        break;
    case TObjectType::otAgendaItemDocument:
        ARest.GetAgendaitemDocumentIndexWordsBlob(AObjectID, AStream);
        break;
    case TObjectType::otUserDocument:
        ARest.GetUserDocumentIndexWordsBlob(AObjectID, AStream);
        break;
    default:
        break;
    }
}

void TSyncThread::FetchObject(TdmOzkRest& ARest, TFetchJob& AJob) {
    AJob.Reset();
    if (AJob.ListRequest) {
        try {
            AJob.List = std::make_unique<TMemTable>();
            AJob.ListRequest(ARest, *AJob.List);
            AJob.ContentCode = ARest.Http().ResponseCode();
        } catch (...) {
            AJob.ContentError = std::current_exception();
        }
        return;
    }
    const bool contentRequested = AJob.ObjectType != TObjectType::otMeeting;
    try {
        if (contentRequested) {
            AJob.Content =
                FCipher->NewFileWriter(AJob.InternalName, InternalNameToDiskPath(FInstanceDir, AJob.InternalName));
            DownloadContent(ARest, AJob.ObjectID, AJob.ObjectType, *AJob.Content);
        }
        AJob.ContentCode = ARest.Http().ResponseCode();
        AJob.ContentText = ARest.Http().ResponseText();
    } catch (...) {
        AJob.ContentError = std::current_exception();
        return;
    }
    if (!contentRequested || AJob.ContentCode != 200 || Terminated())
        return;
    // The tag and the last block are written here, so that storing only renames.
    try {
        AJob.Content->Finish(false);
    } catch (...) {
        AJob.FinishError = std::current_exception();
        return;
    }
    QBuffer words(&AJob.WordList);
    words.open(QIODevice::WriteOnly);
    try {
        DownloadIndexWords(ARest, AJob.ObjectID, AJob.ObjectType, words);
    } catch (...) {
        AJob.WordListError = std::current_exception();
        return;
    }
    // The word file as far as the server gives it; storing adds the object's own text. Should this fail,
    // storing makes it once more and reports what goes wrong then.
    try {
        AJob.Words = FCipher->NewFileWriter(AJob.InternalName, WordFileName(AJob.InternalName));
        if (AJob.Words->write(AJob.WordList) != AJob.WordList.size())
            AJob.Words.reset();
    } catch (...) {
        AJob.Words.reset();
    }
}

QString TSyncThread::WordFileName(const QString& AInternalName) const {
    return InternalNameToDiskPath(FInstanceDir, AInternalName) + QStringLiteral(".wl");
}

void TSyncThread::Prefetch(TObjectType AObjectType, const QString& AObjectID, const QString& AInternalName,
                           const QString& AObjectText) {
    if (!FTransfers || FTransfers->FellBack() || Terminated())
        return;
    auto job = std::make_shared<TFetchJob>();
    job->ObjectID = AObjectID;
    job->ObjectType = AObjectType;
    job->InternalName = AInternalName;
    job->ObjectText = AObjectText;
    const QString key = JobKey(AObjectType, AObjectID);
    if (const auto old = FPrefetched.take(key)) {
        if (old->InternalName == AInternalName) { // already on its way (planned ahead)
            FPrefetched.insert(key, old);
            return;
        }
        FTransfers->Forget(old);
    }
    FPrefetched.insert(key, job);
    FTransfers->Submit(job);
}

void TSyncThread::PrefetchList(const QString& AKey, TListRequest ARequest) {
    if (!FTransfers || FTransfers->FellBack() || Terminated() || FPrefetched.contains(AKey))
        return;
    auto job = std::make_shared<TFetchJob>();
    job->ListRequest = std::move(ARequest);
    FPrefetched.insert(AKey, job);
    FTransfers->Submit(job);
}

const TMemTable* TSyncThread::PeekList(const QString& AKey) {
    const std::shared_ptr<TFetchJob> job = FPrefetched.value(AKey);
    if (!job)
        return nullptr;
    if (!job->Awaited) {
        if (!FTransfers->Await(job, true)) {
            FPrefetched.remove(AKey); // no worker got to it: the run asks itself when it needs the list
            return nullptr;
        }
        job->Awaited = true;
    }
    return job->ContentError || job->ContentCode != 200 ? nullptr : job->List.get();
}

bool TSyncThread::FetchList(const QString& AKey, const TListRequest& ARequest, TMemTable& ATable) {
    if (const std::shared_ptr<TFetchJob> job = FPrefetched.take(AKey)) {
        if (job->Awaited || FTransfers->Await(job)) {
            if (!job->ServerBusy()) {
                if (job->ContentError)
                    std::rethrow_exception(job->ContentError);
                ATable = std::move(*job->List);
                return job->ContentCode == 200;
            }
            FallBackToOneTransfer(); // and once more on the run's own connection
        }
    }
    ARequest(*FRESTConnection, ATable);
    return IsResponseCode(200);
}

void TSyncThread::FallBackToOneTransfer() {
    Log(QStringLiteral("TSyncThread(%1): Server ausgelastet, Übertragungen nacheinander").arg(ThreadID()));
    FTransfers->FallBackToOne();
    ForgetPrefetched();
}

void TSyncThread::ForgetPrefetched(const QStringList& AKeep) {
    for (auto it = FPrefetched.begin(); it != FPrefetched.end();) {
        if (AKeep.contains(it.key())) {
            ++it;
            continue;
        }
        FTransfers->Forget(it.value());
        it = FPrefetched.erase(it);
    }
}

std::shared_ptr<TFetchJob> TSyncThread::TakePrefetched(TObjectType AObjectType, const QString& AObjectID,
                                                       const QString& AInternalName) {
    std::shared_ptr<TFetchJob> job = FPrefetched.take(JobKey(AObjectType, AObjectID));
    if (!job)
        return nullptr;
    if (job->InternalName != AInternalName) { // fetched for another place: never used there
        FTransfers->Forget(job);
        return nullptr;
    }
    if (!FTransfers->Await(job))
        return nullptr; // no worker got to it
    if (job->ServerBusy()) {
        // The server refuses parallel load: one transfer at a time for the rest of the run, and this
        // object once more on the run's own connection.
        FallBackToOneTransfer();
        return nullptr;
    }
    return job;
}

void TSyncThread::ObserveTransfer(TdmOzkRest& ARest, const QString& AObjectText) {
    // Progress and cancellation of a transfer on one of the pool's connections.
    ARest.Http().OnWork = [this, &ARest, AObjectText, lastPercent = 0](qint64 AWorkCount, qint64 AContentLength,
                                                                       bool AChunked) mutable {
        if (AContentLength > 10000 && Terminated()) {
            ARest.HttpDisconnect(false);
            throw EDownloadCanceledException(QStringLiteral("Download abgebrochen"));
        }
        if (AContentLength > 750 && !AChunked && !AObjectText.isEmpty()) { // list requests show no progress
            const int percent = int(AWorkCount * 100 / AContentLength);
            if (percent >= 1 && (percent == 100 || (percent != lastPercent && percent % 5 == 0)))
                SetStatus(
                    QStringLiteral("%1 %2% von %3 KB").arg(AObjectText).arg(percent).arg(KiloBytesUp(AContentLength)),
                    TStatusType::stInfo, Bar);
            lastPercent = percent;
        }
    };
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
    std::shared_ptr<TFetchJob> job = FTransfers ? TakePrefetched(AObjectType, AObjectID, AInternalFilename) : nullptr;
    if (!job) {
        job = std::make_shared<TFetchJob>();
        job->ObjectID = AObjectID;
        job->ObjectType = AObjectType;
        job->InternalName = AInternalFilename;
        FetchObject(*FRESTConnection, *job);
        if (job->ServerBusy() && FTransfers && !FTransfers->FellBack()) {
            // Refused while transfers of the pool were under way: one at a time from now on, and once more.
            FTransfers->FallBackToOne();
            ForgetPrefetched();
            FetchObject(*FRESTConnection, *job);
        }
    }
    return StoreObject(*job, AIndexText, AErrorCode);
}

bool TSyncThread::StoreObject(TFetchJob& AJob, const QString& AIndexText, QString& AErrorCode) {
    const bool contentRequested = AJob.ObjectType != TObjectType::otMeeting;
    try {
        if (AJob.ContentError)
            std::rethrow_exception(AJob.ContentError);
        FStats.AddDownloaded(true, AJob.Content ? AJob.Content->ContentSize() : 0);
        if (Terminated() || (contentRequested && AJob.ContentCode != 200)) {
            if (!Terminated())
                SetStatus(QStringLiteral("Sync: Fehler: HTTPStatusCode=%1, %2 (Inhalt)")
                              .arg(AJob.ContentCode)
                              .arg(AJob.ContentText),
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
            SetStatus(
                QStringLiteral("Sync: Fehler: HTTPStatusCode=%1, %2 (Inhalt)").arg(e.ErrorCode()).arg(e.Message()),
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

    // Content that the server refused or misses is not stored (its ".part" file goes with the job); the
    // word file still makes the metadata searchable.
    const bool contentFetched = contentRequested && AErrorCode.isEmpty();
    try {
        bool withWordList = contentFetched;
        if (contentFetched) {
            if (AJob.WordListError) {
                try {
                    std::rethrow_exception(AJob.WordListError);
                } catch (const EDownloadCanceledException&) {
                    throw;
                } catch (const std::exception& e) {
                    withWordList = false; // a half-read word list would poison the index
                    SetStatus(QStringLiteral("Sync: Fehler (Inhalt-Index): ") + MessageOf(e), TStatusType::stWarning,
                              BarLog);
                }
            } else {
                FStats.AddDownloaded(false, AJob.WordList.size());
            }
        }
        if (Terminated())
            return false;
        QByteArray tail;
        if (!AIndexText.isEmpty()) {
            QStringEncoder ansi("windows-1252");
            tail = IndexTextMarker + "\r\n" + QByteArray(ansi.encode(AIndexText)) + "\r\n";
        }
        if (contentFetched) {
            if (AJob.FinishError)
                std::rethrow_exception(AJob.FinishError);
            AJob.Content->Commit();
        }
        // Server content: a crash only costs a fetch in the next run, so nothing is synced to disk here.
        std::unique_ptr<TEncryptedFileWriter> wordFile = withWordList ? std::move(AJob.Words) : nullptr;
        const QByteArray words = wordFile || !withWordList ? tail : AJob.WordList + tail;
        if (!wordFile)
            wordFile = FCipher->NewFileWriter(AJob.InternalName, WordFileName(AJob.InternalName));
        if (wordFile->write(words) != words.size())
            throw EInOutError(
                QStringLiteral("Wortliste konnte nicht geschrieben werden: %1").arg(wordFile->errorString()));
        wordFile->Commit();
        // Read first: writing the same value for every object would cost a transaction each. And at most once a
        // second: even the read was a transaction with its file locks per object. A word index run that ends
        // meanwhile and marks the index complete is overruled a second later at the latest.
        if (!FIndexStateMarked.isValid() || FIndexStateMarked.hasExpired(1000)) {
            if (FDataSQL->GetMetaFieldValue(QStringLiteral("INDEXSTATE"), QString()) != QLatin1String("1"))
                FDataSQL->SetMetaFieldValue(QStringLiteral("INDEXSTATE"), 1);
            FIndexStateMarked.start();
        }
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
