// The version workflow of the meeting view: showing a document's versions and storing annotated states.
#include "uPdfVersionWorkflow.h"

#include "uBaseSystem.h"
#include "uFileViewerIntf.h"
#include "uSupport.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString OriginalID = QStringLiteral("-1");

// Whether APath lies inside AFolder (both made absolute and clean; compared as the file system does).
bool IsInFolder(const QString& APath, const QString& AFolder) {
    if (APath.isEmpty() || AFolder.isEmpty())
        return false;
    const QString folder = QDir::cleanPath(QFileInfo(AFolder).absoluteFilePath()) + u'/';
    return QDir::cleanPath(QFileInfo(APath).absoluteFilePath()).startsWith(folder);
}

} // namespace

TPdfVersionWorkflow::TPdfVersionWorkflow(TBaseSystem& ACore, IFileViewer& AViewer, TView AView)
    : FCore(ACore), FViewer(AViewer), FView(std::move(AView)) {
    FContextSelectedItem.ObjectID = OriginalID;
}

bool TPdfVersionWorkflow::Report(const std::function<void()>& AAction) {
    try {
        AAction();
        return true;
    } catch (const std::exception& e) {
        Call(FView.ShowError, ExceptionText(e));
    }
    return false;
}

bool TPdfVersionWorkflow::LoadLastPDFVersion(const QString& AObjectID, TObjectType AObjectType, const QString& ADesc) {
    SetPdfAnnToolbarVisible(true);
    TPDFVersion last;
    if (!Report([&] { last = FCore.GetLastPDFVersion(AObjectID, AObjectType); }))
        return false;
    const bool shown = ShowDocument(last, ADesc);
    // A document kept on screen because its save failed keeps its own versions in the box.
    if (shown || !FViewer.FileLoaded())
        Report([&] { FillPdfVersions(AObjectID, AObjectType); });
    return shown;
}

bool TPdfVersionWorkflow::LoadStaticFile(const QString& AFilename, const QString& ADesc) {
    TPDFVersion file;
    file.FID = OriginalID;
    file.FObjectID = OriginalID;
    file.FFileExtension = QStringLiteral(".pdf");
    file.FInternalFilename = AFilename;
    const bool shown = ShowDocument(file, ADesc);
    Call(FView.SetShareButtonVisible, false);
    SetPdfAnnToolbarVisible(false);
    return shown;
}

bool TPdfVersionWorkflow::ShowDocument(const TPDFVersion& AVersion, const QString& ADesc) {
    Call(FView.SetShareButtonVisible, false);
    Call(FView.ShowDocumentArea);
    // A failed save ends here: the modified document stays shown, nothing is lost.
    if (!Report([this] { ClearFileView(); }))
        return false;
    return Report([&] {
        if (AVersion.FFileExtension.compare(QStringLiteral(".pdf"), Qt::CaseInsensitive) != 0)
            SetPdfAnnToolbarVisible(false);
        FViewer.LoadFile(AVersion, ADesc);
        if (IsInFolder(FViewer.Fullname(), FCore.ProgramDir()))
            SetPdfAnnToolbarVisible(false);
        FContextSelectedItem = TBaseObject{AVersion.FObjectID, AVersion.FObjectType, {}, TObjectType::otNONE};
        if (FPdfAnnoToolbarVisible)
            Call(FView.SetAnnotationModeEnabled, FViewer.AnnotationAllowed());
        Call(FView.SetShareButtonVisible, true);
    });
}

void TPdfVersionWorkflow::SavePDFVersion() {
    if (!FViewer.FileLoaded() || !FViewer.Modified())
        return;
    const TPDFVersion shown = FViewer.PDFVersion();
    const bool listed = std::any_of(FVersions.cbegin(), FVersions.cend(),
                                    [&shown](const TVersionEntry& e) { return e.ID == shown.FID; });
    // The engine is asked about every page: a partly read cache must never make a version look empty.
    if (FVersions.size() > 1 && shown.FID != OriginalID && listed && !FViewer.HasAnnotation()) {
        FCore.DeletePDFVersion(shown.FID);
        FViewer.MarkSaved();
        FillPdfVersions(FContextSelectedItem.ObjectID, FContextSelectedItem.ObjectType);
        SelectShownVersion();
        return;
    }
    // Bytes go from the engine straight into the store's encryption: no plain copy on disk. The document
    // counts as saved only once the store has it, so a failed save leaves it modified.
    FCore.SavePDFVersionFromBytes(FViewer.DocumentContent(), shown.FID, shown.FInternalFilename,
                                  FContextSelectedItem.ObjectID, FContextSelectedItem.ObjectType);
    FViewer.MarkSaved();
    FillPdfVersions(FContextSelectedItem.ObjectID, FContextSelectedItem.ObjectType);
    SelectShownVersion();
}

void TPdfVersionWorkflow::ClearFileView(bool ASaveVersion) {
    if (ASaveVersion)
        SavePDFVersion();
    FViewer.CloseFile(true);
    FViewer.SetAnnotationMode(false);
}

void TPdfVersionWorkflow::FillPdfVersions(const QString& AObjectID, TObjectType AObjectType) {
    FVersions.clear();
    FSelected = -1;
    TPDFVersionList list;
    try {
        FCore.GetPDFVersionListIncludingBaseObject(list, AObjectID, AObjectType);
    } catch (...) {
        Call(FView.VersionsChanged);
        throw;
    }
    for (const TPDFVersion& v : std::as_const(list))
        FVersions.append(
            {QStringLiteral("%1 (%2)").arg(v.FID == OriginalID ? QStringLiteral("Original") : QStringLiteral("Version"),
                                           FormatDateTimeText(false, v.FLastChangeDateTime)),
             v.FID});
    if (!FVersions.isEmpty())
        FSelected = 0;
    Call(FView.VersionsChanged);
}

void TPdfVersionWorkflow::SetPdfAnnToolbarVisible(bool AValue) {
    if (AValue != FToolbarShown) {
        FToolbarShown = AValue;
        FViewer.SetAnnotationMode(false);
        FViewer.SetAnnotationListVisible(false);
        Call(FView.SetVersionToolbarVisible, AValue);
    }
    FPdfAnnoToolbarVisible = AValue;
}

// The box shows the entry of the version on screen (a refill selects the newest one).
void TPdfVersionWorkflow::SelectShownVersion() {
    if (!FViewer.FileLoaded())
        return;
    const QString id = FViewer.PDFVersion().FID;
    for (int i = 0; i < FVersions.size(); ++i)
        if (FVersions[i].ID == id && FSelected != i) {
            FSelected = i;
            Call(FView.VersionsChanged);
            return;
        }
}

bool TPdfVersionWorkflow::SelectVersion(int AIndex) {
    if (AIndex < 0 || AIndex >= FVersions.size())
        return false;
    const QString wanted = FVersions[AIndex].ID;
    FSelected = AIndex;
    const QString desc = FViewer.FileDesc();
    TPDFVersion found;
    bool ok = Report([&] {
        TPDFVersionList list;
        FCore.GetPDFVersionListIncludingBaseObject(list, FContextSelectedItem.ObjectID,
                                                   FContextSelectedItem.ObjectType);
        for (const TPDFVersion& v : std::as_const(list))
            if (v.FID == wanted) {
                found = v;
                break;
            }
    });
    if (!ok || found.FID.isEmpty())
        return false;
    if (!ShowDocument(found, desc)) {
        SelectShownVersion();
        return false;
    }
    SelectShownVersion();
    return true;
}

bool TPdfVersionWorkflow::DeleteSelectedVersion() {
    if (!DeleteVersionEnabled())
        return false;
    const QString id = FVersions[FSelected].ID;
    if (FView.ConfirmYesNo && !FView.ConfirmYesNo(QStringLiteral("Soll die Version wirklich gelöscht werden?")))
        return false;
    return Report([&] {
        // The version on screen is closed unsaved first: saving it would bring the deleted version back.
        if (FViewer.FileLoaded() && FViewer.PDFVersion().FID == id)
            FViewer.CloseFile(true);
        FCore.DeletePDFVersion(id);
        FillPdfVersions(FContextSelectedItem.ObjectID, FContextSelectedItem.ObjectType);
        if (!FVersions.isEmpty())
            SelectVersion(0);
    });
}

bool TPdfVersionWorkflow::DeleteVersionEnabled() const {
    return FVersions.size() > 1 && FSelected >= 0 && FSelected < FVersions.size() &&
           FVersions[FSelected].ID != OriginalID;
}

bool TPdfVersionWorkflow::ToggleAnnotationMode() {
    FViewer.SetAnnotationMode(!FViewer.AnnotationMode());
    return FViewer.AnnotationMode();
}

bool TPdfVersionWorkflow::ToggleAnnotationList() {
    FViewer.SetAnnotationListVisible(!FViewer.AnnotationListVisible());
    return FViewer.AnnotationListVisible();
}
