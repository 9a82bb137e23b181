/*
 * Builds the lines of a meeting's tree and what each line expands to, using only core queries.
 * Lines fetches the meeting first, then the public and non-public agenda items. It emits a
 * "Sitzungsdaten" header and the meeting line, then up to two item groups in the order the
 * meeting's parts take. SubObjects appends documents to the caller's list, and LinkTarget maps a
 * line to the object a personal document joins.
 */
#include "uMeetingTree.h"

#include "uBaseSystem.h"
#include "uListViewLines.h"
#include "uMeetingDetails.h"

namespace MeetingTree {

namespace {

// The ID meaning "no object": Lines treats it like an empty ID, and LinkTarget fills unused or
// missing objects with it.
const QString NoID = QStringLiteral("-1");

void AddGroup(QList<TListViewLine>& ALines, bool APublic, const TAgendaItemList& AItems) {
    // An empty group adds nothing, not even its header, so a meeting with only public items shows
    // a single group.
    if (AItems.isEmpty())
        return;
    // The header counts the group's items; for example, three public items give "Öffentlich (3)"
    // followed by three item lines.
    ALines.append(ListLines::Header(GroupHeader(APublic, static_cast<int>(AItems.size()))));
    for (const TAgendaItem& item : AItems)
        ALines.append(ListLines::AgendaItem(item, true));
}

} // namespace

QString GroupHeader(bool APublic, int ACount) {
    return (APublic ? QStringLiteral("Öffentlich (%1)") : QStringLiteral("Nichtöffentlich (%1)")).arg(ACount);
}

QList<TListViewLine> Lines(TBaseSystem& ACore, const QString& AMeetingID, bool* AFound) {
    // Cleared before any return, so every early exit leaves it false; a null pointer is allowed.
    if (AFound)
        *AFound = false;
    if (AMeetingID == NoID || AMeetingID.isEmpty())
        return {ListLines::Header(KeineSitzung)};
    TMeeting meeting;
    try {
        meeting = ACore.GetMeetingById(AMeetingID);
    } catch (const EObject_NotFoundByID_Error&) {
        // Removed by a synchronisation while shown.
        return {ListLines::Header(KeineSitzung)};
    }
    if (AFound)
        *AFound = true;
    QList<TListViewLine> lines;
    lines.append(ListLines::Header(Sitzungsdaten));
    lines.append(ListLines::Meeting(meeting, true));
    TAgendaItemList publicItems;
    TAgendaItemList nonPublicItems;
    ACore.GetAgendaItemListByMeetingIdAndVisibility(publicItems, AMeetingID, true);
    ACore.GetAgendaItemListByMeetingIdAndVisibility(nonPublicItems, AMeetingID, false);
    // With publicFirst true the public group comes first; otherwise the non-public group leads. In
    // both calls the APublic flag matches the list passed, so each header names its own items.
    const bool publicFirst = MeetingDetails::PublicPartFirst(meeting);
    AddGroup(lines, publicFirst, publicFirst ? publicItems : nonPublicItems);
    AddGroup(lines, !publicFirst, publicFirst ? nonPublicItems : publicItems);
    return lines;
}

void SubObjects(TBaseSystem& ACore, const QString& AObjectID, TObjectType AObjectType, TDataObjectList& AList) {
    // Other object types skip straight to the linked personal documents. AList is appended to and
    // never cleared.
    if (AObjectType == TObjectType::otAgendaItem) {
        TAgendaItemDocumentList docs;
        ACore.GetAgendaItemDocumentListByAgendaItemId(docs, AObjectID);
        for (const TAgendaItemDocument& d : docs)
            AList.push_back(std::make_unique<TAgendaItemDocumentObject>(d));
    } else if (AObjectType == TObjectType::otMeeting) {
        TMeetingDocumentList docs;
        ACore.GetMeetingDocumentListByMeetingId(docs, AObjectID);
        for (const TMeetingDocument& d : docs)
            AList.push_back(std::make_unique<TMeetingDocumentObject>(d));
    }
    TUserDocumentList linked;
    ACore.GetUserDocumentListByObject(linked, AObjectID, AObjectType);
    for (const TUserDocument& d : linked)
        AList.push_back(std::make_unique<TUserDocumentObject>(d));
}

bool IsDocumentLine(TObjectType AType) {
    return AType == TObjectType::otMeetingDocument || AType == TObjectType::otAgendaItemDocument ||
           AType == TObjectType::otUserDocument;
}

TBaseObject LinkTarget(const TBaseObject& ALine) {
    // A meeting or agenda-item line is its own target, with its second object cleared.
    if (ALine.ObjectType == TObjectType::otMeeting || ALine.ObjectType == TObjectType::otAgendaItem)
        return TBaseObject{ALine.ObjectID, ALine.ObjectType, NoID, TObjectType::otNONE};
    // A document line gets its parent only when the second object is a meeting or agenda item;
    // anything else falls through to the all-otNONE result.
    if (IsDocumentLine(ALine.ObjectType) &&
        (ALine.ObjectType2 == TObjectType::otMeeting || ALine.ObjectType2 == TObjectType::otAgendaItem))
        return TBaseObject{ALine.ObjectID2, ALine.ObjectType2, NoID, TObjectType::otNONE};
    return TBaseObject{NoID, TObjectType::otNONE, NoID, TObjectType::otNONE};
}

} // namespace MeetingTree
