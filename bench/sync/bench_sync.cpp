// bench_sync [--warm GIB] [MEETINGS ITEMS DOCS BYTES [LATENCY_MEETINGS]]  (default 200 8 3 204800 50)
// A fresh instance synchronised from the demo server against curl fetching the same content and
// word-list URLs, each measured in the same run, for two server shapes: the demo server as it is, and the
// demo server answering contents and word lists from a table made at start (--static-contents: no routing,
// scenarios or session work per request, as a static file server), which lets curl run faster and so shows
// more of the client's own cost:
//   1. plain HTTP on loopback: curl on one kept-alive connection (its rate is measured first; below
//      200 MB/s the reference measures the server, not us, and no ratio is printed), first sync, resync,
//      peak memory;
//   2. HTTPS on loopback: the same with TLS;
//   3. a distant server (every answer waits 20 ms, LATENCY_MEETINGS meetings): curl --parallel
//      --parallel-max 4 against the first sync with its default of 4 transfers in flight.
// On these virtual machines the first touch of memory costs about 2 s of system time per GiB: a run that
// grows the page cache into fresh memory measures the hypervisor. --warm GIB writes and deletes GIB GiB in
// /dev/shm first (the warm figures); without it the figures are cold.
// Exits 1 when a run fails or a reference is unusable.

#include "dOzkRestWire.h"
#include "uBenchMemory.h"
#include "uDatabase.h"
#include "uDemoServerProcess.h"
#include "uEncryptionSupport.h"
#include "uSettings.h"
#include "uSyncThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>

namespace {

constexpr double MiB = 1048576.0;
constexpr double MinReferenceRate = 200e6; // bytes per second

struct TSyncRun {
    double Seconds = 0;
    TStats Stats;
    bool Ok = false;
};

TSyncRun RunSync(TDBData& AData, const TInstance& AInstance, TCipherData& ACipher, const TRestOptions& AOptions) {
    TSettings settings; // default: 4 transfers in flight
    TSyncThread thread(AInstance, &AData, settings, &ACipher);
    thread.SetRestOptions(AOptions);
    QString last;
    thread.SetOnStatusEvent([&](const QString& AMessage, TStatusType AType, TStatusTargets) {
        last = AMessage;
        if (AType == TStatusType::stError)
            std::fprintf(stderr, "  %s\n", qPrintable(AMessage));
    });
    QElapsedTimer timer;
    timer.start();
    // Like a window: the event loop sleeps until messages arrive and delivers them while the run goes on.
    QEventLoop loop;
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread.start();
    loop.exec();
    thread.WaitFor();
    TSyncRun run;
    run.Seconds = timer.nsecsElapsed() / 1e9;
    run.Stats = thread.Stats();
    run.Ok = !thread.ErrorOnExecute() && last.endsWith(QStringLiteral("erfolgreich durchgeführt."));
    return run;
}

// Every content and word-list URL of the server's meetings, agenda items and documents.
QStringList ContentUrls(TDemoServerProcess& AServer) {
    const QJsonObject lists = AServer.State().value(QStringLiteral("lists")).toObject();
    const QString api = AServer.ApiUrl();
    QStringList urls;
    const auto add = [&](const QString& AList, const QString& AContent, const QString& AWords) {
        for (const QJsonValue row : lists.value(AList).toArray()) {
            const QString id = row.toObject().value(QStringLiteral("id")).toVariant().toString();
            urls << api + AContent.arg(id) << api + AWords.arg(id);
        }
    };
    add(QStringLiteral("agendaitems"), QStringLiteral("/agendaitems/%1/pdf"),
        QStringLiteral("/agendaitems/%1/indexwords"));
    add(QStringLiteral("agendaitems/documents"), QStringLiteral("/agendaitems/documents/%1"),
        QStringLiteral("/agendaitems/documents/%1/indexwords"));
    add(QStringLiteral("meetings/documents"), QStringLiteral("/meetings/documents/%1"),
        QStringLiteral("/meetings/documents/%1/indexwords"));
    add(QStringLiteral("documents"), QStringLiteral("/documents/%1"), QStringLiteral("/documents/%1/indexwords"));
    return urls;
}

struct TCurlRun {
    double Seconds = 0;
    qint64 Bytes = 0;
    bool Ok = false;
};

// curl reading AUrls to /dev/null: on one kept-alive connection, or with up to AParallel transfers.
TCurlRun RunCurl(const QStringList& AUrls, const TDemoServerProcess& AServer, const QString& AFolder, int AParallel) {
    QFile config(AFolder + "/curl.cfg");
    config.open(QIODevice::WriteOnly);
    QTextStream out(&config);
    const QString user = OzkWire::EncBase64(AServer.User(), QStringConverter::Utf16LE) + ":" +
                         OzkWire::EncBase64(AServer.Password(), QStringConverter::Utf16LE);
    out << "user = \"" << user << "\"\nsilent\nfail\nwrite-out = \"%{size_download}\\n\"\n";
    if (!AServer.CaFile().isEmpty())
        out << "cacert = \"" << AServer.CaFile() << "\"\n";
    for (const QString& url : AUrls)
        out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    out.flush();
    config.close();
    QStringList arguments{QStringLiteral("-K"), config.fileName()};
    if (AParallel > 1)
        arguments << QStringLiteral("--parallel") << QStringLiteral("--parallel-max") << QString::number(AParallel);
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), arguments);
    curl.waitForFinished(-1);
    TCurlRun run;
    run.Seconds = timer.nsecsElapsed() / 1e9;
    run.Ok = curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
    if (!run.Ok)
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
    for (const QByteArray& line : curl.readAllStandardOutput().split('\n'))
        run.Bytes += line.trimmed().toLongLong();
    return run;
}

double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A fresh instance against AServer: its own folder and database.
struct TBenchInstance {
    QTemporaryDir Dir;
    std::unique_ptr<TDBData> Data;
    TInstance Instance;
    TRestOptions Options;

    TBenchInstance(const TDemoServerProcess& AServer, TCipherData& ACipher) {
        Data = std::make_unique<TDBData>(QStringLiteral("1"), Dir.path() + "/", &ACipher);
        Data->Open();
        Data->CreateTables();
        Instance = TInstance::Create(QStringLiteral("1"), QStringLiteral("Bench"), AServer.BaseUrl(), AServer.User(),
                                     AServer.Password(), true);
        if (AServer.CaFile().isEmpty()) {
            Options.Certificates = TCertificateSettings(); // plain loopback HTTP
        } else {
            QFile ca(AServer.CaFile());
            ca.open(QIODevice::ReadOnly);
            Options.Certificates.ServerUrl = AServer.BaseUrl();
            Options.Certificates.RootCertificate = ca.readAll();
            Options.Certificates.CacheFile = Dir.path() + "/sslcert";
        }
    }
};

bool Loopback(const QString& AScale, bool ATls, bool AStatic, TCipherData& ACipher, double ATarget) {
    const QByteArray label = QByteArray(ATls ? "HTTPS" : "HTTP") + (AStatic ? " static" : " demo");
    const char* name = label.constData();
    TDemoServerOptions options;
    options.Tls = ATls;
    options.Scale = AScale;
    if (AStatic)
        options.ExtraArguments << QStringLiteral("--static-contents");
    TDemoServerProcess server(options);
    QTemporaryDir work;
    const QStringList urls = ContentUrls(server);

    // The reference first: it must run at its own speed.
    const TCurlRun curl = RunCurl(urls, server, work.path(), 1);
    const double curlRate = curl.Bytes / curl.Seconds;
    std::printf("%s curl reference: %lld requests, %.1f MiB in %.2f s = %.0f MB/s (one kept-alive connection)\n", name,
                qlonglong(urls.size()), curl.Bytes / MiB, curl.Seconds, curlRate / 1e6);

    TBenchInstance instance(server, ACipher);
    ResetPeak();
    const TSyncRun first = RunSync(*instance.Data, instance.Instance, ACipher, instance.Options);
    const double peak = PeakMiB();
    std::printf("%s first sync: %.2f s, %u files, %.1f MiB = %.0f MB/s, %s\n", name, first.Seconds,
                first.Stats.DownloadedFiles, first.Stats.DownloadedBytes / MiB,
                first.Stats.DownloadedBytes / first.Seconds / 1e6, first.Ok ? "ok" : "FAILED");
    const TSyncRun second = RunSync(*instance.Data, instance.Instance, ACipher, instance.Options);
    std::printf("%s resync (unchanged): %.2f s = %.1f %% of the first (target <= 2 %%), %s\n", name, second.Seconds,
                100.0 * second.Seconds / first.Seconds, second.Ok ? "ok" : "FAILED");
    std::printf("%s peak resident memory of the process during the first sync: %.1f MiB (target <= 64)\n", name, peak);
    if (qAbs(double(curl.Bytes - qint64(first.Stats.DownloadedBytes))) > 0.01 * double(curl.Bytes))
        std::printf("%s note: curl read %lld bytes, the sync %lld\n", name, qlonglong(curl.Bytes),
                    qlonglong(first.Stats.DownloadedBytes));
    bool ok = curl.Ok && first.Ok && second.Ok;
    if (!curl.Ok || curlRate < MinReferenceRate) {
        std::printf("%s ratio refused: curl read at %.0f MB/s, below %.0f MB/s (the reference would measure the "
                    "server)\n",
                    name, curlRate / 1e6, MinReferenceRate / 1e6);
        return false;
    }
    std::printf("%s ratio first sync / curl: %.2f (target <= %.1f)\n", name, first.Seconds / curl.Seconds, ATarget);
    return ok;
}

bool Distant(const QString& AScale, TCipherData& ACipher) {
    constexpr int LatencyMs = 20;
    TDemoServerOptions options;
    options.Scale = AScale;
    options.ExtraArguments = {QStringLiteral("--latency"), QString::number(LatencyMs)};
    TDemoServerProcess server(options);
    QTemporaryDir work;
    const QStringList urls = ContentUrls(server);
    const TCurlRun curl = RunCurl(urls, server, work.path(), 4);
    // The floor of any client with 4 transfers in flight: every answer waits LatencyMs.
    const double floor = urls.size() * LatencyMs / 1000.0 / 4;
    std::printf("latency %d ms, scale %s: curl --parallel-max 4: %lld requests, %.1f MiB in %.2f s (floor %.2f s)\n",
                LatencyMs, qPrintable(AScale), qlonglong(urls.size()), curl.Bytes / MiB, curl.Seconds, floor);
    TBenchInstance instance(server, ACipher);
    const TSyncRun first = RunSync(*instance.Data, instance.Instance, ACipher, instance.Options);
    std::printf("latency %d ms: first sync (4 transfers in flight): %.2f s, %u files, %s\n", LatencyMs, first.Seconds,
                first.Stats.DownloadedFiles, first.Ok ? "ok" : "FAILED");
    if (!curl.Ok || curl.Seconds > 2 * floor) {
        std::printf("latency ratio refused: curl took more than twice the floor (the reference is slowed down)\n");
        return false;
    }
    std::printf("latency ratio first sync / curl --parallel-max 4: %.2f (target <= 1.5)\n",
                first.Seconds / curl.Seconds);
    return first.Ok;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir runtimeDir;
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList args = app.arguments();
    int warmGiB = 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--warm")); at > 0 && at + 1 < args.size()) {
        warmGiB = args[at + 1].toInt();
        args.remove(at, 2);
    }
    if (warmGiB > 0) {
        QElapsedTimer touch;
        touch.start();
        if (!TouchMemory(warmGiB)) {
            std::fprintf(stderr, "cannot write %d GiB to /dev/shm\n", warmGiB);
            return 1;
        }
        std::printf("warm: %d GiB written to and deleted from /dev/shm in %.2f s first\n", warmGiB,
                    touch.nsecsElapsed() / 1e9);
    } else {
        std::printf("cold: no memory touched first (--warm GIB for the warm figures)\n");
    }
    const QString scale = args.size() >= 5 ? QStringLiteral("%1,%2,%3,%4").arg(args[1], args[2], args[3], args[4])
                                           : QStringLiteral("200,8,3,204800");
    const QString latencyScale =
        QStringLiteral("%1,%2").arg(args.size() >= 6 ? args[5] : QStringLiteral("50"), scale.section(u',', 1));
    std::printf("scale %s (meetings, items, documents, bytes)\n", qPrintable(scale));

    TCipherData cipher(1048576);
    cipher.NewGlobalHeader(QStringLiteral("Benchmark"));
    bool ok = true;
    for (const bool staticContents : {false, true}) {
        ok = Loopback(scale, false, staticContents, cipher, 1.5) && ok;
        ok = Loopback(scale, true, staticContents, cipher, 2.0) && ok;
    }
    ok = Distant(latencyScale, cipher) && ok;
    return ok ? 0 : 1;
}
