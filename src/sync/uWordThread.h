#pragma once
// TWordThread: the word-index thread of one instance. Its run indexes the word files waiting in the instance
// folder (TWordIndexBuilder of the store), then reads the text of the stored PDFs that are not read yet
// (TFulltextBuilder, the full-text job), and reports start, problems and end to the status log.
// It lives beside the synchronisation threads because it shares their base (status hand-over, stop flags,
// instance data); the indexing itself belongs to the store.

#include "uBaseThread.h"

#include <atomic>

class TWordThread : public TBaseThread {
    Q_OBJECT
public:
    // Ownership: see TBaseThread (the store and cipher must outlive the thread; the settings are copied).
    // Thread: construct, start, stop (StopThread, then WaitFor) and free on the owner thread; status
    // messages reach OnStatusEvent there. EAssertionFailed when AInst.FID differs from ADataSQL's instance ID.
    TWordThread(const TInstance& AInst, TDBData* ADataSQL, const TSettings& ASettings, TCipherData* ACipher,
                QObject* AParent = nullptr);
    ~TWordThread() override;

    // Word files indexed in this run (final once the thread finished).
    int ProcessedCount() const { return FProcessedCount.load(); }

protected:
    // Errors: none escape; ErrorOnExecute tells whether the run ended with an error. A stopped run leaves
    // "INDEXSTATE" at 1 and the remaining word files in place.
    void run() override;

private:
    std::atomic<int> FProcessedCount{0};
};
