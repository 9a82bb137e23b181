// Documents annotated and saved by the engine, read by independent software: qpdf checks the
// structure and shows the annotation dictionaries, poppler's pdftoppm renders them.
#include "PdfTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One annotation to place: the engine's subtype, the PDF /Subtype name with its leading slash, and
// its rectangle in page points; Name + 1 skips the slash wherever the bare name is needed.
struct TPlacedNote {
    TFPdfAnnotSubtype Subtype;
    const char* Name;
    TFPdfRect Rect;
};

// One note of every creatable kind, side by side over the text of a 300 x 400 pt page.
const TPlacedNote Notes[] = {
    {anText, "/Text", {20, 390, 40, 370}},
    {anSquare, "/Square", {60, 390, 120, 340}},
    {anCircle, "/Circle", {140, 390, 200, 340}},
    {anHighlight, "/Highlight", {20, 320, 280, 300}},
    {anUnderline, "/Underline", {20, 280, 280, 260}},
    {anSquiggly, "/Squiggly", {20, 240, 280, 220}},
    {anStrikeOut, "/StrikeOut", {20, 200, 280, 180}},
};

// A single 300 x 400 pt page filled with twenty lines of text, so every note lies over printed
// text and its drawing is visible against it.
QByteArray TextPage() {
    TTestPage page;
    page.Width = 300;
    page.Height = 400;
    for (int i = 0; i < 20; ++i)
        page.Lines << QStringLiteral("Zeile %1 der Beschlussvorlage mit Text").arg(i + 1);
    return MakeTestPdf({page});
}

// Only the pages and qpdf keys of qpdf's JSON version 2 are asked for; if the output does not
// parse, the returned object is empty and the later size assertion fails instead of reading
// garbage.
QJsonObject QpdfJson(const QString& aFile) {
    QByteArray json;
    EXPECT_EQ(RunTool("qpdf", {"--json=2", "--json-key=pages", "--json-key=qpdf", aFile}, &json), 0);
    return QJsonDocument::fromJson(json).object();
}

// At 72 dpi one pixel is one point, so a 300 x 400 pt page becomes a 300 x 400 image; -singlefile
// makes pdftoppm write exactly aPrefix.ppm, with no page number in the name.
QImage Poppler(const QString& aFile, const QString& aPrefix) {
    EXPECT_EQ(RunTool("pdftoppm", {"-r", "72", "-singlefile", aFile, aPrefix}), 0);
    return QImage(aPrefix + ".ppm");
}

} // namespace

TEST(FPdfInterop, QpdfAndPopplerReadOurAnnotations) {
    QTemporaryDir dir;
    const QString plainFile = dir.filePath("plain.pdf");
    const QString annotatedFile = dir.filePath("annotated.pdf");
    auto pdf = OpenPdf(TextPage());
    // The page is saved before any note is added and serves as the reference image for the
    // rendering check.
    pdf->SaveToFile(plainFile);
    for (const TPlacedNote& n : Notes) {
        TFPdfAnnotation a;
        a.Subtype = n.Subtype;
        a.Rectangle = n.Rect;
        // For "/Square" the contents become "Notiz Square".
        a.ContentsText = QStringLiteral("Notiz %1").arg(QString::fromLatin1(n.Name + 1));
        a.HasColor = true;
        // The test expects this value to come out as /C [0 0 1].
        a.Color = 0xFF0000FF;
        a.Flags = afPrint;
        // Only markup subtypes get quad points: the four corners of the rectangle, which qpdf must
        // later show as eight numbers.
        a.HasAttachmentPoints = FPdfIsMarkupSubtype(n.Subtype);
        if (a.HasAttachmentPoints)
            a.AttachmentPoints = {QPointF(n.Rect.Left, n.Rect.Top), QPointF(n.Rect.Right, n.Rect.Top),
                                  QPointF(n.Rect.Left, n.Rect.Bottom), QPointF(n.Rect.Right, n.Rect.Bottom)};
        pdf->AddAnnotation(0, a);
    }
    pdf->SaveToFile(annotatedFile);

    QByteArray check;
    // qpdf's --check output is printed only when it reports a failure.
    EXPECT_EQ(RunTool("qpdf", {"--check", annotatedFile}, &check), 0) << check.constData();

    const QJsonObject root = QpdfJson(annotatedFile);
    // The second element of the "qpdf" array is read as the object table, keyed by "obj:" plus an
    // object reference.
    const QJsonObject objects = root["qpdf"].toArray().at(1).toObject();
    const QString pageRef = root["pages"].toArray().at(0).toObject()["object"].toString();
    const QJsonArray annotations = objects["obj:" + pageRef].toObject()["value"].toObject()["/Annots"].toArray();
    // Annotations are compared by index, so /Annots must keep the order in which they were added.
    ASSERT_EQ(annotations.size(), int(std::size(Notes)));
    for (int i = 0; i < annotations.size(); ++i) {
        const TPlacedNote& n = Notes[i];
        const QString ref = annotations.at(i).toString();
        const QJsonObject dict = objects["obj:" + ref].toObject()["value"].toObject();
        EXPECT_EQ(dict["/Subtype"].toString(), QString::fromLatin1(n.Name)) << ref.toStdString();
        const QJsonArray rect = dict["/Rect"].toArray();
        ASSERT_EQ(rect.size(), 4);
        EXPECT_NEAR(rect.at(0).toDouble(), n.Rect.Left, 0.01);
        // PDF stores /Rect as left, bottom, right, top.
        EXPECT_NEAR(rect.at(1).toDouble(), n.Rect.Bottom, 0.01);
        EXPECT_NEAR(rect.at(2).toDouble(), n.Rect.Right, 0.01);
        EXPECT_NEAR(rect.at(3).toDouble(), n.Rect.Top, 0.01);
        // qpdf's JSON writes text strings with a "u:" prefix.
        EXPECT_EQ(dict["/Contents"].toString(), "u:Notiz " + QString::fromLatin1(n.Name + 1));
        EXPECT_EQ(dict["/C"].toArray(), (QJsonArray{0, 0, 1}));
        EXPECT_EQ(dict.contains("/QuadPoints"), FPdfIsMarkupSubtype(n.Subtype)) << n.Name;
        if (FPdfIsMarkupSubtype(n.Subtype)) {
            EXPECT_EQ(dict["/QuadPoints"].toArray().size(), 8);
        }
    }

    // Poppler draws every note: its rectangle changes against the same page without notes.
    const QImage plain = Poppler(plainFile, dir.filePath("plain"));
    const QImage annotated = Poppler(annotatedFile, dir.filePath("annotated"));
    // This size check holds only because both renderings use 72 dpi on the 300 x 400 pt page.
    ASSERT_EQ(plain.size(), QSize(300, 400));
    ASSERT_EQ(annotated.size(), plain.size());
    for (const TPlacedNote& n : Notes) {
        // PDF y grows upward from the bottom, image rows grow downward from the top: for /Square,
        // Left 60 and Top 390 give QRect(60, 10, 60, 50).
        const QRect area(int(n.Rect.Left), int(400 - n.Rect.Top), int(n.Rect.Right - n.Rect.Left),
                         int(n.Rect.Top - n.Rect.Bottom));
        // A non-empty difference box means at least one pixel inside the note's rectangle changed.
        EXPECT_FALSE(DifferenceBox(plain.copy(area), annotated.copy(area)).isEmpty()) << n.Name;
    }
}
