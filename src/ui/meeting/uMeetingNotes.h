#pragma once
// The note editor of the meeting view without its widgets: which note of an object is edited (a prepared,
// unstored one when the object has none), its position among the object's notes, the toolbar title, and
// the rules for saving, deleting and stepping through the notes.
//
// Ownership: owned by the meeting view; uses the core it is given. Thread: user-interface thread.
// Errors: core errors pass on to the caller (nothing is changed in the editor then).

#include "uDataObjects.h"

#include <QString>

class TBaseSystem;

class TMeetingNoteEditor {
public:
    explicit TMeetingNoteEditor(TBaseSystem& ACore) : FCore(ACore) {}

    // Reads the object's notes and takes the one with ANoteID (the first when empty or not found); without
    // notes a new note named AName is prepared and not stored.
    void Refresh(const QString& AObjectID, TObjectType AObjectType, const QString& ANoteID, const QString& AClientID,
                 const QString& AName);

    // What the editor fields hold now. Returns true when the note was saved or deleted (the caller then
    // refreshes the note list and tells the subscribers); the editor shows the same note (or, after a
    // deletion, the next one left) afterwards.
    bool Save(const QString& AText, const QString& AName);

    // Saves what the fields hold, then shows the next / previous note (with wrap-around) when the object
    // has more than one. Returns whether the save stored something.
    bool Next(const QString& AText, const QString& AName);
    bool Previous(const QString& AText, const QString& AName);

    const TNote& Note() const { return FNote; }
    bool Stored() const { return FStored; }
    int Position() const { return FPosition; }
    int Count() const { return FCount; }
    bool PrevNextVisible() const { return FCount >= 2; }
    // "Notiz" or "Notiz 2/3".
    QString Title() const;
    // Whether an object is chosen at all.
    bool HasObject() const { return !FNote.FObjectID.isEmpty() && FNote.FObjectID != QLatin1String("-1"); }

private:
    void Step(int ADelta);

    TBaseSystem& FCore;
    TNote FNote;
    QString FNewNoteName;
    bool FStored = false;
    int FPosition = 0;
    int FCount = 0;
};
