#pragma once
// How the meeting view shows one object: which panes, which meeting the navigation column loads, the
// caption, what the document side shows, the tab, the note loaded, read marking and the status line,
// decided once for every object type from the object's record. TMeetingForm::ShowObjectIfExists applies
// the plan in the order of its fields.
//
// ReadMeetingObject reads the record from the core and passes the core's errors on; PlanShowObject is a
// plain function without display or core. Thread: the core's (user-interface) thread.

#include "uConsts.h"
#include "uDateTime.h"

#include <QString>

#include <optional>

class TBaseSystem;

// What the plan needs of an object's record.
struct TMeetingObjectFacts {
    QString ID;
    TObjectType Type = TObjectType::otNONE;
    bool Exists = false;
    QString Name;
    QString ClientID;
    QString MeetingID;     // agenda items and meeting documents: their meeting
    TDateTime MeetingDate; // meetings
    QString NoteObjectID;  // notes: the object the note belongs to
    TObjectType NoteObjectType = TObjectType::otNONE;
};

// The record of AObjectID; Exists false when the core has no such object.
TMeetingObjectFacts ReadMeetingObject(TBaseSystem& ACore, const QString& AObjectID, TObjectType AObjectType);

// Navigation column and document side (WithNavigation), the document side alone (DocumentOnly).
enum class TMeetingViewPanes { Keep, WithNavigation, DocumentOnly };
// The right side: the meeting's details, the object's latest document version, or the "not found" page.
enum class TMeetingViewContent { Keep, Details, LastVersion, NotFound };
enum class TMeetingViewTab { Keep, Meeting, Note };

// The note editor's object and note (no note ID: the object's note, if any).
struct TMeetingViewNote {
    QString ObjectID;
    TObjectType ObjectType = TObjectType::otNONE;
    QString NoteID;
    QString ClientID;
    QString Caption;

    friend bool operator==(const TMeetingViewNote&, const TMeetingViewNote&) = default;
};

struct TMeetingViewObject {
    QString ID;
    TObjectType Type = TObjectType::otNONE;

    friend bool operator==(const TMeetingViewObject&, const TMeetingViewObject&) = default;
};

struct TMeetingObjectPlan {
    bool Shown = false;                          // the caller's answer: the object exists and is shown
    std::optional<TMeetingViewObject> ShowFirst; // a note: its object is shown first (a vanished one is reported)
    TMeetingViewPanes Panes = TMeetingViewPanes::Keep;
    QString LoadMeetingID;          // the navigation column and details load this meeting
    bool SelectObject = false;      // the tree selects the object
    std::optional<QString> Caption; // the view's caption, also the document's description
    TMeetingViewContent Content = TMeetingViewContent::Keep;
    TMeetingViewTab Tab = TMeetingViewTab::Keep; // the meeting tab before the note, the note tab after it
    bool MarkRead = false;
    std::optional<TMeetingViewNote> Note;
    QString Status; // the status line's information; empty: none

    friend bool operator==(const TMeetingObjectPlan&, const TMeetingObjectPlan&) = default;
};

// ARefreshBaseObjects: parts of a meeting load their meeting into the navigation column and are selected
// there; personal documents hide the column. ARefreshDetails: a meeting reloads its details, an agenda
// item loads its document and the meeting tab.
TMeetingObjectPlan PlanShowObject(const TMeetingObjectFacts& AObject, bool ARefreshBaseObjects, bool ARefreshDetails);
