/*
 * Carries out one tavolind-cli command against the application core. RunCliCommand handles init
 * and reset without logging in, and rejects unknown commands before asking for a password. It then
 * logs in, dispatches to one Cmd function, stops any background threads still running and logs
 * out. Results are appended to the caller's AOut buffer, while warnings and errors go through
 * PrintStatusLine. Work the core runs in threads (sync, word index, header generation) is awaited
 * by turning the event loop in WaitUntil until the core reports it finished.
 */
#include "uCliCommands.h"

#include "uBaseSystem.h"
#include "uCalendarExportReport.h"
#include "uCliJson.h"
#include "uCliPassword.h"
#include "uCliStatus.h"
#include "uSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <cstdio>

void PrintStatusLine(const QString& AMessage, TStatusType AStatusType) { CliStatus().Print(AMessage, AStatusType); }

namespace {

// Runs the event loop until ADone holds (thread completions are delivered there). The loop sleeps until an
// event arrives (the overload with a time limit never sleeps and would keep a core busy beside the
// synchronisation); the timer wakes it now and then in case ADone turns without an event.
void WaitUntil(const std::function<bool()>& ADone) {
    // The timer only produces an event every 50 ms, so WaitForMoreEvents returns and ADone is
    // checked again. It stops when it goes out of scope on return.
    QTimer wake;
    wake.start(50);
    while (!ADone()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Delivers events posted during this pass, such as thread completions, before ADone is
        // tested again.
        QCoreApplication::sendPostedEvents();
    }
}

void WaitForBackgroundWork(TBaseSystem& ACore) {
    WaitUntil([&] { return !ACore.SyncThreadRunning() && !ACore.WordThreadRunning(); });
}

// Text that ObjectTypeFromText does not know is a usage error (exit code 2), not a runtime
// failure.
TObjectType ParseType(const QString& AText) {
    TObjectType type;
    if (!ObjectTypeFromText(AText, type))
        throw ECliUsage(QStringLiteral("unknown object type: %1").arg(AText));
    return type;
}

template <typename TList> QJsonArray ToJsonArray(const TList& AList) {
    QJsonArray a;
    for (const auto& r : AList)
        a.append(ToJson(r));
    return a;
}

// Plain output: one line per object, "id<TAB>name".
template <typename TList> QByteArray ToLines(const TList& AList) {
    QByteArray out;
    // The name column comes from the object's JSON form, so a type whose ToJson has no "name" key
    // gets an empty name. For example, id "A1" named "Rat" becomes "A1\tRat\n".
    for (const auto& r : AList)
        out += (r.FID + u'\t' + QJsonValue(ToJson(r).value(QStringLiteral("name"))).toString() + u'\n').toUtf8();
    return out;
}

template <typename TList> void Print(const TList& AList, bool AJson, QByteArray& AOut) {
    AOut += AJson ? QJsonDocument(ToJsonArray(AList)).toJson(QJsonDocument::Indented) : ToLines(AList);
}

// Rows of cells as left-aligned columns separated by two blanks; the last column is not padded.
QByteArray AlignedColumns(const QList<QStringList>& ARows) {
    // widths grows to the longest row, so rows may have different lengths. Each entry is the
    // widest cell seen in that column.
    QList<qsizetype> widths;
    for (const QStringList& row : ARows)
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (widths.size() <= c)
                widths.append(0);
            widths[c] = std::max(widths[c], row[c].size());
        }
    QByteArray out;
    for (const QStringList& row : ARows) {
        QString line;
        for (qsizetype c = 0; c < row.size(); ++c)
            line += c + 1 < row.size() ? row[c].leftJustified(widths[c] + 2) : row[c];
        // trimmed drops trailing blanks left when a row's last cell is empty, and also any leading
        // blanks of the first cell.
        out += line.trimmed().toUtf8() + '\n';
    }
    return out;
}

// What a reader looks for in the meeting list: when, which committee, what, and its state.
QByteArray MeetingTable(const TMeetingList& AList) {
    QList<QStringList> rows{{QStringLiteral("Datum"), QStringLiteral("Zeit"), QStringLiteral("Gremium"),
                             QStringLiteral("Sitzung"), QStringLiteral("Status"), QStringLiteral("ID")}};
    for (const TMeeting& m : AList) {
        const TMeetingTimes times = MeetingTimesOf(m);
        QString time;
        // The time stays empty without a valid start, and an end is shown only after a start. A
        // meeting from 18:00 to 20:30 local time gives "18:00-20:30".
        if (times.Start.isValid()) {
            time = times.Start.toLocalTime().toString(QStringLiteral("HH:mm"));
            if (times.End.isValid())
                time += u'-' + times.End.toLocalTime().toString(QStringLiteral("HH:mm"));
        }
        // One line per meeting, whatever the server put into the texts.
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        // Collapses every run of whitespace, line breaks included, into one blank, so a multi-line
        // name cannot break the table layout.
        const auto flat = [](QString AText) { return AText.replace(blanks, QStringLiteral(" ")); };
        rows.append({m.FMeetingDate.IsEmpty() ? QStringLiteral("-") : FormatDateText(m.FMeetingDate), time,
                     flat(m.FCommitteeName), flat(m.FName), MeetingStateCaption(m.FMeetingstate), m.FID});
    }
    // An empty list prints nothing at all, not even the header row.
    return AList.isEmpty() ? QByteArray() : AlignedColumns(rows);
}

void Login(TBaseSystem& ACore, const TCliArgs& AArgs) {
    // This local copy of the password is overwritten with zeros right after login.
    QString password = ReadAppPassword(AArgs.PasswordStdin);
    ACore.Login(password);
    password.fill(u'\0');
    // Without --instance, the core keeps whichever instance it has as active.
    if (!AArgs.InstanceID.isEmpty())
        ACore.SetActiveInstance(ACore.GetInstanceById(AArgs.InstanceID));
}

// A new app password must pass the strength rule; --allow-weak-password takes a weak one with a warning.
void RequireStrongEnough(TBaseSystem& ACore, const QString& APassword, bool AAllowWeak) {
    QString msg;
    // The same password is passed twice because the command line has no separate confirmation. msg
    // receives the reason when the check fails.
    if (ACore.CheckNewPassword(APassword, APassword, msg))
        return;
    // Without the flag, a weak password stops the command with the core's message. With the flag,
    // the command continues after a warning.
    if (!AAllowWeak)
        throw Exception(msg.trimmed());
    PrintStatusLine(msg + QStringLiteral(" Das Kennwort wird trotzdem verwendet (--allow-weak-password)."),
                    TStatusType::stWarning);
}

// Waits for the header generation of a set-up or reset (it ends in asDatabaseCreatedOrReset).
void GenerateHeader(TBaseSystem& ACore, const QString& APassword, bool AReset, bool AAllowWeak) {
    RequireStrongEnough(ACore, APassword, AAllowWeak);
    // StartGeneratePassword only starts the work. The wait below has no time limit and returns
    // once the app state reaches asDatabaseCreatedOrReset.
    ACore.StartGeneratePassword(APassword, AReset);
    WaitUntil([&] { return ACore.AppState() == TAppState::asDatabaseCreatedOrReset; });
}

int CmdInstance(TBaseSystem& ACore, const TCliArgs& AArgs, QByteArray& AOut) {
    // The --oparl form of add is tested first, so add with --oparl never reads --url or --user.
    const QString sub = AArgs.Word(1, "instance list|add|set|delete");
    if (sub == QStringLiteral("list")) {
        TInstanceList list;
        ACore.GetInstanceList(list);
        if (AArgs.Json) {
            AOut += QJsonDocument(ToJsonArray(list)).toJson(QJsonDocument::Indented);
        } else {
            for (const TInstance& i : std::as_const(list))
                AOut += QStringLiteral("%1\t%2\t%3\t%4\n")
                            .arg(i.FID, i.FName, i.FRISURL, i.FSyncEnabled ? QStringLiteral("1") : QStringLiteral("0"))
                            .toUtf8();
        }
    } else if (sub == QStringLiteral("add") && AArgs.HasOption(QStringLiteral("--oparl"))) {
        if (!AArgs.HasOption(QStringLiteral("--name")))
            throw ECliUsage(QStringLiteral("instance add --oparl needs --name"));
        const QString url = AArgs.Option(QStringLiteral("--oparl"));
        // The body URL resolved from the OParl address (and --body when given) is passed to the
        // new instance.
        const TOParlBody body = ACore.ResolveOParlBody(url, AArgs.Option(QStringLiteral("--body")));
        const TInstance inst = ACore.CreateNewOParlInstance(AArgs.Option(QStringLiteral("--name")), url, body.Url);
        ACore.SetActiveInstance(inst);
        AOut += (inst.FID + u'\n').toUtf8();
    } else if (sub == QStringLiteral("add")) {
        if (!AArgs.HasOption(QStringLiteral("--name")) || !AArgs.HasOption(QStringLiteral("--url")) ||
            !AArgs.HasOption(QStringLiteral("--user")))
            throw ECliUsage(QStringLiteral("instance add needs --name, --url and --user"));
        // The server password is read only from TAVOLIND_SERVER_PASSWORD, never from the
        // arguments.
        const TInstance inst = ACore.CreateNewInstance(
            AArgs.Option(QStringLiteral("--name")), AArgs.Option(QStringLiteral("--url")),
            AArgs.Option(QStringLiteral("--user")), ReadSecretFromEnvironment("TAVOLIND_SERVER_PASSWORD"));
        // The following commands work on it without --instance, as after adding it in the desktop program.
        ACore.SetActiveInstance(inst);
        AOut += (inst.FID + u'\n').toUtf8();
    } else if (sub == QStringLiteral("set")) {
        TInstance inst = ACore.GetInstanceById(AArgs.Word(2, "ID"));
        // --oparl is applied before the other options, so a --url given at the same time overrides
        // the FRISURL set here.
        if (AArgs.HasOption(QStringLiteral("--oparl"))) {
            inst.FRISURL = AArgs.Option(QStringLiteral("--oparl"));
            const TOParlBody body = ACore.ResolveOParlBody(inst.FRISURL, AArgs.Option(QStringLiteral("--body")));
            ACore.SetInstanceKind(inst, TInstanceKind::ikOParl, body.Url);
        }
        if (AArgs.HasOption(QStringLiteral("--name")))
            inst.FName = AArgs.Option(QStringLiteral("--name"));
        if (AArgs.HasOption(QStringLiteral("--url")))
            inst.FRISURL = AArgs.Option(QStringLiteral("--url"));
        if (AArgs.HasOption(QStringLiteral("--user")))
            inst.FRISUsername = AArgs.Option(QStringLiteral("--user"));
        if (AArgs.HasOption(QStringLiteral("--sync-enabled"))) {
            const QString v = AArgs.Option(QStringLiteral("--sync-enabled"));
            // Only the exact texts "0" and "1" are accepted. Values such as "true" are a usage
            // error.
            if (v != QStringLiteral("0") && v != QStringLiteral("1"))
                throw ECliUsage(QStringLiteral("--sync-enabled takes 0 or 1"));
            inst.FSyncEnabled = v == QStringLiteral("1");
        }
        // An unset or empty variable leaves the stored server password as it is.
        if (!qgetenv("TAVOLIND_SERVER_PASSWORD").isEmpty())
            inst.FRISPassword = ReadSecretFromEnvironment("TAVOLIND_SERVER_PASSWORD");
        ACore.SaveInstance(inst);
    } else if (sub == QStringLiteral("delete")) {
        ACore.DeleteInstanceExceptLastOne(ACore.GetInstanceById(AArgs.Word(2, "ID")));
    } else {
        throw ECliUsage(QStringLiteral("unknown instance command: %1").arg(sub));
    }
    return 0;
}

QString InstanceText(const TInstance& AInst) { return QStringLiteral("%1 (%2)").arg(AInst.FID, AInst.FName); }

// Without --instance: every instance with an address that takes part in synchronisation; one that was never
// set up (no address) is skipped with a warning. Exit 1 when a run failed or nothing could run at all.
int CmdSync(TBaseSystem& ACore, const TCliArgs& AArgs) {
    TInstanceList targets;
    if (!AArgs.InstanceID.isEmpty()) {
        targets.append(ACore.GetInstanceById(AArgs.InstanceID));
    } else {
        TInstanceList all;
        ACore.GetInstanceList(all);
        for (const TInstance& inst : std::as_const(all)) {
            if (inst.FRISURL.trimmed().isEmpty())
                PrintStatusLine(
                    QStringLiteral("Instanz %1 ist nicht eingerichtet (keine RIS-URL) und wird übersprungen.")
                        .arg(InstanceText(inst)),
                    TStatusType::stWarning);
            else if (!inst.FSyncEnabled)
                PrintStatusLine(
                    QStringLiteral("Instanz %1 nimmt nicht an der Synchronisierung teil und wird übersprungen.")
                        .arg(InstanceText(inst)),
                    TStatusType::stInfo);
            else
                targets.append(inst);
        }
        // Throwing instead of returning 1 lets main print the message as an error and exit with 1.
        if (targets.isEmpty())
            throw Exception(
                QStringLiteral("Es gibt keine Instanz, die synchronisiert werden kann. Legen Sie zuerst eine "
                               "an: tavolind-cli instance add --name NAME --url URL --user BENUTZER"));
    }
    // All runs are requested first and awaited together. The results are read only after
    // WaitForBackgroundWork, because the runs go on in the core's threads.
    for (const TInstance& inst : std::as_const(targets))
        ACore.SynchronizeInstanceByID(inst.FID);
    WaitForBackgroundWork(ACore);
    CliStatus().Finish();
    int rc = 0;
    // A failed sync is reported in preference to a failed index for the same instance. Instances
    // with neither failure reach continue. Any reported failure sets rc to 1, but the loop still
    // reports the remaining instances.
    for (const TInstance& inst : std::as_const(targets)) {
        if (ACore.LastSyncFailed(inst.FID))
            PrintStatusLine(
                QStringLiteral("Synchronisierung der Instanz %1 ist fehlgeschlagen.").arg(InstanceText(inst)),
                TStatusType::stError);
        else if (ACore.LastWordRunFailed(inst.FID))
            PrintStatusLine(
                QStringLiteral("Der Suchindex der Instanz %1 konnte nicht erstellt werden.").arg(InstanceText(inst)),
                TStatusType::stError);
        else
            continue;
        rc = 1;
    }
    return rc;
}

int CmdIndex(TBaseSystem& ACore) {
    // Every instance is checked after the index run, not just the active one. The first failed
    // word run makes the exit code 1.
    ACore.StartWordThreads();
    WaitForBackgroundWork(ACore);
    TInstanceList list;
    ACore.GetInstanceList(list);
    for (const TInstance& inst : std::as_const(list))
        if (ACore.LastWordRunFailed(inst.FID))
            return 1;
    return 0;
}

int CmdList(TBaseSystem& ACore, const TCliArgs& AArgs, QByteArray& AOut) {
    const QString what = AArgs.Word(1, "list type");
    const bool json = AArgs.Json;
    if (what == QStringLiteral("meetings")) {
        TMeetingList l;
        // The fixed range from 1900 to 2100 with default filter settings stands for the whole
        // meeting list, independent of the saved date filter.
        ACore.GetMeetingListByDateRange(l, TDateTime::EncodeDate(1900, 1, 1), TDateTime::EncodeDate(2100, 12, 31),
                                        TFilterSettings(), false);
        // Only plain output uses the table; --json prints the same array form as the other lists.
        if (json)
            Print(l, json, AOut);
        else
            AOut += MeetingTable(l);
    } else if (what == QStringLiteral("agendaitems")) {
        const QString meeting = AArgs.Word(2, "MEETINGID");
        TAgendaItemList l, hidden;
        // Visible and hidden agenda items are joined into one list, visible ones first.
        ACore.GetAgendaItemListByMeetingIdAndVisibility(l, meeting, true);
        ACore.GetAgendaItemListByMeetingIdAndVisibility(hidden, meeting, false);
        l += hidden;
        Print(l, json, AOut);
    } else if (what == QStringLiteral("webdocuments")) {
        TWebDocumentList l;
        ACore.GetWebDocumentList(l);
        Print(l, json, AOut);
    } else if (what == QStringLiteral("webfolders")) {
        TWebFolderList l;
        ACore.GetWebFolderList(l);
        Print(l, json, AOut);
    } else if (what == QStringLiteral("notes")) {
        TNoteList l;
        ACore.GetNoteList(l);
        Print(l, json, AOut);
    } else if (what == QStringLiteral("unread")) {
        TUnreadItemList l;
        ACore.GetUnreadItemList(l, true);
        Print(l, json, AOut);
    } else if (what == QStringLiteral("userdocuments")) {
        TUserDocumentList l;
        ACore.GetUserDocumentList(l);
        Print(l, json, AOut);
    } else if (what == QStringLiteral("userfolders")) {
        TUserFolderList l;
        ACore.GetUserFolderList(l);
        Print(l, json, AOut);
    } else if (what == QStringLiteral("committees")) {
        TCommitteeList l;
        ACore.GetCommitteeList(l, false);
        Print(l, json, AOut);
    } else if (what == QStringLiteral("parties")) {
        TPartyList l;
        ACore.GetPartyList(l, false);
        Print(l, json, AOut);
    } else if (what == QStringLiteral("functions")) {
        TFunctionList l;
        ACore.GetFunctionList(l, false);
        Print(l, json, AOut);
    } else if (what == QStringLiteral("persons")) {
        TPersonList l;
        ACore.GetPersonList(l);
        Print(l, json, AOut);
    } else {
        throw ECliUsage(QStringLiteral("unknown list: %1").arg(what));
    }
    return 0;
}

// The stored file of an object: its newest annotated version, else its own content.
QString InternalFileOf(TBaseSystem& ACore, TObjectType AType, const QString& AID, QString& AExt) {
    // The extension defaults to .pdf, which is what annotated versions and agenda items use.
    // Document types overwrite it with their own extension.
    AExt = QStringLiteral(".pdf");
    // A missing PDF version is not an error: the two not-found exceptions fall through to the
    // object's own file.
    try {
        const TPDFVersion v = ACore.GetLastPDFVersion(AID, AType);
        if (!v.FInternalFilename.isEmpty())
            return v.FInternalFilename;
    } catch (const EObject_NotFound_Error&) {
    } catch (const EObject_NotFoundByID_Error&) {
    }
    switch (AType) {
    case TObjectType::otAgendaItem:
        return ACore.GetAgendaItemById(AID).FInternalFilename;
    case TObjectType::otMeetingDocument: {
        const TMeetingDocument d = ACore.GetMeetingDocumentById(AID);
        AExt = d.FFileext;
        return d.FInternalFilename;
    }
    case TObjectType::otAgendaItemDocument: {
        const TAgendaItemDocument d = ACore.GetAgendaItemDocumentById(AID);
        AExt = d.FFileext;
        return d.FInternalFilename;
    }
    case TObjectType::otWebDocument: {
        const TWebDocument d = ACore.GetWebDocumentById(AID);
        AExt = d.FFileext;
        return d.FInternalFilename;
    }
    case TObjectType::otUserDocument: {
        const TUserDocument d = ACore.GetUserDocumentById(AID);
        AExt = d.FFileext;
        return d.FInternalFilename;
    }
    // Any other object type has no stored file, and the command fails with exit code 1.
    default:
        throw Exception(QStringLiteral("Objekttyp %1 hat keine Datei.").arg(ObjectTypeCaption(AType)));
    }
}

int CmdExport(TBaseSystem& ACore, const TCliArgs& AArgs) {
    const TObjectType type = ParseType(AArgs.Word(1, "TYPE"));
    const QString id = AArgs.Word(2, "ID");
    const QString outFile = AArgs.Word(3, "OUTFILE");
    QString ext;
    const QString internal = InternalFileOf(ACore, type, id, ext);
    // An empty file name and a missing object both give the same "no file" message.
    if (internal.isEmpty() || !ACore.ObjectExists(id, type))
        throw Exception(QStringLiteral("Zu %1 %2 ist keine Datei vorhanden.").arg(ObjectTypeCaption(type), id));
    // ExportInternalFile reports failure only as false, which is turned into the decryption error.
    if (!ACore.ExportInternalFile(internal, outFile))
        throw Exception(
            QStringLiteral("Die Datei zu %1 %2 konnte nicht entschlüsselt werden.").arg(ObjectTypeCaption(type), id));
    return 0;
}

// DATE: YYYY-MM-DD or DD.MM.YYYY.
TDateTime ParseCliDate(const QString& AText, const QString& AOption) {
    // Formats are tried in order. The last one also accepts a day and month written without
    // leading zeros.
    for (const QString& format :
         {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd.MM.yyyy"), QStringLiteral("d.M.yyyy")}) {
        const QDate d = QDate::fromString(AText, format);
        if (d.isValid())
            return TDateTime::EncodeDate(d.year(), d.month(), d.day());
    }
    throw ECliUsage(QStringLiteral("%1 needs a date YYYY-MM-DD or DD.MM.YYYY: %2").arg(AOption, AText));
}

// calendar [--from DATE] [--until DATE] OUTFILE; the default range is the meeting list's.
int CmdCalendar(TBaseSystem& ACore, const TCliArgs& AArgs) {
    const QString outFile = AArgs.Word(1, "OUTFILE");
    // calendar takes exactly one positional argument, the output file.
    if (AArgs.Words.size() > 2)
        throw ECliUsage(QStringLiteral("unexpected argument: %1").arg(AArgs.Words[2]));
    const TDateRangeSettings& range = ACore.Settings().Filter.MeetingsDateRange;
    const QString fromOption = QStringLiteral("--from"), untilOption = QStringLiteral("--until");
    // Each end that is not given falls back on the saved meeting date-range filter, so a lone
    // --from keeps the filter's end.
    const TDateTime from =
        AArgs.HasOption(fromOption) ? ParseCliDate(AArgs.Option(fromOption), fromOption) : range.CalculateFrom();
    const TDateTime until =
        AArgs.HasOption(untilOption) ? ParseCliDate(AArgs.Option(untilOption), untilOption) : range.CalculateUntil();
    // Only the dates are compared, so a range that starts and ends on the same day is allowed.
    if (until.Date() < from.Date())
        throw ECliUsage(QStringLiteral("the range ends before it begins: %1 to %2")
                            .arg(FormatDateText(from), FormatDateText(until)));
    // The export result becomes a summary and an optional warning, both sent to standard error.
    // Nothing is added to AOut.
    const TCalendarExportReport report =
        DescribeCalendarExport(ACore.ExportMeetingCalendar(from, until, outFile), from, until, outFile);
    if (!report.Warning.isEmpty())
        PrintStatusLine(report.Warning, TStatusType::stWarning);
    PrintStatusLine(report.Summary, TStatusType::stInfo);
    return 0;
}

int CmdNote(TBaseSystem& ACore, const TCliArgs& AArgs, QByteArray& AOut) {
    const QString sub = AArgs.Word(1, "note set|delete");
    if (sub == QStringLiteral("delete")) {
        const QString id = AArgs.Word(2, "NOTEID");
        ACore.GetNoteById(id); // a missing note is an error, not a silent no-op
        ACore.DeleteNote(id);
        return 0;
    }
    if (sub != QStringLiteral("set"))
        throw ECliUsage(QStringLiteral("unknown note command: %1").arg(sub));
    const TObjectType type = ParseType(AArgs.Word(2, "TYPE"));
    const QString objectID = AArgs.Word(3, "OBJECTID");
    const QString text = AArgs.Word(4, "TEXT");
    TNoteList existing;
    ACore.GetNoteListByObject(existing, objectID, type);
    TNote note;
    // If the object already has notes, the first one is overwritten, so set edits rather than
    // adds. Otherwise a new note with a fresh GUID is created for the active client.
    if (!existing.isEmpty()) {
        note = existing.first();
    } else {
        note.FID = NewGUIDText();
        note.FObjectID = objectID;
        note.FObjectType = type;
        note.FClientID = ACore.ActiveClient().FID;
        note.FCreationDateTime = ACore.Now();
    }
    if (AArgs.HasOption(QStringLiteral("--name")))
        note.FName = AArgs.Option(QStringLiteral("--name"));
    note.FNote = text;
    // Cleared on every set, whether the note is new or reused.
    note.FIsDeleted = false;
    note.FLastChangeDateTime = ACore.Now();
    ACore.SaveNote(note);
    WaitForBackgroundWork(ACore);
    // The printed ID is the stored note's, new or reused.
    AOut += (note.FID + u'\n').toUtf8();
    return 0;
}

int CmdUserDoc(TBaseSystem& ACore, const TCliArgs& AArgs, QByteArray& AOut) {
    // Word(1, ...) throws when the word is missing, so Words[1] exists for the message.
    if (AArgs.Word(1, "userdoc add") != QStringLiteral("add"))
        throw ECliUsage(QStringLiteral("unknown userdoc command: %1").arg(AArgs.Words[1]));
    const QString file = AArgs.Word(2, "FILE");
    if (!QFileInfo(file).isFile())
        throw EInOutError(Texts::DateiNichtVorhanden.arg(file));
    TUserDocument doc;
    // With --link, --folder is applied as a second step after the document is created. Without
    // --link, the folder is given at creation.
    if (AArgs.HasOption(QStringLiteral("--link"))) {
        doc = ACore.SaveNewUserDocumentWithObjectLink(file, AArgs.Option(QStringLiteral("--link-object")),
                                                      ParseType(AArgs.Option(QStringLiteral("--link"))));
        if (AArgs.HasOption(QStringLiteral("--folder")))
            ACore.AddUserDocumentToUserFolder(doc.FID, AArgs.Option(QStringLiteral("--folder")));
    } else if (AArgs.HasOption(QStringLiteral("--folder"))) {
        doc = ACore.SaveNewUserDocumentInUserFolder(file, AArgs.Option(QStringLiteral("--folder")));
    } else {
        doc = ACore.SaveNewUserDocument(file);
    }
    AOut += (doc.FID + u'\n').toUtf8();
    return 0;
}

int CmdStatus(TBaseSystem& ACore, const TCliArgs& AArgs, QByteArray& AOut) {
    TInstanceList list;
    ACore.GetInstanceList(list);
    QJsonArray all;
    // Read-only: the active instance and client (stored as the last ones) stay as they are.
    for (TInstance inst : std::as_const(list)) {
        // The loop works on a copy of each instance, which is given to CheckInstanceAccess before
        // its fields are read below.
        ACore.CheckInstanceAccess(inst);
        QJsonObject o = ToJson(inst);
        // state is the application-wide state, the same for every instance.
        o.insert(QStringLiteral("state"), EnumName(ACore.AppState()));
        o.insert(QStringLiteral("active"), inst.FID == ACore.ActiveInstance().FID ? 1 : 0);
        o.insert(QStringLiteral("lastsync"), DateTimeToISO8601UTC(ACore.GetInstanceLastSyncDate(inst)));
        o.insert(QStringLiteral("sessiontimeout"), ACore.GetInstanceSessionTimeout(inst));
        o.insert(QStringLiteral("accessdenied"), inst.FAccessDenied ? 1 : 0);
        // indexstate is 2 when the index is complete and 0 otherwise. The plain output maps 2 to
        // "complete".
        o.insert(QStringLiteral("indexstate"), ACore.GetInstanceIndexComplete(inst) ? 2 : 0);
        all.append(o);
    }
    if (AArgs.Json) {
        AOut += QJsonDocument(all).toJson(QJsonDocument::Indented);
        return 0;
    }
    AOut += (QStringLiteral("state\t") + EnumName(ACore.AppState()) + u'\n').toUtf8();
    for (const QJsonValue v : std::as_const(all)) {
        const QJsonObject o = v.toObject();
        // The plain form is built from the same JSON objects, so both forms show the same values.
        // A blocked instance gets a trailing "\tblocked".
        AOut += QStringLiteral("instance %1\t%2\tlastsync %3\tindex %4%5\n")
                    .arg(o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("name")).toString(),
                         o.value(QStringLiteral("lastsync")).toString(),
                         o.value(QStringLiteral("indexstate")).toInt() == 2 ? QStringLiteral("complete")
                                                                            : QStringLiteral("incomplete"),
                         o.value(QStringLiteral("accessdenied")).toInt() ? QStringLiteral("\tblocked") : QString())
                    .toUtf8();
    }
    return 0;
}

} // namespace

int RunCliCommand(TBaseSystem& ACore, const TCliArgs& AArgs, QByteArray& AOut) {
    // Words is not empty here: ParseCliArgs requires a command unless --help or --version is
    // given, and main answers those before calling this function.
    const QString cmd = AArgs.Words.first();
    // init and reset run without Login. init creates the database, and reset takes its new
    // password from TAVOLIND_NEW_PASSWORD.
    if (cmd == QStringLiteral("init")) {
        if (ACore.MetaDatabaseExists())
            throw Exception(QStringLiteral("Die Datenbank existiert bereits."));
        QString password = ReadAppPassword(AArgs.PasswordStdin);
        GenerateHeader(ACore, password, false, AArgs.AllowWeakPassword);
        password.fill(u'\0');
        return 0;
    }
    if (cmd == QStringLiteral("reset")) {
        if (!ACore.MetaDatabaseExists())
            throw Exception(QStringLiteral("Es ist keine Datenbank vorhanden."));
        GenerateHeader(ACore, ReadSecretFromEnvironment("TAVOLIND_NEW_PASSWORD"), true, AArgs.AllowWeakPassword);
        return 0;
    }
    static const QStringList known = {QStringLiteral("instance"), QStringLiteral("sync"),    QStringLiteral("index"),
                                      QStringLiteral("search"),   QStringLiteral("list"),    QStringLiteral("export"),
                                      QStringLiteral("note"),     QStringLiteral("userdoc"), QStringLiteral("password"),
                                      QStringLiteral("status"),   QStringLiteral("calendar")};
    // Unknown commands and a wrong password subcommand are rejected before Login, so a usage error
    // never asks for the app password.
    if (!known.contains(cmd))
        throw ECliUsage(QStringLiteral("unknown command: %1").arg(cmd));
    if (cmd == QStringLiteral("password") && AArgs.Word(1, "password change") != QStringLiteral("change"))
        throw ECliUsage(QStringLiteral("unknown password command: %1").arg(AArgs.Words[1]));

    Login(ACore, AArgs);
    int rc = 0;
    if (cmd == QStringLiteral("instance"))
        rc = CmdInstance(ACore, AArgs, AOut);
    else if (cmd == QStringLiteral("sync"))
        rc = CmdSync(ACore, AArgs);
    else if (cmd == QStringLiteral("index"))
        rc = CmdIndex(ACore);
    else if (cmd == QStringLiteral("search"))
        rc = RunSearchCommand(ACore, AArgs, AOut);
    else if (cmd == QStringLiteral("list"))
        rc = CmdList(ACore, AArgs, AOut);
    else if (cmd == QStringLiteral("export"))
        rc = CmdExport(ACore, AArgs);
    else if (cmd == QStringLiteral("calendar"))
        rc = CmdCalendar(ACore, AArgs);
    else if (cmd == QStringLiteral("note"))
        rc = CmdNote(ACore, AArgs, AOut);
    else if (cmd == QStringLiteral("userdoc"))
        rc = CmdUserDoc(ACore, AArgs, AOut);
    else if (cmd == QStringLiteral("password")) {
        // The strength check here only decides whether to warn; ChangeAppPassword receives the
        // --allow-weak-password flag itself. After a successful change, RequireStrongEnough is
        // called with AAllowWeak true to print the warning.
        QString old = ReadAppPassword(AArgs.PasswordStdin);
        const QString fresh = ReadSecretFromEnvironment("TAVOLIND_NEW_PASSWORD");
        QString msg;
        const bool weak = !ACore.CheckNewPassword(fresh, fresh, msg);
        const bool ok = ACore.ChangeAppPassword(old, fresh, fresh, msg, AArgs.AllowWeakPassword);
        old.fill(u'\0');
        if (!ok)
            throw Exception(msg.trimmed());
        if (weak)
            RequireStrongEnough(ACore, fresh, true); // the warning
        // msg now holds the message ChangeAppPassword left, printed as information.
        PrintStatusLine(msg, TStatusType::stInfo);
    } else if (cmd == QStringLiteral("status"))
        rc = CmdStatus(ACore, AArgs, AOut);
    // Work that ended needs no stopping (that would only report "Stoppe ..." for finished threads).
    if (ACore.SyncThreadRunning() || ACore.WordThreadRunning())
        ACore.StopThreads(false);
    // An exception from a command skips the thread stop and Logout here; main then frees the core.
    ACore.Logout();
    return rc;
}
