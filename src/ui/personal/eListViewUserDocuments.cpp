/*
 * Lists the personal documents of the chosen category, and each line can expand into link lines to
 * other objects. It also carries the menu actions that add, show, rename, file, delete and link
 * documents. fContextID holds the category, and "-1" means none is chosen: the list then loads
 * empty, and adding or removing warns instead of acting. A file dialog, a drop and a camera or
 * gallery picture all end in StoreNewDocument, which saves, reloads and selects the new line.
 * Renaming, removing from the category and deleting reload the whole list through InternalLoad,
 * while adding or removing a link patches only the affected lines.
 */
#include "eListViewUserDocuments.h"

#include "fDialogSelectObject.h"
#include "fDialogSelectUserFolder.h"
#include "uAction.h"
#include "uBaseSystem.h"
#include "uFormSupport.h"
#include "uListViewAppearance.h"
#include "uListViewLines.h"
#include "uMessageDialogs.h"
#include "uPhotoHelper.h"
#include "uSupport.h"
#include "uUserDocumentActions.h"
#include "uUserFolderLists.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>

namespace {

QString ChoosePdfByDialog(QWidget* AParent) {
    return QFileDialog::getOpenFileName(AParent, QStringLiteral("Neues Dokument hinzufügen"),
                                        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                        QStringLiteral("PDF-Dateien (*.pdf)"));
}

// Hides the waiting overlay again on every path.
class TPleaseWait {
public:
    // With null form actions neither the show nor the hide happens. Copying is deleted, so the
    // hide runs once for each show.
    explicit TPleaseWait(IAppFormActions* AActions) : FActions(AActions) {
        if (FActions)
            FActions->ShowPleaseWait();
    }
    ~TPleaseWait() {
        if (FActions)
            FActions->HidePleaseWait();
    }
    TPleaseWait(const TPleaseWait&) = delete;
    TPleaseWait& operator=(const TPleaseWait&) = delete;

private:
    IAppFormActions* FActions;
};

} // namespace

// Warning, question and error texts. LocalDeleteQuestion is asked on OParl instances and
// DeleteQuestion on all others.
const QString TUserDocumentListViewFrame::NoFolderSelected = QStringLiteral("Keine Kategorie ausgewählt");
const QString TUserDocumentListViewFrame::NoDocumentSelected = QStringLiteral("Kein Dokument ausgewählt");
const QString TUserDocumentListViewFrame::NoLinkSelected = QStringLiteral("Kein Dokument-Link ausgewählt");
const QString TUserDocumentListViewFrame::BlankNameError =
    QStringLiteral("Ein Dokument darf keine leere Bezeichnung haben.");
const QString TUserDocumentListViewFrame::DeleteQuestion =
    QStringLiteral("Soll das Dokument wirklich gelöscht werden? Es wird dann auf allen synchronisierten Geräten "
                   "ebenfalls entfernt.");
const QString TUserDocumentListViewFrame::LocalDeleteQuestion =
    QStringLiteral("Soll das Dokument wirklich gelöscht werden? Es ist nur lokal gespeichert.");

// A replaceable chooser: assigning to the returned reference changes what AddDocumentFromFile
// calls, and an empty function makes it add nothing.
TUserDocumentListViewFrame::TChooseFile& TUserDocumentListViewFrame::ChoosePdfFile() {
    static TChooseFile choose = ChoosePdfByDialog;
    return choose;
}

TUserDocumentListViewFrame::TUserDocumentListViewFrame(QWidget* AOwner) : TListViewExpandableFrame(AOwner) {
    ListView->setAccessibleName(Texts::BenutzerDokumente);
    SetAccessoryVisible(false);
    // Expanding a document line reads its links through ReadUserDocumentLinks. The link lines get
    // their own appearance below.
    SetOnGetSubItemObjectList(&TUserDocumentListViewFrame::ReadUserDocumentLinks);
    // Link lines: image, text and detail 25 further right than on a document line.
    auto* sub = ListViewAppearances::Create(QStringLiteral("ExtendedListItem"), nullptr);
    // Copies the document-line layout first, so the link lines differ only by the shifts below.
    sub->Layout() = Delegate()->ItemAppearance()->Layout();
    sub->Layout().ImageIndent = 25;
    sub->Layout().TextOffset += QPoint(25, 0);
    sub->Layout().DetailOffset += QPoint(25, 0);
    Delegate()->SetSubLineAppearance(sub);

    const QString links = QStringLiteral("UserDocumentLinks");
    const QString docs = QStringLiteral("UserDocuments");
    const QString addCaption = QStringLiteral("Neues Dokument hinzufügen");
    actUserDocumentLinkAdd =
        MakeListAction(this, "actUserDocumentLinkAdd", QStringLiteral("Dokument mit Objekt verknüpfen"), 28, links,
                       [this] { AddLink(); });
    actUserDocumentAddDesktop =
        MakeListAction(this, "actUserDocumentAddDesktop", addCaption, 13, docs, [this] { AddDocumentFromFile(); });
    // Shares the desktop caption but has no handler and is hidden below. Only the desktop variant
    // opens the file dialog.
    actUserDocumentAddMobile = MakeListAction(this, "actUserDocumentAddMobile", addCaption, 13, docs, {});
    actUserDocumentShow = MakeListAction(this, "actUserDocumentShow", QStringLiteral("Dokument anzeigen"), 47, docs,
                                         [this] { ShowDocument(); });
    actUserDocumentLinkRemove =
        MakeListAction(this, "actUserDocumentLinkRemove", QStringLiteral("Verknüpfung entfernen"), 38, links,
                       [this] { RemoveLink(); });
    actUserDocumentLinkGoTo = MakeListAction(this, "actUserDocumentLinkGoTo", QStringLiteral("Verknüpfung öffnen"), 47,
                                             links, [this] { GoToLink(); });
    actUserDocumentEdit = MakeListAction(this, "actUserDocumentEdit", QStringLiteral("Dokument umbenennen"), 70, docs,
                                         [this] { EditDocument(); });
    actUserDocumentAddToFolder =
        MakeListAction(this, "actUserDocumentAddToFolder", QStringLiteral("Zu eigener Kategorie zufügen"), 21, docs,
                       [this] { AddToFolder(); });
    actUserDocumentRemoveFromFolder =
        MakeListAction(this, "actUserDocumentRemoveFromFolder", QStringLiteral("Aus aktueller Kategorie entfernen"), 12,
                       docs, [this] { RemoveFromFolder(); });
    actUserDocumentDelete = MakeListAction(this, "actUserDocumentDelete", QStringLiteral("Dokument löschen"), 65, docs,
                                           [this] { DeleteDocument(); });
    actUserDocumentAddPhoto = MakeListAction(
        this, "actUserDocumentAddPhoto", QStringLiteral("Bild mit Kamera aufnehmen"), 75, docs,
        [this] { AddPicture(true); }, QStringLiteral("Neues Dokument mit der Kamera aufnehmen"));
    actUserDocumentAddFromLibrary = MakeListAction(
        this, "actUserDocumentAddFromLibrary", QStringLiteral("Bild aus Galerie importieren"), 77, docs,
        [this] { AddPicture(false); }, QStringLiteral("Neues Dokument aus Galerie importieren"));

    // Actions that act on the selected line are enabled only while an object is selected. Show is
    // also disabled in select-only lists, and removing from the category is disabled in virtual
    // categories.
    const auto selected = [this](TAction* AAction) { AAction->setEnabled(HasSelectedObject()); };
    for (TAction* a : {actUserDocumentLinkAdd, actUserDocumentLinkRemove, actUserDocumentLinkGoTo, actUserDocumentEdit,
                       actUserDocumentAddToFolder, actUserDocumentDelete})
        a->SetOnUpdate(selected);
    actUserDocumentShow->SetOnUpdate([this](TAction* AAction) {
        AAction->setEnabled(HasSelectedObject() && !fListViewOptions.Contains(TListViewOption::lvoSelectItemOnly));
    });
    actUserDocumentRemoveFromFolder->SetOnUpdate([this](TAction* AAction) {
        AAction->setEnabled(HasSelectedObject() && !TBaseSystem::IsVirtualUserFolder(fContextID));
    });

    // The document actions, the inherited list actions (hidden) after "Dokument löschen", the pictures last.
    const QList<TAction*> inherited = ActionListMenu;
    ActionListMenu = {actUserDocumentLinkAdd, actUserDocumentAddDesktop,  actUserDocumentAddMobile,
                      actUserDocumentShow,    actUserDocumentLinkRemove,  actUserDocumentLinkGoTo,
                      actUserDocumentEdit,    actUserDocumentAddToFolder, actUserDocumentRemoveFromFolder,
                      actUserDocumentDelete};
    ActionListMenu += inherited;
    ActionListMenu += {actUserDocumentAddPhoto, actUserDocumentAddFromLibrary};
    // The photo actions show only where the platform offers a camera or a gallery.
    // UpdateListItemActions then sets the link and document actions for the current selection.
    actUserDocumentAddDesktop->setVisible(true);
    actUserDocumentAddMobile->setVisible(false);
    actUserDocumentAddPhoto->setVisible(TPhotoHelper::SupportsTakePhotoFromCamera());
    actUserDocumentAddFromLibrary->setVisible(TPhotoHelper::SupportsTakePhotoFromLibrary());
    UpdateListItemActions();

    DoubleClickEvents().Add(this, &TUserDocumentListViewFrame::OnDoubleClickObject);
    // Drops are delivered to the viewport, so both the view and its viewport accept them, and the
    // viewport's events go through eventFilter.
    ListView->setAcceptDrops(true);
    ListView->viewport()->setAcceptDrops(true);
    ListView->viewport()->installEventFilter(this);
}

TUserDocumentListViewFrame::~TUserDocumentListViewFrame() = default;

// ---- loading ----

void TUserDocumentListViewFrame::ReadUserDocumentLinks(const QString& AObjectID, TObjectType AObjectType,
                                                       TDataObjectList& AList) {
    // Only document lines have links, so other object types leave AList unchanged. Links are
    // appended to AList and do not replace what it already holds.
    if (AObjectType != TObjectType::otUserDocument)
        return;
    TUserDocumentLinkList links;
    BaseSystem().GetUserDocumentLinkListByUserDocumentID(links, AObjectID);
    for (const TUserDocumentLink& l : std::as_const(links))
        AList.push_back(std::make_unique<TUserDocumentLinkObject>(l));
}

TListViewLine TUserDocumentListViewFrame::DocumentLine(const TUserDocument& ADoc) const {
    // The identity built here, with "-1" and otNONE as the second object, is the one
    // StoreNewDocument selects after a save.
    TListViewLine line = ListLines::UserDocument(ADoc, MeetingView(), QStringLiteral("-1"), TObjectType::otNONE);
    // With expandable lines each document costs one link query, so a list of n documents runs n
    // link lookups. An Image2Index of -1 shows no link marker.
    if (HasSubItemObjectList()) {
        TDataObjectList links;
        ReadUserDocumentLinks(ADoc.FID, TObjectType::otUserDocument, links);
        line.Image2Index = links.empty() ? -1 : ListIcons::LinkedDocuments;
    }
    return line;
}

void TUserDocumentListViewFrame::InternalLoad() {
    TUserDocumentList docs;
    // "-1": no category chosen yet.
    if (fContextID != QLatin1String("-1"))
        UserFolderLists::GetUserDocumentListOfFolder(BaseSystem(), docs, fContextID, fContextObjectID,
                                                     fContextObjectType);
    // With no category or no documents, the list holds only the header Keine Benutzer-Dokumente.
    // Sorting by name runs after all lines are added, when the context type asks for it.
    ReloadLines([&] {
        if (docs.isEmpty()) {
            AddHeaderItem(QStringLiteral("Keine Benutzer-Dokumente"));
            return;
        }
        AddHeaderItem(QStringLiteral("Benutzer-Dokumente (%1)").arg(docs.size()));
        for (const TUserDocument& d : std::as_const(docs))
            AddLine(DocumentLine(d));
        if (UserFolderLists::SortsByName(fContextObjectType))
            SortByListViewItemText();
    });
    // After every load, subscribers hear of the selection and of the changed documents, unless the
    // frame was set up with lvoDoNotNotifySubscribers.
    if (!fListViewOptions.Contains(TListViewOption::lvoDoNotNotifySubscribers)) {
        NotifySelectedObject(false);
        NotifyDocumentsChanged();
    }
}

void TUserDocumentListViewFrame::OnUserFolderSelect(QObject*, const QString& aObjectID, TObjectType aObjectType,
                                                    const QString& aObjectID2, TObjectType aObjectType2) {
    // Passes the category chosen in the folder list to LoadFolder with the type otUserFolder.
    LoadFolder(TObjectType::otUserFolder, aObjectID, aObjectType, aObjectID2, aObjectType2);
}

void TUserDocumentListViewFrame::NotifyDocumentsChanged() {
    if (!fListViewOptions.Contains(TListViewOption::lvoDoNotNotifySubscribers))
        fUserDocumentsChangeEvents.Notify(this);
}

bool TUserDocumentListViewFrame::IsDocumentLine(int ARow) const {
    // A document line is a data line within range that is not a link line, has the type
    // otUserDocument and has an ID that is not empty. A row of -1 or a row past the end gives
    // false.
    return ARow >= 0 && ARow < Model().Count() && Model().Line(ARow).IsData() &&
           Model().Line(ARow).Tag != ExpandState::SubLine &&
           Model().Line(ARow).Identity.ObjectType == TObjectType::otUserDocument &&
           !Model().Line(ARow).Identity.ObjectID.isEmpty();
}

bool TUserDocumentListViewFrame::IsLinkLine(int ARow) const {
    // Only the tag decides, so any row marked as a sub line counts as a link line.
    return ARow >= 0 && ARow < Model().Count() && Model().Line(ARow).Tag == ExpandState::SubLine;
}

void TUserDocumentListViewFrame::UpdateLinkMarker(int ARow) {
    // Reads the row's links again and replaces the line with a copy whose marker matches: no links
    // gives -1.
    TListViewLine line = Model().Line(ARow);
    TDataObjectList links;
    ReadUserDocumentLinks(line.Identity.ObjectID, line.Identity.ObjectType, links);
    line.Image2Index = links.empty() ? -1 : ListIcons::LinkedDocuments;
    Model().Replace(ARow, line);
}

// ---- menu ----

bool TUserDocumentListViewFrame::UpdateListItemActions() {
    // Returns true when the menu changed: either the base class reported a change, or the edit
    // action flipped its visibility. The edit action follows the document set, so it flips when
    // the selection moves between a document line and a link line.
    const bool inherited = TListViewFrame::UpdateListItemActions();
    const bool link = IsLinkLine(SelectedRow());
    const bool editWasVisible = actUserDocumentEdit->isVisible();
    for (TAction* a : {actUserDocumentLinkGoTo, actUserDocumentLinkRemove})
        a->setVisible(link);
    for (TAction* a : {actUserDocumentLinkAdd, actUserDocumentShow, actUserDocumentEdit, actUserDocumentAddToFolder,
                       actUserDocumentRemoveFromFolder, actUserDocumentDelete})
        a->setVisible(!link);
    return inherited || editWasVisible != actUserDocumentEdit->isVisible();
}

// ---- adding documents ----

void TUserDocumentListViewFrame::AddDocumentFromFile() {
    if (fContextID == QLatin1String("-1")) {
        TMessageDialogs::Warn(NoFolderSelected);
        return;
    }
    // The chooser gets the window as its parent. An empty file name, as from a cancelled dialog,
    // saves nothing.
    const QString file = ChoosePdfFile() ? ChoosePdfFile()(window()) : QString();
    if (!file.isEmpty())
        SaveNewUserDocumentDesktop(file);
}

void TUserDocumentListViewFrame::SaveNewUserDocumentDesktop(const QString& aFileName) {
    // The QPointer skips the save when the frame has already been destroyed by the time the task
    // runs. The save itself runs inside GuardedRun.
    const QPointer<TUserDocumentListViewFrame> self(this);
    RunSyncTask([self, aFileName] {
        if (self)
            GuardedRun([&] { self->StoreNewDocument(aFileName); });
    });
}

void TUserDocumentListViewFrame::StoreNewDocument(const QString& AFileName) {
    // Without a category the document would be filed into the non-existent folder "-1".
    if (fContextID == QLatin1String("-1")) {
        // Drops and pictures reach this check directly, and a drop passes through no earlier
        // category check.
        TMessageDialogs::Warn(NoFolderSelected);
        return;
    }
    // The overlay stays up until the function returns, so it covers the save, the reload and the
    // reselection.
    const TPleaseWait wait(fFormActionsIntf);
    const TUserDocument doc = BaseSystem().SaveNewUserDocumentInUserFolder(AFileName, fContextID);
    if (fFormActionsIntf)
        fFormActionsIntf->Status(QStringLiteral("%1 %2, \"%3\" neu in %4 %5 abgespeichert.")
                                     .arg(Texts::BenutzerDokument, doc.FID, doc.FName, Texts::Kategorie, fContextID),
                                 TStatusType::stInfo, StatusTargetsDefault);
    // Reload before selecting: the new line must exist for SetSelection to find it, and its
    // identity matches the one DocumentLine builds.
    InternalLoad();
    fLoaded = true;
    SetSelection(TBaseObject{doc.FID, TObjectType::otUserDocument, QStringLiteral("-1"), TObjectType::otNONE});
}

void TUserDocumentListViewFrame::AddPicture(bool AFromCamera) {
    if (fContextID == QLatin1String("-1")) {
        TMessageDialogs::Warn(NoFolderSelected);
        return;
    }
    const QPointer<TUserDocumentListViewFrame> self(this);
    // Called with the PDF made from the photo. If the frame is gone by then, the file is still
    // removed.
    const TPhotoTakenEvent stored = [self](QObject*, const QString& AFileName, int) {
        // The plain PDF never stays in the temporary folder, stored or not.
        try {
            if (self)
                self->StoreNewDocument(AFileName);
        } catch (...) {
            WipeAndDeleteFile(AFileName);
            throw;
        }
        WipeAndDeleteFile(AFileName);
    };
    const QString target = UserFolderLists::PhotoFileName(BaseSystem().Now());
    // Only a missing platform service is reported here. Other exceptions from the photo helper
    // pass on to the caller.
    try {
        if (AFromCamera)
            TPhotoHelper::TakePhotoFromCameraAsPdf(target, 0, stored);
        else
            TPhotoHelper::TakePhotoFromLibraryAsPdf(target, 0, stored);
    } catch (const EPlatformServiceNotSupported&) {
        TMessageDialogs::Error(AFromCamera ? QStringLiteral("This device does not support the camera service")
                                           : QStringLiteral("This device does not support the Library service"));
    }
}

bool TUserDocumentListViewFrame::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // Only the viewport's drag events are taken here. Everything else, including events of other
    // watched objects, goes to the base class.
    if (AWatched == ListView->viewport()) {
        switch (AEvent->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDropEvent*>(AEvent);
            // Drags without usable files are ignored, so no drop is offered. Returning true keeps
            // the base class from handling drag events.
            if (UserFolderLists::DroppedFiles(e->mimeData()).isEmpty()) {
                e->ignore();
            } else {
                e->setDropAction(Qt::CopyAction);
                e->accept();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(AEvent);
            const QStringList files = UserFolderLists::DroppedFiles(e->mimeData());
            if (files.isEmpty()) {
                e->ignore();
                return true;
            }
            e->setDropAction(Qt::CopyAction);
            e->accept();
            // Each dropped file is saved by its own task, so two files give two saves and two
            // reloads.
            for (const QString& f : files)
                SaveNewUserDocumentDesktop(f);
            return true;
        }
        default:
            break;
        }
    }
    return TListViewExpandableFrame::eventFilter(AWatched, AEvent);
}

// ---- document actions ----

void TUserDocumentListViewFrame::OnDoubleClickObject(QObject*, const QString& AObjectID, TObjectType, const QString&,
                                                     TObjectType) {
    // Shows the document of the double-clicked line (a link line's ID is its document's). In the
    // selection dialogs a double-click confirms the dialog instead.
    if (!fListViewOptions.Contains(TListViewOption::lvoSelectItemOnly) && fFormActionsIntf)
        fFormActionsIntf->ShowObjectIfExists(AObjectID, TObjectType::otUserDocument, true, true);
}

void TUserDocumentListViewFrame::ShowDocument() {
    if (!HasSelectedObject()) {
        TMessageDialogs::Warn(NoDocumentSelected);
        return;
    }
    if (fFormActionsIntf)
        fFormActionsIntf->ShowObjectIfExists(SelectedObject().ObjectID, TObjectType::otUserDocument, true, true);
}

void TUserDocumentListViewFrame::EditDocument() {
    if (!HasSelectedObject()) {
        TMessageDialogs::Warn(NoDocumentSelected);
        return;
    }
    // The document is read once, when the dialog opens. The rename callback saves that copy under
    // the new name and reloads the list.
    const TUserDocument doc = BaseSystem().GetUserDocumentById(SelectedObject().ObjectID);
    QueryName(this, QStringLiteral("Dokument umbenennen"), QStringLiteral("Neue Bezeichnung"), doc.FName,
              BlankNameError, [this, doc](const QString& AName) {
                  TUserDocument renamed = doc;
                  renamed.SetName(AName);
                  BaseSystem().SaveUserDocument(renamed);
                  InternalLoad();
              });
}

void TUserDocumentListViewFrame::AddToFolder() {
    if (!HasSelectedObject()) {
        TMessageDialogs::Warn(NoDocumentSelected);
        return;
    }
    const QString id = SelectedObject().ObjectID;
    // Only opens the category dialog for this document; this list is not reloaded here.
    TfrmDialogBasic::Show<TfrmDialogSelectUserFolder>(
        window(), QStringLiteral("Kategorie auswählen"),
        [id](TfrmDialogSelectUserFolder* ADialog) { ADialog->AddUserFolderForDocument(id); }, fFormActionsIntf);
}

void TUserDocumentListViewFrame::RemoveFromFolder() {
    if (fContextID == QLatin1String("-1")) {
        TMessageDialogs::Warn(NoFolderSelected);
        return;
    }
    if (!HasSelectedObject()) {
        TMessageDialogs::Warn(NoDocumentSelected);
        return;
    }
    const QString id = SelectedObject().ObjectID;
    // Needs both a category and a selected document. The status names the removed document and the
    // category, then the list reloads.
    BaseSystem().RemoveUserDocumentFromUserFolder(id, fContextID);
    if (fFormActionsIntf)
        fFormActionsIntf->Status(
            QStringLiteral("%1 %2 aus %3 %4 entfernt.").arg(Texts::BenutzerDokument, id, Texts::Kategorie, fContextID),
            TStatusType::stInfo, StatusTargetsDefault);
    InternalLoad();
}

void TUserDocumentListViewFrame::DeleteDocument() {
    if (!HasSelectedObject()) {
        TMessageDialogs::Warn(NoDocumentSelected);
        return;
    }
    const QString id = SelectedObject().ObjectID;
    // OParl instances get the question about a document stored only locally; any other instance
    // gets the one about synchronised devices.
    const QString& question =
        BaseSystem().IsOParlInstance(BaseSystem().ActiveInstance()) ? LocalDeleteQuestion : DeleteQuestion;
    TMessageDialogs::ConfirmYesNo(question, TDialogType::dtConfirmation, nullptr, [this, id] {
        // FDocumentDeleted is set before InternalLoad, so code reached from the reload and its
        // notifications already sees it.
        BaseSystem().DeleteUserDocument(id);
        if (fFormActionsIntf)
            fFormActionsIntf->Status(QStringLiteral("%1 %2 gelöscht.").arg(Texts::BenutzerDokument, id),
                                     TStatusType::stInfo, StatusTargetsDefault);
        FDocumentDeleted = true;
        InternalLoad();
    });
}

// ---- links ----

void TUserDocumentListViewFrame::AddLink() {
    const int row = SelectedRow();
    // A selected link line is refused, because links are added to documents only. The document ID
    // is taken before the dialog opens.
    if (!IsDocumentLine(row)) {
        TMessageDialogs::Warn(NoDocumentSelected);
        return;
    }
    const QString id = Model().Line(row).Identity.ObjectID;
    const QPointer<TUserDocumentListViewFrame> self(this);
    TfrmDialogBasic::Show<TfrmDialogSelectObject>(
        window(), QStringLiteral("Objekt auswählen"),
        [id, self](TfrmDialogSelectObject* ADialog) {
            // The result reaches the frame through the QPointer, so closing the dialog after the
            // frame is gone does nothing.
            ADialog->AddObjectLinkForUserDocument(id, [self](TfrmDialogBasic*, int AModalResult, const TBaseObject&) {
                if (self)
                    self->LinkAdded(AModalResult);
            });
        },
        fFormActionsIntf);
}

void TUserDocumentListViewFrame::LinkAdded(int AModalResult) {
    // A cancelled dialog changes nothing. An accepted one notifies first, then refreshes the
    // selected line if it is still a document line.
    if (AModalResult != QDialog::Accepted)
        return;
    NotifyDocumentsChanged();
    const int row = SelectedRow();
    if (!IsDocumentLine(row) || !HasSubItemObjectList())
        return;
    // The new link shows at once: the line's links are read again and it opens.
    const TBaseObject document = Model().Line(row).Identity;
    {
        TListUpdateGuard update(Model());
        // Collapsing first drops the old link lines, so expanding again reads the new list. A line
        // whose marker stays -1 stays closed.
        Collapse(row);
        UpdateLinkMarker(row);
        if (Model().Line(row).Image2Index >= 0)
            Expand(row);
    }
    SetSelection(document); // the update bracket reset the view's selection
}

void TUserDocumentListViewFrame::GoToLink() {
    if (!HasSelectedObject()) {
        TMessageDialogs::Warn(NoLinkSelected);
        return;
    }
    const TBaseObject link = SelectedObject();
    // A link line's identity holds the document as its first object and the linked object as its
    // second; the second is the one opened.
    if (fFormActionsIntf)
        fFormActionsIntf->ShowObjectIfExists(link.ObjectID2, link.ObjectType2, true, true);
}

void TUserDocumentListViewFrame::RemoveLink() {
    const int row = SelectedRow();
    if (row < 0) {
        TMessageDialogs::Warn(NoLinkSelected);
        return;
    }
    const TBaseObject link = Model().Line(row).Identity;
    // The link is named by the document ID and by the linked object's ID and type.
    BaseSystem().RemoveUserDocumentLink(link.ObjectID, link.ObjectID2, link.ObjectType2);
    if (fFormActionsIntf)
        fFormActionsIntf->Status(
            QStringLiteral("Link entfernt: %1 %2 mit %3 %4")
                .arg(Texts::BenutzerDokument, link.ObjectID, ObjectTypeCaption(link.ObjectType2), link.ObjectID2),
            TStatusType::stInfo, StatusTargetsDefault);
    // The removal plan needs each row's sub-line flag and the removed row. It gives the row to
    // select next and the owning document row to refresh, with -1 for none.
    QList<bool> subLines;
    for (int r = 0; r < Model().Count(); ++r)
        subLines << (Model().Line(r).Tag == ExpandState::SubLine);
    const UserFolderLists::TLinkRemoval plan = UserFolderLists::PlanLinkRemoval(subLines, row);
    // The selection moves before the row is removed. The owner's marker is refreshed afterwards,
    // so it disappears when the last link is gone.
    if (plan.SelectRow >= 0)
        ListView->selectionModel()->setCurrentIndex(Model().index(plan.SelectRow), QItemSelectionModel::ClearAndSelect);
    else
        ListView->selectionModel()->clear();
    Model().Remove(row);
    if (plan.OwnerRow >= 0)
        UpdateLinkMarker(plan.OwnerRow);
    NotifyDocumentsChanged();
}
