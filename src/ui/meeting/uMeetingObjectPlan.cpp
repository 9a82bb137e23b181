/*
 * Turns one object into a display plan for the meeting view. ReadMeetingObject checks that the
 * object exists and copies the per-type fields of its core record into TMeetingObjectFacts.
 * PlanShowObject maps those facts and the two refresh flags onto plan fields without touching the
 * core or the display. Three local lambdas write into the same plan: shown for the common shown,
 * read and note fields, inMeeting for the navigation column, and document for the caption and
 * latest version. Fields that no branch sets stay at Keep or empty.
 */
#include "uMeetingObjectPlan.h"

#include "uBaseSystem.h"
#include "uSupport.h"

namespace {

const QString NoID = QStringLiteral("-1");
const QString ErrorCaption = QStringLiteral("Fehler");

// This only works with record types that have FID and FName members, and it overwrites the ID that
// was passed in with the record's own ID.
template <typename TRecord> void TakeRecord(TMeetingObjectFacts& AFacts, const TRecord& ARecord) {
    AFacts.ID = ARecord.FID;
    AFacts.Name = ARecord.FName;
}

} // namespace

TMeetingObjectFacts ReadMeetingObject(TBaseSystem& ACore, const QString& AObjectID, TObjectType AObjectType) {
    TMeetingObjectFacts f;
    f.ID = AObjectID;
    f.Type = AObjectType;
    // Existence is checked before any record is read, so a missing object never reaches the
    // getters and keeps an empty name.
    f.Exists = ACore.ObjectExists(AObjectID, AObjectType);
    if (!f.Exists)
        return f;
    switch (AObjectType) {
    case TObjectType::otMeeting: {
        const TMeeting o = ACore.GetMeetingById(AObjectID);
        TakeRecord(f, o);
        f.ClientID = o.FClientID;
        f.MeetingDate = o.FMeetingDate;
        break;
    }
    case TObjectType::otAgendaItem: {
        const TAgendaItem o = ACore.GetAgendaItemById(AObjectID);
        TakeRecord(f, o);
        f.ClientID = o.FClientID;
        f.MeetingID = o.FMeetingID;
        break;
    }
    case TObjectType::otMeetingDocument: {
        const TMeetingDocument o = ACore.GetMeetingDocumentById(AObjectID);
        TakeRecord(f, o);
        f.ClientID = o.FClientID;
        f.MeetingID = o.FMeetingID;
        break;
    }
    case TObjectType::otAgendaItemDocument: {
        const TAgendaItemDocument o = ACore.GetAgendaItemDocumentById(AObjectID);
        TakeRecord(f, o);
        f.ClientID = o.FClientID;
        f.MeetingID = o.FMeetingID;
        break;
    }
    case TObjectType::otWebDocument: {
        const TWebDocument o = ACore.GetWebDocumentById(AObjectID);
        TakeRecord(f, o);
        f.ClientID = o.FClientID;
        break;
    }
    // User documents take only the ID and name; their ClientID stays empty.
    case TObjectType::otUserDocument:
        TakeRecord(f, ACore.GetUserDocumentById(AObjectID));
        break;
    case TObjectType::otNote: {
        const TNote o = ACore.GetNoteById(AObjectID);
        TakeRecord(f, o);
        f.ClientID = o.FClientID;
        f.NoteObjectID = o.FObjectID;
        f.NoteObjectType = o.FObjectType;
        break;
    }
    // Any other type keeps only its ID, type and Exists flag.
    default:
        break;
    }
    return f;
}

// Every object shown is marked read, its note is loaded under its caption and the status line names it.
// Meetings and their parts come with the navigation column; a part of a meeting shows its meeting there
// with itself selected. Web documents come without the column, personal documents without it when opened
// from elsewhere. A note shows its object, then itself on the note tab.
TMeetingObjectPlan PlanShowObject(const TMeetingObjectFacts& AObject, bool ARefreshBaseObjects, bool ARefreshDetails) {
    TMeetingObjectPlan plan;
    // A missing object gets the error caption and the NotFound page. Except for notes, the note
    // editor still gets the object, with client "-1" and the error caption as its note caption.
    if (!AObject.Exists) {
        plan.Caption = ErrorCaption;
        plan.Content = TMeetingViewContent::NotFound;
        if (AObject.Type != TObjectType::otNote)
            plan.Note = TMeetingViewNote{AObject.ID, AObject.Type, QString(), NoID, ErrorCaption};
        return plan;
    }
    // The note ID is left empty, so the note editor takes the object's first note or prepares a
    // new one.
    const auto shown = [&](const QString& AClientID, const QString& ANoteCaption, const QString& AStatus) {
        plan.Shown = true;
        plan.MarkRead = true;
        plan.Note = TMeetingViewNote{AObject.ID, AObject.Type, QString(), AClientID, ANoteCaption};
        plan.Status = AStatus;
    };
    // The meeting is loaded and the object selected only when ARefreshBaseObjects is set;
    // otherwise the column keeps its current meeting.
    const auto inMeeting = [&] {
        plan.Panes = TMeetingViewPanes::WithNavigation;
        if (ARefreshBaseObjects) {
            plan.LoadMeetingID = AObject.MeetingID;
            plan.SelectObject = true;
        }
    };
    const auto document = [&] {
        plan.Caption = AObject.Name;
        plan.Content = TMeetingViewContent::LastVersion;
    };
    switch (AObject.Type) {
    // A meeting always shows its details, but reloads them into the column only when
    // ARefreshDetails is set. Its note caption is the name plus the formatted date.
    case TObjectType::otMeeting: {
        const QString date = FormatDateText(AObject.MeetingDate);
        plan.Panes = TMeetingViewPanes::WithNavigation;
        if (ARefreshDetails)
            plan.LoadMeetingID = AObject.ID;
        plan.Caption = QStringLiteral("Sitzung");
        plan.Content = TMeetingViewContent::Details;
        shown(AObject.ClientID, AObject.Name + QStringLiteral(" ") + date,
              Texts::StatusSitzung.arg(AObject.ID, AObject.Name, date));
        break;
    }
    case TObjectType::otAgendaItem:
        inMeeting();
        plan.Caption = AObject.Name;
        // Without ARefreshDetails, an agenda item keeps the current content and tab, and only the
        // caption and note change.
        if (ARefreshDetails) {
            plan.Content = TMeetingViewContent::LastVersion;
            plan.Tab = TMeetingViewTab::Meeting;
        }
        shown(AObject.ClientID, AObject.Name, Texts::StatusTOP.arg(AObject.ID, AObject.Name));
        break;
    case TObjectType::otMeetingDocument:
        inMeeting();
        document();
        shown(AObject.ClientID, AObject.Name, Texts::StatusSitzungsdokument.arg(AObject.ID, AObject.Name));
        break;
    case TObjectType::otAgendaItemDocument:
        // The agenda item with its meeting, without the agenda item's document.
        inMeeting();
        document();
        shown(AObject.ClientID, AObject.Name, Texts::StatusTOPDokument.arg(AObject.ID, AObject.Name));
        break;
    case TObjectType::otWebDocument:
        plan.Panes = TMeetingViewPanes::DocumentOnly;
        document();
        shown(AObject.ClientID, AObject.Name, Texts::StatusDokument.arg(AObject.ID, AObject.Name));
        break;
    case TObjectType::otUserDocument:
        // Without ARefreshBaseObjects the panes stay as they are, which keeps the column when
        // opened from inside the view. The note's client is always "-1".
        if (ARefreshBaseObjects)
            plan.Panes = TMeetingViewPanes::DocumentOnly;
        document();
        shown(NoID, AObject.Name, Texts::StatusBenutzerDokument.arg(AObject.ID, AObject.Name));
        break;
    // A note shows its own object first and then loads the note by its ID on the note tab.
    // MarkRead stays false and Status stays empty.
    case TObjectType::otNote:
        plan.Shown = true;
        plan.ShowFirst = TMeetingViewObject{AObject.NoteObjectID, AObject.NoteObjectType};
        plan.Note =
            TMeetingViewNote{AObject.NoteObjectID, AObject.NoteObjectType, AObject.ID, AObject.ClientID, AObject.Name};
        plan.Tab = TMeetingViewTab::Note;
        break;
    // Unknown types return a plan with Shown false even though the object exists.
    default:
        break;
    }
    return plan;
}
