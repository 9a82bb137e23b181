#pragma once
// TFulltextSearchResult: the objects a search result text (word IDs from PerformFulltextSearch) matches,
// per group, in the order the group's list shows them, as object IDs only: nothing is decrypted to make it.
// The search page shows the counts at once and reads only the rows it shows, in slices (GetFulltextSearchSlice
// of TDBData and TBaseSystem). The seven complete lists (GetListsByWordIDList) are read the same way.
//
// Groups are named by object type, in the order of the seven lists: otMeeting ("order by meetingdate desc,
// meetingstate"), otAgendaItem ("order by meetingdate desc, meetingid, restricted, numbering+0"),
// otWebDocument ("order by documentdate desc"), otMeetingDocument ("order by meetingid, isprotected"),
// otAgendaItemDocument ("order by agendaitemid, order_"), otNote ("order by objecttype, objectid,
// creationdatetime"), otUserDocument (no client condition, stored order). Every group except the personal
// documents is restricted to the client the result was made for.
//
// A value; copy it freely, any thread. It is a snapshot: an object deleted after it was made is missing from
// a slice (the slice is then shorter), an object added later is not in it.

#include "uConsts.h"

#include <QString>
#include <QStringList>

#include <array>

class TFulltextSearchResult {
public:
    // The groups in list order.
    static constexpr std::array<TObjectType, 7> Groups = {
        TObjectType::otMeeting,         TObjectType::otAgendaItem,         TObjectType::otWebDocument,
        TObjectType::otMeetingDocument, TObjectType::otAgendaItemDocument, TObjectType::otNote,
        TObjectType::otUserDocument};

    // Objects in the group; 0 for a type that is no group.
    qsizetype Count(TObjectType AGroup) const;
    // Objects in all groups together.
    qsizetype TotalCount() const;
    bool IsEmpty() const { return TotalCount() == 0; }
    // The group's object IDs in list order (empty for a type that is no group).
    const QStringList& IDs(TObjectType AGroup) const;

    // The search result text and client it was made from.
    const QString& SearchResult() const { return FSearchResult; }
    const QString& ClientID() const { return FClientID; }

private:
    friend class TDBData;
    static int GroupIndex(TObjectType AGroup); // -1 for a type that is no group
    std::array<QStringList, Groups.size()> FIDs;
    QString FSearchResult;
    QString FClientID;
};
