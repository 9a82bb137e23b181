#include "uFilterSettings.h"

#include <algorithm>

namespace {
// The month counts are read from the databases: a damaged value must not overflow the month arithmetic
// (or leave the calendar's years). A thousand years either way is beyond any range the program uses.
int BoundedMonths(int AMonths) {
    constexpr int MaxMonths = 12 * 1000;
    return std::clamp(AMonths, -MaxMonths, MaxMonths);
}
} // namespace

TDateTime TDateRangeSettings::CalculateFrom(TDateTime AToday) const {
    if (!ByRelativeTimerange)
        return DtFrom;
    const QDate d = AToday.IncMonth(-BoundedMonths(MonthsPast)).Date();
    return TDateTime::EncodeDate(d.year(), d.month(), 1);
}

TDateTime TDateRangeSettings::CalculateUntil(TDateTime AToday) const {
    if (!ByRelativeTimerange)
        return DtUntil;
    const QDate d = AToday.IncMonth(BoundedMonths(MonthsFuture) + 1).Date();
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
