#pragma once
// The list of all notes: a click shows the annotated object with its note; lines can be deleted one by
// one (Delete key) or checked and deleted together, which deletes the notes.
// Ownership, thread and errors as TListViewFrame.

#include "eListViewBase.h"

class TNoteListViewFrame : public TListViewFrame {
    Q_OBJECT
public:
    explicit TNoteListViewFrame(QWidget* AOwner);

protected:
    void InternalLoad() override;
    void DeleteItemInDatabase(int AIndex) override;

private:
    void OnClickObject(QObject* ASender, const QString& AObjectID, TObjectType AObjectType, const QString& AObjectID2,
                       TObjectType AObjectType2);
};
