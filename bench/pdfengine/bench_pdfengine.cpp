// Renders every page of a text-heavy document at 150 dpi into memory and compares the time per page
// with `mutool draw` rendering the same pages to PNM on /dev/null, and with a bare MuPDF loop on the
// same static archive we link (which tells the layer's own cost apart from how MuPDF was built); then
// times opening a 500-page document and rendering its first page for the screen. Prints the numbers
// and the ratio against mutool (target <= 1.15).
#include "uTestPdf.h"
#include "uFPdf.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

namespace {

constexpr int Dpi = 150;
constexpr int Rounds = 5; // interleaved; the best round of each counts (the machine is shared)

QString WriteDocument(const QTemporaryDir& aDir, const QString& aName, int aPages, int aLines) {
    QList<TTestPage> pages;
    for (int i = 0; i < aPages; ++i)
        pages << MakeTextPage(i + 1, aLines);
    QString path = aDir.filePath(aName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(MakeTestPdf(pages)) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

TFPdfRenderGeometry AtDpi(const TFPdf& aPdf, int aPage, int aDpi) {
    return TFPdfRenderGeometry{0, 0, int(std::lround(aPdf.PageWidth(aPage) * aDpi / 72)),
                               int(std::lround(aPdf.PageHeight(aPage) * aDpi / 72)), rot0};
}

// One round: milliseconds per page for the engine, the document opened before the clock starts.
double EngineMsPerPage(const QString& aFile, int& aPages) {
    TFPdf pdf;
    pdf.SetFileName(aFile);
    pdf.SetActive(true);
    aPages = pdf.PageCount();
    QElapsedTimer timer;
    timer.start();
    qint64 checksum = 0;
    for (int p = 0; p < aPages; ++p)
        checksum += pdf.RenderPage(p, AtDpi(pdf, p, Dpi), reAnnotations | reLcdText).sizeInBytes();
    if (checksum == 0)
        qFatal("nothing rendered");
    return timer.nsecsElapsed() / 1e6 / aPages;
}

// One round: mutool's own total drawing time per page (-s t), PNM output to /dev/null.
double MutoolMsPerPage(const QString& aFile, int aPages) {
    QProcess mutool;
    mutool.setProcessChannelMode(QProcess::MergedChannels); // the timings go to stderr
    mutool.start("mutool",
                 {"draw", "-q", "-s", "t", "-r", QString::number(Dpi), "-F", "pnm", "-o", "/dev/null", aFile});
    if (!mutool.waitForFinished(120000) || mutool.exitCode() != 0)
        qFatal("mutool draw failed");
    const QByteArray output = mutool.readAll();
    const QRegularExpressionMatch m = QRegularExpression("total (\\d+)ms").match(QString::fromUtf8(output));
    if (!m.hasMatch())
        qFatal("no timing from mutool: %s", output.constData());
    return m.captured(1).toDouble() / aPages;
}

// One round of the plainest MuPDF loop: load, white RGB pixmap, draw, drop. Errors abort the benchmark.
double BareMuPdfMsPerPage(const QString& aFile) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    pdf_document* doc = pdf_open_document(ctx, aFile.toUtf8().constData());
    const int pages = pdf_count_pages(ctx, doc);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < pages; ++i) {
        fz_page* page = fz_load_page(ctx, &doc->super, i);
        const fz_matrix ctm = fz_scale(Dpi / 72.0f, Dpi / 72.0f);
        fz_pixmap* pixmap = fz_new_pixmap_with_bbox(
            ctx, fz_device_rgb(ctx), fz_round_rect(fz_transform_rect(fz_bound_page(ctx, page), ctm)), nullptr, 0);
        fz_clear_pixmap_with_value(ctx, pixmap, 255);
        fz_device* device = fz_new_draw_device(ctx, fz_identity, pixmap);
        fz_run_page(ctx, page, device, ctm, nullptr);
        fz_close_device(ctx, device);
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
        fz_drop_page(ctx, page);
    }
    const double ms = timer.nsecsElapsed() / 1e6 / pages;
    pdf_drop_document(ctx, doc);
    fz_drop_context(ctx);
    return ms;
}

} // namespace

int main() {
    QTemporaryDir dir;
    const QString text = WriteDocument(dir, "text.pdf", 40, 60);
    int pages = 0;
    double engine = 1e9, mutool = 1e9, bare = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        engine = std::min(engine, EngineMsPerPage(text, pages));
        mutool = std::min(mutool, MutoolMsPerPage(text, pages));
        bare = std::min(bare, BareMuPdfMsPerPage(text));
    }
    std::printf(
        "render %d text pages at %d dpi: engine %.2f ms/page, mutool draw %.2f ms/page, ratio %.3f (target <= 1.15)\n",
        pages, Dpi, engine, mutool, engine / mutool);
    std::printf("  bare MuPDF loop on the linked archive %.2f ms/page, engine / bare %.3f\n", bare, engine / bare);

    const QString big = WriteDocument(dir, "big.pdf", 500, 40);
    double open = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        TFPdf pdf;
        pdf.SetFileName(big);
        pdf.SetActive(true);
        const QImage first = pdf.RenderPage(0, AtDpi(pdf, 0, 96), reAnnotations | reLcdText);
        open = std::min(open, timer.nsecsElapsed() / 1e6);
        if (first.isNull() || pdf.PageCount() != 500)
            qFatal("500-page document not shown");
    }
    std::printf("open a 500-page document and render its first page at 96 dpi: %.2f ms\n", open);
    return 0;
}
