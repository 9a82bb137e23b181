#pragma once
// TWordIndexBuilder: one run of the index builder over an instance folder. It indexes every word file
// (".wl"), deletes it once the word list that covers it is saved, and keeps "INDEXSTATE" (1 while word
// files wait or the run goes on, 2 after a complete run). The word-index thread runs it; it has no
// thread of its own, so tests drive it directly.
// Ownership: the store and cipher are not owned and must outlive the builder. Thread: the one calling Run.
// Errors: none escape Run (see there).

#include "uConsts.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QIODevice;
class TCipherData;
class TDBData;

// Object type and ID of a word file, from its name with every ".wl" removed: prefixes "docai", "docm",
// "doc", "ai", "m", "n", "usrdoc", tested case-sensitively in this order. False for any other name.
bool WordFileObject(const QString& AFileName, TObjectType& AObjectType, QString& AObjectID);

class TWordIndexBuilder {
public:
    using TStatus = std::function<void(const QString& AMessage, TStatusType AStatusType)>;
    using TStopRequested = std::function<bool()>;

    // Saving the word list after every file would dominate large runs (the whole list is written each
    // time), so it is saved after this many files, at the end and when stopped.
    static constexpr int DefaultSaveEvery = 50;

    TWordIndexBuilder(TDBData& ADataSQL, const TCipherData& ACipher, TStatus AStatus, TStopRequested AStopRequested,
                      int ASaveEvery = DefaultSaveEvery);

    // The run: "INDEXSTATE" := 1, index every word file (an error in one file is reported, the file stays
    // and the walk goes on; an unknown name is a warning; a file that is no encrypted file is deleted with
    // a warning), then unless stopped clean up and save the word
    // list and set "INDEXSTATE" := 2. Any other error is reported and makes the result false. The start
    // and end messages are sent in every case.
    bool Run();
    // Word files indexed in this run.
    int ProcessedCount() const { return FProcessedCount; }

private:
    struct TIndexedFile {
        QString Path;
        QDateTime Modified;
        qint64 Size = 0;
    };
    void Walk(const QString& AFolder);
    void IndexFile(const QString& APath);
    // A word file that is no encrypted file: reported as a warning and deleted.
    void DiscardUnreadable(const QString& APath, const QString& AReason);
    // Commits the batch of indexed files (one transaction per batch), saves the word list, then deletes the
    // word files it covers (unless one was replaced meanwhile).
    void Flush();

    TDBData& FDataSQL;
    const TCipherData& FCipher;
    TStatus FStatus;
    TStopRequested FStopRequested;
    int FSaveEvery;
    int FProcessedCount = 0;
    QList<TIndexedFile> FIndexed; // indexed, not yet covered by a saved word list
};
