// Feeds untrusted PDF files (documents from the server, files the user picks) through the PDF engine
// layer as the viewer uses them: open, page count, page 1 rendered at low resolution, its annotations and
// its text, and the document saved again.

#include "uTestPdf.h"
#include "uFPdf.h"
#include "uFuzzSupport.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Documents as the engine tests write them: text, a turned page, annotations of the kinds we make.
    TTestPage annotated = MakeTextPage(1, 20);
    annotated.AnnotsValue =
        "[ << /Type /Annot /Subtype /Text /Rect [100 100 120 120] /Contents (Notiz) /C [1 1 0] >> "
        "<< /Type /Annot /Subtype /Highlight /Rect [72 700 300 712] "
        "/QuadPoints [72 712 300 712 72 700 300 700] >> "
        "<< /Type /Annot /Subtype /Ink /Rect [50 50 200 200] /InkList [[60 60 100 150 190 190]] >> ]";
    TTestPage turned;
    turned.Width = 842;
    turned.Height = 595;
    turned.Rotate = 90;
    turned.Lines = {QStringLiteral("Haushalt 2024")};
    WriteFuzzSeed(QStringLiteral("annotated.pdf"), MakeTestPdf({annotated, turned}, QStringLiteral("Sitzung")));
    // The program's own PDFs (help and substitute documents) and the engine tests' documents are the
    // seeds; scripts/fuzz copies them in (TAVOLIND_FUZZ_PDF_SEEDS names the folders, ':'-separated).
    if (const char* folders = std::getenv("TAVOLIND_FUZZ_PDF_SEEDS")) {
        for (const QString& folder : QString::fromLocal8Bit(folders).split(u':', Qt::SkipEmptyParts)) {
            for (const QFileInfo& pdf : QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
                QFile file(pdf.filePath());
                if (file.size() < 1024 * 1024 && file.open(QIODevice::ReadOnly))
                    WriteFuzzSeed(pdf.fileName(), file.readAll());
            }
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    try {
        TFPdf pdf;
        pdf.SetBytes(FuzzBytes(aData, aSize));
        pdf.SetActive(true);
        if (pdf.PageCount() < 1)
            return 0;
        // A page at 10 dpi, at most 200 pixels a side: damaged sizes must not make huge images.
        const double width = pdf.PageWidth(0), height = pdf.PageHeight(0);
        TFPdfRenderGeometry geometry;
        geometry.Width = int(qBound(1.0, width * 10 / 72, 200.0));
        geometry.Height = int(qBound(1.0, height * 10 / 72, 200.0));
        pdf.RenderPage(0, geometry, TFPdfRenderOptions());
        pdf.Annotations(0);
        pdf.PageText(0);
        pdf.FindText(0, QStringLiteral("Haushalt"));
        pdf.Title();
        pdf.SaveToBytes();
    } catch (const EFPdfError&) {
        // Damaged documents are refused with an error; that is the expected outcome.
    }
    return 0;
}
