// The layout arithmetic without widgets: zoom steps, the zoom of each mode, and the page's bounds.
#include "uPdfZoom.h"

#include <QTest>
#include <cmath>

class TestPdfZoom : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, while 2.51 lies
    // above the half and gives 3. NaN is expected to give 0.
    void RoundsHalfToEven_data();
    void RoundsHalfToEven();
    void StepsAboveAndBelow_data();
    void StepsAboveAndBelow();
    void Layouts_data();
    void Layouts();
    void FitModesSnapOnlyWithFivePointsToSpare();
    void DegeneratePagesGiveNoZeroSizesAndNoDivisionByZero();
};

void TestPdfZoom::RoundsHalfToEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("3.5") << 3.5 << 4;
    QTest::newRow("-2.5") << -2.5 << -2;
    QTest::newRow("2.51") << 2.51 << 3;
    QTest::newRow("NaN") << std::nan("") << 0;
}

void TestPdfZoom::RoundsHalfToEven() {
    QFETCH(double, value);
    QFETCH(int, rounded);
    QCOMPARE(RoundHalfEven(value), rounded);
}

void TestPdfZoom::StepsAboveAndBelow_data() {
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("above");
    QTest::addColumn<int>("below");
    // On a step, the neighbouring steps are expected; between two steps, the enclosing ones are
    // expected, so 90 gives 100 and 75. The ends clamp: 1 has nothing below it and 800 has nothing
    // above it.
    QTest::newRow("minimum") << 1 << 5 << 1;
    QTest::newRow("between 75 and 100") << 90 << 100 << 75;
    QTest::newRow("on 100") << 100 << 125 << 75;
    QTest::newRow("between 125 and 150") << 130 << 150 << 125;
    QTest::newRow("on 600") << 600 << 800 << 400;
    QTest::newRow("maximum") << 800 << 800 << 600;
}

void TestPdfZoom::StepsAboveAndBelow() {
    QFETCH(int, zoom);
    QFETCH(int, above);
    QFETCH(int, below);
    QCOMPARE(ZoomStepAbove(zoom), above);
    QCOMPARE(ZoomStepBelow(zoom), below);
}

void TestPdfZoom::Layouts_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<int>("shown");
    // Scroll bars 15 px; A4 at 96 dpi is 793.7 x 1122.5 px.
    const QSizeF a4(793.7, 1122.5);
    const QSizeF landscape = a4.transposed();
    QTest::newRow("fit page, tall page: full height, centred")
        << int(pztFitPage) << 0 << a4 << QSize(800, 600) << QRect(188, 0, 424, 600) << 53;
    QTest::newRow("fit page, wide page: full width, at the top")
        << int(pztFitPage) << 0 << landscape << QSize(800, 600) << QRect(0, 0, 800, 566) << 71;
    QTest::newRow("fit width: box width minus the scroll bar")
        << int(pztFitWidth) << 0 << a4 << QSize(800, 600) << QRect(0, 0, 785, 1110) << 99;
    QTest::newRow("fit width, short page stays at the top")
        << int(pztFitWidth) << 0 << QSizeF(400, 100) << QSize(800, 600) << QRect(0, 0, 785, 196) << 196;
    QTest::newRow("actual size, taller than the box: centred across the narrowed width")
        << int(pztActualSize) << 0 << a4 << QSize(1000, 600) << QRect(96, 0, 794, 1122) << 100;
    QTest::newRow("custom 50 %: centred both ways")
        << int(pztCustom) << 50 << a4 << QSize(800, 600) << QRect(202, 20, 397, 561) << 50;
    QTest::newRow("custom 200 %: larger than the box")
        << int(pztCustom) << 200 << a4 << QSize(800, 600) << QRect(0, 0, 1587, 2245) << 200;
}

void TestPdfZoom::Layouts() {
    QFETCH(int, type);
    QFETCH(int, zoom);
    QFETCH(QSizeF, page);
    QFETCH(QSize, box);
    QFETCH(QRect, bounds);
    QFETCH(int, shown);
    TPdfLayoutInput input;
    input.ZoomType = TPdfZoomType(type);
    input.Zoom = zoom;
    input.PagePixels = page;
    input.Box = box;
    // Fit-page inputs get no vertical scroll bar width; the other modes get 15 px.
    input.VScrollBarWidth = type == pztFitPage ? 0 : 15;
    input.HScrollBarHeight = 15;
    const TPdfLayout layout = LayoutPage(input);
    QCOMPARE(layout.Bounds, bounds);
    QCOMPARE(layout.Zoom, shown);
    // Only the two fit modes are expected to ask for the scroll position to be reset.
    QCOMPARE(layout.ResetScroll, type == pztFitPage || type == pztFitWidth);
}

void TestPdfZoom::FitModesSnapOnlyWithFivePointsToSpare() {
    TPdfLayoutInput input;
    input.PagePixels = QSizeF(793.7, 1122.5);
    input.Box = QSize(800, 600);
    input.VScrollBarWidth = 15;
    // Fit width is 98.9 %: between the steps 75 and 125 it is a stop, with a low step of 95 or a high one of 103 it is
    // not.
    QVERIFY(ZoomTypeFits(input, pztFitWidth, 75, 125));
    QVERIFY(!ZoomTypeFits(input, pztFitWidth, 95, 125));
    QVERIFY(!ZoomTypeFits(input, pztFitWidth, 75, 103));
    // The five-point margin applies to actual size too. 100 is no stop when the high step is 100
    // itself, but it is one below 125.
    QVERIFY(!ZoomTypeFits(input, pztActualSize, 75, 100));
    QVERIFY(ZoomTypeFits(input, pztActualSize, 75, 125));
}

void TestPdfZoom::DegeneratePagesGiveNoZeroSizesAndNoDivisionByZero() {
    TPdfLayoutInput input;
    input.Box = QSize(800, 600);
    input.VScrollBarWidth = 15;
    // A tiny, an empty and a huge page, each laid out in every mode at zoom 1, must still give
    // bounds from 1 to 19200 px per side.
    for (const QSizeF& page : {QSizeF(1.33, 1.33), QSizeF(0, 0), QSizeF(19200, 19200)}) {
        input.PagePixels = page;
        for (int type : {pztActualSize, pztFitPage, pztFitWidth, pztCustom}) {
            input.ZoomType = TPdfZoomType(type);
            input.Zoom = 1;
            const TPdfLayout layout = LayoutPage(input);
            QVERIFY2(layout.Bounds.width() >= 1 && layout.Bounds.height() >= 1, qPrintable(QString::number(type)));
            QVERIFY(layout.Bounds.width() <= 19200 && layout.Bounds.height() <= 19200);
        }
    }
    input.ZoomType = pztCustom;
    input.Zoom = 0;
    input.PagePixels = QSizeF(100, 100);
    // A custom zoom of 0 breaks a precondition, and 7 is not one of the four zoom types used here.
    // Each case is expected to throw its own exception type.
    QVERIFY_THROWS_EXCEPTION(EAssertionFailed, LayoutPage(input));
    input.ZoomType = TPdfZoomType(7);
    QVERIFY_THROWS_EXCEPTION(EPdfViewer, LayoutPage(input));
}

// No widget application is created, because the layout functions need no widgets.
QTEST_GUILESS_MAIN(TestPdfZoom)
#include "test_uPdfZoom.moc"
