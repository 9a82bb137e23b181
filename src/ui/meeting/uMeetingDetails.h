#pragma once
// The meeting's details as the meeting view lists them beside the tree: caption/value rows for committee,
// state, date, the parts with their times, place, the free texts with content and the sync information;
// and the rule that orders the parts (and the agenda item groups of the tree) by their start.
//
// Plain functions over the record; no display, no core. Thread: any.

#include "uDataObjects.h"

#include <QList>
#include <QString>

struct TMeetingDetailRow {
    QString Caption;
    QString Value;
    bool Highlighted = false; // free texts: caption red and bold

    friend bool operator==(const TMeetingDetailRow&, const TMeetingDetailRow&) = default;
};

namespace MeetingDetails {

// Whether the public part (or the group of public agenda items) comes first: it exists, and there is no
// non-public part or the non-public part starts later.
bool PublicPartFirst(const TMeeting& AMeeting);
// "10:00 bis 12:30 Uhr", "10:00 Uhr" when the end is 00:00; empty without a start time.
QString PartTimeText(TDateTime AStart, TDateTime AEnd);
// The rows in the order they are shown.
QList<TMeetingDetailRow> Rows(const TMeeting& AMeeting);

} // namespace MeetingDetails
