/*
 * Turns meetings into the bytes of an iCalendar file, and words the message shown after an export.
 * BuildMeetingCalendar writes the calendar header and then one VEVENT per meeting. For each event,
 * MeetingTimesOf picks the start and end from the time fields, CalendarEventUID builds the UID,
 * and Description collects the committee name and agenda lines. Every text value passes through
 * EscapeCalendarText, and each content line goes through FoldCalendarLine, which appends CR LF.
 * The functions work only on their arguments and share no state. DescribeCalendarExport stands
 * apart and only formats counts, dates and a file name.
 */
#include "uCalendarExport.h"
#include "uCalendarExportReport.h"

#include "uConsts.h"
#include "uSupport.h"

#include <QUrl>

#include <optional>

namespace {
// A time field as the local wall-clock time on ADay, when given.
std::optional<QDateTime> TimeOnDay(const QDate& ADay, TDateTime ATime) {
    // An empty field gives no instant. Only the time part of ATime is used; its date part is
    // replaced by ADay.
    if (ATime.IsEmpty())
        return std::nullopt;
    const QTime t = ATime.Time();
    // A time of exactly 00:00 is treated like an empty field, so midnight can never be a start or
    // an end.
    if (!t.isValid() || t == QTime(0, 0))
        return std::nullopt;
    // Rebuilding the QTime drops milliseconds. The wall-clock time is read as local time and
    // converted, so 18:30 on a day with local offset UTC+2 becomes 16:30 UTC.
    return QDateTime(ADay, QTime(t.hour(), t.minute(), t.second()), Qt::LocalTime).toUTC();
}

// Converts to UTC again, so a local QDateTime also gets the Z form; 16:30:00 UTC gives the time
// part "T163000Z".
QString UtcText(const QDateTime& AUtc) { return AUtc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")); }
QString DateText(const QDate& ADate) { return ADate.toString(QStringLiteral("yyyyMMdd")); }

// Builds the plain text that goes into DESCRIPTION, before escaping: the committee line, a blank
// line, the agenda heading, then one line per agenda item.
QString Description(const TCalendarMeeting& A) {
    QStringList lines;
    if (!A.Meeting.FCommitteeName.isEmpty())
        lines << QStringLiteral("Gremium: ") + A.Meeting.FCommitteeName;
    QStringList items;
    for (const TAgendaItem& item : A.PublicAgendaItems) {
        // The restriction is checked here as well, so a restricted item in PublicAgendaItems is
        // still left out.
        if (item.FRestricted != 0)
            continue; // never a non-public item, whatever the caller passed
        // A numbered item reads "TOP <numbering> <name>"; an item without numbering shows its name
        // alone.
        items << (item.FNumbering.isEmpty() ? item.FName
                                            : QStringLiteral("TOP %1 %2").arg(item.FNumbering, item.FName));
    }
    if (!items.isEmpty()) {
        // The blank separator line appears only when a committee line precedes the agenda.
        if (!lines.isEmpty())
            lines << QString();
        lines << QStringLiteral("Öffentliche Tagesordnung:") << items;
    }
    // With no committee and no public items this is empty, and the caller then writes no
    // DESCRIPTION.
    return lines.join(u'\n');
}
} // namespace

TMeetingTimes MeetingTimesOf(const TMeeting& AMeeting) {
    TMeetingTimes r;
    r.Day = AMeeting.FMeetingDate.Date();
    // Keeps the earlier (ALater: the later) of two instants.
    const auto keep = [](std::optional<QDateTime>& AKeep, const std::optional<QDateTime>& AValue, bool ALater) {
        // An empty AValue never replaces anything. The first value that is given is always kept,
        // and later values replace it only when strictly earlier (or, with ALater, strictly
        // later).
        if (AValue && (!AKeep || (ALater ? *AValue > *AKeep : *AValue < *AKeep)))
            AKeep = AValue;
    };
    std::optional<QDateTime> start;
    keep(start, TimeOnDay(r.Day, AMeeting.FPublicstarttime), false);
    keep(start, TimeOnDay(r.Day, AMeeting.FNonepublicstarttime), false);
    // The absolute start is used only when neither part has a start time.
    if (!start)
        start = TimeOnDay(r.Day, AMeeting.FAbsolutestarttime);
    // Without a start, any end time is ignored: Start and End stay invalid, and the event becomes
    // an all-day event on Day.
    if (!start)
        return r;
    r.Start = *start;
    std::optional<QDateTime> end;
    // Each end is compared with the chosen start. For a start of 22:00 local, an end of 01:00 lies
    // before it, so it is read again on the next day. An end equal to the start is dropped. Of the
    // two ends, the later one wins.
    for (const TDateTime field : {AMeeting.FPublicendtime, AMeeting.FNonepublicendtime}) {
        std::optional<QDateTime> e = TimeOnDay(r.Day, field);
        if (e && *e == r.Start)
            e.reset(); // no length given
        else if (e && *e < r.Start)
            e = TimeOnDay(r.Day.addDays(1), field); // past midnight
        keep(end, e, true);
    }
    if (end)
        r.End = *end;
    return r;
}

QString CalendarEventUID(const QString& AInstanceURL, const QString& AMeetingID) {
    QString address = AInstanceURL.trimmed();
    const QUrl url(address);
    // Text without a host (not a URL) is used as trimmed; only its trailing slashes are removed.
    if (url.isValid() && !url.host().isEmpty()) {
        address = url.host().toLower();
        if (url.port() != -1)
            address += u':' + QString::number(url.port());
        address += url.path();
    }
    while (address.endsWith(u'/'))
        address.chop(1);
    return QStringLiteral("sitzung-%1@%2").arg(AMeetingID, address);
}

QString EscapeCalendarText(const QString& AText) {
    QString out;
    out.reserve(AText.size() + 16);
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u';':
            out += QStringLiteral("\\;");
            break;
        case u',':
            out += QStringLiteral("\\,");
            break;
        case u'\r':
            // CR LF is consumed as one break and a lone CR counts as a break too, so "a\r\nb"
            // becomes "a\nb" with a literal backslash-n.
            if (i + 1 < AText.size() && AText[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("\\n");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        default:
            // Tab is kept. Every other character below 0x20, and DEL, becomes a blank.
            out += (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F ? QChar(u' ') : c;
        }
    }
    return out;
}

// Splitting is counted in UTF-8 octets, not characters. A 200-octet line becomes pieces of 75, 74
// and 51 octets; each continuation is prefixed by a blank, so every physical line holds at most 75
// octets before CR LF.
QByteArray FoldCalendarLine(const QString& ALine) {
    const QByteArray bytes = ALine.toUtf8();
    QByteArray out;
    // The reservation is only an estimate: about three added octets (CR, LF, blank) per 70 octets,
    // plus the final CR LF.
    out.reserve(bytes.size() + bytes.size() / 70 * 3 + 2);
    qsizetype pos = 0;
    qsizetype room = 75; // the first line; continuations lose one octet to the leading blank
    while (bytes.size() - pos > room) {
        qsizetype cut = pos + room;
        // Steps back over continuation bytes (10xxxxxx), so the cut lands before a lead byte. If a
        // two-byte character occupies octets 74 and 75, the first piece ends after octet 73 and
        // holds 74 octets.
        while (cut > pos && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut; // not inside a UTF-8 sequence
        out += bytes.mid(pos, cut - pos);
        out += "\r\n ";
        pos = cut;
        room = 74;
    }
    out += bytes.mid(pos);
    out += "\r\n";
    return out;
}

QByteArray BuildMeetingCalendar(const QString& AInstanceURL, const QString& ACalendarName,
                                const QList<TCalendarMeeting>& AMeetings, TDateTime ANow) {
    QByteArray out;
    // Every property goes through this lambda, so every line is folded and ends in CR LF.
    const auto line = [&out](const QString& AName, const QString& AValue) {
        out += FoldCalendarLine(AName + u':' + AValue);
    };
    line(QStringLiteral("BEGIN"), QStringLiteral("VCALENDAR"));
    line(QStringLiteral("VERSION"), QStringLiteral("2.0"));
    line(QStringLiteral("PRODID"), QStringLiteral("-//Ozk//Tavolind//DE"));
    line(QStringLiteral("CALSCALE"), QStringLiteral("GREGORIAN"));
    line(QStringLiteral("METHOD"), QStringLiteral("PUBLISH"));
    if (!ACalendarName.isEmpty())
        line(QStringLiteral("X-WR-CALNAME"), EscapeCalendarText(ACalendarName));
    // One DTSTAMP, the export time, is shared by every event of this file.
    const QString stamp = UtcText(ANow.ToQDateTime());
    for (const TCalendarMeeting& m : AMeetings) {
        const TMeetingTimes times = MeetingTimesOf(m.Meeting);
        line(QStringLiteral("BEGIN"), QStringLiteral("VEVENT"));
        // The UID is escaped as a TEXT value because the instance address may contain ',' or ';'.
        line(QStringLiteral("UID"), EscapeCalendarText(CalendarEventUID(AInstanceURL, m.Meeting.FID)));
        line(QStringLiteral("DTSTAMP"), stamp);
        // A timed event gets UTC instants, with DTEND only when an end is known. Without a start,
        // the event runs as whole dates from Day to the next day, since DTEND is exclusive.
        if (times.Start.isValid()) {
            line(QStringLiteral("DTSTART"), UtcText(times.Start));
            if (times.End.isValid())
                line(QStringLiteral("DTEND"), UtcText(times.End));
        } else {
            line(QStringLiteral("DTSTART;VALUE=DATE"), DateText(times.Day));
            line(QStringLiteral("DTEND;VALUE=DATE"), DateText(times.Day.addDays(1)));
        }
        if (!m.Meeting.FSnapdatetime.IsEmpty())
            line(QStringLiteral("LAST-MODIFIED"), UtcText(m.Meeting.FSnapdatetime.ToQDateTime()));
        // A meeting without a name is titled with its committee name.
        const QString summary = m.Meeting.FName.isEmpty() ? m.Meeting.FCommitteeName : m.Meeting.FName;
        line(QStringLiteral("SUMMARY"), EscapeCalendarText(summary));
        if (!m.Meeting.FLocationName.isEmpty())
            line(QStringLiteral("LOCATION"), EscapeCalendarText(m.Meeting.FLocationName));
        const QString description = Description(m);
        if (!description.isEmpty())
            line(QStringLiteral("DESCRIPTION"), EscapeCalendarText(description));
        line(QStringLiteral("END"), QStringLiteral("VEVENT"));
    }
    line(QStringLiteral("END"), QStringLiteral("VCALENDAR"));
    return out;
}

// The warning is set only when some meetings lacked a date; the summary always names the count,
// the date range and the file.
TCalendarExportReport DescribeCalendarExport(const TCalendarExportResult& AResult, TDateTime AFrom, TDateTime AUntil,
                                             const QString& AFileName) {
    TCalendarExportReport report;
    if (AResult.WithoutDate > 0)
        report.Warning = QStringLiteral("%1 Sitzung(en) ohne Datum nicht exportiert.").arg(AResult.WithoutDate);
    report.Summary = QStringLiteral("%1 Sitzung(en) vom %2 bis %3 in \"%4\" exportiert.")
                         .arg(AResult.Exported)
                         .arg(FormatDateText(AFrom), FormatDateText(AUntil), AFileName);
    return report;
}
