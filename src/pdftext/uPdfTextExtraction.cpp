/*
 * Extracts the text of a PDF page by page with MuPDF under limits of memory and time.
 * ExtractPdfText builds a MuPDF context whose allocator is the budget functions, opens the
 * document through OpenDocument, then for each page sets the watchdog's page deadline, runs
 * RunPage into a structured-text page and turns it into lines with PageText and TPageTextLines.
 * The loop and the watchdog thread share the cookie's abort flag and the watchdog's reason; after
 * each page the loop reads that reason, and budget.Exceeded, to decide whether the run ends. A
 * failed page is only remembered, and it is reported when nothing else ended the run.
 */
#include "uPdfTextExtraction.h"

#include "uPdfTextLines.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using TClock = std::chrono::steady_clock;

// MuPDF's allocations counted against the limit; a refused allocation becomes a MuPDF memory error.
struct TMemoryBudget {
    // Bytes currently handed to MuPDF, counted without the headers.
    size_t Used = 0;
    size_t Limit = 0;
    bool Exceeded = false;
};
// Each block keeps its requested size in the bytes before the payload, so BudgetFree and
// BudgetRealloc can take it off Used.
constexpr size_t HeaderSize = 16; // keeps the payload aligned as malloc's

void* BudgetMalloc(void* AUser, size_t ASize) {
    auto* budget = static_cast<TMemoryBudget*>(AUser);
    // The room left is Limit minus Used, clamped at zero so the unsigned subtraction cannot wrap.
    // With Limit 512 MiB and Used 510 MiB, a 4 MiB request is refused and Exceeded is set, which
    // lets the caller tell the limit apart from a failure of malloc itself.
    if (ASize > budget->Limit - std::min(budget->Limit, budget->Used)) {
        budget->Exceeded = true;
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(ASize + HeaderSize));
    if (!block)
        return nullptr;
    std::memcpy(block, &ASize, sizeof ASize);
    budget->Used += ASize;
    return block + HeaderSize;
}

void BudgetFree(void* AUser, void* APtr) {
    if (!APtr)
        return;
    auto* block = static_cast<unsigned char*>(APtr) - HeaderSize;
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    static_cast<TMemoryBudget*>(AUser)->Used -= size;
    std::free(block);
}

// A null pointer behaves as malloc and size zero as free. Only growth is checked against the
// limit: with old 100 and new 300, the 200 extra bytes must fit; shrinking always passes.
void* BudgetRealloc(void* AUser, void* APtr, size_t ASize) {
    if (!APtr)
        return BudgetMalloc(AUser, ASize);
    if (ASize == 0) {
        BudgetFree(AUser, APtr);
        return nullptr;
    }
    auto* budget = static_cast<TMemoryBudget*>(AUser);
    auto* block = static_cast<unsigned char*>(APtr) - HeaderSize;
    size_t old = 0;
    std::memcpy(&old, block, sizeof old);
    if (ASize > old && ASize - old > budget->Limit - std::min(budget->Limit, budget->Used)) {
        budget->Exceeded = true;
        return nullptr;
    }
    // realloc may move the block with its header, so the size is written again into the new
    // header.
    auto* grown = static_cast<unsigned char*>(std::realloc(block, ASize + HeaderSize));
    if (!grown)
        return nullptr;
    std::memcpy(grown, &ASize, sizeof ASize);
    budget->Used = budget->Used - old + ASize;
    return grown + HeaderSize;
}

// Sets the cookie's abort flag when the page's or the document's time is up or the caller asks to stop.
// MuPDF polls the flag while it interprets a page.
class TWatchdog {
public:
    // FThread is declared last, so the thread starts only after the other members are initialised.
    // FStop is held by reference and must outlive the watchdog.
    TWatchdog(fz_cookie& ACookie, TClock::time_point ADocumentDeadline, const std::function<bool()>& AStop)
        : FCookie(ACookie), FDocumentDeadline(ADocumentDeadline), FStop(AStop), FThread([this] { Run(); }) {}
    // FDone is set under the lock and the thread is joined, so the thread no longer touches the
    // cookie once the watchdog is gone.
    ~TWatchdog() {
        {
            std::lock_guard lock(FMutex);
            FDone = true;
        }
        FWake.notify_all();
        FThread.join();
    }
    // Clears the reason and the abort flag for the next page; the document deadline stays as it
    // was.
    void StartPage(TClock::time_point ADeadline) {
        std::lock_guard lock(FMutex);
        FPageDeadline = ADeadline;
        FReason = TReason::None;
        __atomic_store_n(&FCookie.abort, 0, __ATOMIC_RELAXED);
    }
    enum class TReason { None, Page, Document, Stop };
    TReason Reason() {
        std::lock_guard lock(FMutex);
        return FReason;
    }

private:
    // Checks every 20 ms. A stop request wins over the document deadline, which wins over the page
    // deadline; once a reason is set it stays until StartPage clears it.
    void Run() {
        std::unique_lock lock(FMutex);
        while (!FDone) {
            FWake.wait_for(lock, std::chrono::milliseconds(20));
            if (FDone || FReason != TReason::None)
                continue;
            const auto now = TClock::now();
            if (FStop && FStop())
                FReason = TReason::Stop;
            else if (now > FDocumentDeadline)
                FReason = TReason::Document;
            else if (now > FPageDeadline)
                FReason = TReason::Page;
            if (FReason != TReason::None)
                __atomic_store_n(&FCookie.abort, 1, __ATOMIC_RELAXED);
        }
    }

    fz_cookie& FCookie;
    const TClock::time_point FDocumentDeadline;
    const std::function<bool()>& FStop;
    std::mutex FMutex;
    std::condition_variable FWake;
    // No page deadline holds until the first StartPage.
    TClock::time_point FPageDeadline = TClock::time_point::max();
    TReason FReason = TReason::None;
    bool FDone = false;
    std::thread FThread;
};

// The MuPDF steps in plain C style: no C++ object lives across a call that may longjmp.
bool OpenDocument(fz_context* ACtx, const QByteArray& APdf, fz_document** ADoc, int* APages, bool* ALocked,
                  bool* ARepaired, char* AError, size_t AErrorSize) {
    // A password-protected document that opens with the empty password is not treated as locked; a
    // locked one reports zero pages.
    fz_stream* stream = nullptr;
    fz_document* doc = nullptr;
    bool ok = true;
    // fz_var keeps these locals valid after the longjmp into fz_catch.
    fz_var(stream);
    fz_var(doc);
    fz_try(ACtx) {
        stream = fz_open_memory(ACtx, reinterpret_cast<const unsigned char*>(APdf.constData()), size_t(APdf.size()));
        doc = fz_open_document_with_stream(ACtx, "application/pdf", stream);
        *ALocked = fz_needs_password(ACtx, doc) && !fz_authenticate_password(ACtx, doc, "");
        *APages = *ALocked ? 0 : fz_count_pages(ACtx, doc);
        pdf_document* pdf = pdf_document_from_fz_document(ACtx, doc);
        *ARepaired = pdf && pdf_was_repaired(ACtx, pdf);
    }
    fz_always(ACtx) { fz_drop_stream(ACtx, stream); }
    // On failure the half-opened document is dropped, null is returned and the message is copied,
    // cut to AErrorSize.
    fz_catch(ACtx) {
        fz_drop_document(ACtx, doc);
        doc = nullptr;
        fz_strlcpy(AError, fz_caught_message(ACtx), AErrorSize);
        ok = false;
    }
    *ADoc = doc;
    return ok;
}

// Returns the page's structured text, or null with the message in AError; the cookie lets the
// watchdog abort fz_run_page.
fz_stext_page* RunPage(fz_context* ACtx, fz_document* ADoc, int AIndex, fz_cookie* ACookie, char* AError,
                       size_t AErrorSize) {
    fz_page* page = nullptr;
    fz_device* device = nullptr;
    fz_stext_page* text = nullptr;
    fz_var(page);
    fz_var(device);
    fz_var(text);
    fz_try(ACtx) {
        page = fz_load_page(ACtx, ADoc, AIndex);
        text = fz_new_stext_page(ACtx, fz_bound_page(ACtx, page));
        fz_stext_options options{};
        options.flags = 0; // ligatures expanded, white space normalised, no images
        device = fz_new_stext_device(ACtx, text, &options);
        fz_run_page(ACtx, page, device, fz_identity, ACookie);
        fz_close_device(ACtx, device);
    }
    // The device and the page are dropped on both paths; only the text leaves this function.
    fz_always(ACtx) {
        fz_drop_device(ACtx, device);
        fz_drop_page(ACtx, page);
    }
    fz_catch(ACtx) {
        fz_drop_stext_page(ACtx, text);
        text = nullptr;
        fz_strlcpy(AError, fz_caught_message(ACtx), AErrorSize);
    }
    return text;
}

// Control characters, surrogate code points and values beyond U+10FFFF become a space; a character
// above U+FFFF becomes a surrogate pair. A line stops being read once it is longer than
// AMaxLength, and the loops stop once the text is full.
QString PageText(const fz_stext_page* AText, qsizetype AMaxLength) {
    TPageTextLines lines(AMaxLength);
    QString line;
    for (const fz_stext_block* block = AText->first_block; block && !lines.Full(); block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (const fz_stext_line* l = block->u.t.first_line; l && !lines.Full(); l = l->next) {
            line.clear();
            for (const fz_stext_char* ch = l->first_char; ch; ch = ch->next) {
                const char32_t c = char32_t(ch->c);
                if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
                    line.append(u' ');
                } else if (c < 0x10000) {
                    line.append(QChar(char16_t(c)));
                } else {
                    line.append(QChar(QChar::highSurrogate(c)));
                    line.append(QChar(QChar::lowSurrogate(c)));
                }
                if (line.size() > AMaxLength)
                    break;
            }
            lines.AddLine(line);
        }
        // A line-end hyphen at the end of a block never joins the first line of the next block.
        lines.EndBlock();
    }
    return lines.Take();
}

// Milliseconds as seconds with up to three significant digits and a decimal comma: 10000 gives
// "10", 2500 gives "2,5".
QString Seconds(int AMilliseconds) { return QString::number(AMilliseconds / 1000.0, 'g', 3).replace(u'.', u','); }

} // namespace

TPageTextExtraction ExtractPdfText(const QByteArray& APdf, const TPdfTextLimits& ALimits,
                                   const std::function<bool()>& AStop) {
    TPageTextExtraction result;
    // The budget lives on this stack; every return path drops the context before leaving.
    TMemoryBudget budget{0, ALimits.MemoryBytes, false};
    const fz_alloc_context alloc{&budget, BudgetMalloc, BudgetRealloc, BudgetFree};
    // A small resource store: documents are read once, page by page.
    fz_context* ctx = fz_new_context(&alloc, nullptr, size_t(8) << 20);
    // Null when the context's own allocations fail, for example under a very small memory limit.
    if (!ctx) {
        result.Problem = QStringLiteral("Kein Speicher für die Textauslese");
        return result;
    }
    // MuPDF prints its errors and warnings to stderr by default; here they become the Problem.
    fz_set_error_callback(
        ctx, [](void*, const char*) {}, nullptr);
    fz_set_warning_callback(
        ctx, [](void*, const char*) {}, nullptr);
    char error[256] = {0};
    fz_document* doc = nullptr;
    int pages = 0;
    bool locked = false;
    bool repaired = false;
    fz_register_document_handlers(ctx);
    if (!OpenDocument(ctx, APdf, &doc, &pages, &locked, &repaired, error, sizeof error)) {
        // A refused allocation while opening is reported as the memory limit rather than as
        // MuPDF's message.
        result.Problem = budget.Exceeded ? QStringLiteral("Speichergrenze beim Öffnen überschritten")
                                         : QStringLiteral("Kein lesbares PDF (%1)").arg(QString::fromUtf8(error));
        fz_drop_context(ctx);
        return result;
    }
    if (locked) {
        result.Problem = QStringLiteral("Das PDF ist mit einem Kennwort verschlüsselt");
        fz_drop_document(ctx, doc);
        fz_drop_context(ctx);
        return result;
    }
    result.Texts.PageCount = pages;
    // One cookie serves every page; StartPage resets its abort flag.
    fz_cookie cookie{};
    QString pageError; // the first page that could not be read; the others are read on
    {
        // The document's time counts from here. The block ends before the document and the context
        // are dropped, so the watchdog thread has stopped by then.
        TWatchdog watchdog(cookie, TClock::now() + std::chrono::milliseconds(ALimits.DocumentMilliseconds), AStop);
        for (int i = 0; i < pages; ++i) {
            watchdog.StartPage(TClock::now() + std::chrono::milliseconds(ALimits.PageMilliseconds));
            // Cleared so a failed page cannot report the message of an earlier one.
            error[0] = 0;
            fz_stext_page* text = RunPage(ctx, doc, i, &cookie, error, sizeof error);
            const TWatchdog::TReason reason = watchdog.Reason();
            // A text made while the watchdog gave a reason is discarded; empty pages are not
            // stored, and page numbers start at 1.
            if (text && reason == TWatchdog::TReason::None) {
                QString pageText = PageText(text, ALimits.PageCharacters);
                if (!pageText.isEmpty())
                    result.Texts.Pages.append(TPageText{i + 1, std::move(pageText)});
            }
            fz_drop_stext_page(ctx, text);
            // The first reason found ends the loop; pages read before it stay in the result.
            if (reason == TWatchdog::TReason::Stop) {
                result.Stopped = true;
                break;
            }
            if (reason == TWatchdog::TReason::Document) {
                result.Problem = QStringLiteral("Zeitgrenze von %1 s für das Dokument auf Seite %2 überschritten")
                                     .arg(Seconds(ALimits.DocumentMilliseconds))
                                     .arg(i + 1);
                break;
            }
            if (reason == TWatchdog::TReason::Page) {
                result.Problem = QStringLiteral("Zeitgrenze von %1 s für Seite %2 überschritten")
                                     .arg(Seconds(ALimits.PageMilliseconds))
                                     .arg(i + 1);
                break;
            }
            // Exceeded is never reset, so the memory limit ends the run at the page where it was
            // first reached.
            if (budget.Exceeded) {
                result.Problem = QStringLiteral("Speichergrenze von %1 MiB auf Seite %2 überschritten")
                                     .arg(ALimits.MemoryBytes >> 20)
                                     .arg(i + 1);
                break;
            }
            // Other failed pages do not end the run; only the first one's message is kept.
            if (!text && pageError.isEmpty())
                pageError = QStringLiteral("Seite %1 ist nicht lesbar (%2)").arg(i + 1).arg(QString::fromUtf8(error));
        }
    }
    if (result.Problem.isEmpty() && !result.Stopped)
        result.Problem = pageError;
    // MuPDF repairs broken files as it can; one that yields no text at all was not really read.
    if (result.Problem.isEmpty() && !result.Stopped && repaired && result.Texts.Pages.isEmpty())
        result.Problem = QStringLiteral("Das PDF ist beschädigt");
    fz_drop_document(ctx, doc);
    fz_drop_context(ctx);
    return result;
}
