#pragma once
// TDateTime: a local calendar date-time held as a fractional day count since 30 December 1899.
// The whole part counts days, the fraction is the time of day; 0 means "empty" (no date).
// A pure time has the date part 30.12.1899 (whole part 0), a pure date has no fraction.
// All conversions use the local time zone with the rules valid at the moment in question.

#include <QDateTime>
#include <compare>

class TDateTime {
public:
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double days) : FValue(days) {}

    constexpr double Value() const { return FValue; }
    constexpr bool IsEmpty() const { return FValue == 0.0; }

    // Local wall-clock date and time; millisecond precision.
    static TDateTime FromQDateTime(const QDateTime& value);
    static TDateTime EncodeDate(int year, int month, int day);
    static TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
    static TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
    static TDateTime Now();
    static TDateTime Today();

    // The value as a local QDateTime; an invalid QDateTime for the empty value is NOT returned:
    // 0 converts to 30.12.1899 00:00 like any other value. Use IsEmpty() to test for "no date".
    QDateTime ToQDateTime() const;
    QDate Date() const;
    QTime Time() const;

    TDateTime DateOf() const; // midnight of the same day
    TDateTime TimeOf() const; // time of day on 30.12.1899
    TDateTime WithoutMilliseconds() const;

    TDateTime AddDays(double days) const { return TDateTime(FValue + days); }
    TDateTime AddHours(double hours) const { return TDateTime(FValue + hours / 24.0); }
    TDateTime AddMinutes(double minutes) const { return TDateTime(FValue + minutes / 1440.0); }
    TDateTime AddSeconds(double seconds) const { return TDateTime(FValue + seconds / 86400.0); }
    // Months with end-of-month clamping (31.01. + 1 month = 28./29.02.); the time of day is kept.
    TDateTime IncMonth(int months) const;

    // Comparison on the millisecond grid, so values that differ only by floating-point noise match.
    qint64 TotalMilliseconds() const;
    friend bool operator==(const TDateTime& a, const TDateTime& b) {
        return a.TotalMilliseconds() == b.TotalMilliseconds();
    }
    friend std::strong_ordering operator<=>(const TDateTime& a, const TDateTime& b) {
        return a.TotalMilliseconds() <=> b.TotalMilliseconds();
    }

private:
    static TDateTime FromMilliseconds(qint64 msecs);
    double FValue = 0.0;
};
