#pragma once
// A small in-process HTTP(S) server on 127.0.0.1 for the fault cases of the REST client: huge, broken,
// slow and cut answers, redirect loops, a certificate-server path with a download counter, a forward
// proxy for absolute-form requests, and a log of the requests it received.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

struct TSeenRequest {
    QString Method;
    QString Path;
    QMap<QString, QString> Headers; // lower-case names
    QByteArray Body;
};

class TFaultServer {
public:
    // HTTPS when ACertPem is given (with its key), else plain HTTP.
    explicit TFaultServer(const QByteArray& ACertPem = {}, const QByteArray& AKeyPem = {});
    ~TFaultServer();
    TFaultServer(const TFaultServer&) = delete;
    TFaultServer& operator=(const TFaultServer&) = delete;

    // "scheme://AHost:port".
    QString Url(const QString& AHost = QStringLiteral("127.0.0.1")) const;
    QList<TSeenRequest> Requests() const;

    // Served at /SSL-Zertifikate.cer after a pause, so overlapping downloads would show.
    void SetCertStore(const QByteArray& APem);
    int CertDownloads() const { return FCertDownloads; }
    int MaxConcurrentCertDownloads() const { return FMaxConcurrent; }

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    std::atomic<int> FCertDownloads{0};
    std::atomic<int> FConcurrent{0};
    std::atomic<int> FMaxConcurrent{0};
};
