/*
 * Checks the settings object: its default values, the ISO date text for a given day, and how a
 * relative date range turns months before and after a given day into calendar bounds. Each test
 * builds its values directly and compares them with fixed expectations, so no state is shared and
 * no call order matters.
 */
#include "uSettings.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(Settings, DefaultsMatchTheStoredDefaults) {
    const TSettings s;
    EXPECT_EQ(s.Sync.MeetingsDateRange.MonthsPast, 12);
    EXPECT_EQ(s.Sync.MeetingsDateRange.MonthsFuture, 3);
    EXPECT_TRUE(s.Sync.DocsDateRange.ByRelativeTimerange);
    EXPECT_EQ(s.Sync.Interval, 60);
    EXPECT_EQ(s.LockAppTimeout, 10);
    EXPECT_EQ(s.Filter.CommitteeIDList, QStringLiteral("[Alle]"));
    EXPECT_EQ(s.Filter.MeetingState, TMeetingState::msAlle);
    EXPECT_FALSE(s.Filter.IsEnabled());
}

TEST(Settings, TodayTextIsAnIsoDate) {
    EXPECT_EQ(TodayAsSettingText(TDateTime::EncodeDate(2021, 3, 5)), QStringLiteral("2021-03-05"));
    // The time of day is dropped, so 23:59 on the 25th still gives that day's date and not the
    // next one.
    EXPECT_EQ(TodayAsSettingText(TDateTime::EncodeDateTime(2021, 11, 25, 23, 59, 0)), QStringLiteral("2021-11-25"));
}

// Relative ranges as stored (months before and after today), also for values a damaged database holds:
// the largest ones once overflowed the month arithmetic.
TEST(Settings, RelativeDateRangesStayInTheCalendar) {
    const TDateTime today = TDateTime::EncodeDateTime(2024, 5, 31, 14, 0, 0);
    const struct {
        int Past, Future;
        TDateTime From, Until;
    } cases[] = {
        {12, 3, TDateTime::EncodeDate(2023, 5, 1), TDateTime::EncodeDate(2024, 8, 31)},
        {0, 0, TDateTime::EncodeDate(2024, 5, 1), TDateTime::EncodeDate(2024, 5, 31)},
        {-2, -2, TDateTime::EncodeDate(2024, 7, 1), TDateTime::EncodeDate(2024, 3, 31)},
        {INT_MAX, INT_MAX, TDateTime::EncodeDate(1024, 5, 1), TDateTime::EncodeDate(3024, 5, 31)},
        {INT_MIN, INT_MIN, TDateTime::EncodeDate(3024, 5, 1), TDateTime::EncodeDate(1024, 5, 31)},
    };
    // Worked case: with today 2024-05-31, twelve months past gives the first day of May 2023 and
    // three months future gives the last day of August 2024. Negative counts move From forward and
    // Until back, and the extreme values are expected to stop 1000 years either side of today.
    for (const auto& c : cases) {
        TDateRangeSettings range;
        range.ByRelativeTimerange = true;
        range.MonthsPast = c.Past;
        range.MonthsFuture = c.Future;
        EXPECT_EQ(range.CalculateFrom(today), c.From) << c.Past;
        EXPECT_EQ(range.CalculateUntil(today), c.Until) << c.Future;
    }
}

} // namespace
