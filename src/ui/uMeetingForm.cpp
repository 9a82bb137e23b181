// The meeting view: document area with version toolbar and share button, and its place in the main window.
#include "uMeetingForm.h"

#include "dResources.h"
#include "uAction.h"
#include "uBaseSystem.h"
#include "uFileViewer.h"
#include "uFormSupport.h"
#include "uMessageDialogs.h"
#include "uShareButton.h"
#include "uSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The main window creates the meeting view through this hook.
const bool Registered = [] {
    // Set while the namespace-scope Registered flag is initialised; each call creates a new
    // TMeetingForm on the shared core.
    MainWindowHooks().CreateMeetingView = [](QWidget* AParent, IAppFormActions* AActions) -> IMainMeetingView* {
        return new TMeetingForm(BaseSystem(), AActions, AParent);
    };
    return true;
}();

// The button takes text, icon, enabled and checked state from its action; the accessible name is
// copied once, so it does not follow a later change of the action text.
QToolButton* ToolbarButton(QWidget* AParent, TAction* AAction, const QString& AName) {
    auto* b = new QToolButton(AParent);
    b->setObjectName(AName);
    b->setDefaultAction(AAction);
    b->setAutoRaise(true);
    b->setIconSize(QSize(22, 22));
    b->setAccessibleName(AAction->text());
    return b;
}

} // namespace

TMeetingForm::TMeetingForm(TBaseSystem& ACore, IAppFormActions* AFormActions, QWidget* AParent)
    : QWidget(AParent), FCore(ACore), FFormActionsIntf(AFormActions) {
    setObjectName(QStringLiteral("MeetingForm"));
    setWindowTitle(QStringLiteral("Meeting"));
    // A null interface would fail later in ShowObjectIfExists, which calls it.
    TAVOLIND_ASSERT(FFormActionsIntf, QStringLiteral("TMeetingForm: IAppFormActions fehlt"));
    // Actions come first because CreateControls builds buttons from them; both precede the
    // workflow, whose callbacks reach FShareButton, tbrPdfAnn and actPdfAnnMode.
    CreateActions();
    CreateControls();

    // The workflow reaches the form's widgets only through these callbacks.
    TPdfVersionWorkflow::TView view;
    view.SetShareButtonVisible = [this](bool AValue) { FShareButton->setVisible(AValue); };
    view.ShowDocumentArea = [this] {
        layoutMeta->hide();
        layoutPdfView->show();
    };
    view.SetVersionToolbarVisible = [this](bool AValue) { tbrPdfAnn->setVisible(AValue); };
    view.SetAnnotationModeEnabled = [this](bool AValue) { actPdfAnnMode->setEnabled(AValue); };
    view.VersionsChanged = [this] { VersionsChanged(); };
    view.ShowError = [](const QString& AText) { TMessageDialogs::Error(AText); };
    // yes stays false unless the dialog calls the yes callback before ConfirmYesNo returns.
    view.ConfirmYesNo = [](const QString& AText) {
        bool yes = false;
        TMessageDialogs::ConfirmYesNo(AText, TDialogType::dtConfirmation, nullptr, [&yes] { yes = true; });
        return yes;
    };
    // FPdfView is created in CreateControls, so the workflow can only be built after it.
    FWorkflow = std::make_unique<TPdfVersionWorkflow>(FCore, *FPdfView, std::move(view));
    FShareButton->SetOnRequestFileInfo([this](TShareFileInfo& AInfo) { RequestDocumentFileInfo(AInfo); });
    // The form starts without a document: share button, version toolbar and document area stay
    // hidden until the workflow shows them.
    FShareButton->hide();
    tbrPdfAnn->hide();
    layoutPdfView->hide();
}

TMeetingForm::~TMeetingForm() = default;

void TMeetingForm::CreateActions() {
    actPdfAnnMode = new TAction(QStringLiteral("actPdfAnnMode"), QStringLiteral("Notiz anlegen (Modus)"), this);
    actPdfVersDelete = new TAction(QStringLiteral("actPdfVersDelete"), QStringLiteral("Version löschen"), this);
    actPdfAnnList = new TAction(QStringLiteral("actPdfAnnList"), QStringLiteral("Notiz-Liste"), this);
    for (TAction* a : {actPdfAnnMode, actPdfVersDelete, actPdfAnnList})
        a->setToolTip(a->text());
    actPdfAnnMode->setIcon(TdmResources::Instance().Icon(56));
    actPdfVersDelete->setIcon(TdmResources::Instance().Icon(38));
    actPdfAnnList->setIcon(TdmResources::Instance().Icon(25));
    // Both toggles stay pressed while their state is on.
    actPdfAnnMode->setCheckable(true);
    actPdfAnnList->setCheckable(true);
    // The pressed state comes from the workflow's result, not from the click, so a refused toggle
    // does not stay pressed.
    actPdfAnnMode->SetOnExecute([this] { actPdfAnnMode->setChecked(FWorkflow->ToggleAnnotationMode()); });
    actPdfAnnList->SetOnExecute([this] { actPdfAnnList->setChecked(FWorkflow->ToggleAnnotationList()); });
    actPdfVersDelete->SetOnExecute([this] { FWorkflow->DeleteSelectedVersion(); });
    // Disabled while FWorkflow is not yet set, as during CreateActions and CreateControls.
    actPdfVersDelete->SetOnUpdate([this](TAction* a) { a->setEnabled(FWorkflow && FWorkflow->DeleteVersionEnabled()); });
}

void TMeetingForm::CreateControls() {
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // layoutView holds, top to bottom, the caption toolbar, the meta area and the document area;
    // the code switches between the two lower areas.
    layoutView = new QWidget(this);
    layoutView->setObjectName(QStringLiteral("layoutView"));
    auto* viewLayout = new QVBoxLayout(layoutView);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->setSpacing(0);
    root->addWidget(layoutView, 1);

    toolbarView = new QWidget(layoutView);
    toolbarView->setObjectName(QStringLiteral("toolbarView"));
    toolbarView->setFixedHeight(35);
    auto* toolbar = new QHBoxLayout(toolbarView);
    toolbar->setContentsMargins(8, 0, 0, 0);
    lblViewCaption = new QLabel(toolbarView);
    lblViewCaption->setObjectName(QStringLiteral("lblViewCaption"));
    QFont bold = lblViewCaption->font();
    bold.setBold(true);
    lblViewCaption->setFont(bold);
    toolbar->addWidget(lblViewCaption, 1);
    FShareButton = new TShareButton(toolbarView);
    toolbar->addWidget(FShareButton);
    viewLayout->addWidget(toolbarView);

    layoutMeta = new QWidget(layoutView);
    layoutMeta->setObjectName(QStringLiteral("layoutMeta"));
    viewLayout->addWidget(layoutMeta, 1);

    layoutPdfView = new QWidget(layoutView);
    layoutPdfView->setObjectName(QStringLiteral("layoutPdfView"));
    auto* pdfLayout = new QVBoxLayout(layoutPdfView);
    pdfLayout->setContentsMargins(0, 0, 0, 0);
    pdfLayout->setSpacing(0);
    FPdfView = new TFileViewer(FCore, layoutPdfView);
    pdfLayout->addWidget(FPdfView, 1);

    tbrPdfAnn = new QWidget(layoutPdfView);
    tbrPdfAnn->setObjectName(QStringLiteral("tbrPdfAnn"));
    tbrPdfAnn->setFixedHeight(34);
    auto* ann = new QHBoxLayout(tbrPdfAnn);
    ann->setContentsMargins(4, 0, 4, 0);
    btnPdfAnnMode = ToolbarButton(tbrPdfAnn, actPdfAnnMode, QStringLiteral("btnPdfAnnMode"));
    ann->addWidget(btnPdfAnnMode);
    ann->addStretch();
    cmbPdfViewVersion = new QComboBox(tbrPdfAnn);
    cmbPdfViewVersion->setObjectName(QStringLiteral("cmbPdfViewVersion"));
    cmbPdfViewVersion->setFixedWidth(230);
    cmbPdfViewVersion->setAccessibleName(QStringLiteral("Version"));
    ann->addWidget(cmbPdfViewVersion);
    btnPdfVersDelete = ToolbarButton(tbrPdfAnn, actPdfVersDelete, QStringLiteral("btnPdfVersDelete"));
    ann->addWidget(btnPdfVersDelete);
    ann->addStretch();
    btnPdfAnnList = ToolbarButton(tbrPdfAnn, actPdfAnnList, QStringLiteral("btnPdfAnnList"));
    ann->addWidget(btnPdfAnnList);
    pdfLayout->addWidget(tbrPdfAnn);
    viewLayout->addWidget(layoutPdfView, 1);

    // activated is emitted only when the user picks an item, not when setCurrentIndex changes the
    // index.
    connect(cmbPdfViewVersion, &QComboBox::activated, this, Guarded([this](int AIndex) { cmbPdfViewVersionChange(AIndex); }));
}

// ---- the version box ----

void TMeetingForm::VersionsChanged() {
    // Refilled without firing the change handler.
    FFillingVersions = true;
    // The flag is set first and cleared last, so cmbPdfViewVersionChange ignores any call made
    // while the box is rebuilt.
    const QSignalBlocker blocker(cmbPdfViewVersion);
    cmbPdfViewVersion->clear();
    for (const auto& entry : FWorkflow->Versions())
        cmbPdfViewVersion->addItem(entry.Text, entry.ID);
    // The whole list opens without scrolling; max keeps the limit at 1 for an empty list.
    cmbPdfViewVersion->setMaxVisibleItems(std::max(1, cmbPdfViewVersion->count()));
    // The selection comes from the workflow, e.g. with three versions and SelectedVersion() 2 the
    // third entry shows.
    cmbPdfViewVersion->setCurrentIndex(FWorkflow->SelectedVersion());
    FFillingVersions = false;
    // Re-runs the update handler so the delete button matches the new selection.
    actPdfVersDelete->Update();
}

void TMeetingForm::cmbPdfViewVersionChange(int AIndex) {
    if (FFillingVersions)
        return;
    // The box index is passed as is, so the box order must equal the order of
    // FWorkflow->Versions().
    FWorkflow->SelectVersion(AIndex);
    actPdfVersDelete->Update();
}

// ---- document side ----

void TMeetingForm::LoadLastPDFVersion(const QString& AObjectID, TObjectType AObjectType, const QString& ADesc) {
    FWorkflow->LoadLastPDFVersion(AObjectID, AObjectType, ADesc);
    // The two toggles take the viewer's state after the load rather than keeping their previous
    // pressed state.
    actPdfAnnMode->setChecked(FPdfView->AnnotationMode());
    actPdfAnnList->setChecked(FPdfView->AnnotationListVisible());
    actPdfVersDelete->Update();
}

void TMeetingForm::LoadStaticFile(const QString& AFilename, const QString& ADesc) {
    FWorkflow->LoadStaticFile(AFilename, ADesc);
}

void TMeetingForm::ShowDocument(const TPDFVersion& AVersion, const QString& ADesc) {
    FWorkflow->ShowDocument(AVersion, ADesc);
}

bool TMeetingForm::SavePDFVersion() {
    return GuardedRun([this] { FWorkflow->SavePDFVersion(); });
}

void TMeetingForm::FillPdfVersions(const QString& AObjectID, TObjectType AObjectType) {
    GuardedRun([&] { FWorkflow->FillPdfVersions(AObjectID, AObjectType); });
}

void TMeetingForm::SetPdfAnnToolbarVisible(bool AValue) {
    FWorkflow->SetPdfAnnToolbarVisible(AValue);
    // Both toggles are released whenever the toolbar is shown or hidden.
    actPdfAnnMode->setChecked(false);
    actPdfAnnList->setChecked(false);
}

void TMeetingForm::ClearFileView() {
    // Passes true; CloseFileWithoutSaving below makes the same call with false.
    GuardedRun([this] { FWorkflow->ClearFileView(true); });
}

void TMeetingForm::CloseFileWithoutSaving() {
    GuardedRun([this] { FWorkflow->ClearFileView(false); });
}

void TMeetingForm::ShowMetaView() {
    // The save runs while the document is still loaded, before HideFileView closes the viewer; its
    // result is ignored, so the switch happens either way.
    SavePDFVersion();
    FShareButton->hide();
    HideFileView();
    SetPdfAnnToolbarVisible(false);
    layoutMeta->show();
    SetViewCaption(QStringLiteral("Sitzung"));
}

void TMeetingForm::HideFileView() {
    layoutPdfView->hide();
    FPdfView->ClosePdfView();
}

void TMeetingForm::SetViewCaption(const QString& AText) { lblViewCaption->setText(AText); }
QString TMeetingForm::ViewCaption() const { return lblViewCaption->text(); }

void TMeetingForm::hideEvent(QHideEvent* AEvent) {
    // The document area is hidden with the form; ShowContentAgain decides whether it returns.
    layoutPdfView->hide();
    QWidget::hideEvent(AEvent);
}

// The document is shared as stored: a version read into memory is shared from memory, a placeholder shown
// for another file type gives way to the stored file itself.
void TMeetingForm::RequestDocumentFileInfo(TShareFileInfo& AInfo) {
    // With no file loaded, AInfo is left unchanged.
    if (!FPdfView->FileLoaded())
        return;
    const TPDFVersion version = FPdfView->PDFVersion();
    AInfo.FileDesc = FPdfView->FileDesc();
    const TStoredFileContent stored = FCore.ReadInternalFile(version.FInternalFilename);
    // A stored file is shared by path, unless it lies in the program directory: ProgramDir
    // "/opt/app/" gives the prefix "/opt/app/", so "/opt/app/FileNotFound.pdf" is refused while
    // "/opt/apple/x.pdf" passes.
    if (!stored.InMemory) {
        const QString program = QDir::cleanPath(FCore.ProgramDir()) + u'/';
        if (QDir::cleanPath(QFileInfo(stored.Fullname).absoluteFilePath()).startsWith(program))
            throw EShareError(QStringLiteral("Die Datei konnte aufgrund eines Fehlers nicht geteilt werden (%1).")
                                  .arg(stored.Fullname));
        AInfo.Fullname = stored.Fullname;
        return;
    }
    // Content in memory has no path, so a name is made from "file" and the stored extension, e.g.
    // ".pdf" gives "file.pdf".
    AInfo.Fullname = QStringLiteral("file") + version.FFileExtension;
    AInfo.HasContent = true;
    AInfo.Content = stored.Content;
}

// ---- the main window's operations ----

void TMeetingForm::ShowStaticDocument(const QString& ACaption, const QString& AFileName) {
    SetViewCaption(ACaption);
    LoadStaticFile(AFileName, ACaption);
}

// Always false: this view takes no back step.
bool TMeetingForm::GoBack() { return false; }

void TMeetingForm::ClosePopups() { FShareButton->ClosePopup(); }

void TMeetingForm::ReturnToMetaView() { ShowMetaView(); }

void TMeetingForm::ShowContentAgain() {
    // The document area comes back only while the meta area is hidden, so the two never show
    // together.
    if (!layoutMeta->isVisible())
        layoutPdfView->show();
}

// The two unnamed flags are ignored.
bool TMeetingForm::ShowObjectIfExists(const QString& AObjectID, TObjectType AObjectType, bool, bool) {
    // A missing object shows the not-found file from the program directory under "Fehler" and
    // returns false; read state and status bar stay unchanged.
    if (!FCore.ObjectExists(AObjectID, AObjectType)) {
        SetViewCaption(QStringLiteral("Fehler"));
        LoadStaticFile(FCore.ProgramDir() + QStringLiteral("FileNotFound.pdf"), QStringLiteral("Fehler"));
        return false;
    }
    QString caption;
    QString status;
    switch (AObjectType) {
    case TObjectType::otAgendaItem: {
        const TAgendaItem o = FCore.GetAgendaItemById(AObjectID);
        caption = o.FName;
        status = QStringLiteral("TOP: [%1] %2").arg(o.FID, o.FName);
        break;
    }
    case TObjectType::otMeetingDocument: {
        const TMeetingDocument o = FCore.GetMeetingDocumentById(AObjectID);
        caption = o.FName;
        status = QStringLiteral("Sitzungsdokument: [%1] %2").arg(o.FID, o.FName);
        break;
    }
    case TObjectType::otAgendaItemDocument: {
        const TAgendaItemDocument o = FCore.GetAgendaItemDocumentById(AObjectID);
        caption = o.FName;
        status = QStringLiteral("TOP-Dokument: [%1] %2").arg(o.FID, o.FName);
        break;
    }
    case TObjectType::otWebDocument: {
        const TWebDocument o = FCore.GetWebDocumentById(AObjectID);
        caption = o.FName;
        status = QStringLiteral("Dokument: [%1] %2").arg(o.FID, o.FName);
        break;
    }
    case TObjectType::otUserDocument: {
        const TUserDocument o = FCore.GetUserDocumentById(AObjectID);
        caption = o.FName;
        status = QStringLiteral("Benutzer-Dokument: [%1] %2").arg(o.FID, o.FName);
        break;
    }
    // Other object types return false with caption and document unchanged.
    default:
        return false;
    }
    SetViewCaption(caption);
    LoadLastPDFVersion(AObjectID, AObjectType, caption);
    // The unread list is refreshed only when MarkUnreadItemAsRead reports true.
    if (FCore.MarkUnreadItemAsRead(AObjectID, AObjectType))
        FFormActionsIntf->RefreshResetOnly(TRefreshType::rtUnreadItemList);
    // The status names kind, ID and name, e.g. "TOP: [42] Haushalt" for an agenda item with ID 42.
    FFormActionsIntf->Status(status, TStatusType::stInfo, StatusTargetsDefault);
    return true;
}
