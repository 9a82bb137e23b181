#pragma once
// TMeetingForm ("Meeting"): the reading place of the program. Its right side shows either the meeting's
// details or the document of the chosen object in the PDF window, with the version toolbar (annotation
// mode, version box, version deletion, note list) and the document's share button. The version workflow
// itself is TPdfVersionWorkflow; this class binds it to the widgets and to the main window.
//
// Ownership: owned by its parent (the main window's screen area); owns the PDF window and the workflow.
// Thread: user-interface thread. Errors are shown as error boxes; none reaches the caller.

#include "uMainPages.h"
#include "uMeetingFormVersions.h"
#include "uShareActions.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QToolButton;
class TAction;
class TBaseSystem;
class TFileViewer;
class TShareButton;

class TMeetingForm : public QWidget, public IMainMeetingView {
    Q_OBJECT
public:
    TMeetingForm(TBaseSystem& ACore, IAppFormActions* AFormActions, QWidget* AParent);
    ~TMeetingForm() override;

    // ---- document side ----
    void LoadLastPDFVersion(const QString& AObjectID, TObjectType AObjectType, const QString& ADesc);
    void LoadStaticFile(const QString& AFilename, const QString& ADesc);
    void ShowDocument(const TPDFVersion& AVersion, const QString& ADesc);
    // Saves a pending version; failures are shown, the document stays modified.
    bool SavePDFVersion();
    void FillPdfVersions(const QString& AObjectID, TObjectType AObjectType);
    void SetPdfAnnToolbarVisible(bool AValue);
    // Details shown instead of the document (pending version saved, the document closed).
    void ShowMetaView();
    void HideFileView();
    void SetViewCaption(const QString& AText);
    QString ViewCaption() const;

    TFileViewer* FileView() const { return FPdfView; }
    TPdfVersionWorkflow& Versions() { return *FWorkflow; }
    // The request of the document share button: the shown document as content from the store.
    void RequestDocumentFileInfo(TShareFileInfo& AInfo);

    // ---- IMainMeetingView ----
    QWidget* Widget() override { return this; }
    void ShowStaticDocument(const QString& ACaption, const QString& AFileName) override;
    bool GoBack() override;
    // Saves a pending version, then closes the document (logout, leaving the view).
    void ClearFileView() override;
    // Closes the document without saving (a password reset deletes all data anyway).
    void CloseFileWithoutSaving() override;
    void SaveNote() override {}
    void ClosePopups() override;
    void ReturnToMetaView() override;
    void ShowContentAgain() override;
    bool ShowObjectIfExists(const QString& AObjectID, TObjectType AObjectType, bool ARefreshBaseObjects,
                            bool ARefreshDetails) override;
    void SwitchPDFAntiAliasing() override {}

    // Controls, named as in the view's design.
    QWidget* layoutView = nullptr;
    QWidget* toolbarView = nullptr;
    QLabel* lblViewCaption = nullptr;
    QWidget* layoutMeta = nullptr;
    QWidget* layoutPdfView = nullptr;
    QWidget* tbrPdfAnn = nullptr;
    QToolButton* btnPdfAnnMode = nullptr;
    QComboBox* cmbPdfViewVersion = nullptr;
    QToolButton* btnPdfVersDelete = nullptr;
    QToolButton* btnPdfAnnList = nullptr;
    TAction* actPdfAnnMode = nullptr;
    TAction* actPdfVersDelete = nullptr;
    TAction* actPdfAnnList = nullptr;
    TShareButton* FShareButton = nullptr;

protected:
    void hideEvent(QHideEvent* AEvent) override;

private:
    void CreateControls();
    void CreateActions();
    void VersionsChanged();
    void cmbPdfViewVersionChange(int AIndex);

    TBaseSystem& FCore;
    IAppFormActions* FFormActionsIntf;
    TFileViewer* FPdfView = nullptr;
    std::unique_ptr<TPdfVersionWorkflow> FWorkflow;
    bool FFillingVersions = false;
};
