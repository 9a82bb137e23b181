/*
 * Implements the note editor's rules on top of the core's note list. Refresh reads an object's
 * notes and either picks the current one or prepares a new unstored note. Save stores, deletes or
 * skips depending on the field text, then calls Refresh again. Step reads the list again and moves
 * with wrap-around. Next and Previous save before stepping. FPosition is 1-based, and it is 0 for
 * a prepared note.
 */
#include "uMeetingNotes.h"

#include "uBaseSystem.h"
#include "uSupport.h"

void TMeetingNoteEditor::Refresh(const QString& AObjectID, TObjectType AObjectType, const QString& ANoteID,
                                 const QString& AClientID, const QString& AName) {
    TNoteList notes;
    FCore.GetNoteListByObject(notes, AObjectID, AObjectType);
    FNewNoteName = AName;
    // FCount is set before the empty check, so a prepared note gives a count of 0 and the title
    // "Notiz".
    FCount = static_cast<int>(notes.size());
    if (notes.isEmpty()) {
        const TDateTime now = FCore.Now();
        FNote = TNote::Create(NewGUIDText(), AName, AObjectID, AObjectType, AClientID, now, now, QString(), false);
        FStored = false;
        FPosition = 0;
        return;
    }
    // An empty ID, "-1", or an ID that is not in the list all fall back to the first note.
    int index = 0;
    if (!ANoteID.isEmpty() && ANoteID != QLatin1String("-1"))
        for (int i = 0; i < notes.size(); ++i)
            if (notes[i].FID == ANoteID) {
                index = i;
                break;
            }
    FNote = notes[index];
    FStored = true;
    // For example, index 1 of 3 notes gives position 2 and the title "Notiz 2/3".
    FPosition = index + 1;
}

QString TMeetingNoteEditor::Title() const {
    if (FCount < 2)
        return QStringLiteral("Notiz");
    return QStringLiteral("%1 %2/%3").arg(QStringLiteral("Notiz")).arg(FPosition).arg(FCount);
}

bool TMeetingNoteEditor::Save(const QString& AText, const QString& AName) {
    if (!HasObject())
        return false;
    if (!AText.trimmed().isEmpty()) {
        // If both the text and the name are unchanged, nothing is written and false is returned.
        if (AText == FNote.FNote && AName == FNote.FName)
            return false;
        TNote note = FNote;
        // An empty name field keeps the note's current name instead of clearing it.
        note.SetName(AName.isEmpty() ? FNote.FName : AName);
        note.SetNote(AText);
        note.FIsDeleted = false;
        FCore.SaveNote(note);
        FNote = note;
    } else if (FStored && !FNote.FNote.isEmpty()) {
        FCore.DeleteNote(FNote.FID);
        FNote.SetNote(QString());
        FNote.FIsDeleted = true;
    } else {
        // A note never stored stays unstored while it is empty.
        return false;
    }
    // The refresh keeps the same note ID; after a deletion that ID may be missing, so the first
    // remaining note is taken.
    Refresh(FNote.FObjectID, FNote.FObjectType, FNote.FID, FNote.FClientID, FNewNoteName);
    return true;
}

void TMeetingNoteEditor::Step(int ADelta) {
    if (FCount < 2)
        return;
    TNoteList notes;
    FCore.GetNoteListByObject(notes, FNote.FObjectID, FNote.FObjectType);
    const int count = static_cast<int>(notes.size());
    // The list may have shrunk since FCount was set, so Refresh shows the first or the prepared
    // note.
    if (count < 2) {
        Refresh(FNote.FObjectID, FNote.FObjectType, QString(), FNote.FClientID, FNewNoteName);
        return;
    }
    int index = FPosition - 1 + ADelta;
    // For count 3: position 3 with +1 gives 3 % 3 = 0, and position 1 with -1 gives (-1 % 3 + 3) %
    // 3 = 2.
    index = ((index % count) + count) % count;
    Refresh(FNote.FObjectID, FNote.FObjectType, notes[index].FID, FNote.FClientID, FNewNoteName);
}

bool TMeetingNoteEditor::Next(const QString& AText, const QString& AName) {
    // Saving first means Step reads a list that already contains the just-stored note.
    const bool saved = Save(AText, AName);
    Step(1);
    return saved;
}

bool TMeetingNoteEditor::Previous(const QString& AText, const QString& AName) {
    const bool saved = Save(AText, AName);
    Step(-1);
    return saved;
}
