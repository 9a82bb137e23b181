#pragma once
// The unread entries: a click opens the object (a vanished one reloads the list); deleting a line marks
// its entry as read. The list menu switches between the standard order and the order by date.
// Ownership, thread and errors as TListViewFrame.

#include "eListViewBase.h"

class TUnreadListViewFrame : public TListViewFrame {
    Q_OBJECT
public:
    explicit TUnreadListViewFrame(QWidget* AOwner);

    bool SortByDate() const { return FSortByDate; }

protected:
    void InternalLoad() override;
    void DeleteItemInDatabase(int AIndex) override;

private:
    void OnClickObject(QObject* ASender, const QString& AObjectID, TObjectType AObjectType, const QString& AObjectID2,
                       TObjectType AObjectType2);
    void UpdateSortAction(TAction* AAction);

    TAction* actSortByDate;

    bool FSortByDate = false;
};
