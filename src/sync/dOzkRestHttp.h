#pragma once
// TOzkHttp: the HTTP client of the REST client, on libcurl with OpenSSL (the only place that includes
// curl). One object serves one thread; only Disconnect may be called from another thread.

#include "uErrors.h"
#include "uIndySSLSupport.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

// A request that did not get a usable answer (connection, time-out, aborted, answer too large).
class EHttpError : public Exception {
public:
    using Exception::Exception;
};

// The server answered with status 400 or above; the message is the status line.
class EHttpProtocolError : public EHttpError {
public:
    EHttpProtocolError(int ACode, const QString& AText, QByteArray ABody)
        : EHttpError(AText), FErrorCode(ACode), FErrorBody(std::move(ABody)) {}
    int ErrorCode() const { return FErrorCode; }
    // Start of the error answer's body (at most 64 KiB).
    const QByteArray& ErrorBody() const { return FErrorBody; }

private:
    int FErrorCode;
    QByteArray FErrorBody;
};

// The TLS handshake or the verification of the server's certificate failed.
class ESSLError : public EHttpError {
public:
    using EHttpError::EHttpError;
};

// The server closed the connection before sending any answer.
class EConnClosedGracefully : public EHttpError {
public:
    using EHttpError::EHttpError;
};

struct THttpProxy {
    QString Host; // empty: no proxy
    int Port = 0;
    QString Username; // empty: no proxy authentication
    QString Password;
};

struct THttpConfig {
    QString Username; // sent with basic authentication on the first request
    QString Password;
    QString UserAgent;
    int ConnectTimeoutMs = 10000;
    int ReadTimeoutMs = 30000; // longest wait without any byte moving
    THttpProxy Proxy;
    TTlsTrust Trust;
    bool AllowPlainHttp = false; // also follow redirects to http:// (loopback servers only)
};

class TOzkHttp {
public:
    // AWorkCount: bytes of the answer so far; AContentLength: announced length or -1; AChunked: the
    // answer comes in chunks. Called on the request's thread while data arrives; throwing aborts the
    // request and the exception reaches the caller of the request.
    using TWorkEvent = std::function<void(qint64 AWorkCount, qint64 AContentLength, bool AChunked)>;

    explicit TOzkHttp(const THttpConfig& AConfig);
    ~TOzkHttp();
    TOzkHttp(const TOzkHttp&) = delete;
    TOzkHttp& operator=(const TOzkHttp&) = delete;

    TWorkEvent OnWork;
    std::function<void()> OnDisconnected; // thread of the Disconnect caller

    // Status code and status line ("HTTP/1.1 200 OK") of the last request; 0 and empty when it got none.
    int ResponseCode() const;
    QString ResponseText() const;

    // Any thread: aborts a running request (it fails with EHttpError) or, when none runs, makes the next
    // request open a fresh connection.
    void Disconnect();

    // Owner thread. GET AUrl into ASink at its position; more than AMaxBytes (when >= 0) fails the
    // request. Errors: EHttpProtocolError, ESSLError, EConnClosedGracefully, EHttpError, or whatever
    // OnWork threw.
    void Get(const QString& AUrl, QIODevice& ASink, qint64 AMaxBytes = -1);
    // Owner thread. Sends the whole of ABody (from position 0) by AMethod ("PUT", "DELETE") with
    // AContentType; the answer body is dropped. Errors as Get.
    void Send(const QString& AMethod, const QString& AUrl, QIODevice& ABody, const QString& AContentType);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
