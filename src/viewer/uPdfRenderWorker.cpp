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
        for (const TPdfRenderJob& job : aJobs)
            if (!(FBusy && job.Key == FCurrent))
                FJobs.append(job);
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
        FCurrent = job.Key;
        lock.unlock();
        QImage image;
        try {
            // In the raster paint engine's own format: the GUI thread makes the pixmap without converting.
            image = document->RenderPage(job.Key.Page, job.Geometry, job.Key.Rect, job.Options | reScreenFormat);
        } catch (const std::exception&) {
            image = QImage(); // closed or damaged document: the view paints the tile white
        }
        FDone(job.Key, std::move(image));
        lock.lock();
        FBusy = false;
        FIdle.notify_all();
    }
}
