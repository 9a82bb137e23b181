#include "uPdfRenderWorker.h"

namespace {

// aRect of aArea as an image that shares aArea's pixels (no copy): it keeps its own reference to
// them, so the tiles of one render live on independently in the view's cache.
QImage SharedPart(const QImage& aArea, const QRect& aRect) {
    const uchar* first = aArea.constScanLine(aRect.top()) + qsizetype(aRect.left()) * (aArea.depth() / 8);
    auto* owner = new QImage(aArea);
    return QImage(
        first, aRect.width(), aRect.height(), aArea.bytesPerLine(), aArea.format(),
        [](void* aOwner) { delete static_cast<QImage*>(aOwner); }, owner);
}

} // namespace

TPdfRenderWorker::TPdfRenderWorker(TDone aDone) : FDone(std::move(aDone)), FThread([this] { Run(); }) {}

TPdfRenderWorker::~TPdfRenderWorker() {
    {
        std::lock_guard lock(FMutex);
        FStop = true;
        FJobs.clear();
    }
    FWake.notify_all();
    FThread.join();
}

void TPdfRenderWorker::SetDocument(const TFPdf* aDocument) {
    std::unique_lock lock(FMutex);
    FJobs.clear();
    FIdle.wait(lock, [this] { return !FBusy; });
    FDocument = aDocument;
}

void TPdfRenderWorker::Schedule(const QList<TPdfRenderJob>& aJobs) {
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

void TPdfRenderWorker::Cancel() {
    std::lock_guard lock(FMutex);
    FJobs.clear();
}

void TPdfRenderWorker::Run() {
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
        QList<TPdfRenderedTile> tiles;
        tiles.reserve(job.Tiles.size());
        bool cut = false;
        for (const TPdfTileKey& key : job.Tiles) {
            if (image.isNull() || key.Rect == job.Area) {
                tiles.append({key, image});
            } else {
                tiles.append({key, SharedPart(image, key.Rect.translated(-job.Area.topLeft()))});
                cut = true;
            }
        }
        FDone(tiles, false);
        // The window's thread, woken by the hand-over, may be waiting for this core (when the other cores
        // are busy, the scheduler keeps it here): it takes the tiles now rather than after this slice.
        std::this_thread::yield();
        if (cut) {
            for (TPdfRenderedTile& tile : tiles)
                tile.Image = tile.Image.copy();
            FDone(std::move(tiles), true);
        }
        lock.lock();
        FBusy = false;
        FIdle.notify_all();
    }
}
