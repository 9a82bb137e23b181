/*
 * Fills the category list from the core and runs the menu actions that add, rename and delete the
 * user's own categories or open the meeting filter. InternalLoad reads the folders. Unless only
 * own categories are shown, it also reads the meetings with personal documents under the current
 * filter. It turns both into header and category lines through UserFolderLists::FolderListEntries
 * and then reports the selection. Each add, rename and delete ends by calling InternalLoad, so the
 * list always shows the stored state. OnUserDocumentsChange reloads with subscriber notification
 * switched off for that one call.
 */
#include "eListViewUserFolders.h"

#include "fDialogFilterMeetings.h"
#include "uAction.h"
#include "uBaseSystem.h"
#include "uFormSupport.h"
#include "uMessageDialogs.h"
#include "uSupport.h"
#include "uUserDocumentActions.h"
#include "uUserFolderLists.h"

#include <QScopedValueRollback>

const QString TUserFolderListViewFrame::NoFolderSelected = QStringLiteral("Keine Kategorie ausgewählt");
const QString TUserFolderListViewFrame::BlankNameError =
    QStringLiteral("Eine Kategorie darf keine leere Bezeichnung haben.");
const QString TUserFolderListViewFrame::DeleteQuestion =
    QStringLiteral("Soll die Kategorie wirklich gelöscht werden? Sie wird dann auf allen synchronisierten Geräten "
                   "ebenfalls entfernt.");
const QString TUserFolderListViewFrame::LocalDeleteQuestion =
    QStringLiteral("Soll die Kategorie wirklich gelöscht werden? Sie ist nur lokal gespeichert.");

TUserFolderListViewFrame::TUserFolderListViewFrame(QWidget* AOwner) : TListViewFrame(AOwner) {
    ListView->setAccessibleName(Texts::Kategorien);
    SetAccessoryVisible(false);
    const QString userDocuments = QStringLiteral("UserDocuments");
    // Rename and delete are enabled only while an editable category is selected, which is checked
    // on each action update; add and the filter are always enabled.
    actUserFolderAdd = MakeListAction(this, "actUserFolderAdd", QStringLiteral("Eigene Kategorie hinzufügen"), 21,
                                      userDocuments, [this] { AddFolder(); });
    actUserFolderEdit = MakeListAction(this, "actUserFolderEdit", QStringLiteral("Kategorie umbenennen"), 70,
                                       userDocuments, [this] { EditFolder(); });
    actUserFolderDelete = MakeListAction(this, "actUserFolderDelete", QStringLiteral("Kategorie löschen"), 38,
                                         userDocuments, [this] { DeleteFolder(); });
    actSetMeetingFilter = MakeListAction(
        this, "actSetMeetingFilter", QStringLiteral("Sitzungen filtern"), 68, QStringLiteral("Filters"), [this] {
            // The dialog saves the filter and asks for the refreshes itself.
            TfrmDialogBasic::Show<TfrmDialogFilterMeetings>(window(), QStringLiteral("Sitzungen filtern nach..."), {},
                                                            fFormActionsIntf);
        });
    for (TAction* a : {actUserFolderEdit, actUserFolderDelete})
        a->SetOnUpdate([this](TAction* AAction) { AAction->setEnabled(SelectedFolderEditable()); });
    // The folder actions first, the inherited list actions (hidden), the filter last.
    ActionListMenu = QList<TAction*>{actUserFolderAdd, actUserFolderEdit, actUserFolderDelete} + ActionListMenu +
                     QList<TAction*>{actSetMeetingFilter};
    // Visibility is set here for these four alone; the inherited actions spliced in between keep
    // whatever state they already had.
    for (TAction* a : {actUserFolderAdd, actUserFolderEdit, actUserFolderDelete, actSetMeetingFilter})
        a->setVisible(true);
}

void TUserFolderListViewFrame::InternalLoad() {
    TBaseSystem& core = BaseSystem();
    TUserFolderList folders;
    core.GetUserFolderList(folders);
    TMeetingList meetings;
    // Meetings are read only when meeting categories can appear; with FShowUserFoldersOnly the
    // empty meeting list is passed on.
    if (!FShowUserFoldersOnly)
        core.GetMeetingListWithUserDocuments(meetings, core.Settings().Filter);
    const QList<TUserFolderListEntry> entries = UserFolderLists::FolderListEntries(
        folders, meetings, core.Settings().Filter.IsEnabled(), FShowUserFoldersOnly, core.Now());
    // ReloadLines rebuilds all lines in one pass, and each entry becomes a header or a category
    // line in the order FolderListEntries returns them.
    ReloadLines([&] {
        for (const TUserFolderListEntry& e : entries) {
            if (e.Header)
                AddHeaderItem(e.Text);
            else
                AddUserFolderItem(e.Folder);
        }
    });
    // Runs after the rebuild, so the selection it reports belongs to the new lines.
    NotifySelectedObject(true);
}

void TUserFolderListViewFrame::OnUserDocumentsChange(QObject*) {
    // The rollback adds lvoDoNotNotifySubscribers only for this reload and restores the previous
    // options when it leaves scope, even if InternalLoad throws. A document change therefore
    // refreshes the counts without telling the document list to select again.
    const QScopedValueRollback<TListViewOptions> options(
        fListViewOptions, TListViewOptions(fListViewOptions).Include(TListViewOption::lvoDoNotNotifySubscribers));
    InternalLoad();
}

bool TUserFolderListViewFrame::SelectedFolderEditable() const {
    // FolderEditable is asked only when a line is selected, so an empty selection is simply not
    // editable.
    return HasSelectedObject() && UserFolderLists::FolderEditable(SelectedObject());
}

void TUserFolderListViewFrame::AddFolder() {
    QueryName(this, QStringLiteral("Neue Kategorie"), QStringLiteral("Bezeichnung"), QStringLiteral("Neue Kategorie"),
              BlankNameError, [this](const QString& AName) {
                  TBaseSystem& core = BaseSystem();
                  // The same Now value goes to both date arguments of Create.
                  const TDateTime now = core.Now();
                  // NewGUIDText gives each new category its own ID, so two categories with the
                  // same name are stored separately.
                  core.SaveUserFolder(TUserFolder::Create(NewGUIDText(), AName, QStringLiteral("-1"),
                                                          TObjectType::otNONE, now, now, false));
                  InternalLoad();
              });
}

void TUserFolderListViewFrame::EditFolder() {
    if (!HasSelectedObject()) {
        TMessageDialogs::Warn(NoFolderSelected);
        return;
    }
    // The folder is read before the dialog and captured by value; the rename copies it and changes
    // only the name, so the other saved fields are the ones read here.
    const TUserFolder folder = BaseSystem().GetUserFolderById(SelectedObject().ObjectID);
    QueryName(this, QStringLiteral("Kategorie umbenennen"), QStringLiteral("Neue Bezeichnung"), folder.FName,
              BlankNameError, [this, folder](const QString& AName) {
                  TUserFolder renamed = folder;
                  renamed.SetName(AName);
                  BaseSystem().SaveUserFolder(renamed);
                  InternalLoad();
              });
}

void TUserFolderListViewFrame::DeleteFolder() {
    if (!HasSelectedObject()) {
        TMessageDialogs::Warn(NoFolderSelected);
        return;
    }
    // The ID is captured now, so a yes deletes the category that was selected when the question
    // was asked.
    const QString id = SelectedObject().ObjectID;
    const QString& question =
        BaseSystem().IsOParlInstance(BaseSystem().ActiveInstance()) ? LocalDeleteQuestion : DeleteQuestion;
    // Deletion and reload run only on yes; a refusal thrown by DeleteUserFolder leaves the list
    // unreloaded.
    TMessageDialogs::ConfirmYesNo(question, TDialogType::dtConfirmation, nullptr, [this, id] {
        BaseSystem().DeleteUserFolder(id);
        InternalLoad();
    });
}
