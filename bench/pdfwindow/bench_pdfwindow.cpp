// Benchmark of the document side of the meeting view on the offscreen platform (scripted, not in ctest):
//  1. opening a stored 20 MB, 300-page version to its first page painted, against decrypting it into
//     memory plus the engine's open and first-page render alone (target ratio <= 1.2);
//  2. leaving an annotated 20 MB document (engine save, encryption, version record), against the
//     engine's save plus the file encryption alone (target ratio <= 1.2);
//  3. printing 50 pages at 300 dpi to a PDF file, in ms per page, against the engine rendering them alone;
//  4. opening a 300-page document from a search hit to the page of the hit painted with the hit
//     highlighted (early, middle and late page), against the engine's open and render of that page alone
//     (target <= 150 ms and ratio <= 2).
// Run: QT_QPA_PLATFORM=offscreen bench_pdfwindow [open|leave|print|hit|hit-known]
#include "uTestPdf.h"
#include "uBaseSystem.h"
#include "uBenchMemory.h"
#include "uBenchTimes.h"
#include "uEncryptionSupport.h"
#include "uFileViewer.h"
#include "uLoggedInCore.h"
#include "uProcessUntil.h"
#include "uPdfVersionWorkflow.h"
#include "uPdfView.h"
#include "uPrinterSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int Rounds = 9;

double Ms(const QElapsedTimer& aTimer) { return aTimer.nsecsElapsed() / 1e6; }

// The machine's load (1, 5, 15 minutes): other work on the 2 cores slows the window and the reference alike.
QString LoadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QStringLiteral("?");
}

// CPU time of the whole process (all threads) in ms: on a shared machine the work done, whatever the wait.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// 300 text pages and an attached file of random bytes that brings the document to about 20 MB.
QByteArray LargeDocument(const QTemporaryDir& aDir) {
    QList<TTestPage> pages;
    for (int i = 1; i <= 300; ++i)
        pages << MakeTextPage(i, 40);
    const QString plain = aDir.filePath(QStringLiteral("plain.pdf"));
    const QString padding = aDir.filePath(QStringLiteral("anlage.bin"));
    const QString large = aDir.filePath(QStringLiteral("large.pdf"));
    QFile f(plain);
    f.open(QIODevice::WriteOnly);
    f.write(MakeTestPdf(pages));
    f.close();
    QByteArray noise(qsizetype(19) * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator rng(42);
    rng.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    QFile p(padding);
    p.open(QIODevice::WriteOnly);
    p.write(noise);
    p.close();
    if (RunTool(QStringLiteral("qpdf"),
                {plain, QStringLiteral("--add-attachment"), padding, QStringLiteral("--"), large}) != 0)
        qFatal("qpdf could not attach the padding");
    QFile l(large);
    l.open(QIODevice::ReadOnly);
    return l.readAll();
}

struct TSetup {
    QTemporaryDir Dir;
    std::unique_ptr<TLoggedInCore> Harness;
    TBaseSystem* Core = nullptr;
    TUserDocument Doc;
    QByteArray Bytes;
};

void SetUp(TSetup& s) {
    s.Harness =
        std::make_unique<TLoggedInCore>(TLoggedInCoreOptions().Password(QStringLiteral("Bench-Passwort-2025!")));
    s.Core = &s.Harness->Core();
    s.Bytes = LargeDocument(s.Dir);
    const QString file = s.Dir.filePath(QStringLiteral("Haushalt.pdf"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(s.Bytes);
    f.close();
    s.Doc = s.Core->SaveNewUserDocument(file);
    QFile::remove(file);
    std::printf("document: %d pages, %.1f MB\n\n", 300, s.Bytes.size() / 1048576.0);
}

void Open(TSetup& s) {
    TFileViewer viewer(*s.Core);
    viewer.resize(1200, 900);
    viewer.show();
    if (!QTest::qWaitForWindowExposed(&viewer))
        std::printf("window not exposed\n");
    TPDFVersion version = s.Core->GetLastPDFVersion(s.Doc.FID, TObjectType::otUserDocument);
    QList<double> opens;
    QList<double> references;
    QSize size;
    for (int round = 0; round < Rounds; ++round) {
        viewer.CloseFile(true);
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        viewer.LoadFile(version, QStringLiteral("Haushalt"));
        TPdfView* view = viewer.PdfCtrl()->PdfView();
        // Sleeping between events as the program's loop does (a busy wait took one of the two cores).
        if (!ProcessUntil([&] { return view->VisibleTilesReady(); }))
            std::printf("page not painted\n");
        opens << Ms(timer);
        size = view->size() * view->devicePixelRatioF();

        // Reference: decryption into memory, the engine's open and its render of the same page size.
        QElapsedTimer ref;
        ref.start();
        const TStoredFileContent content = s.Core->ReadInternalFile(version.FInternalFilename);
        TFPdf pdf;
        pdf.SetBytes(content.Content);
        pdf.SetActive(true);
        const QImage image = pdf.RenderPage(0, TFPdfRenderGeometry{0, 0, size.width(), size.height(), rot0},
                                            TFPdfRenderOptions(reAnnotations | reLcdText));
        references << Ms(ref);
        Q_UNUSED(image);
    }
    const double open = Median(opens);
    const double reference = Median(references);
    std::printf("open a stored 20 MB version to its first page painted (page view %d x %d px):\n", size.width(),
                size.height());
    std::printf("  file viewer: median %.1f ms\n", open);
    std::printf("  decryption + engine open + render (reference): median %.1f ms (%.0f MB/s decrypted)\n", reference,
                s.Bytes.size() / 1048576.0 / reference * 1000);
    std::printf("  ratio %.2f (target <= 1.2)\n\n", open / reference);
}

// A viewer good enough for the workflow without a window around it.
void Leave(TSetup& s) {
    TFileViewer viewer(*s.Core);
    viewer.resize(1200, 900);
    viewer.show();
    TPdfVersionWorkflow flow(*s.Core, viewer, {});
    TCipherData cipher(1048576);
    cipher.NewGlobalHeader(QStringLiteral("Referenz"));
    QList<double> leaves;
    QList<double> references;
    for (int round = 0; round < Rounds; ++round) {
        flow.LoadLastPDFVersion(s.Doc.FID, TObjectType::otUserDocument, QStringLiteral("Haushalt"));
        viewer.PdfCtrl()->SetPageIndex(round % 300);
        viewer.PdfCtrl()->AddAnnSubType(anText, TFPdfRect{100, 700, 200, 600}, QStringLiteral("Notiz %1").arg(round),
                                        QString());
        QElapsedTimer timer;
        timer.start();
        flow.SavePDFVersion();
        leaves << Ms(timer);

        // Reference: the engine's save of the same document and the encryption of its bytes into a file.
        QElapsedTimer ref;
        ref.start();
        const QByteArray bytes = viewer.PdfCtrl()->PdfDocument()->SaveToBytes();
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        cipher.EncryptStreamToFile(QStringLiteral("ref"), buffer, s.Dir.filePath(QStringLiteral("ref.enc")));
        references << Ms(ref);
        flow.ClearFileView(false);
    }
    const double leave = Median(leaves);
    const double reference = Median(references);
    std::printf("leave an annotated 20 MB document (save, encryption, version record):\n");
    std::printf("  version workflow: median %.1f ms\n", leave);
    std::printf("  engine save + file encryption (reference): median %.1f ms\n", reference);
    std::printf("  ratio %.2f (target <= 1.2)\n\n", leave / reference);
}

// The print job of 50 pages as PDF: annotations flattened, the document saved and handed to the print
// command (a stand-in lp on PATH that reads the job and throws it away), against the engine's save of the
// same document; per printed page. Then the picture path (only for a printer that refuses PDF) at 300 dpi
// to a PDF file, against the engine's render alone.
void Print(TSetup& s) {
    QList<int> pages;
    for (int p = 1; p <= 50; ++p)
        pages << p;
    const QString bin = s.Dir.filePath(QStringLiteral("lpbin"));
    QDir().mkpath(bin);
    QFile lp(bin + QStringLiteral("/lp"));
    lp.open(QIODevice::WriteOnly);
    lp.write("#!/bin/sh\nexec cat > /dev/null\n");
    lp.close();
    lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + oldPath);
    // The document as a council member prints it: a note on each printed page.
    QByteArray annotated;
    int pageCount = 0;
    {
        TFPdf pdf;
        pdf.SetBytes(s.Bytes);
        pdf.SetActive(true);
        pageCount = pdf.PageCount();
        for (int p : pages) {
            TFPdfAnnotation a;
            a.Subtype = anSquare;
            a.Flags = afPrint;
            a.HasColor = true;
            a.Color = 0xFFFF0000;
            a.Rectangle = TFPdfRect{100, 300, 250, 200};
            pdf.AddAnnotation(p - 1, a);
            pdf.UpdatePage(p - 1);
        }
        annotated = pdf.SaveToBytes();
    }
    TPrintChoice choice;
    choice.PageRange = true;
    choice.FromPage = 1;
    choice.ToPage = 50;
    QList<double> jobs, saves;
    const auto runJob = [&] {
        TFPdf pdf;
        pdf.SetBytes(annotated);
        pdf.SetActive(true);
        QElapsedTimer timer;
        timer.start();
        pdf.RemoveAnnotationsForPrinting();
        if (!TPrinterSupport::SendPdf(pdf.SaveToBytes(), TPrinterSupport::PdfJobArguments(choice, pdf.PageCount(),
                                                                                          QStringLiteral("Haushalt"))))
            std::printf("  the stand-in lp refused the job\n");
        jobs << Ms(timer);
    };
    const auto runReference = [&] {
        TFPdf pdf;
        pdf.SetBytes(annotated);
        pdf.SetActive(true);
        QElapsedTimer timer;
        timer.start();
        const QByteArray saved = pdf.SaveToBytes();
        saves << Ms(timer);
        Q_UNUSED(saved);
    };
    // Whichever runs second finds the memory the first one freed (a save after another one takes about half
    // the time): the two take turns at going first.
    for (int round = 0; round < 10; ++round) {
        if (round % 2 == 0) {
            runJob();
            runReference();
        } else {
            runReference();
            runJob();
        }
    }
    qputenv("PATH", oldPath);
    const double job = Median(jobs);
    const double save = Median(saves);
    std::printf("print 50 annotated pages of the 20 MB, %d-page document as PDF (flatten, save, hand to lp):\n",
                pageCount);
    std::printf("  print job: median %.1f ms = %.2f ms per printed page\n", job, job / pages.size());
    std::printf("  engine save of the same document (reference): median %.1f ms\n", save);
    std::printf("  ratio %.2f (target <= 2): %s\n\n", job / save, job / save <= 2 ? "met" : "MISSED");

    TFPdf pdf;
    pdf.SetBytes(s.Bytes);
    pdf.SetActive(true);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(s.Dir.filePath(QStringLiteral("druck.pdf")));
    printer.setResolution(300);
    QElapsedTimer timer;
    timer.start();
    TPrinterSupport::PrintPdfPages(pdf, printer, pages, QStringLiteral("Haushalt"));
    const double print = Ms(timer) / pages.size();
    const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
    QElapsedTimer ref;
    ref.start();
    for (int p : pages) {
        const double scale = std::min(paper.width() / pdf.PageWidth(p - 1), paper.height() / pdf.PageHeight(p - 1));
        const QImage image = pdf.RenderPage(
            p - 1,
            TFPdfRenderGeometry{0, 0, int(pdf.PageWidth(p - 1) * scale), int(pdf.PageHeight(p - 1) * scale), rot0},
            TFPdfRenderOptions(rePrinting));
        Q_UNUSED(image);
    }
    const double reference = Ms(ref) / pages.size();
    std::printf("fallback for a printer without PDF: 50 pages at 300 dpi to a PDF file (%d x %d px per page):\n",
                paper.width(), paper.height());
    std::printf("  printing: %.1f ms per page\n", print);
    std::printf("  engine render alone (reference): %.1f ms per page\n", reference);
    std::printf("  ratio %.2f\n", print / reference);
}

} // namespace

// A search hit opened in the file viewer as the meeting view opens it (the stored version read, the words
// searched in the background, the first hit's page shown), timed until the page of the hit is painted
// with its highlight; against the engine's open of the same bytes and its render of that page at the same
// size. The word stands only on the hit page; the pages before it are read to find it.
// With aKnownOnly, only the hit whose page the result line names, in three times the rounds (for profiling).
void Hit(TSetup& s, bool aKnownOnly) {
    const int rounds = aKnownOnly ? 3 * Rounds : Rounds;
    TFileViewer viewer(*s.Core);
    viewer.resize(1200, 900);
    viewer.show();
    if (!QTest::qWaitForWindowExposed(&viewer))
        std::printf("window not exposed\n");
    std::printf("open a search hit in a 300-page document to its page painted and highlighted (median of %d; "
                "load average %s):\n",
                rounds, qPrintable(LoadAverage()));
    // Opened from a search result line, the page its snippet named is searched first; without one (a
    // meeting's or agenda item's line) the search reads from the first page on.
    for (const auto& [hitPage, knownPage] : {std::pair{3, false}, {150, false}, {298, false}, {298, true}}) {
        if (aKnownOnly && !knownPage)
            continue;
        QList<TTestPage> pages;
        for (int i = 1; i <= 300; ++i)
            pages << MakeTextPage(i, 40);
        pages[hitPage - 1].Lines.insert(20, QStringLiteral("Der Hebesatz der Grundsteuer steigt."));
        const QByteArray bytes = MakeTestPdf(pages);
        const QString file = s.Dir.filePath(QStringLiteral("Hebesatz.pdf"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        const TUserDocument doc = s.Core->SaveNewUserDocument(file);
        QFile::remove(file);
        const TPDFVersion version = s.Core->GetLastPDFVersion(doc.FID, TObjectType::otUserDocument);

        QList<double> opens;
        QList<double> loads, starts, paints, hits; // phases, ms from the start
        QList<double> references;
        QList<double> decryptions;
        QList<double> openCpu;
        QList<double> referenceCpu;
        QSize size;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer timer;
            const double cpu = ProcessCpuMs();
            timer.start();
            viewer.LoadFile(version, QStringLiteral("Hebesatz"));
            loads << Ms(timer);
            viewer.ShowSearchHits(QStringLiteral("grundsteuer"), true, knownPage ? hitPage : 0);
            starts << Ms(timer);
            TPdfView* view = viewer.PdfCtrl()->PdfView();
            // When the page was first painted (without its highlight, or with it) and when the hit was known.
            double painted = -1, highlighted = -1;
            const int hitIndex = hitPage - 1; // a structured binding is not captured by every compiler
            const bool done = ProcessUntil([&] {
                const bool onPage = viewer.PageIndex() == hitIndex;
                if (painted < 0 && onPage && view->VisibleTilesReady())
                    painted = Ms(timer);
                if (highlighted < 0 && onPage && !view->CurrentHighlightRects().isEmpty())
                    highlighted = Ms(timer);
                return painted >= 0 && highlighted >= 0;
            });
            if (!done)
                std::printf("hit not shown\n");
            paints << painted;
            hits << highlighted;
            opens << Ms(timer);
            openCpu << ProcessCpuMs() - cpu;
            size = view->size() * view->devicePixelRatioF();
            // The search goes on counting the later pages: stopped, so that it does not slow the reference.
            viewer.CloseFile(true);
            QTest::qWait(50);

            // Reference: the engine's open of the decrypted bytes and its render of that page.
            QElapsedTimer dec;
            dec.start();
            const TStoredFileContent content = s.Core->ReadInternalFile(version.FInternalFilename);
            decryptions << Ms(dec);
            QElapsedTimer ref;
            const double refCpu = ProcessCpuMs();
            ref.start();
            TFPdf pdf;
            pdf.SetBytes(content.Content);
            pdf.SetActive(true);
            const QImage image =
                pdf.RenderPage(hitPage - 1, TFPdfRenderGeometry{0, 0, size.width(), size.height(), rot0},
                               TFPdfRenderOptions(reAnnotations | reLcdText | reScreenFormat));
            references << Ms(ref);
            referenceCpu << ProcessCpuMs() - refCpu;
            Q_UNUSED(image);
        }
        const double open = Median(opens);
        const double reference = Median(references);
        std::printf("  hit on page %3d of 300%s (%.1f MB, page view %d x %d px): %.1f ms; engine open + render of "
                    "that page %.1f ms (decryption %.1f ms besides); ratio %.2f (targets <= 150 ms, <= 2); "
                    "CPU time of all threads %.1f ms against %.1f ms\n",
                    hitPage, knownPage ? ", its page known from the result line" : "", bytes.size() / 1048576.0,
                    size.width(), size.height(), open, reference, Median(decryptions), open / reference,
                    Median(openCpu), Median(referenceCpu));
        std::printf("    phases (median ms from the start): document loaded %.1f, search started %.1f, page painted "
                    "%.1f, hit highlighted %.1f\n",
                    Median(loads), Median(starts), Median(paints), Median(hits));
    }
    std::printf("\n");
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TouchMemory(3); // the first touch of fresh memory would be timed otherwise
    TSetup setup;
    SetUp(setup);
    // An argument picks one part ("open", "leave", "print", "hit"; "hit-known" for the hit on a named page
    // alone), e.g. for a profiler; none runs all.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == QLatin1String("open"))
        Open(setup);
    if (only.isEmpty() || only == QLatin1String("leave"))
        Leave(setup);
    if (only.isEmpty() || only == QLatin1String("print"))
        Print(setup);
    if (only.isEmpty() || only == QLatin1String("hit") || only == QLatin1String("hit-known"))
        Hit(setup, only == QLatin1String("hit-known"));
    return 0;
}
