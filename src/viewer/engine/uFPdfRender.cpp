// Rendering and the conversion between device pixels and page coordinates.
#include "uFPdf.h"

#include "uFPdfMuPdf.h"

namespace {

// Format_RGB32 is B, G, R, A in memory only on little-endian machines (MuPDF keeps alpha last).
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "reScreenFormat needs a little-endian machine");

// Largest image one call renders (about 1 GB of pixels); beyond it the caller must use tiles.
constexpr qint64 MaxRenderPixels = qint64(256) * 1024 * 1024;

void RequireGeometry(const TFPdfRenderGeometry& aGeometry) {
    if (aGeometry.Width <= 0 || aGeometry.Height <= 0)
        throw EFPdfError(QStringLiteral("Die Zeichenfläche für die PDF-Seite ist leer (%1 x %2).")
                             .arg(aGeometry.Width)
                             .arg(aGeometry.Height));
}

// MuPDF's page space (y down, /Rotate applied) -> device pixels of the geometry: rotate clockwise,
// move the rotated page to the origin, scale it onto Width x Height, move it to (Left, Top).
fz_matrix DeviceMatrix(const fz_rect& aBounds, int aPageIndex, const TFPdfRenderGeometry& aGeometry) {
    RequireGeometry(aGeometry);
    fz_matrix m = fz_rotate(90.0f * float(aGeometry.Rotation));
    const fz_rect rotated = fz_transform_rect(aBounds, m);
    const float w = rotated.x1 - rotated.x0;
    const float h = rotated.y1 - rotated.y0;
    if (w <= 0 || h <= 0)
        throw EFPdfError(QStringLiteral("%1 hat keine Fläche.").arg(FPdfPageText(aPageIndex)));
    m = fz_concat(m, fz_translate(-rotated.x0, -rotated.y0));
    m = fz_concat(m, fz_scale(float(aGeometry.Width) / w, float(aGeometry.Height) / h));
    return fz_concat(m, fz_translate(float(aGeometry.Left), float(aGeometry.Top)));
}

// Page coordinates (y up) -> device pixels; waits for no render of the shown page.
fz_matrix PageToDeviceMatrix(TFPdfEngine& aEngine, int aPageIndex, const TFPdfRenderGeometry& aGeometry) {
    const TFPdfEngine::TPlacement placement = aEngine.PlacementOf(aPageIndex);
    return fz_concat(placement.Ctm, DeviceMatrix(placement.Bounds, aPageIndex, aGeometry));
}

} // namespace

QImage TFPdf::RenderPage(int aPageIndex, const TFPdfRenderGeometry& aGeometry, const QRect& aDeviceRect,
                         TFPdfRenderOptions aOptions) const {
    if (aDeviceRect.isEmpty() || qint64(aDeviceRect.width()) * aDeviceRect.height() > MaxRenderPixels)
        throw EFPdfError(QStringLiteral("Ungültige Bildgröße für die PDF-Seite (%1 x %2).")
                             .arg(aDeviceRect.width())
                             .arg(aDeviceRect.height()));
    const bool screen = aOptions.testFlag(reScreenFormat);
    QImage image(aDeviceRect.size(), screen ? QImage::Format_RGB32 : QImage::Format_RGB888);
    if (image.isNull())
        throw EFPdfError(QStringLiteral("Zu wenig Speicher für das Bild der PDF-Seite."));

    std::lock_guard lock(FEngine->Mutex);
    fz_context* ctx = FEngine->Ctx;
    pdf_page* page = FEngine->Page(aPageIndex);
    // The pixmap starts at the device rectangle's corner; the page moves by the opposite offset.
    const fz_matrix ctm = fz_concat(DeviceMatrix(FEngine->PageBounds(aPageIndex), aPageIndex, aGeometry),
                                    fz_translate(-float(aDeviceRect.left()), -float(aDeviceRect.top())));
    const char* usage = aOptions.testFlag(rePrinting) ? "Print" : "View";
    const bool annotations = aOptions.testFlag(reAnnotations);
    // MuPDF draws straight into the image, rows at the image's 4-byte aligned line length, white first:
    // RGB without alpha (its fastest path), or for the screen BGRA, which is Format_RGB32's byte order on
    // little-endian machines (the alpha byte stays 255: everything is drawn on opaque white).
    TFzPixmap pixmap(ctx);
    TFzDevice device(ctx);
    FzCall(ctx, QStringLiteral("%1 kann nicht gezeichnet werden").arg(FPdfPageText(aPageIndex)), [&] {
        pixmap.P = screen ? fz_new_pixmap_with_data(ctx, fz_device_bgr(ctx), image.width(), image.height(), nullptr, 1,
                                                    int(image.bytesPerLine()), image.bits())
                          : fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), image.width(), image.height(), nullptr, 0,
                                                    int(image.bytesPerLine()), image.bits());
        fz_clear_pixmap_with_value(ctx, pixmap.P, 255);
        device.P = fz_new_draw_device(ctx, fz_identity, pixmap.P);
        pdf_run_page_contents_with_usage(ctx, page, device.P, ctm, usage, nullptr);
        if (annotations) {
            pdf_run_page_annots_with_usage(ctx, page, device.P, ctm, usage, nullptr);
            pdf_run_page_widgets_with_usage(ctx, page, device.P, ctm, usage, nullptr);
        }
        fz_close_device(ctx, device.P);
    });
    return image;
}

QImage TFPdf::RenderPage(int aPageIndex, const TFPdfRenderGeometry& aGeometry, TFPdfRenderOptions aOptions) const {
    return RenderPage(aPageIndex, aGeometry, QRect(aGeometry.Left, aGeometry.Top, aGeometry.Width, aGeometry.Height),
                      aOptions);
}

QPointF TFPdf::PageToDevice(int aPageIndex, const TFPdfRenderGeometry& aGeometry, const QPointF& aPage) const {
    const fz_point p = fz_transform_point(fz_make_point(float(aPage.x()), float(aPage.y())),
                                          PageToDeviceMatrix(*FEngine, aPageIndex, aGeometry));
    return QPointF(p.x, p.y);
}

QPointF TFPdf::DeviceToPage(int aPageIndex, const TFPdfRenderGeometry& aGeometry, const QPointF& aDevice) const {
    const fz_matrix inverse = fz_invert_matrix(PageToDeviceMatrix(*FEngine, aPageIndex, aGeometry));
    const fz_point p = fz_transform_point(fz_make_point(float(aDevice.x()), float(aDevice.y())), inverse);
    return QPointF(p.x, p.y);
}
