#include "uSupport.h"

namespace {
const QString IsoUtcFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ");
const QString DateFormat = QStringLiteral("dd.MM.yyyy");

QString TimeFormat(bool AWithSeconds) { return AWithSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"); }
} // namespace

QString DateTimeToISO8601UTC(TDateTime AValue) {
    const TDateTime value = AValue.WithoutMilliseconds();
    // The wall time read as if it were UTC; the zone's offset at the matching moment is then subtracted.
    const QDateTime wall(value.Date(), value.Time(), QTimeZone::utc());
    const QTimeZone zone = QTimeZone::systemTimeZone();
    int offset = zone.standardTimeOffset(wall); // for a wall time skipped by a daylight-saving change
    bool found = false;
    // The offsets in force half a day before and after cover every change; an offset fits when the moment it
    // gives has that offset. Of two fitting ones (the repeated hour in autumn) standard time wins.
    for (const int hours : {-12, 12}) {
        const int candidate = zone.offsetFromUtc(wall.addSecs(hours * 3600));
        const QDateTime moment = wall.addSecs(-candidate);
        if (zone.offsetFromUtc(moment) != candidate)
            continue;
        if (!found || !zone.isDaylightTime(moment))
            offset = candidate;
        found = true;
    }
    return wall.addSecs(-offset).toString(IsoUtcFormat);
}

TDateTime ISO8601ToLocalDateTime(const QString& AText) {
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

QString FormatDateText(TDateTime AValue) {
    return AValue.IsEmpty() ? QString() : AValue.Date().toString(DateFormat);
}

QString FormatDateTimeText(bool AWithSeconds, TDateTime AValue) {
    return AValue.IsEmpty() ? QString() : FormatDateText(AValue) + QLatin1Char(' ') + FormatTimeText(AWithSeconds, AValue);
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
