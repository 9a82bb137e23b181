#pragma once
// Printing: PDF documents handed to the system's print command (lp) as PDF with the range, copies and
// collation as its options; the order of the pages (range, copies, collation) and PDF pages rendered by the
// engine onto a printer for a printer that takes no PDF; other files handed to lp for a chosen printer.
// The user's default printer is never changed.
// Thread: user-interface thread. Errors: EPrintError with a German message; engine errors pass through.

#include "uErrors.h"

#include <QList>
#include <QString>
#include <QStringList>

class QPrinter;
class TFPdf;

class EPrintError : public Exception {
public:
    using Exception::Exception;
};

// What the print dialog returned (or a test chose).
struct TPrintChoice {
    QString PrinterName;
    bool PageRange = false; // the pages FromPage..ToPage, else all
    int FromPage = 1;       // 1-based
    int ToPage = 1;
    int Copies = 1;
    bool Collate = false;
};

class TPrinterSupport {
public:
    // 1-based pages in print order: collated, the range once per copy; uncollated, each page copies times.
    static QList<int> PageOrder(int AFromPage, int AToPage, int ACopies, bool ACollate);
    // The pages of the choice for a document of APageCount pages (range clamped to the document).
    static QList<int> PageOrder(const TPrintChoice& AChoice, int APageCount);

    // The print command's options for a PDF job of the choice on a document of APageCount pages: printer,
    // title, copies, collation and (with a range) the pages, clamped to the document.
    static QStringList PdfJobArguments(const TPrintChoice& AChoice, int APageCount, const QString& ATitle);
    // Sends APdf to the print command (lp) on its standard input, so no plain copy is written to disk. True
    // when the job was taken; false when lp refused it (a printer that takes no PDF) or could not be started,
    // so that the caller prints the pages as pictures instead. A job still being handed over after 15 s is
    // left to finish on its own (true).
    static bool SendPdf(const QByteArray& APdf, const QStringList& AArguments);

    // Renders each page (1-based, in order) at the printer's full page size with the printing option (page
    // content only, no annotations) and draws it centred, keeping its proportions. The printer's own copy
    // count is set to 1: copies are already in the order. The job is ended in every case.
    static void PrintPdfPages(const TFPdf& ADocument, QPrinter& APrinter, const QList<int>& APages,
                              const QString& ATitle);

    // Hands a file to the print command for the printer (empty: the default printer); waits at most 15 s
    // (a longer wait is not reported). "Fehler beim Drucken: %d (%s), Datei: %s" when it cannot be started
    // or refuses the job.
    static void PrintFile(const QString& AFileName, const QString& APrinterName);
};
