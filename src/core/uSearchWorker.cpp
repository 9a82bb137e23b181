/*
 * Runs full-text searches on one background thread and hands the results to the owner's thread
 * piece by piece. Start stores a job and wakes Loop, which runs Execute: it searches, reports the
 * counts, reads each group's hits in slices, and ends with Finished or Failed. Every step passes
 * through Deliver, which drops the steps of runs no longer wanted and keeps at most one slice in
 * flight until Arrived, on the owner's thread, has taken it in. FLock and FWake guard the job, the
 * wanted run, the slice flag and the quit flag, which both threads share.
 */
#include "uSearchWorker.h"

#include "uDatabase.h"
#include "uUnmappedReads.h"

#include <QMetaObject>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

// A program Exception supplies its own message; any other exception's what() is decoded as local
// 8-bit text.
QString ErrorText(const std::exception& AError) {
    const auto* e = dynamic_cast<const Exception*>(&AError);
    return e ? e->Message() : QString::fromLocal8Bit(AError.what());
}

// The meetings and agenda items a run has read so far (its groups' rows and the documents' details): a
// broad result names most of them from both, and a meeting costs dozens of decryptions.
struct TReadRecords {
    QHash<QString, TMeeting> Meetings;
    QHash<QString, TAgendaItem> AgendaItems;

    // A row with an ID already known replaces the earlier one.
    template <typename TRecord> static void Note(QHash<QString, TRecord>& AKnown, const QList<TRecord>& ARows) {
        for (const TRecord& r : ARows)
            AKnown.insert(r.FID, r);
    }
    // What the lines name, from AKnown or read in one statement for the IDs not known yet.
    template <typename TRecord, typename TRead>
    static QHash<QString, TRecord> Named(QHash<QString, TRecord>& AKnown, const QStringList& AIDs, TRead ARead) {
        QHash<QString, TRecord> named;
        QSet<QString> missing;
        for (const QString& id : AIDs) {
            const auto it = AKnown.constFind(id);
            if (it != AKnown.cend())
                named.insert(id, *it);
            else
                missing.insert(id);
        }
        if (!missing.isEmpty()) {
            QList<TRecord> rows;
            ARead(rows, QStringList(missing.cbegin(), missing.cend()));
            Note(AKnown, rows);
            for (const TRecord& r : std::as_const(rows))
                named.insert(r.FID, r);
        }
        return named;
    }
};

// Reads the hits AFrom to AFrom+ACount of one group. Meeting and agenda-item rows are noted for
// later lookups, and document groups also fetch the meetings or agenda items they belong to. Any
// other group returns an empty slice.
TSearchSlice ReadSlice(TDBData& ADB, const TFulltextSearchResult& AResult, TObjectType AGroup, qsizetype AFrom,
                       qsizetype ACount, TReadRecords& ARead) {
    TSearchSlice s;
    s.Group = AGroup;
    s.From = AFrom;
    s.Requested = ACount;
    switch (AGroup) {
    case TObjectType::otMeeting:
        ADB.GetFulltextSearchSlice(s.Meetings, AResult, AFrom, ACount);
        TReadRecords::Note(ARead.Meetings, s.Meetings);
        break;
    case TObjectType::otAgendaItem:
        ADB.GetFulltextSearchSlice(s.AgendaItems, AResult, AFrom, ACount);
        TReadRecords::Note(ARead.AgendaItems, s.AgendaItems);
        break;
    case TObjectType::otWebDocument:
        ADB.GetFulltextSearchSlice(s.WebDocuments, AResult, AFrom, ACount);
        break;
    case TObjectType::otMeetingDocument: {
        ADB.GetFulltextSearchSlice(s.MeetingDocuments, AResult, AFrom, ACount);
        QStringList ids;
        for (const TMeetingDocument& d : std::as_const(s.MeetingDocuments))
            ids.append(d.FMeetingID);
        s.DocumentMeetings =
            TReadRecords::Named(ARead.Meetings, ids, [&](TMeetingList& AList, const QStringList& AIDs) {
                ADB.GetMeetingListByIDs(AList, AIDs);
            });
        break;
    }
    case TObjectType::otAgendaItemDocument: {
        ADB.GetFulltextSearchSlice(s.AgendaItemDocuments, AResult, AFrom, ACount);
        QStringList ids;
        for (const TAgendaItemDocument& d : std::as_const(s.AgendaItemDocuments))
            ids.append(d.FAgendaitemid);
        s.DocumentAgendaItems =
            TReadRecords::Named(ARead.AgendaItems, ids, [&](TAgendaItemList& AList, const QStringList& AIDs) {
                ADB.GetAgendaItemListByIDs(AList, AIDs);
            });
        break;
    }
    case TObjectType::otNote:
        ADB.GetFulltextSearchSlice(s.Notes, AResult, AFrom, ACount);
        break;
    case TObjectType::otUserDocument:
        ADB.GetFulltextSearchSlice(s.UserDocuments, AResult, AFrom, ACount);
        break;
    default:
        break;
    }
    return s;
}

} // namespace

// A slice fills only the lists of its group, so the sum is that group's row count.
qsizetype TSearchSlice::Count() const {
    return Meetings.size() + AgendaItems.size() + WebDocuments.size() + MeetingDocuments.size() +
           AgendaItemDocuments.size() + Notes.size() + UserDocuments.size();
}

TSearchWorker::TSearchWorker(QObject* AParent) : QObject(AParent) {}

TSearchWorker::~TSearchWorker() { Stop(); }

void TSearchWorker::Start(TDBData& ADB, TSearchRequest ARequest, TSearchCallbacks ACallbacks) {
    FCallbacks = std::move(ACallbacks);
    // The new number makes every queued step of an earlier run fail the check in Arrived.
    const quint64 run = ++FRun;
    {
        const std::lock_guard lock(FLock);
        FWanted = run;
        // Only one job waits at a time; the loop picks up the most recent one.
        FNext = TJob{run, &ADB, std::move(ARequest)}; // replaces a search that did not begin yet
        // The thread starts on first use, and again after Stop has joined it.
        if (!FThread.joinable()) {
            FQuit = false;
            FThread = std::thread([this] { Loop(); });
        }
    }
    FWake.notify_all();
}

void TSearchWorker::Cancel() {
    // Resetting the callbacks makes Arrived ignore any step already queued.
    FCallbacks.reset();
    {
        const std::lock_guard lock(FLock);
        FWanted = 0; // no run has this number
        FNext.reset();
    }
    FWake.notify_all(); // a run waiting to hand over a slice ends
}

void TSearchWorker::Stop() {
    Cancel();
    {
        const std::lock_guard lock(FLock);
        FQuit = true;
    }
    FWake.notify_all();
    if (FThread.joinable())
        FThread.join();
}

void TSearchWorker::Loop() {
    for (;;) {
        TJob job;
        {
            std::unique_lock lock(FLock);
            // Sleeps until there is a job or a request to quit; a quit wins over a waiting job.
            FWake.wait(lock, [this] { return FQuit || FNext.has_value(); });
            if (FQuit)
                return;
            job = std::move(*FNext);
            FNext.reset();
            // Clears the flag, so a slice left in flight by an abandoned run cannot block the new
            // one.
            FSliceOut = false;
        }
        if (!Cancelled(job.Run))
            Execute(job);
    }
}

void TSearchWorker::Execute(const TJob& AJob) {
    const quint64 run = AJob.Run;
    const TSearchRequest& request = AJob.Request;
    TDBData& db = *AJob.DB;
    try {
        // A broad search reads rows from all over the file: through the map they would stay resident.
        const TUnmappedReads unmapped(db);
        const QString words = db.PerformFulltextSearch(request.Text, request.UseAndSearch);
        if (Cancelled(run))
            return;
        const TFulltextSearchResult result = db.GetFulltextSearchResult(words, request.ClientID);
        // Returning early ends the run when it was cancelled or the worker is quitting.
        if (!Deliver(run, TStep::Counted, [result](const TSearchCallbacks& ACallbacks) {
                if (ACallbacks.Counted)
                    ACallbacks.Counted(result);
            }))
            return;
        TReadRecords read;
        // Each call first checks for cancellation, then reads the slice on this thread and waits
        // in Deliver until the previous slice was taken in.
        const auto deliverSlice = [&](TObjectType AGroup, qsizetype AFrom, qsizetype ACount) {
            if (Cancelled(run))
                return false;
            // Moved into the step: the slice is freed with the step, after the owner took it in.
            auto slice = std::make_shared<const TSearchSlice>(ReadSlice(db, result, AGroup, AFrom, ACount, read));
            return Deliver(run, TStep::Slice, [slice = std::move(slice)](const TSearchCallbacks& ACallbacks) {
                if (ACallbacks.Slice)
                    ACallbacks.Slice(*slice);
            });
        };
        // First what the top of each group shows, then the rest.
        const qsizetype first = std::max<qsizetype>(1, request.FirstSlice);
        const qsizetype further = std::max<qsizetype>(1, request.Slice);
        // The first pass gives every group its top rows before any group gets more.
        for (const TObjectType group : request.Groups) {
            const qsizetype count = result.Count(group);
            if (count > 0 && !deliverSlice(group, 0, std::min(first, count)))
                return;
        }
        for (const TObjectType group : request.Groups) {
            const qsizetype count = result.Count(group);
            for (qsizetype from = first; from < count; from += further)
                if (!deliverSlice(group, from, std::min(further, count - from)))
                    return;
        }
        Deliver(run, TStep::End, [](const TSearchCallbacks& ACallbacks) {
            if (ACallbacks.Finished)
                ACallbacks.Finished();
        });
    } catch (const std::exception& e) {
        const QString message = ErrorText(e);
        Deliver(run, TStep::End, [message](const TSearchCallbacks& ACallbacks) {
            if (ACallbacks.Failed)
                ACallbacks.Failed(message);
        });
    } catch (...) {
        Deliver(run, TStep::End, [](const TSearchCallbacks& ACallbacks) {
            if (ACallbacks.Failed)
                ACallbacks.Failed(QStringLiteral("Unbekannter Fehler bei der Suche"));
        });
    }
}

bool TSearchWorker::Deliver(quint64 ARun, TStep AKind, std::function<void(const TSearchCallbacks&)> AStep) {
    {
        std::unique_lock lock(FLock);
        // A slice waits while another is still out. The flag is set only when the run goes on, so
        // a cancelled run leaves it clear.
        if (AKind == TStep::Slice) {
            FWake.wait(lock, [&] { return !FSliceOut || Cancelled(ARun) || FQuit; });
            FSliceOut = !Cancelled(ARun) && !FQuit;
        }
        if (Cancelled(ARun) || FQuit)
            return false;
    }
    // Posted to the thread of this QObject, where Arrived runs the step.
    QMetaObject::invokeMethod(
        this, [this, ARun, AKind, step = std::move(AStep)] { Arrived(ARun, AKind, step); }, Qt::QueuedConnection);
    return true;
}

void TSearchWorker::Arrived(quint64 ARun, TStep AKind, const std::function<void(const TSearchCallbacks&)>& AStep) {
    // Steps of older runs, and of a cancelled run, are dropped without running.
    if (ARun != FRun || !FCallbacks)
        return; // a step of a cancelled or replaced search
    // The worker may read on once the slice is taken in, also when taking it in failed.
    struct TRelease {
        TSearchWorker* Self;
        bool Slice;
        ~TRelease() {
            if (!Slice)
                return;
            {
                const std::lock_guard lock(Self->FLock);
                Self->FSliceOut = false;
            }
            Self->FWake.notify_all();
        }
    } release{this, AKind == TStep::Slice};
    // A callback may start the next search or cancel this one: it runs on a copy.
    const TSearchCallbacks callbacks = *FCallbacks;
    // After the End step no later step of this run is delivered.
    if (AKind == TStep::End)
        FCallbacks.reset();
    AStep(callbacks);
}
