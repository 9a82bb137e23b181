#include "uWordIndexBuilder.h"

#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {
const QString WordFileExtension = QStringLiteral(".wl");
const QString IndexStateTag = QStringLiteral("INDEXSTATE");

QString ErrorMessage(const std::exception& AError) {
    const auto* e = dynamic_cast<const Exception*>(&AError);
    return e ? e->Message() : QString::fromLocal8Bit(AError.what());
}
} // namespace

bool WordFileObject(const QString& AFileName, TObjectType& AObjectType, QString& AObjectID) {
    static const std::pair<QString, TObjectType> prefixes[] = {
        {QStringLiteral("docai"), TObjectType::otAgendaItemDocument},
        {QStringLiteral("docm"), TObjectType::otMeetingDocument},
        {QStringLiteral("doc"), TObjectType::otWebDocument},
        {QStringLiteral("ai"), TObjectType::otAgendaItem},
        {QStringLiteral("m"), TObjectType::otMeeting},
        {QStringLiteral("n"), TObjectType::otNote},
        {QStringLiteral("usrdoc"), TObjectType::otUserDocument},
    };
    const QString name = QString(AFileName).remove(WordFileExtension);
    for (const auto& [prefix, type] : prefixes) {
        if (name.startsWith(prefix)) {
            AObjectType = type;
            AObjectID = name.mid(prefix.size());
            return true;
        }
    }
    return false;
}

TWordIndexBuilder::TWordIndexBuilder(TDBData& ADataSQL, const TCipherData& ACipher, TStatus AStatus,
                                     TStopRequested AStopRequested, int ASaveEvery)
    : FDataSQL(ADataSQL), FCipher(ACipher), FStatus(std::move(AStatus)), FStopRequested(std::move(AStopRequested)),
      FSaveEvery(std::max(1, ASaveEvery)) {}

bool TWordIndexBuilder::Run() {
    bool ok = true;
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        FStatus(QStringLiteral("Index %1 gestartet...").arg(FDataSQL.InstanceID()), TStatusType::stInfo);
        FDataSQL.SetMetaFieldValue(IndexStateTag, 1);
        try {
            Walk(FDataSQL.GetInstanceDir());
        } catch (...) {
            // What the batch holds is whole files: kept (their word files stay until a save covers them).
            FDataSQL.EndWordBatch();
            throw;
        }
        Flush();
        if (!FStopRequested()) {
            FDataSQL.CleanupWordList();
            FDataSQL.RefreshPostingBlocks();
            FDataSQL.SaveWordList();
            FDataSQL.SetMetaFieldValue(IndexStateTag, 2);
        }
    } catch (const std::exception& e) {
        ok = false;
        Log(QStringLiteral("TWordThread.Execute: Exception = ") + ErrorMessage(e));
        FStatus(ErrorMessage(e), TStatusType::stError);
    }
    FStatus(QStringLiteral("Index %1 beendet, Objekte: %2, Dauer: %3")
                .arg(FDataSQL.InstanceID())
                .arg(FProcessedCount)
                .arg(FormatTimeText(true, TDateTime(double(elapsed.elapsed()) / 86400000.0))),
            TStatusType::stInfo);
    return ok;
}

void TWordIndexBuilder::Walk(const QString& AFolder) {
    const QDir dir(AFolder);
    const QFileInfoList files =
        dir.entryInfoList({QLatin1Char('*') + WordFileExtension},
                          QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::CaseSensitive, QDir::NoSort);
    for (const QFileInfo& file : files) {
        if (FStopRequested())
            return;
        IndexFile(file.filePath());
        if (FIndexed.size() >= FSaveEvery)
            Flush();
    }
    const QFileInfoList folders =
        dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo& folder : folders) {
        if (FStopRequested())
            return;
        Walk(folder.filePath());
    }
}

void TWordIndexBuilder::IndexFile(const QString& APath) {
    const QFileInfo info(APath);
    TObjectType type = TObjectType::otNONE;
    QString objectID;
    if (!WordFileObject(info.fileName(), type, objectID)) {
        FStatus(QStringLiteral("Index-Fehler: %1: Ungültiger Typ").arg(APath), TStatusType::stWarning);
        return;
    }
    QByteArray plain;
    try {
        TIndexedFile indexed{APath, info.lastModified(), info.size()};
        // The synchronisation encrypts with another key name (the relative path), so the integrity result
        // is not used: the content counts as it is.
        try {
            FCipher.DecryptFileToBytes(QString(info.fileName()).remove(WordFileExtension), APath, plain);
        } catch (const ECipherError& e) {
            DiscardUnreadable(APath, e.Message());
            plain.fill('\0');
            return;
        }
        if (FStopRequested()) {
            plain.fill('\0');
            return;
        }
        // The words of a document's PDF text go with the words replaced here: its page-text file goes
        // first, so the full-text job reads it again (also after a crash in between).
        const QString pageText = APath.chopped(WordFileExtension.size()) + QStringLiteral(".pt");
        if (QFileInfo::exists(pageText) && !QFile::remove(pageText))
            throw EInOutError(QStringLiteral("Die Textdatei %1 kann nicht gelöscht werden").arg(pageText));
        FDataSQL.BeginWordBatch(); // nothing when the batch is open
        QBuffer buffer(&plain);
        buffer.open(QIODevice::ReadOnly);
        FDataSQL.ReplaceObjectWords(buffer, objectID, type);
        ++FProcessedCount;
        FIndexed.append(indexed);
    } catch (const std::exception& e) {
        FStatus(QStringLiteral("Index-Fehler: %1: %2").arg(APath, ErrorMessage(e)), TStatusType::stError);
    }
    plain.fill('\0');
}

void TWordIndexBuilder::DiscardUnreadable(const QString& APath, const QString& AReason) {
    // Not an encrypted file at all: most likely one whose wipe a crash interrupted (a word file is wiped
    // only after the save that covers its words). No run could ever read it, and kept it would fail every
    // later run; a changed object brings a new word file with the next synchronisation.
    FStatus(QStringLiteral("Index: %1: unlesbare Wortdatei verworfen (%2)").arg(APath, AReason),
            TStatusType::stWarning);
    WipeAndDeleteFile(APath);
}

void TWordIndexBuilder::Flush() {
    // The batch's mappings are committed before the word list that names their words is saved, and both
    // before a word file is deleted.
    FDataSQL.EndWordBatch();
    if (FIndexed.isEmpty())
        return;
    FDataSQL.SaveWordList();
    const QList<TIndexedFile> indexed = std::exchange(FIndexed, {});
    for (const TIndexedFile& file : indexed) {
        // A word file written again since it was read (the object changed) waits for the next run.
        const QFileInfo now(file.Path);
        if (!now.exists() || now.lastModified() != file.Modified || now.size() != file.Size)
            continue;
        try {
            WipeAndDeleteFile(file.Path);
        } catch (const std::exception& e) {
            FStatus(QStringLiteral("Index-Fehler: %1: %2").arg(file.Path, ErrorMessage(e)), TStatusType::stError);
        }
    }
}
