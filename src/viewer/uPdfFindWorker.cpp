#include "uPdfFindWorker.h"

#include "uErrors.h"

namespace {

bool SameSource(const TFPdfSource& a, const TFPdfSource& b) {
    // Bytes are compared by identity: the view's document shares one buffer with every run on it.
    return a.FileName == b.FileName && a.Password == b.Password && a.Bytes.constData() == b.Bytes.constData() &&
           a.Bytes.size() == b.Bytes.size();
}

} // namespace

TPdfFindWorker::TPdfFindWorker(TPageDone aPageDone, TRunDone aRunDone)
    : FPageDone(std::move(aPageDone)), FRunDone(std::move(aRunDone)), FThread([this] { Run(); }) {}

TPdfFindWorker::~TPdfFindWorker() {
    {
        std::lock_guard lock(FMutex);
        FStop = true;
        ++FRun;
        FJob.reset();
        if (FAbort)
            FAbort->Abort();
    }
    FWake.notify_all();
    FThread.join();
}

quint64 TPdfFindWorker::Start(const TFPdfSource& aSource, const QStringList& aWords, int aStartPage, bool aHeld) {
    quint64 run = 0;
    {
        std::lock_guard lock(FMutex);
        run = ++FRun;
        FJob = TJob{run, aSource, aWords, aStartPage, aHeld};
        FResumed = false;
        if (FAbort)
            FAbort->Abort();
    }
    FWake.notify_all();
    return run;
}

void TPdfFindWorker::Resume() {
    {
        std::lock_guard lock(FMutex);
        FResumed = true;
    }
    FWake.notify_all();
}

void TPdfFindWorker::Cancel(bool aRelease) {
    {
        std::lock_guard lock(FMutex);
        ++FRun;
        FJob.reset();
        FRelease = FRelease || aRelease;
        if (FAbort)
            FAbort->Abort();
    }
    FWake.notify_all();
}

bool TPdfFindWorker::Current(quint64 aRun) { return aRun == FRun && !FStop; }

void TPdfFindWorker::Run() {
    for (;;) {
        TJob job;
        TFPdfAbort abort;
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FStop || FJob || FRelease; });
            if (FStop)
                break;
            if (FRelease && !FJob) {
                FRelease = false;
                lock.unlock();
                FDocument.reset();
                continue;
            }
            FRelease = false;
            job = std::move(*FJob);
            FJob.reset();
            FAbort = &abort;
        }
        Search(job, abort);
        std::lock_guard lock(FMutex);
        FAbort = nullptr;
    }
    FDocument.reset();
}

void TPdfFindWorker::Search(const TJob& aJob, TFPdfAbort& aAbort) {
    // Callbacks run under the lock, so none of a stale run follows a Start or Cancel that has returned.
    const auto deliver = [this, &aJob](const std::function<void()>& aCall) {
        std::lock_guard lock(FMutex);
        if (Current(aJob.Run))
            aCall();
    };
    try {
        if (!FDocument || !SameSource(FOpenSource, aJob.Source)) {
            FDocument.reset();
            auto document = std::make_unique<TFPdf>();
            document->SetSource(aJob.Source);
            document->SetActive(true);
            FDocument = std::move(document);
            FOpenSource = aJob.Source;
        }
    } catch (const std::exception& e) {
        const QString message = ExceptionText(e);
        deliver([&] { FRunDone(aJob.Run, message); });
        return;
    }
    QStringList keys;
    for (const QString& word : aJob.Words)
        keys << FindKey(word);
    const int count = FDocument->PageCount();
    const int start = count > 0 ? std::clamp(aJob.StartPage, 0, count - 1) : 0;
    for (int step = 0; step < count; ++step) {
        if (aAbort.Aborted())
            return;
        const int page = (start + step) % count;
        TPageResult result{aJob.Run, page, {}, false};
        try {
            // The bare characters first: only a page that can hold a word is read with its layout.
            const TFPdfCharText chars = FDocument->PageChars(page, aAbort, MaxPageChars);
            if (chars.Truncated)
                result.Failed = true; // far beyond any page of text: not read with its layout
            else if (PageMayHold(chars.Text, keys))
                result.Hits = FindHitsOnPage(page, FDocument->PageText(page, aAbort), aJob.Words);
        } catch (const std::exception&) {
            if (aAbort.Aborted())
                return;
            result.Failed = true; // a damaged page: the others are still read
        }
        deliver([&] { FPageDone(std::move(result)); });
        std::this_thread::yield(); // as the render thread does: the window takes the page's hits at once
        if (step == 0 && aJob.Held && count > 1) {
            // Start and Cancel wake this wait as well: a stale run ends here.
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [&] { return FResumed || !Current(aJob.Run); });
        }
    }
    deliver([&] { FRunDone(aJob.Run, QString()); });
}
