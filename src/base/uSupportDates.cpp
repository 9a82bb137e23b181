#include "uSupport.h"

#include <QTimeZone>

#include <array>
#include <limits>

namespace {
const QString IsoUtcFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ");
const QString DateFormat = QStringLiteral("dd.MM.yyyy");

QString TimeFormat(bool AWithSeconds) { return AWithSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"); }

// The moment of a text in the form DateTimeToISO8601UTC writes ("2021-07-01T10:00:00.000Z", nothing else);
// invalid for any other text.
QDateTime StoredUtc(QStringView AText) {
    constexpr QStringView Pattern = u"0000-00-00T00:00:00.000Z";
    if (AText.size() != Pattern.size())
        return {};
    int fields[7] = {};
    int field = 0;
    for (qsizetype i = 0; i < Pattern.size(); ++i) {
        const char16_t c = AText[i].unicode();
        if (Pattern[i] != u'0') {
            if (c != Pattern[i])
                return {};
            ++field;
        } else if (c >= u'0' && c <= u'9') {
            fields[field] = fields[field] * 10 + (c - u'0');
        } else {
            return {};
        }
    }
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5], fields[6]);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}

// The local zone's offset at a UTC moment. Each conversion through the C library checks the zone file
// (a system call), and a list converts thousands of times: the offsets of whole UTC days are kept per
// thread (consecutive days in consecutive places: eleven years without a collision). A day whose first and
// last second differ (a change) is converted moment by moment.
int LocalOffset(const QDateTime& AUtc) {
    struct TDay {
        qint64 Day = std::numeric_limits<qint64>::min();
        int Offset = 0;
        bool Whole = false;
    };
    thread_local std::array<TDay, 4096> days;
    constexpr qint64 SecondsPerDay = 86400;
    const qint64 seconds = AUtc.toSecsSinceEpoch();
    const qint64 day = seconds / SecondsPerDay - (seconds % SecondsPerDay < 0 ? 1 : 0);
    TDay& entry = days[size_t(day & 4095)];
    if (entry.Day != day) {
        const QDateTime first = QDateTime::fromSecsSinceEpoch(day * SecondsPerDay, QTimeZone::utc());
        const int offset = first.toLocalTime().offsetFromUtc();
        entry = TDay{day, offset, first.addSecs(SecondsPerDay - 1).toLocalTime().offsetFromUtc() == offset};
    }
    return entry.Whole ? entry.Offset : AUtc.toLocalTime().offsetFromUtc();
}
} // namespace

QString DateTimeToISO8601UTC(TDateTime AValue) {
    const TDateTime value = AValue.WithoutMilliseconds();
    // The wall time read as if it were UTC; the zone's offset at the matching moment is then subtracted.
    const QDateTime wall(value.Date(), value.Time(), QTimeZone::utc());
    // Building the system zone reads and parses the zone file; a sync writes a date parameter per request.
    // Kept per thread, like the offsets of LocalOffset: a zone change while the program runs is not seen.
    thread_local const QTimeZone zone = QTimeZone::systemTimeZone();
    int offset = zone.standardTimeOffset(wall); // for a wall time skipped by a daylight-saving change
    bool found = false;
    // The offsets in force half a day before and after cover every change; an offset fits when the moment it
    // gives has that offset. Of two fitting ones (the repeated hour in autumn) standard time wins.
    for (const int hours : {-12, 12}) {
        const int candidate = zone.offsetFromUtc(wall.addSecs(qint64(hours) * 3600));
        const QDateTime moment = wall.addSecs(-candidate);
        if (zone.offsetFromUtc(moment) != candidate)
            continue;
        if (!found || !zone.isDaylightTime(moment))
            offset = candidate;
        found = true;
    }
    return wall.addSecs(-offset).toString(IsoUtcFormat);
}

TDateTime UtcToLocalDateTime(const QDateTime& AUtc) {
    const QDateTime wall = AUtc.addSecs(LocalOffset(AUtc)); // the local wall time, kept as UTC
    const QDate d = wall.date();
    const QTime t = wall.time();
    return TDateTime::EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

TDateTime ISO8601ToLocalDateTime(const QString& AText) {
    if (const QDateTime utc = StoredUtc(AText); utc.isValid())
        return UtcToLocalDateTime(utc).WithoutMilliseconds();
    QDateTime parsed = QDateTime::fromString(AText.trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        throw EConvertError(QStringLiteral("\"%1\" ist kein gültiges ISO-8601-Datum.").arg(AText));
    if (parsed.timeSpec() == Qt::LocalTime)
        parsed.setTimeZone(QTimeZone::utc()); // no zone in the text: it is UTC
    return TDateTime::FromQDateTime(parsed.toLocalTime()).WithoutMilliseconds();
}

QString FixEarlyDateText(const QString& AText) {
    for (const QLatin1String year : {QLatin1String("1899-"), QLatin1String("1900-")}) {
        if (AText.startsWith(year))
            return QString(AText).replace(year, QLatin1String("1980-"));
    }
    return AText;
}

QString FormatTimeText(bool AWithSeconds, TDateTime AValue) {
    return AValue.IsEmpty() ? QString() : AValue.Time().toString(TimeFormat(AWithSeconds));
}

QString FormatDateText(TDateTime AValue) { return AValue.IsEmpty() ? QString() : AValue.Date().toString(DateFormat); }

QString FormatDateTimeText(bool AWithSeconds, TDateTime AValue) {
    return AValue.IsEmpty() ? QString()
                            : FormatDateText(AValue) + QLatin1Char(' ') + FormatTimeText(AWithSeconds, AValue);
}

bool IsCentralEuropeanTimeZone() {
    return IsCentralEuropeanTimeZone(QTimeZone::systemTimeZone(), QDateTime::currentDateTimeUtc());
}

bool IsCentralEuropeanTimeZone(const QTimeZone& AZone, const QDateTime& ANow) {
    const QDateTime winter(QDate(2016, 1, 1), QTime(12, 0), QTimeZone::utc());
    const QDateTime summer(QDate(2016, 7, 1), QTime(12, 0), QTimeZone::utc());
    if (!AZone.isValid() || AZone.isDaylightTime(winter) || !AZone.isDaylightTime(summer))
        return false;
    const int offset = AZone.offsetFromUtc(ANow);
    return AZone.isDaylightTime(ANow) ? offset == 7200 : offset == 3600;
}
