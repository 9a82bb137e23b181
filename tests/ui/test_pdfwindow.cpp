// The PDF window and the document side of the meeting view on the offscreen platform: page label and
// action enabling, the annotation tools with the one-colour rule, the engine-wide annotation check that
// keeps a version, the main window's help document, a pending version saved by the logout, and a document
// opened from a search result at its hit. Screenshots of the document area with its page toolbar,
// annotation tools and version toolbar, and with the find bar and highlighted hits, go to
// tests/ui/screenshots/pdfwindow.png and pdfwindow_find.png.

#include "uTestPdf.h"
#include "uAction.h"
#include "uBaseSystem.h"
#include "uFPdf.h"
#include "uFileViewer.h"
#include "uMeetingForm.h"
#include "uPdfFind.h"
#include "uPdfFindBar.h"
#include "uPdfView.h"
#include "uPdfViewForm.h"
#include "uShareButton.h"
#include "ui_test_support.h"
#include "uTestChild.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace UiTest;

namespace {

// Builds a PDF of APages text pages, numbered from 1, under the title "Testdokument".
QByteArray PdfOfPages(int APages) {
    QList<TTestPage> pages;
    for (int i = 1; i <= APages; ++i)
        pages << MakeTextPage(i, 12);
    return MakeTestPdf(pages, QStringLiteral("Testdokument"));
}

// The content goes through a real file, because SaveNewUserDocument takes a path. The plain file
// is removed right after, so later steps see only the stored document.
TUserDocument StoreDocument(TBaseSystem& ACore, const QTemporaryDir& ADir, const QString& AName,
                            const QByteArray& AContent) {
    const QString plain = ADir.filePath(AName);
    QFile f(plain);
    f.open(QIODevice::WriteOnly);
    f.write(AContent);
    f.close();
    TUserDocument doc = ACore.SaveNewUserDocument(plain);
    QFile::remove(plain);
    return doc;
}

// Every note in these tests uses this one rectangle.
TFPdfRect NoteRect() { return TFPdfRect{100, 700, 200, 600}; }

// Returns the buttons in the order of ANames; the callers build their state strings and colour
// lists from this order.
QList<QToolButton*> Buttons(const QWidget& AForm, std::initializer_list<const char*> ANames) {
    QList<QToolButton*> buttons;
    for (const char* name : ANames)
        buttons << Child<QToolButton>(AForm, name);
    return buttons;
}

// Counts the stored PDF versions of a user document. The tests use it to check that leaving or
// logging out stored exactly one version.
int StoredVersions(TBaseSystem& ACore, const QString& AObjectID) {
    TPDFVersionList list;
    ACore.GetPDFVersionList(list, AObjectID, TObjectType::otUserDocument);
    return list.size();
}

} // namespace

class TestPdfWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageLabelAndActionsFollowThePage_data();
    void pageLabelAndActionsFollowThePage();
    void colourButtonsKeepOneColour_data();
    void colourButtonsKeepOneColour();
    void typeButtonsChooseTheToolExclusively();
    void annotationCheckReadsEveryPage();
    void helpDocumentAndScreenshotInTheMainWindow();
    void logoutSavesAPendingVersion();
    void searchHitOpensAtItsPage();
};

void TestPdfWindow::pageLabelAndActionsFollowThePage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("label");
    // One character per button, in the order first, previous, next, last; 1 means enabled. "0011"
    // on the first page leaves only next and last enabled.
    QTest::addColumn<QString>("enabled"); // first, previous, next, last
    QTest::addColumn<QString>("spoken");  // the label's accessible name
    // Page -1 means no document is loaded; the label is then a single space.
    QTest::newRow("none") << -1 << QStringLiteral(" ") << QStringLiteral("0000") << QStringLiteral("Keine Seite");
    QTest::newRow("first") << 0 << QStringLiteral("1/12") << QStringLiteral("0011") << QStringLiteral("Seite 1 von 12");
    QTest::newRow("middle") << 5 << QStringLiteral("6/12") << QStringLiteral("1111")
                            << QStringLiteral("Seite 6 von 12");
    QTest::newRow("last") << 11 << QStringLiteral("12/12") << QStringLiteral("1100")
                          << QStringLiteral("Seite 12 von 12");
}

void TestPdfWindow::pageLabelAndActionsFollowThePage() {
    QFETCH(int, page);
    QFETCH(QString, label);
    QFETCH(QString, enabled);
    QFETCH(QString, spoken);
    TPdfViewForm form;
    form.resize(800, 600);
    form.show();
    const QLabel* pageLabel = Child<QLabel>(form, "lblViewPage");
    QCOMPARE(pageLabel->text(), QStringLiteral(" "));
    if (page >= 0) {
        // Right after loading, the first page is shown. SetPageIndex is zero-based, so page 5
        // shows "6/12".
        form.LoadFromBytes(PdfOfPages(12));
        QCOMPARE(pageLabel->text(), QStringLiteral("1/12"));
        form.SetPageIndex(page);
    }
    QCOMPARE(pageLabel->text(), label);
    // A screen reader hears the page and the count, never a fixed word.
    QCOMPARE(pageLabel->accessibleName(), spoken);
    QCOMPARE(pageLabel->toolTip(), spoken);
    QVERIFY2(AccessibleNameFaults(&form).isEmpty(), qPrintable(AccessibleNameFaults(&form).join(u'\n')));
    // The label is sized to 1.5 times its text, rounded. A label 40 px wide in its font gets a
    // width of 60.
    QCOMPARE(pageLabel->width(), qRound(pageLabel->fontMetrics().horizontalAdvance(label) * 1.5));
    QString state;
    for (const QToolButton* b : Buttons(form, {"btnViewFirst", "btnViewPrev", "btnViewNext", "btnViewLast"}))
        state += b->isEnabled() ? u'1' : u'0';
    QCOMPARE(state, enabled);
    // Zoom, rotate and fit-page follow whether a document is loaded, not which page is shown.
    for (const QToolButton* b :
         Buttons(form, {"btnViewZoomIn", "btnViewZoomOut", "btnViewRotateLeft", "btnViewZoomFitPage"}))
        QCOMPARE(b->isEnabled(), page >= 0);
    // Buttons carry their captions as accessible names.
    QCOMPARE(Child<QToolButton>(form, "btnViewNext")->accessibleName(), QStringLiteral("Nächste Seite"));
    QCOMPARE(Child<QToolButton>(form, "btnViewZoomFitWidth")->accessibleName(),
             QStringLiteral("An Seitenbreite anpassen"));
    if (page >= 0) {
        // Index 12 is one past the last page of 12. It throws and leaves the current page as it
        // was.
        QVERIFY_THROWS_EXCEPTION(EPdfViewError, form.SetPageIndex(12));
        QCOMPARE(form.PageIndex(), page);
        form.ClosePdfView();
        // Closing the view resets the label to the unloaded state. Asking whether annotation is
        // allowed then throws.
        QCOMPARE(pageLabel->text(), QStringLiteral(" "));
        QCOMPARE(pageLabel->accessibleName(), QStringLiteral("Keine Seite"));
        QVERIFY_THROWS_EXCEPTION(EPdfViewError, form.AnnotationAllowed());
    }
}

void TestPdfWindow::colourButtonsKeepOneColour_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<uint>("colour");
    // Yellow starts as the only pressed colour, so clicking it once leaves it pressed. The colour
    // column is the ARGB value of the expected colour.
    QTest::newRow("only pressed stays") << QStringList{QStringLiteral("Gelb")} << QStringLiteral("Gelb") << 0xFFFFFF00u;
    // The pressed string is in button order (black, white, yellow, red, green, blue), not in click
    // order. The active colour is the first pressed button in that order: with Gelb and Rot down,
    // it stays yellow.
    QTest::newRow("second added") << QStringList{QStringLiteral("Rot")} << QStringLiteral("Gelb,Rot") << 0xFFFFFF00u;
    QTest::newRow("first released") << QStringList{QStringLiteral("Rot"), QStringLiteral("Gelb")}
                                    << QStringLiteral("Rot") << 0xFFFF0000u;
    QTest::newRow("last of two stays") << QStringList{QStringLiteral("Rot"), QStringLiteral("Gelb"),
                                                      QStringLiteral("Rot")}
                                       << QStringLiteral("Rot") << 0xFFFF0000u;
    // After Blau is added to Gelb, Schwarz joins both. Black comes first in button order, so it
    // becomes the colour.
    QTest::newRow("black first in order") << QStringList{QStringLiteral("Blau"), QStringLiteral("Schwarz")}
                                          << QStringLiteral("Schwarz,Gelb,Blau") << 0xFF000000u;
}

void TestPdfWindow::colourButtonsKeepOneColour() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, pressed);
    QFETCH(uint, colour);
    TPdfViewForm form;
    form.show();
    form.LoadFromBytes(PdfOfPages(1));
    const QList<QToolButton*> colours =
        Buttons(form, {"btnAnnTypeColorBlack", "btnAnnTypeColorWhite", "btnAnnTypeColorYellow", "btnAnnTypeColorRed",
                       "btnAnnTypeColorGreen", "btnAnnTypeColorBlue"});
    for (QToolButton* b : colours)
        b->setVisible(true); // hidden tools keep working when shown
    form.SetAnnotationMode(true);
    // Buttons are found by accessible name, which is the colour word in the data rows.
    for (const QString& name : clicks)
        for (QToolButton* b : colours)
            if (b->accessibleName() == name)
                QTest::mouseClick(b, Qt::LeftButton);
    QStringList down;
    for (QToolButton* b : colours)
        if (b->isChecked())
            down << b->accessibleName();
    QCOMPARE(down.join(u','), pressed);
    QCOMPARE(form.SelectedColor(), quint32(colour));
    // The form's selected colour and the PDF control's colour for new notes must agree.
    QCOMPARE(form.PdfCtrl()->AddAnnotationColor(), quint32(colour));
}

void TestPdfWindow::typeButtonsChooseTheToolExclusively() {
    TPdfViewForm form;
    form.show();
    form.LoadFromBytes(PdfOfPages(2));
    const QWidget* tools = Child<QWidget>(form, "sbxAnnTypeView");
    QToolButton* text = Child<QToolButton>(form, "btnAnnTypeText");
    QToolButton* highlight = Child<QToolButton>(form, "btnAnnTypeHighlight");
    QToolButton* remove = Child<QToolButton>(form, "btnAnnRemove");
    QVERIFY(!tools->isVisible());
    // Annotation mode shows the tool bar with the text tool and remove. Highlight and the colours
    // stay hidden until made visible.
    form.SetAnnotationMode(true);
    QVERIFY(tools->isVisible());
    QVERIFY(text->isVisible() && remove->isVisible());
    QVERIFY(!highlight->isVisible() && !Child<QToolButton>(form, "btnAnnTypeColorYellow")->isVisible());
    QCOMPARE(text->text(), QStringLiteral("Notiz"));
    QCOMPARE(text->accessibleName(), QStringLiteral("Text-Notiz anlegen"));
    QTest::mouseClick(text, Qt::LeftButton);
    QCOMPARE(form.PdfCtrl()->AddAnnotationType(), anText);
    // Remove releases the text tool, switches to delete-on-click and clears the tool type to
    // anUnknown.
    QTest::mouseClick(remove, Qt::LeftButton);
    QVERIFY(!text->isChecked());
    QVERIFY(form.PdfCtrl()->AnnotationDeleteOnClick());
    QCOMPARE(form.PdfCtrl()->AddAnnotationType(), anUnknown);
    highlight->setVisible(true);
    // Choosing highlight releases remove. A second click on highlight releases it, so the type
    // falls back to anUnknown.
    QTest::mouseClick(highlight, Qt::LeftButton);
    QCOMPARE(form.PdfCtrl()->AddAnnotationType(), anHighlight);
    QVERIFY(!remove->isChecked());
    QTest::mouseClick(highlight, Qt::LeftButton);
    QCOMPARE(form.PdfCtrl()->AddAnnotationType(), anUnknown);
    // Leaving annotation mode releases the tools and hides the tool bar.
    QTest::mouseClick(text, Qt::LeftButton);
    form.SetAnnotationMode(false);
    QVERIFY(!text->isChecked());
    QVERIFY(!tools->isVisible());
    // The list with its splitter shows the notes of all pages.
    form.SetAnnotationMode(true);
    // Page index 1 is the second page. The list entry shows the one-based page number before the
    // note text: "2-Rückfrage".
    form.PdfCtrl()->SetPageIndex(1);
    form.PdfCtrl()->AddAnnSubType(anText, NoteRect(), QStringLiteral("Rückfrage"), QString());
    form.SetAnnotationListVisible(true);
    QVERIFY(form.AnnotationListVisible());
    const QListWidget* notes = Child<QListWidget>(form, "lbxAnnListView");
    QCOMPARE(notes->count(), 1);
    QCOMPARE(notes->item(0)->text(), QStringLiteral("2-Rückfrage"));
    QVERIFY(form.HasAnnotation());
}

// A version whose only other note is on a page never looked at: removing the note on the first page and
// leaving must store the version again, not delete it (the control's cache knows only the pages read).
void TestPdfWindow::annotationCheckReadsEveryPage() {
    // The note on the sixth page is never displayed. After the first page's note is removed, the
    // viewer must still report an annotation and store the version again.
    TMainWindowFixture fixture(true);
    fixture.Show();
    fixture.Login();
    TBaseSystem& core = BaseSystem();
    QTemporaryDir dir;
    QList<TTestPage> pages;
    for (int i = 1; i <= 6; ++i)
        pages << MakeTextPage(i, 5);
    QByteArray annotated;
    {
        TFPdf pdf;
        pdf.SetBytes(MakeTestPdf(pages));
        pdf.SetActive(true);
        TFPdfAnnotation note;
        note.Subtype = anText;
        note.Flags = afPrint | afNoZoom | afNoRotate;
        note.Rectangle = NoteRect();
        note.ContentsText = QStringLiteral("eins");
        pdf.AddAnnotation(0, note);
        note.ContentsText = QStringLiteral("sechs");
        pdf.AddAnnotation(5, note);
        annotated = pdf.SaveToBytes();
    }
    // The stored original is a one-page blank PDF. The annotated six-page bytes are stored as a
    // version of it, and the viewer opens that version.
    const TUserDocument doc = StoreDocument(core, dir, QStringLiteral("Plan.pdf"), MakeTestPdf({TTestPage{}}));
    const TPDFVersion version = core.SavePDFVersionFromBytes(annotated, QStringLiteral("-1"), doc.FInternalFilename,
                                                             doc.FID, TObjectType::otUserDocument);
    QVERIFY(fixture.Window().ShowObjectIfExists(doc.FID, TObjectType::otUserDocument, true, true));
    auto* form = fixture.Window().findChild<TMeetingForm*>();
    QVERIFY(form);
    TFileViewer* viewer = form->FileView();
    QCOMPARE(viewer->PDFVersion().FID, version.FID);
    // Only the first page's notes are read into the control, so its count is 1 although the PDF
    // holds two.
    viewer->PdfCtrl()->GetPageAnnotations(); // page 1 read, the others not
    QCOMPARE(viewer->PdfCtrl()->AnnotationCount(), 1);
    viewer->PdfCtrl()->RemoveAnnotation(0, false);
    QVERIFY(viewer->Modified());
    QCOMPARE(viewer->PdfCtrl()->AnnotationCount(), 0);
    // HasAnnotation still sees the sixth page's note, while the control's own count is 0.
    QVERIFY(viewer->HasAnnotation());
    // Leaving the document stores the modified version again. The count stays 1, neither deleted
    // nor added.
    form->ClearFileView();
    QCOMPARE(StoredVersions(core, doc.FID), 1);
    QVERIFY(fixture.Messages().ShownTexts().isEmpty());
}

void TestPdfWindow::helpDocumentAndScreenshotInTheMainWindow() {
    TMainWindowFixture fixture(true);
    fixture.Show();
    fixture.Login();
    fixture.Window().resize(1100, 800);
    // Help shows the Hilfe.pdf from the program directory without annotation toolbar or share
    // button.
    fixture.Window().Action(QStringLiteral("actShowHelp"))->Execute();
    auto* form = fixture.Window().findChild<TMeetingForm*>();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->ViewCaption(), QStringLiteral("Hilfe"));
    QCOMPARE(form->FileView()->Fullname(), ProgramDir() + QStringLiteral("Hilfe.pdf"));
    QVERIFY(form->FileView()->Loaded());
    QVERIFY(!Child<QWidget>(*form, "tbrPdfAnn")->isVisible());
    QVERIFY(!Child<TShareButton>(*form, "FShareButton")->isVisible());

    // A stored document: page toolbar, annotation tools and version toolbar.
    QTemporaryDir dir;
    const TUserDocument doc =
        StoreDocument(BaseSystem(), dir, QStringLiteral("Haushaltsplan 2025.pdf"), PdfOfPages(12));
    QVERIFY(fixture.Window().ShowObjectIfExists(doc.FID, TObjectType::otUserDocument, true, true));
    // The caption is the file name without ".pdf".
    QCOMPARE(form->ViewCaption(), QStringLiteral("Haushaltsplan 2025"));
    QVERIFY(Child<QWidget>(*form, "tbrPdfAnn")->isVisible());
    QVERIFY(Child<TShareButton>(*form, "FShareButton")->isVisible());
    const QComboBox* versions = Child<QComboBox>(*form, "cmbPdfViewVersion");
    // A fresh document has only its original in the version list, so there is nothing to delete.
    QCOMPARE(versions->count(), 1);
    QVERIFY(versions->currentText().startsWith(QStringLiteral("Original (")));
    QVERIFY(!Child<QToolButton>(*form, "btnPdfVersDelete")->isEnabled());
    QCOMPARE(Child<QLabel>(*form->FileView(), "lblViewPage")->text(), QStringLiteral("1/12"));
    QToolButton* annotationMode = Child<QToolButton>(*form, "btnPdfAnnMode");
    annotationMode->click();
    QVERIFY(annotationMode->isChecked());
    QVERIFY(Child<QWidget>(*form->FileView(), "sbxAnnTypeView")->isVisible());
    form->FileView()->PdfCtrl()->AddAnnSubType(anText, NoteRect(), QStringLiteral("Prüfen"), QString());
    Child<QToolButton>(*form, "btnPdfAnnList")->click();
    QVERIFY(form->FileView()->AnnotationListVisible());
    // The page is rendered in the background: wait until the page view shows ink.
    QVERIFY(ProcessUntil([&] {
        const QImage page = form->FileView()->PdfCtrl()->PdfView()->grab().toImage();
        for (int y = 0; y < page.height(); y += 3)
            for (int x = 0; x < page.width(); x += 3)
                if (qGray(page.pixel(x, y)) < 128)
                    return true;
        return false;
    }));
    const QString shot = SaveScreenshot(&fixture.Window(), QStringLiteral("pdfwindow"));
    const QImage image(shot);
    QVERIFY(!image.isNull());
    // The window was resized to 1100 wide, so the screenshot is at least 1000 pixels wide.
    QVERIFY(image.width() >= 1000);

    // The document's share button shares the stored document from memory under its description.
    TShareFileInfo info;
    form->RequestDocumentFileInfo(info);
    QVERIFY(info.HasContent);
    QCOMPARE(TShareActions::DisplayName(info.FileDesc, info.Fullname), QStringLiteral("Haushaltsplan 2025.pdf"));
    // "%PDF" is the start of every PDF file, so the shared content is the document itself.
    QVERIFY(info.Content.startsWith("%PDF"));

    // A vanished object shows "FileNotFound.pdf" with the caption "Fehler".
    QVERIFY(!fixture.Window().ShowObjectIfExists(QStringLiteral("4711"), TObjectType::otUserDocument, true, true));
    QCOMPARE(form->ViewCaption(), QStringLiteral("Fehler"));
    QCOMPARE(form->FileView()->Fullname(), ProgramDir() + QStringLiteral("FileNotFound.pdf"));
    // Leaving the annotated document stored it as a version.
    QCOMPARE(StoredVersions(BaseSystem(), doc.FID), 1);
}

void TestPdfWindow::logoutSavesAPendingVersion() {
    TMainWindowFixture fixture(true);
    fixture.Show();
    fixture.Login();
    QTemporaryDir dir;
    const TUserDocument doc = StoreDocument(BaseSystem(), dir, QStringLiteral("Antrag.pdf"), PdfOfPages(3));
    QVERIFY(fixture.Window().ShowObjectIfExists(doc.FID, TObjectType::otUserDocument, true, true));
    auto* form = fixture.Window().findChild<TMeetingForm*>();
    // The note is added without entering annotation mode, so only the logout can store it.
    form->FileView()->PdfCtrl()->AddAnnSubType(anText, NoteRect(), QStringLiteral("offen"), QString());
    fixture.Window().Action(QStringLiteral("actLogout"))->Execute();
    QCOMPARE(BaseSystem().AppState(), TAppState::asLoggedOut);
    // The logout unloads the file. The version is counted only after logging in again.
    QVERIFY(!form->FileView()->FileLoaded());
    fixture.Login();
    QCOMPARE(StoredVersions(BaseSystem(), doc.FID), 1);
}

// A personal document whose word is only on page 3 (twice) and page 5, opened from a search result the way
// the search page opens it: page 3 with both hits highlighted, the find bar counting; F3 goes on to page 5.
// The highlights are the view's: the version stored when the annotated document is left holds the note
// only. A screenshot shows the window with the find bar and the hits.
void TestPdfWindow::searchHitOpensAtItsPage() {
    TMainWindowFixture fixture(true);
    fixture.Show();
    fixture.Login();
    fixture.Window().resize(1100, 800);
    QList<TTestPage> pages;
    for (int i = 1; i <= 6; ++i)
        pages << MakeTextPage(i, 12);
    // Lines are zero-based: pages[2] is page 3 with two hits, and pages[4] is page 5 with one,
    // three hits in all. The lower-case search term is expected to match "Grundsteuer".
    pages[2].Lines.insert(3, QStringLiteral("Die Grundsteuer steigt; die Grundsteuer B um 40 Punkte."));
    pages[4].Lines.insert(0, QStringLiteral("Grundsteuer A bleibt."));
    QTemporaryDir dir;
    const TUserDocument doc = StoreDocument(BaseSystem(), dir, QStringLiteral("Hebesätze.pdf"), MakeTestPdf(pages));

    QVERIFY(
        fixture.Window().ShowSearchHit(doc.FID, TObjectType::otUserDocument, QStringLiteral("grundsteuer"), true, 0));
    auto* form = fixture.Window().findChild<TMeetingForm*>();
    QVERIFY(form);
    TFileViewer* viewer = form->FileView();
    // The search runs in the background, so the test waits until it is active and finished.
    QVERIFY(ProcessUntil([&] { return viewer->Find()->Hits().Active() && !viewer->Find()->Hits().Searching(); }));
    QCOMPARE(viewer->PageIndex(), 2);
    TPdfView* view = viewer->PdfCtrl()->PdfView();
    QCOMPARE(view->FindHighlightRects().size(), 2);
    // Both hits on page 3 are highlighted, and one of them, the first, is the current hit.
    QCOMPARE(view->CurrentHighlightRects().size(), 1);
    QVERIFY(viewer->FindBar()->isVisible());
    QCOMPARE(viewer->FindBar()->CountText(), QStringLiteral("Treffer 1 von 3"));
    QVERIFY2(AccessibleNameFaults(viewer->FindBar()).isEmpty(),
             qPrintable(AccessibleNameFaults(viewer->FindBar()).join(u'\n')));

    // The highlight is painted over the rendered page: orange under the current hit.
    const QRect current = view->CurrentHighlightRects().first().toAlignedRect();
    // Counts orange pixels: red above 200, green between 120 and 200, blue below 90. More than a
    // quarter of the area must match; a 40×12 rectangle needs over 120 such pixels.
    const auto orangeInside = [&] {
        const QImage shot = view->grab(current).toImage();
        int orange = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                orange += c.red() > 200 && c.green() > 120 && c.green() < 200 && c.blue() < 90;
            }
        return orange > shot.width() * shot.height() / 4;
    };
    QVERIFY(ProcessUntil([&] { return view->VisibleTilesReady() && orangeInside(); }));
    const QString shot = SaveScreenshot(&fixture.Window(), QStringLiteral("pdfwindow_find"));
    QVERIFY(!QImage(shot).isNull());

    // The first step goes to the second hit on page 3, the second to the only hit on page 5 (index
    // 4).
    QVERIFY(Child<TAction>(*viewer, "actFindNext")->Execute());
    QVERIFY(Child<TAction>(*viewer, "actFindNext")->Execute());
    QCOMPARE(viewer->PageIndex(), 4);
    QCOMPARE(viewer->FindBar()->CountText(), QStringLiteral("Treffer 3 von 3"));

    // Annotated and left: the stored version carries the note and nothing of the search.
    viewer->PdfCtrl()->AddAnnSubType(anText, NoteRect(), QStringLiteral("Nachfragen"), QString());
    form->ClearFileView();
    QCOMPARE(StoredVersions(BaseSystem(), doc.FID), 1);
    const TPDFVersion version = BaseSystem().GetLastPDFVersion(doc.FID, TObjectType::otUserDocument);
    TFPdf stored;
    stored.SetBytes(BaseSystem().ReadInternalFile(version.FInternalFilename).Content);
    stored.SetActive(true);
    int annotations = 0;
    // One annotation across all pages, the note on page index 4, shows that no find highlight was
    // written into the version.
    for (int page = 0; page < stored.PageCount(); ++page)
        annotations += stored.AnnotationCount(page);
    QCOMPARE(annotations, 1);
    QCOMPARE(stored.Annotation(4, 0).Subtype, anText);

    // Opened plainly (not from a search), the document shows its first page without a find bar.
    QVERIFY(fixture.Window().ShowObjectIfExists(doc.FID, TObjectType::otUserDocument, true, true));
    QCOMPARE(viewer->PageIndex(), 0);
    QVERIFY(!viewer->FindBar()->isVisible());
    QVERIFY(view->FindHighlightRects().isEmpty());
    QVERIFY(fixture.Messages().ShownTexts().isEmpty());
}

QTEST_MAIN(TestPdfWindow)
#include "test_pdfwindow.moc"
