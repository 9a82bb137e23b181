#include "uSettings.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(TodayAsSettingText(TDateTime::EncodeDateTime(2021, 11, 25, 23, 59, 0)), QStringLiteral("2021-11-25"));
}

} // namespace
