/*
 * Runs the full-text job over one instance. Run picks the sources whose page-text file is missing
 * or whose modification time differs from that of its source file. It passes each one to
 * ReadDocument, and calls Flush every FSaveEvery documents and once more at the end. ReadDocument
 * decrypts the file into memory, extracts the PDF text, may add its words to an open word batch,
 * writes the page-text file and queues the document as pending. Flush commits the batch and saves
 * the word list if needed, and only then copies each source's time onto its page-text file.
 */
#include "uFulltextBuilder.h"

#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uPageTextFile.h"
#include "uSupport.h"
#include "uWordExtraction.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <filesystem>

namespace {
const TStatusTargets Bar{TStatusTarget::sltStatusbar};

QString ErrorMessage(const std::exception& AError) {
    // The program's own exceptions keep their message; any other falls back to what(), read as
    // local 8-bit text.
    const auto* e = dynamic_cast<const Exception*>(&AError);
    return e ? e->Message() : QString::fromLocal8Bit(AError.what());
}

std::filesystem::path FsPath(const QString& APath) { return std::filesystem::path(APath.toStdString()); }

// The page-text file was finished from the file as it is now.
bool IsDone(const QString& APageTextPath, const QString& ASourcePath) {
    // If either time can't be read, for example because the page-text file doesn't exist yet, the
    // document is not done. Equality rather than order is tested, so any change of the source
    // time, earlier or later, makes it be read again.
    std::error_code e1, e2;
    const auto made = std::filesystem::last_write_time(FsPath(APageTextPath), e1);
    const auto source = std::filesystem::last_write_time(FsPath(ASourcePath), e2);
    return !e1 && !e2 && made == source;
}

// The header is looked for only in the first 1024 bytes. A file without it leaves the extraction
// empty, yet it is still written, queued and counted like any other.
bool IsPdf(const QByteArray& ABytes) { return ABytes.left(1024).contains("%PDF-"); }

// A newline follows each page so that words at page ends don't merge; for example, pages "a" and
// "b" give "a\nb\n".
QString Joined(const TPageTexts& ATexts) {
    QString all;
    for (const TPageText& page : ATexts.Pages)
        all += page.Text + u'\n';
    return all;
}
} // namespace

// FSaveEvery is at least 1, so 0 or -5 become 1 and Run flushes after every document.
TFulltextBuilder::TFulltextBuilder(TDBData& ADataSQL, const TCipherData& ACipher, TExtract AExtract, TStatus AStatus,
                                   TStopRequested AStopRequested, bool AAddWordsForAll, int ASaveEvery,
                                   qint64 AMaxFileBytes)
    : FDataSQL(ADataSQL), FCipher(ACipher), FExtract(std::move(AExtract)), FStatus(std::move(AStatus)),
      FStopRequested(std::move(AStopRequested)), FAddWordsForAll(AAddWordsForAll), FSaveEvery(std::max(1, ASaveEvery)),
      FMaxFileBytes(AMaxFileBytes) {}

bool TFulltextBuilder::Run() {
    bool ok = true;
    QElapsedTimer elapsed;
    elapsed.start();
    bool started = false;
    try {
        const QList<TDBData::TFulltextSource> sources = FDataSQL.GetFulltextSources();
        const QString dir = FDataSQL.GetInstanceDir();
        QList<const TDBData::TFulltextSource*> todo;
        for (const TDBData::TFulltextSource& s : sources)
            if (!IsDone(InternalNameToDiskPath(dir, s.PageTextName), InternalNameToDiskPath(dir, s.SourceName)))
                todo.append(&s);
        // Returning here, before started is set, means the start and end log lines appear only
        // when there was work.
        if (todo.isEmpty())
            return true;
        started = true;
        FStatus(QStringLiteral("Volltext %1 gestartet...").arg(FDataSQL.InstanceID()), TStatusType::stInfo,
                StatusTargetsLogOnly);
        // The count starts at the documents already done; for example, 50 sources with 8 to do
        // first shows "42 von 50".
        qsizetype done = sources.size() - todo.size();
        const auto progress = [&] {
            FStatus(QStringLiteral("Volltext: %1 von %2 Dokumenten").arg(done).arg(sources.size()), TStatusType::stInfo,
                    Bar);
        };
        progress();
        try {
            for (const TDBData::TFulltextSource* s : std::as_const(todo)) {
                if (FStopRequested())
                    break;
                bool stopped = false;
                ReadDocument(dir, s->PageTextName, s->SourceName, s->ObjectType, s->ObjectID,
                             FAddWordsForAll || s->FromVersion || s->ObjectType == TObjectType::otUserDocument,
                             stopped);
                // A stopped document is neither written nor queued, so the next run reads it
                // again. Those already pending are still flushed after the loop.
                if (stopped)
                    break;
                ++done;
                progress();
                if (FPending.size() >= FSaveEvery)
                    Flush();
            }
        } catch (...) {
            FDataSQL.EndWordBatch(); // whole documents: their words are kept, their files marked at the next run
            throw;
        }
        Flush();
    } catch (const std::exception& e) {
        ok = false;
        FStatus(QStringLiteral("Volltext-Fehler: %1").arg(ErrorMessage(e)), TStatusType::stError, StatusTargetsLogOnly);
    }
    // The milliseconds are divided by 86,400,000 to give a fraction of a day; for example, 90,000
    // ms is about 0.00104.
    if (started)
        FStatus(QStringLiteral("Volltext %1 beendet, Dokumente: %2, Dauer: %3")
                    .arg(FDataSQL.InstanceID())
                    .arg(FExtractedCount)
                    .arg(FormatTimeText(true, TDateTime(double(elapsed.elapsed()) / 86400000.0))),
                TStatusType::stInfo, StatusTargetsLogOnly);
    return ok;
}

void TFulltextBuilder::ReadDocument(const QString& ADir, const QString& APageTextName, const QString& ASourceName,
                                    TObjectType AType, const QString& AID, bool AAddWords, bool& AStopped) {
    const QString sourcePath = InternalNameToDiskPath(ADir, ASourceName);
    const auto warn = [&](const QString& AProblem) {
        FStatus(QStringLiteral("Volltext: %1 übersprungen: %2").arg(ASourceName, AProblem), TStatusType::stWarning,
                StatusTargetsLogOnly);
    };
    TPageTextExtraction extraction;
    try {
        if (QFileInfo(sourcePath).size() > FMaxFileBytes) {
            warn(QStringLiteral("Die Datei ist größer als %1 MiB").arg(FMaxFileBytes >> 20));
        } else {
            QByteArray bytes;
            const bool authentic = FCipher.DecryptFileToBytes(ASourceName, sourcePath, bytes);
            if (!authentic)
                warn(QStringLiteral("Die Datei ist beschädigt"));
            else if (IsPdf(bytes))
                extraction = FExtract(bytes);
            // The plain bytes are overwritten before release, as the word list code does with its
            // plain texts.
            bytes.fill('\0');
        }
    } catch (const ECipherError& e) {
        warn(e.Message());
    }
    if (extraction.Stopped) {
        AStopped = true;
        return;
    }
    if (!extraction.Problem.isEmpty())
        warn(extraction.Problem);
    if (AAddWords) {
        const QStringList words = ExtractWords(Joined(extraction.Texts));
        if (!words.isEmpty()) {
            // The batch opens at the first document with words and stays open across documents
            // until Flush ends it.
            FDataSQL.BeginWordBatch(); // nothing when the batch is open
            FDataSQL.AddObjectWords(words, AID, AType);
            FWordsAdded = true;
        }
    }
    WritePageTextFile(FCipher, ADir, APageTextName, extraction.Texts);
    FPending.append(TPending{InternalNameToDiskPath(ADir, APageTextName), sourcePath});
    ++FExtractedCount;
}

void TFulltextBuilder::Flush() {
    // The words are committed and the list saved before any page-text time is set. Marking first
    // could leave a crash with files counted as done whose words were never stored.
    FDataSQL.EndWordBatch();
    if (FWordsAdded)
        FDataSQL.SaveWordList();
    FWordsAdded = false;
    // FPending is emptied before the loop, so a second Flush marks nothing again.
    for (const TPending& p : std::exchange(FPending, {})) {
        std::error_code e;
        const auto source = std::filesystem::last_write_time(FsPath(p.SourcePath), e);
        if (!e)
            std::filesystem::last_write_time(FsPath(p.PageTextPath), source, e);
        // A file that changed meanwhile, or a failed mark, is read again by the next run.
    }
}
