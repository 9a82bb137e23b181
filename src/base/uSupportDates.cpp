#include "uSupport.h"

namespace {
const QString IsoUtcFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ");
const QString DateFormat = QStringLiteral("dd.MM.yyyy");

QString TimeFormat(bool AWithSeconds) { return AWithSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"); }
} // namespace

QString DateTimeToISO8601UTC(TDateTime AValue) {
    const TDateTime value = AValue.WithoutMilliseconds();
    const QDate date = value.Date();
    const QTime time = value.Time();
    QDateTime local(date, time);
    if (!local.isValid()) {
        // Skipped by a daylight-saving change: read the wall time in standard time.
        const QDateTime wall(date, time, QTimeZone::utc());
        local = wall.addSecs(-QTimeZone::systemTimeZone().standardTimeOffset(wall));
        return local.toString(IsoUtcFormat);
    }
    return local.toUTC().toString(IsoUtcFormat);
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
