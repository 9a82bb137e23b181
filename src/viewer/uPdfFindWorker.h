#pragma once
// The background step of the search in an open document: reads the text of every page with a document
// object of its own (a second MuPDF context on the same source, so the page view's rendering never waits
// for it) and finds the words on each page. Pages are read from a start page to the end, then from the
// first page, and each page's hits are handed over as soon as it is read, so that the first hit shows
// while the rest of a long document is still read.
//
// Threads: one worker thread per object (at the program's priority: a lower one made the first hit wait
// for every other process of a busy machine). The callbacks run on the worker thread (the owner posts them to
// its own thread) and carry the run number of Start; a new Start or Cancel stops the running read within
// a page (the engine's read is aborted), and no callback of an earlier run follows once they return.
// A page is first read as bare characters (quick); only a page that can hold a word is read with its layout.
// A run started held reads its start page and then waits for Resume: the page shown first renders without
// the rest of the document being read beside it.
// Errors: a page the engine cannot read (or one of absurd length) is reported as failed and the run goes on; a document
// that cannot be opened ends the run with the engine's message.

#include "uFPdf.h"
#include "uPdfFindHits.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class TPdfFindWorker {
public:
    struct TPageResult {
        quint64 Run = 0;
        int Page = -1;
        QList<TPdfFindHit> Hits;
        bool Failed = false;
    };
    using TPageDone = std::function<void(TPageResult aResult)>;
    // aError is empty when every page was read.
    using TRunDone = std::function<void(quint64 aRun, QString aError)>;

    // A page with more characters than this (a dense page has some thousands) counts as unreadable: its
    // text would cost memory out of all proportion.
    static constexpr qsizetype MaxPageChars = 2'000'000;

    TPdfFindWorker(TPageDone aPageDone, TRunDone aRunDone);
    ~TPdfFindWorker(); // stops the run and joins the thread
    TPdfFindWorker(const TPdfFindWorker&) = delete;
    TPdfFindWorker& operator=(const TPdfFindWorker&) = delete;

    // Searches aWords in the document of aSource from aStartPage on; returns the run's number. The
    // document stays open in the worker while the next run has the same source. With aHeld, only the
    // start page is read until Resume.
    quint64 Start(const TFPdfSource& aSource, const QStringList& aWords, int aStartPage, bool aHeld = false);
    // The held run reads on; nothing when none is held.
    void Resume();
    // Stops the running search; with aRelease also closes the worker's document.
    void Cancel(bool aRelease = false);

private:
    struct TJob {
        quint64 Run = 0;
        TFPdfSource Source;
        QStringList Words;
        int StartPage = 0;
        bool Held = false;
    };
    void Run();
    void Search(const TJob& aJob, TFPdfAbort& aAbort);
    bool Current(quint64 aRun);

    TPageDone FPageDone;
    TRunDone FRunDone;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::optional<TJob> FJob;     // waiting
    quint64 FRun = 0;             // number of the newest run; older ones are stale
    TFPdfAbort* FAbort = nullptr; // of the run being read
    bool FRelease = false;
    bool FResumed = false; // of the newest run
    bool FStop = false;
    std::unique_ptr<TFPdf> FDocument; // worker thread only
    TFPdfSource FOpenSource;          // worker thread only
    std::thread FThread;
};
