// The file viewer: which stored version is shown, read from the store into memory.
#include "uFileViewer.h"

#include "uBaseSystem.h"
#include "uFileViewerSource.h"
#include "uSupport.h"

#include <QDir>
#include <QFileInfo>

TFileViewer::TFileViewer(TBaseSystem& ACore, QWidget* aOwner) : TPdfViewForm(aOwner), FCore(ACore) {}

TPDFVersion TFileViewer::NoVersion() {
    TPDFVersion v;
    v.FID = QStringLiteral("-1");
    v.FObjectID = QStringLiteral("-1");
    v.FFileExtension = QStringLiteral(".pdf");
    return v;
}

void TFileViewer::LoadFile(const TPDFVersion& APDFVersion, const QString& aFileDesc) {
    CloseFile(false);
    const TStoredFileContent source = FileViewerSource(FCore, APDFVersion);
    if (source.InMemory)
        LoadFromBytes(source.Content);
    else
        LoadFromFile(source.Fullname);
    FFullname = source.Fullname;
    FFileDesc = aFileDesc;
    FPDFVersion = APDFVersion;
}

void TFileViewer::CloseFile(bool ADeleteTempFile) {
    ClosePdfView();
    // Only a plain working copy inside the private temporary folder is ever wiped here.
    if (ADeleteTempFile && !FFullname.isEmpty() && QFileInfo(FFullname).isFile()) {
        try {
            const QString temp = QDir::cleanPath(GetTempDir()) + u'/';
            if (QDir::cleanPath(QFileInfo(FFullname).absoluteFilePath()).startsWith(temp))
                WipeAndDeleteFile(FFullname);
        } catch (const std::exception&) {
            // a copy that cannot be wiped is left to the logout's cleaning
        }
    }
    FFullname.clear();
    FFileDesc.clear();
    FPDFVersion = NoVersion();
}

QByteArray TFileViewer::DocumentContent() const {
    const TFPdf* pdf = PdfCtrl()->PdfDocument();
    if (!pdf || !PdfCtrl()->Active())
        throw EPdfViewError(QStringLiteral("Kein PDF-Dokument geladen."));
    return pdf->SaveToBytes();
}

void TFileViewer::MarkSaved() { PdfCtrl()->ResetModified(); }
