// A print job shows the page content alone: annotations (the reader's marks and notes) are not printed, as
// when the pages are rendered for printing.
#include "uFPdf.h"
#include "uFPdfMuPdf.h"

void TFPdf::RemoveAnnotationsForPrinting() {
    std::lock_guard lock(FEngine->Mutex);
    FEngine->RequireOpen();
    fz_context* ctx = FEngine->Ctx;
    pdf_document* doc = FEngine->Doc;
    FEngine->DropPage(); // the page's annotation list changes under it
    FzCall(ctx, QStringLiteral("Das PDF-Dokument kann nicht für den Druck vorbereitet werden"), [&] {
        for (int index = 0; index < FEngine->PageCount; ++index)
            pdf_dict_del(ctx, pdf_lookup_page_obj(ctx, doc, index), PDF_NAME(Annots));
        // Form fields are widget annotations: without them the form has nothing to show.
        pdf_dict_del(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(AcroForm));
    });
}
