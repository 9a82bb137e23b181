// The annotation workflow of the view control: cache, list, hit test, selection, creation, text
// changes, removal and the bookkeeping behind Modified.
#include "uPdfViewCtrl.h"

#include <QListWidget>
#include <QScrollBar>
#include <cmath>

namespace {

// Same annotation for the bookkeeping: kind, flags and the lower-left corner; for removal the texts too.
bool SameAnnotation(const TFPdfAnnotation& a, const TFPdfAnnotation& b, bool aWithTexts) {
    // The file keeps coordinates in single precision: compare them as stored.
    const bool same = a.Subtype == b.Subtype && a.Flags == b.Flags &&
                      float(a.Rectangle.Left) == float(b.Rectangle.Left) &&
                      float(a.Rectangle.Bottom) == float(b.Rectangle.Bottom);
    // Text changes compare without texts because the kept copy still holds the old texts at that
    // moment, so NoteTextChanged finds it by kind, flags and lower-left corner alone; removal also
    // compares contents and author, so a copy matches only the annotation it was made from.
    return same && (!aWithTexts || (a.ContentsText == b.ContentsText && a.AuthorText == b.AuthorText));
}

} // namespace

// --- Modes

void TPdfViewCtrl::SetAnnotationMode(bool aValue) {
    // Setting the current value does nothing, so an unchanged mode keeps the selection.
    if (aValue == FAnnotationMode)
        return;
    FAnnotationMode = aValue;
    // Leaving annotation mode also drops the add tool and delete-on-click and clears the
    // selection, so no frame or pending drag outlives the mode.
    if (!aValue) {
        FAddAnnType = anUnknown;
        FAnnotationDeleteOnClick = false;
        ClearAnnSelection();
    }
    // The frame is created only when something is first selected, so it can still be null here.
    if (FSelection)
        FSelection->setEnabled(aValue);
}

void TPdfViewCtrl::SetAddAnnotationType(TFPdfAnnotSubtype aSubtype) {
    // Choosing an add tool turns off delete-on-click even when the tool is unchanged;
    // SetAnnotationDeleteOnClick does the reverse, so the two tools never stay on together.
    FAnnotationDeleteOnClick = false;
    if (aSubtype == FAddAnnType)
        return;
    // Only note subtypes or anUnknown (no tool) are accepted; any other subtype raises EPdfViewer
    // and keeps the previous tool.
    if (aSubtype != anUnknown && !IsNoteSubtype(aSubtype))
        throw EPdfViewer(tr("Notiz-Typ <%1> nicht unterstützt").arg(int(aSubtype)));
    FAddAnnType = aSubtype;
    ClearAnnSelection();
}

void TPdfViewCtrl::SetAnnotationDeleteOnClick(bool aValue) {
    // Mirrors SetAddAnnotationType: turning delete-on-click on or off always drops the add tool
    // first.
    FAddAnnType = anUnknown;
    if (aValue == FAnnotationDeleteOnClick)
        return;
    FAnnotationDeleteOnClick = aValue;
    ClearAnnSelection();
}

bool TPdfViewCtrl::AnnotationVisible() const { return FPdfView->RenderOptions().testFlag(reAnnotations); }

void TPdfViewCtrl::SetAnnotationVisible(bool aValue) {
    // Read, change one flag and write back, so the view's other render options stay as they were.
    TFPdfRenderOptions options = FPdfView->RenderOptions();
    options.setFlag(reAnnotations, aValue);
    FPdfView->SetRenderOptions(options);
}

// Counts only pages already in the cache, so pages never read add nothing and the result is 0
// after the whole cache was cleared; FAnnCount, by contrast, is set only by a full read.
int TPdfViewCtrl::AnnotationCount() const {
    int count = 0;
    for (const auto& entry : FAnnList)
        if (entry)
            count += int(entry->size());
    return count;
}

bool TPdfViewCtrl::ListVisible() const { return FAnnListView && FAnnListView->isVisible(); }

// --- Cache

void TPdfViewCtrl::ReadPageAnnotations(int aPageIndex) {
    EnsureActive();
    const int count = PageCount();
    TAVOLIND_ASSERT(count > 0, "Das PDF-Dokument hat keine Seiten");
    // Both arrays track the page count; resize keeps existing entries and adds empty ones, so
    // pages already cached stay cached.
    if (int(FAnnList.size()) != count)
        FAnnList.resize(size_t(count));
    if (int(FAnnListNew.size()) != count)
        FAnnListNew.resize(size_t(count));
    // The engine reads any page by its index, so its current page (and the page-change event) stay.
    if (aPageIndex < 0) {
        // A negative index rereads every page and recounts FAnnCount; reading one page leaves
        // FAnnCount untouched.
        FAnnCount = 0;
        for (int page = 0; page < count; ++page) {
            FAnnList[size_t(page)] = FPdfDoc->Annotations(page);
            FAnnCount += int(FAnnList[size_t(page)]->size());
        }
    } else {
        TAVOLIND_ASSERT(aPageIndex < count, "Seite außerhalb des Dokuments");
        // Replaces the page's entry with a fresh read, so cache indices match the engine's after
        // each change; references returned earlier by GetPageAnnotations no longer point at the
        // current array.
        FAnnList[size_t(aPageIndex)] = FPdfDoc->Annotations(aPageIndex);
    }
}

const TPdfAnnArray& TPdfViewCtrl::GetPageAnnotations() {
    EnsurePage();
    const int page = PageIndex();
    // A page beyond the cache, e.g. after ClearPageAnnotations(-1), also triggers the read, which
    // resizes the cache first.
    if (page >= int(FAnnList.size()) || !FAnnList[size_t(page)])
        ReadPageAnnotations(page);
    return *FAnnList[size_t(page)];
}

void TPdfViewCtrl::ClearPageAnnotations(int aPageIndex) {
    // -1 drops the whole cache and marks FAnnCount unknown; a valid page is only emptied so it is
    // reread on next access; a page beyond the cache changes nothing.
    if (aPageIndex < 0) {
        FAnnList.clear();
        FAnnCount = -1;
    } else if (aPageIndex < int(FAnnList.size())) {
        FAnnList[size_t(aPageIndex)].reset();
    }
}

// --- List

void TPdfViewCtrl::LoadAnnListView(int aPageIndex) {
    // With -1 every page is read, so the list covers the whole document; with one page only that
    // page is refreshed and the list still shows the other cached pages.
    ReadPageAnnotations(aPageIndex);
    if (!FAnnListView || FAnnList.empty())
        return;
    TAVOLIND_ASSERT(FAnnListView, "AnnListView nicht zugewiesen");
    FListFilling = true;
    // Repainting is off while the lines are rebuilt and back on once they are complete.
    FAnnListView->setUpdatesEnabled(false);
    FAnnListView->clear();
    FAnnListViewItems.clear();
    // Pages not yet cached are skipped, so they show no lines.
    for (int page = 0; page < int(FAnnList.size()); ++page) {
        if (!FAnnList[size_t(page)])
            continue;
        const TPdfAnnArray& annotations = *FAnnList[size_t(page)];
        for (int i = 0; i < annotations.size(); ++i) {
            // Only note subtypes get a line, but the stored index counts every annotation of the
            // page: page 2 holding [link, note with text "A"] gives the line "3-A" mapped to {1,
            // 1}.
            if (!IsNoteSubtype(annotations[i].Subtype))
                continue;
            FAnnListView->addItem(QStringLiteral("%1-%2").arg(page + 1).arg(annotations[i].ContentsText));
            FAnnListViewItems.append(TAnnPageIndex{page, i});
        }
    }
    FAnnListView->setUpdatesEnabled(true);
    FListFilling = false;
    // Keep the selected note's line selected after a refill.
    const int line = int(FAnnListViewItems.indexOf(TAnnPageIndex{FSelectedAnnPage, FSelectedAnnIndex}));
    // With no selection the search uses {-1, -1} and finds no line, so the list keeps no current
    // row.
    if (line >= 0) {
        // Signals are blocked so restoring the row emits no change signal of the list.
        const QSignalBlocker blocker(FAnnListView);
        FAnnListView->setCurrentRow(line);
    }
}

TAnnPageIndex TPdfViewCtrl::AnnListViewItem(int aItemIndex) const {
    if (aItemIndex < 0 || aItemIndex >= FAnnListViewItems.size())
        throw EPdfViewer(
            tr("Falscher Item-Index <%1> für AnnListView <Count=%2>").arg(aItemIndex).arg(FAnnListViewItems.size()));
    return FAnnListViewItems[aItemIndex];
}

void TPdfViewCtrl::DeleteAnnListViewItem(int aItemIndex) {
    const TAnnPageIndex item = AnnListViewItem(aItemIndex);
    // Deletion through the list works only for notes of the current page; another page raises
    // EAssertionFailed.
    TAVOLIND_ASSERT(item.PageIndex == PageIndex(), "Die Notiz liegt nicht auf der aktuellen Seite");
    DeleteAnnListViewItemWithQuery(item.AnnIndex, item.PageIndex);
}

void TPdfViewCtrl::EditAnnListViewItemText(int aItemIndex) {
    // A current row is required although the line used is aItemIndex.
    if (!FAnnListView || FAnnListView->currentRow() < 0)
        return;
    const TAnnPageIndex item = AnnListViewItem(aItemIndex);
    // Turns to the note's page first so GetPageAnnotations reads that page.
    if (item.PageIndex != PageIndex())
        SetPageIndex(item.PageIndex);
    const TPdfAnnArray& annotations = GetPageAnnotations();
    TAVOLIND_ASSERT(item.AnnIndex < annotations.size(), "Die Listenzeile zeigt auf keine Notiz");
    const QString contents = annotations[item.AnnIndex].ContentsText;
    // The dialog opens only if the note could be selected; it starts with the note's text and an
    // empty author, which ChangeAnnotationText leaves unchanged.
    if (SelectAnnotation(item.AnnIndex, item.PageIndex))
        ShowAnnTextDialog(QString(), contents, 0, 0);
}

// --- Hit test and selection

QRect TPdfViewCtrl::AnnViewRect(const TFPdfAnnotation& aAnnotation) const {
    const TFPdfRect& r = aAnnotation.Rectangle;
    // Corners go through the view's page-to-device mapping, so zoom and rotation apply and may
    // swap them; min and abs rebuild a proper rectangle: a=(10.5, 40), b=(60.5, 20) round
    // half-even to 10 and 60, giving QRect(10, 20, 50, 20).
    const QPointF a = FPdfView->PageToDevice(QPointF(r.Left, r.Top));
    const QPointF b = FPdfView->PageToDevice(QPointF(r.Right, r.Bottom));
    const int x1 = RoundHalfEven(a.x()), y1 = RoundHalfEven(a.y());
    const int x2 = RoundHalfEven(b.x()), y2 = RoundHalfEven(b.y());
    return QRect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

int TPdfViewCtrl::HitTestAnnotation(double aX, double aY) {
    if (!Active())
        return -1;
    const TPdfAnnArray& annotations = GetPageAnnotations();
    // The first note in array order wins; non-note annotations are never hit.
    for (int i = 0; i < annotations.size(); ++i) {
        if (!IsNoteSubtype(annotations[i].Subtype))
            continue;
        const QRect r = AnnViewRect(annotations[i]);
        // Half-open test: with x=10 and width 50, x 59 hits and x 60 does not.
        if (aX >= r.x() && aX < r.x() + r.width() && aY >= r.y() && aY < r.y() + r.height())
            return i;
    }
    return -1;
}

bool TPdfViewCtrl::SelectAnnotation(int aAnnIndex, int aAnnPage) {
    // Failing cases hide the frame but keep FSelectedAnnIndex and FSelectedAnnPage.
    if (!Active()) {
        HideAnnSelection();
        return false;
    }
    const TPdfAnnArray& annotations = GetPageAnnotations();
    if (aAnnIndex < 0 || aAnnIndex >= annotations.size()) {
        HideAnnSelection();
        return false;
    }
    // A negative page means the current page; the index is always checked against the current
    // page's annotations.
    const int page = aAnnPage < 0 ? PageIndex() : aAnnPage;
    // Selecting the note already selected changes nothing and still returns true.
    if (aAnnIndex != FSelectedAnnIndex || page != FSelectedAnnPage) {
        const QRect rect = AnnViewRect(annotations[aAnnIndex]);
        FSelectedAnnIndex = aAnnIndex;
        // An empty rectangle leaves the frame where it was.
        if (!rect.isEmpty())
            ShowSelection(rect);
        FSelectedAnnPage = page;
        if (ListVisible()) {
            const int line = int(FAnnListViewItems.indexOf(TAnnPageIndex{page, aAnnIndex}));
            if (line >= 0) {
                const QSignalBlocker blocker(FAnnListView);
                FAnnListView->setCurrentRow(line);
            }
        }
    }
    return true;
}

void TPdfViewCtrl::ShowSelection(const QRect& aRect) {
    if (!FSelection) {
        // Created once as a child of the page view and reused for each selection.
        FSelection = new TAnnSelection(FPdfView);
        FSelection->setObjectName(QStringLiteral("AnnSelection"));
        FSelection->SetGripSize(3);
    }
    // Resize handles are hidden while the text-note tool is active.
    FSelection->SetShowHandles(FAddAnnType != anText);
    FSelection->setEnabled(FAnnotationMode);
    FSelection->SetBounds(aRect);
    FSelection->show();
    FSelection->raise();
}

void TPdfViewCtrl::HideAnnSelection() {
    if (FSelection)
        FSelection->hide();
}

void TPdfViewCtrl::ClearAnnSelection() {
    HideAnnSelection();
    FSelectedAnnIndex = -1;
    FSelectedAnnPage = -1;
    // Forgetting the drag start keeps AddAnnotationFromSelection from acting until a new drag
    // begins.
    FAddSelectionStart = QPoint(-1, -1);
}

void TPdfViewCtrl::ShowSelectedAnnText() {
    if (FSelectedAnnIndex < 0)
        return;
    const TPdfAnnArray& annotations = GetPageAnnotations();
    TAVOLIND_ASSERT(FSelectedAnnIndex < annotations.size(), "Die gewählte Notiz gibt es auf der Seite nicht");
    const TFPdfAnnotation a = annotations[FSelectedAnnIndex]; // a copy: the dialog refills the cache
    ShowAnnTextDialog(a.AuthorText, a.ContentsText, 0, 0);
}

// --- Creating

QPointF TPdfViewCtrl::ViewToPageUnits(const QPoint& aPoint) const {
    const QPointF p = FPdfView->DeviceToPage(QPointF(aPoint));
    // Truncated toward zero to whole page units, e.g. 212.8 becomes 212.
    return QPointF(std::trunc(p.x()), std::trunc(p.y()));
}

TFPdfRect TPdfViewCtrl::NoteRectAt(double aX, double aY) const {
    const QPointF p = ViewToPageUnits(QPoint(int(std::trunc(aX)), int(std::trunc(aY))));
    TFPdfRect r;
    // A 100 x 100 unit square whose lower-left corner lies 7 units left of the point: a point
    // mapping to (200, 300) gives left 193, right 293, bottom 300, top 400.
    r.Left = p.x() - 7;
    r.Bottom = p.y();
    r.Top = p.y() + 100;
    r.Right = r.Left + 100;
    return r;
}

void TPdfViewCtrl::AddAnnSubType(TFPdfAnnotSubtype aSubtype, const TFPdfRect& aRect, const QString& aContents,
                                 const QString& aAuthor) {
    TFPdfAnnotation a;
    a.AuthorText = aAuthor;
    a.ContentsText = aContents;
    a.Subtype = aSubtype;
    // Stored as the engine reads it back (left < right, top above bottom), so that the copy kept for
    // the bookkeeping matches the annotation when it is removed again; a rotated view gives corners
    // in any order.
    a.Rectangle = TFPdfRect{std::min(aRect.Left, aRect.Right), std::max(aRect.Top, aRect.Bottom),
                            std::max(aRect.Left, aRect.Right), std::min(aRect.Top, aRect.Bottom)};
    // A color of zero counts as no color.
    a.Color = FAddAnnotationColor;
    a.HasColor = a.Color != 0;
    a.InteriorColor = 0;
    a.HasInteriorColor = false;
    // Markup subtypes get attachment points on the four corners of the rectangle; they are marked
    // present only when the rectangle has area.
    if (FPdfIsMarkupSubtype(aSubtype)) {
        const TFPdfRect& r = a.Rectangle;
        a.AttachmentPoints = {QPointF(float(r.Left), float(r.Top)), QPointF(float(r.Right), float(r.Top)),
                              QPointF(float(r.Left), float(r.Bottom)), QPointF(float(r.Right), float(r.Bottom))};
        a.HasAttachmentPoints = r.Right != r.Left && r.Bottom != r.Top;
    }
    // Text notes print and keep their size and orientation under zoom and rotation; other notes
    // only print.
    a.Flags = aSubtype == anText ? TFPdfAnnotFlags(afPrint | afNoZoom | afNoRotate) : TFPdfAnnotFlags(afPrint);
    InsertAnnotation(a);
}

void TPdfViewCtrl::InsertAnnotation(const TFPdfAnnotation& aAnnotation) {
    EnsureActive();
    // The engine's current page follows the view's before the note is added.
    if (FPdfDoc->PageIndex() != FPdfView->PageIndex())
        FPdfDoc->SetPageIndex(FPdfView->PageIndex());
    const int page = PageIndex();
    FPdfDoc->AddAnnotation(page, aAnnotation);
    // The copy for Modified is kept before the page is reread.
    NoteCreated(page, aAnnotation);
    RefreshPage();
    ReadPageAnnotations(page);
    // The new annotation is taken to be the last entry of the reread page.
    FSelectedAnnIndex = int(FAnnList[size_t(page)]->size()) - 1;
    FSelectedAnnPage = page;
}

void TPdfViewCtrl::AddAnnotationFromSelection() {
    // Without a tool or a drag start there is nothing to commit.
    if (FAddAnnType == anUnknown || FAddSelectionStart == QPoint(-1, -1))
        return;
    TAVOLIND_ASSERT(FSelection, "Selection nicht erstellt!");
    QRect bounds = FSelection->geometry();
    // A click without dragging gets a default frame of 50 x 25 device pixels from its top-left
    // corner.
    if (bounds.width() == 0 || bounds.height() == 0)
        bounds = QRect(bounds.topLeft(), QSize(50, 25));
    const QPointF topLeft = ViewToPageUnits(bounds.topLeft());
    // The corner just outside the frame, x + width and y + height, marks its bottom-right.
    const QPointF bottomRight = ViewToPageUnits(QPoint(bounds.x() + bounds.width(), bounds.y() + bounds.height()));
    const TFPdfRect rect{topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
    if (!IsNoteSubtype(FAddAnnType))
        throw EPdfViewer(tr("Annotationstyp <%1> nicht unterstützt!").arg(int(FAddAnnType)));
    // A selected note is replaced: removed without a list refill, then the new one is added; the
    // removal clears the drag start, but the rectangle is already computed.
    if (FSelectedAnnIndex >= 0)
        RemoveAnnotation(FSelectedAnnIndex, false);
    AddAnnSubType(FAddAnnType, rect, QString(), QString());
    FGesturePanStart = TGesturePanStartInfo();
}

void TPdfViewCtrl::CommitAnnSelection() {
    AddAnnotationFromSelection();
    if (ListVisible())
        LoadAnnListView(PageIndex());
    HideAnnSelection();
    // InsertAnnotation selected the new note; dropping the index means the next text dialog
    // creates a note, while FSelectedAnnPage keeps its value.
    FSelectedAnnIndex = -1;
}

void TPdfViewCtrl::ShowAnnTextDialog(const QString& aAuthor, const QString& aText, double aX, double aY) {
    // Dialogs open only in annotation mode with a document loaded.
    if (!FAnnotationMode || !Active())
        return;
    const QString text = FDialogs->QueryNoteText(FPdfView, aText);
    // Empty means cancelled; an unchanged text writes nothing either.
    if (text.isEmpty() || (FSelectedAnnIndex >= 0 && text == aText))
        return;
    // With no selection a new text note is placed at (aX, aY) via NoteRectAt; otherwise the
    // selected note gets the text and keeps its author.
    if (FSelectedAnnIndex < 0)
        AddAnnSubType(anText, NoteRectAt(aX, aY), text, aAuthor);
    else
        ChangeAnnotationText(FSelectedAnnIndex, text, QString());
    if (ListVisible())
        LoadAnnListView(PageIndex());
}

// --- Changing and removing

void TPdfViewCtrl::ChangeAnnotationText(int aIndex, const QString& aContents, const QString& aAuthor) {
    EnsurePage();
    const int page = PageIndex();
    // The index is checked against the engine's count, not the cache.
    if (aIndex < 0 || aIndex >= FPdfDoc->AnnotationCount(page))
        throw EPdfArgumentOutOfRange(tr("Notizindex außerhalb des gültigen Bereichs (%1)").arg(aIndex));
    TFPdfAnnotation a = FPdfDoc->Annotation(page, aIndex);
    a.ContentsText = aContents;
    // An empty author keeps the stored one.
    if (!aAuthor.isEmpty())
        a.AuthorText = aAuthor;
    FPdfDoc->ChangeAnnotation(page, aIndex, a);
    NoteTextChanged(page, a);
    RefreshPage();
    // Either path rereads the page, so the cache matches the engine afterwards.
    if (ListVisible())
        LoadAnnListView(page);
    else
        ReadPageAnnotations(page);
}

void TPdfViewCtrl::RemoveAnnotation(int aIndex, bool aRefillList) {
    EnsurePage();
    const int page = PageIndex();
    // Copied before deleting so the bookkeeping can compare it.
    const TFPdfAnnotation a = FPdfDoc->Annotation(page, aIndex);
    FPdfDoc->DeleteAnnotation(page, aIndex);
    NoteRemoved(page, a);
    RefreshPage();
    ReadPageAnnotations(page);
    // Indices after the removed one shift down, so the selection is dropped.
    ClearAnnSelection();
    if (aRefillList && ListVisible())
        LoadAnnListView(page);
}

void TPdfViewCtrl::DeleteAnnListViewItemWithQuery(int aAnnIndex, int aPageIndex) {
    EnsureActive();
    TAVOLIND_ASSERT(aPageIndex == PageIndex(), "Die Notiz liegt nicht auf der aktuellen Seite");
    const TPdfAnnArray& annotations = GetPageAnnotations();
    TAVOLIND_ASSERT(aAnnIndex >= 0 && aAnnIndex < annotations.size(), "Die Notiz gibt es auf der Seite nicht");
    // A copy, because RemoveAnnotation rereads the cache.
    const TFPdfAnnotation annotation = annotations[aAnnIndex];
    // Notes without text are deleted at once, without a question.
    if (annotation.ContentsText.isEmpty()) {
        RemoveAnnotation(aAnnIndex, true);
        return;
    }
    // Only one question at a time; further requests while it is open are ignored.
    if (FAnnDeleting)
        return;
    FAnnDeleting = true;
    const QString message = tr("Soll \"%1\" wirklich gelöscht werden?").arg(annotation.ContentsText.left(80));
    // The answer arrives later, so the control may be gone; QPointer detects that.
    QPointer<TPdfViewCtrl> self(this);
    const quint64 load = FLoadCount;
    FDialogs->ConfirmAsync(FPdfView, message, [self, load, aAnnIndex, aPageIndex, annotation](bool aOk) {
        if (!self)
            return;
        self->FAnnDeleting = false;
        // The answer may come after the user turned the page or opened another document: delete only
        // the very annotation that was asked about.
        if (!aOk || !self->Active() || self->FLoadCount != load || self->PageIndex() != aPageIndex)
            return;
        try {
            const TPdfAnnArray& now = self->GetPageAnnotations();
            // The index must still be in range and point at the same annotation, texts included.
            if (aAnnIndex < now.size() && SameAnnotation(now[aAnnIndex], annotation, true))
                self->RemoveAnnotation(aAnnIndex, true);
        } catch (const Exception& e) {
            // Errors are shown, not thrown, since the callback runs outside any caller that could
            // catch them.
            self->FDialogs->ShowError(self->FPdfView, e.Message());
        }
    });
}

void TPdfViewCtrl::RefreshPage() {
    // The scroll position is remembered across the reload and restored only when it was not at the
    // origin.
    const QPoint position = ScrollPosition();
    const int page = FPdfDoc->PageIndex();
    FPdfDoc->UpdatePage(page);
    FPdfDoc->ReloadPage(page);
    FPdfView->ReloadPage();
    FPdfView->update();
    if (position != QPoint(0, 0))
        SetScrollPosition(position);
}

// --- Bookkeeping

void TPdfViewCtrl::ResetModified() {
    // Only the copies are cleared; the per-page array keeps its size.
    for (TPdfAnnArray& copies : FAnnListNew)
        copies.clear();
    FModifiedAnnUpdated = false;
    FModifiedAnnNewCount = 0;
}

void TPdfViewCtrl::NoteCreated(int aPage, const TFPdfAnnotation& aAnnotation) {
    FAnnListNew[size_t(aPage)].append(aAnnotation);
    ++FModifiedAnnNewCount;
}

// Removing a note created since loading or saving undoes its creation: create two and delete one,
// and Modified stays true with a count of 1; delete both, and the count is 0 and Modified false.
// Removing any other annotation marks the document updated.
void TPdfViewCtrl::NoteRemoved(int aPage, const TFPdfAnnotation& aAnnotation) {
    TPdfAnnArray& copies = FAnnListNew[size_t(aPage)];
    bool found = false;
    for (int i = 0; i < copies.size(); ++i) {
        if (SameAnnotation(copies[i], aAnnotation, true)) {
            copies.removeAt(i);
            --FModifiedAnnNewCount;
            found = true;
            break;
        }
    }
    if (!found)
        FModifiedAnnUpdated = true;
    // Counters and copies must agree: a negative count, or 0 with copies left, marks the document
    // updated.
    if (!FModifiedAnnUpdated) {
        bool copiesLeft = false;
        for (const TPdfAnnArray& pageCopies : FAnnListNew)
            copiesLeft = copiesLeft || !pageCopies.isEmpty();
        if (FModifiedAnnNewCount < 0 || (FModifiedAnnNewCount == 0 && copiesLeft))
            FModifiedAnnUpdated = true;
    }
}

void TPdfViewCtrl::NoteTextChanged(int aPage, const TFPdfAnnotation& aAnnotation) {
    // Matched without texts so a copy whose text already changed is still found; its texts are
    // updated so a later removal, which compares texts, still matches. Creating, editing and
    // deleting a note leaves Modified false.
    for (TFPdfAnnotation& copy : FAnnListNew[size_t(aPage)]) {
        if (SameAnnotation(copy, aAnnotation, false)) {
            copy.ContentsText = aAnnotation.ContentsText;
            copy.AuthorText = aAnnotation.AuthorText;
            return;
        }
    }
    // Changing the text of an annotation not created since loading or saving marks the document
    // updated.
    FModifiedAnnUpdated = true;
}
