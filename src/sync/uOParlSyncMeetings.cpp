// The meetings of the meeting window with their embedded agenda items and files. A meeting whose
// `modified` did not change since it was stored completely is left as it is; a changed one is stored
// anew, keeping the contents of files that did not change: first its records are read and every file to
// fetch is handed to the transfer pool, then the files are stored in order. A run with changes also
// stores anew the meetings whose agenda items show a paper that changed on its own.

#include "uOParlSyncThread.h"

#include "uDatabase.h"
#include "uOParlIdMap.h"
#include "uSupport.h"

#include <QDir>

#include <algorithm>

namespace {
// Bar reaches the status bar only. It carries the frequent per-meeting progress line; BarLog
// carries the section headings.
const TStatusTargets BarLog = StatusTargetsDefault;
const TStatusTargets Bar{TStatusTarget::sltStatusbar};

// An absent or unparsable value gives an empty TDateTime. Callers read empty as "not given"; for
// example, a meeting without a start counts as outside the window.
TDateTime DateOf(const QJsonObject& AObject, const char* AKey) {
    const QString text = OParl::Text(AObject, AKey);
    if (text.isEmpty())
        return {};
    try {
        return ISO8601ToLocalDateTime(text);
    } catch (const Exception&) {
        return {};
    }
}

// The order of the checks decides the state. A cancelled meeting is Abgeschlossen even if it has a
// protocol. A protocol gives Niederschrift even when meetingState is "durchgeführt". Only without
// either does that exact text give Abgeschlossen, and everything else is Einladung.
TMeetingState StateOf(const QJsonObject& AMeeting) {
    if (AMeeting.value(QLatin1String("cancelled")).toBool(false))
        return TMeetingState::msAbgeschlossen;
    if (AMeeting.contains(QLatin1String("resultsProtocol")) || AMeeting.contains(QLatin1String("verbatimProtocol")))
        return TMeetingState::msNiederschrift;
    if (OParl::Text(AMeeting, "meetingState") == QStringLiteral("durchgeführt"))
        return TMeetingState::msAbgeschlossen;
    return TMeetingState::msEinladung;
}

// The description wins when present. Otherwise the non-empty parts are joined in this order; for
// example, room "Saal 1" and locality "Musterstadt" give "Saal 1, Musterstadt". An empty object
// gives an empty string.
QString LocationText(const QJsonObject& ALocation) {
    QString text = OParl::Text(ALocation, "description");
    if (text.isEmpty()) {
        QStringList parts;
        for (const char* key : {"room", "streetAddress", "postalCode", "locality"})
            if (!OParl::Text(ALocation, key).isEmpty())
                parts.append(OParl::Text(ALocation, key));
        text = parts.join(QStringLiteral(", "));
    }
    return text;
}

// The meeting's own files in the order a reader expects them.
QList<QJsonObject> MeetingFileObjects(const QJsonObject& AMeeting) {
    // Entries that are not objects are skipped, so a file given only by URL is not taken.
    QList<QJsonObject> files;
    for (const char* key : {"invitation", "resultsProtocol", "verbatimProtocol"})
        if (AMeeting.value(QLatin1String(key)).isObject())
            files.append(AMeeting.value(QLatin1String(key)).toObject());
    for (const QJsonValue v : AMeeting.value(QLatin1String("auxiliaryFile")).toArray())
        if (v.isObject())
            files.append(v.toObject());
    return files;
}
} // namespace

// Committees are tried first, then parties, because a meeting's organization may be a party. Every
// result is cached, the empty one too. An ID found in neither table therefore costs only one pair
// of lookups.
QString TOParlSyncThread::CommitteeName(const QString& ACommitteeID) {
    if (ACommitteeID.isEmpty())
        return {};
    const auto it = FCommitteeNames.constFind(ACommitteeID);
    if (it != FCommitteeNames.constEnd())
        return it.value();
    QString name;
    try {
        name = FDataSQL->GetCommitteeById(ACommitteeID).FName;
    } catch (const Exception&) {
        try {
            name = FDataSQL->GetPartyById(ACommitteeID).FName;
        } catch (const Exception&) {
        }
    }
    FCommitteeNames.insert(ACommitteeID, name);
    return name;
}

// An ID with no stored meeting is ignored. The folder goes before the record, so a folder that
// cannot be removed throws and leaves the record in place.
void TOParlSyncThread::RemoveMeeting(const QString& AMeetingID) {
    TMeeting meeting;
    try {
        meeting = FDataSQL->GetMeetingById(AMeetingID);
    } catch (const Exception&) {
        return;
    }
    SetStatus(QStringLiteral("Sync %1 Entferne Sitzung %2: %3, %4")
                  .arg(FInst.FID, AMeetingID, FormatDateText(meeting.FMeetingDate), meeting.FName),
              TStatusType::stInfo, BarLog);
    // Built from the stored meeting's FClientID. This is the same "c<client>\m<meeting>" layout
    // that SyncMeeting uses for meetingFolder.
    QDir folder(InternalNameToDiskPath(FInstanceDir, QStringLiteral("c%1\\m%2").arg(meeting.FClientID, AMeetingID)));
    if (folder.exists() && !folder.removeRecursively())
        throw EInOutError(QStringLiteral("Ordner konnte nicht gelöscht werden: %1").arg(folder.path()));
    FDataSQL->DeleteMeeting(AMeetingID, true);
    Refresh(TRefreshType::rtMeetingList);
}

// The window from AFrom to AUntil is inclusive at both ends. number counts only the meetings
// handed to SyncMeeting and numbers their status labels. FMeetingsStored collects what was stored,
// so SyncChangedPapers does not store a meeting twice.
bool TOParlSyncThread::SyncMeetings(TDateTime AFrom, TDateTime AUntil) {
    FCurrentObjectText = QStringLiteral("Sync %1 %2").arg(FInst.FID, Texts::Sitzungen);
    SetStatus(FCurrentObjectText, TStatusType::stInfo, BarLog);
    QSet<QString> seen;
    int number = 0;
    ReadList(OParl::Text(FBody, "meeting"), [&](const QJsonObject& AMeeting) {
        const QString url = OParl::Text(AMeeting, "id");
        if (url.isEmpty() || OParl::TypeOf(AMeeting) != QLatin1String("Meeting"))
            return true;
        if (OParl::IsDeleted(AMeeting)) {
            const QString id = FIds->FindLocalID(url);
            if (!id.isEmpty())
                RemoveMeeting(id);
            return true;
        }
        const TDateTime start = DateOf(AMeeting, "start");
        // A meeting without a usable start is treated like one outside the window.
        if (start.IsEmpty() || start < AFrom || start > AUntil) {
            const QString id = FIds->FindLocalID(url);
            if (!id.isEmpty())
                RemoveMeeting(id); // moved out of the window
            return true;
        }
        const QString id = FIds->LocalID(url);
        seen.insert(id);
        if (SyncMeeting(AMeeting, id, start, ++number, false))
            FMeetingsStored.insert(id);
        return true;
    });
    if (Terminated())
        return false;
    // A complete list names every meeting there is; a list of changes only those that changed, so then
    // only the window decides.
    TMeetingList local;
    // The window check also removes stored meetings that have not changed on the server but fall
    // outside a window that has moved since the last run.
    FDataSQL->GetMeetingList(local, QString());
    for (const TMeeting& m : std::as_const(local))
        if ((FSince.isEmpty() && !seen.contains(m.FID)) || m.FMeetingDate < AFrom || m.FMeetingDate > AUntil)
            RemoveMeeting(m.FID);
    return true;
}

// Only for a run of changes. Each changed paper leads, through the links made by LinkPaper when
// meetings were stored, to its agenda items and so to their meetings. Each meeting not yet stored
// in this run is read again and stored with AForce, since its own modified may be unchanged.
bool TOParlSyncThread::SyncChangedPapers(TDateTime AFrom, TDateTime AUntil) {
    const QString paperList = OParl::Text(FBody, "paper");
    if (FSince.isEmpty() || paperList.isEmpty())
        return true; // a complete run has read the paper of every agenda item
    FCurrentObjectText = QStringLiteral("Sync %1 Drucksachen").arg(FInst.FID);
    SetStatus(FCurrentObjectText, TStatusType::stInfo, BarLog);
    QSet<QString> meetingIDs;
    // Internal lists of the papers are not needed here, only which papers changed.
    ReadList(OParl::WithParameter(paperList, QStringLiteral("omit_internal"), QStringLiteral("true")),
             [&](const QJsonObject& APaper) {
                 const QString url = OParl::Text(APaper, "id");
                 if (url.isEmpty() || OParl::TypeOf(APaper) != QLatin1String("Paper"))
                     return true;
                 for (const QString& itemID : FIds->AgendaItemsOfPaper(url)) {
                     try {
                         // GetAgendaItemById throws for an ID without a record; that case is
                         // caught below.
                         const QString meetingID = FDataSQL->GetAgendaItemById(itemID).FMeetingID;
                         if (!FMeetingsStored.contains(meetingID))
                             meetingIDs.insert(meetingID);
                     } catch (const Exception&) {
                         // an agenda item removed meanwhile
                     }
                 }
                 return true;
             });
    if (Terminated())
        return false;
    // The IDs are sorted as numbers, so "9" comes before "10" where string order would put "10"
    // first. An ID that is not a number sorts as 0.
    QStringList ordered(meetingIDs.cbegin(), meetingIDs.cend());
    std::sort(ordered.begin(), ordered.end(),
              [](const QString& A, const QString& B) { return A.toLongLong() < B.toLongLong(); });
    int number = 0;
    for (const QString& id : std::as_const(ordered)) {
        if (Terminated())
            return false;
        const QString url = FIds->FindUrl(id);
        // A meeting ID with no known URL cannot be read again and is skipped.
        if (url.isEmpty())
            continue;
        QJsonObject meeting;
        try {
            // Only HTTP status errors are caught and turned into a warning. Any other exception
            // reaches the caller.
            meeting = FClient->GetObject(url, QStringLiteral("Meeting"));
        } catch (const EHttpProtocolError& e) {
            Warn(QStringLiteral("%1: Sitzung %2 nicht geladen: HTTPStatusCode=%3, %4")
                     .arg(FCurrentObjectText, id)
                     .arg(e.ErrorCode())
                     .arg(e.Message()));
            continue;
        }
        const TDateTime start = DateOf(meeting, "start");
        // A meeting that is now deleted, lacks a start, or lies outside the window is removed
        // instead of stored.
        if (OParl::IsDeleted(meeting) || start.IsEmpty() || start < AFrom || start > AUntil)
            RemoveMeeting(id);
        else if (SyncMeeting(meeting, id, start, ++number, true))
            FMeetingsStored.insert(id);
    }
    // Termination during the last meeting still gives false.
    return !Terminated();
}

// The order of the files is the paper's main file, its auxiliary files, then the item's resolution
// file and auxiliary files. The first stored file later becomes what opening the item shows. Each
// item with a consultation costs two requests. APaperUrl is set once the paper is read, even when
// the paper is deleted, so the link to the paper is still recorded.
QList<TOParlFile> TOParlSyncThread::AgendaItemFiles(const QJsonObject& AItem, QString& APaperUrl) {
    APaperUrl.clear();
    QList<TOParlFile> files;
    const auto add = [&](const QJsonValue& AValue) {
        if (AValue.isObject() && !OParl::IsDeleted(AValue.toObject()))
            files.append(FileOf(AValue.toObject()));
    };
    const QString consultationUrl = OParl::Text(AItem, "consultation");
    if (!consultationUrl.isEmpty()) {
        try {
            const QJsonObject consultation = FClient->GetObject(consultationUrl, QStringLiteral("Consultation"));
            const QString paperUrl = OParl::Text(consultation, "paper");
            if (!paperUrl.isEmpty() && !OParl::IsDeleted(consultation)) {
                const QJsonObject paper = FClient->GetObject(paperUrl, QStringLiteral("Paper"));
                APaperUrl = paperUrl;
                if (!OParl::IsDeleted(paper)) {
                    QStringList urls{OParl::Text(paper.value(QLatin1String("mainFile")).toObject(), "id")};
                    for (const QJsonValue v : paper.value(QLatin1String("auxiliaryFile")).toArray())
                        urls.append(OParl::Text(v.toObject(), "id"));
                    // The paper's file IDs are prepared before add calls FileOf, which asks FIds
                    // for each local ID.
                    FIds->Prepare(urls);
                    add(paper.value(QLatin1String("mainFile")));
                    for (const QJsonValue v : paper.value(QLatin1String("auxiliaryFile")).toArray())
                        add(v);
                }
            }
        } catch (const EHttpProtocolError& e) {
            Warn(QStringLiteral("%1: Drucksache nicht geladen: HTTPStatusCode=%2, %3")
                     .arg(FCurrentObjectText)
                     .arg(e.ErrorCode())
                     .arg(e.Message()));
        }
    }
    add(AItem.value(QLatin1String("resolutionFile")));
    for (const QJsonValue v : AItem.value(QLatin1String("auxiliaryFile")).toArray())
        add(v);
    return files;
}

// Returns true only when the meeting was stored anew. It returns false when the meeting is up to
// date or the run was terminated; in those cases none of the new records is saved.
bool TOParlSyncThread::SyncMeeting(const QJsonObject& AMeeting, const QString& AMeetingID, TDateTime AStart,
                                   int ANumber, bool AForce) {
    const TDateTime modified = DateOf(AMeeting, "modified");
    TMeeting old;
    bool known = true;
    try {
        old = FDataSQL->GetMeetingById(AMeetingID);
    } catch (const Exception&) {
        known = false;
    }
    const QString label = QStringLiteral("Sync %1 Sitzung [%2] %3").arg(FInst.FID).arg(ANumber).arg(AMeetingID);
    {
        // The IDs of the meeting's own objects in one go.
        QStringList urls = OParl::Texts(AMeeting, "organization").mid(0, 1);
        for (const QJsonObject& f : MeetingFileObjects(AMeeting))
            urls.append(OParl::Text(f, "id"));
        for (const QJsonValue v : AMeeting.value(QLatin1String("agendaItem")).toArray()) {
            const QJsonObject item = v.toObject();
            urls.append(OParl::Text(item, "id"));
            urls.append(OParl::Text(item.value(QLatin1String("resolutionFile")).toObject(), "id"));
            for (const QJsonValue f : item.value(QLatin1String("auxiliaryFile")).toArray())
                urls.append(OParl::Text(f.toObject(), "id"));
        }
        FIds->Prepare(urls);
    }
    FCurrentObjectText = label;
    // A meeting without modified is never up to date, so it is stored on every run. AForce from
    // SyncChangedPapers bypasses the check.
    if (!AForce && known && old.FSyncState == TSyncState::ssSuccessful && !modified.IsEmpty() &&
        old.FSnapdatetime == modified) {
        Log(QStringLiteral("%1: ist aktuell, keine Synchronisierung.").arg(label));
        return false;
    }
    SetStatus(label + QStringLiteral(" Sitzungsdaten"), TStatusType::stInfo, Bar);

    TMeeting m;
    m.FID = AMeetingID;
    m.FName = OParl::Text(AMeeting, "name");
    m.FClientID = FClientID;
    m.FMeetingDate = AStart;
    m.FAbsolutestarttime = AStart;
    m.FPublicstarttime = AStart;
    m.FPublicendtime = DateOf(AMeeting, "end");
    m.FMeetingstate = StateOf(AMeeting);
    const QStringList organizations = OParl::Texts(AMeeting, "organization");
    m.FCommitteeID = organizations.isEmpty() ? QString() : FIds->LocalID(organizations.first());
    m.FCommitteeName = CommitteeName(m.FCommitteeID);
    m.FLocationName = LocationText(AMeeting.value(QLatin1String("location")).toObject());
    // Free-text slots are numbered from 1 in the order filled. A meeting with a meetingState that
    // is also cancelled gets slot 1 "Sitzungsstatus" and slot 2 "Abgesagt".
    int freetext = 0;
    if (!OParl::Text(AMeeting, "meetingState").isEmpty()) {
        ++freetext;
        m.FreetextCaption(freetext) = QStringLiteral("Sitzungsstatus");
        m.FreetextContent(freetext) = OParl::Text(AMeeting, "meetingState");
    }
    if (AMeeting.value(QLatin1String("cancelled")).toBool(false)) {
        ++freetext;
        m.FreetextCaption(freetext) = QStringLiteral("Abgesagt");
        m.FreetextContent(freetext) = QStringLiteral("Die Sitzung fällt aus.");
    }
    m.FSnapdatetime = modified;
    m.FLastSync = TDateTime::Now();
    // m is saved only at the end, by which point it is marked successful again.
    m.FSyncState = TSyncState::ssIncomplete;

    // The trailing backslash lets the document names below be appended directly. These internal
    // names are relative; InternalNameToDiskPath turns them into paths.
    const QString meetingFolder = QStringLiteral("c%1\\m%2\\").arg(FClientID, AMeetingID);
    // The year goes into every word file, so a search for the year finds the meeting, its items
    // and its documents.
    const QString year = QString::number(AStart.Date().year());

    // Agenda items: stored anew; those the server no longer lists go with their files.
    TAgendaItemList oldItems;
    FDataSQL->GetAgendaItemListByMeetingID(oldItems, AMeetingID);
    // The records of the meeting are written together at its end: one commit instead of one per record.
    TAgendaItemList newItems;
    TAgendaItemDocumentList newItemDocs;
    TMeetingDocumentList newMeetingDocs;
    // The contents to fetch: all of them are handed to the pool first, then stored in this order.
    struct TPendingFile {
        TOParlFile File;
        QString IndexText;
        QString ObjectText;
        qsizetype ItemDoc = -1;    // index into newItemDocs
        qsizetype MeetingDoc = -1; // index into newMeetingDocs
    };
    QList<TPendingFile> files;
    QList<std::pair<QString, QString>> paperLinks; // paper URL, agenda item ID
    QSet<QString> itemIDs;
    int order = 0;
    const QJsonArray items = AMeeting.value(QLatin1String("agendaItem")).toArray();
    for (const QJsonValue v : items) {
        const QJsonObject item = v.toObject();
        const QString itemUrl = OParl::Text(item, "id");
        if (itemUrl.isEmpty() || OParl::IsDeleted(item))
            continue;
        if (Terminated())
            return false;
        const bool isPublic = item.value(QLatin1String("public")).toBool(true);
        if (!isPublic && m.FNonepublicPart == 0) {
            // OParl has no start of the non-public part: the first non-public item's start when given,
            // else the meeting's start, a second after (or before) it as the agenda puts the parts, so
            // that the parts are shown in the agenda's order.
            const TDateTime itemStart = DateOf(item, "start");
            m.FNonepublicstarttime = !itemStart.IsEmpty() ? itemStart
                                     : m.FPublicPart != 0 ? AStart.AddSeconds(1)
                                                          : AStart.AddSeconds(-1);
        }
        (isPublic ? m.FPublicPart : m.FNonepublicPart) = 1;
        TAgendaItem ai;
        ai.FID = FIds->LocalID(itemUrl);
        itemIDs.insert(ai.FID);
        ai.FName = OParl::Text(item, "name");
        ai.FClientID = FClientID;
        ai.FMeetingID = AMeetingID;
        ai.FNumbering = OParl::Text(item, "number");
        ai.FRestricted = isPublic ? 0 : 1;
        // The server's order wins. Otherwise the running index of the items kept so far is used;
        // for example, the third kept item without an order gets 2.
        ai.FOrderinmeeting = item.value(QLatin1String("order")).toInt(order);
        ++order;
        ai.FCommitteeID = m.FCommitteeID;
        ai.FCommitteeName = m.FCommitteeName;
        ai.FMeetingdate = AStart;
        ai.FSnapdatetime = DateOf(item, "modified");
        ai.FLastSync = TDateTime::Now();
        // No content of its own: its files are its documents, and the first one stored (the paper's main
        // file where there is one) is what opening the item shows. The word file holds its texts.
        const QString aiName = meetingFolder + QStringLiteral("ai\\ai") + ai.FID;
        WriteWordFile(aiName, ai.FName + u' ' + OParl::Text(item, "result") + u' ' +
                                  OParl::Text(item, "resolutionText") + u' ' + ai.FCommitteeName + u' ' + year);
        // "404" is one of the markers that IsMissingMarker treats as "no content". It is replaced
        // further down by the item's first stored document.
        ai.FInternalFilename = QStringLiteral("404");
        ai.FSyncState = TSyncState::ssSuccessful;

        FCurrentObjectText = QStringLiteral("%1 TOP %2").arg(label, ai.FNumbering);
        TAgendaItemDocumentList oldDocs;
        FDataSQL->GetAgendaItemDocumentListByAgendaItemId(oldDocs, ai.FID);
        QHash<QString, TAgendaItemDocument> oldByID;
        for (const TAgendaItemDocument& d : std::as_const(oldDocs))
            oldByID.insert(d.FID, d);
        int docOrder = 0;
        QString paperUrl;
        const QList<TOParlFile> itemFiles = AgendaItemFiles(item, paperUrl);
        // The paper links are recorded only inside the final transaction, together with the
        // records.
        if (!paperUrl.isEmpty())
            paperLinks.append({paperUrl, ai.FID});
        for (const TOParlFile& f : itemFiles) {
            if (Terminated())
                return false;
            TAgendaItemDocument d;
            d.FID = f.LocalID;
            d.FName = f.Name;
            d.FClientID = FClientID;
            d.FMeetingID = AMeetingID;
            d.FAgendaitemid = ai.FID;
            d.FDocumentdate = f.Date;
            d.FFileext = f.FileExt;
            d.FOrder = ++docOrder;
            d.FSnapdatetime = f.Modified;
            d.FLastSync = TDateTime::Now();
            d.FSyncState = TSyncState::ssSuccessful;
            d.FInternalFilename = meetingFolder + QStringLiteral("ai\\docai") + d.FID;
            // take gives a default record with an empty FID when the ID is new, so the ID
            // comparison fails. A file counts as unchanged only with the same non-empty modified
            // and its file still on disk.
            const TAgendaItemDocument previous = oldByID.take(d.FID);
            const bool unchanged = previous.FID == d.FID && previous.FSnapdatetime == f.Modified &&
                                   !f.Modified.IsEmpty() && StoredFileExists(d.FInternalFilename);
            if (!unchanged) {
                PrefetchFile(f, d.FInternalFilename);
                // newItemDocs.size() is the index the record gets on the next line. The lists are
                // only appended to until the contents are stored, so the index stays valid.
                files.append({f, d.FName + u' ' + year, FCurrentObjectText, newItemDocs.size(), -1});
            }
            newItemDocs.append(d);
        }
        // Documents the item no longer lists are removed at once, file and word file included.
        for (const TAgendaItemDocument& gone : std::as_const(oldByID)) {
            RemoveStoredFile(gone.FInternalFilename);
            FDataSQL->DeleteAgendaItemDocument(gone.FID);
        }
        newItems.append(ai);
    }
    // Items that the server no longer lists go with their documents' files and their own word
    // file.
    for (const TAgendaItem& gone : std::as_const(oldItems)) {
        if (itemIDs.contains(gone.FID))
            continue;
        TAgendaItemDocumentList docs;
        FDataSQL->GetAgendaItemDocumentListByAgendaItemId(docs, gone.FID);
        for (const TAgendaItemDocument& d : std::as_const(docs))
            RemoveStoredFile(d.FInternalFilename);
        RemoveStoredFile(meetingFolder + QStringLiteral("ai\\ai") + gone.FID);
        FDataSQL->DeleteAgendaItem(gone.FID, true);
    }

    // Meeting documents.
    FCurrentObjectText = label;
    TMeetingDocumentList oldDocs;
    FDataSQL->GetMeetingDocumentListByMeetingID(oldDocs, AMeetingID);
    QHash<QString, TMeetingDocument> oldByID;
    for (const TMeetingDocument& d : std::as_const(oldDocs))
        oldByID.insert(d.FID, d);
    for (const QJsonObject& fileObject : MeetingFileObjects(AMeeting)) {
        if (Terminated())
            return false;
        if (OParl::IsDeleted(fileObject) || OParl::Text(fileObject, "id").isEmpty())
            continue;
        const TOParlFile f = FileOf(fileObject);
        TMeetingDocument d;
        d.FID = f.LocalID;
        d.FName = f.Name;
        d.FClientID = FClientID;
        d.FMeetingID = AMeetingID;
        d.FFileext = f.FileExt;
        d.FSnapdatetime = f.Modified;
        d.FLastSync = TDateTime::Now();
        d.FSyncState = TSyncState::ssSuccessful;
        d.FInternalFilename = meetingFolder + QStringLiteral("docm") + d.FID;
        const TMeetingDocument previous = oldByID.take(d.FID);
        const bool unchanged = previous.FID == d.FID && previous.FSnapdatetime == f.Modified && !f.Modified.IsEmpty() &&
                               StoredFileExists(d.FInternalFilename);
        if (!unchanged) {
            PrefetchFile(f, d.FInternalFilename);
            files.append({f, d.FName, label, -1, newMeetingDocs.size()});
        }
        newMeetingDocs.append(d);
    }
    for (const TMeetingDocument& gone : std::as_const(oldByID)) {
        RemoveStoredFile(gone.FInternalFilename);
        FDataSQL->DeleteMeetingDocument(gone.FID);
    }

    // The contents, in the order of the records; the pool has been fetching them meanwhile.
    for (const TPendingFile& pending : std::as_const(files)) {
        if (Terminated())
            return false;
        FCurrentObjectText = pending.ObjectText;
        // A reference into the list: a file that could not be stored turns the record's filename
        // into "404", so the record is saved without content.
        QString& target = pending.MeetingDoc >= 0 ? newMeetingDocs[pending.MeetingDoc].FInternalFilename
                                                  : newItemDocs[pending.ItemDoc].FInternalFilename;
        if (!StoreFile(pending.File, target, pending.IndexText))
            target = QStringLiteral("404");
    }
    FCurrentObjectText = label;
    // Opening an item shows its first stored document (the paper's main file where there is one).
    QHash<QString, TAgendaItem*> itemByID;
    // Pointers into newItems stay valid because that list is not changed again.
    for (TAgendaItem& ai : newItems)
        itemByID.insert(ai.FID, &ai);
    // The documents are in agenda and file order, so the first one stored wins. With no stored
    // document, the item keeps "404".
    for (const TAgendaItemDocument& d : std::as_const(newItemDocs)) {
        TAgendaItem* ai = itemByID.value(d.FAgendaitemid);
        if (ai && ai->FInternalFilename == QLatin1String("404") && d.FInternalFilename != QLatin1String("404"))
            ai->FInternalFilename = d.FInternalFilename;
    }

    WriteWordFile(meetingFolder + QStringLiteral("m") + AMeetingID,
                  m.FName + u' ' + m.FCommitteeName + u' ' + m.FLocationName + u' ' +
                      MeetingStateCaption(m.FMeetingstate) + u' ' + year);
    m.FSyncState = TSyncState::ssSuccessful;
    // All records of the meeting are saved in one transaction: the item documents, then the items,
    // then the meeting documents, then the meeting, then the paper links.
    FDataSQL->RunInTransaction([&] {
        for (const TAgendaItemDocument& d : std::as_const(newItemDocs))
            FDataSQL->SaveAgendaItemDocument(d);
        for (const TAgendaItem& ai : std::as_const(newItems))
            FDataSQL->SaveAgendaItem(ai);
        for (const TMeetingDocument& d : std::as_const(newMeetingDocs))
            FDataSQL->SaveMeetingDocument(d);
        FDataSQL->SaveMeeting(m);
        for (const auto& [paperUrl, itemID] : std::as_const(paperLinks))
            FIds->LinkPaper(paperUrl, itemID);
    });
    // The meeting list is refreshed once per stored meeting, after its commit.
    Refresh(TRefreshType::rtMeetingList);
    return true;
}
