#pragma once
// TFileViewer: the PDF window as the meeting view uses it. It knows which stored document version it
// shows, reads a ".pdf" version from the encrypted store into memory (never into a plain file), and shows
// the placeholder "FileNotViewable.pdf" of the program folder for other file types.
// Ownership and thread as TPdfViewForm. Errors: LoadFile raises (EBaseSystem for a file that cannot be
// decrypted, EInOutError "Datei "%s" nicht vorhanden.", engine errors) and leaves nothing loaded.

#include "uFileViewerIntf.h"
#include "uPdfViewForm.h"

class TBaseSystem;

class TFileViewer : public TPdfViewForm, public IFileViewer {
    Q_OBJECT
public:
    TFileViewer(TBaseSystem& ACore, QWidget* aOwner = nullptr);

    void LoadFile(const TPDFVersion& APDFVersion, const QString& aFileDesc) override;
    void CloseFile(bool ADeleteTempFile) override;

    bool FileLoaded() const override { return !FFullname.isEmpty(); }
    QString Fullname() const override { return FFullname; }
    QString FileDesc() const override { return FFileDesc; }
    TPDFVersion PDFVersion() const override { return FPDFVersion; }

    bool Modified() const override { return TPdfViewForm::Modified(); }
    bool HasAnnotation() const override { return TPdfViewForm::HasAnnotation(); }
    bool AnnotationAllowed() const override { return TPdfViewForm::AnnotationAllowed(); }
    bool AnnotationMode() const override { return TPdfViewForm::AnnotationMode(); }
    void SetAnnotationMode(bool AValue) override { TPdfViewForm::SetAnnotationMode(AValue); }
    bool AnnotationListVisible() const override { return TPdfViewForm::AnnotationListVisible(); }
    void SetAnnotationListVisible(bool AValue) override { TPdfViewForm::SetAnnotationListVisible(AValue); }
    QByteArray DocumentContent() const override;
    void MarkSaved() override;

    // A version record meaning "nothing shown".
    static TPDFVersion NoVersion();

private:
    TBaseSystem& FCore;
    QString FFullname;
    QString FFileDesc;
    TPDFVersion FPDFVersion = NoVersion();
};
