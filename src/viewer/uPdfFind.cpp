/*
 * Drives a search of the document. Start resets the hit list and launches a run on the worker. The
 * worker's per-page results and its end arrive through queued calls, and each is matched against
 * the current run number, so results of a cancelled or replaced run are dropped. PageRead feeds
 * the hits in, shows the first one found and refreshes the highlights of the shown page. Next and
 * Prior move through the hits, and ShowCurrent turns the page and scrolls the hit into view. A
 * hold started with aHoldRest is released by ReadRest on the first page render or when the timer
 * fires.
 */
#include "uPdfFind.h"

#include "uPdfFindWorker.h"
#include "uPdfViewCtrl.h"

#include <QScrollArea>
#include <QTimer>

TPdfFind::TPdfFind(TPdfViewCtrl& aCtrl, QObject* aParent) : QObject(aParent), FCtrl(aCtrl) {
    FWorker = std::make_unique<TPdfFindWorker>(
        [this](TPdfFindWorker::TPageResult aResult) {
            // Worker thread: hand over to the user-interface thread; dropped if this object is gone by then.
            QMetaObject::invokeMethod(
                this, [this, r = std::move(aResult)] { PageRead(r.Run, r.Page, r.Hits, r.Failed); },
                Qt::QueuedConnection);
        },
        [this](quint64 aRun, QString aError) {
            // The end of a run is posted the same way and carries its run number, so RunDone can
            // drop it once another run has started.
            QMetaObject::invokeMethod(
                this, [this, aRun, e = std::move(aError)] { RunDone(aRun, e); }, Qt::QueuedConnection);
        });
    // Any page change redraws the highlights of the newly shown page from the kept hits.
    connect(&FCtrl, &TPdfViewCtrl::OnPageChange, this, [this] { UpdateHighlights(); });
    FHoldTimer = new QTimer(this);
    FHoldTimer->setSingleShot(true);
    FHoldTimer->setInterval(HoldRestMs);
    connect(FHoldTimer, &QTimer::timeout, this, [this] { ReadRest(); });
    // The view's first PageRendered ends a hold early; without a view, only the timer ends it.
    if (TPdfView* view = FCtrl.PdfView())
        connect(view, &TPdfView::PageRendered, this, [this] { ReadRest(); });
}

TPdfFind::~TPdfFind() = default;

void TPdfFind::Start(const QStringList& aWords, int aStartPage, bool aHoldRest) {
    // Clear cancels any running search and sets FRun to 0, so late results of the old run are
    // dropped from here on.
    Clear();
    if (aWords.isEmpty() || !FCtrl.Active() || FCtrl.PageCount() <= 0)
        return;
    const TFPdfSource source = FCtrl.PdfDocument()->OpenSource();
    // The start page is clamped to the document, e.g. 12 in a 10-page document becomes 9 and -1
    // becomes 0.
    const int start = std::clamp(aStartPage, 0, FCtrl.PageCount() - 1);
    FHits.Reset(aWords, FCtrl.PageCount(), start);
    // Each worker start gives a new run number, which PageRead and RunDone compare against.
    FRun = FWorker->Start(source, aWords, start, aHoldRest);
    FHolding = aHoldRest;
    if (aHoldRest)
        FHoldTimer->start();
    Q_EMIT Changed();
}

void TPdfFind::ReadRest() {
    // Only the first of the render and the timer resumes the worker; the second finds FHolding
    // false and does nothing.
    if (!FHolding)
        return;
    FHolding = false;
    FHoldTimer->stop();
    FWorker->Resume();
}

void TPdfFind::Clear(bool aRelease) {
    FWorker->Cancel(aRelease);
    FHolding = false;
    FHoldTimer->stop();
    FRun = 0;
    FError.clear();
    // Changed is emitted only when there were hits to clear, so clearing an idle search emits
    // nothing.
    const bool wasActive = FHits.Active();
    FHits.Clear();
    if (TPdfView* view = FCtrl.PdfView())
        view->ClearFindHighlights();
    if (wasActive)
        Q_EMIT Changed();
}

bool TPdfFind::Next() {
    if (!FHits.Next())
        return false;
    ShowCurrent();
    Q_EMIT Changed();
    return true;
}

bool TPdfFind::Prior() {
    if (!FHits.Prior())
        return false;
    ShowCurrent();
    Q_EMIT Changed();
    return true;
}

void TPdfFind::PageRead(quint64 aRun, int aPage, const QList<TPdfFindHit>& aHits, bool aFailed) {
    // A result from an earlier or cancelled run, with FRun changed or 0, is ignored.
    if (aRun != FRun)
        return;
    if (aFailed) {
        FHits.AddFailedPage(aPage);
    } else if (FHits.AddPage(aPage, aHits)) {
        ShowCurrent(); // the first hit found: shown at once
    } else if (aPage == FCtrl.PageIndex()) {
        UpdateHighlights();
    }
    Q_EMIT Changed();
}

void TPdfFind::RunDone(quint64 aRun, const QString& aError) {
    if (aRun != FRun)
        return;
    FError = aError;
    FHits.Finish();
    Q_EMIT Changed();
}

void TPdfFind::ShowCurrent() {
    const TPdfFindHit hit = FHits.Current();
    // With no current hit (page -1) or no active document, the view stays as it is.
    if (hit.Page < 0 || !FCtrl.Active())
        return;
    if (FCtrl.PageIndex() != hit.Page)
        FCtrl.SetPageIndex(hit.Page); // the page change draws the page's highlights
    UpdateHighlights();
    // The hit is scrolled into view with some room around it.
    TPdfView* view = FCtrl.PdfView();
    QScrollArea* box = FCtrl.ScrollView();
    QRectF area;
    // The union of the current hit's rectangles is the area to reveal, so a hit spanning two lines
    // gives one box around both.
    for (const QRectF& r : view->CurrentHighlightRects())
        area |= r;
    if (!area.isEmpty() && box && box->widget()) {
        const QRect inContent(view->mapTo(box->widget(), area.toAlignedRect().topLeft()), area.toAlignedRect().size());
        // The margins are half the hit's size plus 50 pixels around its centre, e.g. a 100 x 20
        // hit asks for 100 pixels left and right and 60 above and below.
        box->ensureVisible(inContent.center().x(), inContent.center().y(), inContent.width() / 2 + 50,
                           inContent.height() / 2 + 50);
    }
}

void TPdfFind::UpdateHighlights() {
    TPdfView* view = FCtrl.PdfView();
    if (!view)
        return;
    const int page = FCtrl.PageIndex();
    const QList<TPdfFindHit> hits = FHits.HitsOnPage(page);
    if (hits.isEmpty()) {
        view->ClearFindHighlights();
        return;
    }
    QList<TFPdfRect> all;
    for (const TPdfFindHit& hit : hits)
        all << hit.Rects;
    // All hits of the shown page are drawn; the current hit's rectangles are passed separately
    // only when that hit lies on this page.
    const TPdfFindHit current = FHits.Current();
    view->SetFindHighlights(page, all, current.Page == page ? current.Rects : QList<TFPdfRect>{});
}
