// How the meeting view shows each object type, without a display: panes, the meeting loaded, selection,
// caption, the document side, tab, note, read marking and status line, by the refresh flags.

#include "uMeetingObjectPlan.h"

#include <gtest/gtest.h>

#include <ostream>

// Failures print the plan field by field.
void PrintTo(const TMeetingObjectPlan& APlan, std::ostream* AOut) {
    // QString fields are converted for the std::ostream. The optional ShowFirst and Note are
    // printed only when set, and an unset caption is printed as "<keep>".
    const auto text = [](const QString& AText) { return AText.toStdString(); };
    *AOut << "{Shown " << APlan.Shown;
    if (APlan.ShowFirst)
        *AOut << ", ShowFirst " << text(APlan.ShowFirst->ID) << "/" << int(APlan.ShowFirst->Type);
    *AOut << ", Panes " << int(APlan.Panes) << ", LoadMeeting '" << text(APlan.LoadMeetingID) << "', Select "
          << APlan.SelectObject << ", Caption '" << text(APlan.Caption.value_or(QStringLiteral("<keep>")))
          << "', Content " << int(APlan.Content) << ", Tab " << int(APlan.Tab) << ", MarkRead " << APlan.MarkRead;
    if (APlan.Note)
        *AOut << ", Note " << text(APlan.Note->ObjectID) << "/" << int(APlan.Note->ObjectType) << " note '"
              << text(APlan.Note->NoteID) << "' client " << text(APlan.Note->ClientID) << " '"
              << text(APlan.Note->Caption) << "'";
    *AOut << ", Status '" << text(APlan.Status) << "'}";
}

namespace {

using TPanes = TMeetingViewPanes;
using TContent = TMeetingViewContent;
using TTab = TMeetingViewTab;
using OT = TObjectType;

// The meeting's ID "7" and the client "2" are shared by the records below and by the expected
// plans, which repeat them in notes and status lines.
const QString Meeting = QStringLiteral("7");
const QString Client = QStringLiteral("2");

// Facts of an object that was not found: only ID and type are set, and everything else stays at
// its default.
TMeetingObjectFacts Missing(const QString& AID, TObjectType AType) {
    TMeetingObjectFacts f;
    f.ID = AID;
    f.Type = AType;
    return f;
}

// Facts of a stored object: marked as existing, with client "2" and the meeting it belongs to. The
// meeting ID stays empty for objects outside a meeting.
TMeetingObjectFacts Record(TObjectType AType, const QString& AID, const QString& AName,
                           const QString& AMeetingID = {}) {
    TMeetingObjectFacts f = Missing(AID, AType);
    f.Exists = true;
    f.Name = AName;
    f.ClientID = Client;
    f.MeetingID = AMeetingID;
    return f;
}

// An expected plan, written field by field in the order the view applies them.
struct TPlan {
    // Starts as a default plan. Each setter changes one field and returns the builder, so a row
    // names only the fields that differ from the defaults and ends with .P to take the plan.
    TMeetingObjectPlan P;
    TPlan& Shown() {
        P.Shown = true;
        return *this;
    }
    TPlan& First(const QString& AID, TObjectType AType) {
        P.ShowFirst = TMeetingViewObject{AID, AType};
        return *this;
    }
    TPlan& Panes(TPanes APanes) {
        P.Panes = APanes;
        return *this;
    }
    TPlan& Load(const QString& AMeetingID) {
        P.LoadMeetingID = AMeetingID;
        return *this;
    }
    TPlan& Select() {
        P.SelectObject = true;
        return *this;
    }
    TPlan& Caption(const QString& AText) {
        P.Caption = AText;
        return *this;
    }
    TPlan& Content(TContent AContent) {
        P.Content = AContent;
        return *this;
    }
    TPlan& Tab(TTab ATab) {
        P.Tab = ATab;
        return *this;
    }
    TPlan& Read() {
        P.MarkRead = true;
        return *this;
    }
    TPlan& Note(const QString& AObjectID, TObjectType AType, const QString& ANoteID, const QString& AClientID,
                const QString& ACaption) {
        P.Note = TMeetingViewNote{AObjectID, AType, ANoteID, AClientID, ACaption};
        return *this;
    }
    TPlan& Status(const QString& AText) {
        P.Status = AText;
        return *this;
    }
};

// RefreshBaseObjects and RefreshDetails are passed to PlanShowObject in this order.
struct TPlanCase {
    const char* Name;
    TMeetingObjectFacts Object;
    bool RefreshBaseObjects;
    bool RefreshDetails;
    TMeetingObjectPlan Expected;
};

// The rows show how the two flags split the work. RefreshBaseObjects loads the object's meeting
// and selects the object in it, and RefreshDetails sets the content side. With both off, an agenda
// item changes only caption, note and status, and a meeting keeps its loaded details.
TEST(MeetingObjectPlan, EveryObjectTypeByTheRefreshFlags) {
    TMeetingObjectFacts meeting = Record(OT::otMeeting, Meeting, QStringLiteral("Ratssitzung"));
    // The date feeds the note caption and the status text, formatted as dd.MM.yyyy: 2024-03-05
    // becomes "Ratssitzung 05.03.2024". The view caption of a meeting stays the fixed "Sitzung".
    meeting.MeetingDate = TDateTime::EncodeDate(2024, 3, 5);
    const TMeetingObjectFacts item =
        Record(OT::otAgendaItem, QStringLiteral("12"), QStringLiteral("Haushalt"), Meeting);
    const TMeetingObjectFacts meetingDoc =
        Record(OT::otMeetingDocument, QStringLiteral("31"), QStringLiteral("Einladung"), Meeting);
    const TMeetingObjectFacts itemDoc =
        Record(OT::otAgendaItemDocument, QStringLiteral("32"), QStringLiteral("Vorlage"), Meeting);
    const TMeetingObjectFacts webDoc = Record(OT::otWebDocument, QStringLiteral("50"), QStringLiteral("Satzung"));
    const TMeetingObjectFacts userDoc = Record(OT::otUserDocument, QStringLiteral("60"), QStringLiteral("Mitschrift"));
    TMeetingObjectFacts note = Record(OT::otNote, QStringLiteral("40"), QStringLiteral("Rückfrage"));
    // The note belongs to agenda item "12", so its plan shows that item first and opens the note
    // tab.
    note.NoteObjectID = QStringLiteral("12");
    note.NoteObjectType = OT::otAgendaItem;
    const QString fehler = QStringLiteral("Fehler");
    // This client ID is expected in the note editor when no client applies, which is the case for
    // a vanished object and for personal documents.
    const QString noClient = QStringLiteral("-1");
    const QString meetingCaption = QStringLiteral("Ratssitzung 05.03.2024");
    // A status line is a type label, the ID in brackets and the caption, for example "TOP: [12]
    // Haushalt" for the agenda item.
    const QString meetingStatus = QStringLiteral("Sitzung: [7] Ratssitzung 05.03.2024");

    // A vanished object is never Shown; it gets the "Fehler" caption and the not-found page. A
    // vanished agenda item also resets the note editor to its ID with no client, while a vanished
    // note leaves the editor alone. Web documents always drop the navigation column. Personal
    // documents drop it only when base objects are refreshed.
    const TPlanCase cases[] = {
        {"vanished agenda item: the not-found page, its note editor emptied",
         Missing(QStringLiteral("12"), OT::otAgendaItem), true, true,
         TPlan()
             .Caption(fehler)
             .Content(TContent::NotFound)
             .Note(QStringLiteral("12"), OT::otAgendaItem, {}, noClient, fehler)
             .P},
        {"vanished note: the not-found page, the note editor left alone", Missing(QStringLiteral("40"), OT::otNote),
         true, true, TPlan().Caption(fehler).Content(TContent::NotFound).P},
        {"meeting: details reloaded", meeting, true, true,
         TPlan()
             .Shown()
             .Panes(TPanes::WithNavigation)
             .Load(Meeting)
             .Caption(QStringLiteral("Sitzung"))
             .Content(TContent::Details)
             .Read()
             .Note(Meeting, OT::otMeeting, {}, Client, meetingCaption)
             .Status(meetingStatus)
             .P},
        {"meeting from its tree: details kept", meeting, false, false,
         TPlan()
             .Shown()
             .Panes(TPanes::WithNavigation)
             .Caption(QStringLiteral("Sitzung"))
             .Content(TContent::Details)
             .Read()
             .Note(Meeting, OT::otMeeting, {}, Client, meetingCaption)
             .Status(meetingStatus)
             .P},
        {"agenda item from a list: its meeting, selected, its document, the meeting tab", item, true, true,
         TPlan()
             .Shown()
             .Panes(TPanes::WithNavigation)
             .Load(Meeting)
             .Select()
             .Caption(QStringLiteral("Haushalt"))
             .Content(TContent::LastVersion)
             .Tab(TTab::Meeting)
             .Read()
             .Note(item.ID, OT::otAgendaItem, {}, Client, QStringLiteral("Haushalt"))
             .Status(QStringLiteral("TOP: [12] Haushalt"))
             .P},
        {"agenda item from its tree without details: caption only", item, false, false,
         TPlan()
             .Shown()
             .Panes(TPanes::WithNavigation)
             .Caption(QStringLiteral("Haushalt"))
             .Read()
             .Note(item.ID, OT::otAgendaItem, {}, Client, QStringLiteral("Haushalt"))
             .Status(QStringLiteral("TOP: [12] Haushalt"))
             .P},
        {"meeting document from a list", meetingDoc, true, true,
         TPlan()
             .Shown()
             .Panes(TPanes::WithNavigation)
             .Load(Meeting)
             .Select()
             .Caption(QStringLiteral("Einladung"))
             .Content(TContent::LastVersion)
             .Read()
             .Note(meetingDoc.ID, OT::otMeetingDocument, {}, Client, QStringLiteral("Einladung"))
             .Status(QStringLiteral("Sitzungsdokument: [31] Einladung"))
             .P},
        {"meeting document from its tree: the meeting stays loaded", meetingDoc, false, true,
         TPlan()
             .Shown()
             .Panes(TPanes::WithNavigation)
             .Caption(QStringLiteral("Einladung"))
             .Content(TContent::LastVersion)
             .Read()
             .Note(meetingDoc.ID, OT::otMeetingDocument, {}, Client, QStringLiteral("Einladung"))
             .Status(QStringLiteral("Sitzungsdokument: [31] Einladung"))
             .P},
        {"agenda item document from a list", itemDoc, true, true,
         TPlan()
             .Shown()
             .Panes(TPanes::WithNavigation)
             .Load(Meeting)
             .Select()
             .Caption(QStringLiteral("Vorlage"))
             .Content(TContent::LastVersion)
             .Read()
             .Note(itemDoc.ID, OT::otAgendaItemDocument, {}, Client, QStringLiteral("Vorlage"))
             .Status(QStringLiteral("TOP-Dokument: [32] Vorlage"))
             .P},
        {"web document: without the navigation column", webDoc, true, true,
         TPlan()
             .Shown()
             .Panes(TPanes::DocumentOnly)
             .Caption(QStringLiteral("Satzung"))
             .Content(TContent::LastVersion)
             .Read()
             .Note(webDoc.ID, OT::otWebDocument, {}, Client, QStringLiteral("Satzung"))
             .Status(QStringLiteral("Dokument: [50] Satzung"))
             .P},
        {"web document from its tree: still without the column", webDoc, false, false,
         TPlan()
             .Shown()
             .Panes(TPanes::DocumentOnly)
             .Caption(QStringLiteral("Satzung"))
             .Content(TContent::LastVersion)
             .Read()
             .Note(webDoc.ID, OT::otWebDocument, {}, Client, QStringLiteral("Satzung"))
             .Status(QStringLiteral("Dokument: [50] Satzung"))
             .P},
        {"personal document from elsewhere: without the column, no client", userDoc, true, true,
         TPlan()
             .Shown()
             .Panes(TPanes::DocumentOnly)
             .Caption(QStringLiteral("Mitschrift"))
             .Content(TContent::LastVersion)
             .Read()
             .Note(userDoc.ID, OT::otUserDocument, {}, noClient, QStringLiteral("Mitschrift"))
             .Status(QStringLiteral("Benutzer-Dokument: [60] Mitschrift"))
             .P},
        {"personal document from a meeting's tree: the column stays", userDoc, false, true,
         TPlan()
             .Shown()
             .Caption(QStringLiteral("Mitschrift"))
             .Content(TContent::LastVersion)
             .Read()
             .Note(userDoc.ID, OT::otUserDocument, {}, noClient, QStringLiteral("Mitschrift"))
             .Status(QStringLiteral("Benutzer-Dokument: [60] Mitschrift"))
             .P},
        {"note: its object first, then the note itself on the note tab", note, false, false,
         TPlan()
             .Shown()
             .First(QStringLiteral("12"), OT::otAgendaItem)
             .Tab(TTab::Note)
             .Note(QStringLiteral("12"), OT::otAgendaItem, QStringLiteral("40"), Client, QStringLiteral("Rückfrage"))
             .P},
        {"an existing object the view does not show",
         Record(OT::otUserFolder, QStringLiteral("70"), QStringLiteral("Ordner")), true, true, TMeetingObjectPlan()},
    };
    // PlanShowObject takes only facts and flags, so each row is checked on its own. An existing
    // object of a type the view does not show, such as a user folder, gets the default plan.
    for (const TPlanCase& c : cases)
        EXPECT_EQ(PlanShowObject(c.Object, c.RefreshBaseObjects, c.RefreshDetails), c.Expected) << c.Name;
}

} // namespace
