#include "uFilterSettings.h"

TDateTime TDateRangeSettings::CalculateFrom(TDateTime AToday) const {
    if (!ByRelativeTimerange)
        return DtFrom;
    const QDate d = AToday.IncMonth(-MonthsPast).Date();
    return TDateTime::EncodeDate(d.year(), d.month(), 1);
}

TDateTime TDateRangeSettings::CalculateUntil(TDateTime AToday) const {
    if (!ByRelativeTimerange)
        return DtUntil;
    const QDate d = AToday.IncMonth(MonthsFuture + 1).Date();
    return TDateTime::EncodeDate(d.year(), d.month(), 1).AddHours(-24);
}

TDateTime TDateRangeSettings::CalculateFrom() const { return CalculateFrom(TDateTime::Today()); }
TDateTime TDateRangeSettings::CalculateUntil() const { return CalculateUntil(TDateTime::Today()); }

void TFilterSettings::Clear() {
    CommitteeIDList = AllCommittees;
    MeetingState = TMeetingState::msAlle;
    FilterByMeetingDate = false;
    FilterByCommitteeID = false;
    HideMeetingsWithoutContent = false;
}

bool TFilterSettings::IsEnabled() const {
    return MeetingState != TMeetingState::msAlle || FilterByMeetingDate || FilterByCommitteeID ||
           HideMeetingsWithoutContent;
}
