#pragma once
// The groups of the meeting lists: which date ranges are asked for, in which order, with which titles and
// limits. Kept apart from the frame so the rules can be checked with a fixed "today" and a fake query.
//
// Thread: any. Errors: those of the query pass on.

#include "uDataObjects.h"

#include <QList>
#include <QString>

#include <functional>

struct TMeetingDateBounds {
    TDateTime FarPast;
    TDateTime CurrentFrom;
    TDateTime CurrentUntil;
    TDateTime FutureFrom;
    TDateTime PastUntil;
    TDateTime FarFuture;

    // AToday: today's date (its time is ignored); ADaysPast/ADaysFuture: the days shown as current.
    // Upper bounds reach to the end of their day, so a meeting with a time of day never falls between
    // two groups.
    static TMeetingDateBounds Of(TDateTime AToday, int ADaysPast, int ADaysFuture);
};

struct TMeetingGroup {
    QString Title;         // with the filter suffix
    TMeetingList Meetings; // only the shown ones (the limit applied)

    QString HeaderText() const { return QStringLiteral("%1 (%2)").arg(Title).arg(Meetings.size()); }
};

// Meetings of a date range, ascending or descending by date, with the active filter applied.
using TMeetingRangeQuery = std::function<TMeetingList(TDateTime AFrom, TDateTime AUntil, bool ADescending)>;

// " [Filter gesetzt]" when the filter is enabled, else empty.
QString MeetingFilterSuffix(bool AFilterEnabled);

// The groups of the full list (AStartView false) or of the start page's short list; empty groups are
// left out.
QList<TMeetingGroup> BuildMeetingGroups(bool AStartView, const TMeetingDateBounds& ABounds, const QString& ASuffix,
                                        const TMeetingRangeQuery& AQuery);

// The single header of a list without any group.
QString EmptyMeetingListHeader(bool AStartView, const QString& ASuffix);
