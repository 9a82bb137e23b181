/*
 * Runs an httplib server, plain or TLS depending on whether a certificate is given, on a
 * background thread bound to a free port on 127.0.0.1. A pre-routing handler logs every request
 * into a shared list under a mutex before any route runs, and the PUT and DELETE routes later
 * attach the body to the last logged entry. Fixed routes produce the oversized, cut, slow, broken
 * and looping answers. The certificate route tracks overlapping downloads with atomics. The
 * constructor returns only once the listener runs, and the destructor stops and joins it.
 */
#include "uFaultServer.h"

#include <QTemporaryDir>

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

const char* InfoJson = R"({"version":9,"sessiontimeout":30,"liccustomername":"Testkunde","userid":"U1"})";

// Writes the bytes in binary mode so PEM text reaches httplib unchanged, and throws
// std::runtime_error when the file cannot be opened.
void Store(const QString& AFile, const QByteArray& AData) {
    FILE* f = std::fopen(AFile.toLocal8Bit().constData(), "wb");
    if (!f)
        throw std::runtime_error("cannot write test file");
    std::fwrite(AData.constData(), 1, size_t(AData.size()), f);
    std::fclose(f);
}

} // namespace

// Dir owns the folder holding the PEM files and lives as long as the server. Lock guards Seen and
// CertStore, which server worker threads and the test thread both touch.
struct TFaultServer::TImpl {
    QTemporaryDir Dir;
    std::unique_ptr<httplib::Server> Server;
    std::thread Thread;
    int Port = 0;
    bool Tls = false;
    mutable std::mutex Lock;
    QList<TSeenRequest> Seen;
    QByteArray CertStore;
};

TFaultServer::TFaultServer(const QByteArray& ACertPem, const QByteArray& AKeyPem) : FImpl(std::make_unique<TImpl>()) {
    TImpl& d = *FImpl;
    // The PEM data goes to files because the SSLServer constructor takes file paths, not buffers.
    if (!ACertPem.isEmpty()) {
        Store(d.Dir.filePath(QStringLiteral("cert.pem")), ACertPem);
        Store(d.Dir.filePath(QStringLiteral("key.pem")), AKeyPem);
        d.Server =
            std::make_unique<httplib::SSLServer>(d.Dir.filePath(QStringLiteral("cert.pem")).toStdString().c_str(),
                                                 d.Dir.filePath(QStringLiteral("key.pem")).toStdString().c_str());
        d.Tls = true;
    } else {
        d.Server = std::make_unique<httplib::Server>();
    }
    httplib::Server& s = *d.Server;
    // Runs before routing for every request, so 407 answers, proxied targets and unknown paths are
    // logged as well.
    s.set_pre_routing_handler([this](const httplib::Request& AReq, httplib::Response& ARes) {
        TSeenRequest seen;
        seen.Method = QString::fromStdString(AReq.method);
        seen.Path = QString::fromStdString(AReq.target);
        // Names are lower-cased so tests can look headers up without caring about case.
        for (const auto& [name, value] : AReq.headers)
            seen.Headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
        {
            std::lock_guard<std::mutex> guard(FImpl->Lock);
            FImpl->Seen.append(seen);
        }
        // Requests in absolute form come to the server as a forward proxy, which wants basic authentication.
        if (AReq.target.rfind("http://", 0) != 0)
            return httplib::Server::HandlerResponse::Unhandled;
        // Any Proxy-Authorization value is accepted; only its absence yields 407 with a Basic
        // challenge.
        if (!AReq.has_header("Proxy-Authorization")) {
            ARes.status = 407;
            ARes.set_header("Proxy-Authenticate", "Basic realm=\"proxy\"");
        } else if (AReq.target.size() > 9 && AReq.target.compare(AReq.target.size() - 9, 9, "/api/info") == 0) {
            ARes.set_content(InfoJson, "application/json");
        } else {
            ARes.set_content("<html></html>", "text/html");
        }
        return httplib::Server::HandlerResponse::Handled;
    });
    s.Get("/",
          [](const httplib::Request&, httplib::Response& ARes) { ARes.set_content("<html></html>", "text/html"); });
    s.Get("/api/info", [](const httplib::Request&, httplib::Response& ARes) {
        ARes.set_header("Set-Cookie", "session=abc123; Path=/");
        ARes.set_content(InfoJson, "application/json");
    });
    // A list answer of 100 MB, produced piece by piece.
    s.Get("/api/users/d", [](const httplib::Request&, httplib::Response& ARes) {
        // AOffset is the number of bytes sent so far. Each call writes 64 elements of 1021 bytes,
        // 65344 in all, and returns false once the offset passes 100 MiB, ending the stream. The
        // opening "[" is written only at offset 0 and the array is never closed.
        ARes.set_chunked_content_provider("application/json", [](size_t AOffset, httplib::DataSink& ASink) {
            static const std::string element = R"({"id":"x","name":")" + std::string(1000, 'a') + R"("},)";
            if (AOffset == 0)
                ASink.write("[", 1);
            if (AOffset > 100ul * 1024 * 1024)
                return false;
            for (int i = 0; i < 64; ++i)
                ASink.write(element.data(), element.size());
            return true;
        });
    });
    // Announces 100000 bytes, sends 1000 and closes.
    s.Get("/api/users/f", [](const httplib::Request&, httplib::Response& ARes) {
        // The announced length is 100000 but only 1000 bytes are written ("[" plus 999 spaces),
        // and the next call returns false, so the body ends short.
        ARes.set_content_provider(100000, "application/json", [](size_t AOffset, size_t, httplib::DataSink& ASink) {
            if (AOffset > 0)
                return false;
            const std::string part = "[" + std::string(999, ' ');
            ASink.write(part.data(), part.size());
            return true;
        });
    });
    // Answers after 3 s.
    s.Get("/api/users/fd", [](const httplib::Request&, httplib::Response& ARes) {
        // The sleep blocks this worker thread, so the client sees nothing for 3 s.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ARes.set_content("[]", "application/json");
    });
    // Redirects to its own path, so a client that follows redirects never reaches an answer.
    s.Get("/api/users/dl",
          [](const httplib::Request&, httplib::Response& ARes) { ARes.set_redirect("/api/users/dl"); });
    s.Get("/api/users/pv", [](const httplib::Request&, httplib::Response& ARes) {
        ARes.set_content(R"([{"id":"p1","objectid":"o1","objecttype":"x"}])", "application/json");
    });
    // /api/comments answers with cut-off JSON and /api/logo with a bare JSON string.
    s.Get("/api/comments",
          [](const httplib::Request&, httplib::Response& ARes) { ARes.set_content("[{\"id\":", "application/json"); });
    s.Get("/api/logo",
          [](const httplib::Request&, httplib::Response& ARes) { ARes.set_content("\"text\"", "application/json"); });
    // Bodies are read after the pre-routing handler: the write handlers add them to the log.
    const auto write = [this](const httplib::Request& AReq, httplib::Response& ARes) {
        std::lock_guard<std::mutex> guard(FImpl->Lock);
        FImpl->Seen.last().Body = QByteArray::fromStdString(AReq.body);
        ARes.status = 204;
    };
    s.Put(R"(/api/.*)", write);
    s.Delete(R"(/api/.*)", write);
    s.Get("/SSL-Zertifikate.cer", [this](const httplib::Request&, httplib::Response& ARes) {
        // now counts this download. The compare_exchange_weak loop reloads seen on failure and
        // stops once FMaxConcurrent is at least now, even if another thread stored a larger value
        // meanwhile.
        const int now = ++FConcurrent;
        int seen = FMaxConcurrent;
        while (now > seen && !FMaxConcurrent.compare_exchange_weak(seen, now)) {
        }
        // The 200 ms pause keeps two simultaneous fetches overlapping, so
        // MaxConcurrentCertDownloads rises above 1.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ++FCertDownloads;
        QByteArray store;
        {
            // The store is copied under the lock because SetCertStore may run on the test thread
            // at the same time.
            std::lock_guard<std::mutex> guard(FImpl->Lock);
            store = FImpl->CertStore;
        }
        ARes.set_content(store.toStdString(), "application/x-x509-ca-cert");
        --FConcurrent;
    });
    // bind_to_any_port picks a free port; a result of 0 or below means binding failed.
    d.Port = s.bind_to_any_port("127.0.0.1");
    if (d.Port <= 0)
        throw std::runtime_error("fault server cannot bind");
    // s refers into d.Server, which lives until the destructor has joined this thread.
    d.Thread = std::thread([&s] { s.listen_after_bind(); });
    // Waits until the server accepts connections so that callers of Url can connect at once.
    while (!s.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

TFaultServer::~TFaultServer() {
    // stop makes listen_after_bind return. Without it, join would block forever.
    FImpl->Server->stop();
    FImpl->Thread.join();
}

QString TFaultServer::Url(const QString& AHost) const {
    return QStringLiteral("%1://%2:%3")
        .arg(FImpl->Tls ? QStringLiteral("https") : QStringLiteral("http"), AHost)
        .arg(FImpl->Port);
}

// Returns a copy taken under the lock, a snapshot that handlers can keep appending to afterwards.
QList<TSeenRequest> TFaultServer::Requests() const {
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    return FImpl->Seen;
}

void TFaultServer::SetCertStore(const QByteArray& APem) {
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    FImpl->CertStore = APem;
}
