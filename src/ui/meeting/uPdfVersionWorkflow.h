#pragma once
// TPdfVersionWorkflow: the document side of the meeting view without its widgets. It shows a document's
// newest version (or a static file) in the file viewer, fills the version box (original and versions,
// newest first), and when the user leaves an annotated document it stores the annotated state: a new
// version when the original was annotated, the same version replaced when a version was annotated, the
// version deleted when its last annotation was removed. The meeting view binds the hooks to its widgets.
//
// Ownership: refers to the core and the viewer, owns neither. Thread: user-interface thread.
// Errors: SavePDFVersion and ClearFileView raise (a failed save leaves the document shown and modified);
// the operations behind user actions (ShowDocument, LoadLastPDFVersion, LoadStaticFile, SelectVersion,
// DeleteSelectedVersion) report failures through ShowError and return false.

#include "uConsts.h"
#include "uDataObjects.h"

#include <QList>
#include <QString>

#include <functional>

class IFileViewer;
class TBaseSystem;

class TPdfVersionWorkflow {
public:
    // The widgets' side; every hook may be left empty.
    struct TView {
        std::function<void(bool)> SetShareButtonVisible;
        std::function<void()> ShowDocumentArea; // document area shown, meeting details hidden
        std::function<void(bool)> SetVersionToolbarVisible;
        std::function<void(bool)> SetAnnotationModeEnabled; // btnPdfAnnMode
        std::function<void()> VersionsChanged;              // the version box was refilled or reselected
        std::function<void(const QString&)> ShowError;
        std::function<bool(const QString&)> ConfirmYesNo;
    };

    struct TVersionEntry {
        QString Text; // "Original (dd.mm.yyyy hh:nn)" / "Version (...)"
        QString ID;   // the version ID, "-1" for the original
    };

    TPdfVersionWorkflow(TBaseSystem& ACore, IFileViewer& AViewer, TView AView);

    // Version toolbar shown, newest version of the object shown, version box filled.
    bool LoadLastPDFVersion(const QString& AObjectID, TObjectType AObjectType, const QString& ADesc);
    // A plain PDF file (help, substitutes) without version toolbar and share button.
    bool LoadStaticFile(const QString& AFilename, const QString& ADesc);
    bool ShowDocument(const TPDFVersion& AVersion, const QString& ADesc);
    // Stores the annotated state of the document shown (see above); nothing when it is unchanged.
    void SavePDFVersion();
    // Leaves the document: pending version saved (unless ASaveVersion is false, e.g. for a password
    // reset), file closed, annotation mode off.
    void ClearFileView(bool ASaveVersion = true);
    void FillPdfVersions(const QString& AObjectID, TObjectType AObjectType);
    void SetPdfAnnToolbarVisible(bool AValue);

    // The version box: entries, the selected one, choosing one (shows it), deleting it (after asking).
    const QList<TVersionEntry>& Versions() const { return FVersions; }
    int SelectedVersion() const { return FSelected; }
    bool SelectVersion(int AIndex);
    bool DeleteSelectedVersion();
    // Only a real version can be deleted; the original may sort anywhere by date.
    bool DeleteVersionEnabled() const;

    // The toggle buttons; both return the new state.
    bool ToggleAnnotationMode();
    bool ToggleAnnotationList();

    bool PdfAnnoToolbarVisible() const { return FPdfAnnoToolbarVisible; }
    const TBaseObject& ContextSelectedItem() const { return FContextSelectedItem; }
    IFileViewer& FileView() const { return FViewer; }

private:
    template <typename THook, typename... TArgs> static void Call(const THook& AHook, TArgs&&... AArgs) {
        if (AHook)
            AHook(std::forward<TArgs>(AArgs)...);
    }
    bool Report(const std::function<void()>& AAction);
    void SelectShownVersion();

    TBaseSystem& FCore;
    IFileViewer& FViewer;
    TView FView;
    QList<TVersionEntry> FVersions;
    int FSelected = -1;
    bool FPdfAnnoToolbarVisible = false;
    bool FToolbarShown = false;
    TBaseObject FContextSelectedItem;
};
