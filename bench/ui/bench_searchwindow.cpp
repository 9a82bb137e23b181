// bench_searchwindow [work folder, default /tmp] [--rebuild]   (offscreen platform; BENCH_REFERENCE=1: first
// the synchronous path the window took before, on the user-interface thread)
//
// The real main window on bench_wordindex's instance (300,000 words, 50,000 objects, about 2 million
// mappings; built once into <work folder>/bench_searchwindow and reused): login, then
//   1. a broad fragment typed into the start page's search field and Enter,
//   2. another broad fragment typed on the search page (search as you type, keys 120 ms apart),
//   3. an AND of the two typed on the search page.
// Per case: the longest stretch the user-interface thread was busy without returning to its event loop
// (a 5 ms timer whose lateness is recorded), the time from the last key to the first painted result line
// and to all groups filled, and the peak memory of the process (VmHWM). Targets: busy <= 50 ms, first line
// <= 300 ms, all groups <= 1 s, peak <= 200 MiB. The window runs in a child process of its own, so the
// peak is the program's and not the set-up's.

#include "eListViewSearch.h"
#include "eLoginQuery.h"
#include "uBenchMemory.h"
#include "eMainFrame.h"
#include "uProcessUntil.h"
#include "fTavolindMain.h"
#include "uBaseSystem.h"
#include "uBenchWordBase.h"
#include "uDatabase.h"
#include "uFormSupport.h"
#include "uListViewLines.h"
#include "uMessageDialogs.h"
#include "uTestChild.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <stdexcept>

namespace {

using BenchWordBase::Password;
// Waiting looks at its condition every 2 ms: the times measured are read when it holds.
constexpr int WaitMs = 600000, TickMs = 2;

double ProcessStatusMiB(const char* AField) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(AField))
            return line.mid(qstrlen(AField)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// CPU time of the process, or of the calling thread.
double CpuMs(clockid_t AClock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec ts{};
    clock_gettime(AClock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

QString LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().split(' ').value(0)) : QString();
}

// ---- set-up (parent process) ----

// ---- the window (child process) ----

// Records the longest gap between two runs of a 5 ms timer (minus the 5 ms) and, after each return to
// the event loop, whether a condition holds.
class TProbe : public QObject {
public:
    TProbe() {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(5);
        connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
        FClock.start();
    }
    void Start() {
        FLongest = FLongestCpu = 0;
        FLast = Now();
        FLastCpu = CpuMs(CLOCK_THREAD_CPUTIME_ID);
        FTimer.start();
    }
    void Stop() { FTimer.stop(); }
    double Now() const { return double(FClock.nsecsElapsed()) / 1e6; }
    // The longest stretch in elapsed time, and the most CPU time the thread spent between two runs of the
    // timer (on a loaded machine the elapsed stretch also holds the time other processes had the CPU).
    double Longest() const { return FLongest; }
    double LongestCpu() const { return FLongestCpu; }

private:
    void Tick() {
        const double now = Now();
        const double cpu = CpuMs(CLOCK_THREAD_CPUTIME_ID);
        FLongest = std::max(FLongest, now - FLast - 5);
        FLongestCpu = std::max(FLongestCpu, cpu - FLastCpu);
        FLast = now;
        FLastCpu = cpu;
    }
    QTimer FTimer;
    QElapsedTimer FClock;
    double FLast = 0, FLastCpu = 0;
    double FLongest = 0, FLongestCpu = 0;
};

// Notes the first paint of the list's viewport that shows a data line.
class TFirstLinePaint : public QObject {
public:
    TFirstLinePaint(TSearchListViewFrame& AFrame, const TProbe& AProbe)
        : FFrame(AFrame), FLines(Child<TListView>(AFrame, "ListView")->viewport()), FProbe(AProbe) {
        FLines->installEventFilter(this);
    }
    ~TFirstLinePaint() override { FLines->removeEventFilter(this); }
    // From now on (the search of the case runs: its lines are the only ones in the list).
    void Arm() {
        Armed = true;
        At = -1;
    }
    bool Armed = false;
    double At = -1;

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override {
        if (Armed && AEvent->type() == QEvent::Paint && At < 0 && FFrame.Model().DataCount() > 0)
            At = FProbe.Now();
        return false;
    }

private:
    TSearchListViewFrame& FFrame;
    QWidget* FLines;
    const TProbe& FProbe;
};

struct TCaseResult {
    double Busy = 0, BusyCpu = 0, FirstLine = -1, AllFilled = -1, PeakMiB = 0;
    double UiCpu = 0, OtherCpu = 0;  // from the last key to all groups filled
    double AnonMiB = 0, FileMiB = 0; // sampled highest during the case
    int Lines = 0;
};

bool Filled(TSearchListViewFrame& AFrame) { return !AFrame.Searching() && AFrame.Model().DataCount() > 0; }

// Runs one case: AKeys does the typing and returns the time of its last key; then waits until the
// search's lines are all in and the event loop idles.
TCaseResult RunCase(TSearchListViewFrame& AFrame, TProbe& AProbe, const std::function<double()>& AKeys) {
    TFirstLinePaint paint(AFrame, AProbe);
    TCaseResult r;
    AProbe.Start();
    const double lastKey = AKeys();
    const double uiCpu = CpuMs(CLOCK_THREAD_CPUTIME_ID), allCpu = CpuMs();
    // Lines of a search cancelled by a later key may still stand in the list until the case's search
    // starts (at once after Enter, after the typing pause otherwise): only its end counts.
    double filledAt = -1;
    const auto check = [&] {
        if (!paint.Armed && AFrame.Searching())
            paint.Arm();
        if (paint.Armed && filledAt < 0 && Filled(AFrame)) {
            filledAt = AProbe.Now();
            r.UiCpu = CpuMs(CLOCK_THREAD_CPUTIME_ID) - uiCpu;
            r.OtherCpu = CpuMs() - allCpu - r.UiCpu;
        }
    };
    QMetaObject::Connection idle =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, check);
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        r.AnonMiB = std::max(r.AnonMiB, ProcessStatusMiB("RssAnon:"));
        r.FileMiB = std::max(r.FileMiB, ProcessStatusMiB("RssFile:"));
    });
    sampler.start(20);
    check();
    const bool done = ProcessUntil([&] { return filledAt >= 0 && paint.At >= 0; }, 120000, TickMs);
    QObject::disconnect(idle);
    // A little more of the event loop: work left after the last line counts as busy too.
    const double settle = AProbe.Now() + 200;
    ProcessUntil([&] { return AProbe.Now() >= settle; }, WaitMs, TickMs);
    AProbe.Stop();
    sampler.stop();
    r.Busy = AProbe.Longest();
    r.BusyCpu = AProbe.LongestCpu();
    r.FirstLine = done ? paint.At - lastKey : -1;
    r.AllFilled = done ? filledAt - lastKey : -1;
    r.Lines = AFrame.Model().DataCount();
    r.PeakMiB = ProcessStatusMiB("VmHWM:");
    return r;
}

void Report(const char* ALabel, const TCaseResult& AR) {
    const auto verdict = [](bool AMet) { return AMet ? "met" : "MISSED"; };
    std::printf("%s:\n  busy %.1f ms (<= 50: %s; CPU of the thread in its busiest stretch %.1f ms), first line %.1f ms "
                "(<= 300: %s), all groups %.1f ms (<= 1000: %s), "
                "%d lines, peak %.0f MiB (<= 200: %s; sampled highest: anonymous %.0f MiB, mapped files %.0f MiB)\n  "
                "CPU until all groups: user-interface thread %.0f ms, other "
                "threads %.0f ms; load average %s\n",
                ALabel, AR.Busy, verdict(AR.Busy <= 50), AR.BusyCpu, AR.FirstLine,
                verdict(AR.FirstLine >= 0 && AR.FirstLine <= 300), AR.AllFilled,
                verdict(AR.AllFilled >= 0 && AR.AllFilled <= 1000), AR.Lines, AR.PeakMiB, verdict(AR.PeakMiB <= 200),
                AR.AnonMiB, AR.FileMiB, AR.UiCpu, AR.OtherCpu, qPrintable(LoadAverage()));
}

// Types AText key by key, AGapMs apart, into AEdit (which has the focus); the time of the last key.
double TypeSlowly(QLineEdit* AEdit, const QString& AText, int AGapMs, const TProbe& AProbe) {
    double last = 0;
    for (const QChar c : AText) {
        const double due = AProbe.Now() + AGapMs;
        last = AProbe.Now();
        QTest::keyClicks(AEdit, QString(c));
        ProcessUntil([&] { return AProbe.Now() >= due; }, WaitMs, TickMs);
    }
    return last;
}

// The path the window took before its search had a worker, on this thread: the word IDs, the counts,
// then every group in slices of 100 with each line built as the list built it (documents looking up
// their meeting or agenda item line by line). Printed as the reference the worker is measured against.
void SynchronousReference(TBaseSystem& ACore, const QString& AText, bool AAnd) {
    QElapsedTimer t;
    t.start();
    const QString words = ACore.PerformFulltextSearch(AText, AAnd);
    const double wordsMs = double(t.nsecsElapsed()) / 1e6;
    const TFulltextSearchResult result = ACore.GetFulltextSearchResult(words);
    const double countMs = double(t.nsecsElapsed()) / 1e6 - wordsMs;
    double readMs = 0, linesMs = 0;
    qsizetype lines = 0;
    const auto group = [&](auto AList, TObjectType AType, auto ABuild) {
        for (qsizetype from = 0; from < result.Count(AType); from += 100) {
            QElapsedTimer step;
            step.start();
            ACore.GetFulltextSearchSlice(AList, result, from, 100);
            readMs += double(step.nsecsElapsed()) / 1e6;
            step.restart();
            for (const auto& r : std::as_const(AList))
                lines += ABuild(r).Text.size() > 0 ? 1 : 0;
            linesMs += double(step.nsecsElapsed()) / 1e6;
        }
    };
    group(TMeetingList(), TObjectType::otMeeting, [](const TMeeting& r) { return ListLines::Meeting(r, false); });
    group(TAgendaItemList(), TObjectType::otAgendaItem,
          [](const TAgendaItem& r) { return ListLines::AgendaItem(r, false); });
    group(TWebDocumentList(), TObjectType::otWebDocument,
          [](const TWebDocument& r) { return ListLines::WebDocument(r); });
    group(TMeetingDocumentList(), TObjectType::otMeetingDocument,
          [](const TMeetingDocument& r) { return ListLines::MeetingDocument(r, false); });
    group(TAgendaItemDocumentList(), TObjectType::otAgendaItemDocument,
          [](const TAgendaItemDocument& r) { return ListLines::AgendaItemDocument(r, false); });
    std::printf("reference, the synchronous path on this thread, \"%s\"%s: word IDs %.1f ms, counts %.1f ms, "
                "%lld rows read in slices of 100 %.1f ms, their lines built one lookup each %.1f ms\n",
                qPrintable(AText), AAnd ? " (AND)" : "", wordsMs, countMs, static_cast<long long>(lines), readMs,
                linesMs);
}

int WindowChild(int argc, char** argv, const QString& ABase) {
    TGuardedApplication app(argc, argv);
    TScopedQueuedMessages boxes;
    TMainWindowOptions options;
    options.BaseDir = ABase;
    options.WatchSessionLock = false;
    TfrmTavolindMain window(options);
    window.show();
    if (!ProcessUntil([&] { return window.LoginQueryView() && window.LoginQueryView()->isVisible(); }, 60000, TickMs))
        throw std::runtime_error("no login screen");
    std::printf("peak before login: %.0f MiB\n", ProcessStatusMiB("VmHWM:"));
    window.LoginQueryView()->SetPassword(Password);
    QElapsedTimer login;
    login.start();
    Child<QPushButton>(*window.LoginQueryView(), "btnLogin")->click();
    if (!ProcessUntil([&] { return window.MainView() && window.MainView()->isVisible(); }, 60000, TickMs))
        throw std::runtime_error("no start page");
    const double shownMs = double(login.nsecsElapsed()) / 1e6;
    // The background work of the login (word list and mappings, the index run): until the process's CPU
    // time stands still for half a second.
    double cpu = CpuMs();
    QDeadlineTimer quietFor(500);
    // Sampled meanwhile: the most anonymous memory (heap, stacks) and the most pages of mapped files
    // (libraries and the memory-mapped database) resident; VmHWM is their sum at its highest.
    double anonMiB = 0, fileMiB = 0;
    ProcessUntil(
        [&] {
            anonMiB = std::max(anonMiB, ProcessStatusMiB("RssAnon:"));
            fileMiB = std::max(fileMiB, ProcessStatusMiB("RssFile:"));
            if (!quietFor.hasExpired())
                return false;
            const double now = CpuMs();
            const bool quiet = now - cpu < 50 && !window.Core().WordThreadRunning();
            cpu = now;
            quietFor.setRemainingTime(500);
            return quiet;
        },
        180000, 100);
    std::printf("login: start page after %.0f ms, background work done after %.1f s; peak after login %.0f MiB "
                "(<= 200: %s), resident now %.0f MiB; sampled highest: anonymous %.0f MiB, mapped files %.0f MiB\n",
                shownMs, double(login.nsecsElapsed()) / 1e9, ProcessStatusMiB("VmHWM:"),
                ProcessStatusMiB("VmHWM:") <= 200 ? "met" : "MISSED", ProcessStatusMiB("VmRSS:"), anonMiB, fileMiB);

    if (qEnvironmentVariableIsSet("BENCH_REFERENCE"))
        SynchronousReference(window.Core(), QStringLiteral("mein"), false);

    TMainFrame& main = *window.MainView();
    TProbe probe;
    // 1. Start page: a broad fragment and Enter.
    QLineEdit* startSearch = Child<QLineEdit>(main, "edtStartSearch");
    QLineEdit* search = search;
    main.ChooseNavigationItem(int(TMainPageTag::mpStart));
    startSearch->setFocus();
    startSearch->setText(QStringLiteral("mein"));
    QCoreApplication::processEvents();
    main.ChooseNavigationItem(int(TMainPageTag::mpSearch)); // creates the search page's frame
    auto* frame = main.findChild<TSearchListViewFrame*>();
    main.ChooseNavigationItem(int(TMainPageTag::mpStart));
    if (!frame)
        throw std::runtime_error("no search list");
    Report("start page, \"mein\" + Enter", RunCase(*frame, probe, [&] {
               const double at = probe.Now();
               QTest::keyClick(startSearch, Qt::Key_Return);
               return at;
           }));
    // 2. Search page: another broad fragment typed.
    search->setFocus();
    search->clear();
    Child<QCheckBox>(main, "swSearchAnd")->setChecked(true);
    Report("search page, \"wehr\" typed",
           RunCase(*frame, probe, [&] { return TypeSlowly(search, QStringLiteral("wehr"), 120, probe); }));
    // 3. Search page: an AND of both.
    search->clear();
    Report("search page, \"mein wehr\" typed (AND)",
           RunCase(*frame, probe, [&] { return TypeSlowly(search, QStringLiteral("mein wehr"), 120, probe); }));
    if (!boxes->Shown().isEmpty())
        std::printf("message boxes shown: %s\n", qPrintable(boxes->ShownTexts().join(QStringLiteral(" | "))));
    window.Core().StopThreads(true);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        if (argc == 3 && QByteArray(argv[1]) == "--window-child")
            return WindowChild(argc, argv, QString::fromLocal8Bit(argv[2]));
        QCoreApplication app(argc, argv);
        const QStringList args = app.arguments().mid(1);
        const QString work = args.value(0, QStringLiteral("/tmp")).startsWith(QLatin1Char('-'))
                                 ? QStringLiteral("/tmp")
                                 : args.value(0, QStringLiteral("/tmp"));
        const QString base = work + QStringLiteral("/bench_searchwindow");
        const QString ready = base + QStringLiteral("/ready");
        if (args.contains(QStringLiteral("--rebuild")) || !QFile::exists(ready)) {
            QDir(base).removeRecursively();
            QElapsedTimer t;
            t.start();
            BenchWordBase::Build(base);
            QFile marker(ready);
            if (!marker.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write " + ready.toStdString());
            std::printf("instance built in %s in %.1f s\n", qPrintable(base), double(t.elapsed()) / 1000);
        } else {
            std::printf("instance reused from %s (--rebuild builds it anew)\n", qPrintable(base));
        }
        // Free pages for the child: the machine's first touch of memory is slow.
        TouchMemory(1);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--window-child"), base});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::fprintf(stderr, "bench_searchwindow: the window's process failed\n");
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_searchwindow: %s\n", e.what());
        return 1;
    }
}
