/*
 * Wraps one libcurl easy handle per TOzkHttp: the constructor creates and configures it once, and
 * Get or Send sets the per-request options, the sink or body, and then calls Perform, which resets
 * the request state, runs curl_easy_perform and turns the outcome into exceptions through Raise.
 * During the transfer the static callbacks get the TImpl through their user pointer. They write
 * the answer to the sink or to the capped error buffer, feed the upload body, track the status
 * line, and watch progress for aborts and stalls. Callbacks never let an exception escape; they
 * record a TStopReason, which Raise prefers over libcurl's code. Disconnect on other threads
 * touches only the fields under Lock and the atomic abort flag.
 */
#include "dOzkRestHttp.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QUrl>

#include <curl/curl.h>

#include <atomic>
#include <exception>
#include <mutex>

namespace {

constexpr long MaxRedirects = 15;
// Cap on the bytes of an error or unwanted answer kept in ErrorBody: 64 KiB, the amount
// EHttpProtocolError carries.
constexpr qsizetype MaxErrorBody = qsizetype(64) * 1024;
constexpr long ReceiveBufferSize = 256L * 1024;

// Why a request was stopped from inside one of its callbacks.
enum class TStopReason { srNone, srDisconnected, srReadTimeout, srTooLarge, srSinkFailed, srException };

// Deleters so unique_ptr releases the easy handle and the header lists through libcurl's own free
// functions.
struct TCurlFree {
    void operator()(CURL* p) const { curl_easy_cleanup(p); }
};
struct TSlistFree {
    void operator()(curl_slist* p) const { curl_slist_free_all(p); }
};

// curl_global_init must not run concurrently with itself; call_once runs it exactly once, before
// the first curl_easy_init, whichever thread builds the first client.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Codes classed as TLS failures become ESSLError in Raise; CURLE_SSL_CACERT_BADFILE is also the
// code OnSslContext returns when ConfigureSSLContext reports an error.
bool IsTlsError(CURLcode ACode) {
    switch (ACode) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_INITFAILED:
        return true;
    default:
        return false;
    }
}

} // namespace

struct TOzkHttp::TImpl {
    TOzkHttp& Owner;
    THttpConfig Config;
    std::unique_ptr<CURL, TCurlFree> Curl;
    // Registered with CURLOPT_ERRORBUFFER, so libcurl writes its detailed message here;
    // OnSslContext writes its own, and Perform clears the first byte before each request so Raise
    // can tell whether any message came.
    char ErrorBuffer[CURL_ERROR_SIZE] = {};

    // State of the running request (owner thread).
    QIODevice* Sink = nullptr;
    // Limit on the bytes written to Sink; negative means no limit. Received counts only bytes that
    // took the sink path.
    qint64 MaxBytes = -1;
    qint64 Received = 0;
    QByteArray ErrorBody;
    // Upload source of Send; Perform clears both Sink and Body after each request.
    QIODevice* Body = nullptr;
    bool Chunked = false;
    // Last counters seen by OnProgress; starting at -1 makes the first progress call count as
    // activity.
    curl_off_t LastDown = -1;
    curl_off_t LastUp = -1;
    QElapsedTimer SinceActivity;
    TStopReason StopReason = TStopReason::srNone;
    std::exception_ptr PendingException;
    QString SinkError;
    QString VerifyHost; // host the server certificate must name, set per connection

    // Shared with Disconnect on other threads.
    mutable std::mutex Lock;
    int ResponseCode = 0;
    QString ResponseText;
    bool Running = false;
    // Set by Disconnect while no request runs; the next Perform consumes it as
    // CURLOPT_FRESH_CONNECT.
    bool FreshConnection = false;
    // Atomic because OnProgress reads it without taking Lock.
    std::atomic<bool> AbortRequested{false};

    TImpl(TOzkHttp& AOwner, const THttpConfig& AConfig) : Owner(AOwner), Config(AConfig) {}

    void Setup();
    void Perform(const QString& AUrl);
    // Runs the body of a libcurl callback. An exception must not cross libcurl's C frames: it is kept,
    // the callback returns AFailure (which stops the transfer) and Raise rethrows it.
    template <typename R, typename F> R Guarded(R AFailure, F&& ABody) noexcept {
        try {
            return ABody();
        } catch (...) {
            PendingException = std::current_exception();
            StopReason = TStopReason::srException;
            return AFailure;
        }
    }
    [[noreturn]] void Raise(CURLcode ACode);

    static size_t OnWrite(char* AData, size_t ASize, size_t ACount, void* AUser);
    static size_t OnRead(char* AData, size_t ASize, size_t ACount, void* AUser);
    static int OnSeek(void* AUser, curl_off_t AOffset, int AOrigin);
    static size_t OnHeader(char* AData, size_t ASize, size_t ACount, void* AUser);
    static int OnProgress(void* AUser, curl_off_t ADlTotal, curl_off_t ADlNow, curl_off_t AUlTotal, curl_off_t AUlNow);
    static CURLcode OnSslContext(CURL* ACurl, void* ASslCtx, void* AUser);
};

// Options common to all requests, set once from the constructor; request-specific options come
// from Get, Send and Perform.
void TOzkHttp::TImpl::Setup() {
    CURL* c = Curl.get();
    const QByteArray userAgent = Config.UserAgent.toUtf8();
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, ErrorBuffer);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, Config.AllowPlainHttp ? "http,https" : "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(Config.ConnectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_USERAGENT, userAgent.constData());
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, ""); // in-memory cookies, accepted and returned
    // Basic authentication only, so it goes out with the first request; credentials stay with the
    // first host when a redirect leads elsewhere (libcurl's default).
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    // libcurl copies string options, so the temporary UTF-8 buffers may be destroyed right after
    // each call.
    curl_easy_setopt(c, CURLOPT_USERNAME, Config.Username.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, Config.Password.toUtf8().constData());
    if (!Config.Proxy.Host.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_PROXY, Config.Proxy.Host.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PROXYPORT, long(Config.Proxy.Port));
        if (!Config.Proxy.Username.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, Config.Proxy.Username.toUtf8().constData());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, Config.Proxy.Password.toUtf8().constData());
        }
    } else {
        curl_easy_setopt(c, CURLOPT_PROXY, ""); // no proxy from the environment either
    }
    // TLS: trust anchors and the host check are set per connection in OnSslContext; libcurl's own
    // host check is replaced by ours, its chain verification stays on.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
    // No default CA file or directory: trust anchors come only from Config.Trust, applied in
    // OnSslContext.
    curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(c, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L); // every handshake runs the peer check
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &TImpl::OnSslContext);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, this);
    // Larger pieces per callback: fewer reads and fewer cipher calls per content.
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, ReceiveBufferSize);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &TImpl::OnWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &TImpl::OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    // The progress callback must be enabled, since it is the only place where abort requests and
    // the read timeout are checked.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TImpl::OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &TImpl::OnRead);
    curl_easy_setopt(c, CURLOPT_READDATA, this);
    curl_easy_setopt(c, CURLOPT_SEEKFUNCTION, &TImpl::OnSeek);
    curl_easy_setopt(c, CURLOPT_SEEKDATA, this);
}

// Called by libcurl for each new TLS connection, including those opened for a redirect.
// ConfigureSSLContext receives the host through VerifyHost. On an error its message is copied into
// ErrorBuffer, cut to CURL_ERROR_SIZE, and CURLE_SSL_CACERT_BADFILE fails the handshake, which
// Raise reports as ESSLError with that message.
CURLcode TOzkHttp::TImpl::OnSslContext(CURL* ACurl, void* ASslCtx, void* AUser) {
    auto* self = static_cast<TImpl*>(AUser);
    return self->Guarded(CURLE_ABORTED_BY_CALLBACK, [&] {
        // The effective URL is the one being connected to, also after a redirect.
        char* url = nullptr;
        curl_easy_getinfo(ACurl, CURLINFO_EFFECTIVE_URL, &url);
        self->VerifyHost = QUrl(QString::fromUtf8(url ? url : "")).host();
        const QString error =
            ConfigureSSLContext(static_cast<ssl_ctx_st*>(ASslCtx), self->Config.Trust, &self->VerifyHost);
        if (error.isEmpty())
            return CURLE_OK;
        qstrncpy(self->ErrorBuffer, error.toUtf8().constData(), sizeof(self->ErrorBuffer));
        return CURLE_SSL_CACERT_BADFILE;
    });
}

// Routes each received piece by the current status. An answer of 300 or above, and any answer when
// no Sink is set (Send), goes into ErrorBody up to MaxErrorBody and is still acknowledged in full,
// so the transfer continues. Returning 0 makes libcurl stop with a write error, after StopReason
// has recorded why. Example: with MaxBytes 1000 and pieces of 600 bytes, Received becomes 600 and
// then 1200 > 1000, so the second piece is refused and the request fails as too large.
size_t TOzkHttp::TImpl::OnWrite(char* AData, size_t ASize, size_t ACount, void* AUser) {
    auto* self = static_cast<TImpl*>(AUser);
    const size_t bytes = ASize * ACount;
    return self->Guarded(size_t(0), [&]() -> size_t {
        long code = 0;
        curl_easy_getinfo(self->Curl.get(), CURLINFO_RESPONSE_CODE, &code);
        if (code >= 300 || !self->Sink) {
            // An error answer goes into the exception, never into the caller's stream.
            const qsizetype room = MaxErrorBody - self->ErrorBody.size();
            if (room > 0)
                self->ErrorBody.append(AData, qMin<qsizetype>(room, qsizetype(bytes)));
            return bytes;
        }
        self->Received += qint64(bytes);
        if (self->MaxBytes >= 0 && self->Received > self->MaxBytes) {
            self->StopReason = TStopReason::srTooLarge;
            return 0;
        }
        if (self->Sink->write(AData, qint64(bytes)) != qint64(bytes)) {
            self->StopReason = TStopReason::srSinkFailed;
            self->SinkError = self->Sink->errorString();
            return 0;
        }
        return bytes;
    });
}

// Supplies upload bytes from Body at its current position; returning 0 ends the upload, and a read
// error aborts it.
size_t TOzkHttp::TImpl::OnRead(char* AData, size_t ASize, size_t ACount, void* AUser) {
    auto* self = static_cast<TImpl*>(AUser);
    return self->Guarded(size_t(CURL_READFUNC_ABORT), [&]() -> size_t {
        if (!self->Body)
            return 0;
        const qint64 n = self->Body->read(AData, qint64(ASize) * qint64(ACount));
        return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
    });
}

// Lets libcurl rewind the body, for example to resend it after a redirect. Only absolute positions
// are supported; any other origin reports that seeking is impossible.
int TOzkHttp::TImpl::OnSeek(void* AUser, curl_off_t AOffset, int AOrigin) {
    auto* self = static_cast<TImpl*>(AUser);
    return self->Guarded(int(CURL_SEEKFUNC_FAIL), [&]() -> int {
        if (!self->Body || AOrigin != SEEK_SET)
            return CURL_SEEKFUNC_CANTSEEK;
        return self->Body->seek(qint64(AOffset)) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
    });
}

// libcurl passes each header line separately. A status line starts a new answer, so the chunk flag
// and any error body of a previous answer (redirect or interim) are reset; ResponseText is written
// under Lock because ResponseText() reads it under the same lock.
size_t TOzkHttp::TImpl::OnHeader(char* AData, size_t ASize, size_t ACount, void* AUser) {
    auto* self = static_cast<TImpl*>(AUser);
    const size_t bytes = ASize * ACount;
    return self->Guarded(size_t(0), [&] {
        const QByteArray line = QByteArray(AData, qsizetype(bytes)).trimmed();
        if (line.startsWith("HTTP/")) {
            // A new answer begins (after a redirect or an interim answer).
            self->Chunked = false;
            self->ErrorBody.clear();
            std::lock_guard<std::mutex> guard(self->Lock);
            self->ResponseText = QString::fromLatin1(line);
        } else if (line.toLower().startsWith("transfer-encoding:") && line.toLower().contains("chunked")) {
            self->Chunked = true;
        }
        return bytes;
    });
}

// Called periodically by libcurl even when no data moves; returning nonzero aborts the transfer. A
// Disconnect request is checked first. Activity is any change of the download or upload counter;
// when neither changes for more than ReadTimeoutMs, the request stops. Example: with 30000 ms and
// counters unchanged since the last change, the first call after 30 s returns 1 with
// srReadTimeout.
int TOzkHttp::TImpl::OnProgress(void* AUser, curl_off_t ADlTotal, curl_off_t ADlNow, curl_off_t, curl_off_t AUlNow) {
    auto* self = static_cast<TImpl*>(AUser);
    return self->Guarded(1, [&] {
        if (self->AbortRequested.load()) {
            self->StopReason = TStopReason::srDisconnected;
            return 1;
        }
        if (ADlNow != self->LastDown || AUlNow != self->LastUp) {
            self->SinceActivity.restart();
            self->LastUp = AUlNow;
        } else if (self->SinceActivity.elapsed() > self->Config.ReadTimeoutMs) {
            self->StopReason = TStopReason::srReadTimeout;
            return 1;
        }
        // OnWork fires only when the download counter grows and the current answer is below 300,
        // so redirect and error bodies are not reported; a total of 0 or less is passed on as -1
        // (unknown).
        if (ADlNow != self->LastDown) {
            self->LastDown = ADlNow;
            long code = 0;
            curl_easy_getinfo(self->Curl.get(), CURLINFO_RESPONSE_CODE, &code);
            if (self->Owner.OnWork && code < 300 && ADlNow > 0)
                self->Owner.OnWork(qint64(ADlNow), ADlTotal > 0 ? qint64(ADlTotal) : -1, self->Chunked);
        }
        return 0;
    });
}

// Resets the per-request state, taking Lock for the shared fields. FreshConnection and
// AbortRequested are settled under the same lock Disconnect takes. A Disconnect before this point
// therefore forces a new connection, and one after it aborts this transfer.
void TOzkHttp::TImpl::Perform(const QString& AUrl) {
    CURL* c = Curl.get();
    curl_easy_setopt(c, CURLOPT_URL, AUrl.toUtf8().constData());
    Received = 0;
    ErrorBody.clear();
    Chunked = false;
    LastDown = -1;
    LastUp = -1;
    StopReason = TStopReason::srNone;
    PendingException = nullptr;
    ErrorBuffer[0] = 0;
    {
        std::lock_guard<std::mutex> guard(Lock);
        ResponseCode = 0;
        ResponseText.clear();
        Running = true;
        curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, FreshConnection ? 1L : 0L);
        FreshConnection = false;
        AbortRequested = false;
    }
    SinceActivity.start();
    // Blocks until the transfer ends; all callbacks run inside this call on this thread.
    const CURLcode result = curl_easy_perform(c);
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    bool aborted = false;
    {
        std::lock_guard<std::mutex> guard(Lock);
        Running = false;
        // A transfer that failed at the libcurl level reports code 0 and an empty status line,
        // even if a status line had arrived.
        ResponseCode = result == CURLE_OK ? int(code) : 0;
        if (result != CURLE_OK)
            ResponseText.clear();
        // Clearing the flag keeps an abort request aimed at this transfer from reaching the next
        // one.
        aborted = AbortRequested.exchange(false);
    }
    // Sink and Body are borrowed from the caller only for the duration of this call.
    Sink = nullptr;
    Body = nullptr;
    // A handler that disconnects and then throws (a cancelled download) reports its own exception.
    if (aborted && result != CURLE_OK && StopReason == TStopReason::srNone)
        StopReason = TStopReason::srDisconnected;
    // libcurl failures come first. A completed transfer with status 400 or above becomes
    // EHttpProtocolError with the status line and up to 64 KiB of body; lower codes return
    // normally.
    if (result != CURLE_OK)
        Raise(result);
    if (code >= 400)
        throw EHttpProtocolError(int(code), Owner.ResponseText(), ErrorBody);
}

// A recorded StopReason explains a stop that a callback started, and it takes precedence over the
// generic code. An exception from a callback, including one thrown by OnWork, is rethrown
// unchanged. Otherwise the code picks the exception type, with the ErrorBuffer message as detail
// when present and libcurl's generic text when not.
void TOzkHttp::TImpl::Raise(CURLcode ACode) {
    const QString detail = QString::fromUtf8(ErrorBuffer[0] ? ErrorBuffer : curl_easy_strerror(ACode)).trimmed();
    switch (StopReason) {
    case TStopReason::srException:
        std::rethrow_exception(PendingException);
    case TStopReason::srDisconnected:
        throw EHttpError(QStringLiteral("Die Verbindung wurde getrennt."));
    case TStopReason::srReadTimeout:
        throw EHttpError(QStringLiteral("Zeitüberschreitung: Der Server hat %1 Sekunden lang nicht geantwortet.")
                             .arg(Config.ReadTimeoutMs / 1000.0));
    case TStopReason::srTooLarge:
        // Whole megabytes by integer division: a MaxBytes of 10485760 reads as 10.
        throw EHttpError(QStringLiteral("Die Antwort des Servers ist zu groß (mehr als %1 MB).")
                             .arg(MaxBytes / (qint64(1024) * 1024)));
    case TStopReason::srSinkFailed:
        throw EHttpError(
            QStringLiteral("Die Antwort des Servers konnte nicht gespeichert werden (%1).").arg(SinkError));
    case TStopReason::srNone:
        break;
    }
    if (IsTlsError(ACode))
        throw ESSLError(QStringLiteral("SSL-Fehler: %1").arg(detail));
    switch (ACode) {
    case CURLE_GOT_NOTHING:
        throw EConnClosedGracefully(QStringLiteral("Die Verbindung wurde vom Server ohne Antwort geschlossen."));
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
        throw EHttpError(QStringLiteral("Die Verbindung wurde während der Übertragung unterbrochen (%1).").arg(detail));
    case CURLE_OPERATION_TIMEDOUT:
        throw EHttpError(QStringLiteral("Zeitüberschreitung beim Verbinden (%1).").arg(detail));
    case CURLE_TOO_MANY_REDIRECTS:
        throw EHttpError(QStringLiteral("Zu viele Weiterleitungen (mehr als %1).").arg(MaxRedirects));
    case CURLE_UNSUPPORTED_PROTOCOL:
        throw EHttpError(QStringLiteral("Weiterleitung auf eine nicht erlaubte Adresse abgelehnt (%1).").arg(detail));
    default:
        throw EHttpError(QStringLiteral("Verbindungsfehler: %1").arg(detail));
    }
}

// FImpl must exist before the handle is created, and Setup runs only once the handle exists, since
// every option is set on it.
TOzkHttp::TOzkHttp(const THttpConfig& AConfig) : FImpl(std::make_unique<TImpl>(*this, AConfig)) {
    InitCurlOnce();
    FImpl->Curl.reset(curl_easy_init());
    if (!FImpl->Curl)
        throw EHttpError(QStringLiteral("Der HTTP-Client konnte nicht angelegt werden."));
    FImpl->Setup();
}

TOzkHttp::~TOzkHttp() = default;

// Taking Lock lets other threads read these while a request runs.
int TOzkHttp::ResponseCode() const {
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    return FImpl->ResponseCode;
}

QString TOzkHttp::ResponseText() const {
    std::lock_guard<std::mutex> guard(FImpl->Lock);
    return FImpl->ResponseText;
}

// Only flags are set under Lock; a running request notices AbortRequested at its next progress
// callback. OnDisconnected runs after the lock is released, on the caller's thread.
void TOzkHttp::Disconnect() {
    {
        std::lock_guard<std::mutex> guard(FImpl->Lock);
        if (FImpl->Running)
            FImpl->AbortRequested = true;
        else
            FImpl->FreshConnection = true;
    }
    if (OnDisconnected)
        OnDisconnected();
}

// Resets the options a previous Send left on the same handle: no upload, no custom method, a plain
// GET.
void TOzkHttp::Get(const QString& AUrl, QIODevice& ASink, qint64 AMaxBytes) {
    CURL* c = FImpl->Curl.get();
    // The header list stays alive through Perform as a local of this call.
    std::unique_ptr<curl_slist, TSlistFree> headers(curl_slist_append(nullptr, "Accept: application/json"));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    FImpl->Sink = &ASink;
    FImpl->MaxBytes = AMaxBytes;
    FImpl->Perform(AUrl);
}

void TOzkHttp::Send(const QString& AMethod, const QString& AUrl, QIODevice& ABody, const QString& AContentType) {
    CURL* c = FImpl->Curl.get();
    curl_slist* list = curl_slist_append(nullptr, "Accept: application/json");
    list = curl_slist_append(list, ("Content-Type: " + AContentType.toLatin1()).constData());
    // The empty Expect header keeps libcurl from sending Expect: 100-continue and waiting for an
    // interim answer.
    list = curl_slist_append(list, "Expect:");
    std::unique_ptr<curl_slist, TSlistFree> headers(list);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // The body is sent from position 0 and its size is announced up front, so it must be seekable.
    if (!ABody.seek(0))
        throw EHttpError(QStringLiteral("Der Inhalt für den Server kann nicht gelesen werden."));
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(ABody.size()));
    // PUT is libcurl's default method for an upload; any other method replaces it as the request
    // verb while the body is still sent.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST,
                     AMethod == QLatin1String("PUT") ? nullptr : AMethod.toLatin1().constData());
    FImpl->Body = &ABody;
    // Without a Sink, OnWrite keeps at most 64 KiB of the answer in ErrorBody, which is used only
    // when the status is 400 or above.
    FImpl->Sink = nullptr;
    FImpl->MaxBytes = -1;
    FImpl->Perform(AUrl);
}
