// Open, save and print the file of a view.
#include "uShareActions.h"

#include "uFPdf.h"
#include "uSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#include <utility>

namespace {

// The extension of a file name with its dot ("" without one).
QString ExtensionOf(const QString& AFullname) {
    // Only the file name part is searched, so a dot in a folder name is ignored.
    const QString name = QFileInfo(AFullname).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at position 0 does not count. For example, ".profile" gives "", while "report.v2.pdf"
    // gives ".pdf".
    return dot > 0 ? name.mid(dot) : QString();
}

// Writes a new file; never replaces one (also not one created since the caller looked).
void WriteNewFile(const QString& AFileName, const TShareFileInfo& AInfo) {
    // Without content in memory, the source file is copied. QFile::copy does not overwrite an
    // existing target.
    if (!AInfo.HasContent) {
        QFile source(AInfo.Fullname);
        if (!source.copy(AFileName))
            throw EInOutError(QStringLiteral("Die Datei \"%1\" konnte nicht nach \"%2\" kopiert werden: %3")
                                  .arg(AInfo.Fullname, AFileName, source.errorString()));
        return;
    }
    QFile target(AFileName);
    // NewOnly makes open fail if the file exists. A short write or a failed flush is reported as
    // an error as well.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        target.write(AInfo.Content) != AInfo.Content.size() || !target.flush())
        throw EInOutError(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                              .arg(AFileName, target.errorString()));
}

} // namespace

TShareActions::TShareActions(TSharePlatform APlatform) : FPlatform(std::move(APlatform)) {}

// Errors are swallowed here so that the destructor never throws.
TShareActions::~TShareActions() {
    try {
        WipeTempFile();
    } catch (...) {
    }
}

QString TShareActions::DisplayName(const QString& AFileDesc, const QString& AFullname) {
    // Invalid characters are removed from the description, which is cut to 120 characters before
    // the source's extension is added. For example, "Minutes 5/3" with the source "x.pdf" gives
    // the description without its invalid characters plus ".pdf".
    return RemoveInvalidFileNameChars(AFileDesc).left(120) + ExtensionOf(AFullname);
}

void TShareActions::WipeTempFile() {
    // The member is emptied before the wipe, so a failing wipe does not leave the old name behind
    // to be tried again.
    const QString file = std::exchange(FTempFile, QString());
    if (!file.isEmpty() && QFileInfo::exists(file))
        WipeAndDeleteFile(file);
}

void TShareActions::ClosePopup() { WipeTempFile(); }

// Every action first wipes the temp copy left by the previous Open, then asks the view for the
// file.
void TShareActions::Run(const std::function<void(const TShareFileInfo&)>& AAction) {
    WipeTempFile();
    TShareFileInfo info;
    if (FOnRequestFileInfo)
        FOnRequestFileInfo(info);
    // The source is wiped after the action, also after a failed one.
    struct TDeleteSource {
        const TShareFileInfo& Info;
        ~TDeleteSource() {
            if (Info.DeleteSourceAfterAction && !Info.Fullname.isEmpty() && QFileInfo::exists(Info.Fullname)) {
                try {
                    WipeAndDeleteFile(Info.Fullname);
                } catch (...) {
                }
            }
        }
    } deleteSource{info};
    if (info.Fullname.isEmpty())
        throw EShareError(QStringLiteral("Es wurde keine Datei übergeben."));
    AAction(info);
}

QString TShareActions::WriteTempCopy(const TShareFileInfo& AInfo) {
    // GetUniqueFileName picks a name in the temp folder, and WriteNewFile still refuses to
    // overwrite a file that appears under that name in between.
    QString target = GetUniqueFileName(GetTempDir() + DisplayName(AInfo.FileDesc, AInfo.Fullname));
    WriteNewFile(target, AInfo);
    return target;
}

void TShareActions::Open() {
    Run([this](const TShareFileInfo& AInfo) {
        // The temp copy is kept in FTempFile after opening, because the external viewer reads it.
        // It is wiped by the next Run, by ClosePopup or by the destructor.
        FTempFile = WriteTempCopy(AInfo);
        int error = 0;
        if (!FPlatform.OpenWith(FTempFile, error))
            throw EShareError(QStringLiteral("Es ist ein Fehler aufgetreten (Fehler %1)").arg(error));
    });
}

void TShareActions::Save() {
    Run([this](const TShareFileInfo& AInfo) {
        const QString ext = ExtensionOf(AInfo.Fullname);
        // Example: ".pdf" gives the filter "PDF (*.pdf)". Without an extension, no filter is
        // passed.
        const QString filter = ext.isEmpty() ? QString() : QStringLiteral("%1 (*%2)").arg(ext.mid(1).toUpper(), ext);
        const QString target =
            FPlatform.SaveFileName(FPlatform.DocumentsFolder, DisplayName(AInfo.FileDesc, AInfo.Fullname), filter);
        // An empty name means the save dialog was cancelled, and nothing is written.
        if (target.isEmpty())
            return;
        // An existing file, or a symbolic link even if its target is missing, is refused rather
        // than overwritten.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            throw EShareError(QStringLiteral("Diese Datei existiert bereits"));
        WriteNewFile(target, AInfo);
        if (FPlatform.Inform)
            FPlatform.Inform(QStringLiteral("Die Datei wurde unter %1 gespeichert.").arg(target));
    });
}

void TShareActions::Print() {
    Run([this](const TShareFileInfo& AInfo) {
        // The extension is compared in lower case, so ".PDF" also goes to the PDF path.
        if (ExtensionOf(AInfo.Fullname).toLower() == QStringLiteral(".pdf"))
            PrintPdf(AInfo);
        else
            PrintOther(AInfo);
    });
}

void TShareActions::PrintPdf(const TShareFileInfo& AInfo) {
    TFPdf document;
    if (AInfo.HasContent)
        document.SetBytes(AInfo.Content);
    else
        document.SetFileName(AInfo.Fullname);
    document.SetActive(true);
    // Any value other than -1 is treated as protected, and printing stops before the print dialog
    // opens.
    if (document.Permissions() != -1)
        throw EShareError(QStringLiteral("Das PDF ist geschützt und kann nicht ausgedruckt werden."));
    QPrinter printer(QPrinter::HighResolution);
    TPrintChoice choice;
    // The dialog offers a page range that runs up to the document's last page by default.
    choice.PageRange = true;
    choice.ToPage = document.PageCount();
    if (!FPlatform.PrintDialog(printer, choice))
        return;
    QString title = document.Title();
    // The file name without its extension is the fallback title. For content held in memory, the
    // display name is used instead of the source path.
    if (title.isEmpty())
        title = FileNameWithoutExt(AInfo.HasContent ? DisplayName(AInfo.FileDesc, AInfo.Fullname) : AInfo.Fullname);
    // As PDF, text staying text, without the annotations (they are not printed). Pictures only for a printer
    // that refuses the PDF.
    document.RemoveAnnotationsForPrinting();
    // SendPdf is tried first. Only when it returns false are the pages drawn onto the QPrinter in
    // the order PageOrder gives.
    if (TPrinterSupport::SendPdf(document.SaveToBytes(),
                                 TPrinterSupport::PdfJobArguments(choice, document.PageCount(), title)))
        return;
    TPrinterSupport::PrintPdfPages(document, printer, TPrinterSupport::PageOrder(choice, document.PageCount()), title);
}

void TShareActions::PrintOther(const TShareFileInfo& AInfo) {
    QPrinter printer;
    TPrintChoice choice;
    if (!FPlatform.PrintDialog(printer, choice))
        return;
    // A file that exists only on disk is printed directly, and no temp copy is made.
    if (!AInfo.HasContent) {
        TPrinterSupport::PrintFile(AInfo.Fullname, choice.PrinterName);
        return;
    }
    const QString copy = WriteTempCopy(AInfo);
    // The temp copy is wiped when this function returns, also when PrintFile throws. Wipe errors
    // are swallowed.
    struct TWipe {
        QString File;
        ~TWipe() {
            try {
                WipeAndDeleteFile(File);
            } catch (...) {
            }
        }
    } wipe{copy};
    TPrinterSupport::PrintFile(copy, choice.PrinterName);
}
