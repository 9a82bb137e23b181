// The view control's layout, zoom, page turning, input and bad documents, driven through its
// operations and synthetic input; checks read geometry, zoom and page, not pixels.
#include "ViewerTestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <cmath>

namespace {

// The style's scroll bar extent, which fit width must leave free beside the page.
int VScrollBarWidth(QScrollArea* aBox) {
    return aBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, aBox->verticalScrollBar());
}

QList<TTestPage> ThreeA4Pages() { return {A4Page(1), A4Page(2), A4Page(3)}; }

// The wheel event sits at the viewport centre with only a vertical angle delta; 120 is one notch,
// positive upwards. It is sent synchronously, so its effect can be checked on the next line.
void Wheel(QWidget* aViewport, int aDelta, Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
    const QPointF at(aViewport->width() / 2.0, aViewport->height() / 2.0);
    QWheelEvent event(at, aViewport->mapToGlobal(at), QPoint(), QPoint(0, aDelta), Qt::NoButton, aModifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(aViewport, &event);
}

// Writes the plain bytes into a temporary directory and encrypts them with qpdf using aUser as the
// user password and a 256-bit key. A tool failure returns an empty array, which the caller checks.
// The directory is removed on return, after the output has been read.
QByteArray Encrypted(const QByteArray& aPlain, const QString& aUser) {
    QTemporaryDir dir;
    QFile in(dir.filePath("in.pdf"));
    in.open(QIODevice::WriteOnly);
    in.write(aPlain);
    in.close();
    if (RunTool("qpdf", {"--encrypt", aUser, "eigner", "256", "--", in.fileName(), dir.filePath("out.pdf")}) != 0)
        return {};
    QFile out(dir.filePath("out.pdf"));
    out.open(QIODevice::ReadOnly);
    return out.readAll();
}

} // namespace

class TestPdfViewCtrl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void LoadShowsTheFirstPageFromTheTopAtFitWidth();
    void ZoomSteps_data();
    void ZoomSteps();
    void ZoomSnapsToAFitModeBetweenSteps();
    void ZoomSetterIgnores_data();
    void ZoomSetterIgnores();
    void FitPageUsesTheFullHeightAndCentres();
    void FitWidthLeavesRoomForTheScrollBar();
    void PageChangeLaysOutOnlyForAnotherPageSize();
    void Swipes_data();
    void Swipes();
    void PageKeys_data();
    void PageKeys();
    void WheelTurnsAtThePageEdgeAndCtrlWheelZooms();
    void MouseDragPansWithinTheScrollRange();
    void Rotation_data();
    void Rotation();
    void BadDocuments_data();
    void BadDocuments();
    void PasswordProtectedDocument();
    void ExtremePageSizesStayBounded_data();
    void ExtremePageSizesStayBounded();
    void PageIndexOutOfRangeRaisesAndKeepsThePage();
    void ANewDocumentWhileTilesOfTheOldOneRender();
    void InactiveControlRaisesForNavigation();
    void ScreenshotFitPage();
};

// Loading emits exactly one page change and one zoom change, and the view's accessible name tracks
// the current page.
void TestPdfViewCtrl::LoadShowsTheFirstPageFromTheTopAtFitWidth() {
    TViewerWindow w;
    QSignalSpy pages(w.Ctrl, &TPdfViewCtrl::OnPageChange);
    QSignalSpy zooms(w.Ctrl, &TPdfViewCtrl::OnZoomChange);
    w.Load(ThreeA4Pages());
    QVERIFY(w.Ctrl->Active());
    QCOMPARE(w.Ctrl->PageCount(), 3);
    QCOMPARE(w.Ctrl->PageIndex(), 0);
    QVERIFY(w.Ctrl->IsFirst());
    QVERIFY(!w.Ctrl->IsLast());
    QCOMPARE(w.ScrollY(), 0);
    QCOMPARE(w.Ctrl->ZoomType(), pztFitWidth);
    QCOMPARE(pages.count(), 1);
    QCOMPARE(zooms.count(), 1);
    QCOMPARE(w.View()->accessibleName(), QStringLiteral("Seite 1 von 3"));
    w.Ctrl->Next();
    QCOMPARE(w.View()->accessibleName(), QStringLiteral("Seite 2 von 3"));
    QVERIFY(w.WaitRendered());
}

// Each expected value is the next step strictly beyond start (90→100, 100→125, 130→125, 100→75),
// clamped to the range 1..800. At the limits the call returns false and emits nothing.
void TestPdfViewCtrl::ZoomSteps_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("zoomIn");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("changed");
    QTest::newRow("in from 800 refused") << 800 << true << 800 << false;
    QTest::newRow("out from 1 refused") << 1 << false << 1 << false;
    QTest::newRow("in from 90") << 90 << true << 100 << true;
    QTest::newRow("in from 100") << 100 << true << 125 << true;
    QTest::newRow("out from 130") << 130 << false << 125 << true;
    QTest::newRow("out from 100") << 100 << false << 75 << true;
    QTest::newRow("in from 799") << 799 << true << 800 << true;
    QTest::newRow("out from 2") << 2 << false << 1 << true;
}

void TestPdfViewCtrl::ZoomSteps() {
    QFETCH(int, start);
    QFETCH(bool, zoomIn);
    QFETCH(int, expected);
    QFETCH(bool, changed);
    TViewerWindow w;
    w.Load(ThreeA4Pages());
    w.Ctrl->SetZoom(start);
    QCOMPARE(w.Ctrl->Zoom(), start);
    QSignalSpy zooms(w.Ctrl, &TPdfViewCtrl::OnZoomChange);
    QCOMPARE(zoomIn ? w.Ctrl->ZoomIn(start + 10) : w.Ctrl->ZoomOut(start - 10), changed);
    QCOMPARE(w.Ctrl->Zoom(), expected);
    QCOMPARE(zooms.count(), changed ? 1 : 0);
    QCOMPARE(w.Ctrl->ZoomType(), pztCustom);
    // The view width is the page's pixel width scaled by zoom / 100 and rounded half to even.
    QCOMPARE(w.View()->width(), RoundHalfEven(w.Ctrl->PagePixels().width() * expected / 100.0));
}

// In an 800-pixel-free 900-wide window, fit width lands between the steps 100 and 125. With
// snapping on, zooming in from the step below stops at fit width and switches the zoom type; with
// snapping off it goes on to the next step and stays custom.
void TestPdfViewCtrl::ZoomSnapsToAFitModeBetweenSteps() {
    TViewerWindow w(QSize(900, 600)); // fit width about 111 %, between the steps 100 and 125
    w.Load(ThreeA4Pages());
    const double fitWidth = w.Ctrl->ComputeZoom(pztFitWidth);
    // From the step below the fit-width zoom, zooming in stops at fit width when snapping is on.
    const int below = ZoomStepBelow(int(std::floor(fitWidth)));
    const int above = ZoomStepAbove(below);
    // Margins of 5 keep the rounded fit-width zoom clear of both steps, so the snap cannot be
    // mistaken for an ordinary step.
    QVERIFY2(below + 5 < RoundHalfEven(fitWidth) && fitWidth < above - 5,
             "the window must put fit width between two steps");
    w.Ctrl->SetZoom(below);
    w.Ctrl->SetZoomingWithZoomType(true);
    QVERIFY(w.Ctrl->ZoomIn());
    QCOMPARE(w.Ctrl->ZoomType(), pztFitWidth);
    QCOMPARE(w.Ctrl->Zoom(), RoundHalfEven(fitWidth));
    w.Ctrl->SetZoomingWithZoomType(false);
    w.Ctrl->SetZoom(below);
    QVERIFY(w.Ctrl->ZoomIn());
    QCOMPARE(w.Ctrl->ZoomType(), pztCustom);
    QCOMPARE(w.Ctrl->Zoom(), above);
}

// 0 lies below the minimum of 1, 900 lies above the maximum of 800, and −1 stands for the current
// zoom. None of them may emit or move the view.
void TestPdfViewCtrl::ZoomSetterIgnores_data() {
    QTest::addColumn<int>("value");
    QTest::newRow("0") << 0;
    QTest::newRow("900") << 900;
    QTest::newRow("current") << -1;
}

void TestPdfViewCtrl::ZoomSetterIgnores() {
    QFETCH(int, value);
    TViewerWindow w;
    w.Load(ThreeA4Pages());
    w.Ctrl->SetZoom(150);
    const QRect bounds = w.View()->geometry();
    QSignalSpy zooms(w.Ctrl, &TPdfViewCtrl::OnZoomChange);
    w.Ctrl->SetZoom(value < 0 ? w.Ctrl->Zoom() : value);
    QCOMPARE(zooms.count(), 0);
    QCOMPARE(w.Ctrl->Zoom(), 150);
    QCOMPARE(w.View()->geometry(), bounds);
}

// In fit page the page fills the 600-pixel height, its width scales by 600 / page height, and it
// is centred horizontally with half-even rounding. The whole page is visible, so no vertical
// scroll bar shows.
void TestPdfViewCtrl::FitPageUsesTheFullHeightAndCentres() {
    TViewerWindow w(QSize(800, 600));
    w.Load(ThreeA4Pages());
    w.Ctrl->SetZoom(300);
    QSignalSpy zooms(w.Ctrl, &TPdfViewCtrl::OnZoomChange);
    w.Ctrl->SetZoomType(pztFitPage);
    QCOMPARE(zooms.count(), 1);
    const QSizeF page = w.Ctrl->PagePixels();
    const QRect bounds = w.View()->geometry();
    QCOMPARE(bounds.height(), 600);
    QCOMPARE(bounds.width(), RoundHalfEven(page.width() * 600 / page.height()));
    QCOMPARE(bounds.x(), RoundHalfEven((800 - bounds.width()) / 2.0));
    QCOMPARE(bounds.y(), 0);
    QCOMPARE(w.Ctrl->Zoom(), RoundHalfEven(600 / page.height() * 100));
    QVERIFY(w.Ctrl->IsTopVisible());
    QVERIFY(w.Ctrl->IsBottomVisible());
    QVERIFY(!w.Box()->verticalScrollBar()->isVisible());
}

// Fit width subtracts the scroll bar extent from 800, so the vertical bar that the taller page
// needs never covers the page or forces a horizontal bar. QTRY waits because bar visibility
// settles only after layout events.
void TestPdfViewCtrl::FitWidthLeavesRoomForTheScrollBar() {
    TViewerWindow w(QSize(800, 600));
    w.Load(ThreeA4Pages());
    w.Ctrl->SetZoomType(pztFitPage);
    QSignalSpy zooms(w.Ctrl, &TPdfViewCtrl::OnZoomChange);
    w.Ctrl->SetZoomType(pztFitWidth);
    QCOMPARE(zooms.count(), 1);
    const int width = 800 - VScrollBarWidth(w.Box());
    const QSizeF page = w.Ctrl->PagePixels();
    QCOMPARE(w.View()->geometry(), QRect(0, 0, width, RoundHalfEven(page.height() * width / page.width())));
    QCOMPARE(w.Ctrl->Zoom(), RoundHalfEven(width / page.width() * 100));
    QTRY_VERIFY(w.Box()->verticalScrollBar()->isVisible());
    QVERIFY(!w.Box()->horizontalScrollBar()->isVisible());
    // A resize of the box lays out again with one more zoom change.
    w.Host->setFixedSize(700, 600);
    QTRY_COMPARE(w.View()->width(), 700 - VScrollBarWidth(w.Box()));
    QCOMPARE(zooms.count(), 2);
}

// The third page is landscape (width and height swapped). Turning to a same-size page keeps the
// geometry and emits no zoom change, while the wider page gives a shorter view at fit width.
void TestPdfViewCtrl::PageChangeLaysOutOnlyForAnotherPageSize() {
    TViewerWindow w;
    TTestPage landscape = A4Page(3);
    std::swap(landscape.Width, landscape.Height);
    w.Load({A4Page(1), A4Page(2), landscape});
    QSignalSpy zooms(w.Ctrl, &TPdfViewCtrl::OnZoomChange);
    const QRect a4 = w.View()->geometry();
    w.Ctrl->Next();
    QCOMPARE(w.View()->geometry(), a4);
    QCOMPARE(zooms.count(), 0);
    w.Ctrl->Next();
    QVERIFY(w.View()->height() < a4.height());
    QCOMPARE(zooms.count(), 1); // the wider page has another fit-width zoom
}

// A swipe must travel more than 50 pixels. Down turns back only while the top is visible, and up
// turns on only while the bottom is visible.
void TestPdfViewCtrl::Swipes_data() {
    QTest::addColumn<int>("distance"); // release minus press, downwards positive
    QTest::addColumn<bool>("atBottom");
    QTest::addColumn<int>("page");
    QTest::newRow("down 50 with the top visible: no turn") << 50 << false << 1;
    QTest::newRow("down 51 with the top visible: back") << 51 << false << 0;
    QTest::newRow("down 51 without the top: no turn") << 51 << true << 1;
    QTest::newRow("up 50 with the bottom visible: no turn") << -50 << true << 1;
    QTest::newRow("up 51 with the bottom visible: on") << -51 << true << 2;
    QTest::newRow("up 51 without the bottom: no turn") << -51 << false << 1;
}

void TestPdfViewCtrl::Swipes() {
    QFETCH(int, distance);
    QFETCH(bool, atBottom);
    QFETCH(int, page);
    TViewerWindow w;
    w.Load(ThreeA4Pages());
    w.Ctrl->SetPageIndex(1);
    if (atBottom)
        w.Ctrl->ScrollToBottom();
    QCOMPARE(w.Ctrl->IsBottomVisible(), atBottom);
    QCOMPARE(w.Ctrl->IsTopVisible(), !atBottom);
    // ScrollY is added so the press lands in the part of the view that is on screen.
    const QPoint press(300, w.ScrollY() + 250);
    // The touch-screen device makes this a swipe. Mouse drags pan and never turn pages.
    SendMouse(w.View(), QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton, TouchScreen());
    SendMouse(w.View(), QEvent::MouseButtonRelease, press + QPoint(0, distance), Qt::LeftButton, Qt::NoButton,
              TouchScreen());
    QCOMPARE(w.Ctrl->PageIndex(), page);
    // Swiping back shows the end of the previous page, as if the pages were one long strip.
    if (page == 0)
        QVERIFY(w.Ctrl->IsBottomVisible() && !w.Ctrl->IsTopVisible());
    if (page == 2)
        QVERIFY(w.Ctrl->IsTopVisible());
}

// The last column −1 means the scroll position is not checked.
void TestPdfViewCtrl::PageKeys_data() {
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("startScroll"); // 0 top, 1 middle, 2 bottom
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("scroll");
    QTest::newRow("Page Up on page 1 in the middle: to the top") << 0 << 1 << int(Qt::Key_PageUp) << 0 << 0 << 0;
    QTest::newRow("Page Up on page 1 at the top: stays") << 0 << 0 << int(Qt::Key_PageUp) << 0 << 0 << 0;
    QTest::newRow("Page Down on the last page at the bottom: stays") << 2 << 2 << int(Qt::Key_PageDown) << 0 << 2 << 2;
    QTest::newRow("Page Down above the bottom: to the bottom") << 0 << 0 << int(Qt::Key_PageDown) << 0 << 0 << 2;
    QTest::newRow("Page Down at the bottom: next page, top") << 0 << 2 << int(Qt::Key_PageDown) << 0 << 1 << 0;
    QTest::newRow("Page Up at the top of page 2: page 1, top") << 1 << 0 << int(Qt::Key_PageUp) << 0 << 0 << 0;
    QTest::newRow("Ctrl+Page Down in the middle: next page")
        << 0 << 1 << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << 1 << 0;
    QTest::newRow("End: last page") << 0 << 1 << int(Qt::Key_End) << 0 << 2 << -1;
    QTest::newRow("Home: first page") << 2 << 1 << int(Qt::Key_Home) << 0 << 0 << -1;
}

void TestPdfViewCtrl::PageKeys() {
    QFETCH(int, startPage);
    QFETCH(int, startScroll);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, page);
    QFETCH(int, scroll);
    TViewerWindow w;
    w.Load(ThreeA4Pages());
    w.Ctrl->SetPageIndex(startPage);
    QScrollBar* bar = w.Box()->verticalScrollBar();
    // "Middle" is half the scroll bar maximum, so neither the top nor the bottom is visible.
    bar->setValue(startScroll == 0 ? 0 : startScroll == 1 ? bar->maximum() / 2 : bar->maximum());
    QTest::keyClick(w.View(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.Ctrl->PageIndex(), page);
    if (scroll == 0)
        QCOMPARE(bar->value(), 0);
    else if (scroll == 2)
        QCOMPARE(bar->value(), bar->maximum());
}

// Wheeling scrolls inside the page first and turns only at an edge; a turn forward lands at the
// top of the next page. Ctrl + wheel and Ctrl + Plus/Minus zoom by one step, 100 ↔ 125.
void TestPdfViewCtrl::WheelTurnsAtThePageEdgeAndCtrlWheelZooms() {
    TViewerWindow w;
    w.Load(ThreeA4Pages());
    QWidget* viewport = w.Box()->viewport();
    Wheel(viewport, 120); // at the top of page 1: nothing before it
    QCOMPARE(w.Ctrl->PageIndex(), 0);
    Wheel(viewport, -120); // not at the bottom: the box scrolls
    QCOMPARE(w.Ctrl->PageIndex(), 0);
    QVERIFY(w.ScrollY() > 0);
    w.Ctrl->ScrollToBottom();
    Wheel(viewport, -120);
    QCOMPARE(w.Ctrl->PageIndex(), 1);
    QCOMPARE(w.ScrollY(), 0);
    Wheel(viewport, 120);
    QCOMPARE(w.Ctrl->PageIndex(), 0);

    w.Ctrl->SetZoom(100);
    Wheel(viewport, 120, Qt::ControlModifier);
    QCOMPARE(w.Ctrl->Zoom(), 125);
    Wheel(viewport, -120, Qt::ControlModifier);
    QCOMPARE(w.Ctrl->Zoom(), 100);
    QTest::keyClick(w.View(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(w.Ctrl->Zoom(), 125);
    QTest::keyClick(w.View(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(w.Ctrl->Zoom(), 100);
}

// At 200 % the content follows the pointer. Moving by (−50, −30) scrolls from 100 to 150 and 130.
// Moving by (+500, +500) would scroll to −400, which clamps to 0.
void TestPdfViewCtrl::MouseDragPansWithinTheScrollRange() {
    TViewerWindow w;
    w.Load(ThreeA4Pages());
    w.Ctrl->SetZoom(200);
    QScrollBar* h = w.Box()->horizontalScrollBar();
    QScrollBar* v = w.Box()->verticalScrollBar();
    h->setValue(100);
    v->setValue(100);
    const QPoint anchor(400, 400);
    SendMouse(w.View(), QEvent::MouseButtonPress, anchor, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(w.View()->cursor().shape(), Qt::ClosedHandCursor);
    SendMouse(w.View(), QEvent::MouseMove, anchor + QPoint(-50, -30), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(h->value(), 150);
    QCOMPARE(v->value(), 130);
    // Beyond the start of the content the movement stops at 0.
    SendMouse(w.View(), QEvent::MouseMove, anchor + QPoint(500, 500), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(h->value(), 0);
    QCOMPARE(v->value(), 0);
    SendMouse(w.View(), QEvent::MouseButtonRelease, anchor, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(w.View()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(w.Ctrl->PageIndex(), 0); // a mouse drag never turns the page
}

// Rows cover 0 to 3 quarter turns.
void TestPdfViewCtrl::Rotation_data() {
    QTest::addColumn<int>("turns");
    for (int turns = 0; turns < 4; ++turns)
        QTest::newRow(qPrintable(QStringLiteral("%1 degrees").arg(turns * 90))) << turns;
}

void TestPdfViewCtrl::Rotation() {
    QFETCH(int, turns);
    TViewerWindow w;
    w.Load(ThreeA4Pages());
    w.Ctrl->SetZoom(50);
    const QSize upright = w.View()->size();
    for (int i = 0; i < turns; ++i)
        w.Ctrl->RotateClockwise90();
    QCOMPARE(int(w.View()->Rotation()), turns);
    // Odd numbers of quarter turns swap the view's width and height.
    QCOMPARE(w.View()->size(), turns % 2 ? upright.transposed() : upright);
    // The page's top-left corner goes round the view's corners clockwise.
    const QPointF corners[] = {QPointF(0, 0), QPointF(w.View()->width(), 0),
                               QPointF(w.View()->width(), w.View()->height()), QPointF(0, w.View()->height())};
    // An A4 page is 842 pt high and page y grows upwards, so (0, 842) is the page's top-left
    // corner.
    const QPointF topLeft = w.View()->PageToDevice(QPointF(0, 842));
    QVERIFY2(QLineF(topLeft, corners[turns]).length() <= 1.0,
             qPrintable(QStringLiteral("%1,%2").arg(topLeft.x()).arg(topLeft.y())));
    // A point there and back stays within a pixel.
    const QPoint point(123, 77);
    // Mapping a device point to the page and back may move it by rounding, but by no more than one
    // pixel.
    const QPointF back = w.View()->PageToDevice(w.View()->DeviceToPage(QPointF(point)));
    QVERIFY(QLineF(back, QPointF(point)).length() <= 1.0);
    // Turning back as often restores rotation 0 and the upright size.
    for (int i = 0; i < turns; ++i)
        w.Ctrl->RotateAntiClockwise90();
    QCOMPARE(int(w.View()->Rotation()), 0);
    QCOMPARE(w.View()->size(), upright);
    QVERIFY(w.WaitRendered());
}

void TestPdfViewCtrl::BadDocuments_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no pages") << MakeTestPdf({});
    QTest::newRow("damaged") << QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog >> broken\n%%EOF\n");
    QTest::newRow("empty") << QByteArray();
}

// A good document is loaded first, so the checks show that a failed load also drops it. The
// control becomes inactive with no pages, counts as both first and last, hides the view and
// refuses navigation until the next good load.
void TestPdfViewCtrl::BadDocuments() {
    QFETCH(QByteArray, bytes);
    TViewerWindow w;
    w.Load(ThreeA4Pages());
    QVERIFY_THROWS_EXCEPTION(EFPdfError, w.Ctrl->LoadFromBytes(bytes));
    QVERIFY(!w.Ctrl->Active());
    QCOMPARE(w.Ctrl->PageCount(), 0);
    QVERIFY(w.Ctrl->IsFirst() && w.Ctrl->IsLast());
    QVERIFY(!w.View()->isVisible());
    QVERIFY_THROWS_EXCEPTION(EPdfViewer, w.Ctrl->Next());
    // The control recovers with the next good document.
    w.Load(ThreeA4Pages());
    QVERIFY(w.Ctrl->Active());
    QVERIFY(w.View()->isVisible());
}

// A wrong password raises EFPdfError and leaves the control inactive; the right one opens the
// document from both bytes and file.
void TestPdfViewCtrl::PasswordProtectedDocument() {
    const QByteArray bytes = Encrypted(MakeTestPdf(ThreeA4Pages()), QStringLiteral("geheim"));
    QVERIFY(!bytes.isEmpty());
    TViewerWindow w;
    QVERIFY_THROWS_EXCEPTION(EFPdfError, w.Ctrl->LoadFromBytes(bytes, QStringLiteral("falsch")));
    QVERIFY(!w.Ctrl->Active());
    w.Ctrl->LoadFromBytes(bytes, QStringLiteral("geheim"));
    QVERIFY(w.Ctrl->Active());
    QCOMPARE(w.Ctrl->PageCount(), 3);
    QTemporaryDir dir;
    const QString file = dir.filePath("verschluesselt.pdf");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    w.Ctrl->LoadFromFile(file, QStringLiteral("geheim"));
    QVERIFY(w.Ctrl->Active());
}

// 14,400 pt is 200 inches.
void TestPdfViewCtrl::ExtremePageSizesStayBounded_data() {
    QTest::addColumn<double>("points");
    QTest::newRow("1 x 1 pt") << 1.0;
    QTest::newRow("14,400 x 14,400 pt") << 14400.0;
}

void TestPdfViewCtrl::ExtremePageSizesStayBounded() {
    QFETCH(double, points);
    TViewerWindow w;
    TTestPage page;
    page.Width = page.Height = points;
    page.Lines << QStringLiteral("x");
    w.Load({page});
    for (int type : {pztFitWidth, pztFitPage, pztActualSize}) {
        w.Ctrl->SetZoomType(TPdfZoomType(type));
        QVERIFY(w.View()->width() >= 1 && w.View()->height() >= 1);
        QVERIFY(w.Ctrl->Zoom() > 0);
        QVERIFY(w.WaitRendered());
    }
    for (int zoom : {1, 800}) {
        w.Ctrl->SetZoom(zoom);
        // Width in pixels = points / 72 × pixels per inch × zoom / 100, at least 1. At 96 pixels
        // per inch, 1 pt at 1 % gives about 0.013, which becomes 1. 14,400 pt at 800 % gives 200 ×
        // 96 × 8 = 153,600 pixels.
        QCOMPARE(w.View()->width(), std::max(1, RoundHalfEven(points / 72 * w.Ctrl->PixelsPerInch() * zoom / 100)));
        QVERIFY(w.WaitRendered());
        // Only what is visible (and a ring around it) is rendered: far below the page's full size.
        QVERIFY2(w.View()->Tiles().Bytes() < qint64(100) * 1024 * 1024,
                 qPrintable(QString::number(w.View()->Tiles().Bytes())));
    }
}

// Index 3 equals the page count, so it is out of range like −1 and 1000. The message names the
// index and the page count, the page stays 1 and no page change is emitted.
void TestPdfViewCtrl::PageIndexOutOfRangeRaisesAndKeepsThePage() {
    TViewerWindow w;
    w.Load(ThreeA4Pages());
    w.Ctrl->SetPageIndex(1);
    QSignalSpy pages(w.Ctrl, &TPdfViewCtrl::OnPageChange);
    for (int index : {-1, 3, 1000}) {
        try {
            w.Ctrl->SetPageIndex(index);
            QFAIL("no error");
        } catch (const EPdfViewer& e) {
            QVERIFY(e.Message().contains(QString::number(index)));
            QVERIFY(e.Message().contains(QStringLiteral("3 Seiten")));
        }
        QCOMPARE(w.Ctrl->PageIndex(), 1);
    }
    QCOMPARE(pages.count(), 0);
}

// Zooming to 400 % on three heavy pages queues many tiles. A new document replaces them before
// they finish, and results arriving late for the old document must not reach the cache.
void TestPdfViewCtrl::ANewDocumentWhileTilesOfTheOldOneRender() {
    TViewerWindow w;
    QList<TTestPage> heavy;
    for (int i = 0; i < 3; ++i)
        heavy << MakeTextPage(i + 1, 60);
    w.Load(heavy);
    w.Ctrl->SetZoom(400); // many tiles queued
    QApplication::processEvents();
    TTestPage small; // one tile at the 400 % that stays set
    small.Width = 100;
    small.Height = 100;
    small.Lines << QStringLiteral("neu");
    w.Load({small});
    QVERIFY(w.WaitRendered());
    // The wait gives late results time to arrive, and the second WaitRendered settles any work
    // they cause before the cache is counted.
    QTest::qWait(200); // late results of the first document arrive and are dropped
    QVERIFY(w.WaitRendered());
    QCOMPARE(w.View()->Tiles().Count(), 1); // the small page's one tile, nothing of the old document
    QCOMPARE(w.Ctrl->PageCount(), 1);
}

// Before any document, PageIndex is −1 and navigation and rotation raise different messages.
void TestPdfViewCtrl::InactiveControlRaisesForNavigation() {
    TViewerWindow w;
    QCOMPARE(w.Ctrl->PageIndex(), -1);
    QVERIFY(!w.Ctrl->Active());
    try {
        w.Ctrl->Next();
        QFAIL("no error");
    } catch (const EPdfViewer& e) {
        QCOMPARE(e.Message(), QStringLiteral("Kein PDF-Dokument geöffnet"));
    }
    try {
        w.Ctrl->RotateClockwise90();
        QFAIL("no error");
    } catch (const EPdfViewer& e) {
        QCOMPARE(e.Message(), QStringLiteral("Keine Seite des PDF-Dokuments gewählt."));
    }
    QVERIFY(!w.Ctrl->ResizePdfView());
    // A zoom type set before loading is used by the first layout. A height of 600 shows fit page
    // rather than the default fit width.
    w.Ctrl->SetZoomType(pztFitPage); // before any document: remembered for the first layout
    w.Load(ThreeA4Pages());
    QCOMPARE(w.View()->height(), 600);
}

// repaint draws synchronously, so PageRendered has fired by the next line. The pixel 5 below the
// page's top centre lies on the page and must be white.
void TestPdfViewCtrl::ScreenshotFitPage() {
    TViewerWindow w(QSize(800, 600));
    w.Load(ThreeA4Pages());
    w.Ctrl->SetZoomType(pztFitPage);
    QVERIFY(w.WaitRendered());
    QSignalSpy painted(w.View(), &TPdfView::PageRendered);
    w.View()->repaint();
    QVERIFY(painted.count() >= 1);
    const QImage shot = w.Window.grab().toImage();
    QVERIFY(shot.save(ScreenshotPath(QStringLiteral("pdfview-fit-page"))));
    // The margins beside the centred page show the box's background, the page itself is white.
    const QRect page = w.View()->geometry();
    QCOMPARE(shot.pixelColor(page.center().x(), page.top() + 5), QColor(Qt::white));
}

QTEST_MAIN(TestPdfViewCtrl)
#include "test_uPdfViewCtrl.moc"
