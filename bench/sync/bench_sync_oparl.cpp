// bench_sync_oparl [MEETINGS ITEMS DOCS BYTES]  (default 200 8 3 204800)
// A fresh OParl instance synchronised from the demo server's OParl endpoint over loopback HTTP against
// curl fetching the same JSON objects, list pages and files on one kept-alive connection, in the same run
// (curl first, its absolute rate printed). Target: first sync <= 2 x curl. The first sync runs with the
// default number of transfers in flight; the same with one transfer at a time is printed beside it. Also
// the second run (nothing changed) and the peak memory. Exits 1 when a run fails.

#include "dOParlClient.h"
#include "uDatabase.h"
#include "uDemoServerProcess.h"
#include "uEncryptionSupport.h"
#include "uInstanceKind.h"
#include "uOParlSyncThread.h"
#include "uSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

// Byte counts are divided by this to print MiB, so 1048576 bytes print as 1.0.
constexpr double MiB = 1048576.0;
// The first sync passes when it takes at most this many times as long as curl. For example, 3.2 s
// against 2.0 s of curl is 1.60 and prints "met".
constexpr double Target = 2.0;

// Default-constructed certificate settings for plain loopback HTTP. Both the sync threads and the
// client that collects the URLs use them.
TRestOptions PlainOptions() {
    TRestOptions options;
    options.Certificates = TCertificateSettings();
    return options;
}

struct TRun {
    double Seconds = 0;
    TStats Stats;
    bool Ok = false;
};

// ATransfers overrides settings.Sync.ParallelTransfers, and every other setting keeps its default.
TRun RunSync(TDBData& AData, const TInstance& AInstance, TCipherData& ACipher, int ATransfers) {
    TSettings settings;
    settings.Sync.ParallelTransfers = ATransfers;
    TOParlSyncThread thread(AInstance, &AData, settings, &ACipher);
    thread.SetRestOptions(PlainOptions());
    QString last;
    thread.SetOnStatusEvent([&](const QString& AMessage, TStatusType AType, TStatusTargets) {
        // Only the last message is kept, because success is judged by the final status message
        // ending in the completion phrase.
        last = AMessage;
        if (AType != TStatusType::stInfo)
            std::fprintf(stderr, "  %s\n", qPrintable(AMessage));
    });
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    // Connected before start, so the loop also quits when the thread finishes quickly.
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread.start();
    loop.exec();
    // Stats are read only after WaitFor, once the thread has ended.
    thread.WaitFor();
    TRun run;
    run.Seconds = timer.nsecsElapsed() / 1e9;
    run.Stats = thread.Stats();
    // A run counts as Ok only without an execution error and with that completion message as its
    // last status.
    run.Ok = !thread.ErrorOnExecute() && last.endsWith(QStringLiteral("erfolgreich durchgeführt."));
    return run;
}

// Every URL a first sync of body 1 reads, in its order: the body, the pages of its organization, person and
// meeting lists, each agenda item's consultation and paper, and every file.
QStringList SyncUrls(const QString& ABase, TCipherData& ACipher) {
    // A client of its own reads the lists and objects here, before curl and the syncs are timed.
    // These requests therefore appear in no figure.
    TOParlClient client(ABase, TProxySettings(), ACipher, PlainOptions());
    const QString bodyUrl = ABase + QStringLiteral("/body/1");
    QStringList urls{bodyUrl};
    const QJsonObject body = client.GetObject(bodyUrl, QStringLiteral("Body"));
    // Reads one list page by page with the limit parameter set to PageLimit. ReadList collects
    // each page URL in seen. The callback returns true through the comma expression after calling
    // AEach, so every object is handed on.
    const auto pages = [&](const QString& AList, const std::function<void(const QJsonObject&)>& AEach) {
        QString url = OParl::WithParameter(AList, QStringLiteral("limit"), QString::number(TOParlClient::PageLimit));
        QSet<QString> seen;
        client.ReadList(
            url, seen, [&](const QJsonObject& AObject) { return AEach(AObject), true; }, [](const QString&) {});
        urls += QStringList(seen.cbegin(), seen.cend());
    };
    // Only object values are taken. A meeting or item without that key gives a non-object value
    // and adds nothing.
    const auto file = [&](const QJsonValue& AFile) {
        if (AFile.isObject())
            urls.append(AFile.toObject().value(QLatin1String("accessUrl")).toString());
    };
    pages(OParl::Text(body, "organization"), [](const QJsonObject&) {});
    pages(OParl::Text(body, "person"), [](const QJsonObject&) {});
    // Per meeting: its three protocol files and auxiliary files. Per agenda item: the consultation
    // and its paper, both fetched here so their URLs are known, then the paper's mainFile and the
    // item's auxiliary files.
    pages(OParl::Text(body, "meeting"), [&](const QJsonObject& AMeeting) {
        for (const char* key : {"invitation", "resultsProtocol", "verbatimProtocol"})
            file(AMeeting.value(QLatin1String(key)));
        for (const QJsonArray files = AMeeting.value(QLatin1String("auxiliaryFile")).toArray();
             const QJsonValue f : files)
            file(f);
        for (const QJsonArray items = AMeeting.value(QLatin1String("agendaItem")).toArray();
             const QJsonValue v : items) {
            const QJsonObject item = v.toObject();
            const QString consultation = OParl::Text(item, "consultation");
            urls.append(consultation);
            const QString paper = OParl::Text(client.GetObject(consultation, QStringLiteral("Consultation")), "paper");
            urls.append(paper);
            file(client.GetObject(paper, QStringLiteral("Paper")).value(QLatin1String("mainFile")));
            for (const QJsonArray files = item.value(QLatin1String("auxiliaryFile")).toArray();
                 const QJsonValue f : files)
                file(f);
        }
    });
    return urls;
}

struct TCurlRun {
    double Seconds = 0;
    qint64 Bytes = 0;
    bool Ok = false;
};

// All URLs go into one config file read by a single curl process, so the transfers share one
// kept-alive connection.
TCurlRun RunCurl(const QStringList& AUrls, const QString& AFolder) {
    QFile config(AFolder + "/curl.cfg");
    config.open(QIODevice::WriteOnly);
    QTextStream out(&config);
    // "fail" turns an HTTP error into a nonzero exit code. "write-out" prints each transfer's
    // downloaded size on its own line, and these lines are summed below.
    out << "silent\nfail\nwrite-out = \"%{size_download}\\n\"\n";
    for (const QString& url : AUrls)
        out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    out.flush();
    config.close();
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-K"), config.fileName()});
    curl.waitForFinished(-1);
    TCurlRun run;
    run.Seconds = timer.nsecsElapsed() / 1e9;
    run.Ok = curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
    // The final empty line converts to 0, so only real sizes add up.
    for (const QByteArray& line : curl.readAllStandardOutput().split('\n'))
        run.Bytes += line.trimmed().toLongLong();
    return run;
}

// ru_maxrss is in KiB on Linux, so 65536 prints as 64.0 MiB. It is the peak of the whole process
// up to the call, which covers URL collection and all three syncs.
double PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir runtimeDir;
    // Set before the application object exists. Child processes started later inherit it.
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    // Line buffering shows each result line at once, even when stdout is a pipe.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    // Exactly the first four arguments after the program name are joined. For example, "100 5 2
    // 1024" becomes "100,5,2,1024". With fewer than four arguments the default is used.
    const QString scale = args.size() >= 5 ? QStringLiteral("%1,%2,%3,%4").arg(args[1], args[2], args[3], args[4])
                                           : QStringLiteral("200,8,3,204800");
    std::printf("scale %s (meetings, items, documents, bytes), OParl over loopback HTTP\n", qPrintable(scale));
    TCipherData cipher(1048576);
    cipher.NewGlobalHeader(QStringLiteral("Benchmark"));
    TDemoServerOptions options;
    options.Scale = scale;
    TDemoServerProcess server(options);
    const QString base = server.BaseUrl() + QStringLiteral("/oparl/v1");
    QTemporaryDir work;

    const QStringList urls = SyncUrls(base, cipher);
    const TCurlRun curl = RunCurl(urls, work.path());
    std::printf("curl reference: %lld requests, %.1f MiB in %.2f s = %.0f MB/s (one kept-alive connection)\n",
                qlonglong(urls.size()), curl.Bytes / MiB, curl.Seconds, curl.Bytes / curl.Seconds / 1e6);

    const TInstance instance =
        TInstance::Create(QStringLiteral("1"), QStringLiteral("Bench"), base + QStringLiteral("/system"), {}, {}, true);
    // Each folder gets its own database, marked as an OParl instance of body 1. mkpath is needed
    // because TDBData receives the folder as given.
    const auto openInstance = [&](const QString& AFolder) {
        QDir().mkpath(AFolder);
        auto data = std::make_unique<TDBData>(QStringLiteral("1"), AFolder + "/", &cipher);
        data->Open();
        data->CreateTables();
        WriteInstanceKind(*data, TInstanceKind::ikOParl);
        WriteOParlBody(*data, base + QStringLiteral("/body/1"));
        return data;
    };
    // Read from fresh settings, so the first sync uses the same default that RunSync would leave
    // unchanged.
    const int transfers = TSettings().Sync.ParallelTransfers;
    const auto data = openInstance(work.path() + QStringLiteral("/parallel"));
    const TRun first = RunSync(*data, instance, cipher, transfers);
    std::printf("first sync (%d transfers): %.2f s, %u files, %.1f MiB\n", transfers, first.Seconds,
                first.Stats.DownloadedFiles, first.Stats.DownloadedBytes / MiB);
    // A second, empty database makes the one-transfer run a first sync as well. Its TDBData is
    // destroyed at the end of this statement.
    const TRun one = RunSync(*openInstance(work.path() + QStringLiteral("/one")), instance, cipher, 1);
    std::printf("first sync (1 transfer): %.2f s = %.2f x curl\n", one.Seconds, one.Seconds / curl.Seconds);
    // Runs on the database of the first sync, so the server has nothing new for it.
    const TRun second = RunSync(*data, instance, cipher, transfers);
    std::printf("second sync (nothing changed): %.2f s = %.1f %% of the first\n", second.Seconds,
                100.0 * second.Seconds / first.Seconds);
    std::printf("peak memory: %.1f MiB\n", PeakMiB());
    // Any failed run exits 1 before the ratio is printed. A missed target still returns 0.
    if (!curl.Ok || !first.Ok || !one.Ok || !second.Ok) {
        std::printf("a run failed (curl %d, first %d, one transfer %d, second %d)\n", curl.Ok, first.Ok, one.Ok,
                    second.Ok);
        return 1;
    }
    const double ratio = first.Seconds / curl.Seconds;
    std::printf("ratio first sync / curl: %.2f (target <= %.1f) %s\n", ratio, Target,
                ratio <= Target ? "met" : "MISSED");
    return 0;
}
