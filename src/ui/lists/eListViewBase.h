#pragma once
// TListViewFrame: the base of every list the user sees. It owns a list view over a TListViewModel, gives
// every line an identity (object type and ID, plus a parent or linked object), builds the lines of each
// record kind (ListLines), offers marking with check boxes, bulk and single deletion with confirmation,
// a list menu and a context menu with the list actions, and publishes clicks, double-clicks and
// selection changes through event lists. Frames load lazily: Reset marks them stale, Load refills them.
//
// Desktop equivalents of the touch gestures: right-click (long tap) opens the context menu with the list
// actions; the Delete key on the selected line asks to delete it (swipe deletion, where the frame allows
// it); double-click is double tap; in marking mode a click or Space toggles a line's check box; Return
// acts as a click.
//
// Ownership: created by its view, set up once, owned by its parent widget. Thread: user-interface thread
// only. Errors: core errors pass on to the caller (actions and list events run inside the program's error
// guard); invalid line indexes and unsupported operations raise EAssertionFailed.

#include "uConsts.h"
#include "uDataObjects.h"
#include "uListFrameRefresh.h"
#include "uListViewModel.h"
#include "uNotifyEvents.h"

#include <QFrame>
#include <QListView>
#include <QPointer>

#include <functional>

class QMenu;
class QToolButton;
class TAction;
class THamburgerMenu;
class TListViewDelegate;

// The list control of a frame: the keyboard equivalents of the touch gestures and a relayout when the
// width changes (line heights depend on it).
class TListView : public QListView {
    Q_OBJECT
public:
    explicit TListView(QWidget* AParent);
    // Lays all lines out again (after a change of their heights).
    void Relayout();

Q_SIGNALS:
    void DeleteKeyPressed(int ARow);
    void ToggleKeyPressed(int ARow);
    void ReturnPressed(int ARow);

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
};

class TListViewFrame : public QFrame, public IListFrameRefresh {
    Q_OBJECT
public:
    explicit TListViewFrame(QWidget* AOwner);
    ~TListViewFrame() override;

    // Must be called once after creation: the interface of the main window, the options, the parent
    // (the frame is added to the parent's layout when it has one).
    void Setup(QWidget* AParent, IAppFormActions* AFormActionsIntf, TListViewOptions AListViewOptions);

    // IListFrameRefresh
    void Load() override;
    void Reset() override;
    bool EditMode() const override;
    void ResetEditMode() override { SetEditMode(false); }

    bool Loaded() const { return fLoaded; }
    void SetEditMode(bool AValue);

    // Selects the first data line with the object's type and ID and returns its identity; with ID "-1",
    // type otNONE or no such line the selection is cleared and ("-1", the given type) returned. Never
    // notifies subscribers.
    TBaseObject SetSelection(const TBaseObject& ASelectObject);
    void CheckAll(bool AChecked);
    // Deletes every checked data line (last to first), leaves marking mode and loads the list again.
    void DeleteCheckedItems();
    // Deletes the object behind the line, then the line. EAssertionFailed for an invalid index (nothing is
    // deleted then).
    void DeleteItem(int AIndex);
    void UpdateLastItemIndex();
    // The two-column look: text left (15 pt, centred), detail in a narrow right column (10 pt).
    void SetDetailsListViewOptions();
    // Headers first, footers last, data lines by text (case-insensitive).
    void SortByListViewItemText();

    // ---- line builders: each returns the new line's row; AIndex -1 appends, else inserts there ----
    int AddHeaderItem(const QString& AText, int AIndex = -1);
    int AddLine(const TListViewLine& ALine, int AIndex = -1);
    // Wrapped agenda item documents, meeting documents, personal documents (identity's second object :=
    // the given parent) and document links; any other wrapper is an internal error.
    int AddListViewItem(const TDataObject& AObject, bool ACompact, const QString& AParentID, TObjectType AParentType,
                        int AIndex = -1);
    int AddMeetingItem(const TMeeting& AMeeting, bool ACompact = false, int AIndex = -1);
    int AddAgendaItemItem(const TAgendaItem& AItem, bool ACompact = false, int AIndex = -1);
    int AddWebDocumentItem(const TWebDocument& ADoc, int AIndex = -1);
    int AddMeetingDocumentItem(const TMeetingDocument& ADoc, bool ACompact = false, int AIndex = -1);
    int AddAgendaItemDocumentItem(const TAgendaItemDocument& ADoc, bool ACompact = false, int AIndex = -1);
    int AddUserDocumentItem(const TUserDocument& ADoc, bool ACompact = false,
                            const QString& AParentID = QStringLiteral("-1"),
                            TObjectType AParentType = TObjectType::otNONE, int AIndex = -1);
    int AddUserFolderItem(const TUserFolder& AFolder, int AIndex = -1);
    int AddNoteItem(const TNote& ANote, bool ACompact = false, int AIndex = -1);
    int AddUserDocumentLinkItem(const TUserDocumentLink& ALink, bool ACompact = false, int AIndex = -1);
    int AddUnreadItemItem(const TUnreadItem& AItem, int AIndex = -1);
    int AddWebFolderItem(const TWebFolder& AFolder, int ALevel, int AIndex = -1);
    int AddCommitteeItem(const TCommittee& ACommittee, int AIndex = -1);
    int AddFunctionItem(const TFunction& AFunction, int AIndex = -1);
    int AddPartyItem(const TParty& AParty, int AIndex = -1);
    int AddPersonItem(const TPerson& APerson, int AIndex = -1);

    // ---- state ----
    int CheckedCount() const { return FModel->CheckedCount(); }
    bool IsEmpty() const { return FModel->DataCount() == 0; }
    QString ContextID() const { return fContextID; }
    // The object a document list's folder list was opened for (a meeting, a note ...), with its type.
    QString ContextObjectID() const { return fContextObjectID; }
    TObjectType ContextObjectType() const { return fContextObjectType; }
    void SetContextID(const QString& AValue) { fContextID = AValue; }
    bool HasSelectedObject() const { return SelectedRow() >= 0; }
    TBaseObject SelectedObject() const;
    int SelectedRow() const;
    TListViewOptions ListViewOptions() const { return fListViewOptions; }
    void SetListViewOptions(TListViewOptions AOptions) { fListViewOptions = AOptions; }
    IAppFormActions* FormActions() const { return fFormActionsIntf; }

    TSelectObjectEvents& ClickObjectEvents() { return fClickObjectEvents; }
    TSelectObjectEvents& DoubleClickEvents() { return fDoubleClickEvents; }
    TSelectObjectEvents& SelectObjectEvents() { return fSelectObjectEvents; }

    TListViewModel& Model() const { return *FModel; }
    // The actions of the list menu and the context menu, in order.
    const QList<TAction*>& ListActions() const { return ActionListMenu; }
    // Runs AChanged, while AContext lives, whenever the selected line may have changed: the user chose
    // another line or the lines were filled again.
    void WatchSelection(QObject* AContext, const std::function<void()>& AChanged);

    // ---- what the gestures do (also for keyboard and tests) ----
    // A click on the line: marking mode toggles its check box, else the click notifications.
    void ClickLine(int ARow);
    void DoubleClickLine(int ARow);
    // The Delete key / swipe: asks, then deletes the line (only where swipe deletion is on).
    void SwipeDeleteLine(int ARow);
    // Opens the list menu below btnMenu; returns it (created on first use).
    THamburgerMenu* ShowListMenu();
    // The context menu with the visible list actions (the caller owns it).
    QMenu* CreateContextMenu();
    bool SwipeDeletion() const { return FSwipeDeletion; }
    bool ListItemsActionsVisible() const { return fListItemsActionsVisible; }

    // Deleting this many checked lines asks "Sollen %d markierte Einträge wirklich gelöscht werden?".
    static QString DeleteCheckedQuestion(int ACount);
    static const QString NothingToMark;
    static const QString NothingCheckedToDelete;
    static const QString DeleteOneQuestion;

protected:
    // 1. Shows the list actions when they are enabled ("Löschen" while a line is selected or checked);
    // returns whether the visibility of "Löschen" changed.
    virtual bool UpdateListItemActions();
    // 2. Deletes the object behind the line from the local store; the base refuses (internal error).
    virtual void DeleteItemInDatabase(int AIndex);
    // 3. Fills the list.
    virtual void InternalLoad() = 0;
    // 4. The line's height at a view width: fitted to its wrapped text and detail.
    virtual int UpdateItemObjects(const QModelIndex& AIndex, int AWidth);

    // The click notifications of a data line (expandable lists add their expansion first).
    virtual void LineClicked(int ARow);
    void NotifyClick(int ARow);
    void SelectionChanged(int ARow);

    // Frame settings made by concrete frames at construction.
    void SetListItemsActionsVisible(bool AValue);
    void SetSwipeDeletion(bool AValue) { FSwipeDeletion = AValue; }
    void SetAccessoryVisible(bool AValue);
    // The list of the frame, for scroll and update brackets.
    TListViewDelegate* Delegate() const { return FDelegate; }
    // The warning "Nichts zum markieren." when the list has no more than one line; false then.
    bool CheckHasLines();
    // The load pattern of the data lists: remembers the selected line, clears the list and fills it with
    // AFill inside one update bracket (closed on every path), then selects the remembered object again.
    void ReloadLines(const std::function<void()>& AFill);
    // Notifies SelectObjectEvents with the selected line (unless lvoDoNotNotifySubscribers).
    void NotifySelectedObject(bool AWithSecondObject);
    // A folder list's selection: when AObjectType is AFolderType, the list shows the folder AObjectID in the
    // context of the second object and returns true; another type changes nothing.
    bool LoadFolder(TObjectType AFolderType, const QString& AObjectID, TObjectType AObjectType,
                    const QString& AObjectID2, TObjectType AObjectType2);
    QString ClassName() const;

    void resizeEvent(QResizeEvent* AEvent) override;

    TListView* ListView;
    QToolButton* btnMenu;
    // The actions of the list menu and the context menu, in order (frames append their own).
    QList<TAction*> ActionListMenu;
    TAction* actListItemsMarkUnmark;
    TAction* actListItemsCheckAll;
    TAction* actListItemsUncheckAll;
    TAction* actListItemsDelete;
    IAppFormActions* fFormActionsIntf = nullptr;
    TSelectObjectEvents fClickObjectEvents;
    TSelectObjectEvents fDoubleClickEvents;
    TSelectObjectEvents fSelectObjectEvents;
    bool fLoaded = false;
    QString fContextID = QStringLiteral("-1");
    QString fContextObjectID = QStringLiteral("-1");
    TObjectType fContextObjectType = TObjectType::otNONE;
    bool fListItemsActionsVisible = false;
    int fListViewLastItemIndex = -1;
    TListViewOptions fListViewOptions;
    QPointer<THamburgerMenu> FPopupMenu;

private:
    void ExecuteDelete();
    void PlaceMenuButton();

    TListViewModel* FModel;
    TListViewDelegate* FDelegate;
    bool FSwipeDeletion = false;
    bool FSelecting = false; // SetSelection runs: no notifications
    bool FMenuDirty = true;  // the list menu must be rebuilt
};
