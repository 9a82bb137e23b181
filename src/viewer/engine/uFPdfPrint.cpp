// Annotations turned into page content for a print job: the print system then prints what the engine shows
// in print mode, whatever its own renderer would make of annotations.
#include "uFPdf.h"
#include "uFPdfMuPdf.h"

namespace {

// The normal appearance the annotation shows (its state's, for appearances by state), or null.
pdf_obj* NormalAppearance(fz_context* aCtx, pdf_obj* aAnnot)
{
    pdf_obj* normal = pdf_dict_getp(aCtx, aAnnot, "AP/N");
    if (!pdf_is_stream(aCtx, normal))
        normal = pdf_dict_get(aCtx, normal, pdf_dict_get(aCtx, aAnnot, PDF_NAME(AS)));
    return pdf_is_stream(aCtx, normal) ? normal : nullptr;
}

// A content stream of the document holding aText.
pdf_obj* AddContentStream(fz_context* aCtx, pdf_document* aDoc, fz_buffer* aText)
{
    return pdf_add_stream(aCtx, aDoc, aText, nullptr, 0);
}

} // namespace

void TFPdf::FlattenAnnotationsForPrinting()
{
    std::lock_guard lock(FEngine->Mutex);
    FEngine->RequireOpen();
    fz_context* ctx = FEngine->Ctx;
    pdf_document* doc = FEngine->Doc;
    FEngine->DropPage(); // the page's annotation list changes under it
    for (int index = 0; index < FEngine->PageCount; ++index) {
        TFzBuffer head(ctx);
        TFzBuffer tail(ctx);
        TPdfObj contents(ctx);
        TFzPage loaded(ctx);
        FzCall(ctx, QStringLiteral("%1 kann nicht für den Druck vorbereitet werden").arg(FPdfPageText(index)), [&] {
            pdf_obj* pageObj = pdf_lookup_page_obj(ctx, doc, index);
            if (pdf_array_len(ctx, pdf_dict_get(ctx, pageObj, PDF_NAME(Annots))) == 0)
                return; // most pages: nothing to load
            pdf_flatten_inheritable_page_items(ctx, pageObj); // resources of this page alone from here on
            pdf_obj* resources = pdf_dict_get(ctx, pageObj, PDF_NAME(Resources));
            if (!resources)
                resources = pdf_dict_put_dict(ctx, pageObj, PDF_NAME(Resources), 1);
            pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
            if (!xobjects)
                xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 4);
            loaded.P = &pdf_load_page(ctx, doc, index)->super;
            tail.P = fz_new_buffer(ctx, 256);
            fz_append_string(ctx, tail.P, "Q\n");
            int drawn = 0;
            for (pdf_annot* annot = pdf_first_annot(ctx, reinterpret_cast<pdf_page*>(loaded.P)); annot;
                 annot = pdf_next_annot(ctx, annot)) {
                pdf_update_annot(ctx, annot); // an appearance for an annotation without one
                const int flags = pdf_annot_flags(ctx, annot);
                if ((flags & (PDF_ANNOT_IS_HIDDEN | PDF_ANNOT_IS_INVISIBLE)) || !(flags & PDF_ANNOT_IS_PRINT))
                    continue;
                pdf_obj* appearance = NormalAppearance(ctx, pdf_annot_obj(ctx, annot));
                if (!appearance)
                    continue;
                char name[32];
                fz_snprintf(name, sizeof name, "TavolindPrint%d", drawn++);
                pdf_dict_puts(ctx, xobjects, name, appearance);
                const fz_matrix m = pdf_annot_transform(ctx, annot);
                fz_append_printf(ctx, tail.P, "q %g %g %g %g %g %g cm /%s Do Q\n", m.a, m.b, m.c, m.d, m.e, m.f,
                                 name);
            }
            // The page's own content runs inside q ... Q, so that a state it leaves behind does not move the
            // annotations drawn after it.
            head.P = fz_new_buffer(ctx, 4);
            fz_append_string(ctx, head.P, "q\n");
            contents.P = pdf_new_array(ctx, doc, 4);
            pdf_array_push_drop(ctx, contents.P, AddContentStream(ctx, doc, head.P));
            pdf_obj* old = pdf_dict_get(ctx, pageObj, PDF_NAME(Contents));
            if (pdf_is_array(ctx, old)) {
                for (int i = 0; i < pdf_array_len(ctx, old); ++i)
                    pdf_array_push(ctx, contents.P, pdf_array_get(ctx, old, i));
            } else if (old) {
                pdf_array_push(ctx, contents.P, old);
            }
            pdf_array_push_drop(ctx, contents.P, AddContentStream(ctx, doc, tail.P));
            pdf_dict_put(ctx, pageObj, PDF_NAME(Contents), contents.P);
            pdf_dict_del(ctx, pageObj, PDF_NAME(Annots));
        });
    }
    // Form fields drawn into the pages are no longer fields.
    FzCall(ctx, QStringLiteral("Das PDF-Dokument kann nicht für den Druck vorbereitet werden"), [&] {
        pdf_dict_del(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(AcroForm));
    });
}
