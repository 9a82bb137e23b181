// Benchmark of the PDF view control on the offscreen platform (scripted, not part of ctest):
//  1. page turn at fit width in a 1600 x 1000 box, from Next to the new page painted, against the engine
//     rendering the same page at the same pixel size alone (target ratio <= 1.25);
//  2. panning a text page at 400 %: frame times (targets: median <= 8 ms, 95th percentile <= 16 ms);
//  3. peak memory while panning at 800 %, above the baseline before zooming (target < 150 MiB);
//  4. LoadAnnListView(-1) on 500 pages with 1,000 notes (target < 500 ms).
// Run: QT_QPA_PLATFORM=offscreen bench_viewer [turn|pan|list]
#include "uTestPdf.h"
#include "uBenchTimes.h"
#include "uPdfViewCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Resident set size now and its peak, in KiB (Linux /proc).
qint64 StatusKiB(const char* aField) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(aField))
            return line.mid(qstrlen(aField)).trimmed().split(' ').first().toLongLong();
    return -1;
}

void ResetPeakMemory() {
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

// Handles events for aMs milliseconds, sleeping while there are none (no busy loop that would take
// the processor from the render thread).
void WaitEvents(int aMs) {
    QEventLoop loop;
    QTimer::singleShot(aMs, &loop, &QEventLoop::quit);
    loop.exec();
}

QByteArray TextDocument(int aPages, int aLines) {
    QList<TTestPage> pages;
    for (int i = 0; i < aPages; ++i)
        pages << MakeTextPage(i + 1, aLines);
    return MakeTestPdf(pages);
}

struct TBench {
    explicit TBench(QSize aBox) {
        auto* layout = new QHBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 0);
        Host = new QWidget;
        Host->setFixedSize(aBox);
        layout->addWidget(Host);
        List = new QListWidget;
        List->setFixedWidth(200);
        layout->addWidget(List);
        Ctrl = new TPdfViewCtrl(&Window, nullptr, List, Host);
        Window.show();
        if (!QTest::qWaitForWindowExposed(&Window))
            std::printf("window not exposed\n");
    }
    bool WaitRendered(int aTimeoutMs = 60000) {
        return QTest::qWaitFor([&] { return Ctrl->PdfView()->VisibleTilesReady(); }, aTimeoutMs);
    }
    void WaitIdle() {
        if (!QTest::qWaitFor([&] { return !Ctrl->PdfView()->TilesPending(); }, 60000))
            std::printf("render thread still busy after a minute\n");
    }
    QWidget Window;
    QWidget* Host;
    QListWidget* List;
    TPdfViewCtrl* Ctrl;
};

void PageTurn() {
    const int pages = 40;
    const QByteArray bytes = TextDocument(pages, 60);
    TBench bench(QSize(1600, 1000));
    bench.Ctrl->LoadFromBytes(bytes);
    bench.WaitRendered();
    TPdfView* view = bench.Ctrl->PdfView();
    const QSize size = view->size() * view->devicePixelRatioF();

    // The reference: the engine alone, same pages, same pixel size, in this run, each page right after
    // the control turned to it (so both see the same load of the machine). Both start with the render
    // thread idle (the ring of tiles around the previous page done), so neither shares the processor
    // with it.
    TFPdf pdf;
    pdf.SetBytes(bytes);
    pdf.SetActive(true);
    QList<double> turns;
    QList<double> renders;
    bool painted = false;
    QObject::connect(view, &TPdfView::PageRendered, [&] { painted = true; });
    for (int page = 1; page < pages; ++page) {
        bench.WaitIdle();
        painted = false;
        QElapsedTimer timer;
        timer.start();
        bench.Ctrl->Next();
        while (!(painted && view->VisibleTilesReady()))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        turns << timer.nsecsElapsed() / 1e6;
        bench.WaitIdle();
        timer.restart();
        const QImage image = pdf.RenderPage(page, TFPdfRenderGeometry{0, 0, size.width(), size.height(), rot0},
                                            TFPdfRenderOptions(reAnnotations | reLcdText));
        renders << timer.nsecsElapsed() / 1e6;
        Q_UNUSED(image);
    }
    const double turn = Median(turns);
    const double render = Median(renders);
    std::printf("page turn, fit width, 1600 x 1000 box, page %d x %d px:\n", size.width(), size.height());
    std::printf("  control: median %.2f ms (%.1f pages/s), slowest %.2f ms\n", turn, 1000 / turn,
                Percentile(turns, 1.0));
    std::printf("  engine alone (reference): median %.2f ms (%.1f pages/s, %.1f Mpx/s)\n", render, 1000 / render,
                size.width() * double(size.height()) / render / 1000);
    std::printf("  ratio %.2f (target <= 1.25)\n\n", turn / render);
}

void Panning() {
    TBench bench(QSize(1600, 1000));
    bench.Ctrl->LoadFromBytes(TextDocument(2, 60));
    bench.WaitRendered();
    TPdfView* view = bench.Ctrl->PdfView();
    QScrollBar* vertical = bench.Ctrl->ScrollView()->verticalScrollBar();
    QScrollBar* horizontal = bench.Ctrl->ScrollView()->horizontalScrollBar();

    const qint64 baseline = StatusKiB("VmRSS:");
    for (int zoom : {400, 800}) {
        bench.Ctrl->SetZoom(zoom);
        horizontal->setValue(horizontal->maximum() / 4);
        vertical->setValue(0);
        bench.WaitRendered();
        if (zoom == 800)
            ResetPeakMemory();
        // A mouse drag upwards, 8 px per frame at about 60 frames per second; each frame is the move
        // plus its repaint and whatever tile results arrived.
        QList<double> frames;
        QPoint at(800, 900);
        auto send = [&](QEvent::Type aType, Qt::MouseButton aButton, Qt::MouseButtons aButtons) {
            QMouseEvent event(aType, QPointF(at), QPointF(view->mapToGlobal(at)), aButton, aButtons, Qt::NoModifier);
            QApplication::sendEvent(view, &event);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        QElapsedTimer pace;
        pace.start();
        for (int frame = 0; frame < 600 && vertical->value() < vertical->maximum(); ++frame) {
            at.ry() -= 8;
            QElapsedTimer timer;
            timer.start();
            send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
            bench.Ctrl->ScrollView()->viewport()->repaint();
            QCoreApplication::processEvents();
            frames << timer.nsecsElapsed() / 1e6;
            if (const qint64 rest = qint64(frame + 1) * 16 - pace.elapsed(); rest > 0)
                WaitEvents(int(rest));
        }
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
        std::printf("panning at %d %% (%lld frames, view %d x %d px):\n", zoom, qlonglong(frames.size()), view->width(),
                    view->height());
        std::printf("  frame time median %.2f ms (target <= 8), 95th percentile %.2f ms (target <= 16), max %.2f ms\n",
                    Median(frames), Percentile(frames, 0.95), Percentile(frames, 1.0));
        if (zoom == 800) {
            const qint64 peak = StatusKiB("VmHWM:");
            std::printf(
                "  peak memory %.1f MiB above the baseline at fit width (target < 150 MiB); tile cache %.1f MiB\n",
                (peak - baseline) / 1024.0, view->Tiles().Bytes() / 1048576.0);
        }
        std::printf("\n");
    }
}

void AnnotationList() {
    // 500 pages, two notes on every page.
    QList<TTestPage> pages;
    for (int i = 0; i < 500; ++i) {
        TTestPage page = MakeTextPage(i + 1, 10);
        page.AnnotsValue = "[ << /Type /Annot /Subtype /Text /Rect [100 700 120 720] /Contents (Notiz " +
                           QByteArray::number(i) +
                           ") >> << /Type /Annot /Subtype /Highlight /Rect [72 600 300 612] "
                           "/QuadPoints [72 612 300 612 72 600 300 600] >> ]";
        pages << page;
    }
    const QByteArray bytes = MakeTestPdf(pages);
    TBench bench(QSize(1600, 1000));
    bench.Ctrl->LoadFromBytes(bytes);
    QList<double> times;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        bench.Ctrl->LoadAnnListView(-1);
        times << timer.nsecsElapsed() / 1e6;
    }
    std::printf("LoadAnnListView(-1), 500 pages, %d notes, %d lines: median %.1f ms, min %.1f ms (target < 500 ms)\n",
                bench.Ctrl->AnnotationCount(), bench.List->count(), Median(times),
                *std::min_element(times.begin(), times.end()));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // An argument picks one part ("turn", "pan", "list"), e.g. for a profiler; none runs all.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == QLatin1String("turn"))
        PageTurn();
    if (only.isEmpty() || only == QLatin1String("pan"))
        Panning();
    if (only.isEmpty() || only == QLatin1String("list"))
        AnnotationList();
    return 0;
}
