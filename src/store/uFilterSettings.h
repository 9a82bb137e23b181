#pragma once
// The meeting list filter and its date range. They live beside the store because the store applies the
// filter to meeting lists; the settings store reads and writes them under its own keys.

#include "uConsts.h"
#include "uDateTime.h"

#include <QString>

struct TDateRangeSettings {
    int MonthsPast = 0;
    int MonthsFuture = 0;
    TDateTime DtFrom;
    TDateTime DtUntil;
    bool ByRelativeTimerange = true;

    // Relative mode: first day of the month MonthsPast months before today. Absolute mode: DtFrom.
    TDateTime CalculateFrom() const;
    // Relative mode: last day (00:00) of the month MonthsFuture months after today. Absolute: DtUntil.
    TDateTime CalculateUntil() const;
    // Both with an explicit "today", for tests.
    TDateTime CalculateFrom(TDateTime AToday) const;
    TDateTime CalculateUntil(TDateTime AToday) const;
};

struct TFilterSettings {
    inline static const QString AllCommittees = QStringLiteral("[Alle]");

    TDateRangeSettings MeetingsDateRange;
    bool FilterByCommitteeID = false;
    QString CommitteeIDList = AllCommittees; // ,"id1","id2" or "[Alle]"
    bool FilterByMeetingDate = false;
    TMeetingState MeetingState = TMeetingState::msAlle;
    bool HideMeetingsWithoutContent = false;

    // Resets everything but the date range.
    void Clear();
    bool IsEnabled() const;
};
