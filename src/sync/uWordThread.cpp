/*
 * A thread that runs two builders in turn over one instance's data store. First TWordIndexBuilder
 * indexes waiting word files, then TFulltextBuilder extracts text from stored PDFs. Both receive a
 * status callback and a stop predicate built on Terminated. The constructor checks that the
 * instance matches the store and that a cipher is present, and the destructor stops the run and
 * waits for it.
 */
#include "uWordThread.h"

#include "uDatabase.h"
#include "uFulltextBuilder.h"
#include "uInstanceKind.h"
#include "uPdfTextExtraction.h"
#include "uSupport.h"
#include "uWordIndexBuilder.h"

TWordThread::TWordThread(const TInstance& AInst, TDBData* ADataSQL, const TSettings& ASettings, TCipherData* ACipher,
                         QObject* AParent)
    : TBaseThread(AInst, ADataSQL, ASettings, ACipher, AParent) {
    TAVOLIND_ASSERT(FInst.FID == FDataSQL->InstanceID(), QStringLiteral("TWordThread.Create: FInst.ID <> "
                                                                        "FDataSQL.InstanceID: %1<>%2")
                                                             .arg(FInst.FID, FDataSQL->InstanceID()));
    TAVOLIND_ASSERT(FCipher != nullptr, QStringLiteral("TWordThread.Create: keine Verschlüsselung"));
}

TWordThread::~TWordThread() {
    // The run uses members of this class: end it before they go.
    StopThread(true);
    WaitFor();
}

void TWordThread::run() {
    Log(QStringLiteral("TWordThread.Execute begin"));
    if (!Terminated()) {
        try {
            // Word-index messages go to the log only; the stop predicate lets the builder end
            // early.
            TWordIndexBuilder builder(
                *FDataSQL, *FCipher,
                [this](const QString& AMessage, TStatusType AType) {
                    SetStatus(AMessage, AType, StatusTargetsLogOnly);
                },
                [this] { return Terminated(); });
            bool ok = builder.Run();
            // Stored atomically so the owner can read ProcessedCount while the run goes on.
            FProcessedCount.store(builder.ProcessedCount());
            // A stop skips the full-text step altogether.
            if (!Terminated()) {
                const auto status = [this](const QString& AMessage, TStatusType AType, TStatusTargets ATargets) {
                    SetStatus(AMessage, AType, ATargets);
                };
                const auto stop = [this] { return Terminated(); };
                const TPdfTextLimits limits;
                // PDF text is extracted with default TPdfTextLimits and the same stop predicate.
                // The last argument tells whether the instance is of the OParl kind.
                TFulltextBuilder fulltext(
                    *FDataSQL, *FCipher, [&](const QByteArray& APdf) { return ExtractPdfText(APdf, limits, stop); },
                    status, stop, ReadInstanceKind(*FDataSQL) == TInstanceKind::ikOParl);
                // Run is evaluated before ok, so the full-text step runs even when indexing
                // failed, and either failure sets the error flag.
                ok = fulltext.Run() && ok;
            }
            if (!ok)
                SetErrorOnExecute();
        } catch (...) {
            SetErrorOnExecute(); // nothing may escape a thread (a failing status receiver, memory)
        }
    }
    Log(QStringLiteral("TWordThread.Execute end"));
}
