// The calendar export of the core: meetings written by TBaseSystem and read back by an independent
// iCalendar parser (Python's icalendar, check_calendar.py), plus the failures that must leave no file.
#include "uBaseSystem.h"
#include "uDatabase.h"
#include "uLoggedInCore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Password handed to the TLoggedInCore harness in SetUp; nothing else in this file reads it.
const QString Password = QStringLiteral("Kalender-Export-Kennwort-2026");

// Creates one QCoreApplication on first call and returns it on every later call. The static argc
// and argv must outlive the application object, because Qt keeps references to them. SetUp calls
// this first, so QProcess and the core run with an application object present.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test_core_calendarexport";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Local date-time with seconds fixed at zero; hour and minute default to midnight, so At(y, m, d)
// is a bare day.
TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0) {
    return TDateTime::EncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, 0);
}
// A time field as the server's old format keeps it: only the time of day counts.
TDateTime Time(int AHour, int AMinute) { return At(2000, 1, 1, AHour, AMinute); }

// Fixed client, committee and snapshot for every meeting. The tests expect the committee to become
// the "Gremium:" description line, and the snapshot, converted to UTC, to become the event's
// last-modified value.
TMeeting Meeting(const QString& AID, const QString& AName, TDateTime ADay) {
    TMeeting m;
    m.FID = AID;
    m.FName = AName;
    m.FClientID = QStringLiteral("1");
    m.FMeetingDate = ADay;
    m.FCommitteeName = QStringLiteral("Rat der Stadt");
    m.FSnapdatetime = At(2026, 8, 1, 10, 0);
    return m;
}

// ARestricted 0 is expected in the public agenda of the description; the items saved with 1 or 2
// are expected to be absent from the whole file.
TAgendaItem Item(const QString& AID, const QString& AMeetingID, const QString& ANumber, const QString& AName,
                 int ARestricted, int AOrder) {
    TAgendaItem i;
    i.FID = AID;
    i.FMeetingID = AMeetingID;
    i.FClientID = QStringLiteral("1");
    i.FNumbering = ANumber;
    i.FName = AName;
    i.FRestricted = ARestricted;
    i.FOrderinmeeting = AOrder;
    return i;
}

// What the independent reader must find for one event.
struct TExpectedEvent {
    // Source of the expected UID, summary, location and last-modified values.
    TMeeting Meeting;
    QString Start; // "…Z" instant or "date:YYYY-MM-DD"
    QString End;   // the same, or empty for none
    // One entry per description line as the reader decodes it; an empty QString is a blank line.
    QStringList DescriptionLines;
};

class CalendarExportTest : public ::testing::Test {
protected:
    // An instance is created and made active before exporting. Its base address is mixed case with
    // a scheme and a trailing slash, and the UIDs in ExpectReadBack expect it lower-cased and
    // stripped of both.
    void SetUp() override {
        App();
        ASSERT_TRUE(FDir.isValid());
        FHarness = std::make_unique<TLoggedInCore>(TLoggedInCoreOptions().Password(Password));
        FCore = &FHarness->Core();
        const TInstance inst = FCore->CreateNewInstance(QStringLiteral("Stadt, Rat; Kalender"),
                                                        QStringLiteral("https://RIS.Example.de/stadt/"),
                                                        QStringLiteral("u"), QStringLiteral("p"));
        FCore->SetActiveInstance(inst);
        FData = &FHarness->SideDB();
    }
    // The raw pointers are cleared before the harness that owns their targets is destroyed, so
    // none outlives it.
    void TearDown() override {
        FData = nullptr;
        FCore = nullptr;
        FHarness.reset();
    }

    // Runs the independent reader on AFile against the expected events; its report on failure.
    void ExpectReadBack(const QString& AFile, const QList<TExpectedEvent>& AEvents, const QStringList& AAbsent) {
        // The UID comes only from the meeting ID plus a fixed suffix, so two exports of the same
        // data yield the same UIDs.
        QJsonArray events;
        for (const TExpectedEvent& e : AEvents)
            events.append(
                QJsonObject{{"uid", QStringLiteral("sitzung-%1@ris.example.de/stadt").arg(e.Meeting.FID)},
                            {"start", e.Start},
                            {"end", e.End},
                            {"summary", e.Meeting.FName},
                            {"location", e.Meeting.FLocationName},
                            {"last_modified", e.Meeting.FSnapdatetime.ToQDateTime().toUTC().toString(Qt::ISODate)},
                            {"description_lines", QJsonArray::fromStringList(e.DescriptionLines)}});
        const QString expected = FDir.filePath(QStringLiteral("expected.json"));
        QFile f(expected);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            QJsonDocument(QJsonObject{{"events", events}, {"absent", QJsonArray::fromStringList(AAbsent)}}).toJson());
        f.close();
        QProcess python;
        // Merged channels, so readAll also returns the reader's error output for the failure
        // message.
        python.setProcessChannelMode(QProcess::MergedChannels);
        python.start(QStringLiteral(TAVOLIND_PYTHON3),
                     {QStringLiteral(TAVOLIND_SOURCE_DIR "/tests/core/check_calendar.py"), AFile, expected});
        // Sixty-second limit. The ASSERT leaves only this helper when the interpreter hangs or
        // cannot start, and the test is still marked failed.
        ASSERT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAll().toStdString();
    }

    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir FDir; // the exported files
    std::unique_ptr<TLoggedInCore> FHarness;
    TBaseSystem* FCore = nullptr;
    TDBData* FData = nullptr;
};

// Exports five dated meetings in range, one undated meeting and one out of range, then checks
// every event field with the independent reader.
TEST_F(CalendarExportTest, IndependentReaderFindsEveryEventWithItsInstantsAndTexts) {
    // Escaping and folding: every special character of TEXT values, a line break, emoji, and 10,000
    // characters with multi-octet sequences that the folding must not split.
    QString longName;
    // Each block is five UTF-16 units (the emoji takes two), so 2000 blocks reach exactly 10000.
    // The truncate therefore never cuts a surrogate pair, and the UTF-8 text mixes two-, three-
    // and four-octet sequences.
    while (longName.size() < 10000)
        longName += QStringLiteral("Ä€😀x");
    longName.truncate(10000);

    // Semicolon, comma, backslash and newline all need escaping in an iCalendar TEXT value; the
    // location adds a CR LF pair.
    TMeeting summer =
        Meeting(QStringLiteral("101"), QStringLiteral("Rat; Haushalt, 2027 \\ Teil\nZwei 🎉"), At(2026, 9, 15));
    summer.FLocationName = QStringLiteral("Rathaus, Saal 1; EG\r\nEingang \\ Nord");
    // With both parts set, the event runs from the earliest start to the latest end. Under summer
    // time (UTC+2), 17:00 becomes 15:00Z and 20:30 becomes 18:30Z; the date carried by Time() is
    // ignored.
    summer.FPublicPart = summer.FNonepublicPart = 1;
    summer.FPublicstarttime = Time(17, 0);
    summer.FPublicendtime = Time(19, 0);
    summer.FNonepublicstarttime = Time(19, 15);
    summer.FNonepublicendtime = Time(20, 30);
    // Across the autumn clock change (25 October 2026, 03:00 CEST -> 02:00 CET); times on the day itself.
    TMeeting night = Meeting(QStringLiteral("102"), QStringLiteral("Nachtsitzung"), At(2026, 10, 25));
    night.FPublicPart = 1;
    // 01:30 is still summer time, so it is 23:30Z on the previous day. 03:30 is already UTC+1, so
    // it is 02:30Z. The event lasts three hours, not two.
    night.FPublicstarttime = At(2026, 10, 25, 1, 30);
    night.FPublicendtime = At(2026, 10, 25, 3, 30);
    // Only an absolute start: 18:00 at UTC+1 is 17:00Z, with no end. Without a committee the
    // description is expected to be empty.
    TMeeting winter = Meeting(QStringLiteral("103"), longName, At(2026, 11, 10));
    winter.FAbsolutestarttime = Time(18, 0);
    winter.FCommitteeName.clear();
    // No times at all makes an all-day event: a date start and an exclusive end on the next day.
    TMeeting allDay = Meeting(QStringLiteral("104"), QStringLiteral("Ortsbegehung"), At(2026, 12, 1));
    TMeeting late =
        Meeting(QStringLiteral("105"), QStringLiteral("Haushaltsberatung bis nach Mitternacht"), At(2026, 12, 15));
    late.FPublicPart = 1;
    late.FPublicstarttime = Time(20, 0);
    late.FPublicendtime = Time(0, 45); // 00:45 is a time, but "00:00" would not be
    // Counted in WithoutDate and not written; its name is in the absent list.
    const TMeeting undated = Meeting(QStringLiteral("106"), QStringLiteral("Termin offen"), TDateTime());
    // Outside the range: neither exported nor counted.
    const TMeeting outside = Meeting(QStringLiteral("107"), QStringLiteral("Später"), At(2027, 5, 1));
    for (const TMeeting& m : {summer, night, winter, allDay, late, undated, outside})
        FData->SaveMeeting(m);
    // Items 1 and 2 are public and expected as "TOP <numbering> <name>" under the public agenda
    // heading. Item 3 (restricted 1) and item 4 (restricted 2, no numbering) must not appear, so
    // the night meeting's description holds only its committee line.
    FData->SaveAgendaItem(
        Item(QStringLiteral("1"), summer.FID, QStringLiteral("1"), QStringLiteral("Eröffnung"), 0, 1));
    FData->SaveAgendaItem(Item(QStringLiteral("2"), summer.FID, QStringLiteral("2.1"),
                               QStringLiteral("Bebauungsplan; Nord, Teil \\ A"), 0, 2));
    FData->SaveAgendaItem(Item(QStringLiteral("3"), summer.FID, QStringLiteral("3"),
                               QStringLiteral("Personalangelegenheit Geheimsache"), 1, 3));
    FData->SaveAgendaItem(
        Item(QStringLiteral("4"), night.FID, QString(), QStringLiteral("Vertrauliches Grundstück"), 2, 1));

    const QString file = FDir.filePath(QStringLiteral("sitzungen.ics"));
    // Exported counts meetings 101 to 105, and WithoutDate counts 106; 107 lies after the range
    // end and is in neither count.
    const TCalendarExportResult result = FCore->ExportMeetingCalendar(At(2026, 9, 1), At(2026, 12, 31), file);
    EXPECT_EQ(result.Exported, 5);
    EXPECT_EQ(result.WithoutDate, 1);

    // 00:45 on 15 December 2026 is before the 20:00 start: it is the next day's (CET, UTC+1).
    const QList<TExpectedEvent> expected = {
        {summer,
         QStringLiteral("2026-09-15T15:00:00Z"),
         QStringLiteral("2026-09-15T18:30:00Z"),
         {QStringLiteral("Gremium: Rat der Stadt"), QString(), QStringLiteral("Öffentliche Tagesordnung:"),
          QStringLiteral("TOP 1 Eröffnung"), QStringLiteral("TOP 2.1 Bebauungsplan; Nord, Teil \\ A")}},
        {night,
         QStringLiteral("2026-10-24T23:30:00Z"),
         QStringLiteral("2026-10-25T02:30:00Z"),
         {QStringLiteral("Gremium: Rat der Stadt")}},
        {winter, QStringLiteral("2026-11-10T17:00:00Z"), QString(), {}},
        {allDay,
         QStringLiteral("date:2026-12-01"),
         QStringLiteral("date:2026-12-02"),
         {QStringLiteral("Gremium: Rat der Stadt")}},
        {late,
         QStringLiteral("2026-12-15T19:00:00Z"),
         QStringLiteral("2026-12-15T23:45:00Z"),
         {QStringLiteral("Gremium: Rat der Stadt")}},
    };
    // Absent strings: text of both restricted items, and the names of the undated and out-of-range
    // meetings.
    ExpectReadBack(file, expected,
                   {QStringLiteral("Geheimsache"), QStringLiteral("Vertrauliches"), QStringLiteral("Termin offen"),
                    QStringLiteral("Später")});

    // A second export of the same data names the same events (the UIDs are stable).
    const QString again = FDir.filePath(QStringLiteral("nochmal.ics"));
    // Same data and range, checked against the same expectations, so equal UIDs show that they are
    // stable.
    FCore->ExportMeetingCalendar(At(2026, 9, 1), At(2026, 12, 31), again);
    ExpectReadBack(again, expected, {});
}

// Each case must throw, and afterwards the only calendar file in the folder is the untouched
// alt.ics.
TEST_F(CalendarExportTest, FailuresLeaveNoFileBehind) {
    // Gives the export a meeting inside the range, so it has something to write.
    FData->SaveMeeting(Meeting(QStringLiteral("1"), QStringLiteral("Rat"), At(2026, 9, 15)));
    // Pre-existing target for the range case. Its unchanged content shows that a bad range throws
    // before the file is opened for writing.
    const QString existing = FDir.filePath(QStringLiteral("alt.ics"));
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alter Inhalt");
    old.close();

    struct TCase {
        const char* What;
        QString File;
        TDateTime From, Until;
        bool Usage; // EBaseSystem (range) rather than EInOutError (file)
    };
    QList<TCase> cases = {
        {"missing folder", FDir.filePath(QStringLiteral("fehlt/sitzungen.ics")), At(2026, 1, 1), At(2026, 12, 31),
         false},
        {"a folder as target", FDir.path(), At(2026, 1, 1), At(2026, 12, 31), false},
        {"range ends before it begins", existing, At(2026, 12, 31), At(2026, 1, 1), true},
    };
    // The folder is left with only owner read and execute, so creating a file in it fails for any
    // user except root.
    if (geteuid() != 0) { // root writes anywhere
        const QString locked = FDir.filePath(QStringLiteral("gesperrt"));
        QDir().mkpath(locked);
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        cases.append({"folder without write access", locked + QStringLiteral("/sitzungen.ics"), At(2026, 1, 1),
                      At(2026, 12, 31), false});
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Reaching ADD_FAILURE means no exception was thrown. File errors are caught first and
        // must start with the calendar-file message prefix. Range errors must arrive as
        // EBaseSystem with Usage set.
        try {
            FCore->ExportMeetingCalendar(c.From, c.Until, c.File);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_FALSE(c.Usage);
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Die Kalenderdatei"))) << e.Message().toStdString();
        } catch (const EBaseSystem& e) {
            EXPECT_TRUE(c.Usage) << e.Message().toStdString();
        }
    }
    // Nothing half-written anywhere, and the existing file is untouched.
    EXPECT_EQ(QDir(FDir.path()).entryList({QStringLiteral("*.ics*")}, QDir::Files),
              QStringList{QStringLiteral("alt.ics")});
    // Reopens the same QFile read-only to confirm the original bytes remain.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("alter Inhalt"));
}

} // namespace
