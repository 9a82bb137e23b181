#pragma once
// TFulltextBuilder: one run of the full-text job over an instance. For every stored document whose
// page-text file is missing or older than its file, it reads the text of the PDF (through the extraction
// it is given), writes the page-text file (uPageTextFile.h) and, for documents without server words
// (personal documents, PDF versions, every document of an instance whose server sends no word lists),
// adds the PDF's words to the word index. The word-index thread runs it after the index builder.
//
// Done is marked by the page-text file's modification time, set to that of the file it was read from
// once the words are committed and the word list saved: a run that ends early (stop, crash) leaves the
// rest, and a changed document (another download, a new version) is read again. The index builder
// deletes a document's page-text file when it replaces the document's words, so they are added again.
//
// Ownership: the store and cipher are not owned and must outlive the builder. Thread: the one calling
// Run. Errors: none escape Run.

#include "uConsts.h"
#include "uPageTexts.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TCipherData;
class TDBData;

class TFulltextBuilder {
public:
    using TExtract = std::function<TPageTextExtraction(const QByteArray& APdf)>;
    using TStatus = std::function<void(const QString& AMessage, TStatusType AStatusType, TStatusTargets ATargets)>;
    using TStopRequested = std::function<bool()>;

    // Documents read per commit of their words (and per save of the word list).
    static constexpr int DefaultSaveEvery = 20;
    // Larger stored files are not read (they would be decrypted into memory whole).
    static constexpr qint64 DefaultMaxFileBytes = qint64(256) << 20;

    // AAddWordsForAll: every document's words are added (an instance whose server sends no word lists).
    TFulltextBuilder(TDBData& ADataSQL, const TCipherData& ACipher, TExtract AExtract, TStatus AStatus,
                     TStopRequested AStopRequested, bool AAddWordsForAll, int ASaveEvery = DefaultSaveEvery,
                     qint64 AMaxFileBytes = DefaultMaxFileBytes);

    // Reads what is not done. A document that cannot be read whole (not a PDF, encrypted with a password,
    // broken, over a limit) is a warning and counts as done with what was read. Progress "Volltext: n von
    // m Dokumenten" goes to the status bar; start and end lines to the log when there was anything to do.
    // False when an error was reported.
    bool Run();
    // Documents read in this run.
    int ExtractedCount() const { return FExtractedCount; }

private:
    struct TPending {
        QString PageTextPath;
        QString SourcePath;
    };
    void ReadDocument(const QString& ADir, const QString& APageTextName, const QString& ASourceName, TObjectType AType,
                      const QString& AID, bool AAddWords, bool& AStopped);
    // Commits the words, saves the word list, then marks the pending documents done.
    void Flush();

    TDBData& FDataSQL;
    const TCipherData& FCipher;
    TExtract FExtract;
    TStatus FStatus;
    TStopRequested FStopRequested;
    bool FAddWordsForAll;
    int FSaveEvery;
    qint64 FMaxFileBytes;
    int FExtractedCount = 0;
    bool FWordsAdded = false;
    QList<TPending> FPending;
};
