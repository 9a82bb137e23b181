/*
 * Builds the caption/value rows that list one meeting's details, in a fixed order: committee,
 * state, date, the existing parts with their times, place, the free texts whose content is not
 * blank, then the two timestamps and the sync state. PublicPartFirst decides which part row comes
 * first, PartTimeText and the local UhrText helper format the times, and Rows assembles everything
 * from the TMeeting record alone.
 */
#include "uMeetingDetails.h"

#include "uSupport.h"

#include <array>

namespace MeetingDetails {

namespace {

// Only non-empty text gets the " Uhr" suffix, so a missing time stays blank instead of showing a
// bare unit; the part times and both timestamps go through here.
QString UhrText(const QString& AText) { return AText.isEmpty() ? QString() : AText + QStringLiteral(" Uhr"); }

} // namespace

// A zero FPublicPart means there is no public part, so it never comes first. Example: public at
// 10:00 and non-public at 09:00 gives false; no non-public part gives true whatever the times;
// equal starts give false because the comparison is strict.
bool PublicPartFirst(const TMeeting& AMeeting) {
    if (AMeeting.FPublicPart == 0)
        return false;
    return AMeeting.FNonepublicPart == 0 || AMeeting.FNonepublicstarttime > AMeeting.FPublicstarttime;
}

QString PartTimeText(TDateTime AStart, TDateTime AEnd) {
    const QString start = FormatTimeText(false, AStart);
    // A missing start leaves the value empty rather than " Uhr".
    if (start.isEmpty())
        return QString();
    // An end at exactly midnight counts as no end: start 10:00 with end 00:00 gives "10:00 Uhr",
    // with end 12:30 gives "10:00 bis 12:30 Uhr".
    if (AEnd.IsEmpty() || AEnd.Time() == QTime(0, 0))
        return UhrText(start);
    return QStringLiteral("%1 bis %2 Uhr").arg(start, FormatTimeText(false, AEnd));
}

QList<TMeetingDetailRow> Rows(const TMeeting& AMeeting) {
    QList<TMeetingDetailRow> rows;
    rows.append({QStringLiteral("Gremium"), AMeeting.FCommitteeName});
    rows.append({QStringLiteral("Status"), AMeeting.MeetingStateAsText()});
    rows.append({QStringLiteral("Datum"), FormatDateText(AMeeting.FMeetingDate)});

    const TMeetingDetailRow publicPart{QStringLiteral("Öffentlicher Teil"),
                                       PartTimeText(AMeeting.FPublicstarttime, AMeeting.FPublicendtime)};
    const TMeetingDetailRow nonPublicPart{QStringLiteral("Nichtöffentlicher Teil"),
                                          PartTimeText(AMeeting.FNonepublicstarttime, AMeeting.FNonepublicendtime)};
    // Only parts whose flag is non-zero get a row, so a meeting with neither part shows no part
    // row at all.
    if (PublicPartFirst(AMeeting)) {
        rows.append(publicPart);
        if (AMeeting.FNonepublicPart != 0)
            rows.append(nonPublicPart);
    } else {
        if (AMeeting.FNonepublicPart != 0)
            rows.append(nonPublicPart);
        if (AMeeting.FPublicPart != 0)
            rows.append(publicPart);
    }
    rows.append({QStringLiteral("Sitzungsort"), AMeeting.FLocationName});

    // The array's size is TMeeting::FreetextCount, and the loop dereferences both pointers of
    // every entry, so each entry must name a caption/content pair of AMeeting; the pointers are
    // used only inside this call.
    const std::array<std::pair<const QString*, const QString*>, TMeeting::FreetextCount> freeTexts{{
        {&AMeeting.FFreetext1Caption, &AMeeting.FFreetext1Content},
        {&AMeeting.FFreetext2Caption, &AMeeting.FFreetext2Content},
        {&AMeeting.FFreetext3Caption, &AMeeting.FFreetext3Content},
        {&AMeeting.FFreetext4Caption, &AMeeting.FFreetext4Content},
        {&AMeeting.FFreetext5Caption, &AMeeting.FFreetext5Content},
        {&AMeeting.FFreetext6Caption, &AMeeting.FFreetext6Content},
        {&AMeeting.FFreetext7Caption, &AMeeting.FFreetext7Content},
        {&AMeeting.FFreetext8Caption, &AMeeting.FFreetext8Content},
        {&AMeeting.FFreetext9Caption, &AMeeting.FFreetext9Content},
        {&AMeeting.FFreetext10Caption, &AMeeting.FFreetext10Content},
        {&AMeeting.FFreetext11Caption, &AMeeting.FFreetext11Content},
        {&AMeeting.FFreetext12Caption, &AMeeting.FFreetext12Content},
        {&AMeeting.FFreetext13Caption, &AMeeting.FFreetext13Content},
        {&AMeeting.FFreetext14Caption, &AMeeting.FFreetext14Content},
        {&AMeeting.FFreetext15Caption, &AMeeting.FFreetext15Content},
    }};
    // Content of only whitespace is skipped, but the caption is shown even when empty, and the
    // kept content is shown untrimmed; these rows are the only highlighted ones.
    for (const auto& [caption, content] : freeTexts)
        if (!content->trimmed().isEmpty())
            rows.append({*caption, *content, true});

    // Both timestamps pass through UhrText, so an empty formatted value stays empty instead of
    // reading " Uhr".
    rows.append(
        {QStringLiteral("Letzte Aktualisierung im Web"), UhrText(FormatDateTimeText(true, AMeeting.FSnapdatetime))});
    rows.append({QStringLiteral("Letzte Synchronisierung"), UhrText(FormatDateTimeText(true, AMeeting.FLastSync))});
    rows.append({QStringLiteral("Synchronisierungsstatus"), AMeeting.MeetingSyncStateAsText()});
    return rows;
}

} // namespace MeetingDetails
