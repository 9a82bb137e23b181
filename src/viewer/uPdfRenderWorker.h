#pragma once
// The render thread of one page view: renders tiles with the engine and hands the results back as
// QImages through a callback that runs on the worker thread (the view posts it to the GUI thread).
// A job renders several neighbouring tiles in one engine call (the page's content is read once), cuts
// them apart and hands them over together, so the view takes them in with one paint. Cut tiles first
// share the render's pixels (no copy before the paint); compact copies follow as replacements, so that
// no cached tile keeps the whole render alive. Each Schedule replaces the jobs still waiting, so tiles that scrolled
// away are never rendered. The document is shared with the GUI thread; the engine's own mutex serialises the calls into
// it.

#include "uFPdf.h"
#include "uPdfTiles.h"

#include <QList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct TPdfRenderedTile {
    TPdfTileKey Key;
    QImage Image; // null: the engine failed on it
};

struct TPdfRenderJob {
    QList<TPdfTileKey> Tiles;     // of one page, size, rotation and revision
    QRect Area;                   // device pixels covering all the tiles, rendered at once
    TFPdfRenderGeometry Geometry; // the whole placed page in device pixels
    TFPdfRenderOptions Options;
};

class TPdfRenderWorker {
public:
    // aDone receives the tiles of every finished job, in the job's order; aReplacement marks the compact
    // copies of tiles handed over before (same keys, same pixels).
    using TDone = std::function<void(QList<TPdfRenderedTile> aTiles, bool aReplacement)>;
    explicit TPdfRenderWorker(TDone aDone);
    ~TPdfRenderWorker(); // drops the waiting jobs and joins the thread
    TPdfRenderWorker(const TPdfRenderWorker&) = delete;
    TPdfRenderWorker& operator=(const TPdfRenderWorker&) = delete;

    // The document to render from; returns only when no job uses the previous one any more, so
    // the caller may destroy it afterwards. Drops all waiting jobs.
    void SetDocument(const TFPdf* aDocument);
    // Replaces the waiting jobs by aJobs (first = most urgent); tiles of the job being rendered are
    // not repeated.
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
    QList<TPdfTileKey> FCurrent;
    bool FStop = false;
    std::thread FThread;
};
