/*
 * Builds a three-tab dialog and links a personal document to the object chosen on the active tab.
 * The first tab places a meeting list beside its agenda items, and the meeting list's selection
 * feeds the agenda list. The second tab holds notes and the third categories. The agenda, note and
 * category lists report double-clicks and selection changes to the dialog, which enables "Fertig"
 * only while the active tab's list has a selection. AddObjectLinkForUserDocument must run before
 * an accepted close: CloseDialog asserts a document ID, stores the link through the core and
 * reports it in the status line.
 */
#include "fDialogSelectObject.h"

#include "dResources.h"
#include "eListViewMeeting.h"
#include "eListViewMeetingObjects.h"
#include "eListViewNote.h"
#include "eListViewUserFolders.h"
#include "uBaseSystem.h"
#include "uFormSupport.h"
#include "uListViewLines.h"
#include "uMessageDialogs.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

const QString TfrmDialogSelectObject::NothingSelected = QStringLiteral("Es wurde nichts ausgewählt!");

namespace {

// Creates a named child widget with a margin-free vertical layout; callers later reach that layout
// through layout() to add the inner list host.
QWidget* NewLayout(QWidget* AParent, const char* AName) {
    auto* w = new QWidget(AParent);
    w->setObjectName(QString::fromLatin1(AName));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    return w;
}

} // namespace

TfrmDialogSelectObject::TfrmDialogSelectObject(QWidget* AOwner, IAppFormActions* AFormActionsIntf,
                                               const QString& ATitle)
    : TfrmDialogBasic(AOwner, AFormActionsIntf, ATitle) {
    setObjectName(QStringLiteral("frmDialogSelectObject"));
    TabControl1 = AddMainWidget<QTabWidget>(QStringLiteral("TabControl1"));
    TabControl1->setTabPosition(QTabWidget::North);
    const TdmResources& icons = TdmResources::Instance();

    tabMeetingObjects = new QWidget(TabControl1);
    tabMeetingObjects->setObjectName(QStringLiteral("tabMeetingObjects"));
    auto* meetingRow = new QHBoxLayout(tabMeetingObjects);
    meetingRow->setContentsMargins(0, 0, 0, 0);
    meetingRow->setSpacing(0);
    layoutAIMeetings = NewLayout(tabMeetingObjects, "layoutAIMeetings");
    // The meeting column keeps a fixed width, and the agenda column gets stretch factor 1 and
    // takes the rest of the row.
    layoutAIMeetings->setFixedWidth(300);
    layoutAIAgendaItems = NewLayout(tabMeetingObjects, "layoutAIAgendaItems");
    meetingRow->addWidget(layoutAIMeetings);
    meetingRow->addWidget(layoutAIAgendaItems, 1);
    TabControl1->addTab(tabMeetingObjects, icons.Icon(ListIcons::Meeting),
                        QStringLiteral("Sitzungen und Tagesordnungspunkte"));

    tabNotes = NewLayout(TabControl1, "tabNotes");
    layoutNotes = NewLayout(tabNotes, "layoutNotes");
    tabNotes->layout()->addWidget(layoutNotes);
    TabControl1->addTab(tabNotes, icons.Icon(ListIcons::Note), Texts::Notizen);

    tabUserFolders = NewLayout(TabControl1, "tabUserFolders");
    layoutUserFolders = NewLayout(tabUserFolders, "layoutUserFolders");
    tabUserFolders->layout()->addWidget(layoutUserFolders);
    TabControl1->addTab(tabUserFolders, icons.Icon(ListIcons::UserFolder), Texts::Kategorie);

    // Notes, agenda items and categories get lvoDoNotNotifySubscribers. The meeting list alone
    // leaves it out, because its selection must reach the agenda list through the subscription
    // below.
    FListViewNote = new TNoteListViewFrame(layoutNotes);
    FListViewNote->Setup(layoutNotes, AFormActionsIntf,
                         {TListViewOption::lvoSelectItemOnly, TListViewOption::lvoDoNotNotifySubscribers});
    FListViewAIMeeting = new TMeetingListViewFrame(layoutAIMeetings);
    FListViewAIMeeting->Setup(layoutAIMeetings, AFormActionsIntf, {TListViewOption::lvoSelectItemOnly});
    auto* meetingObjects = new TMeetingObjectsListViewFrame(layoutAIAgendaItems);
    meetingObjects->SetOnGetSubItemObjectList({});
    meetingObjects->Setup(layoutAIAgendaItems, AFormActionsIntf,
                          {TListViewOption::lvoSelectItemOnly, TListViewOption::lvoDoNotNotifySubscribers});
    // The meeting list is not in the loop below. On the first tab only the agenda list's selection
    // counts, which matches ActiveList.
    FListViewAIMeeting->SelectObjectEvents().Add(meetingObjects, &TMeetingObjectsListViewFrame::OnObjectSelect);
    FListViewMeetingObjects = meetingObjects;
    FListViewUserFolders = new TUserFolderListViewFrame(layoutUserFolders);
    FListViewUserFolders->Setup(layoutUserFolders, AFormActionsIntf,
                                {TListViewOption::lvoSelectItemOnly, TListViewOption::lvoDoNotNotifySubscribers});
    for (TListViewFrame* frame : {static_cast<TListViewFrame*>(FListViewNote), FListViewMeetingObjects,
                                  static_cast<TListViewFrame*>(FListViewUserFolders)}) {
        frame->DoubleClickEvents().Add(this, &TfrmDialogSelectObject::OnDoubleClick);
        frame->WatchSelection(this, [this] { UpdateDoneEnabled(); });
    }
    // A tab switch changes which list ActiveList returns, so the button state is worked out again.
    connect(TabControl1, &QTabWidget::currentChanged, this, [this] { UpdateDoneEnabled(); });
    // The lists load only after all subscriptions are in place, so the meeting list's first
    // selection can already reach the agenda list.
    FListViewNote->Load();
    FListViewAIMeeting->Load();
    FListViewMeetingObjects->Load();
    FListViewUserFolders->Load();
    // Sets the starting button state from whatever the loads selected.
    UpdateDoneEnabled();
    SetAccessibleNamesRecursively(this);
}

void TfrmDialogSelectObject::AddObjectLinkForUserDocument(
    const QString& ADocID, const TInputCloseDialogWithBaseObjectEvent& ACloseDialogEvent) {
    // Until this is called FDocID stays "-1", and an accepted close fails the assertion in
    // CloseDialog.
    FDocID = ADocID;
    SetOnCloseDialog(ACloseDialogEvent);
}

TListViewFrame* TfrmDialogSelectObject::ActiveList() const {
    QWidget* tab = TabControl1->currentWidget();
    if (tab == tabMeetingObjects)
        return FListViewMeetingObjects;
    if (tab == tabNotes)
        return FListViewNote;
    if (tab == tabUserFolders)
        return FListViewUserFolders;
    // Any other page throws; TabControl1 holds only the three tabs added in the constructor.
    throw Exception(QStringLiteral("Ungültiger ActiveTab"));
}

void TfrmDialogSelectObject::UpdateDoneEnabled() {
    const bool selected = ActiveList()->HasSelectedObject();
    actButtonDone->setEnabled(selected);
    btnDone->setEnabled(selected);
}

// A double-click in any of the three lists acts like "Fertig"; CloseDialog still checks the active
// list's selection.
void TfrmDialogSelectObject::OnDoubleClick(QObject*, const QString&, TObjectType, const QString&, TObjectType) {
    CloseDialog(QDialog::Accepted);
}

void TfrmDialogSelectObject::CloseDialog(int AModalResult) {
    // Only an accepted close stores a link; any other result goes straight to the base close.
    if (AModalResult == QDialog::Accepted) {
        TAVOLIND_ASSERT(FDocID != QLatin1String("-1"),
                        QStringLiteral("TfrmDialogSelectObject: kein Dokument angegeben (fDialogSelectObject)"));
        const TListViewFrame* list = ActiveList();
        // Returns before the base close, so the dialog stays open after the warning.
        if (!list->HasSelectedObject()) {
            TMessageDialogs::Warn(NothingSelected);
            return;
        }
        const TBaseObject selected = list->SelectedObject();
        // A category becomes a membership (none for the virtual categories).
        BaseSystem().AddUserDocumentLink(FDocID, selected.ObjectID, selected.ObjectType);
        // The status line is written only when a form interface was given; the link is stored
        // either way.
        if (fFormActionsIntf)
            fFormActionsIntf->Status(
                QStringLiteral("%1 %2 mit %3 %4 verlinkt.")
                    .arg(Texts::BenutzerDokument, FDocID, ObjectTypeCaption(selected.ObjectType), selected.ObjectID),
                TStatusType::stInfo, StatusTargetsDefault);
    }
    TfrmDialogBasic::CloseDialog(AModalResult);
}
