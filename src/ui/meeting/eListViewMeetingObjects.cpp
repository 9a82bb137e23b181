/*
 * Shows a meeting's tree of meetings, agenda items and their documents, and links personal
 * documents to the selected line's link target. Documents come from a file dialog, from the camera
 * or gallery hooks, or from local files dropped on the tree. Every adding path ends in AddFiles,
 * which stores each readable, non-empty file through the core, reports the outcome, then reloads
 * the tree and reselects what was selected. Optional platform features come through the
 * process-wide hooks, and an absent hook hides its actions. UpdateActions reruns on every action
 * update and every click, so enablement follows the selection.
 */
#include "eListViewMeetingObjects.h"

#include "dResources.h"
#include "uAction.h"
#include "uBaseSystem.h"
#include "uFormSupport.h"
#include "uListViewAppearance.h"
#include "uListViewLines.h"
#include "uMeetingTree.h"
#include "uMessageDialogs.h"
#include "uSupport.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QScopeGuard>
#include <QUrl>

namespace {

// The string that marks an absent ID in every TBaseObject used here; IDs are compared as strings.
const QString NoID = QStringLiteral("-1");

// Only meetings and agenda items are expanded here, and only they enable the adding actions.
bool IsExpandable(TObjectType AType) { return AType == TObjectType::otMeeting || AType == TObjectType::otAgendaItem; }

// The local files a drag carries (remote URLs are not offered as a copy).
QStringList LocalFiles(const QMimeData* AData) {
    QStringList files;
    if (!AData || !AData->hasUrls())
        return files;
    for (const QUrl& url : AData->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}

} // namespace

// A function-local static, created on first call and shared by every frame. UpdateActions and the
// adding actions read it each time, so hooks set later still take effect.
TMeetingObjectsHooks& MeetingObjectsHooks() {
    static TMeetingObjectsHooks hooks;
    return hooks;
}

const QString TMeetingObjectsListViewFrame::NoMeetingOrAgendaItemSelected =
    QStringLiteral("Keine Sitzung oder BV ausgewählt");
const QString TMeetingObjectsListViewFrame::NoDocumentLinkSelected = QStringLiteral("Kein Dokument-Link ausgewählt");

TMeetingObjectsListViewFrame::TMeetingObjectsListViewFrame(QWidget* AOwner) : TListViewExpandableFrame(AOwner) {
    ListView->setAccessibleName(Texts::Sitzung);
    SetMeetingView(true);

    // Documents below a meeting or agenda item: icon and text moved right, text two points smaller.
    auto* sub = ListViewAppearances::Create(QStringLiteral("ExtendedListItem"), nullptr);
    // The sub-line appearance starts as a copy of the item layout. Then only these values change:
    // image indent 25, text and detail offsets 20 further right, font 2 points smaller.
    sub->Layout() = Delegate()->ItemAppearance()->Layout();
    sub->Layout().ImageIndent = 25;
    sub->Layout().TextOffset += QPoint(20, 0);
    sub->Layout().DetailOffset += QPoint(20, 0);
    sub->Layout().TextFontDelta -= 2;
    Delegate()->SetSubLineAppearance(sub);

    // Each action is parented to the frame, tagged with the UserDocuments category and appended to
    // ActionListMenu.
    const auto makeAction = [this](const char* AName, const QString& ACaption, const QString& AHint, int AIcon,
                                   std::function<void()> AExecute) {
        auto* a = new TAction(QString::fromLatin1(AName), ACaption, this);
        a->setToolTip(AHint);
        a->setProperty("category", QStringLiteral("UserDocuments"));
        a->setIcon(TdmResources::Instance().Icon(AIcon));
        a->SetOnExecute(std::move(AExecute));
        ActionListMenu.append(a);
        return a;
    };
    const QString linkAdd = QStringLiteral("Benutzer-Dokument verknüpfen");
    const QString addNew = QStringLiteral("Neues Dokument hinzufügen und verknüpfen");
    const QString linkRemove = QStringLiteral("Dokument-Verknüpfung entfernen");
    // Linking needs the selected line to be the link target itself, so a line whose target differs
    // from it is refused. The chooser runs only when its hook is set.
    actUserDocumentLinkAdd = makeAction("actUserDocumentLinkAdd", linkAdd, linkAdd, 28, [this] {
        const TBaseObject target = SelectedLinkTarget();
        if (target.ObjectType == TObjectType::otNONE || SelectedObject().ObjectType != target.ObjectType) {
            TMessageDialogs::Warn(NoMeetingOrAgendaItemSelected);
            return;
        }
        if (MeetingObjectsHooks().SelectUserDocument)
            MeetingObjectsHooks().SelectUserDocument(window(), fFormActionsIntf, target);
    });
    actUserDocumentAddNew = makeAction("actUserDocumentAddNew", addNew, addNew, 13, [this] { AddNewFromDialog(); });
    actUserDocumentLinkRemove =
        makeAction("actUserDocumentLinkRemove", linkRemove, linkRemove, 12, [this] { RemoveSelectedLink(); });
    actUserDocumentAddPhoto =
        makeAction("actUserDocumentAddPhoto", QStringLiteral("Bild mit Kamera aufnehmen und verknüpfen"),
                   QStringLiteral("Neues Dokument mit der Kamera aufnehmen"), 75, [this] { AddPhoto(false); });
    actUserDocumentAddFromLibrary =
        makeAction("actUserDocumentAddFromLibrary", QStringLiteral("Bild aus Galerie importieren und verknüpfen"),
                   QStringLiteral("Neues Dokument aus Galerie importieren"), 77, [this] { AddPhoto(true); });
    // All five actions share one update handler, so each update pass runs UpdateActions once per
    // action. The call below sets the state before the first pass.
    for (TAction* a : {actUserDocumentLinkAdd, actUserDocumentAddNew, actUserDocumentLinkRemove,
                       actUserDocumentAddPhoto, actUserDocumentAddFromLibrary})
        a->SetOnUpdate([this](TAction*) { UpdateActions(); });
    UpdateActions();

    ClickObjectEvents().Add(this, &TMeetingObjectsListViewFrame::OnClickObject);

    // Files dropped onto the tree.
    ListView->setAcceptDrops(true);
    ListView->viewport()->setAcceptDrops(true);
    // Drag events arrive at the viewport, not at the view, so the filter is installed there, and
    // eventFilter handles only that object.
    ListView->viewport()->installEventFilter(this);
}

TMeetingObjectsListViewFrame::~TMeetingObjectsListViewFrame() = default;

// Link-add is visible only with a SelectUserDocument hook. The camera and gallery actions need
// TakePhoto plus a PhotoSourceAvailable that accepts their source (false for camera, true for
// gallery). Removal is enabled only on a user document line that carries a parent ID.
void TMeetingObjectsListViewFrame::UpdateActions() {
    const TBaseObject selected = SelectedObject();
    const bool meetingObject = IsExpandable(selected.ObjectType);
    const TMeetingObjectsHooks& hooks = MeetingObjectsHooks();
    actUserDocumentLinkAdd->setVisible(static_cast<bool>(hooks.SelectUserDocument));
    actUserDocumentLinkAdd->setEnabled(meetingObject);
    actUserDocumentAddNew->setEnabled(meetingObject);
    actUserDocumentLinkRemove->setEnabled(selected.ObjectType == TObjectType::otUserDocument &&
                                          selected.ObjectID2 != NoID);
    const bool photos = static_cast<bool>(hooks.TakePhoto);
    actUserDocumentAddPhoto->setVisible(photos && hooks.PhotoSourceAvailable && hooks.PhotoSourceAvailable(false));
    actUserDocumentAddFromLibrary->setVisible(photos && hooks.PhotoSourceAvailable && hooks.PhotoSourceAvailable(true));
    actUserDocumentAddPhoto->setEnabled(meetingObject);
    actUserDocumentAddFromLibrary->setEnabled(meetingObject);
}

// ---- the tree ----

void TMeetingObjectsListViewFrame::InternalLoad() {
    // Taken before the model is cleared, because the clear below drops the selection.
    const TBaseObject remembered = SelectedObject();
    bool found = false;
    const QList<TListViewLine> lines = MeetingTree::Lines(BaseSystem(), ContextID(), &found);
    // On an unknown context the context becomes no ID, and the tree is still refilled with the
    // returned lines, but no selection is made.
    if (!found)
        SetContextID(NoID);
    {
        TListUpdateGuard update(Model());
        // The selection and last item index are reset before the lines go, so no stale row index
        // survives the rebuild.
        ListView->selectionModel()->clear();
        fListViewLastItemIndex = -1;
        Model().Clear();
        Model().InsertLines(lines);
    }
    if (!found)
        return;
    // Falls back to the context meeting when nothing was selected or the remembered object is no
    // longer found.
    if (remembered.ObjectID != NoID && SelectInTree(remembered) >= 0)
        return;
    SetSelection(TBaseObject{ContextID(), TObjectType::otMeeting, NoID, TObjectType::otNONE});
}

void TMeetingObjectsListViewFrame::ReloadKeepingSelection(const TBaseObject& ASelect) {
    Reset();
    Load();
    if (ASelect.ObjectID != NoID)
        SelectInTree(ASelect);
}

void TMeetingObjectsListViewFrame::SelectAndExpand(int ARow) {
    SetSelection(Model().Line(ARow).Identity);
    // Only a meeting or agenda item that is neither Expanded nor ExpandedInactive is expanded, so
    // reselecting leaves open lines as they are.
    if (IsExpandable(Model().Line(ARow).Identity.ObjectType) && Model().Line(ARow).Tag != ExpandState::Expanded &&
        Model().Line(ARow).Tag != ExpandState::ExpandedInactive)
        Expand(ARow);
}

// An object not yet in the tree is looked for under its parent: the parent is selected and
// expanded, then the search repeats. For example, a document of a collapsed agenda item is found
// only on the second search. Returns the row or -1.
int TMeetingObjectsListViewFrame::SelectInTree(const TBaseObject& AObject) {
    int row = Model().FindObject(AObject.ObjectType, AObject.ObjectID);
    if (row < 0 && AObject.ObjectID2 != NoID && IsExpandable(AObject.ObjectType2)) {
        const int parent = Model().FindObject(AObject.ObjectType2, AObject.ObjectID2);
        if (parent >= 0) {
            SelectAndExpand(parent);
            row = Model().FindObject(AObject.ObjectType, AObject.ObjectID);
        }
    }
    if (row < 0)
        return -1;
    SelectAndExpand(row);
    return row;
}

void TMeetingObjectsListViewFrame::OnObjectSelect(QObject*, const QString& AObjectID, TObjectType AObjectType,
                                                  const QString& AObjectID2, TObjectType AObjectType2) {
    ListView->selectionModel()->clear();
    fListViewLastItemIndex = -1;
    TBaseObject object{AObjectID, AObjectType, AObjectID2, AObjectType2};
    // A meeting becomes the new context, and the tree is rebuilt around it. Any other object is
    // selected in the current tree.
    if (AObjectType == TObjectType::otMeeting) {
        SetContextID(AObjectID);
        Reset();
        Load();
    } else {
        // A document without a parent ID gets its meeting or agenda item from the core, so
        // SelectInTree can expand that parent first. An unknown document keeps no parent, and only
        // the direct search remains.
        if (AObjectType == TObjectType::otMeetingDocument && object.ObjectID2 == NoID) {
            // The meeting's line first (it expands), then the document.
            try {
                object.ObjectID2 = BaseSystem().GetMeetingDocumentById(AObjectID).FMeetingID;
                object.ObjectType2 = TObjectType::otMeeting;
            } catch (const EObject_NotFoundByID_Error&) {
            }
        } else if (AObjectType == TObjectType::otAgendaItemDocument && object.ObjectID2 == NoID) {
            try {
                object.ObjectID2 = BaseSystem().GetAgendaItemDocumentById(AObjectID).FAgendaitemid;
                object.ObjectType2 = TObjectType::otAgendaItem;
            } catch (const EObject_NotFoundByID_Error&) {
            }
        }
        SelectInTree(object);
    }
    // Subscribers receive the parent ID resolved above, not the one passed in.
    if (!fListViewOptions.Contains(TListViewOption::lvoDoNotNotifySubscribers))
        fSelectObjectEvents.Notify(ListView, AObjectID, AObjectType, object.ObjectID2, object.ObjectType2);
}

void TMeetingObjectsListViewFrame::OnNoteChanged(QObject*, const QString&, const QString& AObjectID,
                                                 TObjectType AObjectType) {
    // Only the changed line's markers are rebuilt in place; a note on an object missing from the
    // tree is ignored.
    const int row = Model().FindObject(AObjectType, AObjectID);
    if (row < 0)
        return;
    TListViewLine line = Model().Line(row);
    ListLines::SetMarkers(line, AObjectID, AObjectType);
    Model().Replace(row, line);
}

void TMeetingObjectsListViewFrame::OnClickObject(QObject*, const QString& AObjectID, TObjectType AObjectType,
                                                 const QString&, TObjectType) {
    UpdateActions();
    // Actions are updated even when selection is all that happens. Otherwise the object is shown;
    // the last flag is true for everything but a meeting. If the object no longer exists, the form
    // goes back.
    if (fListViewOptions.Contains(TListViewOption::lvoSelectItemOnly) || !fFormActionsIntf)
        return;
    if (!fFormActionsIntf->ShowObjectIfExists(AObjectID, AObjectType, false, AObjectType != TObjectType::otMeeting))
        fFormActionsIntf->GoBack();
}

// ---- personal documents ----

TBaseObject TMeetingObjectsListViewFrame::SelectedLinkTarget() const {
    return MeetingTree::LinkTarget(SelectedObject());
}

int TMeetingObjectsListViewFrame::DropFiles(const QStringList& AFiles, int ARow) {
    // A drop on a data row first selects it, so the link target follows the drop point. A row of
    // -1 keeps the current selection.
    if (ARow >= 0 && ARow < Model().Count() && Model().Line(ARow).IsData())
        SetSelection(Model().Line(ARow).Identity);
    return AddFiles(AFiles);
}

void TMeetingObjectsListViewFrame::StoredStatus(const TUserDocument& ADoc) {
    if (fFormActionsIntf)
        fFormActionsIntf->Status(QStringLiteral("%1 %2, \"%3\" neu in %4 %5 abgespeichert.")
                                     .arg(Texts::BenutzerDokument, ADoc.FID, ADoc.FName, Texts::Kategorie, ContextID()),
                                 TStatusType::stInfo, StatusTargetsDefault);
}

// Returns how many files were stored. The scope guard hides the wait indicator on every exit from
// the block. Directories are skipped silently. Unreadable files, empty files and failed saves each
// add one message, and all messages show in a single dialog after the wait ends. For example,
// three files with one empty give 2 and one message.
int TMeetingObjectsListViewFrame::AddFiles(const QStringList& AFiles) {
    const TBaseObject target = SelectedLinkTarget();
    if (target.ObjectType == TObjectType::otNONE) {
        TMessageDialogs::Warn(NoMeetingOrAgendaItemSelected);
        return 0;
    }
    const TBaseObject selected = SelectedObject();
    QStringList errors;
    int stored = 0;
    {
        if (fFormActionsIntf)
            fFormActionsIntf->ShowPleaseWait();
        const auto restore = qScopeGuard([this] {
            if (fFormActionsIntf)
                fFormActionsIntf->HidePleaseWait();
        });
        for (const QString& file : AFiles) {
            const QFileInfo info(file);
            if (info.isDir())
                continue;
            if (!info.isFile() || !info.isReadable()) {
                errors.append(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(file));
                continue;
            }
            if (info.size() == 0) {
                errors.append(QStringLiteral("Die Datei \"%1\" ist leer und wurde nicht gespeichert.").arg(file));
                continue;
            }
            try {
                const TUserDocument doc =
                    BaseSystem().SaveNewUserDocumentWithObjectLink(file, target.ObjectID, target.ObjectType);
                ++stored;
                StoredStatus(doc);
            } catch (const Exception& e) {
                errors.append(e.Message());
            }
        }
    }
    // The folder list and the tree reload only when something was stored. The reload then
    // reselects the line selected before, which Reset would otherwise lose.
    if (stored > 0) {
        if (fFormActionsIntf)
            fFormActionsIntf->Refresh(TRefreshType::rtUserFolderList);
        ReloadKeepingSelection(selected);
    }
    if (!errors.isEmpty())
        TMessageDialogs::Error(errors.join(u'\n'));
    return stored;
}

void TMeetingObjectsListViewFrame::AddNewFromDialog() {
    const TBaseObject target = SelectedLinkTarget();
    // Stricter than AddFiles: the selected line itself must be a meeting or agenda item. The
    // dialog picks a single existing file, filtered to PDF.
    if (target.ObjectType == TObjectType::otNONE || !IsExpandable(SelectedObject().ObjectType)) {
        TMessageDialogs::Warn(NoMeetingOrAgendaItemSelected);
        return;
    }
    QFileDialog dialog(window(), actUserDocumentAddNew->text());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("PDF-Dateien (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() == QDialog::Accepted)
        AddFiles(dialog.selectedFiles());
}

void TMeetingObjectsListViewFrame::AddPhoto(bool AFromLibrary) {
    const TMeetingObjectsHooks& hooks = MeetingObjectsHooks();
    // Checked before the target, so an unsupported source reports its error even with nothing
    // selected.
    if (!hooks.TakePhoto || !hooks.PhotoSourceAvailable || !hooks.PhotoSourceAvailable(AFromLibrary)) {
        TMessageDialogs::Error(AFromLibrary ? QStringLiteral("This device does not support the Library service")
                                            : QStringLiteral("This device does not support the camera service"));
        return;
    }
    const TBaseObject target = SelectedLinkTarget();
    if (target.ObjectType == TObjectType::otNONE) {
        TMessageDialogs::Warn(NoMeetingOrAgendaItemSelected);
        return;
    }
    // A unique temporary PDF name stamped with the core's current time.
    const QString file = GetUniqueFileName(
        GetTempDir() + QStringLiteral("Photo_") +
        BaseSystem().Now().ToQDateTime().toString(QStringLiteral("dd.MM.yyyy_HH.mm.ss")) + QStringLiteral(".pdf"));
    // Wipes the temporary file on every exit, after AddFiles has stored it or when the hook
    // returns false. A failed delete is swallowed.
    const auto wipe = qScopeGuard([&file] {
        try {
            WipeAndDeleteFile(file);
        } catch (const Exception&) {
        }
    });
    if (hooks.TakePhoto(window(), AFromLibrary, file))
        AddFiles({file});
}

void TMeetingObjectsListViewFrame::RemoveSelectedLink() {
    const int row = SelectedRow();
    const TBaseObject selected = SelectedObject();
    if (row < 0 || selected.ObjectType != TObjectType::otUserDocument || selected.ObjectID2 == NoID) {
        TMessageDialogs::Warn(NoDocumentLinkSelected);
        return;
    }
    // The nearest expanded line above is the parent to come back to.
    TBaseObject parent{NoID, TObjectType::otNONE, NoID, TObjectType::otNONE};
    // The parent to return to is the nearest Expanded or ExpandedInactive data line above. With
    // none, the tree reloads without a selection and subscribers are not notified.
    for (int r = row - 1; r >= 0; --r) {
        const int tag = Model().Line(r).Tag;
        if (Model().Line(r).IsData() && (tag == ExpandState::Expanded || tag == ExpandState::ExpandedInactive)) {
            parent = Model().Line(r).Identity;
            break;
        }
    }
    // Removes the link between the document (ObjectID) and its parent (ObjectID2 of type
    // ObjectType2).
    BaseSystem().RemoveUserDocumentLink(selected.ObjectID, selected.ObjectID2, selected.ObjectType2);
    if (fFormActionsIntf) {
        fFormActionsIntf->Status(QStringLiteral("Link entfernt: %1 %2 mit %3 %4")
                                     .arg(Texts::BenutzerDokument, selected.ObjectID,
                                          ObjectTypeCaption(selected.ObjectType2), selected.ObjectID2),
                                 TStatusType::stInfo, StatusTargetsDefault);
        fFormActionsIntf->Refresh(TRefreshType::rtUserFolderList);
    }
    ReloadKeepingSelection(parent);
    if (parent.ObjectID != NoID)
        NotifySelectedObject(false);
}

// ---- drag and drop ----

bool TMeetingObjectsListViewFrame::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched != ListView->viewport())
        return TListViewExpandableFrame::eventFilter(AWatched, AEvent);
    // Returning true keeps the view's own drag handling out. Enter and move accept a copy only for
    // local files and only while a context is set.
    switch (AEvent->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDropEvent*>(AEvent);
        if (!LocalFiles(e->mimeData()).isEmpty() && ContextID() != NoID) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(AEvent);
        const QStringList files = LocalFiles(e->mimeData());
        if (files.isEmpty()) {
            e->ignore();
            return true;
        }
        e->setDropAction(Qt::CopyAction);
        e->accept();
        // A point outside every line gives an invalid index whose row is -1, so DropFiles keeps
        // the current selection.
        const int row = ListView->indexAt(e->position().toPoint()).row();
        GuardedRun([&] { DropFiles(files, row); });
        return true;
    }
    default:
        return TListViewExpandableFrame::eventFilter(AWatched, AEvent);
    }
}
