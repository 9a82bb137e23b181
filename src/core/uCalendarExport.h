#pragma once
// Meetings as an iCalendar file (RFC 5545), for importing them into any calendar program: one VEVENT
// per meeting, in UTC, with a UID that stays the same across exports and machines (instance address and
// meeting ID), so that a calendar importing a newer export updates its events instead of duplicating them.
// Only public agenda items go into the file; the caller hands over nothing else.
// Thread: any (plain functions on values). Errors: none here; writing the file is TBaseSystem's.

#include "uDataObjects.h"
#include "uDateTime.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// When a meeting takes place, as instants. Start and end are invalid when unknown; without a start the
// meeting is an all-day event on Day.
struct TMeetingTimes {
    QDate Day;
    QDateTime Start; // UTC
    QDateTime End;   // UTC, after Start
};

// The start is the earliest known start of the meeting's parts, else the absolute start; the end is the
// latest known end of the parts. The time fields hold a time of day (their date part does not count) in
// local time; a time of 00:00 counts as not given. An end before the start lies on the next day; one
// equal to it counts as not given.
TMeetingTimes MeetingTimesOf(const TMeeting& AMeeting);

// What an export wrote, and what it left out for want of a date.
struct TCalendarExportResult {
    int Exported = 0;
    int WithoutDate = 0;
};

// A meeting with the public agenda items that its event lists.
struct TCalendarMeeting {
    TMeeting Meeting;
    TAgendaItemList PublicAgendaItems;
};

// The event UID of a meeting: "sitzung-<ID>@<address>", the address without scheme and trailing '/',
// its host in lower case.
QString CalendarEventUID(const QString& AInstanceURL, const QString& AMeetingID);

// TEXT value escaping: backslash, ';', ',' and line breaks; other control characters become blanks.
QString EscapeCalendarText(const QString& AText);

// One content line folded into lines of at most 75 octets (continuations start with a blank), each
// ended by CR LF; a UTF-8 sequence is never split.
QByteArray FoldCalendarLine(const QString& ALine);

// The complete calendar. ANow is the export time (DTSTAMP). Meetings without a date must be left out by
// the caller.
QByteArray BuildMeetingCalendar(const QString& AInstanceURL, const QString& ACalendarName,
                                const QList<TCalendarMeeting>& AMeetings, TDateTime ANow);
