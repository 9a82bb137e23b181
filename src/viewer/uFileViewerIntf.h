#pragma once
// IFileViewer: what the version workflow of the meeting view needs from the document window (TFileViewer):
// which stored version it shows, loading and closing it, the annotation state, and the annotated document
// as bytes. Kept free of widgets so the workflow is tested without a display.
// Thread: user-interface thread. Errors: LoadFile raises with a German message (missing file, unreadable
// or undecryptable file, engine errors) and leaves nothing loaded.

#include "uDataObjects.h"

#include <QByteArray>
#include <QString>

class IFileViewer {
public:
    virtual ~IFileViewer() = default;

    // Shows the version: a ".pdf" is read from the store (in memory), anything else shows the placeholder.
    virtual void LoadFile(const TPDFVersion& APDFVersion, const QString& AFileDesc) = 0;
    // Closes the document; with ADeleteTempFile a plain file shown from the private temporary folder is
    // wiped and deleted (never anything outside it).
    virtual void CloseFile(bool ADeleteTempFile) = 0;

    virtual bool FileLoaded() const = 0;
    // Path of the file shown: the stored (encrypted) file for a version read into memory, else the plain
    // file shown (placeholder, static file).
    virtual QString Fullname() const = 0;
    virtual QString FileDesc() const = 0;
    virtual TPDFVersion PDFVersion() const = 0;

    // Whether annotations changed since loading or saving.
    virtual bool Modified() const = 0;
    // Whether the document holds any annotation on any page, asked of the engine page by page.
    virtual bool HasAnnotation() const = 0;
    // Raises when nothing is loaded; true otherwise.
    virtual bool AnnotationAllowed() const = 0;
    virtual bool AnnotationMode() const = 0;
    virtual void SetAnnotationMode(bool AValue) = 0;
    virtual bool AnnotationListVisible() const = 0;
    virtual void SetAnnotationListVisible(bool AValue) = 0;

    // The whole document with its annotations, as the engine saves it; changes no state.
    virtual QByteArray DocumentContent() const = 0;
    // The content handed out last is stored: Modified becomes false.
    virtual void MarkSaved() = 0;
};
