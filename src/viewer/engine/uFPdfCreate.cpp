// New documents: pages of a given size and rotation, and pictures drawn onto a page.
#include "uFPdf.h"

#include "uFPdfMuPdf.h"

#include <QPainter>

// Validates the size before taking Mutex, so a bad size raises without touching the document; NaN
// fails every comparison and is refused as well. Returns the new page's index, which is the page
// count before the call: the first AddPage on a new document returns 0.
int TFPdf::AddPage(double aWidth, double aHeight, TFPdfRotation aRotation) {
    // PDF limits a page side to 14400 units.
    if (!(aWidth >= 1 && aWidth <= 14400 && aHeight >= 1 && aHeight <= 14400))
        throw EFPdfError(QStringLiteral("Ungültige Seitengröße %1 x %2 Punkte.").arg(aWidth).arg(aHeight));
    std::lock_guard lock(FEngine->Mutex);
    FEngine->RequireOpen();
    fz_context* ctx = FEngine->Ctx;
    pdf_document* doc = FEngine->Doc;
    TPdfObj resources(ctx);
    TFzBuffer contents(ctx);
    TPdfObj page(ctx);
    // The three handles are declared before FzCall because its body may hold no C++ object with a
    // destructor; they release their local references when the method returns.
    FzCall(ctx, QStringLiteral("Die Seite kann nicht angelegt werden"), [&] {
        resources.P = pdf_new_dict(ctx, doc, 1);
        contents.P = fz_new_buffer(ctx, 16);
        // The rotation value times 90 becomes the page's rotation in degrees, so a value of 1
        // gives 90.
        page.P = pdf_add_page(ctx, doc, fz_make_rect(0, 0, float(aWidth), float(aHeight)), 90 * int(aRotation),
                              resources.P, contents.P);
        // Index -1 appends the page after the last one.
        pdf_insert_page(ctx, doc, -1, page.P);
    });
    // PageCount rises only after every MuPDF call succeeded; if FzCall throws, the count stays as
    // it was.
    return FEngine->PageCount++;
}

namespace {

// The JPEG's segments up to the scan without APP1 (EXIF, XMP) and comments; the rest as it is.
QByteArray WithoutMetadata(const QByteArray& aJpeg) {
    // Reads each byte as unsigned so that it compares equal to values such as 0xFF, whatever the
    // signedness of QByteArray's char.
    const auto byte = [&aJpeg](qsizetype aAt) { return quint8(aJpeg[aAt]); };
    const EFPdfError damaged(QStringLiteral("Die Bilddaten sind kein gültiges JPEG."));
    // A JPEG starts with the marker FF D8; fewer than 4 bytes cannot hold that plus the next
    // segment's marker.
    if (aJpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        throw damaged;
    // kept starts with the FF D8 marker, and every segment that passes the filter is appended
    // after it in order.
    QByteArray kept = aJpeg.left(2);
    qsizetype at = 2;
    for (;;) {
        // Each segment starts with FF, its marker byte and a two-byte big-endian length, so four
        // bytes must remain at at.
        if (at + 4 > aJpeg.size() || byte(at) != 0xFF)
            throw damaged;
        const quint8 marker = byte(at + 1);
        if (marker == 0xDA) // start of scan: the compressed data follows
            return kept + aJpeg.mid(at);
        // The length counts its own two bytes but not the marker: length bytes 00 10 give 16, so
        // the segment spans 2 + 16 = 18 bytes from at.
        const qsizetype length = (qsizetype(byte(at + 2)) << 8) | byte(at + 3);
        // A length below 2 could not cover itself and would stop the loop from advancing; a
        // segment running past the end is refused.
        if (length < 2 || at + 2 + length > aJpeg.size())
            throw damaged;
        // Segments with marker E1 (APP1) or FE (comment) are passed over by advancing at without
        // copying them.
        if (marker != 0xE1 && marker != 0xFE)
            kept += aJpeg.mid(at, 2 + length);
        at += 2 + length;
    }
}

// Image space (the unit square, first row at the top) onto aRect, turned clockwise by aQuarterTurns.
fz_matrix PlacedImageMatrix(const TFPdfRect& aRect, int aQuarterTurns) {
    // Normalises the rectangle so either corner order works: Left 300 and Right 100 give l 100 and
    // w 200.
    const float l = float(qMin(aRect.Left, aRect.Right));
    const float b = float(qMin(aRect.Bottom, aRect.Top));
    const float w = float(qAbs(aRect.Right - aRect.Left));
    const float h = float(qAbs(aRect.Top - aRect.Bottom));
    // The image always fills the whole rectangle, so for 1 or 3 turns the picture's width is
    // stretched along the rectangle's height. With l 10, b 20, w 100, h 50, the unit point (1, 0)
    // lands at (110, 20) unturned, (10, 20) for one turn, (10, 70) for two and (110, 70) for
    // three.
    switch (aQuarterTurns) {
    case 1:
        return fz_make_matrix(0, -h, w, 0, l, b + h);
    case 2:
        return fz_make_matrix(-w, 0, 0, -h, l + w, b + h);
    case 3:
        return fz_make_matrix(0, h, -w, 0, l + w, b);
    default:
        return fz_make_matrix(w, 0, 0, h, l, b);
    }
}

// Adds aImage as a new XObject of the page and draws it with aMatrix after the page's content (inside the
// caller's FzCall).
void DrawImageOnPage(fz_context* ctx, pdf_document* doc, int aPageIndex, fz_image* aImage, const fz_matrix& aMatrix) {
    TPdfObj imageRef(ctx);
    TFzBuffer saveBuffer(ctx);
    TFzBuffer drawBuffer(ctx);
    TPdfObj saveStream(ctx);
    TPdfObj drawStream(ctx);
    TPdfObj contentsArray(ctx);
    // The image becomes an object of the document; imageRef holds the reference that is stored
    // under the new name below.
    imageRef.P = pdf_add_image(ctx, doc, aImage);

    // The picture becomes a new XObject of the page under the first free name.
    pdf_obj* pageObj = pdf_lookup_page_obj(ctx, doc, aPageIndex);
    // A missing Resources or XObject entry, or one that is not a dictionary, is replaced by a
    // fresh dictionary that is then filled.
    pdf_obj* resources = pdf_dict_get(ctx, pageObj, PDF_NAME(Resources));
    if (!pdf_is_dict(ctx, resources))
        resources = pdf_dict_put_dict(ctx, pageObj, PDF_NAME(Resources), 1);
    pdf_obj* xobjects = pdf_dict_get(ctx, resources, PDF_NAME(XObject));
    if (!pdf_is_dict(ctx, xobjects))
        xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 1);
    char name[32];
    // Tries Image1, Image2 and so on until a name is unused, so several pictures on one page never
    // overwrite each other's entry.
    for (int k = 1;; ++k) {
        fz_snprintf(name, sizeof name, "Image%d", k);
        if (!pdf_dict_gets(ctx, xobjects, name))
            break;
    }
    pdf_dict_puts(ctx, xobjects, name, imageRef.P);

    // Existing content is bracketed by q/Q so that its graphics state cannot move the picture.
    drawBuffer.P = fz_new_buffer(ctx, 64);
    pdf_obj* contents = pdf_dict_get(ctx, pageObj, PDF_NAME(Contents));
    // Contents may be a single stream, an array of streams or absent; an empty array counts as no
    // content.
    const int hasContents = pdf_is_stream(ctx, contents) || pdf_array_len(ctx, contents) > 0;
    // With existing content the new stream opens with Q to close the q put in front of the old
    // streams. For the unturned rectangle (10, 20, 110, 70) the text written is "q 100 0 0 50 10
    // 20 cm /Image1 Do Q".
    fz_append_printf(ctx, drawBuffer.P, "%sq %g %g %g %g %g %g cm /%s Do Q\n", hasContents ? "Q\n" : "", aMatrix.a,
                     aMatrix.b, aMatrix.c, aMatrix.d, aMatrix.e, aMatrix.f, name);
    drawStream.P = pdf_add_stream(ctx, doc, drawBuffer.P, nullptr, 0);
    // Without earlier content the draw stream becomes the page's only content and needs no leading
    // Q.
    if (!hasContents) {
        pdf_dict_put(ctx, pageObj, PDF_NAME(Contents), drawStream.P);
        return;
    }
    saveBuffer.P = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>("q\n"), 2);
    saveStream.P = pdf_add_stream(ctx, doc, saveBuffer.P, nullptr, 0);
    // The new Contents array holds the q stream, then the old streams in their order, then the
    // draw stream.
    contentsArray.P = pdf_new_array(ctx, doc, 4);
    pdf_array_push(ctx, contentsArray.P, saveStream.P);
    // The elements of an existing array are copied one by one, so Contents stays a flat array of
    // streams rather than nesting one array inside another.
    if (pdf_is_array(ctx, contents))
        for (int i = 0; i < pdf_array_len(ctx, contents); ++i)
            pdf_array_push(ctx, contentsArray.P, pdf_array_get(ctx, contents, i));
    else
        pdf_array_push(ctx, contentsArray.P, contents);
    pdf_array_push(ctx, contentsArray.P, drawStream.P);
    pdf_dict_put(ctx, pageObj, PDF_NAME(Contents), contentsArray.P);
}

} // namespace

void TFPdf::AddPicture(int aPageIndex, const QImage& aPicture, const TFPdfRect& aRect) {
    if (aPicture.isNull())
        throw EFPdfError(QStringLiteral("Das Bild ist leer und kann nicht in das PDF-Dokument eingefügt werden."));
    // MuPDF takes plain RGB rows; transparency is flattened onto white like paper.
    QImage rgb(aPicture.size(), QImage::Format_RGB888);
    rgb.fill(Qt::white);
    {
        QPainter painter(&rgb);
        painter.drawImage(0, 0, aPicture);
    }
    const int width = rgb.width();
    const int height = rgb.height();

    std::lock_guard lock(FEngine->Mutex);
    FEngine->RequirePage(aPageIndex);
    fz_context* ctx = FEngine->Ctx;
    TFzPixmap pixmap(ctx);
    TFzImage image(ctx);
    FzCall(ctx, QStringLiteral("Das Bild kann nicht in %1 eingefügt werden").arg(FPdfPageText(aPageIndex)), [&] {
        pixmap.P = fz_new_pixmap(ctx, fz_device_rgb(ctx), width, height, nullptr, 0);
        unsigned char* samples = fz_pixmap_samples(ctx, pixmap.P);
        const ptrdiff_t stride = fz_pixmap_stride(ctx, pixmap.P);
        for (int y = 0; y < height; ++y)
            memcpy(samples + y * stride, rgb.constScanLine(y), size_t(width) * 3);
        image.P = fz_new_image_from_pixmap(ctx, pixmap.P, nullptr);
        DrawImageOnPage(ctx, FEngine->Doc, aPageIndex, image.P, PlacedImageMatrix(aRect, 0));
    });
    FEngine->DropPage();
}

void TFPdf::AddJpegPicture(int aPageIndex, const QByteArray& aJpeg, int aQuarterTurns, const TFPdfRect& aRect) {
    const QByteArray jpeg = WithoutMetadata(aJpeg);
    std::lock_guard lock(FEngine->Mutex);
    FEngine->RequirePage(aPageIndex);
    fz_context* ctx = FEngine->Ctx;
    TFzBuffer buffer(ctx);
    TFzImage image(ctx);
    FzCall(ctx, QStringLiteral("Das Bild kann nicht in %1 eingefügt werden").arg(FPdfPageText(aPageIndex)), [&] {
        buffer.P = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                                                  size_t(jpeg.size()));
        image.P = fz_new_image_from_buffer(ctx, buffer.P);
        DrawImageOnPage(ctx, FEngine->Doc, aPageIndex, image.P,
                        PlacedImageMatrix(aRect, ((aQuarterTurns % 4) + 4) % 4));
    });
    FEngine->DropPage();
}
