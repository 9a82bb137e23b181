#pragma once
// TPdf, the document component of the viewer, and TPdfView, the widget that shows one page of it.
//
// TPdfView paints only what is exposed, from tiles rendered at its current size, rotation and device
// pixel ratio by its own render thread; the GUI thread turns the images into pixmaps. While a tile is
// pending, an older image of the same page (another zoom, or the page before an annotation changed)
// is drawn scaled in its place; results of an earlier load or size are dropped. The widget's size is
// the page's size on screen: the owner lays it out. GUI thread only, except where noted.

#include "uFPdf.h"
#include "uPdfTiles.h"

#include <QTransform>
#include <QWidget>

class QPainter;
#include <memory>

class TPdfRenderWorker;
struct TPdfRenderedTile;

class TPdfView : public QWidget {
    Q_OBJECT
public:
    explicit TPdfView(QWidget* aParent = nullptr);
    ~TPdfView() override;

    // The document shown (not owned). Setting it waits until the render thread no longer uses the
    // previous one, so the previous document may be destroyed afterwards.
    TFPdf* Document() const { return FDocument; }
    void SetDocument(TFPdf* aDocument);

    // Active: the document is open and its page is to be shown. Every change starts a new load:
    // images of the previous load are never shown again.
    bool Active() const { return FActive; }
    void SetActive(bool aActive);

    int PageIndex() const { return FPageIndex; }
    void SetPageIndex(int aPageIndex);
    TFPdfRotation Rotation() const { return FRotation; }
    void SetRotation(TFPdfRotation aRotation);
    TFPdfRenderOptions RenderOptions() const { return FOptions; }
    void SetRenderOptions(TFPdfRenderOptions aOptions);

    // While updating, nothing is rendered (nested calls count).
    void BeginUpdate();
    void EndUpdate();
    // The page's content changed (annotations): render it again; the old images stand in meanwhile.
    void ReloadPage();

    // Conversion between this widget's pixels (the placed page) and page coordinates (y up).
    QPointF PageToDevice(const QPointF& aPage) const;
    QPointF DeviceToPage(const QPointF& aDevice) const;

    // The hits of a search, drawn over the tiles of page aPage (never into the document, so neither a saved
    // version nor a printout carries them): the page-coordinate rectangles of every hit on the page, and
    // among them those of the current hit, drawn stronger.
    void SetFindHighlights(int aPage, const QList<TFPdfRect>& aRects, const QList<TFPdfRect>& aCurrent);
    void ClearFindHighlights();
    // The highlights of the page shown, in this widget's pixels (empty on another page).
    QList<QRectF> FindHighlightRects() const;
    QList<QRectF> CurrentHighlightRects() const;

    // Asks for the visible tiles now rather than at the next paint, which waits for the event loop: for a
    // page shown while other threads are about to be started.
    void RequestVisibleTiles();
    // True when every tile of the visible part of the page is rendered and cached.
    bool VisibleTilesReady();
    // True while tiles asked for (the visible ones or the ring around them) are still rendering.
    bool TilesPending() const { return !FPending.isEmpty(); }
    const TPdfTileCache& Tiles() const { return FTiles; }

Q_SIGNALS:
    // A paint drew every exposed tile from a current image (no stand-in, nothing pending).
    void PageRendered();

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    bool CanRender() const;
    QSize DevicePageSize() const;
    TPdfTileKey KeyFor(const QRect& aDeviceRect) const;
    QRect VisibleDeviceRect() const;
    void RequestTiles();
    void TilesDone(QList<TPdfRenderedTile> aTiles);
    void TilesCompacted(QList<TPdfRenderedTile> aTiles);
    void InvalidateTransform();
    // What a change makes stale, each step including the ones before: the tile requests in flight, the
    // page geometry, every rendered tile (another document or an inactive view).
    enum class TStale { Requests, Geometry, Tiles };
    void Invalidate(TStale aWhat);
    const QTransform& PageTransform() const;
    QList<QRectF> HighlightRects(const QList<TFPdfRect>& aRects) const;
    void PaintFindHighlights(QPainter& aPainter, const QRect& aExposed) const;

    TFPdf* FDocument = nullptr;
    bool FActive = false;
    int FPageIndex = 0;
    TFPdfRotation FRotation = rot0;
    TFPdfRenderOptions FOptions = TFPdfRenderOptions(reAnnotations | reLcdText);
    int FUpdating = 0;
    quint64 FLoad = 0;
    int FRevision = 0;
    TPdfTileCache FTiles;
    QList<TPdfTileKey> FFailed; // tiles the engine could not render (painted white, not retried)
    QList<TPdfTileKey> FPending;
    int FHighlightPage = -1;
    QList<TFPdfRect> FHighlights;
    QList<TFPdfRect> FCurrentHighlights;
    // The transform and the placement it was taken for (a hidden widget gets no resize events).
    mutable bool FTransformValid = false;
    mutable TFPdfRenderGeometry FTransformGeometry;
    mutable int FTransformPage = -1;
    mutable QTransform FPageToDevice;
    std::unique_ptr<TPdfRenderWorker> FWorker; // last: its thread stops before the rest goes
};
