/*
 * A modal dialog that lists only the user's own categories and, when accepted, files a previously
 * given document into the selected one. The constructor builds the list frame. It wires a
 * double-click to acceptance and selection changes to enabling "Fertig", then loads the list.
 * AddUserFolderForDocument must be called before the dialog is accepted, since CloseDialog asserts
 * that a document ID was set. CloseDialog files the document, reports the status and asks for a
 * folder-list refresh, then hands over to the base class.
 */
#include "fDialogSelectUserFolder.h"

#include "eListViewUserFolders.h"
#include "uBaseSystem.h"
#include "uFormSupport.h"
#include "uMessageDialogs.h"

#include <QItemSelectionModel>
#include <QPushButton>

const QString TfrmDialogSelectUserFolder::NothingSelected = QStringLiteral("Es wurde keine Kategorie ausgewählt!");

TfrmDialogSelectUserFolder::TfrmDialogSelectUserFolder(QWidget* AOwner, IAppFormActions* AFormActionsIntf,
                                                       const QString& ATitle)
    : TfrmDialogBasic(AOwner, AFormActionsIntf, ATitle) {
    setObjectName(QStringLiteral("frmDialogSelectUserFolder"));
    FListView = new TUserFolderListViewFrame(layoutMain);
    FListView->SetShowUserFoldersOnly(true);
    FListView->Setup(layoutMain, AFormActionsIntf,
                     {TListViewOption::lvoSelectItemOnly, TListViewOption::lvoEnabledMenu});
    FListView->DoubleClickEvents().Add(this, &TfrmDialogSelectUserFolder::OnDoubleClick);
    FListView->WatchSelection(this, [this] { UpdateDoneEnabled(); });
    FListView->Load();
    // Sets the first button state from the freshly loaded list; the action and the button are both
    // switched, so neither can accept while nothing is selected.
    UpdateDoneEnabled();
    SetAccessibleNamesRecursively(this);
}

void TfrmDialogSelectUserFolder::AddUserFolderForDocument(const QString& ADocID) { FDocID = ADocID; }

void TfrmDialogSelectUserFolder::UpdateDoneEnabled() {
    const bool selected = FListView->HasSelectedObject();
    actButtonDone->setEnabled(selected);
    btnDone->setEnabled(selected);
}

void TfrmDialogSelectUserFolder::OnDoubleClick(QObject*, const QString&, TObjectType, const QString&, TObjectType) {
    CloseDialog(QDialog::Accepted);
}

void TfrmDialogSelectUserFolder::CloseDialog(int AModalResult) {
    if (AModalResult == QDialog::Accepted) {
        // A double-click also lands here, so a missing selection is refused with a warning, and
        // the early return keeps the dialog open.
        if (!FListView->HasSelectedObject()) {
            TMessageDialogs::Warn(NothingSelected);
            return;
        }
        TAVOLIND_ASSERT(
            FDocID != QLatin1String("-1"),
            QStringLiteral("TfrmDialogSelectUserFolder: kein Dokument angegeben (fDialogSelectUserFolder)"));
        const QString folderID = FListView->SelectedObject().ObjectID;
        // If the core call throws, the base CloseDialog below is not reached and the dialog is not
        // closed by this call.
        BaseSystem().AddUserDocumentToUserFolder(FDocID, folderID);
        if (fFormActionsIntf) {
            fFormActionsIntf->Status(QStringLiteral("%1 %2 zu %3 %4 hinzugefügt.")
                                         .arg(Texts::BenutzerDokument, FDocID, Texts::Kategorie, folderID),
                                     TStatusType::stInfo, StatusTargetsDefault);
            fFormActionsIntf->Refresh(TRefreshType::rtUserFolderList);
        }
    }
    // Any result other than Accepted skips the filing and closes at once.
    TfrmDialogBasic::CloseDialog(AModalResult);
}
