/*
 * TDateTime keeps a fractional day count, and every conversion goes through a signed millisecond
 * total so that date and time split the same way. Encoders count days from the epoch with
 * QDate::daysTo and add the time in milliseconds; Date and Time decode by dividing that total. An
 * invalid date gives the empty value 0.
 */
#include "uDateTime.h"

#include "uSupport.h"

#include <cmath>

namespace {
constexpr qint64 MSecsPerDay = 86400000;
const QDate& Epoch() {
    static const QDate epoch(1899, 12, 30);
    return epoch;
}
} // namespace

qint64 TDateTime::TotalMilliseconds() const {
    // Negative values (before the epoch) keep a positive time fraction, as the day count convention
    // demands: -1.25 is 29.12.1899 06:00.
    const double whole = std::trunc(FValue);
    const qint64 frac = std::llround(std::fabs(FValue - whole) * MSecsPerDay);
    const qint64 days = static_cast<qint64>(whole);
    // Before the epoch the fraction moves further from zero: -1.25 gives days -1 and frac
    // 21600000, so -86400000 - 21600000 = -108000000.
    return days >= 0 ? days * MSecsPerDay + frac : days * MSecsPerDay - frac;
}

TDateTime TDateTime::FromMilliseconds(qint64 msecs) {
    const qint64 days = msecs / MSecsPerDay; // truncates towards zero
    const qint64 rest = msecs % MSecsPerDay;
    const double frac = static_cast<double>(rest < 0 ? -rest : rest) / MSecsPerDay;
    if (days < 0 || (days == 0 && rest < 0))
        return TDateTime(static_cast<double>(days) - frac);
    return TDateTime(static_cast<double>(days) + frac);
}

TDateTime TDateTime::EncodeDate(int year, int month, int day) {
    const QDate date(year, month, day);
    if (!date.isValid())
        return TDateTime();
    return TDateTime(static_cast<double>(Epoch().daysTo(date)));
}

TDateTime TDateTime::EncodeTime(int hour, int minute, int second, int msec) {
    // The qint64 cast keeps large inputs from overflowing int; 06:30 gives 23400000 ms, about
    // 0.2708 days.
    const qint64 ms = ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    return TDateTime(static_cast<double>(ms) / MSecsPerDay);
}

TDateTime TDateTime::EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    const QDate date(year, month, day);
    if (!date.isValid())
        return TDateTime();
    const qint64 days = Epoch().daysTo(date);
    const qint64 ms = ((qint64(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    // Subtracting the time for days before the epoch follows the sign convention of
    // TotalMilliseconds.
    return FromMilliseconds(days >= 0 ? days * MSecsPerDay + ms : days * MSecsPerDay - ms);
}

TDateTime TDateTime::FromQDateTime(const QDateTime& value) {
    if (!value.isValid())
        return TDateTime();
    const QDateTime local = value.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

// From the UTC clock with the per-thread offsets: the C library's local time checks the zone file on every
// call, and a synchronisation asks for the time several times per object.
TDateTime TDateTime::Now() { return UtcToLocalDateTime(QDateTime::currentDateTimeUtc()); }

TDateTime TDateTime::Today() { return Now().DateOf(); }

QDate TDateTime::Date() const {
    const qint64 ms = TotalMilliseconds();
    // Division truncates towards zero, so -108000000 gives day -1, which is 29.12.1899.
    return Epoch().addDays(ms / MSecsPerDay);
}

QTime TDateTime::Time() const {
    qint64 rest = TotalMilliseconds() % MSecsPerDay;
    if (rest < 0)
        rest = -rest;
    // The remainder keeps the sign of the total: -108000000 % 86400000 is -21600000, which is
    // negated to 06:00.
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest));
}

QDateTime TDateTime::ToQDateTime() const { return QDateTime(Date(), Time()); }

TDateTime TDateTime::DateOf() const { return TDateTime(std::trunc(FValue)); }

TDateTime TDateTime::TimeOf() const { return TDateTime(std::fabs(FValue - std::trunc(FValue))); }

TDateTime TDateTime::WithoutMilliseconds() const {
    const qint64 ms = TotalMilliseconds();
    // The remainder keeps the sign, so milliseconds are dropped towards zero on both sides of the
    // epoch.
    return FromMilliseconds(ms - ms % 1000);
}

TDateTime TDateTime::IncMonth(int months) const {
    const QDate d = Date();
    // Counting in months since year 0 carries across year ends: 31.01.2024 + 1 gives February
    // 2024, and the day is clamped to 29.
    const int total = d.year() * 12 + (d.month() - 1) + months;
    const int year = total / 12;
    const int month = total % 12 + 1;
    const int day = std::min(d.day(), QDate(year, month, 1).daysInMonth());
    const QTime t = Time();
    return EncodeDateTime(year, month, day, t.hour(), t.minute(), t.second(), t.msec());
}
