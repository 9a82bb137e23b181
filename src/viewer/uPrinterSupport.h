#pragma once
// Printing: the order of the pages a print job sends (range, copies, collation), PDF pages rendered by the
// engine onto a printer, and other files handed to the system's print command (lp) for a chosen printer.
// The user's default printer is never changed.
// Thread: user-interface thread. Errors: EPrintError with a German message; engine errors pass through.

#include "uErrors.h"

#include <QList>
#include <QString>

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

    // Renders each page (1-based, in order) at the printer's full page size with the printing option
    // (annotations are not printed) and draws it centred, keeping its proportions. The printer's own copy
    // count is set to 1: copies are already in the order. The job is ended in every case.
    static void PrintPdfPages(const TFPdf& ADocument, QPrinter& APrinter, const QList<int>& APages,
                              const QString& ATitle);

    // Hands a file to the print command for the printer (empty: the default printer); waits at most 15 s
    // (a longer wait is not reported). "Fehler beim Drucken: %d (%s), Datei: %s" when it cannot be started
    // or refuses the job.
    static void PrintFile(const QString& AFileName, const QString& APrinterName);
};
