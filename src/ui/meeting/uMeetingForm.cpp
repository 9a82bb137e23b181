// The meeting view: navigation column with the meeting's tree and the note editor, the meeting's details,
// the document area with version toolbar and share button, and its place in the main window.
#include "uMeetingForm.h"

#include "dResources.h"
#include "eListViewMeetingObjects.h"
#include "uAction.h"
#include "uBareLayout.h"
#include "uBaseSystem.h"
#include "uFileViewer.h"
#include "uFormSupport.h"
#include "uMeetingObjectPlan.h"
#include "uMeetingTree.h"
#include "uMessageDialogs.h"
#include "uShareButton.h"
#include "uSupport.h"
#include "uToolButtons.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Stands for "no meeting": RefreshMeetingDetails treats it as not found without asking the core.
const QString NoID = QStringLiteral("-1");

// The main window creates the meeting view through this hook.
const bool Registered = [] {
    // The lambda runs once during static initialisation and stores the factory in
    // MainWindowHooks(); Registered exists only to force that run. Each form gets the global
    // BaseSystem() as its core.
    MainWindowHooks().CreateMeetingView = [](QWidget* AParent, IAppFormActions* AActions) -> IMainMeetingView* {
        return new TMeetingForm(BaseSystem(), AActions, AParent);
    };
    return true;
}();

// Named by its hint: the meeting view's actions explain themselves in their tooltips.
QToolButton* ToolbarButton(QWidget* AParent, TAction* AAction, const QString& AName) {
    QToolButton* b = NewActionButton(AParent, AAction, AName, QSize(22, 22));
    // Falls back to the action's text when it has no tooltip; CreateActions gives all six of its
    // actions their text as tooltip, so for those both are the same.
    b->setAccessibleName(AAction->toolTip().isEmpty() ? AAction->text() : AAction->toolTip());
    return b;
}

// A button without an action: tooltip and accessible name are both the hint, and StrongFocus makes
// it reachable by Tab as well as by click.
QToolButton* HintButton(QWidget* AParent, const QString& AName, const QString& AHint, const QIcon& AIcon) {
    auto* b = new QToolButton(AParent);
    b->setObjectName(AName);
    b->setToolTip(AHint);
    b->setAccessibleName(AHint);
    b->setIcon(AIcon);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// Tool bars are painted over the window's background picture: their own (opaque) window colour keeps
// captions readable.
QHBoxLayout* ToolbarLayout(QWidget* AToolbar, int AHeight) {
    AToolbar->setFixedHeight(AHeight);
    AToolbar->setAutoFillBackground(true);
    AToolbar->setBackgroundRole(QPalette::Window);
    auto* l = new QHBoxLayout(AToolbar);
    l->setContentsMargins(4, 0, 4, 0);
    l->setSpacing(2);
    return l;
}

} // namespace

// The order of the steps matters: ToolbarButton reads the actions, so CreateActions runs first;
// the workflow takes *FPdfView and its callbacks touch widgets, so it is built only after
// CreateControls.
TMeetingForm::TMeetingForm(TBaseSystem& ACore, IAppFormActions* AFormActions, QWidget* AParent)
    : QWidget(AParent), FCore(ACore), FFormActionsIntf(AFormActions),
      FNote(std::make_unique<TMeetingNoteEditor>(ACore)) {
    setObjectName(QStringLiteral("MeetingForm"));
    setWindowTitle(QStringLiteral("Meeting"));
    TAVOLIND_ASSERT(FFormActionsIntf, QStringLiteral("TMeetingForm: IAppFormActions fehlt"));
    CreateActions();
    CreateControls();

    TPdfVersionWorkflow::TView view;
    // These callbacks are how the workflow changes the form's other widgets; they capture this,
    // which holds because FWorkflow is a member of this form.
    view.SetShareButtonVisible = [this](bool AValue) { FShareButton->setVisible(AValue); };
    // Swaps the details scroll area for the document area; ShowMetaView does the reverse.
    view.ShowDocumentArea = [this] {
        layoutMeta->hide();
        layoutPdfView->show();
    };
    view.SetVersionToolbarVisible = [this](bool AValue) { tbrPdfAnn->setVisible(AValue); };
    view.SetAnnotationModeEnabled = [this](bool AValue) { actPdfAnnMode->setEnabled(AValue); };
    view.VersionsChanged = [this] { VersionsChanged(); };
    view.ShowError = [](const QString& AText) { TMessageDialogs::Error(AText); };
    view.ConfirmYesNo = [](const QString& AText) { return TMessageDialogs::AskYesNo(AText); };
    FWorkflow = std::make_unique<TPdfVersionWorkflow>(FCore, *FPdfView, std::move(view));
    FShareButton->SetOnRequestFileInfo([this](TShareFileInfo& AInfo) { RequestDocumentFileInfo(AInfo); });
    FShareButtonNote->SetOnRequestFileInfo([this](TShareFileInfo& AInfo) { RequestNoteFileInfo(AInfo); });
    // The share button, version toolbar and document area start hidden, so the details show until
    // the workflow asks for the document area.
    FShareButton->hide();
    tbrPdfAnn->hide();
    layoutPdfView->hide();

    // The tree follows the form's selection and note changes; its own selection sets the context item.
    FListView->Setup(tabMeetingMain, FFormActionsIntf, TListViewOptions{TListViewOption::lvoEnabledMenu});
    // Expanding a line asks this callback for its children, which MeetingTree::SubObjects reads
    // from the core.
    FListView->SetOnGetSubItemObjectList(
        [this](const QString& AObjectID, TObjectType AObjectType, TDataObjectList& AList) {
            MeetingTree::SubObjects(FCore, AObjectID, AObjectType, AList);
        });
    // The frame follows the form's selection and note changes through these two subscriptions; the
    // destructor removes the same two.
    FSelectObjectEvents.Add(FListView, &TMeetingObjectsListViewFrame::OnObjectSelect);
    FNoteChangedEvents.Add(FListView, &TMeetingObjectsListViewFrame::OnNoteChanged);
    // The frame's own selection comes back through OnFrameSelect, which sets the context item and
    // the note switch.
    FListView->SelectObjectEvents().Add(this, &TMeetingForm::OnFrameSelect);
    // The tree is loaded before the note state and tab are shown; ShowMeetingTab saves a note only
    // when FTabNoteActive is set.
    FListView->Load();
    ShowNoteState();
    ShowMeetingTab();
}

// Mirrors the two Add calls of the constructor.
TMeetingForm::~TMeetingForm() {
    FSelectObjectEvents.Remove(FListView, &TMeetingObjectsListViewFrame::OnObjectSelect);
    FNoteChangedEvents.Remove(FListView, &TMeetingObjectsListViewFrame::OnNoteChanged);
}

void TMeetingForm::CreateActions() {
    actSwitchNoteTab = new TAction(QStringLiteral("actSwitchNoteTab"), Texts::Notiz, this);
    actPrevNote = new TAction(QStringLiteral("actPrevNote"), QStringLiteral("Vorherige Notiz"), this);
    actNextNote = new TAction(QStringLiteral("actNextNote"), QStringLiteral("Nächste Notiz"), this);
    actPdfAnnMode = new TAction(QStringLiteral("actPdfAnnMode"), QStringLiteral("Notiz anlegen (Modus)"), this);
    actPdfVersDelete = new TAction(QStringLiteral("actPdfVersDelete"), QStringLiteral("Version löschen"), this);
    actPdfAnnList = new TAction(QStringLiteral("actPdfAnnList"), QStringLiteral("Notiz-Liste"), this);
    // Each of the six actions gets its text as tooltip, which ToolbarButton then uses as
    // accessible name.
    for (TAction* a : {actSwitchNoteTab, actPrevNote, actNextNote, actPdfAnnMode, actPdfVersDelete, actPdfAnnList})
        a->setToolTip(a->text());
    TdmResources& icons = TdmResources::Instance();
    actSwitchNoteTab->setIcon(icons.Icon(4));
    actPrevNote->setIcon(icons.Icon(24));
    actNextNote->setIcon(icons.Icon(26));
    actPdfAnnMode->setIcon(icons.Icon(56));
    actPdfVersDelete->setIcon(icons.Icon(38));
    actPdfAnnList->setIcon(icons.Icon(25));
    // One action serves both ways: on the meeting tab it opens the note tab, otherwise GoBack
    // returns to the meeting tab, which saves the note, and shows the navigation.
    actSwitchNoteTab->SetOnExecute([this] {
        if (MainTabActive())
            ShowNoteTab();
        else
            GoBack();
    });
    actPrevNote->SetOnExecute([this] { PrevNote(); });
    actNextNote->SetOnExecute([this] { NextNote(); });
    // Both toggles stay pressed while their state is on.
    actPdfAnnMode->setCheckable(true);
    actPdfAnnList->setCheckable(true);
    // The checked state is set from the value the workflow returns, so the pressed look follows
    // the workflow's state rather than Qt's own toggling.
    actPdfAnnMode->SetOnExecute([this] { actPdfAnnMode->setChecked(FWorkflow->ToggleAnnotationMode()); });
    actPdfAnnList->SetOnExecute([this] { actPdfAnnList->setChecked(FWorkflow->ToggleAnnotationList()); });
    actPdfVersDelete->SetOnExecute([this] { FWorkflow->DeleteSelectedVersion(); });
    // FWorkflow is checked because this action exists before the constructor creates the workflow,
    // so an update can run while it is still null.
    actPdfVersDelete->SetOnUpdate(
        [this](TAction* a) { a->setEnabled(FWorkflow && FWorkflow->DeleteVersionEnabled()); });
}

void TMeetingForm::CreateControls() {
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(1);
    // Panes cannot be dragged down to nothing; the navigation is hidden and shown with its two
    // buttons instead, and panelList keeps a minimum width of 20.
    Splitter1->setChildrenCollapsible(false);
    root->addWidget(Splitter1);
    Splitter1->addWidget(CreateNavigationColumn());

    layoutView = new QWidget(Splitter1);
    layoutView->setObjectName(QStringLiteral("layoutView"));
    auto* viewLayout = new QVBoxLayout(layoutView);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->setSpacing(0);
    Splitter1->addWidget(layoutView);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // Initial widths of 313 and 711 pixels; with stretch factors 0 and 1, extra width on resize
    // goes to the view only.
    Splitter1->setSizes({313, 711});

    toolbarView = new QWidget(layoutView);
    toolbarView->setObjectName(QStringLiteral("toolbarView"));
    auto* toolbar = ToolbarLayout(toolbarView, 35);
    // Back to where the view was opened from (the main window's "Zurück", also Alt+Left).
    btnBack =
        HintButton(toolbarView, QStringLiteral("btnBack"), QStringLiteral("Zurück"), TdmResources::Instance().Icon(24));
    btnBack->setText(QStringLiteral("Zurück"));
    btnBack->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnBack->setFixedWidth(85);
    connect(btnBack, &QToolButton::clicked, this, Guarded([this] { FFormActionsIntf->GoBack(); }));
    toolbar->addWidget(btnBack);
    // Shown only while the navigation column is hidden, as SetNaviListVisible keeps the two
    // opposite.
    FShowListButton = HintButton(toolbarView, QStringLiteral("FShowListButton"),
                                 QStringLiteral("Navigation einblenden"), style()->standardIcon(QStyle::SP_ArrowRight));
    connect(FShowListButton, &QToolButton::clicked, this, Guarded([this] { ShowNaviList(); }));
    toolbar->addWidget(FShowListButton);
    lblViewCaption = new QLabel(toolbarView);
    lblViewCaption->setObjectName(QStringLiteral("lblViewCaption"));
    lblViewCaption->setAlignment(Qt::AlignCenter);
    lblViewCaption->setTextFormat(Qt::PlainText);
    QFont bold = lblViewCaption->font();
    bold.setBold(true);
    lblViewCaption->setFont(bold);
    // Stretch 1 lets the caption take the space between the back buttons and the share button.
    toolbar->addWidget(lblViewCaption, 1);
    FShareButton = new TShareButton(toolbarView);
    FShareButton->setObjectName(QStringLiteral("FShareButton"));
    toolbar->addWidget(FShareButton);
    viewLayout->addWidget(toolbarView);

    // CreateMetaView assigns layoutMeta, so it must run before the scroll area is added to the
    // layout.
    CreateMetaView(layoutView);
    viewLayout->addWidget(layoutMeta, 1);

    layoutPdfView = new QWidget(layoutView);
    layoutPdfView->setObjectName(QStringLiteral("layoutPdfView"));
    auto* pdfLayout = new QVBoxLayout(layoutPdfView);
    pdfLayout->setContentsMargins(0, 0, 0, 0);
    pdfLayout->setSpacing(0);
    // Created here because the constructor hands this viewer to the workflow afterwards.
    FPdfView = new TFileViewer(FCore, layoutPdfView);
    pdfLayout->addWidget(FPdfView, 1);

    tbrPdfAnn = new QWidget(layoutPdfView);
    tbrPdfAnn->setObjectName(QStringLiteral("tbrPdfAnn"));
    auto* ann = ToolbarLayout(tbrPdfAnn, 34);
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

    // activated fires only on the user's choice, not on setCurrentIndex; VersionsChanged
    // additionally blocks signals and sets FFillingVersions while refilling.
    connect(cmbPdfViewVersion, &QComboBox::activated, this,
            Guarded([this](int AIndex) { cmbPdfViewVersionChange(AIndex); }));
}

QWidget* TMeetingForm::CreateNavigationColumn() {
    // The navigation column is a toolbar above a stacked widget with two pages: the meeting tree
    // and the note editor.
    panelList = new QWidget(this);
    panelList->setObjectName(QStringLiteral("panelList"));
    panelList->setMinimumWidth(20);
    auto* column = new QVBoxLayout(panelList);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    toolbarList = new QWidget(panelList);
    toolbarList->setObjectName(QStringLiteral("toolbarList"));
    auto* listBar = ToolbarLayout(toolbarList, 35);
    btnNoteTabSwitch = ToolbarButton(toolbarList, actSwitchNoteTab, QStringLiteral("btnNoteTabSwitch"));
    btnNoteTabSwitch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnNoteTabSwitch->setFocusPolicy(Qt::StrongFocus);
    listBar->addWidget(btnNoteTabSwitch);
    listBar->addStretch();
    FHideListButton = HintButton(toolbarList, QStringLiteral("FHideListButton"),
                                 QStringLiteral("Navigation ausblenden"), style()->standardIcon(QStyle::SP_ArrowLeft));
    connect(FHideListButton, &QToolButton::clicked, this, Guarded([this] { SetNaviListVisible(false); }));
    listBar->addWidget(FHideListButton);
    column->addWidget(toolbarList);

    tcList = new QStackedWidget(panelList);
    tcList->setObjectName(QStringLiteral("tcList"));
    column->addWidget(tcList, 1);

    QVBoxLayout* mainLayout = nullptr;
    tabMeetingMain = NewBarePanel(tcList, QStringLiteral("tabMeetingMain"), &mainLayout);
    tabMeetingMain->setAccessibleName(Texts::Sitzung);
    // The frame is created inside the meeting page; the constructor's Setup call binds it to that
    // page and the form's actions.
    FListView = new TMeetingObjectsListViewFrame(tabMeetingMain);
    tcList->addWidget(tabMeetingMain);

    QVBoxLayout* noteLayout = nullptr;
    tabMeetingNote = NewBarePanel(tcList, QStringLiteral("tabMeetingNote"), &noteLayout, 4);
    tabMeetingNote->setAccessibleName(Texts::Notiz);
    tabMeetingNote->setAutoFillBackground(true);
    toolbarNote = new QWidget(tabMeetingNote);
    toolbarNote->setObjectName(QStringLiteral("toolbarNote"));
    auto* noteBar = ToolbarLayout(toolbarNote, 44);
    btnPrevNote = ToolbarButton(toolbarNote, actPrevNote, QStringLiteral("btnPrevNote"));
    noteBar->addWidget(btnPrevNote);
    lblNoteTitle = new QLabel(Texts::Notiz, toolbarNote);
    lblNoteTitle->setObjectName(QStringLiteral("lblNoteTitle"));
    lblNoteTitle->setAlignment(Qt::AlignCenter);
    noteBar->addWidget(lblNoteTitle, 1);
    btnNextNote = ToolbarButton(toolbarNote, actNextNote, QStringLiteral("btnNextNote"));
    noteBar->addWidget(btnNextNote);
    FShareButtonNote = new TShareButton(toolbarNote);
    FShareButtonNote->setObjectName(QStringLiteral("FShareButtonNote"));
    noteBar->addWidget(FShareButtonNote);
    noteLayout->addWidget(toolbarNote);
    editNoteName = new QLineEdit(tabMeetingNote);
    editNoteName->setObjectName(QStringLiteral("editNoteName"));
    editNoteName->setPlaceholderText(QStringLiteral("Notiz-Name"));
    editNoteName->setAccessibleName(QStringLiteral("Notiz-Name"));
    noteLayout->addWidget(editNoteName);
    meNote = new QPlainTextEdit(tabMeetingNote);
    meNote->setObjectName(QStringLiteral("meNote"));
    meNote->setAccessibleName(Texts::Notiz);
    meNote->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves the focus on instead of inserting a tab character into the note.
    meNote->setTabChangesFocus(true);
    QFont noteFont = meNote->font();
    noteFont.setPointSize(16);
    meNote->setFont(noteFont);
    noteLayout->addWidget(meNote, 1);
    tcList->addWidget(tabMeetingNote);
    return panelList;
}

void TMeetingForm::CreateMetaView(QWidget* AParent) {
    // A scrolling column with the meeting name as header above a row container that FillMetaRows
    // refills.
    layoutMeta = new QScrollArea(AParent);
    layoutMeta->setObjectName(QStringLiteral("layoutMeta"));
    layoutMeta->setWidgetResizable(true);
    layoutMeta->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(layoutMeta);
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(10, 10, 10, 10);
    l->setSpacing(0);
    txtMeetingMetaHeader = new QLabel(content);
    txtMeetingMetaHeader->setObjectName(QStringLiteral("txtMeetingMetaHeader"));
    txtMeetingMetaHeader->setTextFormat(Qt::PlainText);
    txtMeetingMetaHeader->setWordWrap(true);
    txtMeetingMetaHeader->setMinimumHeight(50);
    QFont headerFont = txtMeetingMetaHeader->font();
    headerFont.setPointSize(15);
    txtMeetingMetaHeader->setFont(headerFont);
    l->addWidget(txtMeetingMetaHeader);
    lvMeetingMeta = new QWidget(content);
    lvMeetingMeta->setObjectName(QStringLiteral("lvMeetingMeta"));
    lvMeetingMeta->setAccessibleName(QStringLiteral("Sitzungsdaten"));
    auto* rows = new QVBoxLayout(lvMeetingMeta);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    l->addWidget(lvMeetingMeta);
    l->addStretch(1);
    layoutMeta->setWidget(content);
}

// ---- meeting details ----

void TMeetingForm::RefreshMeetingDetails(const QString& AMeetingID) {
    // An ID of NoID or one the core cannot find shows the no-meeting header and no rows; other
    // exceptions from GetMeetingById are not caught here.
    TMeeting meeting;
    bool found = AMeetingID != NoID;
    if (found) {
        try {
            meeting = FCore.GetMeetingById(AMeetingID);
        } catch (const EObject_NotFoundByID_Error&) {
            found = false;
        }
    }
    txtMeetingMetaHeader->setText(found ? meeting.FName : MeetingTree::KeineSitzung);
    // The rows are kept in FMetaRows so FillMetaRows rebuilds the display from the member.
    FMetaRows = found ? MeetingDetails::Rows(meeting) : QList<TMeetingDetailRow>{};
    FillMetaRows();
}

// Each line: the caption above (one point smaller, top-aligned), the value below (one point larger,
// bottom-aligned), both wrapped, margins 10 left, right and bottom; not selectable. Texts are plain (free
// texts come from the server and may contain markup).
void TMeetingForm::FillMetaRows() {
    QLayout* rows = lvMeetingMeta->layout();
    // takeAt(0) until it returns null empties the layout; takeAt only detaches, so both the line
    // widget, with its labels, and the layout item are deleted here.
    while (QLayoutItem* item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const TMeetingDetailRow& row : std::as_const(FMetaRows)) {
        auto* line = new QWidget(lvMeetingMeta);
        line->setObjectName(QStringLiteral("MetaLine"));
        line->setMinimumHeight(54);
        auto* l = new QVBoxLayout(line);
        l->setContentsMargins(10, 4, 10, 10);
        l->setSpacing(2);
        auto* caption = new QLabel(row.Caption, line);
        caption->setObjectName(QStringLiteral("MetaCaption"));
        caption->setTextFormat(Qt::PlainText);
        caption->setWordWrap(true);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QFont captionFont = caption->font();
        // Sizes are relative to the label's current font, so a 10-point default gives 9-point
        // captions and 11-point values.
        captionFont.setPointSizeF(captionFont.pointSizeF() - 1);
        captionFont.setBold(row.Highlighted);
        caption->setFont(captionFont);
        QPalette captionPalette = caption->palette();
        captionPalette.setColor(QPalette::WindowText,
                                row.Highlighted ? QColor(Qt::red) : captionPalette.color(QPalette::PlaceholderText));
        caption->setPalette(captionPalette);
        auto* value = new QLabel(row.Value, line);
        value->setObjectName(QStringLiteral("MetaValue"));
        value->setTextFormat(Qt::PlainText);
        value->setWordWrap(true);
        value->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont valueFont = value->font();
        valueFont.setPointSizeF(valueFont.pointSizeF() + 1);
        value->setFont(valueFont);
        l->addWidget(caption);
        l->addWidget(value);
        // The value is cut to 200 characters in the accessible name, so a long free text is not
        // read out in full.
        line->setAccessibleName(row.Caption + QStringLiteral(": ") + row.Value.left(200));
        rows->addWidget(line);
    }
}

QString TMeetingForm::MetaCaption() const { return txtMeetingMetaHeader->text(); }

// ---- meeting, selection, navigation column ----

void TMeetingForm::LoadMeeting(const QString& AMeetingID) {
    // The context is set before notifying, so subscribers see the new meeting; for a meeting the
    // frame rebuilds its tree, and the details follow.
    FContextMeetingID = AMeetingID;
    FSelectObjectEvents.Notify(this, AMeetingID, TObjectType::otMeeting);
    RefreshMeetingDetails(AMeetingID);
}

void TMeetingForm::SetSelection(const QString& ASelectedObjectID, TObjectType ASelectedObjectType) {
    // Only notifies; the frame selects the line and expands it.
    FSelectObjectEvents.Notify(this, ASelectedObjectID, ASelectedObjectType);
}

void TMeetingForm::OnFrameSelect(QObject*, const QString& AObjectID, TObjectType AObjectType, const QString& AObjectID2,
                                 TObjectType AObjectType2) {
    FContextSelectedItem = TBaseObject{AObjectID, AObjectType, AObjectID2, AObjectType2};
    // The note switch is turned off for the three personal-document types and on for every other
    // selection.
    actSwitchNoteTab->setEnabled(AObjectType != TObjectType::otUserDocument &&
                                 AObjectType != TObjectType::otUserFolder &&
                                 AObjectType != TObjectType::otUserDocumentLink);
}

bool TMeetingForm::MainTabActive() const { return tcList->currentWidget() == tabMeetingMain; }

void TMeetingForm::ShowMeetingTab() {
    // Leaving the note tab saves the note.
    if (FTabNoteActive)
        SaveMeetingViewNote();
    FTabNoteActive = false;
    tcList->setCurrentWidget(tabMeetingMain);
    actSwitchNoteTab->setText(Texts::Notiz);
    actSwitchNoteTab->setToolTip(Texts::Notiz);
    btnNoteTabSwitch->setAccessibleName(Texts::Notiz);
}

void TMeetingForm::ShowNoteTab() {
    // The note editor lives in the navigation column, so the column is shown first even if it was
    // hidden.
    SetNaviListVisible(true);
    FTabNoteActive = true;
    tcList->setCurrentWidget(tabMeetingNote);
    actSwitchNoteTab->setText(Texts::Sitzung);
    actSwitchNoteTab->setToolTip(Texts::Sitzung);
    btnNoteTabSwitch->setAccessibleName(Texts::Sitzung);
}

void TMeetingForm::SetNaviListVisible(bool AValue) {
    // The two stay opposite; ShowDocViewOnly, unlike this, hides both.
    panelList->setVisible(AValue);
    FShowListButton->setVisible(!AValue);
}

void TMeetingForm::ShowNaviList() { SetNaviListVisible(true); }

void TMeetingForm::ShowDocViewOnly() {
    panelList->hide();
    FShowListButton->hide();
}

// isHidden reads the panel's own flag, so the answer holds even while the whole form is hidden.
bool TMeetingForm::NaviListVisible() const { return !panelList->isHidden(); }

// ---- notes ----

void TMeetingForm::RefreshNote(const QString& AObjectID, TObjectType AObjectType, const QString& ANoteID,
                               const QString& AClientID, const QString& AName) {
    FNote->Refresh(AObjectID, AObjectType, ANoteID, AClientID, AName);
    ShowNoteState();
}

void TMeetingForm::ShowNoteState() {
    // The blockers stop setPlainText and setText from firing edit signals while the editors are
    // filled from the stored note; they are released at the end of the method.
    const QSignalBlocker blockMemo(meNote);
    const QSignalBlocker blockName(editNoteName);
    meNote->setPlainText(FNote->Note().FNote);
    editNoteName->setText(FNote->Note().FName);
    // Cursor at 0 so a long name shows its beginning.
    editNoteName->setCursorPosition(0);
    lblNoteTitle->setText(FNote->Title());
    // The prev/next buttons and their actions follow one flag, so a hidden button's shortcut is
    // off too.
    const bool prevNext = FNote->PrevNextVisible();
    btnPrevNote->setVisible(prevNext);
    btnNextNote->setVisible(prevNext);
    actPrevNote->setEnabled(prevNext);
    actNextNote->setEnabled(prevNext);
}

void TMeetingForm::NoteSaved() {
    const TNote& note = FNote->Note();
    // The main window's note list is refreshed first, then the frame is told so the object's line
    // recomputes its markers.
    FFormActionsIntf->Refresh(TRefreshType::rtNoteList);
    FNoteChangedEvents.Notify(this, note.FID, note.FObjectID, note.FObjectType);
}

bool TMeetingForm::SaveMeetingViewNote() {
    bool saved = false;
    // saved stays false unless Save returns true, and then nothing is refreshed and no subscriber
    // is told.
    GuardedRun([&] { saved = FNote->Save(meNote->toPlainText(), editNoteName->text()); });
    if (!saved)
        return false;
    ShowNoteState();
    NoteSaved();
    return true;
}

void TMeetingForm::NextNote() {
    bool saved = false;
    // The editor's current text and name go to FNote->Next; the editor is refilled in any case,
    // subscribers are told only when saved is true.
    GuardedRun([&] { saved = FNote->Next(meNote->toPlainText(), editNoteName->text()); });
    ShowNoteState();
    if (saved)
        NoteSaved();
}

void TMeetingForm::PrevNote() {
    bool saved = false;
    GuardedRun([&] { saved = FNote->Previous(meNote->toPlainText(), editNoteName->text()); });
    ShowNoteState();
    if (saved)
        NoteSaved();
}

QString TMeetingForm::NoteText() const { return meNote->toPlainText(); }
QString TMeetingForm::NoteName() const { return editNoteName->text(); }
QString TMeetingForm::NoteTitle() const { return lblNoteTitle->text(); }
bool TMeetingForm::PrevNextNoteButtonsVisible() const { return !btnPrevNote->isHidden(); }

// Shared from memory: the share actions write their own copy ("notiz.txt") into the private temporary
// folder and wipe it afterwards.
void TMeetingForm::RequestNoteFileInfo(TShareFileInfo& AInfo) {
    // Saved first so the shared copy matches what is stored; the content is the editor's text as
    // UTF-8, and the description carries the note's name.
    SaveMeetingViewNote();
    AInfo.Fullname = QStringLiteral("notiz.txt");
    AInfo.FileDesc = QStringLiteral("Notiz %1").arg(editNoteName->text());
    AInfo.HasContent = true;
    AInfo.Content = meNote->toPlainText().toUtf8();
}

// ---- the version box ----

void TMeetingForm::VersionsChanged() {
    // Refilled without firing the change handler.
    FFillingVersions = true;
    // Two guards: the blocker silences the box's own signals, and FFillingVersions stops
    // cmbPdfViewVersionChange if it is reached anyway.
    const QSignalBlocker blocker(cmbPdfViewVersion);
    cmbPdfViewVersion->clear();
    for (const auto& entry : FWorkflow->Versions())
        cmbPdfViewVersion->addItem(entry.Text, entry.ID);
    // As many visible items as entries, so the list opens without scrolling; at least 1 even for
    // an empty box.
    cmbPdfViewVersion->setMaxVisibleItems(std::max(1, cmbPdfViewVersion->count()));
    cmbPdfViewVersion->setCurrentIndex(FWorkflow->SelectedVersion());
    FFillingVersions = false;
    // Re-runs the delete action's update handler, so its enabled state follows the new selection.
    actPdfVersDelete->Update();
}

void TMeetingForm::cmbPdfViewVersionChange(int AIndex) {
    if (FFillingVersions)
        return;
    // The box is filled in the order of FWorkflow->Versions(), so the row index is the workflow's
    // version index.
    FWorkflow->SelectVersion(AIndex);
    actPdfVersDelete->Update();
}

// ---- document side ----

void TMeetingForm::LoadLastPDFVersion(const QString& AObjectID, TObjectType AObjectType, const QString& ADesc) {
    FWorkflow->LoadLastPDFVersion(AObjectID, AObjectType, ADesc);
    // The toggles take the viewer's state after loading instead of keeping the previous
    // document's.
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
    // Both toggles are unchecked whatever AValue is.
    actPdfAnnMode->setChecked(false);
    actPdfAnnList->setChecked(false);
}

void TMeetingForm::ClearFileView() {
    GuardedRun([this] { FWorkflow->ClearFileView(true); });
}

void TMeetingForm::CloseFileWithoutSaving() {
    // Differs from ClearFileView only in the flag passed to the workflow.
    GuardedRun([this] { FWorkflow->ClearFileView(false); });
}

void TMeetingForm::ShowMetaView() {
    // The shown version is saved before leaving the document side; the result of SavePDFVersion is
    // not checked.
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
bool TMeetingForm::MetaViewShown() const { return !layoutMeta->isHidden(); }

void TMeetingForm::hideEvent(QHideEvent* AEvent) {
    // Hidden with the form; ShowContentAgain shows it again unless the details are showing.
    layoutPdfView->hide();
    QWidget::hideEvent(AEvent);
}

// The document is shared as stored: a version read into memory is shared from memory, a placeholder shown
// for another file type gives way to the stored file itself.
void TMeetingForm::RequestDocumentFileInfo(TShareFileInfo& AInfo) {
    // With no file loaded AInfo is left untouched.
    if (!FPdfView->FileLoaded())
        return;
    const TPDFVersion version = FPdfView->PDFVersion();
    AInfo.FileDesc = FPdfView->FileDesc();
    // The stored file comes back either as content in memory or as a path on disk.
    const TStoredFileContent stored = FCore.ReadInternalFile(version.FInternalFilename);
    if (!stored.InMemory) {
        const QString program = QDir::cleanPath(FCore.ProgramDir()) + u'/';
        // Both paths are cleaned before comparing, and the trailing '/' keeps a sibling folder
        // from matching. Example: with the program in /app, /app/x.pdf is refused with EShareError
        // while /app2/x.pdf is shared.
        if (QDir::cleanPath(QFileInfo(stored.Fullname).absoluteFilePath()).startsWith(program))
            throw EShareError(QStringLiteral("Die Datei konnte aufgrund eines Fehlers nicht geteilt werden (%1).")
                                  .arg(stored.Fullname));
        AInfo.Fullname = stored.Fullname;
        return;
    }
    // In-memory content is shared under a generic name plus the version's extension, e.g.
    // "file.pdf".
    AInfo.Fullname = QStringLiteral("file") + version.FFileExtension;
    AInfo.HasContent = true;
    AInfo.Content = stored.Content;
}

// ---- the main window's operations ----

QList<QWidget*> TMeetingForm::ListViewFrames() { return {FListView}; }

void TMeetingForm::ShowStaticDocument(const QString& ACaption, const QString& AFileName) {
    // The navigation is hidden and the caption also serves as the document's description.
    ShowDocViewOnly();
    SetViewCaption(ACaption);
    LoadStaticFile(AFileName, ACaption);
}

bool TMeetingForm::GoBack() {
    // false tells the caller nothing was done; otherwise the meeting tab returns, saving the note,
    // and the navigation is shown.
    if (MainTabActive())
        return false;
    ShowMeetingTab();
    ShowNaviList();
    return true;
}

void TMeetingForm::ClosePopups() {
    FShareButton->ClosePopup();
    FShareButtonNote->ClosePopup();
}

void TMeetingForm::ReturnToMetaView() { ShowMetaView(); }

void TMeetingForm::ShowContentAgain() {
    if (!MetaViewShown())
        layoutPdfView->show();
}

void TMeetingForm::MarkRead(const QString& AObjectID, TObjectType AObjectType) {
    // The unread list is refreshed only when the core reports the item was actually marked.
    if (FCore.MarkUnreadItemAsRead(AObjectID, AObjectType))
        FFormActionsIntf->RefreshResetOnly(TRefreshType::rtUnreadItemList);
}

bool TMeetingForm::ShowSearchHit(const QString& AObjectID, TObjectType AObjectType, const QString& ASearchText,
                                 bool AAndSearch, int APage) {
    // The object is shown with both refreshes; when it cannot be shown the search hit is reported
    // as not shown.
    if (!ShowObjectIfExists(AObjectID, AObjectType, true, true))
        return false;
    // A note was found by its own text, a meeting shows its details: nothing to look for in a document.
    if (AObjectType == TObjectType::otNote || AObjectType == TObjectType::otMeeting || MetaViewShown() ||
        !FPdfView->FileLoaded() || !FPdfView->Loaded() ||
        FPdfView->PDFVersion().FFileExtension.compare(QStringLiteral(".pdf"), Qt::CaseInsensitive) != 0)
        return true;
    // Reached only for a loaded document whose extension is ".pdf" in any case, so ".PDF" is
    // searched while ".docx" returns true without highlighting.
    GuardedRun([&] { FPdfView->ShowSearchHits(ASearchText, AAndSearch, APage); });
    return true;
}

// The object's plan (uMeetingObjectPlan) applied in the order of its fields.
bool TMeetingForm::ShowObjectIfExists(const QString& AObjectID, TObjectType AObjectType, bool ARefreshBaseObjects,
                                      bool ARefreshDetails) {
    // What the user typed into the note of the previous object is not lost.
    SaveMeetingViewNote();
    // The plan is computed from the object as read from the core; its ShowFirst step recurses with
    // both refreshes, and a failure there only warns, the rest of this plan still runs.
    const TMeetingObjectPlan plan =
        PlanShowObject(ReadMeetingObject(FCore, AObjectID, AObjectType), ARefreshBaseObjects, ARefreshDetails);
    if (plan.ShowFirst && !ShowObjectIfExists(plan.ShowFirst->ID, plan.ShowFirst->Type, true, true))
        TMessageDialogs::Warn(Texts::NotizObjektNichtGefunden);
    if (plan.Panes == TMeetingViewPanes::WithNavigation)
        ShowNaviList();
    else if (plan.Panes == TMeetingViewPanes::DocumentOnly)
        ShowDocViewOnly();
    // LoadMeeting runs before SetSelection: its notification makes the frame rebuild the tree for
    // the meeting, and the selection is then made in the new tree.
    if (!plan.LoadMeetingID.isEmpty())
        LoadMeeting(plan.LoadMeetingID);
    if (plan.SelectObject)
        SetSelection(AObjectID, AObjectType);
    // Without a caption in the plan the empty string is still passed as description to the
    // document loaders.
    const QString caption = plan.Caption.value_or(QString());
    if (plan.Caption)
        SetViewCaption(caption);
    switch (plan.Content) {
    case TMeetingViewContent::Details:
        ShowMetaView();
        break;
    case TMeetingViewContent::LastVersion:
        LoadLastPDFVersion(AObjectID, AObjectType, caption);
        break;
    case TMeetingViewContent::NotFound:
        // ProgramDir() is concatenated directly, so it is taken to end with a separator.
        LoadStaticFile(FCore.ProgramDir() + QStringLiteral("FileNotFound.pdf"), caption);
        break;
    case TMeetingViewContent::Keep:
        break;
    }
    if (plan.Tab == TMeetingViewTab::Meeting)
        ShowMeetingTab();
    if (plan.MarkRead)
        MarkRead(AObjectID, AObjectType);
    // The note is refreshed after ShowMeetingTab, which may save the note being left, and before
    // the note tab is shown, so that tab opens on the new note.
    if (plan.Note)
        RefreshNote(plan.Note->ObjectID, plan.Note->ObjectType, plan.Note->NoteID, plan.Note->ClientID,
                    plan.Note->Caption);
    if (plan.Tab == TMeetingViewTab::Note)
        ShowNoteTab();
    if (!plan.Status.isEmpty())
        FFormActionsIntf->Status(plan.Status, TStatusType::stInfo, StatusTargetsDefault);
    // Only the plan's own result is returned; the result of the ShowFirst recursion affects just
    // the warning.
    return plan.Shown;
}
