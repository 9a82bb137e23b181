// Page text with character boxes (stoppable from another thread), and a text search over it.
#include "uFPdf.h"

#include "uFPdfMuPdf.h"

#include <algorithm>

namespace {

// The quad's box is transformed into page coordinates, where y goes up, so the larger y becomes
// Top and the smaller Bottom.
TFPdfRect PageRect(const fz_quad& aQuad, const fz_matrix& aToPage) {
    const fz_rect r = fz_transform_rect(fz_rect_from_quad(aQuad), aToPage);
    return TFPdfRect{r.x0, r.y1, r.x1, r.y0};
}

// Expects Top >= Bottom as PageRect produces: {0, 10, 5, 0} and {4, 12, 9, 2} (Left, Top, Right,
// Bottom) give {0, 12, 9, 0}.
TFPdfRect Union(const TFPdfRect& a, const TFPdfRect& b) {
    return TFPdfRect{qMin(a.Left, b.Left), qMax(a.Top, b.Top), qMax(a.Right, b.Right), qMin(a.Bottom, b.Bottom)};
}

} // namespace

// A device that keeps only the characters of the text drawn (every kind of text: filled, stroked, clipping
// and invisible, as the structured text takes them). Its buffer grows with MuPDF's allocator, so running
// out of memory is a MuPDF error like any other.
struct TFzCharCollector {
    // super must be the first member, so a pointer to the device can be cast to the collector and
    // back.
    fz_device super;
    // Grown by fz_realloc in CollectChars and freed in DropCollector.
    int* Chars;
    size_t Count;
    size_t Capacity;
    size_t Limit;
    int Truncated;
};

// Items with a negative ucs are skipped and do not count towards Limit. With Limit 0 the first
// counted character sets Truncated at once.
void CollectChars(fz_context* aCtx, fz_device* aDevice, const fz_text* aText) {
    auto* self = reinterpret_cast<TFzCharCollector*>(aDevice);
    for (const fz_text_span* span = aText->head; span; span = span->next)
        for (int i = 0; i < span->len; ++i) {
            if (span->items[i].ucs < 0)
                continue;
            if (self->Count == self->Limit) {
                self->Truncated = 1;
                // Leaves only this text object; later text calls still arrive and set Truncated
                // again without storing anything.
                return;
            }
            if (self->Count == self->Capacity) {
                // Capacity starts at 4096 characters and doubles, so a page with many characters
                // needs few reallocations.
                const size_t capacity = self->Capacity ? self->Capacity * 2 : 4096;
                self->Chars = static_cast<int*>(fz_realloc(aCtx, self->Chars, capacity * sizeof(int)));
                self->Capacity = capacity;
            }
            self->Chars[self->Count++] = span->items[i].ucs;
        }
}

void CollectFilled(fz_context* aCtx, fz_device* aDevice, const fz_text* aText, fz_matrix, fz_colorspace*, const float*,
                   float, fz_color_params) {
    CollectChars(aCtx, aDevice, aText);
}

void CollectStroked(fz_context* aCtx, fz_device* aDevice, const fz_text* aText, const fz_stroke_state*, fz_matrix,
                    fz_colorspace*, const float*, float, fz_color_params) {
    CollectChars(aCtx, aDevice, aText);
}

void CollectClip(fz_context* aCtx, fz_device* aDevice, const fz_text* aText, fz_matrix, fz_rect) {
    CollectChars(aCtx, aDevice, aText);
}

void CollectClipStroke(fz_context* aCtx, fz_device* aDevice, const fz_text* aText, const fz_stroke_state*, fz_matrix,
                       fz_rect) {
    CollectChars(aCtx, aDevice, aText);
}

void CollectIgnored(fz_context* aCtx, fz_device* aDevice, const fz_text* aText, fz_matrix) {
    CollectChars(aCtx, aDevice, aText);
}

// Runs when the device is dropped, which in PageChars happens only after the characters were
// copied into the result.
void DropCollector(fz_context* aCtx, fz_device* aDevice) {
    auto* self = reinterpret_cast<TFzCharCollector*>(aDevice);
    fz_free(aCtx, self->Chars);
    self->Chars = nullptr;
}

// MuPDF polls the cookie's abort field while it interprets a page.
struct TFPdfAbortState {
    // Value-initialised, so abort starts at 0.
    fz_cookie Cookie{};
};

TFPdfAbort::TFPdfAbort() : FState(std::make_unique<TFPdfAbortState>()) {}

TFPdfAbort::~TFPdfAbort() = default;

// Atomic builtins, because abort is a plain int that MuPDF reads on the thread running the page
// while another thread sets it; relaxed order suffices since only the flag itself is shared.
void TFPdfAbort::Abort() { __atomic_store_n(&FState->Cookie.abort, 1, __ATOMIC_RELAXED); }

bool TFPdfAbort::Aborted() const { return __atomic_load_n(&FState->Cookie.abort, __ATOMIC_RELAXED) != 0; }

TFPdfPageText TFPdf::PageText(int aPageIndex) const {
    // Nothing can set this local abort, so the read always runs to the end.
    TFPdfAbort never;
    return PageText(aPageIndex, never);
}

TFPdfPageText TFPdf::PageText(int aPageIndex, TFPdfAbort& aAbort) const {
    std::lock_guard lock(FEngine->Mutex);
    fz_context* ctx = FEngine->Ctx;
    pdf_page* page = FEngine->Page(aPageIndex);
    // PageCtm maps page coordinates into MuPDF's page space; its inverse brings the character
    // quads back.
    const fz_matrix toPage = fz_invert_matrix(FEngine->PageCtm(aPageIndex));
    TFzTextPage text(ctx);
    TFzDevice device(ctx);
    fz_cookie* cookie = &aAbort.FState->Cookie;
    FzCall(ctx, QStringLiteral("Der Text von %1 kann nicht gelesen werden").arg(FPdfPageText(aPageIndex)), [&] {
        // As fz_new_stext_page_from_page, with the cookie that lets another thread stop the read.
        fz_stext_options options{};
        text.P = fz_new_stext_page(ctx, fz_bound_page(ctx, &page->super));
        device.P = fz_new_stext_device(ctx, text.P, &options);
        // The identity matrix keeps the structured text in MuPDF's page space; toPage converts
        // each box afterwards.
        fz_run_page(ctx, &page->super, device.P, fz_identity, cookie);
        fz_close_device(ctx, device.P);
        // Turns an abort into an error, so a partial text is never returned.
        if (__atomic_load_n(&cookie->abort, __ATOMIC_RELAXED))
            fz_throw(ctx, FZ_ERROR_GENERIC, "abgebrochen");
    });

    // Walking the finished structure calls nothing in MuPDF that can fail.
    TFPdfPageText result;
    for (fz_stext_block* block = text.P->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
            for (fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
                const TFPdfRect box = PageRect(ch->quad, toPage);
                // A value below 0 or above U+10FFFF becomes the replacement character U+FFFD.
                const char32_t codePoint = ch->c >= 0 && ch->c <= 0x10FFFF ? char32_t(ch->c) : char32_t(0xFFFD);
                // CharBoxes stays index-aligned with Text: a code point that takes two UTF-16
                // units gets its box twice.
                if (QChar::requiresSurrogates(codePoint)) {
                    result.Text.append(QChar(QChar::highSurrogate(codePoint)));
                    result.Text.append(QChar(QChar::lowSurrogate(codePoint)));
                    result.CharBoxes.append(box);
                } else {
                    result.Text.append(QChar(char16_t(codePoint)));
                }
                result.CharBoxes.append(box);
            }
            // Every line ends with '\n' and an empty box, which FindText uses to split a match's
            // rectangles at line ends.
            result.Text.append(QLatin1Char('\n'));
            result.CharBoxes.append(TFPdfRect{});
        }
    }
    return result;
}

TFPdfCharText TFPdf::PageChars(int aPageIndex, TFPdfAbort& aAbort, qsizetype aLimit) const {
    std::lock_guard lock(FEngine->Mutex);
    fz_context* ctx = FEngine->Ctx;
    pdf_page* page = FEngine->Page(aPageIndex);
    TFzDevice device(ctx);
    fz_cookie* cookie = &aAbort.FState->Cookie;
    TFPdfCharText result;
    FzCall(ctx, QStringLiteral("Der Text von %1 kann nicht gelesen werden").arg(FPdfPageText(aPageIndex)), [&] {
        auto* collector = fz_new_derived_device(ctx, TFzCharCollector);
        device.P = &collector->super;
        // A negative aLimit becomes 0, so nothing is kept and any counted character marks the
        // result truncated.
        collector->Limit = size_t(std::max<qsizetype>(0, aLimit));
        collector->super.fill_text = CollectFilled;
        collector->super.stroke_text = CollectStroked;
        collector->super.clip_text = CollectClip;
        collector->super.clip_stroke_text = CollectClipStroke;
        collector->super.ignore_text = CollectIgnored;
        // With drop_device set, dropping the device handle frees the Chars buffer, also when
        // FzCall raises.
        collector->super.drop_device = DropCollector;
        fz_run_page(ctx, &page->super, device.P, fz_identity, cookie);
        fz_close_device(ctx, device.P);
        if (__atomic_load_n(&cookie->abort, __ATOMIC_RELAXED))
            fz_throw(ctx, FZ_ERROR_GENERIC, "abgebrochen");
    });
    // device.P points at super, the collector's first member, so it casts back to the collector.
    const auto* collector = reinterpret_cast<const TFzCharCollector*>(device.P);
    result.Truncated = collector->Truncated != 0;
    result.Text.reserve(qsizetype(collector->Count));
    for (size_t i = 0; i < collector->Count; ++i) {
        const int c = collector->Chars[i];
        // CollectChars never stores a negative value, so only the upper bound needs checking.
        const char32_t codePoint = c <= 0x10FFFF ? char32_t(c) : char32_t(0xFFFD);
        if (QChar::requiresSurrogates(codePoint)) {
            result.Text.append(QChar(QChar::highSurrogate(codePoint)));
            result.Text.append(QChar(QChar::lowSurrogate(codePoint)));
        } else {
            result.Text.append(QChar(char16_t(codePoint)));
        }
    }
    return result;
}

QList<TFPdfTextMatch> TFPdf::FindText(int aPageIndex, const QString& aText, bool aCaseSensitive) const {
    QList<TFPdfTextMatch> matches;
    // An empty search text gives no matches instead of one at every position.
    if (aText.isEmpty())
        return matches;
    const TFPdfPageText page = PageText(aPageIndex);
    const Qt::CaseSensitivity cs = aCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The next search starts after the end of a match, so matches never overlap: "aa" in "aaa" is
    // found once, at 0.
    for (qsizetype at = page.Text.indexOf(aText, 0, cs); at >= 0;
         at = page.Text.indexOf(aText, at + aText.size(), cs)) {
        TFPdfTextMatch match{int(at), int(aText.size()), {}};
        bool lineOpen = false;
        // One rectangle per line of the match: characters on a line are merged into the open
        // rectangle, and '\n' closes it so the next character starts a new one.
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
