// bench_mainwindow [MESSAGES] [WORDS]   (defaults 20000, 300000; offscreen platform)
//
// 1. Status throughput: a worker sends MESSAGES status messages through the core to the main window, and
//    in the same run the same messages to an empty receiver (a bare core). Prints the worker's time for
//    both (target: the window costs the worker at most 10 %), how often the status bar repainted per
//    second (target: at most 20, the first repaint free) with the shortest gap between two, and whether
//    every log line arrived in order.
// 2. Start: process start to the login screen shown, measured in a child process that starts like the
//    program (target: 300 ms).
// 3. Login to the start page shown on an instance with WORDS words in its word list (target: 400 ms; the
//    word list loads in the background).

#include "fTavolindMain.h"
#include "eLoginQuery.h"
#include "eMainFrame.h"
#include "uBenchWordBase.h"
#include "uProcessUntil.h"
#include "uBaseSystem.h"
#include "uBaseThread.h"
#include "uDatabase.h"
#include "uEncryptionSupport.h"
#include "uFormSupport.h"
#include "uMessageDialogs.h"
#include "uWordList.h"
#include "uTestChild.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <stdexcept>

namespace {

using BenchWordBase::Password;
constexpr int WaitMs = 600000;

// Milliseconds since this process started (from /proc/self/stat, field 22, in clock ticks since boot).
double MsSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = stat.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 overall
    const double up = uptime.readAll().split(' ').value(0).toDouble();
    return (up - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

// A synchronisation that only reports: AMessages status lines, timed inside the worker.
class TReportingThread : public TBaseThread {
public:
    TReportingThread(const TInstance& AInst, TDBData* ADB, const TSettings& ASettings, TCipherData* ACipher,
                     int AMessages, std::atomic<qint64>& AWorkerNs)
        : TBaseThread(AInst, ADB, ASettings, ACipher), FMessages(AMessages), FWorkerNs(AWorkerNs) {}

protected:
    void run() override {
        QElapsedTimer t;
        t.start();
        for (int i = 1; i <= FMessages && !Terminated(); ++i)
            SetStatus(QStringLiteral("Meldung %1").arg(i), TStatusType::stInfo, StatusTargetsDefault);
        FWorkerNs = t.nsecsElapsed();
    }

private:
    int FMessages;
    std::atomic<qint64>& FWorkerNs;
};

TThreadFactories ReportingFactories(int AMessages, std::atomic<qint64>& AWorkerNs) {
    TThreadFactories f = TThreadFactories::Default();
    f.Sync = [AMessages, &AWorkerNs](const TInstance& AInst, TDBData* ADB, const TSettings& ASettings,
                                     TCipherData* ACipher, const TRefreshEvent&) -> TBaseThread* {
        return new TReportingThread(AInst, ADB, ASettings, ACipher, AMessages, AWorkerNs);
    };
    return f;
}

void WriteWordList(const QString& ABase, const QString& AInstanceID, int AWords) {
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPRSTUVWZÄÖÜEEINRST");
    quint32 seed = 4711;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    std::vector<TWordEntry> entries;
    entries.reserve(size_t(AWords));
    for (int i = 0; i < AWords; ++i) {
        QString word;
        const int length = 3 + int(next() % 10);
        for (int k = 0; k < length; ++k)
            word += letters[int(next() % letters.size())];
        for (int n = i; n > 0; n /= 26)
            word += QChar(u'A' + n % 26);
        entries.push_back({word, i + 1});
    }
    TWordList list;
    list.Add(entries);
    QByteArray text = list.ToText();
    const QString dataFolder = ABase + QStringLiteral("/data/");
    TDBMeta meta(nullptr);
    meta.SetDatabaseFilename(dataFolder + QStringLiteral("meta.s3db"));
    TCipherData cipher(1048576);
    if (!cipher.DecryptGlobalHeader(
            Password, TCipherData::HexToTBytes(meta.GetMetaFieldValue(QStringLiteral("GLOBALHEADER"), QString()))))
        throw std::runtime_error("header not readable");
    QBuffer plain(&text);
    plain.open(QIODevice::ReadOnly);
    QDir().mkpath(dataFolder + AInstanceID);
    cipher.EncryptStreamToFile(AInstanceID, plain, dataFolder + AInstanceID + QStringLiteral("/Wordlist.txt"));
}

// Counts the paints of a widget and the shortest time between two of them.
class TPaintCounter : public QObject {
public:
    TPaintCounter() { FClock.start(); }
    int Paints = 0;
    double ShortestGapMs = -1; // none while fewer than two paints

protected:
    bool eventFilter(QObject*, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::Paint) {
            const double now = double(FClock.nsecsElapsed()) / 1e6;
            if (Paints > 0 && (ShortestGapMs < 0 || now - FLastMs < ShortestGapMs))
                ShortestGapMs = now - FLastMs;
            FLastMs = now;
            ++Paints;
        }
        return false;
    }

private:
    QElapsedTimer FClock;
    double FLastMs = 0;
};

void StatusThroughput(int AMessages) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base"));
    BenchWordBase::Prepare(base);
    std::atomic<qint64> workerNs{0};

    // Reference: the same worker and messages to an empty receiver.
    double emptyMs = 0;
    {
        TBaseSystem core(base);
        core.SetOnStatusEvent([](const QString&, TStatusType, TStatusTargets) {});
        core.SetThreadFactories(ReportingFactories(AMessages, workerNs));
        core.SetLoginStartsBackgroundWork(false);
        core.Login(Password);
        QElapsedTimer wall;
        wall.start();
        core.SynchronizeAllInstances();
        ProcessUntil([&] { return workerNs != 0 && !core.SyncThreadRunning(); }, WaitMs);
        emptyMs = double(workerNs) / 1e6;
        std::printf("empty receiver: worker %.1f ms for %d messages (%.0f messages/s), wall %.1f ms\n", emptyMs,
                    AMessages, AMessages / (emptyMs / 1000), double(wall.nsecsElapsed()) / 1e6);
        core.Logout();
    }

    TScopedQueuedMessages boxes;
    TMainWindowOptions options;
    options.BaseDir = base;
    options.WatchSessionLock = false;
    options.PrepareCore = [&](TBaseSystem& ACore) {
        ACore.SetThreadFactories(ReportingFactories(AMessages, workerNs));
        ACore.SetLoginStartsBackgroundWork(false);
    };
    TfrmTavolindMain window(options);
    window.show();
    ProcessUntil([&] { return window.LoginQueryView()->isVisible(); }, WaitMs);
    window.LoginQueryView()->SetPassword(Password);
    Child<QPushButton>(*window.LoginQueryView(), "btnLogin")->click();
    auto* label = window.findChild<QLabel*>(QStringLiteral("lblStatus"));
    TPaintCounter paints;
    label->installEventFilter(&paints);
    int expected = 1;
    bool inOrder = true;
    window.StatusLog().SetOnLogTextAdded([&](const QString& ALine) {
        const qsizetype at = ALine.indexOf(QStringLiteral("Meldung "));
        if (at < 0)
            return;
        inOrder = inOrder && ALine.mid(at + 8).toInt() == expected;
        ++expected;
    });
    workerNs = 0;
    QElapsedTimer wall;
    wall.start();
    window.Core().SynchronizeAllInstances();
    ProcessUntil([&] { return workerNs != 0 && !window.Core().SyncThreadRunning(); }, WaitMs);
    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    const double windowMs = double(workerNs) / 1e6;
    const double ratio = windowMs / emptyMs;
    // At most 20 a second, counted so that a run of a few milliseconds is judged fairly: the first
    // repaint is free, then one per full 50 ms of the run. (A single gap may be shorter when the first
    // repaint came late: the label's text changes at most every 50 ms, its paint follows when the event
    // loop gets to it.)
    const double repaintsPerSecond = paints.Paints / (wallMs / 1000);
    const bool repaintsMet = paints.Paints <= 1 + int(wallMs / 50);
    std::printf("main window:    worker %.1f ms (%.2f x the empty receiver; target <= 1.10: %s), wall %.1f ms\n",
                windowMs, ratio, ratio <= 1.10 ? "met" : "MISSED", wallMs);
    std::printf("status bar: %d repaints in %.1f ms = %.1f per second, shortest gap %.1f ms (target <= 20 per "
                "second, the first one free: %s)\n",
                paints.Paints, wallMs, repaintsPerSecond, paints.ShortestGapMs, repaintsMet ? "met" : "MISSED");
    std::printf("log lines: %d of %d, in order: %s\n", expected - 1, AMessages, inOrder ? "yes" : "NO");
    window.StatusLog().SetOnLogTextAdded({});
}

void LoginToStartPage(int AWords) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base"));
    const QString id = BenchWordBase::Prepare(base);
    WriteWordList(base, id, AWords);
    TScopedQueuedMessages boxes;
    TMainWindowOptions options;
    options.BaseDir = base;
    options.WatchSessionLock = false;
    TfrmTavolindMain window(options);
    window.show();
    ProcessUntil([&] { return window.LoginQueryView()->isVisible(); }, WaitMs);
    window.LoginQueryView()->SetPassword(Password);
    QElapsedTimer t;
    t.start();
    Child<QPushButton>(*window.LoginQueryView(), "btnLogin")->click();
    ProcessUntil([&] { return window.MainView() && window.MainView()->isVisible(); }, WaitMs);
    QCoreApplication::processEvents(); // the first paint of the start page
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("login to the start page with %d words: %.1f ms (target <= 400 ms: %s)%s\n", AWords, ms,
                ms <= 400 ? "met" : "MISSED", boxes->Shown().isEmpty() ? "" : " (a message box was shown)");
    window.Core().StopThreads(true);
}

// Child mode: start like the program and report when the login screen is shown.
int StartupChild(int argc, char** argv, const QString& ABase) {
    TGuardedApplication app(argc, argv);
    TMainWindowOptions options;
    options.BaseDir = ABase;
    options.WatchSessionLock = false;
    TfrmTavolindMain window(options);
    QObject::connect(&window, &TfrmTavolindMain::FirstScreenShown, [&] {
        QCoreApplication::processEvents();
        std::printf("%.1f\n", MsSinceProcessStart());
        std::fflush(stdout);
        // Shown may come before the event loop runs: end from inside it.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    });
    window.show();
    return app.exec();
}

void StartToLoginScreen(const char* ASelf) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base"));
    BenchWordBase::Prepare(base);
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QProcess child;
        child.start(QString::fromLocal8Bit(ASelf), {QStringLiteral("--startup-child"), base});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            child.kill();
            child.waitForFinished();
            throw std::runtime_error("startup child failed: " + child.readAllStandardError().toStdString());
        }
        times.push_back(child.readAllStandardOutput().trimmed().toDouble());
    }
    std::sort(times.begin(), times.end());
    std::printf("process start to login screen (median of 5): %.1f ms (target <= 300 ms: %s)\n", times[2],
                times[2] <= 300 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--startup-child")
        return StartupChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TGuardedApplication app(argc, argv);
    const int messages = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int words = argc > 2 ? std::atoi(argv[2]) : 300000;
    try {
        StatusThroughput(messages);
        StartToLoginScreen(argv[0]);
        LoginToStartPage(words);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_mainwindow: %s\n", e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "bench_mainwindow: unknown error\n");
        return 1;
    }
}
