/*
 * Owns the MuPDF context and one document, opened from a file or from memory or newly created, and
 * keeps at most one loaded page together with its placement. Open and Create each start with
 * Close, and a failure while opening calls Close again, so an error leaves the engine closed. The
 * Require methods raise on an unopened document or an out-of-range page index before any page
 * access. Page stores the page's transform and bounds in FPlacement under FPlacementMutex, so
 * PlacementOf can answer for the loaded page without waiting for Mutex; DropPage clears both.
 */
#include "uFPdfMuPdf.h"

#include <QFile>

// Turns the 0-based index into the 1-based number shown to users: index 0 gives "Seite 1".
QString FPdfPageText(int aPageIndex) { return QStringLiteral("Seite %1").arg(aPageIndex + 1); }

// A null pointer yields a null QString.
QString FromPdfText(const char* aUtf8) { return aUtf8 ? QString::fromUtf8(aUtf8) : QString(); }

TFPdfEngine::TFPdfEngine() {
    Ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    // fz_new_context reports failure by returning null, not through an error.
    if (!Ctx)
        throw EFPdfError(QStringLiteral("Das PDF-Modul kann nicht gestartet werden (zu wenig Speicher)."));
    // MuPDF prints errors and repair warnings to stderr; errors reach the caller as EFPdfError instead.
    fz_set_error_callback(
        Ctx, [](void*, const char*) {}, nullptr);
    fz_set_warning_callback(
        Ctx, [](void*, const char*) {}, nullptr);
}

TFPdfEngine::~TFPdfEngine() {
    // The document and the page are dropped before the context they were made in.
    Close();
    fz_drop_context(Ctx);
}

void TFPdfEngine::Open(const QString& aFileName, const QByteArray& aBytes, const QString& aPassword) {
    // Close first, so a previous document and page are released and the fields reset before
    // anything can fail.
    Close();
    Name = aFileName;
    const QString what = QStringLiteral("Die PDF-Datei \"%1\" kann nicht geöffnet werden").arg(Name);
    // Checked only for file reads; non-empty aBytes means the file name serves for messages alone.
    if (aBytes.isEmpty() && !QFile::exists(aFileName))
        throw EFPdfError(QStringLiteral("Datei \"%1\" nicht vorhanden.").arg(aFileName));

    const QByteArray path = aFileName.toUtf8();
    const QByteArray password = aPassword.toUtf8();
    int needsPassword = 0;
    int authenticated = 0;
    int pages = 0;
    int permissionBits = 0;
    int encrypted = 0;
    // If opening fails, Close drops any half-opened Doc and clears Name before the error passes
    // on.
    try {
        TFzStream stream(Ctx);
        FzCall(Ctx, what, [&] {
            stream.P = aBytes.isEmpty()
                           ? fz_open_file(Ctx, path.constData())
                           : fz_open_memory(Ctx, reinterpret_cast<const unsigned char*>(aBytes.constData()),
                                            size_t(aBytes.size()));
            Doc = pdf_open_document_with_stream(Ctx, stream.P);
            needsPassword = pdf_needs_password(Ctx, Doc);
        });
    } catch (...) {
        Close();
        throw;
    }
    try {
        FzCall(Ctx, what, [&] {
            // A given password is tried even when the empty user password opens the document: the
            // owner password lifts the permission limits.
            if (needsPassword || !password.isEmpty())
                authenticated = pdf_authenticate_password(Ctx, Doc, password.constData());
            // Pages, encryption and permission bits are read only when the document is readable:
            // no password needed, or the given one was accepted.
            if (!needsPassword || authenticated) {
                pages = pdf_count_pages(Ctx, Doc);
                pdf_obj* encrypt = pdf_dict_get(Ctx, pdf_trailer(Ctx, Doc), PDF_NAME(Encrypt));
                encrypted = pdf_is_dict(Ctx, encrypt);
                permissionBits = pdf_dict_get_int(Ctx, encrypt, PDF_NAME(P));
            }
        });
        if (needsPassword && !authenticated)
            throw EFPdfError(QStringLiteral("Das Kennwort der PDF-Datei \"%1\" ist falsch.").arg(Name));
        // pages stays 0 when reading was skipped, but that case already raised just above, so this
        // error means a document with no pages.
        if (pages <= 0)
            throw EFPdfError(Name.isEmpty() ? QStringLiteral("Das PDF-Dokument hat keine Seiten")
                                            : QStringLiteral("Datei \"%1\" hat keine Seiten").arg(Name));
    } catch (...) {
        Close();
        throw;
    }
    PageCount = pages;
    // Bit 3 of the authentication result: opened with the owner password, which lifts all limits.
    Permissions = (encrypted && !(authenticated & 4)) ? permissionBits : -1;
    Opened = true;
}

void TFPdfEngine::Create() {
    // The new document has no pages until pages are added to it.
    Close();
    FzCall(Ctx, QStringLiteral("Ein neues PDF-Dokument kann nicht angelegt werden"),
           [&] { Doc = pdf_create_document(Ctx); });
    PageCount = 0;
    Permissions = -1;
    Opened = true;
}

void TFPdfEngine::Close() {
    // Opened goes false first, so readers without Mutex see the document as closed before it is
    // torn down.
    Opened = false;
    DropPage();
    if (Doc)
        pdf_drop_document(Ctx, Doc);
    Doc = nullptr;
    Name.clear();
    PageCount = 0;
    Permissions = -1;
}

void TFPdfEngine::RequireOpen() const {
    if (!Opened)
        throw EFPdfError(QStringLiteral("Kein PDF-Dokument geöffnet."));
}

void TFPdfEngine::RequirePage(int aPageIndex) const {
    RequireOpen();
    // Index 3 on a document of 3 pages raises with "Seite 4" and a count of 3.
    if (aPageIndex < 0 || aPageIndex >= PageCount)
        throw EFPdfError(QStringLiteral("Die Seite %1 gibt es nicht, das PDF-Dokument hat %2 Seiten.")
                             .arg(aPageIndex + 1)
                             .arg(PageCount));
}

pdf_page* TFPdfEngine::Page(int aPageIndex) {
    RequirePage(aPageIndex);
    // The requested page is already loaded, so it is returned without loading it again.
    if (FPage && FPlacement.Page == aPageIndex)
        return FPage;
    DropPage();
    TPlacement placement;
    placement.Page = aPageIndex;
    try {
        // The placement is built in a local and copied into FPlacement only after every MuPDF call
        // succeeded.
        FzCall(Ctx, QStringLiteral("%1 kann nicht gelesen werden").arg(FPdfPageText(aPageIndex)), [&] {
            FPage = pdf_load_page(Ctx, Doc, aPageIndex);
            pdf_page_transform(Ctx, FPage, nullptr, &placement.Ctm);
            placement.Bounds = fz_bound_page(Ctx, &FPage->super);
        });
    } catch (...) {
        DropPage(); // a page without its placement is not kept
        throw;
    }
    // The caller holds Mutex; taking FPlacementMutex inside it keeps the lock order stated in the
    // header.
    std::lock_guard lock(FPlacementMutex);
    FPlacement = placement;
    return FPage;
}

void TFPdfEngine::DropPage() {
    if (FPage)
        fz_drop_page(Ctx, &FPage->super);
    FPage = nullptr;
    // The reset placement has Page -1, so PlacementOf no longer finds the dropped page without
    // Mutex.
    std::lock_guard lock(FPlacementMutex);
    FPlacement = TPlacement();
}

fz_matrix TFPdfEngine::PageCtm(int aPageIndex) {
    // Page makes sure the page and its placement are loaded; the caller holds Mutex, which
    // suffices to read FPlacement.
    Page(aPageIndex);
    return FPlacement.Ctm;
}

fz_rect TFPdfEngine::PageBounds(int aPageIndex) {
    Page(aPageIndex);
    return FPlacement.Bounds;
}

TFPdfEngine::TPlacement TFPdfEngine::PlacementOf(int aPageIndex) {
    {
        std::lock_guard lock(FPlacementMutex);
        // The reset placement has Page -1, so the check on aPageIndex keeps an index of -1 from
        // matching it.
        if (FPlacement.Page == aPageIndex && aPageIndex >= 0)
            return FPlacement;
    }
    // Loads the page under Mutex; RequirePage raises here for an index that does not exist.
    std::lock_guard lock(Mutex);
    Page(aPageIndex);
    return FPlacement;
}
