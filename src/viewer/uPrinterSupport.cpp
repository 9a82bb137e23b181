// Printing of PDF pages through Qt's printer (CUPS) and of other files through lp.
#include "uPrinterSupport.h"

#include "uFPdf.h"
#include "uSupport.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cstring>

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

void TPrinterSupport::PrintPdfPages(const TFPdf& ADocument, QPrinter& APrinter, const QList<int>& APages,
                                    const QString& ATitle) {
    APrinter.setDocName(ATitle);
    APrinter.setCopyCount(1); // else CUPS multiplies the copies already in the page order
    APrinter.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&APrinter))
        throw EPrintError(QStringLiteral("Der Drucker \"%1\" kann nicht verwendet werden.").arg(APrinter.printerName()));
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
