#pragma once
// Small helpers shared by the engine's test files.

#include "uTestPdf.h"
#include "uFPdf.h"

#include <QImage>
#include <QRect>
#include <memory>

inline std::unique_ptr<TFPdf> OpenPdf(const QByteArray& aBytes, const QString& aPassword = {}) {
    auto pdf = std::make_unique<TFPdf>();
    pdf->SetBytes(aBytes);
    pdf->SetPassword(aPassword);
    pdf->SetActive(true);
    return pdf;
}

// Bounding box of the pixels in which two images of equal size differ (empty when identical).
inline QRect DifferenceBox(const QImage& a, const QImage& b) {
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}
