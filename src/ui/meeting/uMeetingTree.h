#pragma once
// The lines of a meeting's tree in the meeting view: "Sitzungsdaten", the meeting, then the public and
// non-public agenda items in two groups ordered like the meeting's parts; and the sub-objects a line
// expands to (documents, then linked personal documents). Also the rule which object a new or dropped
// personal document is linked to.
//
// Functions over the application core; no widgets. Thread: user-interface thread (the core's).
// Errors: core errors pass on, except a vanished meeting (an empty result, see MeetingTreeLines).

#include "uDataObjects.h"
#include "uListViewModel.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

// The wrapped records a line expands to (as the expandable list frame takes them).
using TDataObjectList = std::vector<std::unique_ptr<TDataObject>>;

class TBaseSystem;

namespace MeetingTree {

inline const QString KeineSitzung = QStringLiteral("Keine Sitzung");
inline const QString Sitzungsdaten = QStringLiteral("Sitzungsdaten");

// The header of a group: "Öffentlich (3)" / "Nichtöffentlich (2)".
QString GroupHeader(bool APublic, int ACount);
// The lines of the meeting's tree, or the single header "Keine Sitzung" for "-1" or a meeting that no
// longer exists (AFound false then).
QList<TListViewLine> Lines(TBaseSystem& ACore, const QString& AMeetingID, bool* AFound = nullptr);
// What a line expands to: an agenda item's documents or a meeting's documents, then the personal
// documents linked to the object.
void SubObjects(TBaseSystem& ACore, const QString& AObjectID, TObjectType AObjectType, TDataObjectList& AList);
// The object a personal document added on this line is linked to: a meeting or agenda item itself, for a
// document line its parent (the line's second object); otNONE for anything else.
TBaseObject LinkTarget(const TBaseObject& ALine);
// Whether the line is a document below a meeting or agenda item (its layout is indented).
bool IsDocumentLine(TObjectType AType);

} // namespace MeetingTree
