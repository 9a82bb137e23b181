// bench_sync [MEETINGS ITEMS DOCS BYTES]  (default 200 8 3 204800, about 1 GB)
// Synchronises a fresh instance from the demo server over loopback HTTPS, then downloads the same content
// and word-list URLs with one curl process (keep-alive, sequential) as the reference. Prints the ratio of
// the times, the peak memory of the synchronisation and the time of a second, unchanged run.

#include "dOzkRest.h"
#include "dOzkRestWire.h"
#include "uDatabase.h"
#include "uDemoServerProcess.h"
#include "uEncryptionSupport.h"
#include "uSettings.h"
#include "uSyncThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>

namespace {

double RunSync(TDBData& AData, const TInstance& AInstance, TCipherData& ACipher, const TRestOptions& AOptions,
               TStats& AStats, bool& AOk) {
    TSettings settings;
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
    thread.start();
    thread.WaitFor();
    AStats = thread.Stats();
    AOk = !thread.ErrorOnExecute() && last.endsWith(QStringLiteral("erfolgreich durchgeführt."));
    return timer.elapsed() / 1000.0;
}

// The content and word-list URLs of everything the run stored.
QStringList ContentUrls(TDBData& AData, const QString& AApi) {
    QStringList urls;
    TMeetingList meetings;
    AData.GetMeetingList(meetings, QString());
    for (const TMeeting& meeting : meetings) {
        TAgendaItemList items;
        AData.GetAgendaItemListByMeetingID(items, meeting.FID);
        for (const TAgendaItem& item : items) {
            urls << AApi + "/agendaitems/" + item.FID + "/pdf" << AApi + "/agendaitems/" + item.FID + "/indexwords";
            TAgendaItemDocumentList documents;
            AData.GetAgendaItemDocumentListByAgendaItemId(documents, item.FID);
            for (const TAgendaItemDocument& d : documents)
                urls << AApi + "/agendaitems/documents/" + d.FID << AApi + "/agendaitems/documents/" + d.FID + "/indexwords";
        }
        TMeetingDocumentList documents;
        AData.GetMeetingDocumentListByMeetingID(documents, meeting.FID);
        for (const TMeetingDocument& d : documents)
            urls << AApi + "/meetings/documents/" + d.FID << AApi + "/meetings/documents/" + d.FID + "/indexwords";
    }
    return urls;
}

double RunCurl(const QStringList& AUrls, const TDemoServerProcess& AServer, const QString& AFolder) {
    QFile config(AFolder + "/curl.cfg");
    config.open(QIODevice::WriteOnly);
    QTextStream out(&config);
    const QString user = OzkWire::EncBase64(AServer.User(), QStringConverter::Utf16LE) + ":" +
                         OzkWire::EncBase64(AServer.Password(), QStringConverter::Utf16LE);
    out << "user = \"" << user << "\"\ncacert = \"" << AServer.CaFile() << "\"\nsilent\nfail\n";
    for (const QString& url : AUrls)
        out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    out.flush();
    config.close();
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-K"), config.fileName()});
    curl.waitForFinished(-1);
    if (curl.exitCode() != 0)
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
    return timer.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir runtimeDir;
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString scale = args.size() >= 5 ? QStringLiteral("%1,%2,%3,%4").arg(args[1], args[2], args[3], args[4])
                                           : QStringLiteral("200,8,3,204800");

    TDemoServerOptions serverOptions;
    serverOptions.Tls = true;
    serverOptions.Scale = scale;
    TDemoServerProcess server(serverOptions);

    QTemporaryDir dataDir;
    TCipherData cipher(1048576);
    cipher.NewGlobalHeader(QStringLiteral("Benchmark"));
    TDBData data(QStringLiteral("1"), dataDir.path() + "/", &cipher);
    data.Open();
    data.CreateTables();
    const TInstance instance = TInstance::Create(QStringLiteral("1"), QStringLiteral("Bench"), server.BaseUrl(),
                                                 server.User(), server.Password(), true);
    TRestOptions options;
    QFile ca(server.CaFile());
    ca.open(QIODevice::ReadOnly);
    options.Certificates.ServerUrl = server.BaseUrl();
    options.Certificates.RootCertificate = ca.readAll();
    options.Certificates.CacheFile = dataDir.path() + "/sslcert";

    std::printf("scale %s (meetings, items, documents, bytes)\n", qPrintable(scale));
    TStats first;
    bool ok = false;
    const double syncSeconds = RunSync(data, instance, cipher, options, first, ok);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMiB = usage.ru_maxrss / 1024.0;
    std::printf("first sync: %.2f s, %u files, %.1f MiB, %s\n", syncSeconds, first.DownloadedFiles,
                first.DownloadedBytes / 1048576.0, ok ? "ok" : "FAILED");

    const QStringList urls = ContentUrls(data, server.ApiUrl());
    const double curlSeconds = RunCurl(urls, server, dataDir.path());
    std::printf("curl reference (%lld requests, one connection): %.2f s\n", qlonglong(urls.size()), curlSeconds);

    TStats second;
    bool secondOk = false;
    const double secondSeconds = RunSync(data, instance, cipher, options, second, secondOk);
    std::printf("second sync (unchanged): %.2f s, %u files, %s\n", secondSeconds, second.DownloadedFiles,
                secondOk ? "ok" : "FAILED");

    std::printf("ratio sync/curl: %.2f (target <= 2.0)\n", syncSeconds / curlSeconds);
    std::printf("peak memory: %.1f MiB (target < 200)\n", peakMiB);
    std::printf("second/first: %.1f %% (target < 10 %%)\n", 100.0 * secondSeconds / syncSeconds);
    return ok && secondOk ? 0 : 1;
}
