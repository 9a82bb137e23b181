/*
 * Checks the conversion of local TDateTime values to and from ISO 8601 UTC text in the Berlin
 * zone. It covers daylight-saving changes, the agreement with Qt's own conversion at many moments,
 * and a zone that shifts by half an hour in a separate thread. It also checks the rewriting of
 * early years in date texts, the display formats (where the empty value gives empty text) and the
 * test for the central European zone.
 */
#include "uSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <ctime>
#include <thread>
#include <vector>

namespace {
// The conversions follow the local zone; pin it when the test runs outside ctest as well.
const bool BerlinZone = [] {
    // tzset makes the C library's local-time functions reread TZ; the initialiser runs before any
    // test does.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

// Builds a TDateTime from local calendar fields; milliseconds default to zero.
TDateTime Local(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return TDateTime::EncodeDateTime(y, mo, d, h, mi, s, ms);
}
} // namespace

TEST(ISO8601, LocalToUtcUsesTheOffsetValidAtThatMoment) {
    ASSERT_TRUE(BerlinZone);
    struct Case {
        TDateTime local;
        const char* utc;
    };
    // Berlin is UTC+1 in winter and UTC+2 in summer: 10:30 in January gives 09:30Z, noon in July
    // gives 10:00Z. Milliseconds are dropped, not rounded, so 500 and 999 ms both give .000.
    const Case cases[] = {
        {Local(2021, 1, 15, 10, 30, 0, 500), "2021-01-15T09:30:00.000Z"},
        {Local(2021, 7, 1, 12, 0, 0), "2021-07-01T10:00:00.000Z"},
        {Local(2021, 3, 28, 1, 59, 59), "2021-03-28T00:59:59.000Z"}, // last second of winter time
        {Local(2021, 3, 28, 3, 0, 0), "2021-03-28T01:00:00.000Z"},   // first second of summer time
        {Local(2021, 3, 28, 2, 30, 0), "2021-03-28T01:30:00.000Z"},  // skipped hour: read in standard time
        {Local(2021, 10, 31, 1, 30, 0), "2021-10-30T23:30:00.000Z"},
        {Local(2021, 10, 31, 3, 0, 0), "2021-10-31T02:00:00.000Z"},
        {Local(2020, 12, 31, 23, 59, 59, 999), "2020-12-31T22:59:59.000Z"},
        {TDateTime(), "1899-12-29T23:00:00.000Z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTimeToISO8601UTC(c.local), QString::fromLatin1(c.utc)) << c.utc;
}

TEST(ISO8601, UtcToLocalAcrossDaylightSavingChanges) {
    struct Case {
        const char* text;
        TDateTime local;
    };
    const Case cases[] = {
        {"2021-01-15T09:30:00.000Z", Local(2021, 1, 15, 10, 30, 0)},
        {"2021-01-15T09:30:00.999Z", Local(2021, 1, 15, 10, 30, 0)}, // milliseconds dropped
        {"2021-03-28T00:59:59.000Z", Local(2021, 3, 28, 1, 59, 59)},
        {"2021-03-28T01:00:00.000Z", Local(2021, 3, 28, 3, 0, 0)},
        {"2021-10-31T00:30:00.000Z", Local(2021, 10, 31, 2, 30, 0)}, // summer time 02:30
        {"2021-10-31T01:30:00.000Z", Local(2021, 10, 31, 2, 30, 0)}, // winter time 02:30
        {"2021-07-01T10:00:00Z", Local(2021, 7, 1, 12, 0, 0)},
        {"2021-07-01T10:00:00", Local(2021, 7, 1, 12, 0, 0)}, // no zone: UTC
        {"2021-07-01T10:00:00+02:00", Local(2021, 7, 1, 10, 0, 0)},
        {"1899-12-29T23:00:00.000Z", TDateTime()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ISO8601ToLocalDateTime(QString::fromLatin1(c.text)), c.local) << c.text;
    // Empty text, a word, month 13 and a day-first date must all throw EConvertError.
    for (const char* bad : {"", "gestern", "2021-13-01T00:00:00Z", "15.01.2021"})
        EXPECT_THROW(ISO8601ToLocalDateTime(QString::fromLatin1(bad)), EConvertError) << bad;
}

TEST(ISO8601, StoredTextsConvertAsTheCLibraryDoesAtEveryMoment) {
    // Every 7 minutes 13 seconds around the changes of 2021, and random moments of 1850-2150, read from the
    // stored form and as Qt converts them one by one; each pass twice, so the kept hours are used too.
    std::vector<QDateTime> moments;
    // Covers 18:00Z on the day before each change to the end of the day after, in steps of 433 s,
    // so the samples fall at varying minutes and seconds within the hour.
    for (const QDate day : {QDate(2021, 3, 28), QDate(2021, 10, 31)})
        for (QDateTime utc(day.addDays(-1), QTime(18, 0), QTimeZone::utc()); utc.date() <= day.addDays(1);
             utc = utc.addSecs(7 * 60 + 13))
            moments.push_back(utc);
    // The fixed seed gives the same random moments on every run, spread over 300 years of seconds
    // from 1.1.1850.
    QRandomGenerator random(7);
    for (int i = 0; i < 3000; ++i)
        moments.push_back(QDateTime(QDate(1850, 1, 1), QTime(0, 0), QTimeZone::utc())
                              .addSecs(qint64(random.bounded(300.0 * 365.25 * 86400)))
                              .addMSecs(random.bounded(1000)));
    const auto check = [](const std::vector<QDateTime>& AMoments) {
        for (int pass = 0; pass < 2; ++pass)
            for (const QDateTime& utc : AMoments) {
                const QString text = utc.toString("yyyy-MM-ddTHH:mm:ss.zzzZ");
                // The expected value is Qt's local time for the UTC moment without milliseconds,
                // because the reading drops them.
                EXPECT_EQ(ISO8601ToLocalDateTime(text),
                          TDateTime::FromQDateTime(utc.toLocalTime()).WithoutMilliseconds())
                    << text.toStdString();
            }
    };
    check(moments);

    // Lord Howe Island changes by half an hour at 15:30 UTC. In a thread of its own, which has not kept any
    // Berlin days.
    std::vector<QDateTime> lordHowe;
    // Every minute from 13:00Z to 17:59Z on 2.10.2021, around the change at 15:30Z.
    for (QDateTime utc(QDate(2021, 10, 2), QTime(13, 0), QTimeZone::utc()); utc.time() < QTime(18, 0);
         utc = utc.addSecs(60))
        lordHowe.push_back(utc);
    // TZ is switched before the thread starts and restored after join. Failures inside the thread
    // are EXPECTs, which do not return early, so the later tests still run in Berlin time.
    qputenv("TZ", "Australia/Lord_Howe");
    tzset();
    // The lambda captures lordHowe and check by reference; join waits for it before they go out of
    // scope.
    std::thread([&] {
        // 16:00 UTC is 03:00 summer time (+11:00), after the change at 02:00 standard time (+10:30).
        EXPECT_EQ(ISO8601ToLocalDateTime(QStringLiteral("2021-10-02T16:00:00.000Z")), Local(2021, 10, 3, 3, 0, 0));
        check(lordHowe);
    }).join();
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

TEST(ISO8601, EveryQuarterHourAroundTheChangesRoundTrips) {
    // Local 02:00-02:59 on 31.10.2021 exists twice; written back it is read in standard time.
    const QDateTime ambiguousFrom(QDate(2021, 10, 31), QTime(0, 0), QTimeZone::utc());
    const QDateTime ambiguousTo = ambiguousFrom.addSecs(3600);
    for (const QDate day : {QDate(2021, 3, 28), QDate(2021, 10, 31)}) {
        const QDateTime end(day, QTime(6, 0), QTimeZone::utc());
        // Quarter hours from 20:00Z the day before up to 06:00Z. On the spring day no moment falls
        // in the ambiguous hour, so every text must come back unchanged.
        for (QDateTime utc(day.addDays(-1), QTime(20, 0), QTimeZone::utc()); utc < end;
             utc = utc.addSecs(qint64(15) * 60)) {
            const bool ambiguous = utc >= ambiguousFrom && utc < ambiguousTo;
            const QString text = utc.toString("yyyy-MM-ddTHH:mm:ss.zzzZ");
            const QString expected = (ambiguous ? utc.addSecs(3600) : utc).toString("yyyy-MM-ddTHH:mm:ss.zzzZ");
            EXPECT_EQ(DateTimeToISO8601UTC(ISO8601ToLocalDateTime(text)), expected) << text.toStdString();
        }
    }
}

TEST(DateTexts, FixEarlyDateText) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A year of 1899 or 1900 at the very start or right after '|' becomes 1980, keeping month and
    // day. The same year after a space, after 'T' or after a letter stays.
    const Case cases[] = {
        {"1900-01-01T00:00:00", "1980-01-01T00:00:00"},
        {"1899-12-30T00:00:00.000Z|1899-12-30", "1980-12-30T00:00:00.000Z|1980-12-30"},
        {"1900-01-01 1899-01-01", "1980-01-01 1899-01-01"},
        {"2021-01-01T1899-", "2021-01-01T1899-"},
        {"x1899-01-01", "x1899-01-01"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixEarlyDateText(c.in), c.out) << c.in;
}

TEST(DateTexts, DisplayFormatsAndTheEmptyValue) {
    const TDateTime t = Local(2021, 3, 4, 13, 5, 9);
    EXPECT_EQ(FormatDateText(t), "04.03.2021");
    EXPECT_EQ(FormatTimeText(false, t), "13:05");
    EXPECT_EQ(FormatTimeText(true, t), "13:05:09");
    EXPECT_EQ(FormatDateTimeText(false, t), "04.03.2021 13:05");
    EXPECT_EQ(FormatDateTimeText(true, t), "04.03.2021 13:05:09");
    // A date-only value prints as midnight, while the empty value prints as empty text in every
    // format, not as 30.12.1899.
    EXPECT_EQ(FormatTimeText(true, TDateTime::EncodeDate(2021, 3, 4)), "00:00:00");
    EXPECT_EQ(FormatDateText(TDateTime()), "");
    EXPECT_EQ(FormatTimeText(true, TDateTime()), "");
    EXPECT_EQ(FormatDateTimeText(true, TDateTime()), "");
}

TEST(TimeZone, CentralEuropeanRule) {
    const QDateTime winter(QDate(2023, 1, 10), QTime(12, 0), QTimeZone::utc());
    const QDateTime summer(QDate(2023, 7, 10), QTime(12, 0), QTimeZone::utc());
    struct Case {
        const char* zone;
        bool expected;
    };
    // Lagos shares Berlin's winter offset of UTC+1 but not its summer offset, and Helsinki and
    // London differ in both, so one offset alone cannot decide; each zone is checked in winter and
    // in summer.
    const Case cases[] = {{"Europe/Berlin", true},     {"Europe/Paris", true},  {"Europe/London", false},
                          {"Europe/Helsinki", false},  {"Africa/Lagos", false}, {"America/New_York", false},
                          {"Australia/Sydney", false}, {"UTC", false}};
    for (const Case& c : cases) {
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone;
        EXPECT_EQ(IsCentralEuropeanTimeZone(zone, winter), c.expected) << c.zone;
        EXPECT_EQ(IsCentralEuropeanTimeZone(zone, summer), c.expected) << c.zone;
    }
    // Without arguments the process zone is used, which is Berlin through BerlinZone.
    EXPECT_TRUE(IsCentralEuropeanTimeZone()); // the tests run in Berlin time
}
