/*
 * Checks TDateTime's value, which is whole days since 30.12.1899 plus the fraction of the day. It
 * covers the conversions to and from QDateTime, month arithmetic clamped to the month's end, and
 * hour, second and date/time splitting with comparison.
 */
#include "uDateTime.h"

#include <gtest/gtest.h>

TEST(TDateTime, DayCountConvention) {
    EXPECT_TRUE(TDateTime().IsEmpty());
    EXPECT_DOUBLE_EQ(TDateTime::EncodeDate(1899, 12, 30).Value(), 0.0);
    // 1.1.1900 lies two days after the epoch, so its value is 2.0; 15.1.2021 at noon is 44211.5.
    EXPECT_DOUBLE_EQ(TDateTime::EncodeDate(1900, 1, 1).Value(), 2.0);
    EXPECT_DOUBLE_EQ(TDateTime::EncodeDateTime(2021, 1, 15, 12, 0, 0).Value(), 44211.5);
    EXPECT_DOUBLE_EQ(TDateTime::EncodeTime(6, 0, 0).Value(), 0.25);
    // Before the epoch the fraction still counts forward from midnight.
    EXPECT_DOUBLE_EQ(TDateTime::EncodeDateTime(1899, 12, 29, 6, 0, 0).Value(), -1.25);
    // -1.25 is day -1 (29.12.1899) at 06:00: the integer part gives the day and the fraction,
    // taken without its sign, gives the time.
    EXPECT_EQ(TDateTime(-1.25).Date(), QDate(1899, 12, 29));
    EXPECT_EQ(TDateTime(-1.25).Time(), QTime(6, 0));
}

TEST(TDateTime, RoundTripsThroughQDateTime) {
    const QDateTime local(QDate(2021, 3, 28), QTime(3, 30, 15, 250)); // just after the spring change
    const TDateTime dt = TDateTime::FromQDateTime(local);
    EXPECT_EQ(dt.ToQDateTime(), local);
    EXPECT_EQ(dt.Time(), QTime(3, 30, 15, 250));
    // The round trip keeps the 250 ms; WithoutMilliseconds drops them and keeps the rest.
    EXPECT_EQ(dt.WithoutMilliseconds().Time(), QTime(3, 30, 15));
}

TEST(TDateTime, IncMonthClampsToMonthEnd) {
    struct Case {
        TDateTime from;
        int months;
        TDateTime expected;
    };
    // 31 January plus one month clamps to 28 February (29 in the leap year 2024), and the time of
    // day is kept. -14 months from February 2021 crosses two year boundaries to December 2019.
    const Case cases[] = {
        {TDateTime::EncodeDateTime(2021, 1, 31, 8, 15, 0), 1, TDateTime::EncodeDateTime(2021, 2, 28, 8, 15, 0)},
        {TDateTime::EncodeDate(2024, 1, 31), 1, TDateTime::EncodeDate(2024, 2, 29)},
        {TDateTime::EncodeDate(2021, 3, 31), -1, TDateTime::EncodeDate(2021, 2, 28)},
        {TDateTime::EncodeDate(2021, 11, 15), 3, TDateTime::EncodeDate(2022, 2, 15)},
        {TDateTime::EncodeDate(2021, 2, 15), -14, TDateTime::EncodeDate(2019, 12, 15)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.from.IncMonth(c.months), c.expected) << c.from.ToQDateTime().toString().toStdString();
}

TEST(TDateTime, ArithmeticAndComparison) {
    const TDateTime t = TDateTime::EncodeDateTime(2021, 5, 1, 23, 0, 0);
    // Two hours added at 23:00 roll over into the next day.
    EXPECT_EQ(t.AddHours(2), TDateTime::EncodeDateTime(2021, 5, 2, 1, 0, 0));
    EXPECT_LT(t, t.AddSeconds(1));
    EXPECT_EQ(t.DateOf(), TDateTime::EncodeDate(2021, 5, 1));
    EXPECT_EQ(t.TimeOf(), TDateTime::EncodeTime(23, 0, 0));
}
