// The annotation workflow of the view control: list, hit test, selection, creation by mouse and
// dialog, text changes, deletion with its confirmation, the Modified bookkeeping and saving.
#include "ViewerTestSupport.h"
#include "uMessageDialogs.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A note as another program would have stored it, for planting into test pages.
QByteArray PlantedNote(const char* aSubtype, int aLeft, int aBottom, const char* aContents) {
    // Builds a raw annotation dictionary whose rectangle is 100 × 50 from (left, bottom); /F 4 is
    // the standard Print flag. The contents go in unescaped, so they must not hold parentheses or
    // backslashes.
    return QByteArray("<< /Type /Annot /Subtype /") + aSubtype + " /Rect [" + QByteArray::number(aLeft) + " " +
           QByteArray::number(aBottom) + " " + QByteArray::number(aLeft + 100) + " " +
           QByteArray::number(aBottom + 50) + "] /F 4 /Contents (" + aContents + ") >>";
}

// Three A4 pages; page 3 holds a Text note "Text", a Square without contents and the kinds that are
// never listed (Link, Ink, Stamp); page 2 holds one Square "Alt".
QList<TTestPage> PagesWithNotes() {
    // On page 3 the engine order is Link 0, Text 1, Ink 2, Square 3, Stamp 4, which the tests use
    // as annotation indices.
    QList<TTestPage> pages{A4Page(1), A4Page(2), A4Page(3)};
    pages[1].AnnotsValue = "[ " + PlantedNote("Square", 100, 600, "Alt") + " ]";
    pages[2].AnnotsValue = "[ " + PlantedNote("Link", 300, 700, "") + " " + PlantedNote("Text", 100, 700, "Text") +
                           " " + PlantedNote("Ink", 300, 500, "Tinte") + " " + PlantedNote("Square", 100, 500, "") +
                           " " + PlantedNote("Stamp", 300, 300, "Stempel") + " ]";
    return pages;
}

// The view point in the middle of a page rectangle.
QPoint Centre(TPdfViewCtrl* aCtrl, const TFPdfRect& aRect) {
    // Page rectangles have Top above Bottom. Both corners are mapped to the view, and their
    // midpoint is rounded to a pixel.
    const QPointF a = aCtrl->PdfView()->PageToDevice(QPointF(aRect.Left, aRect.Top));
    const QPointF b = aCtrl->PdfView()->PageToDevice(QPointF(aRect.Right, aRect.Bottom));
    return ((a + b) / 2).toPoint();
}

QStringList ListLines(QListWidget* aList) {
    QStringList lines;
    for (int i = 0; i < aList->count(); ++i)
        lines << aList->item(i)->text();
    return lines;
}

} // namespace

class TestPdfViewCtrlAnnotations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ListShowsNotesOnlyWithPageAndContents();
    void ChoosingALineGoesToThePageAndSelects();
    void ClickSelectsANoteOnAPageTheListNeverRead();
    void HitTestIsLeftTopInclusiveRightBottomExclusive();
    void ClickWithoutDraggingMakesA50x25Box_data();
    void ClickWithoutDraggingMakesA50x25Box();
    void DraggingMakesTheDrawnRectangle();
    void TextToolCreatesANoteOrSelectsTheOneUnderThePointer();
    void EmptyDialogTextChangesNothing();
    void RightClickOpensTheNoteDialogLikeALongTap();
    void Modified_data();
    void Modified();
    void DeleteAsksOnlyForNotesWithText();
    void DeleteAnswerAfterAPageTurnDeletesNothing();
    void ProgramDialogsConfirmThroughTheSharedMessageBoxesWithoutBlocking();
    void DeleteOnClickAndKeyboardTools();
    void ReversedAndEmptyRectangles();
    void ModeAndTypeRules();
    void TenThousandNotesOnAPage();
    void SavedNotesReadByQpdf();
    void ScreenshotSelectedNote();
};

// Each line is the 1-based page number, a dash and the contents. Each item pairs the 0-based page
// with the annotation's index on that page. The count is 6: one on page 2 and five on page 3.
void TestPdfViewCtrlAnnotations::ListShowsNotesOnlyWithPageAndContents() {
    TViewerWindow w;
    w.Load(PagesWithNotes());
    QCOMPARE(ListLines(w.List), (QStringList{"2-Alt", "3-Text", "3-"}));
    QCOMPARE(w.Ctrl->AnnListViewItems(), (QList<TAnnPageIndex>{{1, 0}, {2, 1}, {2, 3}}));
    QCOMPARE(w.Ctrl->AnnotationCount(), 6); // every kind is cached, only notes are listed
}

void TestPdfViewCtrlAnnotations::ChoosingALineGoesToThePageAndSelects() {
    TViewerWindow w;
    w.Load(PagesWithNotes());
    w.List->setCurrentRow(1); // "3-Text"
    QCOMPARE(w.Ctrl->PageIndex(), 2);
    QCOMPARE(w.Ctrl->SelectedAnnIndex(), 1);
    QCOMPARE(w.Ctrl->SelectedAnnPage(), 2);
    QVERIFY(w.Ctrl->Selection()->isVisible());
    const TFPdfAnnotation note = w.Ctrl->GetPageAnnotations()[1];
    // A Manhattan distance of 2 allows for rounding of the frame's corners.
    QVERIFY((w.Ctrl->Selection()->geometry().center() - Centre(w.Ctrl, note.Rectangle)).manhattanLength() <= 2);
    // Turning the page drops the selection: it belongs to the page it was made on.
    w.Ctrl->Prior();
    QCOMPARE(w.Ctrl->SelectedAnnIndex(), -1);
    QVERIFY(!w.Ctrl->Selection()->isVisible());
}

// The false argument builds the window without a list, so annotations are read only when their
// page is visited. The Text note on page 3 spans 100..200 × 700..750.
void TestPdfViewCtrlAnnotations::ClickSelectsANoteOnAPageTheListNeverRead() {
    TViewerWindow w(QSize(800, 600), false);
    w.Load(PagesWithNotes());
    QCOMPARE(w.Ctrl->AnnotationCount(), 0); // without a list nothing was read yet
    w.Ctrl->SetPageIndex(2);
    const QPoint at = Centre(w.Ctrl, TFPdfRect{100, 750, 200, 700});
    Click(w.View(), at);
    QCOMPARE(w.Ctrl->SelectedAnnIndex(), 1);
    QVERIFY(w.Ctrl->Selection()->isVisible());
    QVERIFY(w.Ctrl->Selection()->geometry().contains(at));
    QVERIFY(w.Dialogs->NoteQuestions.isEmpty()); // viewing mode: selecting does not open the text
    // The Link above it is not a note: a click there selects nothing.
    Click(w.View(), Centre(w.Ctrl, TFPdfRect{300, 750, 400, 700}));
    // The Link sits at 300..400 × 700..750; its centre hits no note.
    QCOMPARE(w.Ctrl->HitTestAnnotation(Centre(w.Ctrl, TFPdfRect{300, 750, 400, 700}).x(),
                                       Centre(w.Ctrl, TFPdfRect{300, 750, 400, 700}).y()),
             -1);
}

// Zoom 100 fixes the mapping. "Alt" spans 100..200 × 600..650, and the rounded device corners show
// that the top-left pixel hits while the right and bottom edges do not.
void TestPdfViewCtrlAnnotations::HitTestIsLeftTopInclusiveRightBottomExclusive() {
    TViewerWindow w;
    w.Load(PagesWithNotes());
    w.Ctrl->SetZoom(100);
    w.Ctrl->SetPageIndex(1);
    const QPointF a = w.View()->PageToDevice(QPointF(100, 650));
    const QPointF b = w.View()->PageToDevice(QPointF(200, 600));
    const int left = RoundHalfEven(a.x()), top = RoundHalfEven(a.y());
    const int right = RoundHalfEven(b.x()), bottom = RoundHalfEven(b.y());
    QCOMPARE(w.Ctrl->HitTestAnnotation(left, top), 0);
    QCOMPARE(w.Ctrl->HitTestAnnotation(right - 1, bottom - 1), 0);
    QCOMPARE(w.Ctrl->HitTestAnnotation(right, top), -1);
    QCOMPARE(w.Ctrl->HitTestAnnotation(left, bottom), -1);
    QCOMPARE(w.Ctrl->HitTestAnnotation(left - 1, top), -1);
}

// Rows are named by the subtype's number.
void TestPdfViewCtrlAnnotations::ClickWithoutDraggingMakesA50x25Box_data() {
    QTest::addColumn<int>("subtype");
    for (TFPdfAnnotSubtype s : {anSquare, anCircle, anHighlight, anUnderline, anSquiggly, anStrikeOut})
        QTest::newRow(qPrintable(QString::number(int(s)))) << int(s);
}

// Without a drag, the box spans the click point to 50 × 25 device pixels further. Each corner is
// converted on its own and truncated. Only markup subtypes carry attachment points. The new note
// is not selected, and its empty contents list as "1-".
void TestPdfViewCtrlAnnotations::ClickWithoutDraggingMakesA50x25Box() {
    QFETCH(int, subtype);
    TViewerWindow w;
    w.Load({A4Page(1)});
    w.Ctrl->SetAnnotationMode(true);
    w.Ctrl->SetAddAnnotationType(TFPdfAnnotSubtype(subtype));
    const QPoint at(200, 150);
    Click(w.View(), at);
    const QList<TFPdfAnnotation> notes = w.Ctrl->PdfDocument()->Annotations(0);
    QCOMPARE(notes.size(), 1);
    const TFPdfAnnotation& n = notes[0];
    QCOMPARE(int(n.Subtype), subtype);
    QCOMPARE(n.Color, 0xFFFFFF00u);
    QCOMPARE(n.Flags, TFPdfAnnotFlags(afPrint));
    // Corners converted one by one and cut to whole page units.
    const QPointF tl = w.View()->DeviceToPage(QPointF(at));
    const QPointF br = w.View()->DeviceToPage(QPointF(at + QPoint(50, 25)));
    QCOMPARE(n.Rectangle, (TFPdfRect{std::trunc(tl.x()), std::trunc(tl.y()), std::trunc(br.x()), std::trunc(br.y())}));
    QCOMPARE(n.HasAttachmentPoints, FPdfIsMarkupSubtype(n.Subtype));
    QVERIFY(!w.Ctrl->Selection()->isVisible());
    QCOMPARE(w.Ctrl->SelectedAnnIndex(), -1);
    QCOMPARE(ListLines(w.List), QStringList{"1-"});
    QVERIFY(w.Ctrl->Modified());
}

// The rectangle is normalised whichever way it is drawn, and attachment point 0 is its top-left
// and point 3 its bottom-right.
void TestPdfViewCtrlAnnotations::DraggingMakesTheDrawnRectangle() {
    TViewerWindow w;
    w.Load({A4Page(1)});
    w.Ctrl->SetAnnotationMode(true);
    w.Ctrl->SetAddAnnotationType(anHighlight);
    // Drawn from the bottom-right to the top-left: the rectangle is the same.
    Drag(w.View(), QPoint(300, 240), QPoint(100, 200));
    const QList<TFPdfAnnotation> notes = w.Ctrl->PdfDocument()->Annotations(0);
    QCOMPARE(notes.size(), 1);
    const QPointF tl = w.View()->DeviceToPage(QPointF(100, 200));
    const QPointF br = w.View()->DeviceToPage(QPointF(300, 240));
    QCOMPARE(notes[0].Rectangle,
             (TFPdfRect{std::trunc(tl.x()), std::trunc(tl.y()), std::trunc(br.x()), std::trunc(br.y())}));
    const TFPdfRect& r = notes[0].Rectangle;
    QCOMPARE(notes[0].AttachmentPoints[0], QPointF(r.Left, r.Top));
    QCOMPARE(notes[0].AttachmentPoints[3], QPointF(r.Right, r.Bottom));
}

// The text tool asks for the text with an empty preset, and NoteQuestions records each preset. The
// note gets Print, NoZoom and NoRotate and a 100 × 100 rectangle from NoteRectAt.
void TestPdfViewCtrlAnnotations::TextToolCreatesANoteOrSelectsTheOneUnderThePointer() {
    TViewerWindow w;
    w.Load({A4Page(1)});
    w.Ctrl->SetAnnotationMode(true);
    w.Ctrl->SetAddAnnotationType(anText);
    w.Dialogs->Answers << QStringLiteral("Rückfrage an die Verwaltung");
    const QPoint at(150, 300);
    Click(w.View(), at);
    QCOMPARE(w.Dialogs->NoteQuestions, QStringList{QString()});
    QList<TFPdfAnnotation> notes = w.Ctrl->PdfDocument()->Annotations(0);
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes[0].Subtype, anText);
    QCOMPARE(notes[0].ContentsText, QStringLiteral("Rückfrage an die Verwaltung"));
    QCOMPARE(notes[0].Flags, TFPdfAnnotFlags(afPrint | afNoZoom | afNoRotate));
    QCOMPARE(notes[0].Rectangle, w.Ctrl->NoteRectAt(at.x(), at.y()));
    const TFPdfRect r = notes[0].Rectangle;
    QCOMPARE(r.Right - r.Left, 100.0);
    QCOMPARE(r.Top - r.Bottom, 100.0);
    QCOMPARE(ListLines(w.List), QStringList{"1-Rückfrage an die Verwaltung"});

    // A click on the note selects it; no second note is stacked on it.
    Click(w.View(), Centre(w.Ctrl, r));
    QCOMPARE(w.Ctrl->PdfDocument()->AnnotationCount(0), 1);
    QCOMPARE(w.Ctrl->SelectedAnnIndex(), 0);
    // A double click opens its text; the new text replaces the old.
    w.Dialogs->Answers << QStringLiteral("Erledigt");
    // The double click offers the current text as the preset, and the answer replaces it.
    SendMouse(w.View(), QEvent::MouseButtonDblClick, Centre(w.Ctrl, r), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(w.Dialogs->NoteQuestions.last(), QStringLiteral("Rückfrage an die Verwaltung"));
    QCOMPARE(w.Ctrl->PdfDocument()->Annotation(0, 0).ContentsText, QStringLiteral("Erledigt"));
    QCOMPARE(ListLines(w.List), QStringList{"1-Erledigt"});
}

// An empty answer counts as a cancel: no note is created, the existing text stays and the document
// stays unmodified.
void TestPdfViewCtrlAnnotations::EmptyDialogTextChangesNothing() {
    TViewerWindow w;
    w.Load(PagesWithNotes());
    w.Ctrl->SetPageIndex(1);
    w.Ctrl->SetAnnotationMode(true);
    w.Ctrl->SetAddAnnotationType(anText);
    w.Dialogs->Answers << QString() << QString();
    Click(w.View(), QPoint(500, 500)); // new note, cancelled
    QCOMPARE(w.Ctrl->PdfDocument()->AnnotationCount(1), 1);
    QVERIFY(w.Ctrl->SelectAnnotation(0, -1)); // the existing note, dialog emptied
    w.Ctrl->ShowSelectedAnnText();
    QCOMPARE(w.Dialogs->NoteQuestions, (QStringList{QString(), QStringLiteral("Alt")}));
    QCOMPARE(w.Ctrl->PdfDocument()->Annotation(1, 0).ContentsText, QStringLiteral("Alt"));
    QVERIFY(!w.Ctrl->Modified());
    // Outside annotation mode the dialog never opens.
    w.Ctrl->SetAnnotationMode(false);
    // Outside annotation mode no question is recorded, so the count stays 2.
    w.Ctrl->ShowAnnTextDialog(QString(), QStringLiteral("x"), 10, 10);
    QCOMPARE(w.Dialogs->NoteQuestions.size(), 2);
}

// In annotation mode a right click on empty space creates a Text note (appended as index 1), and
// on an existing note it edits that note's text. The list orders by page and then by index.
void TestPdfViewCtrlAnnotations::RightClickOpensTheNoteDialogLikeALongTap() {
    TViewerWindow w;
    w.Load(PagesWithNotes());
    w.Ctrl->SetPageIndex(1);
    Click(w.View(), QPoint(500, 500), Qt::RightButton); // viewing mode: nothing
    QVERIFY(w.Dialogs->NoteQuestions.isEmpty());
    w.Ctrl->SetAnnotationMode(true);
    w.Dialogs->Answers << QStringLiteral("Neu") << QStringLiteral("Alt und neu");
    Click(w.View(), QPoint(500, 500), Qt::RightButton);
    QCOMPARE(w.Ctrl->PdfDocument()->AnnotationCount(1), 2);
    QCOMPARE(w.Ctrl->PdfDocument()->Annotation(1, 1).ContentsText, QStringLiteral("Neu"));
    QCOMPARE(w.Ctrl->PdfDocument()->Annotation(1, 1).Rectangle, w.Ctrl->NoteRectAt(500, 500));
    Click(w.View(), Centre(w.Ctrl, TFPdfRect{100, 650, 200, 600}), Qt::RightButton);
    QCOMPARE(w.Dialogs->NoteQuestions, (QStringList{QString(), QStringLiteral("Alt")}));
    QCOMPARE(w.Dialogs->Errors.join(";"), QString());
    QCOMPARE(w.Ctrl->PdfDocument()->Annotation(1, 0).ContentsText, QStringLiteral("Alt und neu"));
    QCOMPARE(ListLines(w.List), (QStringList{"2-Alt und neu", "2-Neu", "3-Text", "3-"}));
}

// A note created and then deleted in the same session cancels out, even after a text edit. Changes
// to notes that came with the file remain. Saving clears the flag.
void TestPdfViewCtrlAnnotations::Modified_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("modified");
    // c = create a note, d = delete the newest note, e = edit the note that came with the file,
    // t = edit the text of the created note, x = delete the note that came with the file, s = save
    QTest::newRow("nothing") << "" << false;
    QTest::newRow("create") << "c" << true;
    QTest::newRow("create, delete") << "cd" << false;
    QTest::newRow("create, edit its text, delete") << "ctd" << false;
    QTest::newRow("edit an existing note") << "e" << true;
    QTest::newRow("delete an existing note") << "x" << true;
    QTest::newRow("create, save") << "cs" << false;
    QTest::newRow("edit, save") << "es" << false;
    QTest::newRow("save, then create and delete") << "scd" << false;
}

// The count is read before each step, so "d" and "t" always address the newest note on page 2.
void TestPdfViewCtrlAnnotations::Modified() {
    QFETCH(QString, steps);
    QFETCH(bool, modified);
    TViewerWindow w;
    w.Load(PagesWithNotes());
    w.Ctrl->SetPageIndex(1); // "Alt" is annotation 0 here
    QTemporaryDir dir;
    for (const QChar step : steps) {
        const int count = w.Ctrl->PdfDocument()->AnnotationCount(1);
        switch (step.toLatin1()) {
        case 'c':
            w.Ctrl->AddAnnSubType(anSquare, TFPdfRect{300, 300, 350, 250}, QStringLiteral("neu"), QString());
            break;
        case 'd':
            w.Ctrl->RemoveAnnotation(count - 1, true);
            break;
        case 'e':
            w.Ctrl->ChangeAnnotationText(0, QStringLiteral("geändert"), QString());
            break;
        case 't':
            w.Ctrl->ChangeAnnotationText(count - 1, QStringLiteral("anders"), QString());
            break;
        case 'x':
            w.Ctrl->RemoveAnnotation(0, true);
            break;
        case 's':
            w.Ctrl->SaveToFile(dir.filePath("gespeichert.pdf"));
            break;
        }
    }
    QCOMPARE(w.Ctrl->Modified(), modified);
}

// A note without contents is deleted without asking. One with contents asks first, ignores further
// requests while the question is open, keeps the note on Cancel and asks again next time.
void TestPdfViewCtrlAnnotations::DeleteAsksOnlyForNotesWithText() {
    TViewerWindow w;
    w.Load(PagesWithNotes());
    w.Ctrl->SetPageIndex(2);
    // The Square without contents (index 3) goes at once.
    w.Ctrl->DeleteAnnListViewItemWithQuery(3, 2);
    QVERIFY(w.Dialogs->Confirmations.isEmpty());
    QCOMPARE(w.Ctrl->PdfDocument()->AnnotationCount(2), 4);
    QCOMPARE(ListLines(w.List), (QStringList{"2-Alt", "3-Text"}));
    // The Text note asks; a second request while the question is open is ignored.
    w.Ctrl->DeleteAnnListViewItem(1);
    w.Ctrl->DeleteAnnListViewItemWithQuery(1, 2);
    QCOMPARE(w.Dialogs->Confirmations, QStringList{"Soll \"Text\" wirklich gelöscht werden?"});
    w.Dialogs->Answer(false);
    QCOMPARE(w.Ctrl->PdfDocument()->AnnotationCount(2), 4);
    w.Ctrl->DeleteAnnListViewItemWithQuery(1, 2); // asks again after Cancel
    QCOMPARE(w.Dialogs->Confirmations.size(), 2);
    w.Dialogs->Answer(true);
    QCOMPARE(w.Ctrl->PdfDocument()->AnnotationCount(2), 3);
    QCOMPARE(ListLines(w.List), QStringList{"2-Alt"});
    // Only one list line remains, so row 5 is out of range.
    QVERIFY_THROWS_EXCEPTION(EPdfViewer, w.Ctrl->DeleteAnnListViewItem(5));
}

// The question quotes at most 80 characters of the 100-character contents. The answer comes after
// a page turn, so nothing is deleted on either page.
void TestPdfViewCtrlAnnotations::DeleteAnswerAfterAPageTurnDeletesNothing() {
    TViewerWindow w;
    QList<TTestPage> pages = PagesWithNotes();
    pages[0].AnnotsValue = "[ " + PlantedNote("Square", 100, 600, QByteArray(100, 'x').constData()) + " ]";
    w.Load(pages);
    w.Ctrl->DeleteAnnListViewItemWithQuery(0, 0);
    QCOMPARE(w.Dialogs->Confirmations.size(), 1);
    QCOMPARE(w.Dialogs->Confirmations[0], "Soll \"" + QString(80, 'x') + "\" wirklich gelöscht werden?");
    w.Ctrl->Next();
    w.Dialogs->Answer(true);
    QCOMPARE(w.Ctrl->PdfDocument()->AnnotationCount(0), 1);
    QCOMPARE(w.Ctrl->PdfDocument()->AnnotationCount(1), 1);
}

// With the program's shared message boxes in queued mode, the delete call returns before the box
// opens. The OK answer is applied later, which QTRY waits for, and the box offers OK and Cancel.
void TestPdfViewCtrlAnnotations::ProgramDialogsConfirmThroughTheSharedMessageBoxesWithoutBlocking() {
    TScopedQueuedMessages boxes;
    TViewerWindow w;
    w.Ctrl->SetDialogs(nullptr); // back to the program's dialogs
    w.Load(PagesWithNotes());
    w.Ctrl->SetPageIndex(1);
    boxes->SetNextAnswer(TModalResult::mrOk);
    w.Ctrl->DeleteAnnListViewItemWithQuery(0, 1);
    QVERIFY(boxes->Shown().isEmpty()); // the call returned before the box opened
    QCOMPARE(w.Ctrl->PdfDocument()->AnnotationCount(1), 1);
    QTRY_COMPARE(w.Ctrl->PdfDocument()->AnnotationCount(1), 0);
    QCOMPARE(boxes->ShownTexts(), QStringList{"Soll \"Alt\" wirklich gelöscht werden?"});
    QCOMPARE(boxes->Shown()[0].Buttons, TDialogButtons::dbOKCancel);
}

// With delete-on-click, a click on a note asks and then deletes it. Insert, Return and Delete
// create, edit and delete from the keyboard. Deleting "Alt" from the file leaves the document
// modified.
void TestPdfViewCtrlAnnotations::DeleteOnClickAndKeyboardTools() {
    TViewerWindow w;
    w.Load(PagesWithNotes());
    w.Ctrl->SetPageIndex(1);
    w.Ctrl->SetAnnotationMode(true);
    w.Ctrl->SetAnnotationDeleteOnClick(true);
    Click(w.View(), Centre(w.Ctrl, TFPdfRect{100, 650, 200, 600}));
    QCOMPARE(w.Dialogs->Confirmations, QStringList{"Soll \"Alt\" wirklich gelöscht werden?"});
    w.Dialogs->Answer(true);
    QCOMPARE(w.Ctrl->PdfDocument()->AnnotationCount(1), 0);

    // Insert creates a box of the chosen kind in the visible middle, Return edits, Delete deletes.
    w.Ctrl->SetAddAnnotationType(anSquare);
    QTest::keyClick(w.View(), Qt::Key_Insert);
    QCOMPARE(w.Ctrl->PdfDocument()->AnnotationCount(1), 1);
    QVERIFY(w.Ctrl->SelectAnnotation(0, -1));
    w.Dialogs->Answers << QStringLiteral("Tastatur");
    QTest::keyClick(w.View(), Qt::Key_Return);
    QCOMPARE(w.Ctrl->PdfDocument()->Annotation(1, 0).ContentsText, QStringLiteral("Tastatur"));
    QVERIFY(w.Ctrl->SelectAnnotation(0, -1));
    QTest::keyClick(w.View(), Qt::Key_Delete);
    w.Dialogs->Answer(true);
    QCOMPARE(w.Ctrl->PdfDocument()->AnnotationCount(1), 0);
    QVERIFY(w.Ctrl->Modified()); // "Alt" came with the file
}

// {200, 100, 100, 300} is normalised to left 100, top 300, right 200, bottom 100. A zero-size
// rectangle gets no attachment points and no hit, yet can still be selected. Removing both session
// notes leaves the document unmodified, and with no notes index 0 is out of range.
void TestPdfViewCtrlAnnotations::ReversedAndEmptyRectangles() {
    TViewerWindow w;
    w.Load({A4Page(1)});
    w.Ctrl->AddAnnSubType(anSquare, TFPdfRect{200, 100, 100, 300}, QStringLiteral("verkehrt"), QString());
    w.Ctrl->AddAnnSubType(anHighlight, TFPdfRect{50, 50, 50, 50}, QStringLiteral("leer"), QString());
    const QList<TFPdfAnnotation> notes = w.Ctrl->PdfDocument()->Annotations(0);
    QCOMPARE(notes[0].Rectangle, (TFPdfRect{100, 300, 200, 100}));
    QVERIFY(!notes[1].HasAttachmentPoints);
    QCOMPARE(w.Ctrl->HitTestAnnotation(0, 0), -1);
    QVERIFY(w.Ctrl->SelectAnnotation(1, -1)); // an empty rectangle selects without a frame
    w.Ctrl->RemoveAnnotation(1, true);
    w.Ctrl->RemoveAnnotation(0, true);
    QVERIFY(!w.Ctrl->Modified());
    try {
        w.Ctrl->ChangeAnnotationText(0, QStringLiteral("x"), QString());
        QFAIL("no error");
    } catch (const EPdfArgumentOutOfRange& e) {
        QCOMPARE(e.Message(), QStringLiteral("Notizindex außerhalb des gültigen Bereichs (0)"));
    }
}

// Choosing an add type turns delete-on-click off, and turning delete-on-click on resets the add
// type to anUnknown. An unsupported type raises and keeps the previous one. Leaving annotation
// mode turns delete-on-click off, and hiding annotations clears reAnnotations from the render
// options.
void TestPdfViewCtrlAnnotations::ModeAndTypeRules() {
    TViewerWindow w;
    w.Load({A4Page(1)});
    w.Ctrl->SetAnnotationMode(true);
    w.Ctrl->SetAnnotationDeleteOnClick(true);
    w.Ctrl->SetAddAnnotationType(anCircle);
    QVERIFY(!w.Ctrl->AnnotationDeleteOnClick());
    try {
        w.Ctrl->SetAddAnnotationType(anInk);
        QFAIL("no error");
    } catch (const EPdfViewer& e) {
        QCOMPARE(e.Message(), QStringLiteral("Notiz-Typ <15> nicht unterstützt"));
    }
    QCOMPARE(w.Ctrl->AddAnnotationType(), anCircle);
    w.Ctrl->SetAnnotationDeleteOnClick(true);
    QCOMPARE(w.Ctrl->AddAnnotationType(), anUnknown);
    w.Ctrl->SetAnnotationMode(false);
    QVERIFY(!w.Ctrl->AnnotationDeleteOnClick());
    QVERIFY(w.Ctrl->AnnotationVisible());
    w.Ctrl->SetAnnotationVisible(false);
    QVERIFY(!w.View()->RenderOptions().testFlag(reAnnotations));
}

// The grid has 50 columns 10 apart and 200 rows 4 apart, so the 100 × 50 rectangles overlap
// heavily. The centre of note 0 (10..110 × 10..60) lies under many notes.
void TestPdfViewCtrlAnnotations::TenThousandNotesOnAPage() {
    QByteArray annots = "[ ";
    for (int i = 0; i < 10000; ++i)
        annots += PlantedNote("Square", 10 + (i % 50) * 10, 10 + (i / 50) * 4, "n") + " ";
    annots += "]";
    TTestPage page = A4Page(1);
    page.AnnotsValue = annots;
    TViewerWindow w;
    w.Load({page, A4Page(2)});
    QCOMPARE(w.List->count(), 10000);
    QCOMPARE(w.Ctrl->AnnotationCount(), 10000);
    QCOMPARE(w.Ctrl->AnnListViewItems().last(), (TAnnPageIndex{0, 9999}));
    // The first note in engine order under the point wins.
    const QPoint at = Centre(w.Ctrl, TFPdfRect{10, 60, 110, 10});
    QCOMPARE(w.Ctrl->HitTestAnnotation(at.x(), at.y()), 0);
    QVERIFY(w.WaitRendered(60000));
}

// Saving to a file clears Modified, and the stream copy starts with the PDF header. qpdf then
// checks the file, and its JSON v2 output lists objects under "obj:" keys in the second element of
// the "qpdf" array. The "u:" prefix marks a Unicode string, eight QuadPoints numbers form one
// quad, and /Rect is [left bottom right top], so element 3 is the top.
void TestPdfViewCtrlAnnotations::SavedNotesReadByQpdf() {
    TViewerWindow w;
    w.Load({A4Page(1), A4Page(2)});
    w.Ctrl->SetPageIndex(1);
    w.Ctrl->SetAnnotationMode(true);
    w.Ctrl->SetAddAnnotationType(anText);
    w.Dialogs->Answers << QStringLiteral("Prüfen: Kosten 1.200 €");
    Click(w.View(), QPoint(200, 200));
    w.Ctrl->SetAddAnnotationType(anStrikeOut);
    Drag(w.View(), QPoint(100, 300), QPoint(400, 320));
    QVERIFY(w.Ctrl->Modified());
    QTemporaryDir dir;
    const QString file = dir.filePath("notizen.pdf");
    w.Ctrl->SaveToFile(file);
    QVERIFY(!w.Ctrl->Modified());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    w.Ctrl->SaveToStream(buffer);
    QVERIFY(buffer.data().startsWith("%PDF-"));

    QByteArray check;
    QCOMPARE(RunTool("qpdf", {"--check", file}, &check), 0);
    QByteArray json;
    QCOMPARE(RunTool("qpdf", {"--json=2", "--json-key=pages", "--json-key=qpdf", file}, &json), 0);
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    const QJsonObject objects = root["qpdf"].toArray().at(1).toObject();
    const QString pageRef = root["pages"].toArray().at(1).toObject()["object"].toString();
    const QJsonArray annots = objects["obj:" + pageRef].toObject()["value"].toObject()["/Annots"].toArray();
    QCOMPARE(annots.size(), 2);
    const QJsonObject text = objects["obj:" + annots[0].toString()].toObject()["value"].toObject();
    const QJsonObject strike = objects["obj:" + annots[1].toString()].toObject()["value"].toObject();
    QCOMPARE(text["/Subtype"].toString(), QStringLiteral("/Text"));
    QCOMPARE(text["/Contents"].toString(), QStringLiteral("u:Prüfen: Kosten 1.200 €"));
    QCOMPARE(strike["/Subtype"].toString(), QStringLiteral("/StrikeOut"));
    QCOMPARE(strike["/QuadPoints"].toArray().size(), 8);
    const TFPdfRect r = w.Ctrl->NoteRectAt(200, 200);
    const QJsonArray rect = text["/Rect"].toArray();
    QCOMPARE(rect[0].toDouble(), r.Left);
    QCOMPARE(rect[3].toDouble(), r.Top);
}

// The zoom change after selecting must move the frame along with the note.
void TestPdfViewCtrlAnnotations::ScreenshotSelectedNote() {
    TViewerWindow w(QSize(800, 600));
    w.Load(PagesWithNotes());
    w.Ctrl->SetZoomType(pztFitPage);
    w.Ctrl->SetAnnotationMode(true);
    w.List->setCurrentRow(1);
    QVERIFY(w.Ctrl->Selection()->isVisible());
    // A new zoom moves the frame along with the note.
    w.Ctrl->SetZoom(150);
    const TFPdfAnnotation note = w.Ctrl->GetPageAnnotations()[1];
    QVERIFY(w.Ctrl->Selection()->isVisible());
    QVERIFY((w.Ctrl->Selection()->geometry().center() - Centre(w.Ctrl, note.Rectangle)).manhattanLength() <= 2);
    QVERIFY(w.WaitRendered());
    QVERIFY(w.Window.grab().save(ScreenshotPath(QStringLiteral("pdfview-selected-note"))));
}

QTEST_MAIN(TestPdfViewCtrlAnnotations)
#include "test_uPdfViewCtrlAnnotations.moc"
