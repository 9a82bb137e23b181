#pragma once
// Private to the engine: the MuPDF context and document of one TFPdf, RAII handles, and the one place
// where MuPDF's setjmp-based errors become EFPdfError.
//
// Rule for code inside FzCall bodies: only MuPDF calls and plain values — no C++ object with a
// destructor may live across a MuPDF call there (a MuPDF error longjmps out of the body), and no C++
// exception may leave the body. Results are handed out through handles and plain variables declared
// before the call.

#include "uFPdfError.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <QString>
#include <atomic>
#include <mutex>

// Runs aBody inside fz_try; a MuPDF error raises EFPdfError "<aWhat> (<MuPDF message>)".
template <typename TBody> void FzCall(fz_context* aCtx, const QString& aWhat, TBody&& aBody) {
    char detail[256] = {0};
    volatile bool failed = false; // written after the longjmp of a MuPDF error
    fz_try(aCtx) { aBody(); }
    fz_catch(aCtx) {
        failed = true;
        fz_strlcpy(detail, fz_caught_message(aCtx), sizeof detail);
    }
    if (failed)
        throw EFPdfError(QStringLiteral("%1 (%2)").arg(aWhat, QString::fromUtf8(detail)));
}

// Owns one reference to a MuPDF object; dropped with its context when the handle goes.
template <typename T, void (*Drop)(fz_context*, T*)> class TFzHandle {
public:
    explicit TFzHandle(fz_context* aCtx) : FCtx(aCtx) {}
    ~TFzHandle() { Reset(); }
    TFzHandle(const TFzHandle&) = delete;
    TFzHandle& operator=(const TFzHandle&) = delete;
    void Reset() {
        if (P)
            Drop(FCtx, P);
        P = nullptr;
    }
    T* P = nullptr;

private:
    fz_context* FCtx;
};

using TFzPixmap = TFzHandle<fz_pixmap, fz_drop_pixmap>;
using TFzDevice = TFzHandle<fz_device, fz_drop_device>;
using TFzBuffer = TFzHandle<fz_buffer, fz_drop_buffer>;
using TFzOutput = TFzHandle<fz_output, fz_drop_output>;
using TFzImage = TFzHandle<fz_image, fz_drop_image>;
using TFzStream = TFzHandle<fz_stream, fz_drop_stream>;
using TFzTextPage = TFzHandle<fz_stext_page, fz_drop_stext_page>;
using TPdfObj = TFzHandle<pdf_obj, pdf_drop_obj>;
using TPdfAnnot = TFzHandle<pdf_annot, pdf_drop_annot>;
using TFzPage = TFzHandle<fz_page, fz_drop_page>;

// Context, document and the one loaded page of a TFPdf. The members are guarded by Mutex unless they say otherwise.
struct TFPdfEngine {
    TFPdfEngine();
    ~TFPdfEngine();
    TFPdfEngine(const TFPdfEngine&) = delete;
    TFPdfEngine& operator=(const TFPdfEngine&) = delete;

    // Opens from a file (aBytes empty) or from aBytes (kept alive by the caller while open).
    void Open(const QString& aFileName, const QByteArray& aBytes, const QString& aPassword);
    void Create();
    void Close();
    bool IsOpen() const { return Opened; }

    void RequireOpen() const;
    // Raises unless 0 <= aPageIndex < page count.
    void RequirePage(int aPageIndex) const;
    // The page, loaded once and kept until another page is needed or ReloadPage.
    pdf_page* Page(int aPageIndex);
    void DropPage();
    // Page coordinates (y up) -> MuPDF's page space (y down, /Rotate applied).
    fz_matrix PageCtm(int aPageIndex);
    fz_rect PageBounds(int aPageIndex);

    // Where the loaded page lies, kept beside it when it loads.
    struct TPlacement {
        int Page = -1;
        fz_matrix Ctm = fz_identity;
        fz_rect Bounds = fz_empty_rect;
    };
    // The placement of aPageIndex. Takes Mutex only when that page is not the loaded one, so that the
    // user-interface thread maps points on the shown page while the render thread holds Mutex for a whole
    // render. Call without Mutex.
    TPlacement PlacementOf(int aPageIndex);

    mutable std::mutex Mutex;
    fz_context* Ctx = nullptr;
    pdf_document* Doc = nullptr;
    QString Name; // for messages: file name, or empty for bytes and new documents
    // Written under Mutex, read without it: whether a document is open and its shape never wait for a render.
    std::atomic<bool> Opened = false;
    std::atomic<int> PageCount = 0;
    std::atomic<int> Permissions = -1;

private:
    pdf_page* FPage = nullptr;
    mutable std::mutex FPlacementMutex; // taken inside Mutex, never the other way round
    // Of FPage (its Page is FPage's number); written under both mutexes, so either one suffices to read it.
    TPlacement FPlacement;
};

QString FPdfPageText(int aPageIndex); // "Seite n" for messages (1-based)
QString FromPdfText(const char* aUtf8);
