#pragma once
// The lines of every record kind as the lists show them: text, detail, icons and identity. Records that
// need more than themselves (the meeting of a document, counts, markers, linked objects) are completed
// through the application core of the program (BaseSystem()).
//
// Thread: user-interface thread (the core's thread). Errors: core errors pass on, except a missing object
// where a line can do without it (no marker, "Leer", the "not found" line).

#include "uDataObjects.h"
#include "uSnippet.h"
#include "uListViewModel.h"

#include <QString>

// Positions in the shared icon list used by the lines.
namespace ListIcons {
inline constexpr int CheckAll = 1;
inline constexpr int Meeting = 2;
inline constexpr int Document = 3;
inline constexpr int Note = 4;
inline constexpr int UncheckAll = 11;
inline constexpr int UserDocument = 13;
inline constexpr int LinkedDocuments = 15;
inline constexpr int NotFound = 18;
inline constexpr int UserFolder = 21;
inline constexpr int AgendaItem = 23;
inline constexpr int MarkUnmark = 27;
inline constexpr int Postbox = 31;
inline constexpr int Delete = 38;
inline constexpr int Menu = 40;
inline constexpr int SortStandard = 51;
inline constexpr int SortByDate = 55;
inline constexpr int Filter = 68;
inline constexpr int Versions = 73;
inline constexpr int NotesAndVersions = 74;
inline constexpr int WebFolderProtected = 78;
inline constexpr int WebFolder = 79;
inline constexpr int Committee = 81;
inline constexpr int Function = 82;
inline constexpr int Party = 83;
inline constexpr int Person = 84;
} // namespace ListIcons

// IDs of the standard folders the counts know.
namespace StandardFolders {
inline const QString AllWebDocuments = QStringLiteral("{6ADF4BCE-5752-4F0E-A8B0-07646DD93812}");
}

namespace ListLines {

// "%s %s Uhr, %s" style date and time texts; empty for a missing value (never 30.12.1899).
QString DateText(TDateTime AValue);

// The agenda item's number as the instance shows it (numbering, global ID or both; the two are joined
// by a line break in compact lines, by ", " otherwise).
QString NumberText(const TAgendaItem& AItem, TGlobalIDMode AMode, bool ACompact);

// "Leer", "1 <singular>" or "<n> <plural>".
QString CountText(int ACount, const QString& ASingular, const QString& APlural);

TListViewLine Header(const QString& AText);
TListViewLine Meeting(const TMeeting& AMeeting, bool ACompact);
TListViewLine AgendaItem(const TAgendaItem& AItem, bool ACompact);
TListViewLine WebDocument(const TWebDocument& ADoc);
TListViewLine MeetingDocument(const TMeetingDocument& ADoc, bool ACompact);
TListViewLine AgendaItemDocument(const TAgendaItemDocument& ADoc, bool ACompact);
// The full lines of documents with the meeting or agenda item they name given (nullptr: vanished), for
// lists whose rows were read elsewhere (the search results).
TListViewLine MeetingDocument(const TMeetingDocument& ADoc, const TMeeting* AMeeting);
TListViewLine AgendaItemDocument(const TAgendaItemDocument& ADoc, const TAgendaItem* AItem);
// AParentID/AParentType: the line's parent when built as a sub-line ("-1"/otNONE otherwise).
TListViewLine UserDocument(const TUserDocument& ADoc, bool ACompact, const QString& AParentID, TObjectType AParentType);
TListViewLine UserFolder(const TUserFolder& AFolder);
TListViewLine Note(const TNote& ANote, bool ACompact);
TListViewLine UserDocumentLink(const TUserDocumentLink& ALink, bool ACompact);
TListViewLine UnreadItem(const TUnreadItem& AItem);
TListViewLine WebFolder(const TWebFolder& AFolder, int ALevel);
TListViewLine Committee(const TCommittee& ACommittee);
TListViewLine Function(const TFunction& AFunction);
TListViewLine Party(const TParty& AParty);
TListViewLine Person(const TPerson& APerson);

// Whether lines of the type can show where a search hit stands (documents, and meetings and agenda items
// through their documents; not notes).
bool MayHaveSnippet(TObjectType AType);
// A search result line with its snippet: "S. 4: …«hit»…" as a further line of its detail.
void AddSnippet(TListViewLine& ALine, const TSnippet& ASnippet);

// The compact markers of a line's object: "Image2" for notes and versions, "Image3" for linked (or, for
// meetings and agenda items, own) documents.
void SetMarkers(TListViewLine& ALine, const QString& AObjectID, TObjectType AObjectType);

} // namespace ListLines
