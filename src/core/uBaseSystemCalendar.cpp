// The calendar export of the active instance's meetings.
#include "uBaseSystem.h"

#include "uDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

// Exports the meetings whose dates fall in the closed day range from ADateFrom to ADateUntil, each
// with its visible agenda items, sorted by date, as one calendar file, and returns how many were
// written and how many had no date.
TCalendarExportResult TBaseSystem::ExportMeetingCalendar(TDateTime ADateFrom, TDateTime ADateUntil,
                                                         const QString& AFileName) {
    // Times are dropped, so both bounds count as whole days: a meeting at 18:00 on the until day
    // is still inside the range.
    const QDate from = ADateFrom.Date();
    const QDate until = ADateUntil.Date();
    // Equal days are allowed, which gives a one-day range.
    if (until < from)
        throw EBaseSystem(
            QStringLiteral("Der Zeitraum endet vor seinem Beginn (%1 bis %2).")
                .arg(from.toString(QStringLiteral("dd.MM.yyyy")), until.toString(QStringLiteral("dd.MM.yyyy"))));
    TCalendarExportResult result;
    QList<TCalendarMeeting> meetings;
    // With access denied, the list stays empty, an empty calendar is still written and Exported
    // ends at 0.
    if (!AccessDenied()) {
        TMeetingList all;
        ActiveDB().GetMeetingList(all, ClientFilter());
        for (const TMeeting& m : std::as_const(all)) {
            const QDate day = m.FMeetingDate.Date();
            // Undated meetings are counted whatever the range is, because they cannot be placed in
            // it.
            if (m.FMeetingDate.IsEmpty() || !day.isValid()) {
                ++result.WithoutDate;
                continue;
            }
            if (day < from || day > until)
                continue;
            TCalendarMeeting entry{m, {}};
            // true selects only the visible agenda items.
            ActiveDB().GetAgendaItemListByMeetingIDAndVisibility(entry.PublicAgendaItems, m.FID, true);
            meetings.append(entry);
        }
    }
    // stable_sort keeps the database order of meetings that share the same date and time.
    std::stable_sort(meetings.begin(), meetings.end(), [](const TCalendarMeeting& A, const TCalendarMeeting& B) {
        return A.Meeting.FMeetingDate < B.Meeting.FMeetingDate;
    });
    const QByteArray text = BuildMeetingCalendar(FActiveInstance.FRISURL, FActiveInstance.FName, meetings, FNow());

    const auto fail = [&AFileName](const QString& AReason) {
        return EInOutError(
            QStringLiteral("Die Kalenderdatei \"%1\" konnte nicht geschrieben werden: %2").arg(AFileName, AReason));
    };
    const QFileInfo target(AFileName);
    if (!target.absoluteDir().exists())
        throw fail(QStringLiteral("Der Ordner \"%1\" existiert nicht.").arg(target.absolutePath()));
    if (target.isDir())
        throw fail(QStringLiteral("Das ist ein Ordner."));
    QSaveFile file(AFileName);
    file.setDirectWriteFallback(false); // never a half-written file under the final name
    // If the folder is not writable, a plain permission message is shown in place of the system
    // error text.
    if (!file.open(QIODevice::WriteOnly))
        throw fail(QFileInfo(target.absolutePath()).isWritable()
                       ? file.errorString()
                       : QStringLiteral("Keine Schreibberechtigung im Ordner."));
    // Without commit, QSaveFile drops its temporary file, so an existing file under AFileName
    // keeps its old content.
    if (file.write(text) != text.size() || !file.commit())
        throw fail(file.errorString());
    // Set only after a successful commit, so a failed write never reports a count.
    result.Exported = int(meetings.size());
    return result;
}
