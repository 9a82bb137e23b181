#pragma once
// TFulltextSearchResult: the objects a search result text (word IDs from PerformFulltextSearch) matches,
// per group, counted at once without decrypting or sorting anything. The search page shows the counts
// and reads only the rows it shows, in slices (GetFulltextSearchSlice of TDBData and TBaseSystem); the
// seven complete lists (GetListsByWordIDList) are read the same way.
//
// Groups are named by object type, in the order of the seven lists: otMeeting ("order by meetingdate desc,
// meetingstate"), otAgendaItem ("order by meetingdate desc, meetingid, restricted, numbering+0"),
// otWebDocument ("order by documentdate desc"), otMeetingDocument ("order by meetingid, isprotected"),
// otAgendaItemDocument ("order by agendaitemid, order_"), otNote ("order by objecttype, objectid,
// creationdatetime"), otUserDocument (no client condition, stored order). Ties keep the stored order, so
// slices and the seven lists agree. Every group except the personal documents is restricted to the client
// the result was made for.
//
// A value; copy it freely, any thread (copies share the matched IDs and each group's order). It is a
// snapshot of the matched objects: an object added later is not in it. A group's order is taken at the
// first slice of that group; an object deleted after that is missing from a slice (the slice is then
// shorter), one deleted before it is left out of the order.

#include "uConsts.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>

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

    // The search result text and client it was made from.
    const QString& SearchResult() const { return FSearchResult; }
    const QString& ClientID() const { return FClientID; }

private:
    friend class TDBData;
    static int GroupIndex(TObjectType AGroup); // -1 for a type that is no group
    struct TData;                              // matched IDs and orders (defined by TDBData's search unit)
    std::array<qsizetype, Groups.size()> FCounts{};
    std::shared_ptr<TData> FData;
    QString FSearchResult;
    QString FClientID;
};

// An object of a search result as the command line's plain output names it: its ID and decrypted name, read
// without the record's other columns.
struct TSearchHit {
    QString FID;
    QString FName;
};
using TSearchHitList = QList<TSearchHit>;
// Per group of TFulltextSearchResult::Groups, in list order.
using TSearchHitGroups = std::array<TSearchHitList, TFulltextSearchResult::Groups.size()>;
