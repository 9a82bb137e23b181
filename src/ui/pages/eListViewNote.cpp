/*
 * Lists every note under a header with their count, or "Keine Notizen". Each line carries its
 * note's ID. Swipe or item actions reach DeleteItemInDatabase with a model row, which deletes that
 * note in the core, and a click opens the annotated object.
 */
#include "eListViewNote.h"

#include "uBaseSystem.h"

TNoteListViewFrame::TNoteListViewFrame(QWidget* AOwner) : TListViewFrame(AOwner) {
    ListView->setAccessibleName(Texts::Notizen);
    SetListItemsActionsVisible(true);
    SetSwipeDeletion(true);
    ClickObjectEvents().Add(this, &TNoteListViewFrame::OnClickObject);
}

void TNoteListViewFrame::InternalLoad() {
    TNoteList notes;
    BaseSystem().GetNoteList(notes);
    ReloadLines([&] {
        if (notes.isEmpty()) {
            AddHeaderItem(QStringLiteral("Keine Notizen"));
            return;
        }
        AddHeaderItem(QStringLiteral("Notizen (%1)").arg(notes.size()));
        for (const TNote& n : std::as_const(notes))
            AddNoteItem(n);
    });
}

void TNoteListViewFrame::DeleteItemInDatabase(int AIndex) {
    // The row must be a valid model index; the line's ObjectID is the note's ID.
    TAVOLIND_ASSERT(AIndex >= 0 && AIndex < Model().Count(),
                    QStringLiteral("TNoteListViewFrame.DeleteItemInDatabase: ungültiger Zeilenindex %1 (eListViewNote)")
                        .arg(AIndex));
    BaseSystem().DeleteNote(Model().Line(AIndex).Identity.ObjectID);
}

void TNoteListViewFrame::OnClickObject(QObject*, const QString& AObjectID, TObjectType AObjectType, const QString&,
                                       TObjectType) {
    if (fListViewOptions.Contains(TListViewOption::lvoSelectItemOnly) || !fFormActionsIntf)
        return;
    // The main window shows the annotated object and the note; a vanished object is its concern.
    fFormActionsIntf->ShowObjectIfExists(AObjectID, AObjectType, false, false);
}
