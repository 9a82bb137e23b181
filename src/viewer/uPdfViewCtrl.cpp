// Construction, documents, activation and page changes of the view control.
#include "uPdfViewCtrl.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>

// Uses the given scroll area as is; InitInstance asserts that it is set.
TPdfViewCtrl::TPdfViewCtrl(QObject* aOwner, TPdfView* aPdfView, QListWidget* aAnnListView, QScrollArea* aScrollPdfView)
    : QObject(aOwner), FScrollView(aScrollPdfView) {
    InitInstance(aPdfView, aAnnListView);
}

TPdfViewCtrl::TPdfViewCtrl(QObject* aOwner, TPdfView* aPdfView, QListWidget* aAnnListView,
                           QWidget* aScrollPdfViewParent)
    : QObject(aOwner) {
    // A QScrollArea parent is used directly, and any other parent gets a new TPdfScrollBox. A null
    // parent leaves FScrollView unset, which InitInstance rejects.
    if (auto* box = qobject_cast<QScrollArea*>(aScrollPdfViewParent)) {
        FScrollView = box;
    } else if (aScrollPdfViewParent) {
        auto* box = new TPdfScrollBox(aScrollPdfViewParent);
        if (QLayout* layout = aScrollPdfViewParent->layout())
            layout->addWidget(box);
        else {
            // Without a layout, the box is given the parent's whole rect here.
            box->setGeometry(aScrollPdfViewParent->rect());
            aScrollPdfViewParent->installEventFilter(this); // keeps the box filling its parent
        }
        FScrollView = box;
    }
    InitInstance(aPdfView, aAnnListView);
}

TPdfViewCtrl::~TPdfViewCtrl() {
    // SetActive(false) may throw while closing the document; the view is detached and released
    // afterwards either way.
    try {
        SetActive(false);
    } catch (const std::exception&) {
        // closing a document raises nothing the destructor could act on
    }
    if (FPdfView) {
        FPdfView->removeEventFilter(this);
        FPdfView->SetDocument(nullptr); // waits until the render thread lets go of the document
        FPdfView->SetActive(false);
        // Deleted only if InitInstance created it; a view passed in stays with its owner.
        if (FPdfViewOwned)
            delete FPdfView.data();
    }
}

void TPdfViewCtrl::InitInstance(TPdfView* aPdfView, QListWidget* aAnnListView) {
    TAVOLIND_ASSERT(FScrollView, "ScrollBox im Konstruktor nicht zugewiesen.");
    FDialogs = DefaultPdfViewDialogs();
    InitScreenMetrics();

    QScrollArea* box = FScrollView;
    // Gestures and events of the box, its viewport and the page view all pass through this
    // object's eventFilter.
    box->setFocusPolicy(Qt::StrongFocus);
    box->grabGesture(Qt::PinchGesture);
    box->grabGesture(Qt::PanGesture);
    box->installEventFilter(this);
    box->viewport()->installEventFilter(this);
    box->setWidgetResizable(false);

    // The page view sits inside a content widget, so that it can be centred in the box.
    QWidget* content = box->widget();
    // A missing content widget, or the page view set directly as the box's widget, is replaced by
    // a fresh container; takeWidget hands the view back without deleting it.
    if (!content || content == aPdfView) {
        if (content)
            box->takeWidget();
        content = new QWidget;
        content->setObjectName(QStringLiteral("PdfViewContent"));
        box->setWidget(content);
    }
    if (aPdfView) {
        FPdfView = aPdfView;
    } else {
        FPdfView = new TPdfView;
        FPdfView->setObjectName(QStringLiteral("TPdfViewCtrl_PdfView"));
        FPdfViewOwned = true;
    }
    if (FPdfView->parentWidget() != content)
        FPdfView->setParent(content);
    FPdfView->SetRenderOptions(TFPdfRenderOptions(reAnnotations | reLcdText));
    FPdfView->grabGesture(Qt::TapAndHoldGesture);
    FPdfView->installEventFilter(this);
    // Stays hidden until SetActive(true) shows it.
    FPdfView->hide();

    FAnnListView = aAnnListView;
    if (FAnnListView) {
        FAnnListView->setWordWrap(true);
        FAnnListView->installEventFilter(this);
        connect(FAnnListView, &QListWidget::currentRowChanged, this, &TPdfViewCtrl::AnnListView_Change);
    }
}

void TPdfViewCtrl::InitScreenMetrics() {
    // Logical pixels per inch: Qt's logical DPI is already independent of the device pixel ratio.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Rounded half to even; a missing screen or a non-positive result falls back to 96.
    const int dpi = screen ? RoundHalfEven(screen->logicalDotsPerInch()) : 0;
    FPixelsPerInch = dpi > 0 ? dpi : 96;
}

TFPdf& TPdfViewCtrl::EnsureDocument() {
    // Created once, on first need; the page-change hook and the view's document are set up only
    // then.
    if (!FPdfDoc) {
        FPdfDoc = std::make_unique<TFPdf>();
        FPdfDoc->OnPageChange = [this] { PageChanged(); };
        FPdfView->SetDocument(FPdfDoc.get());
    }
    return *FPdfDoc;
}

void TPdfViewCtrl::EnsureActive() const {
    if (!Active())
        throw EPdfViewer(tr("Kein PDF-Dokument geöffnet"));
}

void TPdfViewCtrl::EnsurePage() const {
    if (!FPdfDoc || FPdfDoc->PageIndex() < 0)
        throw EPdfViewer(tr("Keine Seite des PDF-Dokuments gewählt."));
}

void TPdfViewCtrl::SetDialogs(std::shared_ptr<IPdfViewDialogs> aDialogs) {
    FDialogs = aDialogs ? std::move(aDialogs) : DefaultPdfViewDialogs();
}

// --- Documents

void TPdfViewCtrl::Load(const std::function<void(TFPdf&)>& aSetSource, const QString& aPassword) {
    // Updating stays on for the whole load, so the page view renders nothing during the toggles
    // and page moves. EndUpdate runs on both paths to keep the count balanced.
    FPdfView->BeginUpdate();
    try {
        // Any open document is closed first, so the source is set on an inactive document.
        SetActive(false);
        TFPdf& doc = EnsureDocument();
        aSetSource(doc);
        if (aPassword != doc.Password())
            doc.SetPassword(aPassword);
        SetActive(true);
        First();
        PageUp();
    } catch (...) {
        FPdfView->EndUpdate();
        throw;
    }
    FPdfView->EndUpdate();
}

void TPdfViewCtrl::LoadFromFile(const QString& aFileName, const QString& aPassword) {
    Load([&](TFPdf& aDoc) { aDoc.SetFileName(aFileName); }, aPassword);
}

void TPdfViewCtrl::LoadFromBytes(const QByteArray& aBytes, const QString& aPassword) {
    // The engine keeps the bytes alive while the document is open.
    Load([&](TFPdf& aDoc) { aDoc.SetBytes(aBytes); }, aPassword);
}

void TPdfViewCtrl::SaveToFile(const QString& aFileName) {
    TAVOLIND_ASSERT(FPdfDoc, "Kein PDF-Dokument zum Speichern");
    FPdfDoc->SaveToFile(aFileName);
    ResetModified();
}

void TPdfViewCtrl::SaveToStream(QIODevice& aStream) {
    TAVOLIND_ASSERT(FPdfDoc, "Kein PDF-Dokument zum Speichern");
    FPdfDoc->SaveToStream(aStream);
    ResetModified();
}

bool TPdfViewCtrl::Active() const { return FPdfDoc && FPdfDoc->Active() && FPdfView && FPdfView->Active(); }

void TPdfViewCtrl::SetActive(bool aActive) {
    // Active() needs both the document and the view. Opening therefore proceeds if either is
    // inactive, and closing only if both are active.
    if (aActive == Active())
        return;
    FAnnCount = -1;
    ResetModified();
    ClearAnnSelection();
    if (aActive) {
        TFPdf& doc = EnsureDocument();
        // The engine's own page-change event stays quiet while opening: one DoPageChange follows.
        auto onPageChange = std::exchange(doc.OnPageChange, nullptr);
        try {
            doc.SetActive(true);
        } catch (...) {
            // The hook is restored on failure as well, so a failed open keeps its page-change
            // notifications.
            doc.OnPageChange = std::move(onPageChange);
            throw;
        }
        doc.OnPageChange = std::move(onPageChange);
        ++FLoadCount;
        // The per-page annotation slots are sized to the new page count: FAnnList entries start as
        // nullopt, and FAnnListNew entries as empty arrays.
        FAnnList.assign(size_t(doc.PageCount()), std::nullopt);
        FAnnListNew.assign(size_t(doc.PageCount()), TPdfAnnArray());
        // Zero inches makes PagePixels read the page size again.
        FPageWidthInch = FPageHeightInch = 0;
        // The view is put on page 0 before it becomes active. DoPageChange then announces the page
        // once, and ResizePdfView lays out the view.
        FPdfView->SetPageIndex(0);
        FPdfView->SetActive(true);
        FPdfView->show();
        DoPageChange();
        ResizePdfView();
        if (ListVisible())
            LoadAnnListView(-1);
    } else {
        FAnnListViewItems.clear();
        if (FAnnListView)
            FAnnListView->clear();
        ClearPageAnnotations(-1);
        if (FPdfDoc) {
            // The hook is silenced while closing too, so closing fires no page change.
            auto onPageChange = std::exchange(FPdfDoc->OnPageChange, nullptr);
            FPdfDoc->SetActive(false);
            FPdfDoc->OnPageChange = std::move(onPageChange);
        }
        FPdfView->SetActive(false);
        FPdfView->hide();
        // Page 0 and zero inches leave a fresh state for the next open.
        FPdfView->SetPageIndex(0);
        FPageWidthInch = FPageHeightInch = 0;
        UpdateAccessibleName();
    }
}

int TPdfViewCtrl::PageCount() const { return FPdfDoc && FPdfDoc->Active() ? FPdfDoc->PageCount() : 0; }

int TPdfViewCtrl::PageIndex() const { return FPdfDoc ? FPdfDoc->PageIndex() : -1; }

void TPdfViewCtrl::SetPageIndex(int aPageIndex) {
    EnsureActive();
    const int count = PageCount();
    // Example: with 5 pages, indices 0 to 4 pass, and 5 or -1 throw.
    if (aPageIndex < 0 || aPageIndex >= count)
        throw EPdfViewer(tr("Ungültiger Seitenindex %1: das PDF-Dokument hat %2 Seiten.").arg(aPageIndex).arg(count));
    ChangePage(aPageIndex);
}

// The page view shows the new page before the engine announces it, so the handler sees one state.
void TPdfViewCtrl::ChangePage(int aPageIndex) {
    FPdfView->SetPageIndex(aPageIndex);
    FPdfDoc->SetPageIndex(aPageIndex);
}

// Both report true while no document is active.
bool TPdfViewCtrl::IsFirst() const { return !Active() || PageIndex() == 0; }

bool TPdfViewCtrl::IsLast() const { return !Active() || PageIndex() == PageCount() - 1; }

bool TPdfViewCtrl::Visible() const { return FScrollView && FScrollView->isVisible(); }

void TPdfViewCtrl::SetVisible(bool aVisible) { FScrollView->setVisible(aVisible); }

void TPdfViewCtrl::PageChanged() {
    // The old size decides below whether the layout must change.
    const float oldWidth = FPageWidthInch;
    const float oldHeight = FPageHeightInch;
    FPageWidthInch = FPageHeightInch = 0;
    // A frame left on the previous page would mark (and delete) the wrong annotation here.
    ClearAnnSelection();
    DoPageChange();
    // The view is resized only when the previous page's size was known and the new page's size
    // differs; otherwise a repaint is enough.
    if (Active() && oldWidth > 0 && oldHeight > 0) {
        PagePixels(); // reads the new page's size into the cache
        if (FPageWidthInch != oldWidth || FPageHeightInch != oldHeight) {
            ResizePdfView();
            return;
        }
    }
    FPdfView->update();
}

void TPdfViewCtrl::DoPageChange() {
    UpdateAccessibleName();
    Q_EMIT OnPageChange(this);
}

void TPdfViewCtrl::UpdateAccessibleName() {
    if (!FPdfView)
        return;
    FPdfView->setAccessibleName(Active() ? tr("Seite %1 von %2").arg(PageIndex() + 1).arg(PageCount())
                                         : tr("Kein PDF-Dokument geöffnet"));
}

void TPdfViewCtrl::DoZoomChange() { Q_EMIT OnZoomChange(this); }

QSizeF TPdfViewCtrl::PagePixels() const {
    // Returns an empty size when there is no active document or no page.
    if (!FPdfDoc || !FPdfDoc->Active() || FPdfDoc->PageIndex() < 0)
        return QSizeF();
    if (FPageWidthInch <= 0 || FPageHeightInch <= 0) {
        const int page = FPdfDoc->PageIndex();
        // Page sizes are divided by 72 and cached in the mutable fields; the result is that value
        // times the pixels per inch. Example: 612x792 at 96 gives 8.5x11, then 816x1056 pixels, or
        // 1056x816 when rotated by 90 or 270.
        FPageWidthInch = float(FPdfDoc->PageWidth(page) / 72.0);
        FPageHeightInch = float(FPdfDoc->PageHeight(page) / 72.0);
    }
    const QSizeF size(double(FPageWidthInch) * FPixelsPerInch, double(FPageHeightInch) * FPixelsPerInch);
    const bool rotated = FPdfView->Rotation() == rot90 || FPdfView->Rotation() == rot270;
    return rotated ? size.transposed() : size;
}
