/*
 * Shows one page as tiles rendered on the worker's thread and cached as pixmaps. Setters store
 * their state and call Invalidate, whose TStale level decides whether pending requests, the page
 * transform and the cached tiles are dropped before a repaint. Each paint first calls RequestTiles
 * to evict and schedule jobs for the visible tiles and a one-tile ring. It then draws cached
 * current tiles, older scaled images where tiles are missing, and find highlights. Results return
 * by queued calls: TilesDone keeps images whose key still equals KeyFor, and TilesCompacted keeps
 * images of tiles still cached.
 */
#include "uPdfView.h"

#include "uPdfRenderWorker.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Pixmaps kept beyond the visible tiles; enough for a few screens of a zoomed page.
constexpr qint64 TileBudgetBytes = qint64(64) * 1024 * 1024;

// Rounds outwards so the result covers every device pixel the logical rect touches; the far edges
// use left plus width because QRect::right() is one less. Example: (1,1,3,3) at ratio 1.5 gives
// (1,1,5,5).
QRect ToDevice(const QRect& aRect, qreal aRatio) {
    const int left = int(std::floor(aRect.left() * aRatio));
    const int top = int(std::floor(aRect.top() * aRatio));
    const int right = int(std::ceil((aRect.left() + aRect.width()) * aRatio));
    const int bottom = int(std::ceil((aRect.top() + aRect.height()) * aRatio));
    return QRect(left, top, right - left, bottom - top);
}

QRectF ToLogical(const QRectF& aRect, qreal aRatio) {
    return QRectF(aRect.x() / aRatio, aRect.y() / aRatio, aRect.width() / aRatio, aRect.height() / aRatio);
}

} // namespace

TPdfView::TPdfView(QWidget* aParent)
    : QWidget(aParent), FTiles(TileBudgetBytes),
      FWorker(std::make_unique<TPdfRenderWorker>([this](QList<TPdfRenderedTile> aTiles, bool aReplacement) {
          // Worker thread: hand the images to the GUI thread; dropped if the view is gone by then.
          QMetaObject::invokeMethod(
              this,
              [this, tiles = std::move(aTiles), aReplacement]() mutable {
                  // aReplacement routes the images to TilesCompacted, which only swaps images of
                  // tiles still cached, instead of TilesDone.
                  aReplacement ? TilesCompacted(std::move(tiles)) : TilesDone(std::move(tiles));
              },
              Qt::QueuedConnection);
      })) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("PDF-Seite"));
}

TPdfView::~TPdfView() { FWorker.reset(); }

void TPdfView::SetDocument(TFPdf* aDocument) {
    if (aDocument == FDocument)
        return;
    FWorker->SetDocument(aDocument);
    FDocument = aDocument;
    Invalidate(TStale::Tiles);
}

void TPdfView::SetActive(bool aActive) {
    if (aActive == FActive)
        return;
    FActive = aActive;
    // Turning the view on or off starts a new load: pending work is cancelled and Invalidate drops
    // every tile.
    FWorker->Cancel();
    Invalidate(TStale::Tiles);
}

void TPdfView::SetPageIndex(int aPageIndex) {
    if (aPageIndex == FPageIndex)
        return;
    FPageIndex = aPageIndex;
    // Tiles of the previous page stay cached. The page index in KeyFor makes them miss now, but
    // going back can hit them until Evict drops them.
    Invalidate(TStale::Geometry);
}

void TPdfView::SetRotation(TFPdfRotation aRotation) {
    if (aRotation == FRotation)
        return;
    FRotation = aRotation;
    Invalidate(TStale::Geometry);
}

void TPdfView::SetRenderOptions(TFPdfRenderOptions aOptions) {
    if (aOptions == FOptions)
        return;
    FOptions = aOptions;
    // Options are part of the key, so old tiles already miss; the page transform does not depend
    // on them and is kept.
    Invalidate(TStale::Requests);
}

void TPdfView::Invalidate(TStale aWhat) {
    if (aWhat == TStale::Tiles) {
        ++FLoad; // tiles still on their way belong to the old load
        FTiles.Clear();
        FFailed.clear();
    }
    // Emptying FPending lets the next RequestTiles schedule even an identical list, since only a
    // match with FPending suppresses scheduling.
    FPending.clear();
    if (aWhat != TStale::Requests)
        InvalidateTransform();
    update();
}

void TPdfView::BeginUpdate() { ++FUpdating; }

void TPdfView::EndUpdate() {
    // Extra EndUpdate calls at zero are ignored. Only the outermost one repaints, because paints
    // while FUpdating is above zero just fill white.
    if (FUpdating > 0 && --FUpdating == 0)
        update();
}

void TPdfView::ReloadPage() {
    // A new revision makes current keys miss while the cache keeps the old revision's tiles for
    // StandIns; failed tiles get another try.
    ++FRevision;
    FFailed.clear();
    FPending.clear();
    update();
}

bool TPdfView::CanRender() const { return FDocument && FActive && FUpdating == 0 && width() > 0 && height() > 0; }

QSize TPdfView::DevicePageSize() const {
    const qreal ratio = devicePixelRatioF();
    // Rounded and at least 1x1, which keeps ScaleTileRect's divisions away from zero. Example:
    // 401x300 at ratio 1.25 gives 501x375.
    return QSize(std::max(1, int(std::lround(width() * ratio))), std::max(1, int(std::lround(height() * ratio))));
}

TPdfTileKey TPdfView::KeyFor(const QRect& aDeviceRect) const {
    // Every field but Rect comes from the current state, so a returned tile still applies exactly
    // when its key equals KeyFor of its own Rect.
    TPdfTileKey key;
    key.Document = FLoad;
    key.Page = FPageIndex;
    key.PageSize = DevicePageSize();
    key.Rotation = int(FRotation);
    key.Options = FOptions.toInt();
    key.Revision = FRevision;
    key.Rect = aDeviceRect;
    return key;
}

QRect TPdfView::VisibleDeviceRect() const {
    return ToDevice(visibleRegion().boundingRect(), devicePixelRatioF()) & QRect(QPoint(), DevicePageSize());
}

void TPdfView::paintEvent(QPaintEvent* aEvent) {
    QPainter painter(this);
    if (!CanRender()) {
        painter.fillRect(aEvent->rect(), Qt::white);
        return;
    }
    // Asked for first, so the render thread works while this paint runs.
    RequestTiles();
    const qreal ratio = devicePixelRatioF();
    const QSize pageSize = DevicePageSize();
    const QRect exposed = ToDevice(aEvent->rect(), ratio);
    QRegion missing;
    QList<QPair<QRect, QPixmap>> current;
    // Failed tiles are neither drawn nor counted as missing, so they stay white and get no older
    // image over them.
    for (const QRect& tile : TilesCovering(pageSize, exposed)) {
        const TPdfTileKey key = KeyFor(tile);
        if (const QPixmap* pixmap = FTiles.Find(key))
            current.append({tile, *pixmap});
        else if (!FFailed.contains(key))
            missing += tile;
    }
    // White goes only where no current tile will cover it (the tiles are opaque).
    QRegion covered;
    for (const auto& [tile, pixmap] : current)
        covered += ToLogical(QRectF(tile), ratio).toAlignedRect();
    for (const QRect& rect : aEvent->region() - covered)
        painter.fillRect(rect, Qt::white);
    if (!missing.isEmpty()) {
        // Older images of the page, scaled, stand in where current tiles are still pending.
        painter.save();
        // The clip keeps scaled older images inside the missing tiles' bounding box and the
        // exposed region. Current tiles painted afterwards overwrite any overlap with them.
        painter.setClipRegion(QRegion(ToLogical(missing.boundingRect(), ratio).toAlignedRect()) & aEvent->region());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The key for the bounding box carries the current size and revision. StandIns uses those
        // and the page identity, and uses the rect as its search area.
        for (const auto& [key, pixmap] : FTiles.StandIns(KeyFor(missing.boundingRect()), missing.boundingRect()))
            painter.drawPixmap(ToLogical(ScaleTileRect(key.Rect, key.PageSize, pageSize), ratio), pixmap,
                               QRectF(pixmap.rect()));
        painter.restore();
    }
    for (const auto& [tile, pixmap] : current)
        painter.drawPixmap(ToLogical(QRectF(tile), ratio), pixmap, QRectF(pixmap.rect()));
    PaintFindHighlights(painter, aEvent->rect());
    if (missing.isEmpty())
        Q_EMIT PageRendered();
}

void TPdfView::SetFindHighlights(int aPage, const QList<TFPdfRect>& aRects, const QList<TFPdfRect>& aCurrent) {
    FHighlightPage = aPage;
    FHighlights = aRects;
    FCurrentHighlights = aCurrent;
    update();
}

void TPdfView::ClearFindHighlights() {
    if (FHighlightPage < 0)
        return;
    FHighlightPage = -1;
    FHighlights.clear();
    FCurrentHighlights.clear();
    update();
}

QList<QRectF> TPdfView::HighlightRects(const QList<TFPdfRect>& aRects) const {
    QList<QRectF> result;
    // Empty unless the view shows the highlighted page. The document and activity checks come
    // first because PageToDevice asserts them.
    if (!FDocument || !FActive || FHighlightPage != FPageIndex)
        return result;
    for (const TFPdfRect& r : aRects)
        result << QRectF(PageToDevice(QPointF(r.Left, r.Top)), PageToDevice(QPointF(r.Right, r.Bottom))).normalized();
    return result;
}

QList<QRectF> TPdfView::FindHighlightRects() const { return HighlightRects(FHighlights); }

QList<QRectF> TPdfView::CurrentHighlightRects() const { return HighlightRects(FCurrentHighlights); }

void TPdfView::PaintFindHighlights(QPainter& aPainter, const QRect& aExposed) const {
    if (FHighlightPage != FPageIndex || (FHighlights.isEmpty() && FCurrentHighlights.isEmpty()))
        return;
    // Multiplied onto the page: the text under a highlight stays as dark as it was.
    aPainter.save();
    aPainter.setCompositionMode(QPainter::CompositionMode_Multiply);
    aPainter.setPen(Qt::NoPen);
    const auto fill = [&](const QList<QRectF>& aRects, const QColor& aColor) {
        for (const QRectF& r : aRects) {
            // One pixel of padding on each side; only rects touching the exposed area are filled.
            const QRectF padded = r.adjusted(-1, -1, 1, 1);
            if (padded.intersects(aExposed))
                aPainter.fillRect(padded, aColor);
        }
    };
    // Rects of the current hit are left out of the plain fill: under Multiply, filling them twice
    // would darken them further.
    QList<TFPdfRect> others;
    for (const TFPdfRect& r : FHighlights)
        if (!FCurrentHighlights.contains(r))
            others << r;
    fill(HighlightRects(others), QColor(255, 236, 100));
    fill(CurrentHighlightRects(), QColor(255, 160, 40));
    aPainter.restore();
}

void TPdfView::resizeEvent(QResizeEvent* aEvent) {
    QWidget::resizeEvent(aEvent);
    // A new size changes every key's PageSize. Tiles of the old size stay cached for StandIns, and
    // the transform is rebuilt on next use.
    FPending.clear();
    InvalidateTransform();
}

void TPdfView::RequestTiles() {
    const QRect visible = VisibleDeviceRect();
    if (visible.isEmpty())
        return;
    const QSize pageSize = DevicePageSize();
    const TFPdfRenderGeometry geometry{0, 0, pageSize.width(), pageSize.height(), FRotation};
    QList<TPdfTileKey> keep;
    QList<TPdfTileKey> pending;
    QList<TPdfRenderJob> jobs;
    // One job for the missing tiles of a group: rendered in one engine call over their bounding area.
    const auto addJob = [&](const QList<QRect>& aTiles) {
        TPdfRenderJob job;
        for (const QRect& tile : aTiles) {
            const TPdfTileKey key = KeyFor(tile);
            // Skips tiles already cached, failed, or already queued in this call.
            if (FTiles.Find(key) || FFailed.contains(key) || pending.contains(key))
                continue;
            job.Tiles.append(key);
            job.Area |= tile;
            pending.append(key);
        }
        if (job.Tiles.isEmpty())
            return;
        job.Geometry = geometry;
        job.Options = FOptions;
        jobs.append(job);
    };
    // The visible tiles first, together, then the ring of one tile around them one by one (short jobs,
    // so that tiles panned into view wait for little), so that panning finds its next tiles ready.
    const QList<QRect> visibleTiles = TilesCovering(pageSize, visible);
    for (const QRect& tile : visibleTiles)
        keep.append(KeyFor(tile));
    addJob(visibleTiles);
    // For a page that is a single tile, the ring yields the same whole-page rect, which is already
    // visible, so no ring job is added.
    const QRect ring = visible.adjusted(-TileSize, -TileSize, TileSize, TileSize);
    for (const QRect& tile : TilesCovering(pageSize, ring))
        if (!visibleTiles.contains(tile))
            addJob({tile});
    // Only visible tiles are protected; ring tiles and other pages' tiles may go.
    FTiles.Evict(keep);
    // The lists are compared in order, so the same set in a new order schedules again.
    if (pending == FPending)
        return; // already asked for exactly these
    FPending = pending;
    FWorker->Schedule(jobs);
}

void TPdfView::RequestVisibleTiles() {
    if (CanRender())
        RequestTiles();
}

void TPdfView::TilesDone(QList<TPdfRenderedTile> aTiles) {
    const qreal ratio = devicePixelRatioF();
    QRegion changed;
    for (TPdfRenderedTile& tile : aTiles) {
        // Removed from pending before the staleness check, so stale results still count as
        // answered.
        FPending.removeOne(tile.Key);
        if (!CanRender() || !(tile.Key == KeyFor(tile.Key.Rect)))
            continue; // an earlier load, page, size or revision: stale
        // A null image marks a failed render. It is remembered in FFailed and not asked for again
        // until ReloadPage or a new load clears the list.
        if (tile.Image.isNull()) {
            FFailed.append(tile.Key);
        } else {
            QPixmap pixmap = QPixmap::fromImage(std::move(tile.Image));
            pixmap.setDevicePixelRatio(ratio);
            FTiles.Insert(tile.Key, pixmap);
        }
        // Failed tiles are repainted too, so their area turns white.
        changed += ToLogical(QRectF(tile.Key.Rect), ratio).toAlignedRect();
    }
    if (!changed.isEmpty())
        update(changed);
}

void TPdfView::TilesCompacted(QList<TPdfRenderedTile> aTiles) {
    // Only images still cached replace their entry; evicted or stale tiles are ignored, and no
    // repaint follows.
    for (TPdfRenderedTile& tile : aTiles)
        if (FTiles.Find(tile.Key)) {
            QPixmap pixmap = QPixmap::fromImage(std::move(tile.Image));
            pixmap.setDevicePixelRatio(devicePixelRatioF());
            FTiles.Insert(tile.Key, pixmap); // same pixels: nothing to repaint
        }
}

// Not const, because each Find stamps the tile as used. Failed tiles count as ready.
bool TPdfView::VisibleTilesReady() {
    if (!CanRender())
        return false;
    const QRect visible = VisibleDeviceRect();
    if (visible.isEmpty())
        return false;
    for (const QRect& tile : TilesCovering(DevicePageSize(), visible)) {
        const TPdfTileKey key = KeyFor(tile);
        if (!FTiles.Find(key) && !FFailed.contains(key))
            return false;
    }
    return true;
}

void TPdfView::InvalidateTransform() { FTransformValid = false; }

const QTransform& TPdfView::PageTransform() const {
    const TFPdfRenderGeometry geometry{0, 0, std::max(1, width()), std::max(1, height()), FRotation};
    const TFPdfRenderGeometry& g = FTransformGeometry;
    // Rebuilt on the first use after invalidation, or when the page, widget size or rotation
    // differ from those it was taken for.
    if (!FTransformValid || FTransformPage != FPageIndex || g.Width != geometry.Width || g.Height != geometry.Height ||
        g.Rotation != geometry.Rotation) {
        // The placement is affine: three points fix it, and mouse handling then never waits for
        // the engine (which may be busy rendering).
        const QPointF o = FDocument->PageToDevice(FPageIndex, geometry, QPointF(0, 0));
        const QPointF x = FDocument->PageToDevice(FPageIndex, geometry, QPointF(1, 0));
        const QPointF y = FDocument->PageToDevice(FPageIndex, geometry, QPointF(0, 1));
        // The first two columns are the images of the unit vectors, and the translation is the
        // image of the origin. Example: (0,0)->(0,800), (1,0)->(1.5,800) and (0,1)->(0,798.5) give
        // m11 1.5, m22 -1.5 and dy 800.
        FPageToDevice = QTransform(x.x() - o.x(), x.y() - o.y(), y.x() - o.x(), y.y() - o.y(), o.x(), o.y());
        FTransformGeometry = geometry;
        FTransformPage = FPageIndex;
        FTransformValid = true;
    }
    return FPageToDevice;
}

QPointF TPdfView::PageToDevice(const QPointF& aPage) const {
    TAVOLIND_ASSERT(FDocument && FActive, "Die Seitenansicht zeigt kein Dokument");
    return PageTransform().map(aPage);
}

QPointF TPdfView::DeviceToPage(const QPointF& aDevice) const {
    TAVOLIND_ASSERT(FDocument && FActive, "Die Seitenansicht zeigt kein Dokument");
    return PageTransform().inverted().map(aDevice);
}
