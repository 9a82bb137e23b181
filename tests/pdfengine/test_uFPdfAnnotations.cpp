/*
 * Checks page annotations through TFPdf. Every creatable subtype must survive save and reopen. The
 * tests also cover changing, deleting, reading a whole page at once, entries stored inline in
 * /Annots, subtypes that can be read but not created, rendering with and without annotations, and
 * broken /Annots values. New records come from NewNote, and each written document is checked by
 * opening the bytes from SaveToBytes again.
 */
#include "PdfTestSupport.h"

#include <gtest/gtest.h>

namespace {

QByteArray PlainPage() {
    TTestPage page;
    page.Width = 300;
    page.Height = 400;
    page.Lines << "Antrag der Fraktion zur Verkehrsberuhigung";
    return MakeTestPdf({page});
}

// A record as the viewer builds it for a new note of aSubtype at aRect.
TFPdfAnnotation NewNote(TFPdfAnnotSubtype aSubtype, const TFPdfRect& aRect, const QString& aContents) {
    TFPdfAnnotation a;
    a.Subtype = aSubtype;
    a.Rectangle = aRect;
    a.ContentsText = aContents;
    a.AuthorText = QStringLiteral("Ratsmitglied Müller");
    a.HasColor = true;
    // Colours are 0xAARRGGBB with alpha in the top byte; this one is opaque red.
    a.Color = 0xFFFF0000;
    // Text notes carry afPrint, afNoZoom and afNoRotate, the others only afPrint; the round trip
    // compares Flags exactly.
    a.Flags = aSubtype == anText ? (afPrint | afNoZoom | afNoRotate) : TFPdfAnnotFlags(afPrint);
    if (FPdfIsMarkupSubtype(aSubtype)) {
        a.HasAttachmentPoints = true;
        // The four corners of the rectangle, in the order top-left, top-right, bottom-left,
        // bottom-right.
        a.AttachmentPoints = {QPointF(aRect.Left, aRect.Top), QPointF(aRect.Right, aRect.Top),
                              QPointF(aRect.Left, aRect.Bottom), QPointF(aRect.Right, aRect.Bottom)};
    }
    return a;
}

// Coordinates come back as PDF numbers, so they are compared with a 0.01 tolerance.
void ExpectSameRect(const TFPdfRect& a, const TFPdfRect& b) {
    EXPECT_NEAR(a.Left, b.Left, 0.01);
    EXPECT_NEAR(a.Top, b.Top, 0.01);
    EXPECT_NEAR(a.Right, b.Right, 0.01);
    EXPECT_NEAR(a.Bottom, b.Bottom, 0.01);
}

} // namespace

class FPdfAnnotRoundTrip : public ::testing::TestWithParam<TFPdfAnnotSubtype> {};

TEST_P(FPdfAnnotRoundTrip, EveryFieldSurvivesSaveAndReopen) {
    const TFPdfAnnotSubtype subtype = GetParam();
    // The umlaut and the euro sign check that text beyond ASCII survives.
    TFPdfAnnotation note = NewNote(subtype, TFPdfRect{50, 300, 150, 250}, QStringLiteral("Prüfen: Kosten €"));
    if (subtype == anSquare || subtype == anCircle) {
        note.HasInteriorColor = true;
        note.InteriorColor = 0xFF00FF00;
    }
    auto pdf = OpenPdf(PlainPage());
    EXPECT_EQ(pdf->AnnotationCount(0), 0);
    // AddAnnotation returns the index of the new entry, 0 on an empty page.
    EXPECT_EQ(pdf->AddAnnotation(0, note), 0);

    auto reread = OpenPdf(pdf->SaveToBytes());
    ASSERT_EQ(reread->AnnotationCount(0), 1);
    const TFPdfAnnotation a = reread->Annotation(0, 0);
    EXPECT_EQ(a.Subtype, subtype);
    EXPECT_EQ(a.Flags, note.Flags);
    EXPECT_TRUE(a.HasColor);
    EXPECT_EQ(a.Color, note.Color);
    EXPECT_EQ(a.HasInteriorColor, note.HasInteriorColor);
    EXPECT_EQ(a.InteriorColor, note.InteriorColor);
    EXPECT_EQ(a.HasAttachmentPoints, note.HasAttachmentPoints);
    // For non-markup subtypes this compares the default points of both records.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.AttachmentPoints[i], note.AttachmentPoints[i]) << i;
    ExpectSameRect(a.Rectangle, note.Rectangle);
    EXPECT_EQ(a.ContentsText, note.ContentsText);
    EXPECT_EQ(a.AuthorText, note.AuthorText);
}

INSTANTIATE_TEST_SUITE_P(Creatable, FPdfAnnotRoundTrip,
                         ::testing::Values(anText, anSquare, anCircle, anHighlight, anUnderline, anSquiggly,
                                           anStrikeOut));

TEST(FPdfAnnotations, ChangeRewritesFieldsAndKeepsTheSubtype) {
    auto pdf = OpenPdf(PlainPage());
    pdf->AddAnnotation(0, NewNote(anText, TFPdfRect{20, 380, 40, 360}, QStringLiteral("alt")));
    TFPdfAnnotation changed = pdf->Annotation(0, 0);
    changed.ContentsText = QStringLiteral("neu");
    changed.AuthorText.clear();
    changed.Color = 0x800000FF; // half-transparent blue
    pdf->ChangeAnnotation(0, 0, changed);
    const TFPdfAnnotation a = OpenPdf(pdf->SaveToBytes())->Annotation(0, 0);
    EXPECT_EQ(a.ContentsText, QStringLiteral("neu"));
    EXPECT_EQ(a.AuthorText, QString());
    EXPECT_EQ(a.Color, 0x800000FFu);

    // The subtype of an existing annotation cannot be changed, and index 1 does not exist on a
    // page with one annotation.
    changed.Subtype = anSquare;
    EXPECT_THROW(pdf->ChangeAnnotation(0, 0, changed), EFPdfError);
    EXPECT_THROW(pdf->ChangeAnnotation(0, 1, pdf->Annotation(0, 0)), EFPdfError);
}

TEST(FPdfAnnotations, DeleteRemovesExactlyThatAnnotation) {
    auto pdf = OpenPdf(PlainPage());
    pdf->AddAnnotation(0, NewNote(anSquare, TFPdfRect{10, 100, 60, 50}, QStringLiteral("erste")));
    pdf->AddAnnotation(0, NewNote(anHighlight, TFPdfRect{70, 100, 120, 50}, QStringLiteral("zweite")));
    pdf->AddAnnotation(0, NewNote(anText, TFPdfRect{130, 100, 150, 80}, QStringLiteral("dritte")));
    // Deleting the middle entry moves the third one to index 1, so index 2 is then out of range.
    pdf->DeleteAnnotation(0, 1);
    ASSERT_EQ(pdf->AnnotationCount(0), 2);
    EXPECT_THROW(pdf->DeleteAnnotation(0, 2), EFPdfError);

    auto reread = OpenPdf(pdf->SaveToBytes());
    ASSERT_EQ(reread->AnnotationCount(0), 2);
    EXPECT_EQ(reread->Annotation(0, 0).ContentsText, QStringLiteral("erste"));
    EXPECT_EQ(reread->Annotation(0, 1).ContentsText, QStringLiteral("dritte"));
}

TEST(FPdfAnnotations, AllOfAPageInOnePassEqualOneByOne) {
    auto pdf = OpenPdf(PlainPage());
    EXPECT_TRUE(pdf->Annotations(0).isEmpty());
    pdf->AddAnnotation(0, NewNote(anSquare, TFPdfRect{10, 100, 60, 50}, QStringLiteral("erste")));
    pdf->AddAnnotation(0, NewNote(anUnderline, TFPdfRect{70, 100, 120, 50}, QStringLiteral("zweite")));
    const QList<TFPdfAnnotation> all = pdf->Annotations(0);
    ASSERT_EQ(all.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const TFPdfAnnotation one = pdf->Annotation(0, i);
        EXPECT_EQ(all[i].Subtype, one.Subtype);
        EXPECT_EQ(all[i].Rectangle, one.Rectangle);
        EXPECT_EQ(all[i].ContentsText, one.ContentsText);
        EXPECT_EQ(all[i].AttachmentPoints, one.AttachmentPoints);
    }
    // The document has only page 0.
    EXPECT_THROW(pdf->Annotations(1), EFPdfError);
}

TEST(FPdfAnnotations, ChangesAnnotationsStoredInlineByOtherPrograms) {
    // Annotation dictionaries written straight into /Annots (not as indirect objects).
    TTestPage page;
    page.AnnotsValue = "[ << /Type /Annot /Subtype /Square /Rect [100 600 200 650] /F 4 /Contents (Alt) >> ]";
    auto pdf = OpenPdf(MakeTestPdf({page}));
    TFPdfAnnotation a = pdf->Annotation(0, 0);
    a.ContentsText = QStringLiteral("eins");
    // Changing the inline entry both before and after a new note is added checks that index 0
    // still finds it once /Annots has grown.
    pdf->ChangeAnnotation(0, 0, a);
    pdf->AddAnnotation(0, NewNote(anText, TFPdfRect{300, 300, 320, 280}, QStringLiteral("neu")));
    a.ContentsText = QStringLiteral("zwei");
    pdf->ChangeAnnotation(0, 0, a);
    auto reread = OpenPdf(pdf->SaveToBytes());
    ASSERT_EQ(reread->AnnotationCount(0), 2);
    EXPECT_EQ(reread->Annotation(0, 0).ContentsText, QStringLiteral("zwei"));
    EXPECT_EQ(reread->Annotation(0, 1).ContentsText, QStringLiteral("neu"));
}

TEST(FPdfAnnotations, OtherSubtypesAreReadButNeverCreated) {
    TTestPage page;
    // The /Rect has its x values reversed (100 then 10). /F 4 is the print flag, and /C [ 0 0 1 ]
    // is expected back as opaque blue.
    page.AnnotsValue = "[ << /Type /Annot /Subtype /Link /Rect [ 100 700 10 650 ] /F 4 /C [ 0 0 1 ] "
                       "/Border [ 0 0 1 ] /Contents (Verweis) >> ]";
    auto pdf = OpenPdf(MakeTestPdf({page}));
    ASSERT_EQ(pdf->AnnotationCount(0), 1);
    const TFPdfAnnotation link = pdf->Annotation(0, 0);
    EXPECT_EQ(link.Subtype, anLink);
    EXPECT_EQ(link.Flags, TFPdfAnnotFlags(afPrint));
    EXPECT_EQ(link.Color, 0xFF0000FFu);
    EXPECT_EQ(link.Rectangle, (TFPdfRect{10, 700, 100, 650})); // normalised
    EXPECT_EQ(link.ContentsText, QStringLiteral("Verweis"));

    // anLink is refused too, although a link was just read.
    for (const TFPdfAnnotSubtype other : {anLink, anInk, anStamp, anFreeText, anUnknown})
        EXPECT_THROW(pdf->AddAnnotation(0, NewNote(other, TFPdfRect{1, 2, 3, 1}, {})), EFPdfError) << other;
    // The refused additions leave the count unchanged.
    EXPECT_EQ(pdf->AnnotationCount(0), 1);
}

TEST(FPdfAnnotations, RenderingWithAnnotationsDiffersExactlyWhereTheAnnotationIs) {
    TTestPage page;
    page.Width = 300;
    page.Height = 400;
    auto pdf = OpenPdf(MakeTestPdf({page}));
    // PDF rectangle x 100..200, y 150..250 -> device at 2 px/pt: x 200..400, y 300..500.
    TFPdfAnnotation square = NewNote(anSquare, TFPdfRect{100, 250, 200, 150}, {});
    square.HasInteriorColor = true;
    square.InteriorColor = 0xFF00FF00;
    pdf->AddAnnotation(0, square);
    pdf->UpdatePage(0);
    const TFPdfRenderGeometry g{0, 0, 600, 800, rot0};
    const QImage with = pdf->RenderPage(0, g, reAnnotations);
    const QImage without = pdf->RenderPage(0, g, {});
    const QRect box = DifferenceBox(with, without);
    // The difference must stay within 2 px around the 200..400 x 300..500 box and cover it shrunk
    // by 2 px, which allows for blended edges.
    EXPECT_TRUE(QRect(198, 298, 204, 204).contains(box))
        << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    EXPECT_TRUE(box.contains(QRect(202, 302, 196, 196)));
    // The centre of the box shows the green interior colour.
    EXPECT_EQ(with.pixelColor(300, 400), QColor(0, 255, 0));

    // Printing without annotations equals the plain view here (no optional content).
    EXPECT_TRUE(DifferenceBox(pdf->RenderPage(0, g, rePrinting), without).isEmpty());
    pdf->ReloadPage(0);
    // After ReloadPage the added annotation is still drawn.
    EXPECT_EQ(pdf->RenderPage(0, g, reAnnotations).pixelColor(300, 400), QColor(0, 255, 0));
}

// A broken /Annots entry must raise our error when annotations are read; the page itself still renders.
class FPdfMalformedAnnots : public ::testing::TestWithParam<const char*> {};

// For each broken value, reading the count, reading one entry and adding a note all raise, yet the
// page still renders with annotations requested.
TEST_P(FPdfMalformedAnnots, RaiseOnReading) {
    TTestPage page;
    page.AnnotsValue = GetParam();
    auto pdf = OpenPdf(MakeTestPdf({page}));
    EXPECT_THROW(pdf->AnnotationCount(0), EFPdfError);
    EXPECT_THROW(pdf->Annotation(0, 0), EFPdfError);
    EXPECT_THROW(pdf->AddAnnotation(0, NewNote(anText, TFPdfRect{1, 20, 20, 1}, {})), EFPdfError);
    EXPECT_FALSE(pdf->RenderPage(0, TFPdfRenderGeometry{0, 0, 60, 80, rot0}, reAnnotations).isNull());
}

// The cases are a number instead of an array, a dictionary instead of an array, elements that are
// not dictionaries, a reference to object 99 that does not exist, an entry without /Rect, a /Rect
// holding a string, and /Subtype given as a string.
INSTANTIATE_TEST_SUITE_P(Arrays, FPdfMalformedAnnots,
                         ::testing::Values("42", "<< /Subtype /Text >>", "[ 1 2 (x) ]", "[ 99 0 R ]",
                                           "[ << /Subtype /Text >> ]", "[ << /Subtype /Text /Rect [ 1 2 (a) 4 ] >> ]",
                                           "[ << /Subtype (Text) /Rect [ 1 2 3 4 ] >> ]"));
