// Page text with character boxes, and the text search of the viewer's text query.
#include "uFPdf.h"

#include "uFPdfMuPdf.h"

namespace {

TFPdfRect PageRect(const fz_quad& aQuad, const fz_matrix& aToPage)
{
    const fz_rect r = fz_transform_rect(fz_rect_from_quad(aQuad), aToPage);
    return TFPdfRect{r.x0, r.y1, r.x1, r.y0};
}

TFPdfRect Union(const TFPdfRect& a, const TFPdfRect& b)
{
    return TFPdfRect{qMin(a.Left, b.Left), qMax(a.Top, b.Top), qMax(a.Right, b.Right), qMin(a.Bottom, b.Bottom)};
}

} // namespace

TFPdfPageText TFPdf::PageText(int aPageIndex) const
{
    std::lock_guard lock(FEngine->Mutex);
    fz_context* ctx = FEngine->Ctx;
    pdf_page* page = FEngine->Page(aPageIndex);
    const fz_matrix toPage = fz_invert_matrix(FEngine->PageCtm(aPageIndex));
    TFzTextPage text(ctx);
    FzCall(ctx, QStringLiteral("Der Text von %1 kann nicht gelesen werden").arg(FPdfPageText(aPageIndex)), [&] {
        fz_stext_options options{};
        text.P = fz_new_stext_page_from_page(ctx, &page->super, &options);
    });

    // Walking the finished structure calls nothing in MuPDF that can fail.
    TFPdfPageText result;
    for (fz_stext_block* block = text.P->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            for (fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
                const char32_t codePoint = char32_t(ch->c);
                const QString unit = QString::fromUcs4(&codePoint, 1);
                const TFPdfRect box = PageRect(ch->quad, toPage);
                for (const QChar c : unit) {
                    result.Text.append(c);
                    result.CharBoxes.append(box);
                }
            }
            result.Text.append(QLatin1Char('\n'));
            result.CharBoxes.append(TFPdfRect{});
        }
    }
    return result;
}

QList<TFPdfTextMatch> TFPdf::FindText(int aPageIndex, const QString& aText, bool aCaseSensitive) const
{
    QList<TFPdfTextMatch> matches;
    if (aText.isEmpty())
        return matches;
    const TFPdfPageText page = PageText(aPageIndex);
    const Qt::CaseSensitivity cs = aCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype at = page.Text.indexOf(aText, 0, cs); at >= 0; at = page.Text.indexOf(aText, at + aText.size(), cs)) {
        TFPdfTextMatch match{int(at), int(aText.size()), {}};
        bool lineOpen = false;
        for (qsizetype i = at; i < at + aText.size(); ++i) {
            if (page.Text.at(i) == QLatin1Char('\n')) {
                lineOpen = false;
            } else if (lineOpen) {
                match.Rects.last() = Union(match.Rects.last(), page.CharBoxes.at(i));
            } else {
                match.Rects.append(page.CharBoxes.at(i));
                lineOpen = true;
            }
        }
        matches.append(match);
    }
    return matches;
}
