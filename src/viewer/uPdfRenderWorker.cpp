#include "uPdfRenderWorker.h"

TPdfRenderWorker::TPdfRenderWorker(TDone aDone) : FDone(std::move(aDone)), FThread([this] { Run(); }) {}

TPdfRenderWorker::~TPdfRenderWorker()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
        FJobs.clear();
    }
    FWake.notify_all();
    FThread.join();
}

void TPdfRenderWorker::SetDocument(const TFPdf* aDocument)
{
    std::unique_lock lock(FMutex);
    FJobs.clear();
    FIdle.wait(lock, [this] { return !FBusy; });
    FDocument = aDocument;
}

void TPdfRenderWorker::Schedule(const QList<TPdfRenderJob>& aJobs)
{
    {
        std::lock_guard lock(FMutex);
        FJobs.clear();
        for (TPdfRenderJob job : aJobs) {
            if (FBusy)
                job.Tiles.removeIf([this](const TPdfTileKey& aKey) { return FCurrent.contains(aKey); });
            if (!job.Tiles.isEmpty())
                FJobs.append(job);
        }
    }
    FWake.notify_one();
}

void TPdfRenderWorker::Cancel()
{
    std::lock_guard lock(FMutex);
    FJobs.clear();
}

void TPdfRenderWorker::Run()
{
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FStop || (!FJobs.isEmpty() && FDocument); });
        if (FStop)
            return;
        const TPdfRenderJob job = FJobs.takeFirst();
        const TFPdf* document = FDocument;
        FBusy = true;
        FCurrent = job.Tiles;
        lock.unlock();
        QImage image;
        try {
            // In the raster paint engine's own format: the GUI thread makes the pixmap without converting.
            image = document->RenderPage(job.Tiles.first().Page, job.Geometry, job.Area, job.Options | reScreenFormat);
        } catch (const std::exception&) {
            image = QImage(); // closed or damaged document: the view paints the tiles white
        }
        for (const TPdfTileKey& key : job.Tiles) {
            if (image.isNull() || key.Rect == job.Area)
                FDone(key, image);
            else
                FDone(key, image.copy(key.Rect.translated(-job.Area.topLeft())));
        }
        lock.lock();
        FBusy = false;
        FIdle.notify_all();
    }
}
