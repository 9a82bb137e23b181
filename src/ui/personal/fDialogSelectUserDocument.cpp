/*
 * Lets the user pick a personal document, with categories on the left and their documents on the
 * right, and links it to a context object on "Fertig" or a double-click. The category list's
 * selection drives the document list through OnUserFolderSelect, and document changes made in the
 * dialog flow back through OnUserDocumentsChange to refresh the categories. Only a selected line
 * of type otUserDocument counts as a choice. After a link is stored, or after a close without
 * accepting once a document was deleted in the dialog, the main form is asked to refresh the
 * affected views.
 */
#include "fDialogSelectUserDocument.h"

#include "eListViewUserDocuments.h"
#include "eListViewUserFolders.h"
#include "uBaseSystem.h"
#include "uFormSupport.h"
#include "uMessageDialogs.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QVBoxLayout>

const QString TfrmDialogSelectUserDocument::NothingSelected =
    QStringLiteral("Es wurde kein Benutzer-Dokument ausgewählt!");

TfrmDialogSelectUserDocument::TfrmDialogSelectUserDocument(QWidget* AOwner, IAppFormActions* AFormActionsIntf,
                                                           const QString& ATitle)
    : TfrmDialogBasic(AOwner, AFormActionsIntf, ATitle) {
    setObjectName(QStringLiteral("frmDialogSelectUserDocument"));
    auto* row = AddMainWidget<QWidget>(QString());
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    layoutFolders = new QWidget(row);
    layoutFolders->setObjectName(QStringLiteral("layoutFolders"));
    layoutFolders->setFixedWidth(300);
    layoutDocuments = new QWidget(row);
    layoutDocuments->setObjectName(QStringLiteral("layoutDocuments"));
    for (QWidget* w : {layoutFolders, layoutDocuments}) {
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(w);
    }
    // Stretch 1 on the second slot gives the document column the width left over by the fixed
    // category column.
    rowLayout->setStretch(1, 1);

    // Unlike the lists in the select-object dialog, neither list gets lvoDoNotNotifySubscribers,
    // so category selections and document changes reach the other list.
    const TListViewOptions options{TListViewOption::lvoSelectItemOnly, TListViewOption::lvoEnabledMenu};
    // The documents exist before the categories load, so the first selection already reaches them.
    FListViewDocuments = new TUserDocumentListViewFrame(layoutDocuments);
    FListViewDocuments->SetOnGetSubItemObjectList({});
    FListViewDocuments->Setup(layoutDocuments, AFormActionsIntf, options);
    FListViewFolders = new TUserFolderListViewFrame(layoutFolders);
    FListViewFolders->Setup(layoutFolders, AFormActionsIntf, options);
    FListViewFolders->SelectObjectEvents().Add(FListViewDocuments, &TUserDocumentListViewFrame::OnUserFolderSelect);
    FListViewDocuments->UserDocumentsChangeEvents().Add(FListViewFolders,
                                                        &TUserFolderListViewFrame::OnUserDocumentsChange);
    FListViewDocuments->DoubleClickEvents().Add(this, &TfrmDialogSelectUserDocument::OnDoubleClick);
    FListViewDocuments->WatchSelection(this, [this] { UpdateDoneEnabled(); });
    FListViewFolders->Load();
    FListViewDocuments->Load();
    UpdateDoneEnabled();
    SetAccessibleNamesRecursively(this);
}

void TfrmDialogSelectUserDocument::AddUserDocumentLinkForObject(const TBaseObject& AContextObject) {
    // Must be called before an accepted close; CloseDialog asserts that the stored ID is not "-1".
    FContextObject = AContextObject;
}

QString TfrmDialogSelectUserDocument::SelectedDocumentID() const {
    // For example, a selected line of type otUserDocument with ID "42" gives "42", and a line of
    // any other type gives "-1". UpdateDoneEnabled and CloseDialog both treat "-1" as no choice.
    const TBaseObject selected = FListViewDocuments->SelectedObject();
    return selected.ObjectType == TObjectType::otUserDocument ? selected.ObjectID : QStringLiteral("-1");
}

void TfrmDialogSelectUserDocument::UpdateDoneEnabled() {
    const bool selected = SelectedDocumentID() != QLatin1String("-1");
    actButtonDone->setEnabled(selected);
    btnDone->setEnabled(selected);
}

void TfrmDialogSelectUserDocument::OnDoubleClick(QObject*, const QString&, TObjectType, const QString&, TObjectType) {
    CloseDialog(QDialog::Accepted);
}

void TfrmDialogSelectUserDocument::CloseDialog(int AModalResult) {
    if (AModalResult == QDialog::Accepted) {
        const QString docID = SelectedDocumentID();
        // Returns before the base close, so the dialog stays open after the warning.
        if (docID == QLatin1String("-1")) {
            TMessageDialogs::Warn(NothingSelected);
            return;
        }
        TAVOLIND_ASSERT(
            FContextObject.ObjectID != QLatin1String("-1"),
            QStringLiteral("TfrmDialogSelectUserDocument: kein Objekt angegeben (fDialogSelectUserDocument)"));
        BaseSystem().AddUserDocumentLink(docID, FContextObject.ObjectID, FContextObject.ObjectType);
        if (fFormActionsIntf) {
            fFormActionsIntf->Status(QStringLiteral("%1 %2 mit %3 %4 verlinkt.")
                                         .arg(Texts::BenutzerDokument, docID,
                                              ObjectTypeCaption(FContextObject.ObjectType), FContextObject.ObjectID),
                                     TStatusType::stInfo, StatusTargetsDefault);
            // These refreshes run only when a form interface was given; the link is stored in
            // either case.
            fFormActionsIntf->Refresh(TRefreshType::rtUserFolderList);
            fFormActionsIntf->Refresh(TRefreshType::rtUserDocumentList);
            fFormActionsIntf->Refresh(TRefreshType::rtMeetingDetails);
        }
    } else if (FListViewDocuments->DocumentDeleted() && fFormActionsIntf) {
        // Nothing is linked on this path, but a document deleted through the list's menu changes
        // other views, so these two are refreshed.
        fFormActionsIntf->Refresh(TRefreshType::rtMeetingDetails);
        fFormActionsIntf->Refresh(TRefreshType::rtUserDocumentList);
    }
    TfrmDialogBasic::CloseDialog(AModalResult);
}
