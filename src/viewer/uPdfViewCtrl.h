#pragma once
// TPdfViewCtrl: the document viewer built from a page view (TPdfView), the scroll box holding it and
// an optional list of the document's notes. It lays the page out in four zoom modes, turns pages by
// keys, wheel, swipes and buttons, pans and pinch-zooms, rotates, and runs the annotation workflow
// (show, hit-test, select, create, edit, delete notes inside the PDF), keeping track of whether the
// annotations changed since loading or saving.
//
// Everything runs on the GUI thread. Failures raise EPdfViewer (German message); errors of the engine
// (EFPdfError: unreadable file, wrong password, failed save) pass through unchanged, and a failed load
// leaves the control inactive. Programming errors raise EAssertionFailed and change nothing further.

#include "uAnnSelection.h"
#include "uPdfScrollBox.h"
#include "uPdfView.h"
#include "uPdfViewDialogs.h"
#include "uPdfViewTypes.h"
#include "uPdfZoom.h"

#include <QListWidget>
#include <QObject>
#include <QPointer>
#include <optional>
#include <vector>

class QIODevice;
class QKeyEvent;
class QMouseEvent;
class QGestureEvent;
class QWheelEvent;

class TPdfViewCtrl : public QObject {
    Q_OBJECT
public:
    // With a scroll box of the caller (used as it is), or with a parent control: a scroll area as
    // parent is used, otherwise a TPdfScrollBox is created filling it. aPdfView and aAnnListView may
    // be null; a missing page view is created and owned. The control belongs to aOwner.
    TPdfViewCtrl(QObject* aOwner, TPdfView* aPdfView, QListWidget* aAnnListView, QScrollArea* aScrollPdfView);
    TPdfViewCtrl(QObject* aOwner, TPdfView* aPdfView, QListWidget* aAnnListView, QWidget* aScrollPdfViewParent);
    ~TPdfViewCtrl() override;

    // --- Documents
    // Open a document (deactivating the previous one first) and show its first page from the top.
    void LoadFromFile(const QString& aFileName, const QString& aPassword = {});
    void LoadFromBytes(const QByteArray& aBytes, const QString& aPassword = {});
    // Write the whole document with its annotations; resets Modified.
    void SaveToFile(const QString& aFileName);
    void SaveToStream(QIODevice& aStream);

    bool Active() const;
    void SetActive(bool aActive);
    int PageCount() const;
    int PageIndex() const; // 0-based; -1 before the first load
    void SetPageIndex(int aPageIndex);
    bool IsFirst() const;
    bool IsLast() const;
    bool Modified() const { return FModifiedAnnUpdated || FModifiedAnnNewCount != 0; }
    // Marks the annotations as saved (an owner that stored the document's bytes by other means).
    void ResetModified();
    bool Visible() const;
    void SetVisible(bool aVisible);
    QScrollArea* ScrollView() const { return FScrollView; }
    TPdfView* PdfView() const { return FPdfView; }
    QListWidget* AnnListView() const { return FAnnListView; }
    TFPdf* PdfDocument() const { return FPdfDoc.get(); }

    // --- Navigation and zoom
    void First();
    void Last();
    void Next();
    void Prior();
    void RotateClockwise90();
    void RotateAntiClockwise90();
    int Zoom() const { return FZoom; }
    void SetZoom(int aZoom);
    TPdfZoomType ZoomType() const { return FZoomType; }
    void SetZoomType(TPdfZoomType aZoomType);
    bool ZoomingWithZoomType() const { return FZoomingWithZoomType; }
    void SetZoomingWithZoomType(bool aValue) { FZoomingWithZoomType = aValue; }
    // One zoom step in / out (a fit mode in between wins with ZoomingWithZoomType); returns whether
    // the percentage changed. aZoomDelta is accepted for callers and not used.
    bool ZoomIn(int aZoomDelta = 0);
    bool ZoomOut(int aZoomDelta = 0);

    // --- Annotations
    bool AnnotationMode() const { return FAnnotationMode; }
    void SetAnnotationMode(bool aValue);
    TFPdfAnnotSubtype AddAnnotationType() const { return FAddAnnType; }
    void SetAddAnnotationType(TFPdfAnnotSubtype aSubtype);
    quint32 AddAnnotationColor() const { return FAddAnnotationColor; }
    void SetAddAnnotationColor(quint32 aArgb) { FAddAnnotationColor = aArgb; }
    bool AnnotationDeleteOnClick() const { return FAnnotationDeleteOnClick; }
    void SetAnnotationDeleteOnClick(bool aValue);
    bool AnnotationVisible() const;
    void SetAnnotationVisible(bool aValue);
    int AnnotationCount() const; // annotations of every subtype held in the cache over all pages

    void LoadAnnListView(int aPageIndex);
    void DeleteAnnListViewItem(int aItemIndex);
    void EditAnnListViewItemText(int aItemIndex);
    const QList<TAnnPageIndex>& AnnListViewItems() const { return FAnnListViewItems; }

    // The dialogs the control opens (replaceable, e.g. by tests).
    void SetDialogs(std::shared_ptr<IPdfViewDialogs> aDialogs);

    // --- Operations of the layout and the annotation workflow, used by the PDF window and tests
    bool ResizePdfView();
    double ComputeZoom(TPdfZoomType aType) const;
    bool FitsByHeight(int aWidth = 0, int aHeight = 0) const;
    bool IsTopVisible() const;
    bool IsBottomVisible() const;
    void ScrollToTop();
    void ScrollToBottom();
    void PageUp();
    void PageDown();
    int HitTestAnnotation(double aX, double aY);
    bool SelectAnnotation(int aAnnIndex, int aAnnPage);
    void ShowSelectedAnnText();
    void ClearAnnSelection();
    void HideAnnSelection();
    int SelectedAnnIndex() const { return FSelectedAnnIndex; }
    int SelectedAnnPage() const { return FSelectedAnnPage; }
    TAnnSelection* Selection() const { return FSelection; }
    void AddAnnSubType(TFPdfAnnotSubtype aSubtype, const TFPdfRect& aRect, const QString& aContents,
                       const QString& aAuthor);
    void AddAnnotationFromSelection();
    // The drawn frame becomes an annotation: added, shown in the list when it is visible, frame hidden.
    void CommitAnnSelection();
    TFPdfRect NoteRectAt(double aX, double aY) const;
    void ShowAnnTextDialog(const QString& aAuthor, const QString& aText, double aX, double aY);
    void ChangeAnnotationText(int aIndex, const QString& aContents, const QString& aAuthor);
    void RemoveAnnotation(int aIndex, bool aRefillList);
    void DeleteAnnListViewItemWithQuery(int aAnnIndex, int aPageIndex);
    // The cached annotations of the current page (read from the engine on first access).
    const TPdfAnnArray& GetPageAnnotations();
    int PixelsPerInch() const { return FPixelsPerInch; }
    // The page's size in logical pixels at 100 %, as displayed (the view's rotation applied).
    QSizeF PagePixels() const;

Q_SIGNALS:
    void OnPageChange(TPdfViewCtrl* aSender);
    void OnZoomChange(TPdfViewCtrl* aSender);

protected:
    virtual void DoZoomChange();
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void InitInstance(TPdfView* aPdfView, QListWidget* aAnnListView);
    void InitScreenMetrics();
    TFPdf& EnsureDocument();
    void EnsureActive() const;
    void EnsurePage() const;
    void Load(const std::function<void(TFPdf&)>& aSetSource, const QString& aPassword);
    void PageChanged();
    void DoPageChange();
    void ChangePage(int aPageIndex);
    void UpdateAccessibleName();
    TPdfLayoutInput LayoutInput() const;
    QSize BoxSize() const;
    int VScrollBarWidth() const;
    int HScrollBarHeight() const;
    QPoint ScrollPosition() const;
    void SetScrollPosition(const QPoint& aPosition);
    void ScrollBy(int aDx, int aDy);
    void StopKineticScrolling();
    void Rotate(int aQuarterTurns);
    bool ZoomStep(bool aIn);

    // Input
    void PdfView_MouseDown(QMouseEvent* aEvent);
    void PdfView_MouseMove(QMouseEvent* aEvent);
    void PdfView_MouseUp(QMouseEvent* aEvent);
    void PdfView_DoubleClick(QMouseEvent* aEvent);
    bool PdfView_KeyDown(QKeyEvent* aEvent);
    bool PdfView_Gesture(QGestureEvent* aEvent);
    bool ScrollBox_Gesture(QGestureEvent* aEvent);
    bool ScrollBox_MouseWheel(QWheelEvent* aEvent);
    void AnnListView_Change(int aRow);
    TAnnPageIndex AnnListViewItem(int aItemIndex) const; // the mapping of a list line, validated
    void InsertAtKeyboardFocus();

    // Annotations
    void ReadPageAnnotations(int aPageIndex);
    void ClearPageAnnotations(int aPageIndex);
    void ShowSelection(const QRect& aRect);
    QRect AnnViewRect(const TFPdfAnnotation& aAnnotation) const;
    QPointF ViewToPageUnits(const QPoint& aPoint) const;
    void InsertAnnotation(const TFPdfAnnotation& aAnnotation);
    void RefreshPage();
    bool ListVisible() const;
    void NoteCreated(int aPage, const TFPdfAnnotation& aAnnotation);
    void NoteRemoved(int aPage, const TFPdfAnnotation& aAnnotation);
    void NoteTextChanged(int aPage, const TFPdfAnnotation& aAnnotation);

    QPointer<QListWidget> FAnnListView;
    QPointer<QScrollArea> FScrollView;
    QPointer<TAnnSelection> FSelection;
    std::unique_ptr<TFPdf> FPdfDoc;
    QPointer<TPdfView> FPdfView;
    quint32 FAddAnnotationColor = 0xFFFFFF00;
    TFPdfAnnotSubtype FAddAnnType = anUnknown;
    QPoint FAddSelectionStart{-1, -1};
    bool FAnnDeleting = false;
    int FAnnCount = -1;
    // The cache of each page's annotations; an entry is read from the engine on first access.
    std::vector<std::optional<TPdfAnnArray>> FAnnList;
    std::vector<TPdfAnnArray> FAnnListNew; // copies of the annotations created since loading/saving
    QList<TAnnPageIndex> FAnnListViewItems;
    bool FAnnotationDeleteOnClick = false;
    bool FAnnotationMode = false;
    TGesturePanStartInfo FGesturePanStart;
    mutable float FPageHeightInch = 0;
    mutable float FPageWidthInch = 0;
    bool FPdfViewOwned = false;
    int FPixelsPerInch = 96;
    bool FModifiedAnnUpdated = false;
    int FModifiedAnnNewCount = 0;
    QPoint FScrollOnMouseMovePos{0, 0};
    bool FPanning = false; // a mouse pan is in progress (the hand cursor shows it)
    int FSelectedAnnIndex = -1;
    int FSelectedAnnPage = -1;
    int FZoom = 100;
    bool FZoomChanging = false;
    int FZoomDistance = 0;
    TPdfZoomType FZoomType = pztFitWidth;
    bool FZoomingWithZoomType = false;
    quint64 FLoadCount = 0; // counts activations; a confirmation answered after a reload does nothing
    bool FListFilling = false;
    std::shared_ptr<IPdfViewDialogs> FDialogs;
};
