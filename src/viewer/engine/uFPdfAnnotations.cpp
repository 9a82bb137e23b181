// Annotations of a page: read straight from the page's /Annots array (so every subtype reads alike,
// in PDF coordinates), created and changed through MuPDF so that appearance streams are generated.
#include "uFPdf.h"

#include "uFPdfMuPdf.h"

#include <cmath>
#include <iterator>

namespace {

// PDF subtype names by TFPdfAnnotSubtype ordinal (XFAWidget has no PDF name of its own).
const char* const SubtypeNames[] = {"",          "Text",    "Link",      "FreeText",  "Line",        "Square",
                                    "Circle",    "Polygon", "PolyLine",  "Highlight", "Underline",   "Squiggly",
                                    "StrikeOut", "Stamp",   "Caret",     "Ink",       "Popup",       "FileAttachment",
                                    "Sound",     "Movie",   "Widget",    "Screen",    "PrinterMark", "TrapNet",
                                    "Watermark", "3D",      "RichMedia", "XFAWidget", "Redact"};
// Ties the table to the enum: one entry for each ordinal up to anRedact, so the casts in
// SubtypeFromName always give a declared subtype.
static_assert(std::size(SubtypeNames) == anRedact + 1);

// The search starts at 1, so the empty entry at index 0 never matches; a null or unlisted name
// gives anUnknown.
TFPdfAnnotSubtype SubtypeFromName(const char* aName) {
    for (int i = 1; i < int(std::size(SubtypeNames)); ++i)
        if (qstrcmp(aName, SubtypeNames[i]) == 0)
            return TFPdfAnnotSubtype(i);
    return anUnknown;
}

// Only these seven subtypes can be created; every other subtype maps to PDF_ANNOT_UNKNOWN, which
// FPdfIsCreatableSubtype uses to reject it.
enum pdf_annot_type MuPdfType(TFPdfAnnotSubtype aSubtype) {
    switch (aSubtype) {
    case anText:
        return PDF_ANNOT_TEXT;
    case anSquare:
        return PDF_ANNOT_SQUARE;
    case anCircle:
        return PDF_ANNOT_CIRCLE;
    case anHighlight:
        return PDF_ANNOT_HIGHLIGHT;
    case anUnderline:
        return PDF_ANNOT_UNDERLINE;
    case anSquiggly:
        return PDF_ANNOT_SQUIGGLY;
    case anStrikeOut:
        return PDF_ANNOT_STRIKE_OUT;
    default:
        return PDF_ANNOT_UNKNOWN;
    }
}

// A colour array as read: gray, RGB or CMYK components (0 = no colour).
struct TRawColor {
    int Count = 0;
    float Values[4] = {0, 0, 0, 0};
};

// Clamps to 0..1 and rounds to a byte: 0.5 gives 127.5 and rounds to 128, while 1.2 and -0.1 give
// 255 and 0.
quint8 Channel(double aValue) { return quint8(std::lround(qBound(0.0, aValue, 1.0) * 255.0)); }

// Gray is copied into all three channels and RGB is taken as it is. CMYK is converted by
// multiplying with the inverted black, e.g. C=M=Y=0, K=0.5 gives 128 on each channel. A count of 0
// gives black, but callers only convert colours that were read.
quint32 ToArgb(const TRawColor& aColor, quint8 aAlpha) {
    const float* v = aColor.Values;
    double r = 0, g = 0, b = 0;
    if (aColor.Count == 1) {
        r = g = b = v[0];
    } else if (aColor.Count == 3) {
        r = v[0], g = v[1], b = v[2];
    } else if (aColor.Count == 4) {
        r = (1 - v[0]) * (1 - v[3]), g = (1 - v[1]) * (1 - v[3]), b = (1 - v[2]) * (1 - v[3]);
    }
    return quint32(aAlpha) << 24 | quint32(Channel(r)) << 16 | quint32(Channel(g)) << 8 | Channel(b);
}

// Inside an FzCall body only.
void ReadColor(fz_context* aCtx, pdf_obj* aDict, pdf_obj* aKey, TRawColor& aColor) {
    pdf_obj* array = pdf_dict_get(aCtx, aDict, aKey);
    // A missing key or a value that is no array gives length 0; any length other than 1, 3 or 4
    // (e.g. 2) is treated as no colour. Values are stored unclamped; Channel clamps them later.
    const int n = pdf_array_len(aCtx, array);
    aColor.Count = (n == 1 || n == 3 || n == 4) ? n : 0;
    for (int i = 0; i < aColor.Count; ++i)
        aColor.Values[i] = pdf_array_get_real(aCtx, array, i);
}

// Inside an FzCall body only.
void WriteColor(fz_context* aCtx, pdf_obj* aDict, pdf_obj* aKey, bool aHas, quint32 aArgb) {
    if (!aHas) {
        pdf_dict_del(aCtx, aDict, aKey);
        return;
    }
    // Always writes three RGB components; the alpha byte goes to /CA separately. E.g. 0xFF336699
    // becomes [0.2 0.4 0.6].
    pdf_obj* array = pdf_dict_put_array(aCtx, aDict, aKey, 3);
    pdf_array_push_real(aCtx, array, ((aArgb >> 16) & 0xFF) / 255.0);
    pdf_array_push_real(aCtx, array, ((aArgb >> 8) & 0xFF) / 255.0);
    pdf_array_push_real(aCtx, array, (aArgb & 0xFF) / 255.0);
}

// Inside an FzCall body only. aText is UTF-8; empty removes the entry.
void WriteText(fz_context* aCtx, pdf_obj* aDict, pdf_obj* aKey, const QByteArray& aText) {
    if (aText.isEmpty())
        pdf_dict_del(aCtx, aDict, aKey);
    else
        pdf_dict_put_text_string(aCtx, aDict, aKey, aText.constData());
}

// The page's /Annots array (null when the page has none), checked: an array whose every entry is an
// annotation dictionary with a subtype name and a four-number rectangle.
pdf_obj* CheckedAnnots(TFPdfEngine& aEngine, int aPageIndex) {
    fz_context* ctx = aEngine.Ctx;
    pdf_page* page = aEngine.Page(aPageIndex);
    const QString what = QStringLiteral("Die Notizen auf %1 können nicht gelesen werden").arg(FPdfPageText(aPageIndex));
    pdf_obj* annots = nullptr;
    bool valid = true;
    FzCall(ctx, what, [&] {
        // A page without /Annots returns null with valid still true, so the counting callers then
        // see zero entries.
        annots = pdf_dict_get(ctx, page->obj, PDF_NAME(Annots));
        if (!annots)
            return;
        if (!pdf_is_array(ctx, annots)) {
            valid = false;
            return;
        }
        const int count = pdf_array_len(ctx, annots);
        // Checking stops at the first bad entry. Entries checked here are indexed later by
        // ReadAnnot without further type tests.
        for (int i = 0; i < count && valid; ++i) {
            pdf_obj* entry = pdf_array_get(ctx, annots, i);
            pdf_obj* rect = pdf_dict_get(ctx, entry, PDF_NAME(Rect));
            valid = pdf_is_dict(ctx, entry) && pdf_is_name(ctx, pdf_dict_get(ctx, entry, PDF_NAME(Subtype))) &&
                    pdf_array_len(ctx, rect) == 4;
            for (int k = 0; k < 4 && valid; ++k)
                valid = pdf_is_number(ctx, pdf_array_get(ctx, rect, k));
        }
    });
    // Raised outside FzCall, so the message carries no MuPDF detail, only the page.
    if (!valid)
        throw EFPdfError(
            QStringLiteral("Die Notizen auf %1 sind fehlerhaft gespeichert.").arg(FPdfPageText(aPageIndex)));
    return annots;
}

void RequireAnnotIndex(TFPdfEngine& aEngine, pdf_obj* aAnnots, int aAnnotIndex) {
    int count = 0;
    FzCall(aEngine.Ctx, QStringLiteral("Die Notizen können nicht gelesen werden"),
           [&] { count = pdf_array_len(aEngine.Ctx, aAnnots); });
    // E.g. with three entries only 0 to 2 pass, and a page without /Annots rejects every index.
    if (aAnnotIndex < 0 || aAnnotIndex >= count)
        throw EFPdfError(QStringLiteral("Notizindex außerhalb des gültigen Bereichs (%1)").arg(aAnnotIndex));
}

// MuPDF's loaded annotation behind entry aAnnotIndex of /Annots (borrowed; null if MuPDF has none).
pdf_annot* FindAnnot(TFPdfEngine& aEngine, int aPageIndex, pdf_obj* aAnnots, int aAnnotIndex) {
    fz_context* ctx = aEngine.Ctx;
    pdf_annot* found = nullptr;
    // A page loaded before its annotation dictionaries were stored as indirect objects (annotations
    // written inline into /Annots by other programs) lists them apart from the array: loading the page
    // once more pairs them again.
    for (int attempt = 0; attempt < 2 && !found; ++attempt) {
        if (attempt > 0)
            aEngine.DropPage();
        pdf_page* page = aEngine.Page(aPageIndex);
        FzCall(ctx, QStringLiteral("Die Notizen auf %1 können nicht gelesen werden").arg(FPdfPageText(aPageIndex)),
               [&] {
                   // Both sides are resolved, so an indirect reference in the array and MuPDF's
                   // own object compare as the same object pointer.
                   pdf_obj* wanted = pdf_resolve_indirect(ctx, pdf_array_get(ctx, aAnnots, aAnnotIndex));
                   for (pdf_annot* a = pdf_first_annot(ctx, page); a && !found; a = pdf_next_annot(ctx, a))
                       if (pdf_resolve_indirect(ctx, pdf_annot_obj(ctx, a)) == wanted)
                           found = a;
               });
    }
    return found;
}

// Checked before any mutex is taken, so an unsupported subtype raises without touching the
// document.
void RequireCreatable(const TFPdfAnnotation& aAnnotation) {
    if (!FPdfIsCreatableSubtype(aAnnotation.Subtype))
        throw EFPdfError(QStringLiteral("Annotationstyp <%1> nicht unterstützt!").arg(int(aAnnotation.Subtype)));
}

// Writes every field of the record into the annotation and regenerates its appearance.
void WriteAnnot(TFPdfEngine& aEngine, pdf_annot* aAnnot, const TFPdfAnnotation& aAnnotation) {
    fz_context* ctx = aEngine.Ctx;
    const QByteArray contents = aAnnotation.ContentsText.toUtf8();
    const QByteArray author = aAnnotation.AuthorText.toUtf8();
    const TFPdfRect& r = aAnnotation.Rectangle;
    // The corners are put in order: Left 100, Right 50 gives x0 50 and x1 100, so the rectangle is
    // never inverted.
    const fz_rect rect = fz_make_rect(float(qMin(r.Left, r.Right)), float(qMin(r.Bottom, r.Top)),
                                      float(qMax(r.Left, r.Right)), float(qMax(r.Bottom, r.Top)));
    // QuadPoints are written only for the four text-markup subtypes, and only when the record has
    // attachment points.
    const bool quads = FPdfIsMarkupSubtype(aAnnotation.Subtype) && aAnnotation.HasAttachmentPoints;
    // The opacity comes from the border colour's alpha byte; the interior colour's alpha is not
    // written. E.g. 0x80 gives /CA 128/255, about 0.502, while 255 removes /CA.
    const quint8 alpha = aAnnotation.HasColor ? quint8(aAnnotation.Color >> 24) : 255;
    FzCall(ctx, QStringLiteral("Die Notiz kann nicht geschrieben werden"), [&] {
        pdf_obj* obj = pdf_annot_obj(ctx, aAnnot);
        pdf_dict_put_rect(ctx, obj, PDF_NAME(Rect), rect);
        pdf_dict_put_int(ctx, obj, PDF_NAME(F), int64_t(aAnnotation.Flags.toInt()));
        WriteColor(ctx, obj, PDF_NAME(C), aAnnotation.HasColor, aAnnotation.Color);
        WriteColor(ctx, obj, PDF_NAME(IC), aAnnotation.HasInteriorColor, aAnnotation.InteriorColor);
        if (alpha == 255)
            pdf_dict_del(ctx, obj, PDF_NAME(CA));
        else
            pdf_dict_put_real(ctx, obj, PDF_NAME(CA), alpha / 255.0);
        if (quads) {
            pdf_obj* array = pdf_dict_put_array(ctx, obj, PDF_NAME(QuadPoints), 8);
            for (const QPointF& p : aAnnotation.AttachmentPoints) {
                pdf_array_push_real(ctx, array, p.x());
                pdf_array_push_real(ctx, array, p.y());
            }
        } else {
            pdf_dict_del(ctx, obj, PDF_NAME(QuadPoints));
        }
        WriteText(ctx, obj, PDF_NAME(Contents), contents);
        WriteText(ctx, obj, PDF_NAME(T), author);
        // Marking the annotation dirty makes the update regenerate its appearance stream from the
        // fields written above.
        pdf_dirty_annot(ctx, aAnnot);
        pdf_update_annot(ctx, aAnnot);
        // MuPDF sets /Rect to the drawn appearance (icon size, rounded highlight ends). The caller's
        // rectangle is kept, as other engines do: the appearance keeps its placement on the page
        // (form space -> page = Matrix, then BBox onto MuPDF's /Rect) and is clipped to the rectangle.
        pdf_obj* appearance = pdf_dict_getl(ctx, obj, PDF_NAME(AP), PDF_NAME(N), nullptr);
        if (pdf_is_stream(ctx, appearance)) {
            const fz_rect drawn = pdf_dict_get_rect(ctx, obj, PDF_NAME(Rect));
            const fz_matrix matrix = pdf_dict_get_matrix(ctx, appearance, PDF_NAME(Matrix));
            const fz_rect box = fz_transform_rect(pdf_dict_get_rect(ctx, appearance, PDF_NAME(BBox)), matrix);
            // A BBox with zero width or height is left alone, since the scale would divide by
            // zero.
            if (box.x1 > box.x0 && box.y1 > box.y0) {
                // toPage maps form space onto MuPDF's drawn /Rect: apply Matrix, move the
                // transformed BBox to the origin, scale it to the drawn size, then move it to the
                // drawn corner.
                fz_matrix toPage = fz_concat(matrix, fz_translate(-box.x0, -box.y0));
                toPage = fz_concat(toPage, fz_scale((drawn.x1 - drawn.x0) / (box.x1 - box.x0),
                                                    (drawn.y1 - drawn.y0) / (box.y1 - box.y0)));
                toPage = fz_concat(toPage, fz_translate(drawn.x0, drawn.y0));
                // The new BBox is the caller's rectangle taken back into form space. Example:
                // identity Matrix, BBox 0 0 20 20, drawn 100 100 120 120, caller 100 100 140 130
                // gives BBox 0 0 40 30, which maps 1:1 onto the restored /Rect. The drawing keeps
                // its place and is clipped to the rectangle.
                pdf_dict_put_rect(ctx, appearance, PDF_NAME(BBox), fz_transform_rect(rect, fz_invert_matrix(toPage)));
            }
        }
        // The caller's rectangle goes back last, after the appearance update has overwritten
        // /Rect.
        pdf_dict_put_rect(ctx, obj, PDF_NAME(Rect), rect);
    });
}

// MuPDF gives a new Text annotation a pop-up annotation of its own; the engine's notes have none, so
// that the new note is the last of the page's annotations.
void RemovePopup(TFPdfEngine& aEngine, pdf_page* aPage, pdf_annot* aAnnot) {
    fz_context* ctx = aEngine.Ctx;
    FzCall(ctx, QStringLiteral("Die Notiz kann nicht geschrieben werden"), [&] {
        pdf_obj* obj = pdf_annot_obj(ctx, aAnnot);
        pdf_obj* popup = pdf_resolve_indirect(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Popup)));
        if (!popup)
            return;
        // MuPDF keeps pop-ups out of its list of loaded annotations: they leave the array directly.
        pdf_dict_del(ctx, obj, PDF_NAME(Popup));
        pdf_obj* annots = pdf_dict_get(ctx, aPage->obj, PDF_NAME(Annots));
        // Scanned from the end, so deleting an entry does not shift the entries still to be
        // visited; every reference to the pop-up is removed.
        for (int i = pdf_array_len(ctx, annots) - 1; i >= 0; --i)
            if (pdf_resolve_indirect(ctx, pdf_array_get(ctx, annots, i)) == popup)
                pdf_array_delete(ctx, annots, i);
    });
}

// Reads entry aAnnotIndex of a checked /Annots array (the caller holds the engine's mutex).
TFPdfAnnotation ReadAnnot(TFPdfEngine& aEngine, pdf_obj* aAnnots, int aPageIndex, int aAnnotIndex) {
    fz_context* ctx = aEngine.Ctx;
    const char* subtype = nullptr;
    const char* contents = nullptr;
    const char* author = nullptr;
    int flags = 0;
    float opacity = 1;
    TRawColor color, interior;
    float rect[4] = {0, 0, 0, 0};
    float quad[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    bool hasQuad = false;
    // Raw values are gathered inside the MuPDF call; the conversion into the record happens after
    // it.
    FzCall(
        ctx,
        QStringLiteral("Die Notiz %1 auf %2 kann nicht gelesen werden").arg(aAnnotIndex).arg(FPdfPageText(aPageIndex)),
        [&] {
            pdf_obj* obj = pdf_array_get(ctx, aAnnots, aAnnotIndex);
            subtype = pdf_to_name(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Subtype)));
            flags = pdf_dict_get_int(ctx, obj, PDF_NAME(F));
            // /CA is read only when it is a number; otherwise the opacity stays 1 (opaque). The
            // one opacity is applied to both colours.
            if (pdf_is_number(ctx, pdf_dict_get(ctx, obj, PDF_NAME(CA))))
                opacity = pdf_dict_get_real(ctx, obj, PDF_NAME(CA));
            ReadColor(ctx, obj, PDF_NAME(C), color);
            ReadColor(ctx, obj, PDF_NAME(IC), interior);
            pdf_obj* r = pdf_dict_get(ctx, obj, PDF_NAME(Rect));
            for (int i = 0; i < 4; ++i)
                rect[i] = pdf_array_get_real(ctx, r, i);
            pdf_obj* q = pdf_dict_get(ctx, obj, PDF_NAME(QuadPoints));
            // Only the first quadrilateral (eight numbers) is read. With fewer than eight numbers
            // HasAttachmentPoints is false and the points stay at zero.
            hasQuad = pdf_array_len(ctx, q) >= 8;
            for (int i = 0; hasQuad && i < 8; ++i)
                quad[i] = pdf_array_get_real(ctx, q, i);
            contents = pdf_dict_get_text_string(ctx, obj, PDF_NAME(Contents));
            author = pdf_dict_get_text_string(ctx, obj, PDF_NAME(T));
        });

    TFPdfAnnotation a;
    a.Subtype = SubtypeFromName(subtype);
    // Only the lowest nine bits of /F are kept; higher bits are dropped.
    a.Flags = TFPdfAnnotFlags::fromInt(quint32(flags) & 0x1FF);
    const quint8 alpha = Channel(opacity);
    a.HasColor = color.Count > 0;
    // E.g. /C [1 0 0] with /CA 0.5 gives 0xFF0000 red with alpha 128, i.e. 0x80FF0000.
    a.Color = a.HasColor ? ToArgb(color, alpha) : 0;
    a.HasInteriorColor = interior.Count > 0;
    a.InteriorColor = a.HasInteriorColor ? ToArgb(interior, alpha) : 0;
    a.HasAttachmentPoints = hasQuad;
    for (size_t i = 0; i < 4; ++i)
        a.AttachmentPoints[i] = QPointF(quad[2 * i], quad[2 * i + 1]);
    // In y-up page coordinates Top is the larger y: /Rect [50 700 10 650] gives Left 10, Top 700,
    // Right 50, Bottom 650.
    a.Rectangle =
        TFPdfRect{qMin(rect[0], rect[2]), qMax(rect[1], rect[3]), qMax(rect[0], rect[2]), qMin(rect[1], rect[3])};
    a.ContentsText = FromPdfText(contents);
    a.AuthorText = FromPdfText(author);
    return a;
}

} // namespace

bool FPdfIsCreatableSubtype(TFPdfAnnotSubtype aSubtype) { return MuPdfType(aSubtype) != PDF_ANNOT_UNKNOWN; }

bool FPdfIsMarkupSubtype(TFPdfAnnotSubtype aSubtype) {
    return aSubtype == anHighlight || aSubtype == anUnderline || aSubtype == anSquiggly || aSubtype == anStrikeOut;
}

int TFPdf::AnnotationCount(int aPageIndex) const {
    std::lock_guard lock(FEngine->Mutex);
    // The count covers every entry in /Annots, including kinds MuPDF does not load, such as links
    // and pop-ups.
    pdf_obj* annots = CheckedAnnots(*FEngine, aPageIndex);
    int count = 0;
    FzCall(FEngine->Ctx, QStringLiteral("Die Notizen können nicht gelesen werden"),
           [&] { count = pdf_array_len(FEngine->Ctx, annots); });
    return count;
}

TFPdfAnnotation TFPdf::Annotation(int aPageIndex, int aAnnotIndex) const {
    std::lock_guard lock(FEngine->Mutex);
    pdf_obj* annots = CheckedAnnots(*FEngine, aPageIndex);
    RequireAnnotIndex(*FEngine, annots, aAnnotIndex);
    return ReadAnnot(*FEngine, annots, aPageIndex, aAnnotIndex);
}

QList<TFPdfAnnotation> TFPdf::Annotations(int aPageIndex) const {
    std::lock_guard lock(FEngine->Mutex);
    // The array is checked once and every entry is read under the same lock, so no other call can
    // change the list between two reads.
    pdf_obj* annots = CheckedAnnots(*FEngine, aPageIndex);
    int count = 0;
    FzCall(FEngine->Ctx, QStringLiteral("Die Notizen können nicht gelesen werden"),
           [&] { count = pdf_array_len(FEngine->Ctx, annots); });
    QList<TFPdfAnnotation> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result.append(ReadAnnot(*FEngine, annots, aPageIndex, i));
    return result;
}

int TFPdf::AddAnnotation(int aPageIndex, const TFPdfAnnotation& aAnnotation) {
    RequireCreatable(aAnnotation);
    std::lock_guard lock(FEngine->Mutex);
    fz_context* ctx = FEngine->Ctx;
    // Called only to raise on a malformed /Annots before anything is added.
    CheckedAnnots(*FEngine, aPageIndex);
    pdf_page* page = FEngine->Page(aPageIndex);
    TPdfAnnot annot(ctx);
    FzCall(ctx, QStringLiteral("Auf %1 kann keine Notiz angelegt werden").arg(FPdfPageText(aPageIndex)),
           [&] { annot.P = pdf_create_annot(ctx, page, MuPdfType(aAnnotation.Subtype)); });
    // The pop-up goes before the count below is taken, so the new annotation is the last entry.
    RemovePopup(*FEngine, page, annot.P);
    WriteAnnot(*FEngine, annot.P, aAnnotation);
    int count = 0;
    FzCall(ctx, QStringLiteral("Die Notizen können nicht gelesen werden"),
           [&] { count = pdf_array_len(ctx, pdf_dict_get(ctx, page->obj, PDF_NAME(Annots))); });
    // E.g. two existing notes: after creation and pop-up removal the array holds three, and the
    // new note's index is 2.
    return count - 1;
}

void TFPdf::ChangeAnnotation(int aPageIndex, int aAnnotIndex, const TFPdfAnnotation& aAnnotation) {
    RequireCreatable(aAnnotation);
    // Annotation locks the mutex itself and validates the index, so the lock here is taken only
    // afterwards.
    const TFPdfAnnotSubtype stored = Annotation(aPageIndex, aAnnotIndex).Subtype;
    if (stored != aAnnotation.Subtype)
        throw EFPdfError(QStringLiteral("Der Notiz-Typ <%1> kann nicht in <%2> geändert werden.")
                             .arg(int(stored))
                             .arg(int(aAnnotation.Subtype)));
    std::lock_guard lock(FEngine->Mutex);
    // A fresh CheckedAnnots under this lock supplies the array that FindAnnot pairs with MuPDF's
    // loaded annotations.
    pdf_annot* annot = FindAnnot(*FEngine, aPageIndex, CheckedAnnots(*FEngine, aPageIndex), aAnnotIndex);
    TAVOLIND_ASSERT(annot, "MuPDF kennt eine Notiz der Seite nicht");
    WriteAnnot(*FEngine, annot, aAnnotation);
}

void TFPdf::DeleteAnnotation(int aPageIndex, int aAnnotIndex) {
    std::lock_guard lock(FEngine->Mutex);
    fz_context* ctx = FEngine->Ctx;
    pdf_obj* annots = CheckedAnnots(*FEngine, aPageIndex);
    // The index is checked before FindAnnot, so the array lookups in FindAnnot and the deletion
    // below stay in range.
    RequireAnnotIndex(*FEngine, annots, aAnnotIndex);
    pdf_annot* annot = FindAnnot(*FEngine, aPageIndex, annots, aAnnotIndex);
    // Only now: finding the annotation may have loaded the page again, and the annotation must be deleted
    // from the page that lists it.
    pdf_page* page = FEngine->Page(aPageIndex);
    FzCall(
        ctx,
        QStringLiteral("Die Notiz %1 auf %2 kann nicht gelöscht werden").arg(aAnnotIndex).arg(FPdfPageText(aPageIndex)),
        [&] {
            // Kinds MuPDF does not load (links, pop-ups, fields) are only taken out of the array.
            if (annot)
                pdf_delete_annot(ctx, page, annot);
            else
                pdf_array_delete(ctx, annots, aAnnotIndex);
        });
}
