#include "eListViewUnread.h"

#include "uAction.h"
#include "uBaseSystem.h"
#include "uListViewLines.h"
#include "dResources.h"

namespace {
const QString SortByDateCaption = QStringLiteral("Nach Datum sortieren");
const QString StandardSortCaption = QStringLiteral("Standardsortierung");
} // namespace

TUnreadListViewFrame::TUnreadListViewFrame(QWidget* AOwner) : TListViewFrame(AOwner) {
    ListView->setAccessibleName(Texts::UngeleseneEintraege);
    SetListItemsActionsVisible(true);
    SetSwipeDeletion(true);
    actSortByDate = new TAction(QStringLiteral("actSortByDate"), SortByDateCaption, this);
    actSortByDate->setIcon(TdmResources::Instance().Icon(ListIcons::SortByDate));
    actSortByDate->SetOnExecute([this] {
        FSortByDate = !FSortByDate;
        InternalLoad();
        actSortByDate->Update();
    });
    actSortByDate->SetOnUpdate([this](TAction* AAction) { UpdateSortAction(AAction); });
    ActionListMenu.append(actSortByDate);
    ClickObjectEvents().Add(this, &TUnreadListViewFrame::OnClickObject);
}

void TUnreadListViewFrame::UpdateSortAction(TAction* AAction) {
    // The caption names the order a click switches to.
    if (FSortByDate && AAction->text() == SortByDateCaption) {
        AAction->setText(StandardSortCaption);
        AAction->setToolTip(StandardSortCaption);
        AAction->setIcon(TdmResources::Instance().Icon(ListIcons::SortStandard));
    } else if (!FSortByDate && AAction->text() == StandardSortCaption) {
        AAction->setText(SortByDateCaption);
        AAction->setToolTip(SortByDateCaption);
        AAction->setIcon(TdmResources::Instance().Icon(ListIcons::SortByDate));
    }
}

void TUnreadListViewFrame::InternalLoad() {
    TUnreadItemList items;
    BaseSystem().GetUnreadItemList(items, FSortByDate);
    ReloadLines([&] {
        if (items.isEmpty()) {
            AddHeaderItem(QStringLiteral("Keine ungelesenen Einträge"));
            return;
        }
        AddHeaderItem(QStringLiteral("%1 (%2)").arg(Texts::UngeleseneEintraege).arg(items.size()));
        for (const TUnreadItem& i : std::as_const(items))
            AddUnreadItemItem(i);
    });
}

void TUnreadListViewFrame::DeleteItemInDatabase(int AIndex) {
    // Deleting an unread line marks it read; the object itself stays.
    const TBaseObject o = Model().Line(AIndex).Identity;
    BaseSystem().MarkUnreadItemAsRead(o.ObjectID, o.ObjectType);
}

void TUnreadListViewFrame::OnClickObject(QObject*, const QString& AObjectID, TObjectType AObjectType, const QString&,
                                         TObjectType) {
    if (EditMode() || fListViewOptions.Contains(TListViewOption::lvoSelectItemOnly) || !fFormActionsIntf)
        return;
    if (!fFormActionsIntf->ShowObjectIfExists(AObjectID, AObjectType, true, true)) {
        Reset();
        Load();
    }
}
