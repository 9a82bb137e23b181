/*
 * Implements TFPdf's source handling, opening and closing, page index, page sizes, title, page
 * refresh and saving on top of the MuPDF engine object. The setters only store the source for the
 * next activation; SetActive copies it into the Open fields while holding the engine mutex, and
 * OpenSource hands that copy back so another instance can open the same document. Opening,
 * closing, reading the title, page refresh and saving all lock the engine mutex. OnPageChange is
 * called only after the lock is released, so a handler never runs under it. Every save path goes
 * through SaveToBytes, which writes a full, compressed copy.
 */
#include "uFPdf.h"

#include "uFPdfMuPdf.h"

#include <QIODevice>
#include <QSaveFile>

TFPdf::TFPdf() : FEngine(std::make_unique<TFPdfEngine>()) {}

TFPdf::~TFPdf() = default;

QString TFPdf::FileName() const { return FFileName; }

// Clearing the bytes makes the file name the source; SetBytes does the reverse, so at most one of
// the two is set.
void TFPdf::SetFileName(const QString& aFileName) {
    FFileName = aFileName;
    FBytes.clear();
}

void TFPdf::SetBytes(const QByteArray& aBytes) {
    FBytes = aBytes;
    FFileName.clear();
}

QString TFPdf::Password() const { return FPassword; }

void TFPdf::SetPassword(const QString& aPassword) { FPassword = aPassword; }

// Returns the copies taken at activation, so later SetFileName or SetBytes calls do not change it;
// CreateDocument clears both copies, so a created document raises here.
TFPdfSource TFPdf::OpenSource() const {
    FEngine->RequireOpen();
    if (FOpenBytes.isEmpty() && FOpenFileName.isEmpty())
        throw EFPdfError(QStringLiteral("Das Dokument wurde nicht aus einer Datei gelesen."));
    return TFPdfSource{FOpenFileName, FOpenBytes, FOpenPassword};
}

// Empty bytes select the file name; when both are set the bytes win and the file name is dropped.
void TFPdf::SetSource(const TFPdfSource& aSource) {
    if (aSource.Bytes.isEmpty())
        SetFileName(aSource.FileName);
    else
        SetBytes(aSource.Bytes);
    SetPassword(aSource.Password);
}

bool TFPdf::Active() const { return FEngine->IsOpen(); }

void TFPdf::SetActive(bool aActive) {
    {
        std::lock_guard lock(FEngine->Mutex);
        // A repeated activation or deactivation returns at once, without resetting the page index
        // or firing OnPageChange.
        if (aActive == FEngine->IsOpen())
            return;
        if (aActive) {
            if (FBytes.isEmpty() && FFileName.isEmpty())
                throw EFPdfError(QStringLiteral("Es wurde keine PDF-Datei angegeben."));
            // The bytes are stored before Open because the engine reads from FOpenBytes; if
            // opening fails they are released again and the exception passes on unchanged.
            FOpenBytes = FBytes;
            try {
                FEngine->Open(FFileName, FOpenBytes, FPassword);
            } catch (...) {
                FOpenBytes.clear();
                throw;
            }
            // The file name is remembered only for a file source, so OpenSource reports bytes or a
            // file name, never both.
            FOpenFileName = FBytes.isEmpty() ? FFileName : QString();
            FOpenPassword = FPassword;
        } else {
            FEngine->Close();
            FOpenBytes.clear();
            FOpenFileName.clear();
        }
    }
    // After opening the first page is current (0), after closing -1; OnPageChange fires once
    // either way.
    FPageIndex = aActive ? 0 : -1;
    if (OnPageChange)
        OnPageChange();
}

void TFPdf::CreateDocument() {
    {
        std::lock_guard lock(FEngine->Mutex);
        FEngine->Create();
        FOpenBytes.clear();
        FOpenFileName.clear();
    }
    // The created document has no pages, so no page is current; OnPageChange is not fired here.
    FPageIndex = -1;
}

int TFPdf::PageCount() const { return FEngine->PageCount; }

int TFPdf::PageIndex() const { return FPageIndex; }

void TFPdf::SetPageIndex(int aPageIndex) {
    // An invalid index raises before anything changes; setting the current page again is a no-op
    // without notification.
    FEngine->RequirePage(aPageIndex);
    if (aPageIndex == FPageIndex)
        return;
    FPageIndex = aPageIndex;
    if (OnPageChange)
        OnPageChange();
}

double TFPdf::PageWidth(int aPageIndex) const {
    const fz_rect bounds = FEngine->PlacementOf(aPageIndex).Bounds;
    // Converted to double before subtracting; e.g. bounds 0 to 595.28 give a width of 595.28
    // points.
    return double(bounds.x1) - bounds.x0;
}

double TFPdf::PageHeight(int aPageIndex) const {
    const fz_rect bounds = FEngine->PlacementOf(aPageIndex).Bounds;
    return double(bounds.y1) - bounds.y0;
}

int TFPdf::Permissions() const {
    // No mutex is taken here; RequireOpen raises when no document is open.
    FEngine->RequireOpen();
    return FEngine->Permissions;
}

QString TFPdf::Title() const {
    std::lock_guard lock(FEngine->Mutex);
    FEngine->RequireOpen();
    fz_context* ctx = FEngine->Ctx;
    const char* title = nullptr;
    // MuPDF errors raised inside the body reach the caller as EFPdfError with this message.
    FzCall(ctx, QStringLiteral("Der Titel des PDF-Dokuments kann nicht gelesen werden"), [&] {
        pdf_obj* info = pdf_dict_get(ctx, pdf_trailer(ctx, FEngine->Doc), PDF_NAME(Info));
        title = pdf_dict_get_text_string(ctx, info, PDF_NAME(Title));
    });
    return FromPdfText(title);
}

void TFPdf::UpdatePage(int aPageIndex) {
    std::lock_guard lock(FEngine->Mutex);
    pdf_page* page = FEngine->Page(aPageIndex);
    FzCall(FEngine->Ctx, QStringLiteral("%1 kann nicht aktualisiert werden").arg(FPdfPageText(aPageIndex)),
           [&] { pdf_update_page(FEngine->Ctx, page); });
}

void TFPdf::ReloadPage(int aPageIndex) {
    std::lock_guard lock(FEngine->Mutex);
    // Only the index is checked; DropPage drops whichever page the engine holds, so the next page
    // access reads it again from the document.
    FEngine->RequirePage(aPageIndex);
    FEngine->DropPage();
}

QByteArray TFPdf::SaveToBytes() const {
    std::lock_guard lock(FEngine->Mutex);
    FEngine->RequireOpen();
    fz_context* ctx = FEngine->Ctx;
    // The buffer and output wrappers live outside the FzCall body, so they are still alive when
    // the bytes are copied out at the end.
    TFzBuffer buffer(ctx);
    TFzOutput output(ctx);
    unsigned char* data = nullptr;
    size_t size = 0;
    FzCall(ctx, QStringLiteral("Das PDF-Dokument kann nicht gespeichert werden"), [&] {
        pdf_write_options options = pdf_default_write_options;
        options.do_incremental = 0;
        options.do_compress = 1;
        options.do_garbage = 1; // deleted notes must not stay behind as unreferenced objects
        // The 64 KiB is only the starting capacity; MuPDF grows the buffer as the document is
        // written.
        buffer.P = fz_new_buffer(ctx, size_t(64) * 1024);
        output.P = fz_new_output_with_buffer(ctx, buffer.P);
        pdf_write_document(ctx, FEngine->Doc, output.P, &options);
        // Closing the output flushes it into the buffer; only after that does the buffer storage
        // hold the whole file.
        fz_close_output(ctx, output.P);
        size = fz_buffer_storage(ctx, buffer.P, &data);
    });
    // data points into the buffer's storage; QByteArray makes its own copy here, before the buffer
    // wrapper goes out of scope.
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void TFPdf::SaveToStream(QIODevice& aStream) const {
    const QByteArray bytes = SaveToBytes();
    // A short write or an error (-1) raises with the device's error text; the stream position is
    // left wherever the write stopped.
    if (aStream.write(bytes) != bytes.size())
        throw EFPdfError(
            QStringLiteral("Das PDF-Dokument kann nicht geschrieben werden: %1").arg(aStream.errorString()));
}

void TFPdf::SaveToFile(const QString& aFileName) const {
    const QByteArray bytes = SaveToBytes();
    QSaveFile file(aFileName);
    // QSaveFile writes into a temporary file and replaces the target only on commit; when any step
    // fails, the target file stays untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EFPdfError(QStringLiteral("Die PDF-Datei \"%1\" kann nicht gespeichert werden: %2")
                             .arg(aFileName, file.errorString()));
}
