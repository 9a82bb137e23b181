/*
 * Turns today's date and the window of current days into six date bounds, then asks a query
 * supplied by the caller for each group's meetings in turn. The full list asks for three ranges
 * (current, future, past) and keeps each one that is not empty. The start view stops at the first
 * range that yields meetings and caps the fallback ranges at five.
 */
#include "uMeetingListGroups.h"

namespace {

// The last millisecond of the day.
TDateTime EndOfDay(TDateTime ADay) { return ADay.DateOf().AddDays(1).AddSeconds(-0.001); }

// A group of the first ALimit meetings (all when ALimit is 0); nothing for an empty list.
void AddGroup(QList<TMeetingGroup>& AGroups, const QString& ATitle, TMeetingList AMeetings, int ALimit = 0) {
    if (AMeetings.isEmpty())
        return;
    // A limit of 5 on 8 meetings keeps the first 5, so the query's sort order decides which
    // meetings remain.
    if (ALimit > 0 && ALimit < AMeetings.size())
        AMeetings.resize(ALimit);
    AGroups.append(TMeetingGroup{ATitle, std::move(AMeetings)});
}

} // namespace

TMeetingDateBounds TMeetingDateBounds::Of(TDateTime AToday, int ADaysPast, int ADaysFuture) {
    const TDateTime t = AToday.DateOf();
    TMeetingDateBounds b;
    // Example: today with ADaysPast 2 and ADaysFuture 3 gives current meetings from today-2 at
    // midnight to the end of today+3, future ones from today+4, and past ones up to the end of
    // today-3. Adjacent ranges neither overlap nor leave a gap, and the outer bounds lie 1000
    // months away.
    b.FarPast = t.IncMonth(-1000);
    b.CurrentFrom = t.AddDays(-ADaysPast);
    b.CurrentUntil = EndOfDay(t.AddDays(ADaysFuture));
    b.FutureFrom = t.AddDays(ADaysFuture + 1);
    b.PastUntil = EndOfDay(t.AddDays(-ADaysPast - 1));
    b.FarFuture = EndOfDay(t.IncMonth(1000));
    return b;
}

QString MeetingFilterSuffix(bool AFilterEnabled) {
    return AFilterEnabled ? QStringLiteral(" [Filter gesetzt]") : QString();
}

QList<TMeetingGroup> BuildMeetingGroups(bool AStartView, const TMeetingDateBounds& ABounds, const QString& ASuffix,
                                        const TMeetingRangeQuery& AQuery) {
    QList<TMeetingGroup> groups;
    const QString current = QStringLiteral("Aktuelle Sitzungen") + ASuffix;
    const QString future = QStringLiteral("Zukünftige Sitzungen") + ASuffix;
    if (!AStartView) {
        AddGroup(groups, current, AQuery(ABounds.CurrentFrom, ABounds.CurrentUntil, false));
        AddGroup(groups, future, AQuery(ABounds.FutureFrom, ABounds.FarFuture, false));
        AddGroup(groups, QStringLiteral("Vergangene Sitzungen, neuere zuerst") + ASuffix,
                 AQuery(ABounds.FarPast, ABounds.PastUntil, true));
        return groups;
    }
    // The start page shows the first of: the current meetings, the five newest past ones, the five
    // nearest future ones.
    AddGroup(groups, current, AQuery(ABounds.CurrentFrom, ABounds.CurrentUntil, false));
    if (groups.isEmpty())
        AddGroup(groups, QStringLiteral("Letzte Sitzungen, neuere zuerst") + ASuffix,
                 AQuery(ABounds.FarPast, ABounds.CurrentUntil, true), 5);
    if (groups.isEmpty())
        AddGroup(groups, future, AQuery(ABounds.CurrentUntil, ABounds.FarFuture, false), 5);
    return groups;
}

QString EmptyMeetingListHeader(bool AStartView, const QString& ASuffix) {
    return (AStartView ? QStringLiteral("Keine aktuellen Sitzungen") : QStringLiteral("Keine Sitzungen")) + ASuffix;
}
