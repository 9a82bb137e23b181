#pragma once
// The render thread of one page view: renders tiles with the engine and hands each result back as a
// QImage through a callback that runs on the worker thread (the view posts it to the GUI thread).
// Each Schedule replaces the jobs still waiting, so tiles that scrolled away are never rendered.
// The document is shared with the GUI thread; the engine's own mutex serialises the calls into it.

#include "uFPdf.h"
#include "uPdfTiles.h"

#include <QList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct TPdfRenderJob {
    TPdfTileKey Key;
    TFPdfRenderGeometry Geometry; // the whole placed page in device pixels
    TFPdfRenderOptions Options;
};

class TPdfRenderWorker {
public:
    // aDone receives every finished job; a null image means the engine failed on it.
    using TDone = std::function<void(const TPdfTileKey&, QImage)>;
    explicit TPdfRenderWorker(TDone aDone);
    ~TPdfRenderWorker(); // drops the waiting jobs and joins the thread
    TPdfRenderWorker(const TPdfRenderWorker&) = delete;
    TPdfRenderWorker& operator=(const TPdfRenderWorker&) = delete;

    // The document to render from; returns only when no job uses the previous one any more, so
    // the caller may destroy it afterwards. Drops all waiting jobs.
    void SetDocument(const TFPdf* aDocument);
    // Replaces the waiting jobs by aJobs (first = most urgent); a job equal to the one being
    // rendered is not repeated.
    void Schedule(const QList<TPdfRenderJob>& aJobs);
    void Cancel();

private:
    void Run();
    TDone FDone;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    QList<TPdfRenderJob> FJobs;
    const TFPdf* FDocument = nullptr;
    bool FBusy = false;
    TPdfTileKey FCurrent;
    bool FStop = false;
    std::thread FThread;
};
