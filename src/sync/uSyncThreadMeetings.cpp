// Server-data phases with documents: meetings with their agenda items and documents, and web documents.

#include "uSyncThread.h"

#include "dOzkRest.h"
#include "dOzkRestTable.h"
#include "uDatabase.h"
#include "uSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <functional>
#include <utility>
#include <vector>

// The record writes of stored objects, run together in one transaction (one commit instead of two or
// three per object) when a list is done (Save) or left in any other way (when freed; an error then is not
// reported, the run has failed already). Every object's files are in place before its write is added, so
// a crash before the save leaves only files that the next run stores again, never a record without its
// file.
class TSaveBatch {
public:
    // Holds only a reference to the database, so the database object must outlive the batch;
    // nothing is written until Save or destruction.
    explicit TSaveBatch(TDBData& AData) : FData(AData) {}
    // Writes still queued when the batch goes out of scope are committed here, also on early
    // returns and after exceptions. A std::exception from that commit is swallowed, because a
    // destructor must not throw and the caller has already given up.
    ~TSaveBatch() {
        try {
            Save();
        } catch (const std::exception&) {
        }
    }
    // Copying is forbidden: two copies would each commit the same queued writes once.
    TSaveBatch(const TSaveBatch&) = delete;
    TSaveBatch& operator=(const TSaveBatch&) = delete;

    // Only queues the write. The closure must capture by value whatever it needs, because it runs
    // later, inside Save, after the caller's locals may be gone.
    void Add(std::function<void()> AWrite) { FWrites.push_back(std::move(AWrite)); }
    // With nothing queued no transaction is opened at all, so a batch whose every object was
    // skipped costs nothing.
    void Save() {
        if (FWrites.empty())
            return;
        // The queue is emptied before the writes run. A later Save, or the destructor after a
        // throwing commit, therefore never replays the same writes a second time.
        const std::vector<std::function<void()>> writes = std::exchange(FWrites, {});
        // Every queued write runs in one RunInTransaction call, in the order it was added; for an
        // agenda item that is the item record, then its documents, then its sync state.
        FData.RunInTransaction([&] {
            for (const auto& write : writes)
                write();
        });
    }

private:
    // Shared database of the sync thread, used only inside Save.
    TDBData& FData;
    // Pending record writes, in insertion order.
    std::vector<std::function<void()>> FWrites;
};

namespace {

// Status target for the sync log and status bar messages of this file: removals, skipped objects
// and current-object texts.
const TStatusTargets BarLog = StatusTargetsDefault;
// Status target for the progress messages ("… von …"), which go only to the status notification.
const TStatusTargets Notification{TStatusTarget::sltStatusNotification};

// The year as decimal text, appended to the index texts so that a search by year finds the object.
QString YearOf(TDateTime AValue) { return QString::number(AValue.Date().year()); }

// Collects one column of every row into a set, so a membership test costs one lookup. Duplicate
// IDs collapse into one entry. An empty table gives an empty set, and then every local object
// counts as vanished.
QSet<QString> IDsOf(const TMemTable& ATable, const QString& AColumn = QStringLiteral("id")) {
    QSet<QString> ids;
    for (int row = 0; row < ATable.RecordCount(); ++row)
        ids.insert(ATable.AsString(row, AColumn));
    return ids;
}

// Stored state of an object of the store; an object not stored yet counts as never synchronised.
// Lists fetched ahead by the pool, by kind and ID.
QString AgendaItemDocumentsKey(const QString& AAgendaItemID) { return QStringLiteral("list:aidocs:") + AAgendaItemID; }
// The kind prefix keeps lists of different kinds for the same ID apart in the prefetch pool. The
// key built in ProcessMeetings must be the very one SyncMeetingDocuments passes to FetchList, or
// the prefetched list is not found.
QString MeetingDocumentsKey(const QString& AMeetingID) { return QStringLiteral("list:mdocs:") + AMeetingID; }
QString MeetingKey(const QString& AMeetingID) { return QStringLiteral("list:meeting:") + AMeetingID; }
QString AgendaItemsKey(const QString& AMeetingID) { return QStringLiteral("list:items:") + AMeetingID; }

// Turns only EObject_NotFoundByID_Error into an empty optional, which callers treat as "never
// stored" and map to ssNone. Any other exception passes through to the caller's catch.
template <typename TRecord, typename TRead> std::optional<TRecord> StoredOrNothing(TRead ARead) {
    try {
        return ARead();
    } catch (const EObject_NotFoundByID_Error&) {
        return std::nullopt;
    }
}
} // namespace

// Runs in two stages: first every local meeting missing from FTable is removed, then each listed
// meeting that is not up to date is fetched. Fetching a meeting covers its record and content,
// then its agenda items, then its meeting documents. Returns false as soon as the thread is
// terminated or any step fails.
bool TSyncThread::ProcessMeetings() {
    const QString inst = FInst.FID;
    // The meeting IDs present in the table; local meetings outside this set are removed.
    const QSet<QString> ids = IDsOf(*FTable);
    // Removal first, independent of the success of the rest.
    TMeetingList local;
    FDataSQL->GetMeetingList(local, QString());
    bool removed = false;
    // Removal runs before any fetching and does not depend on it, so meetings deleted on the
    // server disappear locally even when the later downloads fail.
    for (const TMeeting& meeting : local) {
        if (ids.contains(meeting.FID))
            continue;
        SetStatus(QStringLiteral("Sync %1 Entferne Sitzung %2: %3, %4")
                      .arg(inst, meeting.FID, FormatDateText(meeting.FMeetingDate), meeting.FName),
                  TStatusType::stInfo, BarLog);
        RemoveMeetingData(meeting.FClientID, meeting.FID);
        removed = true;
    }
    // One refresh after all removals instead of one per meeting.
    if (removed)
        Refresh(TRefreshType::rtMeetingList);

    const int count = FTable->RecordCount();
    // Decides from the stored record, if any, whether a row needs work. A meeting not stored yet
    // yields ssNone, which later makes SyncMeeting fetch it with AForce. The lambda is also used
    // to look ahead at the next row.
    const auto decide = [this](int ARow) {
        const QString id = FTable->AsString(ARow, QStringLiteral("id"));
        const auto stored = StoredOrNothing<TMeeting>([&] { return FDataSQL->GetMeetingById(id); });
        return stored ? EffectiveSyncStateFor(stored->FSyncState, FTable->AsString(ARow, QStringLiteral("committeeid")),
                                              FTable->AsDateTime(ARow, QStringLiteral("snapdatetime")),
                                              stored->FSnapdatetime, stored->FLastSync)
                      : TSyncState::ssNone;
    };
    // Keys of the lists prefetched for the next meeting. They are emptied for each meeting, so
    // only the lists started in this iteration are named.
    QStringList nextLists; // lists of the next meeting to synchronise, on their way
    for (int row = 0; row < count; ++row) {
        if (Terminated())
            return false;
        // One-based position for the texts. The percent uses integer division: row 1 of 8 gives n
        // = 2 and 2*100/8 = 25; the last row always shows 100. count is at least 1 inside the
        // loop, so no division by zero.
        const int n = row + 1;
        const QString id = FTable->AsString(row, QStringLiteral("id"));
        const QString committeeID = FTable->AsString(row, QStringLiteral("committeeid"));
        const TDateTime snapshot = FTable->AsDateTime(row, QStringLiteral("snapdatetime"));
        const TSyncState decision = decide(row);
        FCurrentObjectText = QStringLiteral("Sync %1 Sitzung [%2/%3] %4").arg(inst).arg(n).arg(count).arg(id);
        // Up-to-date meetings are skipped silently; no progress message and no file checks.
        if (decision == TSyncState::ssSuccessful)
            continue;
        SetStatus(QStringLiteral("Synchronisiere Sitzung %1 von %2 (%3%)").arg(n).arg(count).arg(n * 100 / count),
                  TStatusType::stInfo, Notification);
        // While downloads are stopped, every remaining meeting is reported and skipped; the loop
        // still runs to the end and the phase returns true.
        if (FStopDownloadingFiles) {
            SetStatus(FCurrentObjectText + QStringLiteral(": Sync nur über WLAN."), TStatusType::stInfo, BarLog);
            continue;
        }
        // A meeting ID that fails CheckFileID ends the whole phase, because the ID becomes part of
        // file paths.
        if (!CheckFileID(id))
            return false;
        const QString label = QStringLiteral("Sync %1 Sitzung [%2/%3]").arg(inst).arg(n).arg(count);
        // A meeting never stored before (ssNone) is synchronised with AForce, so any leftover
        // folder and record are removed before it is stored anew.
        if (!SyncMeeting(id, label, decision == TSyncState::ssNone))
            return false;
        // Marked ssIncomplete before items and documents are handled. If the run stops in between,
        // the meeting is not taken for done; ssSuccessful is set only after both steps succeeded.
        FDataSQL->SetSyncState(id, TObjectType::otMeeting, TSyncState::ssIncomplete, TDateTime::Now());
        // The meeting document list is requested now, so that it can arrive while the agenda items
        // are stored; SyncMeetingDocuments later fetches it under the same key.
        PrefetchList(MeetingDocumentsKey(id),
                     [id](TdmOzkRest& ARest, TMemTable& ATable) { ARest.GetMeetingDocumentList(id, ATable); });
        // The next meeting's own lists travel while this one is stored (a server far away answers late).
        nextLists.clear();
        // Looks ahead for the first later meeting that still needs work, and starts fetching only
        // that one's meeting record and agenda item list. This happens only with transfers enabled
        // and downloads not stopped.
        for (int next = row + 1; FTransfers && next < count && !FStopDownloadingFiles; ++next) {
            if (decide(next) == TSyncState::ssSuccessful)
                continue;
            const QString nextID = FTable->AsString(next, QStringLiteral("id"));
            nextLists = {MeetingKey(nextID), AgendaItemsKey(nextID)};
            PrefetchList(nextLists[0],
                         [nextID](TdmOzkRest& ARest, TMemTable& ATable) { ARest.GetMeeting(nextID, ATable); });
            PrefetchList(nextLists[1],
                         [nextID](TdmOzkRest& ARest, TMemTable& ATable) { ARest.GetAgendaitemsList(nextID, ATable); });
            break;
        }
        // Read back from the database, because SyncMeeting just stored the fields (client ID,
        // snapshot) that the item and document steps use to build paths.
        const TMeeting meeting = FDataSQL->GetMeetingById(id);
        if (!SyncAgendaItems(meeting, label, snapshot))
            return false;
        if (!SyncMeetingDocuments(meeting, committeeID, snapshot, label))
            return false;
        FDataSQL->SetSyncState(id, TObjectType::otMeeting, TSyncState::ssSuccessful, TDateTime::Now());
        Refresh(TRefreshType::rtMeetingList);
        ForgetPrefetched(nextLists); // whatever the meeting did not take
    }
    return true;
}

// The folder is removed only when both IDs pass IsSafeFileNamePart, since they form its path. The
// database record is deleted in either case, so a meeting with an odd ID still leaves the list.
void TSyncThread::RemoveMeetingData(const QString& AClientID, const QString& AMeetingID) {
    if (IsSafeFileNamePart(AClientID) && IsSafeFileNamePart(AMeetingID))
        RemoveInstanceFolder(GetMeetingDir(AClientID, AMeetingID));
    FDataSQL->DeleteMeeting(AMeetingID, true);
}

// Returns false when terminated, when the list fetch or the client ID check fails, or via
// ReportSyncError after an exception. Returns true without doing anything while downloads are
// stopped. On success the record is stored first, then the meeting's own content file.
bool TSyncThread::SyncMeeting(const QString& AMeetingID, const QString& ALabel, bool AForce) {
    if (Terminated())
        return false;
    if (FStopDownloadingFiles)
        return true;
    try {
        TMemTable t;
        // Uses the key under which ProcessMeetings may already have started fetching this meeting
        // during the previous iteration.
        if (!FetchList(
                MeetingKey(AMeetingID),
                [&AMeetingID](TdmOzkRest& ARest, TMemTable& ATable) { ARest.GetMeeting(AMeetingID, ATable); }, t) ||
            Terminated())
            return false;
        // An empty answer means the server no longer knows the meeting; the exception is turned
        // into a reported sync error by the catch below.
        if (t.RecordCount() == 0)
            throw Exception(QStringLiteral("Sitzung %1 nicht gefunden").arg(AMeetingID));
        FCurrentObjectText = ALabel + QStringLiteral(" Sitzungsdaten");
        SetStatus(FCurrentObjectText, TStatusType::stInfo, TStatusTargets{TStatusTarget::sltStatusbar});
        const auto s = [&t](const QString& c) { return t.AsString(0, c); };
        const auto d = [&t](const QString& c) { return t.AsDateTime(0, c); };
        const QString clientID = s(QStringLiteral("clientid"));
        // The client ID from the server is checked before it is used in any folder path, including
        // the removal that follows.
        if (!CheckFileID(clientID))
            return false;
        // A forced sync throws away the meeting's folder and record first, so nothing from an
        // earlier partial run survives.
        if (AForce) // everything of the meeting is fetched anew
            RemoveMeetingData(clientID, AMeetingID);

        TMeeting m;
        m.FID = AMeetingID;
        m.FName = s(QStringLiteral("name"));
        m.FLastSync = TDateTime::Now();
        m.FClientID = clientID;
        m.FMeetingDate = d(QStringLiteral("meetingdate"));
        // Boolean server flags are stored as 0 or 1.
        m.FPublicPart = t.AsBoolean(0, QStringLiteral("publicpart")) ? 1 : 0;
        m.FNonepublicPart = t.AsBoolean(0, QStringLiteral("nonepublicpart")) ? 1 : 0;
        m.FPublicstarttime = d(QStringLiteral("publicstarttime"));
        m.FPublicendtime = d(QStringLiteral("publicendtime"));
        m.FNonepublicstarttime = d(QStringLiteral("nonepublicstarttime"));
        m.FNonepublicendtime = d(QStringLiteral("nonepublicendtime"));
        m.FAbsolutestarttime = d(QStringLiteral("absolutestarttime"));
        const int state = t.AsInteger(0, QStringLiteral("state"));
        // Guards the ordinal conversion. A value outside 0 to MeetingStateCount-1, for example -1
        // or MeetingStateCount itself, is stored as msEinladung. It also gets no caption in the
        // index text below.
        const bool knownState = state >= 0 && state < MeetingStateCount;
        m.FMeetingstate = knownState ? MeetingStateFromOrdinal(state) : TMeetingState::msEinladung;
        m.FNum = s(QStringLiteral("num"));
        m.FExpirationdate = d(QStringLiteral("expirationdate"));
        m.FSnapdatetime = d(QStringLiteral("snapdatetime"));
        m.FCommitteeName = s(QStringLiteral("committeename"));
        m.FCommitteeID = s(QStringLiteral("committeeid"));
        m.FLocationName = s(QStringLiteral("locationname"));
        // Free text fields run from 1 to FreetextCount inclusive and match the server columns
        // freetext1caption, freetext1content and so on.
        for (int i = 1; i <= TMeeting::FreetextCount; ++i) {
            m.FreetextCaption(i) = s(QStringLiteral("freetext%1caption").arg(i));
            m.FreetextContent(i) = s(QStringLiteral("freetext%1content").arg(i));
        }
        // The record is saved before the content is fetched. If the download then fails, the
        // meeting stays ssIncomplete, as set by ProcessMeetings, and is taken again next run.
        FDataSQL->SaveMeeting(m);

        // A state outside the known values contributes no state text.
        const QString stateText = knownState ? MeetingStateCaption(m.FMeetingstate) : QString();
        // Search index text: name, committee, location, state caption and year, separated by
        // single spaces. An unknown state leaves two spaces in a row.
        const QString indexText = m.FName + QLatin1Char(' ') + m.FCommitteeName + QLatin1Char(' ') + m.FLocationName +
                                  QLatin1Char(' ') + stateText + QLatin1Char(' ') + YearOf(m.FMeetingDate);
        QString errorCode;
        // The result of this call is the result of the whole meeting step.
        return GetBlobAndSaveAsFile(AMeetingID, GetMeetingFilename(clientID, AMeetingID), indexText,
                                    TObjectType::otMeeting, errorCode);
    } catch (const std::exception& e) {
        return ReportSyncError(e);
    }
}

// Deletes files first, then the record, so no record is left pointing at a deleted file.
void TSyncThread::RemoveAgendaItemData(const TAgendaItem& AItem) {
    // The folder "ai" is shared by all items of the meeting: remove exactly this item's files.
    TAgendaItemDocumentList documents;
    // The document list must be read before DeleteAgendaItem, because it is the only source of the
    // document file names.
    FDataSQL->GetAgendaItemDocumentListByAgendaItemId(documents, AItem.FID);
    for (const TAgendaItemDocument& document : documents)
        RemoveStoredFile(document.FInternalFilename, true);
    RemoveStoredFile(AItem.FInternalFilename, true);
    FDataSQL->DeleteAgendaItem(AItem.FID, true);
    // QDir::rmdir removes only an empty directory, so the shared agenda item folder stays while
    // other items still have files in it.
    if (IsSafeFileNamePart(AItem.FClientID) && IsSafeFileNamePart(AItem.FMeetingID))
        QDir().rmdir(InstanceFolderPath(GetAgendaItemDir(AItem.FClientID, AItem.FMeetingID))); // only when empty
}

// Works in three passes over the server list. The first decides each item and starts its document
// list. The second queues item and document contents for prefetching. The third stores each item
// in turn. Vanished local items are removed before that. Returns false on termination, on a failed
// fetch or ID check, or after a reported exception.
bool TSyncThread::SyncAgendaItems(const TMeeting& AMeeting, const QString& ALabel, TDateTime AMeetingSnapshot) {
    if (Terminated())
        return false;
    if (FStopDownloadingFiles)
        return true;
    try {
        TMemTable t;
        const QString meetingID = AMeeting.FID;
        if (!FetchList(
                AgendaItemsKey(meetingID),
                [&meetingID](TdmOzkRest& ARest, TMemTable& ATable) { ARest.GetAgendaitemsList(meetingID, ATable); },
                t) ||
            Terminated())
            return false;
        // Items stored locally for this meeting but absent from the server list are removed with
        // their files.
        const QSet<QString> ids = IDsOf(t);
        TAgendaItemList local;
        FDataSQL->GetAgendaItemListByMeetingID(local, AMeeting.FID);
        bool removed = false;
        for (const TAgendaItem& item : local) {
            if (ids.contains(item.FID))
                continue;
            SetStatus(QStringLiteral("Sync %1 Entferne BV %2: %3, %4 %5")
                          .arg(FInst.FID, item.FID, FormatDateText(item.FMeetingdate), item.FNumbering,
                               item.VisibilityAsShortText()),
                      TStatusType::stInfo, BarLog);
            RemoveAgendaItemData(item);
            removed = true;
        }
        if (removed)
            Refresh(TRefreshType::rtMeetingDetails);

        const int count = t.RecordCount();
        // The decisions first, so that the contents to fetch can be on their way while earlier ones are stored:
        // with transfers in flight the pool fetches the items' document lists, then every content in the
        // order of storing (each item, then its documents).
        QList<std::optional<TAgendaItem>> storedItems;
        QList<TSyncState> decisions;
        for (int row = 0; row < count; ++row) {
            const QString id = t.AsString(row, QStringLiteral("id"));
            storedItems.append(StoredOrNothing<TAgendaItem>([&] { return FDataSQL->GetAgendaItemById(id); }));
            const auto& stored = storedItems.last();
            decisions.append(stored ? EffectiveSyncStateFor(stored->FSyncState,
                                                            t.AsString(row, QStringLiteral("committeeid")),
                                                            AMeetingSnapshot, stored->FSnapdatetime, stored->FLastSync)
                                    : TSyncState::ssNone);
            // Document lists are requested only for items that need work and whose ID passes
            // IsSafeFileNamePart, since the ID is part of later paths.
            if (decisions.last() != TSyncState::ssSuccessful && IsSafeFileNamePart(id))
                PrefetchList(AgendaItemDocumentsKey(id), [id](TdmOzkRest& ARest, TMemTable& ATable) {
                    ARest.GetAgendaItemDocumentsList(id, ATable);
                });
        }
        // Second pass: content fetches are queued in the same order the third pass stores them,
        // each item followed by its documents.
        for (int row = 0; row < count; ++row) {
            const QString id = t.AsString(row, QStringLiteral("id"));
            if (decisions[row] == TSyncState::ssSuccessful || !IsSafeFileNamePart(id))
                continue;
            const QString text = QStringLiteral("%1 TOP [%2/%3]").arg(ALabel).arg(row + 1).arg(count);
            // A meta-only update keeps the existing file, so its content is not fetched again.
            if (decisions[row] != TSyncState::ssUpdateMetaOnly)
                Prefetch(TObjectType::otAgendaItem, id, GetAgendaItemFilename(AMeeting.FClientID, AMeeting.FID, id),
                         text);
            // Document contents are planned only when the item's document list is already at hand;
            // otherwise they are fetched as SyncAgendaItemDocuments reaches them.
            if (const TMemTable* documents = PeekList(AgendaItemDocumentsKey(id))) {
                // Only FID, FCommitteeID, FClientID and FMeetingID are set, the fields
                // DecideAgendaItemDocuments reads.
                TAgendaItem planned; // what deciding needs; the item itself is stored in its turn
                planned.FID = id;
                planned.FCommitteeID = t.AsString(row, QStringLiteral("committeeid"));
                planned.FClientID = AMeeting.FClientID;
                planned.FMeetingID = AMeeting.FID;
                // The returned decisions are dropped; only the prefetching matters here, and the
                // decisions are made again when the documents are stored.
                DecideAgendaItemDocuments(*documents, planned, AMeetingSnapshot, text);
            }
        }
        for (int row = 0; row < count; ++row) {
            if (Terminated())
                return false;
            const auto s = [&t, row](const char* c) { return t.AsString(row, QString::fromLatin1(c)); };
            const QString id = s("id");
            const QString committeeID = s("committeeid");
            const auto& stored = storedItems[row];
            const TSyncState decision = decisions[row];
            FCurrentObjectText = QStringLiteral("%1 TOP [%2/%3]").arg(ALabel).arg(row + 1).arg(count);
            if (decision == TSyncState::ssSuccessful)
                continue;
            // Unlike the prefetch passes, which skip an ID that fails IsSafeFileNamePart, this
            // check ends the whole step.
            if (!CheckFileID(id))
                return false;
            const TDateTime meetingDate = t.AsDateTime(row, QStringLiteral("meetingdate"));
            QString internalName = GetAgendaItemFilename(AMeeting.FClientID, AMeeting.FID, id);
            // ssUpdateMetaOnly comes only from EffectiveSyncStateFor, called only for a stored
            // record, so stored holds a value here.
            if (decision == TSyncState::ssUpdateMetaOnly) {
                internalName = stored->FInternalFilename; // the content stays as it is
            } else {
                QString errorCode;
                if (!GetBlobAndSaveAsFile(id, internalName,
                                          s("name") + QLatin1Char(' ') + s("editor") + QLatin1Char(' ') +
                                              s("committeename") + QLatin1Char(' ') + YearOf(meetingDate),
                                          TObjectType::otAgendaItem, errorCode))
                    return false;
                // When the download reports an error code, that code is recorded in place of the
                // file name.
                if (!errorCode.isEmpty())
                    internalName = errorCode;
            }
            TAgendaItem item;
            item.FID = id;
            item.FName = s("name");
            item.FLastSync = TDateTime::Now();
            // Items carry the meeting's snapshot, which is what EffectiveSyncStateFor compares on
            // the next run.
            item.FSnapdatetime = AMeetingSnapshot;
            item.FInternalFilename = internalName;
            item.FGlobalid = s("globalid");
            item.FMeetingdate = meetingDate;
            item.FAgendaitemtype = s("agendaitemtype");
            item.FCommitteeID = committeeID;
            item.FCommitteeName = s("committeename");
            item.FOrderinmeeting = t.AsInteger(row, QStringLiteral("orderinmeeting"));
            item.FEditor = s("editor");
            item.FConorder_order = t.AsInteger(row, QStringLiteral("conorder_order"));
            item.FConorderid = s("conorderid");
            item.FRestricted = t.AsBoolean(row, QStringLiteral("restricted")) ? 1 : 0;
            item.FConordertype = s("conordertype");
            item.FNumbering = s("numbering");
            item.FMeetingID = AMeeting.FID;
            item.FClientID = AMeeting.FClientID;
            // The item's content and its document files are already on disk when the batch
            // commits. If SyncAgendaItemDocuments fails, the destructor still commits the item and
            // the documents queued so far, but not the ssSuccessful state.
            TSaveBatch records(*FDataSQL); // the item with its documents
            records.Add([this, item] { FDataSQL->SaveAgendaItem(item); });
            if (!SyncAgendaItemDocuments(item, AMeetingSnapshot, FCurrentObjectText, records))
                return false;
            // The sync time is taken when the write is queued, after the documents are done, not
            // at commit.
            records.Add([this, id, now = TDateTime::Now()] {
                FDataSQL->SetSyncState(id, TObjectType::otAgendaItem, TSyncState::ssSuccessful, now);
            });
            // Saved inside the try, so a failing commit is reported by ReportSyncError instead of
            // being swallowed by the destructor.
            records.Save();
        }
        return true;
    } catch (const std::exception& e) {
        return ReportSyncError(e);
    }
}

// Returns one decision per row, in table order. A document not stored yet gets ssNone. It also
// queues the content of every document that needs work and whose ID passes IsSafeFileNamePart.
QList<TSyncState> TSyncThread::DecideAgendaItemDocuments(const TMemTable& ATable, const TAgendaItem& AItem,
                                                         TDateTime AMeetingSnapshot, const QString& AText) {
    const int count = ATable.RecordCount();
    QList<TSyncState> decisions;
    for (int row = 0; row < count; ++row) {
        const QString id = ATable.AsString(row, QStringLiteral("id"));
        const auto stored =
            StoredOrNothing<TAgendaItemDocument>([&] { return FDataSQL->GetAgendaItemDocumentById(id); });
        decisions.append(stored ? EffectiveSyncStateFor(stored->FSyncState, AItem.FCommitteeID, AMeetingSnapshot,
                                                        stored->FSnapdatetime, stored->FLastSync)
                                : TSyncState::ssNone);
        if (decisions.last() != TSyncState::ssSuccessful && IsSafeFileNamePart(id))
            Prefetch(TObjectType::otAgendaItemDocument, id,
                     GetAgendaItemDocumentFilename(AItem.FClientID, AItem.FMeetingID, AItem.FID, id),
                     QStringLiteral("%1 TOP-Dok [%2/%3]").arg(AText).arg(row + 1).arg(count));
    }
    return decisions;
}

// Works for any list whose elements have FID and FInternalFilename. For each local document
// missing from AServerIDs it removes the file, then calls ADelete for the record. Returns whether
// anything was removed, so the caller refreshes once.
template <typename TDocumentList, typename TDelete>
bool TSyncThread::RemoveVanishedDocuments(const TDocumentList& ALocal, const QSet<QString>& AServerIDs,
                                          const QString& AKind, TDelete ADelete) {
    bool removed = false;
    for (const auto& document : ALocal) {
        if (AServerIDs.contains(document.FID))
            continue;
        SetStatus(QStringLiteral("Sync %1 Entferne %2 %3").arg(FInst.FID, AKind, document.FID), TStatusType::stInfo,
                  BarLog);
        RemoveStoredFile(document.FInternalFilename, true);
        ADelete(document.FID);
        removed = true;
    }
    return removed;
}

// Writes no records itself: each stored document is queued into the caller's batch, which commits
// it together with its agenda item.
bool TSyncThread::SyncAgendaItemDocuments(const TAgendaItem& AItem, TDateTime AMeetingSnapshot, const QString& AText,
                                          TSaveBatch& ARecords) {
    if (Terminated())
        return false;
    if (FStopDownloadingFiles)
        return true;
    try {
        TMemTable t;
        const QString itemID = AItem.FID;
        // Served from the list the pool may have prefetched in SyncAgendaItems, under the same
        // key.
        if (!FetchList(
                AgendaItemDocumentsKey(itemID),
                [itemID](TdmOzkRest& ARest, TMemTable& ATable) { ARest.GetAgendaItemDocumentsList(itemID, ATable); },
                t) ||
            Terminated())
            return false;
        const QSet<QString> ids = IDsOf(t);
        TAgendaItemDocumentList local;
        FDataSQL->GetAgendaItemDocumentListByAgendaItemId(local, AItem.FID);
        if (RemoveVanishedDocuments(local, ids, QStringLiteral("BV-Dokument"),
                                    [this](const QString& AID) { FDataSQL->DeleteAgendaItemDocument(AID); }))
            Refresh(TRefreshType::rtMeetingDetails);

        // Decided again now: removals since the plan may have changed what is stored.
        const int count = t.RecordCount();
        // Made after the removals above, so the decisions match what is stored now; a second
        // prefetch request is issued for what still needs work.
        const QList<TSyncState> decisions = DecideAgendaItemDocuments(t, AItem, AMeetingSnapshot, AText);
        for (int row = 0; row < count; ++row) {
            if (Terminated())
                return false;
            const auto s = [&t, row](const char* c) { return t.AsString(row, QString::fromLatin1(c)); };
            const QString id = s("id");
            const TSyncState decision = decisions[row];
            FCurrentObjectText = QStringLiteral("%1 TOP-Dok [%2/%3]").arg(AText).arg(row + 1).arg(count);
            if (decision == TSyncState::ssSuccessful)
                continue;
            if (!CheckFileID(id))
                return false;
            const TDateTime documentDate = t.AsDateTime(row, QStringLiteral("documentdate"));
            QString internalName = GetAgendaItemDocumentFilename(AItem.FClientID, AItem.FMeetingID, AItem.FID, id);
            QString errorCode;
            // Index text: document name and year.
            if (!GetBlobAndSaveAsFile(id, internalName, s("name") + QLatin1Char(' ') + YearOf(documentDate),
                                      TObjectType::otAgendaItemDocument, errorCode))
                return false;
            if (!errorCode.isEmpty())
                internalName = errorCode;
            // The record is built now, with ssSuccessful and the current time, and captured by
            // value; it is written only when the batch commits.
            ARecords.Add(
                [this, document = TAgendaItemDocument::Create(
                           id, s("name"), AItem.FClientID, AItem.FMeetingID, AItem.FID, documentDate, s("fileext"),
                           internalName, t.AsInteger(row, QStringLiteral("order")), AMeetingSnapshot, TDateTime::Now(),
                           TSyncState::ssSuccessful)] { FDataSQL->SaveAgendaItemDocument(document); });
        }
        return true;
    } catch (const std::exception& e) {
        return ReportSyncError(e);
    }
}

// Removes vanished meeting documents, then fetches the rest and commits all their records in one
// batch.
bool TSyncThread::SyncMeetingDocuments(const TMeeting& AMeeting, const QString& ACommitteeID,
                                       TDateTime AMeetingSnapshot, const QString& AText) {
    if (Terminated())
        return false;
    if (FStopDownloadingFiles)
        return true;
    // Declared outside the try, so on an exception or early return the destructor still commits
    // the documents already downloaded.
    TSaveBatch records(*FDataSQL);
    try {
        TMemTable t;
        const QString meetingID = AMeeting.FID;
        if (!FetchList(
                MeetingDocumentsKey(meetingID),
                [meetingID](TdmOzkRest& ARest, TMemTable& ATable) { ARest.GetMeetingDocumentList(meetingID, ATable); },
                t) ||
            Terminated())
            return false;
        // Local meeting documents missing from the server list are removed below.
        const QSet<QString> ids = IDsOf(t);
        TMeetingDocumentList local;
        FDataSQL->GetMeetingDocumentListByMeetingID(local, AMeeting.FID);
        if (RemoveVanishedDocuments(local, ids, QStringLiteral("Sitzungs-Dokument"),
                                    [this](const QString& AID) { FDataSQL->DeleteMeetingDocument(AID); }))
            Refresh(TRefreshType::rtMeetingDetails);

        const int count = t.RecordCount();
        QList<TSyncState> decisions;
        // Each row is decided before any content is fetched, and contents that need work are
        // queued so they can arrive while earlier ones are stored.
        for (int row = 0; row < count; ++row) {
            const QString id = t.AsString(row, QStringLiteral("id"));
            const auto stored = StoredOrNothing<TMeetingDocument>([&] { return FDataSQL->GetMeetingDocumentById(id); });
            decisions.append(stored ? EffectiveSyncStateFor(stored->FSyncState, ACommitteeID, AMeetingSnapshot,
                                                            stored->FSnapdatetime, stored->FLastSync)
                                    : TSyncState::ssNone);
            if (decisions.last() != TSyncState::ssSuccessful && IsSafeFileNamePart(id))
                Prefetch(TObjectType::otMeetingDocument, id,
                         GetMeetingDocumentFilename(AMeeting.FClientID, AMeeting.FID, id),
                         QStringLiteral("%1 Sitz-Dok [%2/%3]").arg(AText).arg(row + 1).arg(count));
        }
        for (int row = 0; row < count; ++row) {
            if (Terminated())
                return false;
            const auto s = [&t, row](const char* c) { return t.AsString(row, QString::fromLatin1(c)); };
            const QString id = s("id");
            const TSyncState decision = decisions[row];
            FCurrentObjectText = QStringLiteral("%1 Sitz-Dok [%2/%3]").arg(AText).arg(row + 1).arg(count);
            if (decision == TSyncState::ssSuccessful)
                continue;
            if (!CheckFileID(id))
                return false;
            QString internalName = GetMeetingDocumentFilename(AMeeting.FClientID, AMeeting.FID, id);
            QString errorCode;
            if (!GetBlobAndSaveAsFile(id, internalName, s("name"), TObjectType::otMeetingDocument, errorCode))
                return false;
            // The error code from the download takes the place of the file name in the record.
            if (!errorCode.isEmpty())
                internalName = errorCode;
            records.Add([this, document = TMeetingDocument::Create(
                                   id, s("name"), AMeeting.FClientID, AMeeting.FID,
                                   t.AsBoolean(row, QStringLiteral("isprotected")) ? 1 : 0, s("fileext"), internalName,
                                   AMeetingSnapshot, TDateTime::Now(), TSyncState::ssSuccessful)] {
                FDataSQL->SaveMeetingDocument(document);
            });
        }
        // Committed inside the try, so a commit error reaches ReportSyncError.
        records.Save();
        return true;
    } catch (const std::exception& e) {
        return ReportSyncError(e);
    }
}

// Removes local web documents missing from FTable, then queues the contents that are out of date
// and downloads and stores them one by one. Failures end the loop with break, so the prefetch pool
// is cleared and the list refreshed either way.
bool TSyncThread::ProcessWebDocuments() {
    const QString inst = FInst.FID;
    const QSet<QString> ids = IDsOf(*FTable);
    TWebDocumentList local;
    FDataSQL->GetWebDocumentList(local, QString());
    const bool removed = RemoveVanishedDocuments(local, ids, QStringLiteral("Dokument"),
                                                 [this](const QString& AID) { FDataSQL->DeleteWebDocument(AID); });
    if (removed)
        Refresh(TRefreshType::rtWebDocumentList);

    // Read again after the removals, so the up-to-date check sees only the records that remain.
    FDataSQL->GetWebDocumentList(local, QString());
    // Servers of version 8 or lower deliver no description and no folder; those records get an
    // empty description and folder ID "-1".
    const bool withFolders = FRESTConnection->RISInfo().Version > 8;
    const TMemTable& t = *FTable;
    const int count = t.RecordCount();
    // Which documents need fetching, so that their contents can be on their way early.
    const auto upToDate = [&](int ARow, const QString& AInternalName) {
        const QString id = t.AsString(ARow, QStringLiteral("id"));
        const auto found =
            std::find_if(local.cbegin(), local.cend(), [&id](const TWebDocument& w) { return w.FID == id; });
        return found != local.cend() && !(t.AsDateTime(ARow, QStringLiteral("lastchanged")) > found->FSnapDatetime) &&
               QFile::exists(InternalNameToDiskPath(FInstanceDir, AInternalName));
    };
    // First pass only queues downloads. Rows whose IDs fail IsSafeFileNamePart are skipped here,
    // but the second pass stops at them.
    for (int row = 0; row < count; ++row) {
        const QString id = t.AsString(row, QStringLiteral("id"));
        const QString clientID = t.AsString(row, QStringLiteral("clientid"));
        if (!IsSafeFileNamePart(id) || !IsSafeFileNamePart(clientID))
            continue;
        const QString internalName = GetWebDocumentFilename(clientID, id);
        if (!upToDate(row, internalName))
            Prefetch(TObjectType::otWebDocument, id, internalName,
                     QStringLiteral("Sync %1 Dokument [%2/%3] %4").arg(inst).arg(row + 1).arg(count).arg(id));
    }
    // stored records whether any document was saved, so the list is refreshed once at the end;
    // result is returned after the cleanup below.
    bool stored = false;
    bool result = true;
    for (int row = 0; row < count; ++row) {
        if (Terminated()) {
            result = false;
            break;
        }
        const int n = row + 1;
        const auto s = [&t, row](const char* c) { return t.AsString(row, QString::fromLatin1(c)); };
        const QString id = s("id");
        const QString clientID = s("clientid");
        const TDateTime lastChanged = t.AsDateTime(row, QStringLiteral("lastchanged"));
        FCurrentObjectText = QStringLiteral("Sync %1 Dokument [%2/%3] %4").arg(inst).arg(n).arg(count).arg(id);
        // Both IDs form the file path; a failing check stops the phase with false.
        if (!CheckFileID(id) || !CheckFileID(clientID)) {
            result = false;
            break;
        }
        QString internalName = GetWebDocumentFilename(clientID, id);
        if (upToDate(row, internalName))
            continue;
        SetStatus(QStringLiteral("Synchronisiere Dokument %1 von %2 (%3%)").arg(n).arg(count).arg(n * 100 / count),
                  TStatusType::stInfo, Notification);
        // With downloads stopped, each stale document is only reported; the loop continues.
        if (FStopDownloadingFiles) {
            SetStatus(FCurrentObjectText + QStringLiteral(": Sync nur über WLAN."), TStatusType::stInfo, BarLog);
            continue;
        }
        SetStatus(FCurrentObjectText, TStatusType::stInfo, BarLog);
        // The old file is replaced only by a complete new one (GetBlobAndSaveAsFile renames over it).
        const TDateTime documentDate = t.AsDateTime(row, QStringLiteral("documentdate"));
        QString errorCode;
        if (!GetBlobAndSaveAsFile(id, internalName,
                                  s("name") + QLatin1Char(' ') + YearOf(documentDate) + QLatin1Char(' ') +
                                      s("description"),
                                  TObjectType::otWebDocument, errorCode)) {
            result = false;
            break;
        }
        if (!errorCode.isEmpty())
            internalName = errorCode;
        // The record is saved only after its file is in place.
        FDataSQL->SaveWebDocument(TWebDocument::Create(
            id, s("name"), clientID, documentDate, s("fileext"), internalName, TDateTime::Now(), lastChanged,
            withFolders ? s("description") : QString(), withFolders ? s("folderid") : QStringLiteral("-1")));
        stored = true;
    }
    // Drops any prefetched content not taken, including after a break.
    ForgetPrefetched();
    if (stored)
        Refresh(TRefreshType::rtWebDocumentList);
    return result;
}
