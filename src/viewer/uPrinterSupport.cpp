// Printing of PDF documents and other files through lp, and of PDF pages as pictures through Qt's printer.
#include "uPrinterSupport.h"

#include "uFPdf.h"
#include "uSupport.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <QProcess>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

QList<int> TPrinterSupport::PageOrder(int AFromPage, int AToPage, int ACopies, bool ACollate) {
    QList<int> pages;
    if (AFromPage > AToPage || ACopies < 1)
        return pages;
    if (ACollate) {
        for (int c = 0; c < ACopies; ++c)
            for (int p = AFromPage; p <= AToPage; ++p)
                pages << p;
    } else {
        for (int p = AFromPage; p <= AToPage; ++p)
            for (int c = 0; c < ACopies; ++c)
                pages << p;
    }
    return pages;
}

QList<int> TPrinterSupport::PageOrder(const TPrintChoice& AChoice, int APageCount) {
    const int from = AChoice.PageRange ? std::max(1, AChoice.FromPage) : 1;
    const int to = AChoice.PageRange ? std::min(APageCount, AChoice.ToPage) : APageCount;
    return PageOrder(from, to, AChoice.Copies, AChoice.Collate);
}

QStringList TPrinterSupport::PdfJobArguments(const TPrintChoice& AChoice, int APageCount, const QString& ATitle) {
    QStringList arguments;
    if (!AChoice.PrinterName.isEmpty())
        arguments << QStringLiteral("-d") << AChoice.PrinterName;
    arguments << QStringLiteral("-t") << ATitle << QStringLiteral("-n") << QString::number(std::max(1, AChoice.Copies))
              << QStringLiteral("-o")
              << (AChoice.Collate ? QStringLiteral("collate=true") : QStringLiteral("collate=false"));
    if (AChoice.PageRange) {
        const int from = std::max(1, AChoice.FromPage);
        const int to = std::min(APageCount, AChoice.ToPage);
        arguments << QStringLiteral("-P") << QStringLiteral("%1-%2").arg(from).arg(to);
    }
    return arguments;
}

bool TPrinterSupport::SendPdf(const QByteArray& APdf, const QStringList& AArguments) {
    auto* lp = new QProcess;
    lp->setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef F_SETPIPE_SZ
    // A job of many megabytes passes a 64 KiB pipe in hundreds of hand-overs between this process and lp;
    // a larger pipe (up to the system's limit; the default where refused) takes a few.
    lp->setChildProcessModifier([] { ::fcntl(STDIN_FILENO, F_SETPIPE_SZ, 1 << 20); });
#endif
    lp->start(QStringLiteral("lp"), AArguments); // no file: the job is read from standard input
    if (!lp->waitForStarted()) {
        delete lp;
        return false;
    }
    lp->write(APdf);
    lp->closeWriteChannel();
    if (!lp->waitForFinished(15000)) {
        // Still taking the job: it is not cut off (freeing the process would end it).
        lp->setParent(QCoreApplication::instance());
        QObject::connect(lp, &QProcess::finished, lp, &QObject::deleteLater);
        return true;
    }
    const bool taken = lp->exitStatus() == QProcess::NormalExit && lp->exitCode() == 0;
    delete lp;
    return taken;
}

void TPrinterSupport::PrintPdfPages(const TFPdf& ADocument, QPrinter& APrinter, const QList<int>& APages,
                                    const QString& ATitle) {
    APrinter.setDocName(ATitle);
    APrinter.setCopyCount(1); // else CUPS multiplies the copies already in the page order
    APrinter.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&APrinter))
        throw EPrintError(
            QStringLiteral("Der Drucker \"%1\" kann nicht verwendet werden.").arg(APrinter.printerName()));
    // The job ends in every case (QPainter::end sends or discards it).
    struct TEnd {
        QPainter& P;
        ~TEnd() { P.end(); }
    } end{painter};
    const QRect paper = APrinter.pageLayout().fullRectPixels(APrinter.resolution());
    for (int i = 0; i < APages.size(); ++i) {
        const int index = APages[i] - 1;
        if (i > 0 && !APrinter.newPage())
            throw EPrintError(QStringLiteral("Der Druckauftrag \"%1\" wurde abgebrochen.").arg(ATitle));
        // The page keeps its proportions, centred on the paper.
        const double w = ADocument.PageWidth(index);
        const double h = ADocument.PageHeight(index);
        const double scale = std::min(paper.width() / w, paper.height() / h);
        TFPdfRenderGeometry geometry;
        geometry.Width = std::max(1, int(w * scale));
        geometry.Height = std::max(1, int(h * scale));
        const QImage image = ADocument.RenderPage(index, geometry, TFPdfRenderOptions(rePrinting));
        const QPoint origin((paper.width() - geometry.Width) / 2, (paper.height() - geometry.Height) / 2);
        painter.drawImage(origin, image);
    }
}

void TPrinterSupport::PrintFile(const QString& AFileName, const QString& APrinterName) {
    int code = 0;
    bool started = false;
    try {
        started = ExecuteFileAndWait(AFileName, QStringLiteral("print"), APrinterName, code, 15000);
    } catch (const EExecuteFileWAIT_TIMEOUT&) {
        return; // the spooler may be slow; the job is usually taken anyway
    }
    const auto fail = [&](const QString& AReason) {
        throw EPrintError(QStringLiteral("Fehler beim Drucken: %1 (%2), Datei: %3").arg(code).arg(AReason, AFileName));
    };
    if (!started)
        fail(QString::fromLocal8Bit(std::strerror(code)));
    // lp refuses a job (unknown printer, unreadable file) with a non-zero exit code.
    if (code != 0)
        fail(QStringLiteral("Der Druckauftrag wurde nicht angenommen"));
}
