/*
 * Implements the list frame shared by the app's lists. A TListView shows a TListViewModel, drawn
 * by a TListViewDelegate whose line heights come from the appearance that fits the current width.
 * The frame also has a menu button with marking and deletion actions, and line builders that turn
 * data records into model lines. User input from the list view passes through ClickLine,
 * DoubleClickLine, SwipeDeleteLine or the Space toggle and ends in notifications to the
 * subscribers of the click, select and double-click events. fListViewLastItemIndex holds the row
 * last announced as selected, to hold back repeat announcements, and FSelecting silences
 * announcements while the code itself moves the selection.
 */
#include "eListViewBase.h"

#include "uAction.h"
#include "uFormSupport.h"
#include "uListViewAppearance.h"
#include "uListViewLines.h"
#include "uMessageDialogs.h"
#include "uPopupMenu.h"
#include "dResources.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

#include <cxxabi.h>

#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Shared by the header appearance and the menu button, so the square button is exactly as tall as
// the header.
constexpr int HeaderHeight = 34;

// A readable class name for the internal error texts.
QString TypeName(const std::type_info& AType) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so the unique_ptr frees it with std::free.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(AType.name(), nullptr, nullptr, &status),
                                                std::free);
    // If demangling fails, the mangled name is used instead of an empty text.
    return status == 0 && name ? QString::fromLatin1(name.get()) : QString::fromLatin1(AType.name());
}

} // namespace

const QString TListViewFrame::NothingToMark = QStringLiteral("Nichts zum Markieren.");
const QString TListViewFrame::NothingCheckedToDelete = QStringLiteral("Nichts markiert zum Löschen!");
const QString TListViewFrame::DeleteOneQuestion = QStringLiteral("Soll der Eintrag wirklich gelöscht werden?");

QString TListViewFrame::DeleteCheckedQuestion(int ACount) {
    return QStringLiteral("Sollen %1 markierte Einträge wirklich gelöscht werden?").arg(ACount);
}

// ---- TListView ----

TListView::TListView(QWidget* AParent) : QListView(AParent) {}

void TListView::Relayout() { scheduleDelayedItemsLayout(); }

void TListView::keyPressEvent(QKeyEvent* AEvent) {
    // -1 when there is no current line; the keys below are then passed on to QListView.
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    switch (AEvent->key()) {
    case Qt::Key_Delete:
        if (row >= 0) {
            Q_EMIT DeleteKeyPressed(row);
            // A key handled here returns early, so QListView never sees it.
            return;
        }
        break;
    case Qt::Key_Space:
        if (row >= 0) {
            Q_EMIT ToggleKeyPressed(row);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row >= 0) {
            Q_EMIT ReturnPressed(row);
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(AEvent);
}

void TListView::resizeEvent(QResizeEvent* AEvent) {
    QListView::resizeEvent(AEvent);
    // Heights are cached per width; a new width lays the lines out again.
    Relayout();
}

// ---- TListViewFrame: construction ----

TListViewFrame::TListViewFrame(QWidget* AOwner) : QFrame(AOwner) {
    // Zero margins and spacing let the list fill the frame; the menu button is a free child placed
    // over the header corner.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FModel = new TListViewModel(this);
    ListView = new TListView(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setAccessibleName(QStringLiteral("Liste"));
    ListView->setModel(FModel);
    FDelegate = new TListViewDelegate(ListView);
    // Every line height is asked from UpdateItemObjects with the current width, so lines with
    // wrapping text can grow.
    FDelegate->SetHeightHook(
        [this](const QModelIndex& AIndex, int AWidth) { return UpdateItemObjects(AIndex, AWidth); });
    ListView->setItemDelegate(FDelegate);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListView->setResizeMode(QListView::Adjust);
    ListView->setUniformItemSizes(false);
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(ListView);

    // Heights and colours of the appearances.
    FDelegate->ItemAppearance()->Layout().Height = 50;
    FDelegate->EditModeItemAppearance()->Layout().Height = 50;
    FDelegate->HeaderAppearance()->Layout().Height = HeaderHeight;
    FDelegate->HeaderAppearance()->Layout().TextColor = QColor::fromRgba(0xFFA9A9A9);
    FDelegate->FooterAppearance()->Layout().Height = 10;

    btnMenu = new QToolButton(this);
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    btnMenu->setText(QStringLiteral("..."));
    btnMenu->setToolTip(QStringLiteral("Listen-Menü anzeigen"));
    btnMenu->setAccessibleName(QStringLiteral("Listen-Menü anzeigen"));
    btnMenu->setAutoRaise(true);
    btnMenu->setFixedSize(HeaderHeight, HeaderHeight);
    // Hidden until Setup receives lvoEnabledMenu.
    btnMenu->hide();
    connect(btnMenu, &QToolButton::clicked, this, Guarded([this] { ShowListMenu(); }));

    const auto makeAction = [this](const char* AName, const QString& ACaption, int AIcon,
                                   std::function<void()> AExecute) {
        auto* a = new TAction(QString::fromLatin1(AName), ACaption, this);
        a->setIcon(TdmResources::Instance().Icon(AIcon));
        // Actions start hidden; UpdateListItemActions makes them visible only when list item
        // actions are enabled.
        a->setVisible(false);
        a->SetOnExecute(std::move(AExecute));
        // ActionListMenu keeps the creation order, which is the order of the entries in both
        // menus.
        ActionListMenu.append(a);
        return a;
    };
    actListItemsMarkUnmark =
        makeAction("actListItemsMarkUnmark", QStringLiteral("Markieren"), ListIcons::MarkUnmark, [this] {
            // With fewer than two model lines CheckHasLines warns and the action does nothing.
            if (CheckHasLines())
                SetEditMode(!EditMode());
        });
    actListItemsCheckAll =
        makeAction("actListItemsCheckAll", QStringLiteral("Alle auswählen"), ListIcons::CheckAll, [this] {
            if (CheckHasLines())
                CheckAll(true);
        });
    actListItemsUncheckAll =
        makeAction("actListItemsUncheckAll", QStringLiteral("Nichts auswählen"), ListIcons::UncheckAll, [this] {
            if (CheckHasLines())
                CheckAll(false);
        });
    actListItemsDelete = makeAction("actListItemsDelete", QStringLiteral("Löschen"), ListIcons::Delete, [this] {
        if (CheckHasLines())
            ExecuteDelete();
    });

    connect(ListView, &QListView::clicked, this,
            Guarded([this](const QModelIndex& AIndex) { ClickLine(AIndex.row()); }));
    connect(ListView, &QListView::doubleClicked, this,
            Guarded([this](const QModelIndex& AIndex) { DoubleClickLine(AIndex.row()); }));
    // Return takes the same path as a click.
    connect(ListView, &TListView::ReturnPressed, this, Guarded([this](int ARow) { ClickLine(ARow); }));
    connect(ListView, &TListView::DeleteKeyPressed, this, Guarded([this](int ARow) { SwipeDeleteLine(ARow); }));
    // Space toggles the check of a data line only in marking mode; otherwise the key is consumed
    // and does nothing.
    connect(ListView, &TListView::ToggleKeyPressed, this, Guarded([this](int ARow) {
                if (EditMode() && FModel->Line(ARow).IsData())
                    FModel->SetChecked(ARow, !FModel->Line(ARow).Checked);
            }));
    // A keyboard move of the current line announces the selection as a click does;
    // SelectionChanged holds back a repeat of the same row.
    connect(ListView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            Guarded([this](const QModelIndex& ACurrent, const QModelIndex&) {
                if (ACurrent.isValid())
                    SelectionChanged(ACurrent.row());
            }));
    connect(ListView, &QWidget::customContextMenuRequested, this, Guarded([this](const QPoint& APos) {
                // The unique_ptr deletes the menu once exec returns; an empty menu is not shown.
                std::unique_ptr<QMenu> menu(CreateContextMenu());
                if (!menu->isEmpty())
                    menu->exec(ListView->viewport()->mapToGlobal(APos));
            }));
}

TListViewFrame::~TListViewFrame() = default;

QString TListViewFrame::ClassName() const { return QString::fromLatin1(metaObject()->className()); }

// The frame is moved into AParent and its layout if it is not there yet, and its object name
// becomes the parent's name followed by the class name, for example "splitterBaseData" +
// "TPersonListViewFrame".
void TListViewFrame::Setup(QWidget* AParent, IAppFormActions* AFormActionsIntf, TListViewOptions AListViewOptions) {
    fFormActionsIntf = AFormActionsIntf;
    fListViewOptions = AListViewOptions;
    if (AParent) {
        if (parentWidget() != AParent)
            setParent(AParent);
        if (AParent->layout() && AParent->layout()->indexOf(this) < 0)
            AParent->layout()->addWidget(this);
        setObjectName(AParent->objectName() + ClassName());
    }
    // Nothing is announced as selected after a new setup, so the first selection of any row is
    // reported.
    fListViewLastItemIndex = -1;
    if (fListViewOptions.Contains(TListViewOption::lvoSelectItemOnly))
        SetAccessoryVisible(false);
    if (fListViewOptions.Contains(TListViewOption::lvoEnabledMenu)) {
        btnMenu->setIcon(TdmResources::Instance().Icon(ListIcons::Menu));
        btnMenu->show();
        PlaceMenuButton();
        // raise keeps the button above the list view, which was added to the layout first.
        btnMenu->raise();
    }
}

void TListViewFrame::resizeEvent(QResizeEvent* AEvent) {
    QFrame::resizeEvent(AEvent);
    PlaceMenuButton();
}

void TListViewFrame::PlaceMenuButton() {
    // Top right, square with the header height as side, moved 16 to the left (clear of the scroll bar).
    btnMenu->move(width() - btnMenu->width() - 16, 0);
}

void TListViewFrame::SetListItemsActionsVisible(bool AValue) {
    fListItemsActionsVisible = AValue;
    // The hamburger menu is rebuilt the next time it opens.
    FMenuDirty = true;
}

void TListViewFrame::SetAccessoryVisible(bool AValue) {
    FDelegate->ItemAppearance()->Layout().AccessoryVisible = AValue;
    // The edit-mode appearance hides the accessory whatever AValue is.
    FDelegate->EditModeItemAppearance()->Layout().AccessoryVisible = false;
    // The heights depend on the accessory, so the cached heights are dropped and the lines laid
    // out again.
    FModel->InvalidateHeights();
    ListView->Relayout();
}

void TListViewFrame::SetDetailsListViewOptions() {
    // The same detail layout is set for normal and edit mode, so switching modes keeps the 40 px
    // lines.
    for (TListItemAppearance* a : {FDelegate->ItemAppearance(), FDelegate->EditModeItemAppearance()}) {
        TListItemLayout& l = a->Layout();
        l.Height = 40;
        l.TextPointSize = 15;
        l.TextCentred = true;
        l.TextOffset = QPoint(25, 0);
        l.DetailPointSize = 10;
        l.DetailColumn = true;
        l.DetailWidth = 50;
        l.DetailVisible = true;
        l.DetailOffset = QPoint(-3, 0);
        l.AccessoryVisible = false;
    }
    FModel->InvalidateHeights();
    ListView->Relayout();
}

// ---- loading and state ----

void TListViewFrame::Load() {
    // InternalLoad runs once until Reset clears fLoaded; DeleteCheckedItems and SwipeDeleteLine
    // call Reset and then Load to force a reload.
    if (fLoaded)
        return;
    InternalLoad();
    fLoaded = true;
}

void TListViewFrame::Reset() { fLoaded = false; }

bool TListViewFrame::EditMode() const { return FModel->EditMode(); }

void TListViewFrame::SetEditMode(bool AValue) {
    // Setting the current mode again does nothing, so no relayout is started.
    if (FModel->EditMode() == AValue)
        return;
    FModel->SetEditMode(AValue);
    // Checkboxes change the layout of the lines, so their heights are measured again.
    FModel->InvalidateHeights();
    ListView->Relayout();
}

int TListViewFrame::SelectedRow() const {
    const QModelIndexList rows = ListView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

TBaseObject TListViewFrame::SelectedObject() const {
    const int row = SelectedRow();
    if (row < 0)
        return TBaseObject{QStringLiteral("-1"), TObjectType::otNONE, QStringLiteral("-1"), TObjectType::otNONE};
    return FModel->Line(row).Identity;
}

void TListViewFrame::WatchSelection(QObject* AContext, const std::function<void()>& AChanged) {
    // A model reset clears the selection without a selectionChanged signal, so AChanged is also
    // connected to modelReset.
    connect(ListView->selectionModel(), &QItemSelectionModel::selectionChanged, AContext, AChanged);
    connect(FModel, &QAbstractItemModel::modelReset, AContext, AChanged);
}

TBaseObject TListViewFrame::SetSelection(const TBaseObject& ASelectObject) {
    // While this guard is set, SelectionChanged announces nothing; the previous value comes back
    // on return.
    const QScopedValueRollback<bool> guard(FSelecting, true);
    // An id of "-1" or type otNONE means nothing to select and skips the search.
    const int row = (ASelectObject.ObjectID != QLatin1String("-1") && ASelectObject.ObjectType != TObjectType::otNONE)
                        ? FModel->FindObject(ASelectObject.ObjectType, ASelectObject.ObjectID)
                        : -1;
    // The row found is recorded as already announced, so a later click on it raises a click but no
    // second select notice.
    fListViewLastItemIndex = row;
    if (row < 0) {
        ListView->selectionModel()->clear();
        // When the object is not found, the selection is cleared and the result keeps the
        // requested type with id "-1".
        return TBaseObject{QStringLiteral("-1"), ASelectObject.ObjectType, QStringLiteral("-1"), TObjectType::otNONE};
    }
    const QModelIndex index = FModel->index(row);
    ListView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    ListView->scrollTo(index);
    return FModel->Line(row).Identity;
}

void TListViewFrame::ReloadLines(const std::function<void()>& AFill) {
    // The selection is kept by identity, not by row, because the rows change in the refill.
    const TBaseObject selected = SelectedObject();
    {
        TListUpdateGuard update(*FModel);
        ListView->selectionModel()->clear();
        fListViewLastItemIndex = -1;
        FModel->Clear();
        AFill();
    }
    // Runs after the update block has closed, so the selection is restored on the filled lines; if
    // the object is gone, nothing stays selected.
    SetSelection(selected);
}

void TListViewFrame::UpdateLastItemIndex() {
    const QModelIndex current = ListView->currentIndex();
    fListViewLastItemIndex = current.isValid() ? current.row() : -1;
}

void TListViewFrame::SortByListViewItemText() { FModel->SortByText(); }

// ---- notifications ----

void TListViewFrame::ClickLine(int ARow) {
    // Rows out of range, such as -1 from an invalid index, are ignored.
    if (ARow < 0 || ARow >= FModel->Count())
        return;
    // In marking mode a click toggles the check of a data line and notifies nobody.
    if (EditMode()) {
        if (FModel->Line(ARow).IsData())
            FModel->SetChecked(ARow, !FModel->Line(ARow).Checked);
        return;
    }
    if (!FModel->Line(ARow).IsData())
        return;
    // A click (Return) selects the line as a press would.
    if (SelectedRow() != ARow)
        ListView->selectionModel()->setCurrentIndex(FModel->index(ARow), QItemSelectionModel::ClearAndSelect);
    LineClicked(ARow);
}

void TListViewFrame::LineClicked(int ARow) { NotifyClick(ARow); }

// The click is announced first, then the selection; a row already announced adds no second select
// notice.
void TListViewFrame::NotifyClick(int ARow) {
    const TBaseObject o = FModel->Line(ARow).Identity;
    fClickObjectEvents.Notify(ListView, o.ObjectID, o.ObjectType, o.ObjectID2, o.ObjectType2);
    SelectionChanged(ARow);
}

void TListViewFrame::SelectionChanged(int ARow) {
    // In order, the guards skip a selection made by the code, marking mode, a bad row, the row
    // already announced and non-data lines such as headers.
    if (FSelecting || EditMode() || ARow < 0 || ARow >= FModel->Count() || ARow == fListViewLastItemIndex ||
        !FModel->Line(ARow).IsData())
        return;
    fListViewLastItemIndex = ARow;
    const TBaseObject o = FModel->Line(ARow).Identity;
    fSelectObjectEvents.Notify(ListView, o.ObjectID, o.ObjectType, o.ObjectID2, o.ObjectType2);
}

void TListViewFrame::DoubleClickLine(int ARow) {
    if (EditMode() || ARow < 0 || ARow >= FModel->Count() || !FModel->Line(ARow).IsData())
        return;
    const TBaseObject o = FModel->Line(ARow).Identity;
    fDoubleClickEvents.Notify(ListView, o.ObjectID, o.ObjectType, o.ObjectID2, o.ObjectType2);
}

bool TListViewFrame::LoadFolder(TObjectType AFolderType, const QString& AObjectID, TObjectType AObjectType,
                                const QString& AObjectID2, TObjectType AObjectType2) {
    // Only a selection of the matching type loads: the second object becomes the context, and the
    // list is loaded even if it was loaded before.
    if (AObjectType != AFolderType)
        return false;
    fContextID = AObjectID;
    fContextObjectID = AObjectID2;
    fContextObjectType = AObjectType2;
    InternalLoad();
    fLoaded = true;
    return true;
}

void TListViewFrame::NotifySelectedObject(bool AWithSecondObject) {
    // lvoDoNotNotifySubscribers turns these explicit notices off; click and selection notices are
    // not affected.
    if (fListViewOptions.Contains(TListViewOption::lvoDoNotNotifySubscribers))
        return;
    const TBaseObject o = SelectedObject();
    // Without the second object, subscribers get only the first id and type.
    if (AWithSecondObject)
        fSelectObjectEvents.Notify(ListView, o.ObjectID, o.ObjectType, o.ObjectID2, o.ObjectType2);
    else
        fSelectObjectEvents.Notify(ListView, o.ObjectID, o.ObjectType);
}

// ---- marking and deletion ----

bool TListViewFrame::CheckHasLines() {
    // Count covers every model line, not only data lines, so one line or none is treated as
    // nothing to mark.
    if (FModel->Count() > 1)
        return true;
    TMessageDialogs::Warn(NothingToMark);
    return false;
}

void TListViewFrame::CheckAll(bool AChecked) {
    // Checking all turns marking mode on first; unchecking outside marking mode does nothing.
    if (AChecked)
        SetEditMode(true);
    else if (!EditMode())
        return;
    FModel->SetAllChecked(AChecked);
}

void TListViewFrame::ExecuteDelete() {
    const int count = CheckedCount();
    if (count == 0) {
        TMessageDialogs::Warn(NothingCheckedToDelete);
        return;
    }
    // The deletion runs only from the confirmation callback, when the user agrees.
    TMessageDialogs::ConfirmYesNo(DeleteCheckedQuestion(count), TDialogType::dtConfirmation, nullptr,
                                  [this] { DeleteCheckedItems(); });
}

void TListViewFrame::DeleteCheckedItems() {
    // Runs from the last row to the first, so removing a row does not shift the rows still to be
    // visited: with rows 2 and 5 checked, 5 goes first, then 2.
    for (int row = FModel->Count() - 1; row >= 0; --row)
        if (FModel->Line(row).IsData() && FModel->Line(row).Checked)
            DeleteItem(row);
    SetEditMode(false);
    // The lines are gone already; reloading brings the group counts up to date.
    Reset();
    Load();
}

void TListViewFrame::DeleteItem(int AIndex) {
    TAVOLIND_ASSERT(AIndex >= 0 && AIndex < FModel->Count(),
                    QStringLiteral("%1.DeleteItem: ungültiger Zeilenindex %2").arg(ClassName()).arg(AIndex));
    DeleteItemInDatabase(AIndex);
    // Deleting the selected row clears the selection; a remembered row below the deleted one moves
    // up by one, for example 4 becomes 3 when row 2 goes.
    if (SelectedRow() == AIndex) {
        ListView->selectionModel()->clear();
        fListViewLastItemIndex = -1;
    } else if (fListViewLastItemIndex > AIndex) {
        --fListViewLastItemIndex;
    }
    // The row is removed from the model only after the database step has returned; if that step
    // throws, the line stays.
    FModel->Remove(AIndex);
}

void TListViewFrame::DeleteItemInDatabase(int) {
    // The base frame has no store to delete from and raises the assertion when reached.
    TAVOLIND_ASSERT(false, ClassName() + QStringLiteral(" unterstützt das Item-Löschen in der Datenbank nicht!"));
}

void TListViewFrame::SwipeDeleteLine(int ARow) {
    // Works only when swipe deletion is on and the list is not in marking mode, and only on data
    // lines.
    if (!FSwipeDeletion || EditMode() || ARow < 0 || ARow >= FModel->Count() || !FModel->Line(ARow).IsData())
        return;
    // The line shows its delete button while the question is open.
    FModel->SetDeletePending(ARow);
    FModel->InvalidateHeights();
    const bool yes = TMessageDialogs::AskYesNo(DeleteOneQuestion);
    // The pending row is read again after the question instead of using ARow; a negative value
    // skips the deletion.
    const int row = FModel->DeletePending();
    // The delete button is hidden again whatever the answer.
    FModel->SetDeletePending(-1);
    FModel->InvalidateHeights();
    if (!yes || row < 0)
        return;
    DeleteItem(row);
    SetEditMode(false);
    Reset();
    Load();
}

// ---- menus ----

bool TListViewFrame::UpdateListItemActions() {
    // Returns false without touching the actions while list item actions are off, so the menus
    // keep whatever was visible.
    if (!fListItemsActionsVisible)
        return false;
    actListItemsMarkUnmark->setVisible(true);
    actListItemsCheckAll->setVisible(true);
    actListItemsUncheckAll->setVisible(true);
    // "Löschen" while a line is selected, and in marking mode while lines are checked (they are what it
    // deletes).
    const bool deleteVisible = HasSelectedObject() || (EditMode() && CheckedCount() > 0);
    // The result reports only whether "Löschen" changed its visibility; the other three actions
    // are always shown here.
    const bool changed = actListItemsDelete->isVisible() != deleteVisible;
    actListItemsDelete->setVisible(deleteVisible);
    return changed;
}

THamburgerMenu* TListViewFrame::ShowListMenu() {
    const bool changed = UpdateListItemActions();
    // The menu is built on the first opening and afterwards only when the action set changed or
    // FMenuDirty is set.
    const bool created = !FPopupMenu;
    if (created)
        FPopupMenu = new THamburgerMenu(this);
    if (changed || created || FMenuDirty) {
        FPopupMenu->Clear();
        FPopupMenu->AddHeader(QStringLiteral("Menü"));
        for (TAction* a : std::as_const(ActionListMenu)) {
            // Update runs on every action before its visibility is read, so the entries match the
            // current state.
            a->Update();
            if (a->isVisible())
                FPopupMenu->AddItem(a);
        }
        FMenuDirty = false;
    }
    // The menu is placed at btnMenu with -1 as second argument.
    FPopupMenu->SetPlacement(btnMenu, -1);
    FPopupMenu->ShowMenu();
    return FPopupMenu;
}

QMenu* TListViewFrame::CreateContextMenu() {
    // The context menu is built fresh each time; only the separate list menu has to be marked for
    // rebuilding.
    if (UpdateListItemActions())
        FMenuDirty = true; // the list menu is rebuilt on its next opening
    auto* menu = new QMenu(this);
    for (TAction* a : std::as_const(ActionListMenu)) {
        a->Update();
        if (a->isVisible())
            menu->addAction(a);
    }
    return menu;
}

// ---- line height ----

int TListViewFrame::UpdateItemObjects(const QModelIndex& AIndex, int AWidth) {
    // The appearance that belongs to the line type and mode measures the line for this width; the
    // result is the line's height.
    return FDelegate->AppearanceOf(AIndex)->FittedHeight(ListView->font(), AIndex, AWidth);
}

// ---- line builders ----

int TListViewFrame::AddLine(const TListViewLine& ALine, int AIndex) { return FModel->Insert(ALine, AIndex); }

int TListViewFrame::AddHeaderItem(const QString& AText, int AIndex) {
    return AddLine(ListLines::Header(AText), AIndex);
}

int TListViewFrame::AddListViewItem(const TDataObject& AObject, bool ACompact, const QString& AParentID,
                                    TObjectType AParentType, int AIndex) {
    // Types are tried in this order, and the first match builds the line with the record held in
    // FData.
    if (const auto* o = dynamic_cast<const TAgendaItemDocumentObject*>(&AObject))
        return AddAgendaItemDocumentItem(o->FData, ACompact, AIndex);
    if (const auto* o = dynamic_cast<const TMeetingDocumentObject*>(&AObject))
        return AddMeetingDocumentItem(o->FData, ACompact, AIndex);
    if (const auto* o = dynamic_cast<const TUserDocumentObject*>(&AObject))
        return AddUserDocumentItem(o->FData, ACompact, AParentID, AParentType, AIndex);
    if (const auto* o = dynamic_cast<const TUserDocumentLinkObject*>(&AObject))
        return AddUserDocumentLinkItem(o->FData, ACompact, AIndex);
    // An unsupported object asserts with its demangled class name and adds no line, returning -1.
    TAVOLIND_ASSERT(false, TypeName(typeid(AObject)) + QStringLiteral(" wird nicht in ") + ClassName() +
                               QStringLiteral(".AddListViewItem unterstützt."));
    return -1;
}

int TListViewFrame::AddMeetingItem(const TMeeting& AMeeting, bool ACompact, int AIndex) {
    // The line builders pass the record, and where given the compact flag and parent, to the
    // matching ListLines builder and insert its result at AIndex.
    return AddLine(ListLines::Meeting(AMeeting, ACompact), AIndex);
}
int TListViewFrame::AddAgendaItemItem(const TAgendaItem& AItem, bool ACompact, int AIndex) {
    return AddLine(ListLines::AgendaItem(AItem, ACompact), AIndex);
}
int TListViewFrame::AddWebDocumentItem(const TWebDocument& ADoc, int AIndex) {
    return AddLine(ListLines::WebDocument(ADoc), AIndex);
}
int TListViewFrame::AddMeetingDocumentItem(const TMeetingDocument& ADoc, bool ACompact, int AIndex) {
    return AddLine(ListLines::MeetingDocument(ADoc, ACompact), AIndex);
}
int TListViewFrame::AddAgendaItemDocumentItem(const TAgendaItemDocument& ADoc, bool ACompact, int AIndex) {
    return AddLine(ListLines::AgendaItemDocument(ADoc, ACompact), AIndex);
}
int TListViewFrame::AddUserDocumentItem(const TUserDocument& ADoc, bool ACompact, const QString& AParentID,
                                        TObjectType AParentType, int AIndex) {
    return AddLine(ListLines::UserDocument(ADoc, ACompact, AParentID, AParentType), AIndex);
}
int TListViewFrame::AddUserFolderItem(const TUserFolder& AFolder, int AIndex) {
    return AddLine(ListLines::UserFolder(AFolder), AIndex);
}
int TListViewFrame::AddNoteItem(const TNote& ANote, bool ACompact, int AIndex) {
    return AddLine(ListLines::Note(ANote, ACompact), AIndex);
}
int TListViewFrame::AddUserDocumentLinkItem(const TUserDocumentLink& ALink, bool ACompact, int AIndex) {
    return AddLine(ListLines::UserDocumentLink(ALink, ACompact), AIndex);
}
int TListViewFrame::AddUnreadItemItem(const TUnreadItem& AItem, int AIndex) {
    return AddLine(ListLines::UnreadItem(AItem), AIndex);
}
int TListViewFrame::AddWebFolderItem(const TWebFolder& AFolder, int ALevel, int AIndex) {
    // ALevel is passed on to the web folder line builder.
    return AddLine(ListLines::WebFolder(AFolder, ALevel), AIndex);
}
int TListViewFrame::AddCommitteeItem(const TCommittee& ACommittee, int AIndex) {
    return AddLine(ListLines::Committee(ACommittee), AIndex);
}
int TListViewFrame::AddFunctionItem(const TFunction& AFunction, int AIndex) {
    return AddLine(ListLines::Function(AFunction), AIndex);
}
int TListViewFrame::AddPartyItem(const TParty& AParty, int AIndex) { return AddLine(ListLines::Party(AParty), AIndex); }
// Person lines come from ListLines::Person with the record alone.
int TListViewFrame::AddPersonItem(const TPerson& APerson, int AIndex) {
    return AddLine(ListLines::Person(APerson), AIndex);
}
