/*
 * Talks to a RIS server's REST API under the given address plus "/api". The constructor validates
 * the address, base64-encodes the credentials and, when certificates are configured, writes a CA
 * file for the HTTP client. Reads append JSON rows to a TMemTable through Get, or stream binary
 * content through GetStream. Writes build ASCII JSON and send it with PUT or DELETE through Send.
 * RunChecked turns exceptions from connection tests into a message and retries once with freshly
 * loaded certificates after a TLS error. HttpDisconnect sets a flag that makes later request
 * errors in Get and GetStream return quietly instead of throwing.
 */
#include "dOzkRest.h"

#include "dOzkRestColumns.h"
#include "dOzkRestWire.h"
#include "uSupport.h"

#include <QBuffer>
#include <QSysInfo>
#include <QUrl>

namespace {

// Requests: list answers are read into memory up to this size.
const QString JsonType = QStringLiteral("application/json");
const QString OctetType = QStringLiteral("application/octet-stream");
// Page fetched by the proxy test when no instance address is known.
const QString ProxyTestPage = QStringLiteral("https://www.example.com/");

// Answer bodies that nobody reads (the proxy test) are dropped as they arrive.
class TDiscardDevice : public QIODevice {
public:
    // Opened for writing at construction, so the HTTP client can write into it at once.
    TDiscardDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Reports every byte as written, so the transfer goes on while nothing is kept.
    qint64 writeData(const char*, qint64 ALen) override { return ALen; }
};

} // namespace

bool IsLoopbackHost(const QString& AHost) {
    if (AHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || AHost == QLatin1String("::1"))
        return true;
    const QStringList parts = AHost.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts[0] != QLatin1String("127"))
        return false;
    // Every one of the four parts must be a decimal number from 0 to 255. The first part was
    // already required to be "127".
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value > 255)
            return false;
    }
    return true;
}

namespace {

// IDs go into the path as one segment each, so an ID can never change which resource is addressed.
QString Segment(const QString& AID) { return QString::fromLatin1(QUrl::toPercentEncoding(AID)); }

// Limits text fields to OzkWire::MaxBodyTextLength characters; shorter text is sent as is.
QString Cut(const QString& AText) { return AText.left(OzkWire::MaxBodyTextLength); }

// Object types are sent as the decimal value of the enum.
QString TypeText(TObjectType AType) { return QString::number(int(AType)); }

} // namespace

TdmOzkRest::TdmOzkRest(const QString& AUrl, const QString& AUsername, const QString& APassword,
                       const TProxySettings& AProxy, const TCipherData& ACipher, const TRestOptions& AOptions)
    : FProxy(AProxy), FCipher(ACipher), FOptions(AOptions) {
    // API paths are appended to FBaseUrl. An empty address keeps the base empty, so no scheme
    // check is made.
    FBaseUrl = AUrl.isEmpty() ? QString() : AUrl + QStringLiteral("/api");
    const bool https = FBaseUrl.toLower().startsWith(QLatin1String("https://"));
    // A non-https base must parse as http with a host, and that host must be a loopback one.
    // Anything else throws before any resource is created.
    if (!FBaseUrl.isEmpty() && !https) {
        const QUrl url(AUrl);
        if (!url.isValid() || url.scheme().toLower() != QLatin1String("http") || url.host().isEmpty())
            throw Exception(QStringLiteral("Die Serveradresse \"%1\" ist ungültig.").arg(AUrl));
        // Without TLS the credentials would travel in the clear.
        if (!IsLoopbackHost(url.host()))
            throw Exception(QStringLiteral("Unverschlüsselte Verbindungen (http://) sind nur zum eigenen Rechner "
                                           "erlaubt. Bitte verwenden Sie eine https://-Adresse."));
    }
    // Credentials are kept base64-encoded from their UTF-16LE bytes and handed to the HTTP
    // configuration below.
    FUsername = EncBase64(AUsername, QStringConverter::Utf16LE);
    FPassword = EncBase64(APassword, QStringConverter::Utf16LE);

    // The temporary file is created before the try block. From then on, every failure removes it
    // again before the exception propagates.
    FCertFilename = CreateUniqueTempFile(QStringLiteral("sslcert"));
    TTlsTrust trust; // system trust store unless a certificate server is configured
    try {
        // A CA file is only used for https with a configured certificate server. Otherwise the
        // trust stays at its defaults.
        if (https && FOptions.Certificates.IsConfigured()) {
            if (!LoadCertificates(false))
                throw Exception(QStringLiteral("Die SSL-Zertifikate konnten nicht geladen werden!"));
            trust.CAFile = FCertFilename;
        }
        THttpConfig config = HttpConfig(trust);
        config.Username = FUsername;
        config.Password = FPassword;
        FHttp = std::make_unique<TOzkHttp>(config);
    } catch (...) {
        RemoveCertFile();
        throw;
    }
}

// The HTTP client was configured with the certificate file as its CA file, so it is released
// before the file is wiped.
TdmOzkRest::~TdmOzkRest() {
    FHttp.reset();
    RemoveCertFile();
}

// Used from the destructor and from the constructor's error path. A failed wipe is only logged, so
// neither of them throws because of it.
void TdmOzkRest::RemoveCertFile() noexcept {
    try {
        WipeAndDeleteFile(FCertFilename);
    } catch (const Exception& e) {
        Log(QStringLiteral("TdmOzkRest: %1"), e.Message());
    }
}

THttpConfig TdmOzkRest::HttpConfig(const TTlsTrust& ATrust) const {
    THttpConfig config;
    // The user agent names the app version, the pointer width in bits and the operating system.
    config.UserAgent = QStringLiteral("Tavolind %1 (%2 Bit), %3")
                           .arg(GetAppVersion())
                           .arg(QSysInfo::WordSize)
                           .arg(QSysInfo::prettyProductName());
    config.ConnectTimeoutMs = FOptions.ConnectTimeoutMs;
    config.ReadTimeoutMs = FOptions.ReadTimeoutMs;
    // A proxy is used only when it is enabled and has a URL. Proxy credentials are passed only
    // when a user name is set.
    if (FProxy.Enabled && !FProxy.URL.isEmpty()) {
        config.Proxy.Host = FProxy.URL;
        config.Proxy.Port = FProxy.Port;
        if (!FProxy.Username.isEmpty()) {
            config.Proxy.Username = FProxy.Username;
            config.Proxy.Password = FProxy.Password;
        }
    }
    config.Trust = ATrust;
    // Plain http is allowed only for a non-empty, non-https base. After the constructor's checks,
    // that means a loopback http address.
    config.AllowPlainHttp = !FBaseUrl.isEmpty() && !FBaseUrl.toLower().startsWith(QLatin1String("https://"));
    return config;
}

QString TdmOzkRest::OpenSSLVersion() { return ::OpenSSLVersion(); }

QString TdmOzkRest::EncBase64(const QString& Input, QStringConverter::Encoding AEncoding) {
    return OzkWire::EncBase64(Input, AEncoding);
}

// --- Requests ---

void TdmOzkRest::Get(const QString& APath, TRestList AList, TMemTable& ADataSet) {
    // Field definitions are set only on a table that has none, so repeated calls append rows under
    // the first definition.
    if (!ADataSet.HasFieldDefs())
        ADataSet.SetFieldDefs(RestColumns(AList));
    // A connection the server closed gracefully is retried once. Each attempt starts with an empty
    // buffer, so a partial first answer is never appended.
    for (int attempt = 0;; ++attempt) {
        try {
            QByteArray answer;
            QBuffer buffer(&answer);
            buffer.open(QIODevice::WriteOnly);
            FHttp->Get(FBaseUrl + APath, buffer, MaxListAnswerBytes);
            // Parse errors from AppendJsonRows land in the general handler below and are logged
            // like request errors.
            AppendJsonRows(answer, ADataSet);
            return;
        } catch (const EConnClosedGracefully& e) {
            // A kept-alive connection the server had already closed: one more try on a fresh one.
            if (attempt == 0)
                continue;
            Log(QStringLiteral("TdmOzkRest.Get: %1"), e.Message());
            // After HttpDisconnect(true), errors end the call quietly and leave the table with
            // only the rows appended so far.
            if (FDisconnectedIgnoreErrors)
                return;
            throw;
        } catch (const Exception& e) {
            Log(QStringLiteral("TdmOzkRest.Get: %1"), e.Message());
            if (FDisconnectedIgnoreErrors)
                return;
            throw;
        }
    }
}

void TdmOzkRest::GetStream(const QString& AUrl, QIODevice& AStream) {
    // A sequential stream (a file encrypted as it arrives) is written from where it stands.
    const bool rewind = !AStream.isSequential();
    if (rewind)
        AStream.seek(0);
    try {
        FHttp->Get(AUrl, AStream);
    } catch (const Exception& e) {
        Log(QStringLiteral("TdmOzkRest.GetStream: %1"), e.Message());
        // With the disconnect flag set, the error is swallowed and the closing rewind is skipped.
        if (FDisconnectedIgnoreErrors)
            return;
        throw;
    }
    if (rewind)
        AStream.seek(0);
}

// APath is relative to FBaseUrl. Errors are not logged or swallowed here and reach the caller.
void TdmOzkRest::Send(const QString& AMethod, const QString& APath, QIODevice& ABody, const QString& AContentType) {
    FHttp->Send(AMethod, FBaseUrl + APath, ABody, AContentType);
}

void TdmOzkRest::PutJSON(const QString& APath, const QByteArray& AJson) {
    // QBuffer needs a non-const byte array, so the JSON is copied first.
    QByteArray json = AJson;
    QBuffer body(&json);
    body.open(QIODevice::ReadOnly);
    Send(QStringLiteral("PUT"), APath, body, JsonType);
}

// --- Server information and connection tests ---

TRISInfo TdmOzkRest::RISInfo() {
    // Only a successful answer is cached. Later calls then return it without a request.
    if (!FRISInfo.IsUnset())
        return FRISInfo;
    TMemTable table;
    Get(QStringLiteral("/info"), TRestList::rlInfo, table);
    // A status other than 200, or any row count other than one, yields Version 0. TestConnection
    // then compares that version against SupportedRISVersion.
    if (FHttp->ResponseCode() != 200 || table.RecordCount() != 1) {
        TRISInfo empty; // not cached: the next call asks again
        empty.Version = 0;
        empty.SessionTimeout = 0;
        return empty;
    }
    TRISInfo info;
    info.Version = table.AsInteger(0, QStringLiteral("version"));
    info.SessionTimeout = table.AsInteger(0, QStringLiteral("sessiontimeout"));
    info.LicenceName = table.AsString(0, QStringLiteral("liccustomername"));
    info.UserID = table.AsString(0, QStringLiteral("userid"));
    // A version of -1 throws, and nothing is cached.
    if (info.Version == -1)
        throw Exception(QStringLiteral("RIS-Version konnte nicht gelesen werden."));
    FRISInfo = info;
    return FRISInfo;
}

// Runs ACheck, turning exceptions into a false result and a message. Only the first TLS error can
// trigger one certificate reload and a second run.
bool TdmOzkRest::RunChecked(QString& AMessage, const std::function<bool(QString&)>& ACheck) {
    for (int attempt = 0;; ++attempt) {
        try {
            return ACheck(AMessage);
        } catch (const ESSLError& e) {
            // The server may have a certificate the cached store does not know yet: fetch a fresh store once.
            const bool reloadable = attempt == 0 && FOptions.Certificates.IsConfigured() &&
                                    FBaseUrl.toLower().startsWith(QLatin1String("https://"));
            // If reloading returns false, the original TLS message is reported. If reloading
            // throws, its own message is reported instead.
            if (reloadable) {
                try {
                    if (LoadCertificates(true))
                        continue;
                } catch (const Exception& reload) {
                    AMessage = reload.Message();
                    return false;
                }
            }
            AMessage = e.Message();
            return false;
        } catch (const EHttpProtocolError& e) {
            AMessage = e.Message();
            // Status 401 and 418 get German hints appended, for wrong credentials and a locked
            // account.
            if (e.ErrorCode() == 401)
                AMessage += QStringLiteral("; Der Benutzername oder das Kennwort sind falsch.");
            else if (e.ErrorCode() == 418)
                AMessage += QStringLiteral("; Das Benutzerkonto ist aufgrund zuvieler fehlerhafter Anmeldeversuche "
                                           "gesperrt worden. Bitte setzen Sie sich mit der Verwaltung in Verbindung, "
                                           "um die Sperre aufheben zu lassen.");
            return false;
        } catch (const Exception& e) {
            AMessage = e.Message();
            return false;
        }
    }
}

bool TdmOzkRest::TestConnection(QString& AMessage, const QString& AUserID) {
    // With a proxy enabled, the proxy is tested first. Its failure message is returned and the RIS
    // check is skipped.
    if (FProxy.Enabled && !TestProxyConnection(AMessage))
        return false;
    return RunChecked(AMessage, [&](QString& AText) {
        AText.clear();
        const QString supported = QStringLiteral("Von der App unterstützte RIS-Version: %1").arg(SupportedRISVersion);
        const TRISInfo info = RISInfo();
        // Versions are checked in order: negative, older than supported, newer than supported.
        // Only an exactly matching version reaches the user check.
        if (info.Version < 0) {
            AText =
                QStringLiteral("Die RIS-Version ist unbekannt oder wird nicht mehr unterstützt. %1.").arg(supported);
            return false;
        }
        if (info.Version < SupportedRISVersion) {
            AText = QStringLiteral("Die RIS-Version %1 ist veraltet und wird von dieser App nicht mehr unterstützt. "
                                   "%2. Die RIS-Webseite muss aktualisiert werden.")
                        .arg(info.Version)
                        .arg(supported);
            return false;
        }
        if (info.Version > SupportedRISVersion) {
            AText = QStringLiteral("Die RIS-Version %1 ist neuer und wird von dieser App noch nicht unterstützt. %2. "
                                   "Bitte überprüfen Sie, ob eine neuere Version der Tavolind-App verfügbar ist und "
                                   "spielen Sie diese ein.")
                        .arg(info.Version)
                        .arg(supported);
            return false;
        }
        // The user IDs are compared only when both are known. An empty stored or reported ID skips
        // the check.
        if (!info.UserID.isEmpty() && !AUserID.isEmpty() && info.UserID != AUserID) {
            AText = QStringLiteral("Die Benutzer-ID im Web stimmt nicht mit der gespeicherten Benutzer-ID überein. "
                                   "Der Benutzername darf nur geändert werden, wenn es sich um denselben RIS-Benutzer "
                                   "handelt!");
            return false;
        }
        return true;
    });
}

bool TdmOzkRest::TestProxyConnection(QString& AMessage) {
    QString url = FBaseUrl;
    // Without "/api" the base becomes the address given to the constructor. An empty base falls
    // back to the fixed test page.
    url.remove(QStringLiteral("/api"));
    if (url.isEmpty())
        url = ProxyTestPage;
    return RunChecked(AMessage, [&](QString&) {
        TDiscardDevice sink;
        FHttp->Get(url, sink);
        // Only status 200 passes. The page body is discarded as it arrives.
        return FHttp->ResponseCode() == 200;
    });
}

void TdmOzkRest::HttpDisconnect(bool AIgnoreErrors) {
    Log(QStringLiteral("TdmOzkRest.HttpDisconnect begin"));
    // The flag is set before disconnecting, so a request aborted on another thread sees it in its
    // error handler.
    FDisconnectedIgnoreErrors = AIgnoreErrors;
    try {
        // Errors while aborting are only logged, so the call does not throw.
        FHttp->Disconnect();
    } catch (const std::exception& e) {
        Log(QStringLiteral("TdmOzkRest.HttpDisconnect: %1"), QString::fromUtf8(e.what()));
    }
    Log(QStringLiteral("TdmOzkRest.HttpDisconnect end"));
}

// --- Lists ---

void TdmOzkRest::GetClientList(TMemTable& ADataSet) { Get(QStringLiteral("/clients"), TRestList::rlClients, ADataSet); }
// Each list method maps a fixed path and list kind onto Get, which appends the answer's rows to
// ADataSet.
void TdmOzkRest::GetConfig(TMemTable& ADataSet) { Get(QStringLiteral("/config"), TRestList::rlConfig, ADataSet); }
void TdmOzkRest::GetNavitemList(TMemTable& ADataSet) {
    Get(QStringLiteral("/info/navitems"), TRestList::rlNavItems, ADataSet);
}
void TdmOzkRest::GetCommitteeList(TMemTable& ADataSet) {
    Get(QStringLiteral("/committees"), TRestList::rlCommittees, ADataSet);
}
void TdmOzkRest::GetFunctionList(TMemTable& ADataSet) {
    Get(QStringLiteral("/functions"), TRestList::rlFunctions, ADataSet);
}
void TdmOzkRest::GetPartyList(TMemTable& ADataSet) { Get(QStringLiteral("/parties"), TRestList::rlParties, ADataSet); }
void TdmOzkRest::GetPersonList(TMemTable& ADataSet) { Get(QStringLiteral("/persons"), TRestList::rlPersons, ADataSet); }
void TdmOzkRest::GetPersonFunctionList(TMemTable& ADataSet) {
    Get(QStringLiteral("/persons/functions"), TRestList::rlPersonFunctions, ADataSet);
}
void TdmOzkRest::GetPersonPartyList(TMemTable& ADataSet) {
    Get(QStringLiteral("/persons/parties"), TRestList::rlPersonParties, ADataSet);
}
void TdmOzkRest::GetPersonCommitteeList(TMemTable& ADataSet) {
    Get(QStringLiteral("/persons/committees"), TRestList::rlPersonCommittees, ADataSet);
}

// Only the date parts are sent, as yyyy-MM-dd, so the time of day of either bound is dropped.
static QString DateRange(const TDateTime& AFrom, const TDateTime& AUntil) {
    return QStringLiteral("?start=%1&end=%2")
        .arg(AFrom.Date().toString(QStringLiteral("yyyy-MM-dd")), AUntil.Date().toString(QStringLiteral("yyyy-MM-dd")));
}

void TdmOzkRest::GetMeetingList(const TDateTime& fromDate, const TDateTime& untilDate, TMemTable& ADataSet) {
    Get(QStringLiteral("/meetings") + DateRange(fromDate, untilDate), TRestList::rlMeetings, ADataSet);
}
void TdmOzkRest::GetMeeting(const QString& AMeetingID, TMemTable& ADataSet) {
    // IDs pass through Segment, so an ID "a/b" is sent as "a%2Fb" and stays a single path segment.
    Get(QStringLiteral("/meetings/") + Segment(AMeetingID), TRestList::rlMeeting, ADataSet);
}
void TdmOzkRest::GetAgendaitemsList(const QString& AMeetingID, TMemTable& ADataSet) {
    Get(QStringLiteral("/meetings/%1/agendaitems").arg(Segment(AMeetingID)), TRestList::rlAgendaItems, ADataSet);
}
void TdmOzkRest::GetMeetingDocumentList(const QString& AMeetingID, TMemTable& ADataSet) {
    Get(QStringLiteral("/meetings/%1/documents").arg(Segment(AMeetingID)), TRestList::rlMeetingDocuments, ADataSet);
}
void TdmOzkRest::GetAgendaItemDocumentsList(const QString& AAgendaItemID, TMemTable& ADataSet) {
    Get(QStringLiteral("/agendaitems/%1/documents").arg(Segment(AAgendaItemID)), TRestList::rlAgendaItemDocuments,
        ADataSet);
}
void TdmOzkRest::GetWebDocumentList(const TDateTime& fromDate, const TDateTime& untilDate, TMemTable& ADataSet) {
    Get(QStringLiteral("/documents") + DateRange(fromDate, untilDate), TRestList::rlWebDocuments, ADataSet);
}
void TdmOzkRest::GetWebFolderList(TMemTable& ADataSet) {
    Get(QStringLiteral("/folders"), TRestList::rlWebFolders, ADataSet);
}
void TdmOzkRest::GetUnreadObjectList(TMemTable& ADataSet) {
    Get(QStringLiteral("/unread"), TRestList::rlUnread, ADataSet);
}
void TdmOzkRest::GetCommentList(TMemTable& ADataSet) {
    Get(QStringLiteral("/comments"), TRestList::rlComments, ADataSet);
}
void TdmOzkRest::GetUserFolderList(TMemTable& ADataSet) {
    Get(QStringLiteral("/users/f"), TRestList::rlUserFolders, ADataSet);
}
void TdmOzkRest::GetUserDocumentList(TMemTable& ADataSet) {
    Get(QStringLiteral("/users/d"), TRestList::rlUserDocuments, ADataSet);
}
void TdmOzkRest::GetUserFolderUserDocumentList(TMemTable& ADataSet) {
    Get(QStringLiteral("/users/fd"), TRestList::rlUserFolderUserDocuments, ADataSet);
}
void TdmOzkRest::GetUserDocumentLinkList(TMemTable& ADataSet) {
    Get(QStringLiteral("/users/dl"), TRestList::rlUserDocumentLinks, ADataSet);
}
void TdmOzkRest::GetPDFVersionList(TMemTable& ADataSet) {
    Get(QStringLiteral("/users/pv"), TRestList::rlPDFVersions, ADataSet);
}
void TdmOzkRest::GetLogo(TMemTable& ADataSet) { Get(QStringLiteral("/logo"), TRestList::rlLogo, ADataSet); }

// --- Contents ---

void TdmOzkRest::GetAgendaitemPDFBlob(const QString& AAgendaItemID, QIODevice& stream) {
    // GetStream takes a full URL, so FBaseUrl is prefixed here, unlike the relative paths passed
    // to Get and Send.
    GetStream(FBaseUrl + QStringLiteral("/agendaitems/%1/pdf").arg(Segment(AAgendaItemID)), stream);
}
void TdmOzkRest::GetAgendaitemIndexWordsBlob(const QString& AAgendaItemID, QIODevice& stream) {
    GetStream(FBaseUrl + QStringLiteral("/agendaitems/%1/indexwords").arg(Segment(AAgendaItemID)), stream);
}
void TdmOzkRest::GetAgendaitemDocumentBlob(const QString& Id, QIODevice& stream) {
    GetStream(FBaseUrl + QStringLiteral("/agendaitems/documents/") + Segment(Id), stream);
}
void TdmOzkRest::GetAgendaitemDocumentIndexWordsBlob(const QString& Id, QIODevice& stream) {
    GetStream(FBaseUrl + QStringLiteral("/agendaitems/documents/%1/indexwords").arg(Segment(Id)), stream);
}
void TdmOzkRest::GetMeetingDocumentBlob(const QString& Id, QIODevice& stream) {
    GetStream(FBaseUrl + QStringLiteral("/meetings/documents/") + Segment(Id), stream);
}
void TdmOzkRest::GetMeetingDocumentIndexWordsBlob(const QString& Id, QIODevice& stream) {
    GetStream(FBaseUrl + QStringLiteral("/meetings/documents/%1/indexwords").arg(Segment(Id)), stream);
}
void TdmOzkRest::GetWebDocumentBlob(const QString& Id, QIODevice& stream) {
    GetStream(FBaseUrl + QStringLiteral("/documents/") + Segment(Id), stream);
}
void TdmOzkRest::GetWebDocumentIndexWordsBlob(const QString& Id, QIODevice& stream) {
    GetStream(FBaseUrl + QStringLiteral("/documents/%1/indexwords").arg(Segment(Id)), stream);
}
void TdmOzkRest::GetUserDocumentBlob(const QString& Id, QIODevice& stream) {
    GetStream(FBaseUrl + QStringLiteral("/users/ddata/") + Segment(Id), stream);
}
void TdmOzkRest::GetUserDocumentIndexWordsBlob(const QString& Id, QIODevice& stream) {
    GetStream(FBaseUrl + QStringLiteral("/users/dindexwords/") + Segment(Id), stream);
}
void TdmOzkRest::GetPDFVersionBlob(const QString& Id, QIODevice& stream) {
    GetStream(FBaseUrl + QStringLiteral("/users/pvdata/") + Segment(Id), stream);
}
void TdmOzkRest::GetCommentBlob(const QString& commentid, QIODevice& stream) {
    GetStream(FBaseUrl + QStringLiteral("/comments/") + Segment(commentid), stream);
}
// The logo's bytes come from its own path; GetLogo reads the logo's list rows.
void TdmOzkRest::GetLogoBlob(QIODevice& stream) { GetStream(FBaseUrl + QStringLiteral("/logo/data"), stream); }
void TdmOzkRest::GetImpressumBlob(QIODevice& stream) {
    GetStream(FBaseUrl + QStringLiteral("/info/impressumhtml"), stream);
}
void TdmOzkRest::GetDatenschutzBlob(QIODevice& stream) {
    GetStream(FBaseUrl + QStringLiteral("/info/datenschutzhtml"), stream);
}
void TdmOzkRest::GetCommitteeDatesForUser(QIODevice& stream) {
    GetStream(FBaseUrl + QStringLiteral("/users/info"), stream);
}

// --- Writes ---

static void RequireID(const QString& AID, const char* AWhat) {
    // An empty ID fails this assertion before any request is built; the message names the
    // parameter.
    TAVOLIND_ASSERT(!AID.isEmpty(), QStringLiteral("TdmOzkRest: %1 fehlt").arg(QLatin1String(AWhat)));
}

// Sends the comment as a PUT of JSON to its own ID. The name is cut to the length limit, and the
// data goes as base64 of its UTF-16LE bytes.
void TdmOzkRest::PutComment(const QString& Id, const QString& clientid, const QString& objectid, TObjectType objecttype,
                            const QString& name, const QString& data, const TDateTime& creationdate,
                            const TDateTime& lastchangeddate, bool isdeleted) {
    RequireID(Id, "Id");
    OzkWire::TAsciiJsonWriter json;
    json.AddString(QStringLiteral("id"), Id);
    json.AddString(QStringLiteral("objectid"), objectid);
    json.AddString(QStringLiteral("name"), Cut(name));
    json.AddString(QStringLiteral("clientid"), clientid);
    json.AddString(QStringLiteral("objecttype"), TypeText(objecttype));
    json.AddString(QStringLiteral("data"), EncBase64(data, QStringConverter::Utf16LE));
    json.AddString(QStringLiteral("creationdate"), OzkWire::DateTimeToWire(creationdate));
    json.AddString(QStringLiteral("lastchangeddate"), OzkWire::DateTimeToWire(lastchangeddate));
    json.AddBoolean(QStringLiteral("isdeleted"), isdeleted);
    PutJSON(QStringLiteral("/comments/") + Segment(Id), json.ToJson());
}

void TdmOzkRest::DeleteComment(const QString& Id) {
    RequireID(Id, "Id");
    // A DELETE carries an empty body. The buffer is still opened, so Send can read from it.
    QBuffer body;
    body.open(QIODevice::ReadOnly);
    Send(QStringLiteral("DELETE"), QStringLiteral("/comments/") + Segment(Id), body, JsonType);
}

void TdmOzkRest::DeleteUnreadObjects(const QStringList& AObjectIdList) {
    // The object IDs are sent as a JSON array of strings in the DELETE body.
    QByteArray json = OzkWire::TAsciiJsonWriter::StringArray(AObjectIdList);
    QBuffer body(&json);
    body.open(QIODevice::ReadOnly);
    Send(QStringLiteral("DELETE"), QStringLiteral("/unread"), body, JsonType);
}

// The folder's ID appears only in the path, not in the JSON. Name and object ID are cut to the
// length limit.
void TdmOzkRest::PutUserFolder(const QString& ID, const QString& Name, const QString& ObjectID, TObjectType ObjectType,
                               const TDateTime& CreationDate, const TDateTime& LastChangedDate, bool isDeleted) {
    RequireID(ID, "ID");
    OzkWire::TAsciiJsonWriter json;
    json.AddString(QStringLiteral("name"), Cut(Name));
    json.AddString(QStringLiteral("creationdate"), OzkWire::DateTimeToWire(CreationDate));
    json.AddString(QStringLiteral("lastchangeddate"), OzkWire::DateTimeToWire(LastChangedDate));
    json.AddBoolean(QStringLiteral("isdeleted"), isDeleted);
    json.AddString(QStringLiteral("objectid"), Cut(ObjectID));
    json.AddString(QStringLiteral("objecttype"), TypeText(ObjectType));
    PutJSON(QStringLiteral("/users/f/") + Segment(ID), json.ToJson());
}

// Name and extension are cut to the length limit; the description is sent as given.
void TdmOzkRest::PutUserDocument(const QString& ID, const QString& Name, const QString& FileExt, const QString& Desc,
                                 const TDateTime& CreationDate, const TDateTime& LastChangedDate,
                                 const TDateTime& ExpirationDate, bool isDeleted) {
    RequireID(ID, "ID");
    OzkWire::TAsciiJsonWriter json;
    json.AddString(QStringLiteral("name"), Cut(Name));
    json.AddString(QStringLiteral("fileext"), Cut(FileExt));
    json.AddString(QStringLiteral("creationdate"), OzkWire::DateTimeToWire(CreationDate));
    json.AddString(QStringLiteral("lastchangeddate"), OzkWire::DateTimeToWire(LastChangedDate));
    json.AddBoolean(QStringLiteral("isdeleted"), isDeleted);
    json.AddString(QStringLiteral("description"), Desc);
    json.AddString(QStringLiteral("expirationdate"), OzkWire::DateTimeToWire(ExpirationDate));
    PutJSON(QStringLiteral("/users/d/") + Segment(ID), json.ToJson());
}

// The document's bytes are sent unchanged as an octet stream from the caller's device.
void TdmOzkRest::PutUserDocumentBlob(const QString& ID, QIODevice& stream) {
    RequireID(ID, "ID");
    Send(QStringLiteral("PUT"), QStringLiteral("/users/ddata/") + Segment(ID), stream, OctetType);
}

void TdmOzkRest::PutUserFolderUserDocument(const QString& FolderID, const QString& DocumentID,
                                           const TDateTime& LastChangedDate, bool isDeleted) {
    RequireID(FolderID, "FolderID");
    RequireID(DocumentID, "DocumentID");
    OzkWire::TAsciiJsonWriter json;
    json.AddString(QStringLiteral("lastchangeddate"), OzkWire::DateTimeToWire(LastChangedDate));
    json.AddBoolean(QStringLiteral("isdeleted"), isDeleted);
    // The folder and document IDs form two separate path segments; the JSON carries only the
    // change date and the deletion flag.
    PutJSON(QStringLiteral("/users/fd/%1/%2").arg(Segment(FolderID), Segment(DocumentID)), json.ToJson());
}

void TdmOzkRest::PutUserDocumentLink(const QString& DocumentID, const QString& ObjectID, TObjectType ObjectType,
                                     const TDateTime& LastChangedDate, bool isDeleted) {
    RequireID(DocumentID, "DocumentID");
    RequireID(ObjectID, "ObjectID");
    OzkWire::TAsciiJsonWriter json;
    json.AddString(QStringLiteral("objecttype"), TypeText(ObjectType));
    json.AddString(QStringLiteral("lastchangeddate"), OzkWire::DateTimeToWire(LastChangedDate));
    json.AddBoolean(QStringLiteral("isdeleted"), isDeleted);
    // The document and object IDs address the link in the path; the object type travels in the
    // JSON.
    PutJSON(QStringLiteral("/users/dl/%1/%2").arg(Segment(DocumentID), Segment(ObjectID)), json.ToJson());
}

void TdmOzkRest::PutPDFVersion(const QString& ID, const QString& ObjectId, TObjectType ObjectType,
                               const TDateTime& CreationDate, const TDateTime& LastChangedDate, bool isDeleted) {
    RequireID(ID, "ID");
    OzkWire::TAsciiJsonWriter json;
    json.AddString(QStringLiteral("objectid"), Cut(ObjectId));
    json.AddString(QStringLiteral("objecttype"), TypeText(ObjectType));
    json.AddString(QStringLiteral("creationdate"), OzkWire::DateTimeToWire(CreationDate));
    json.AddString(QStringLiteral("lastchangeddate"), OzkWire::DateTimeToWire(LastChangedDate));
    json.AddBoolean(QStringLiteral("isdeleted"), isDeleted);
    // The version's ID addresses it in the path; the object ID is cut to the length limit.
    PutJSON(QStringLiteral("/users/pv/") + Segment(ID), json.ToJson());
}

void TdmOzkRest::PutPDFVersionBlob(const QString& ID, QIODevice& stream) {
    RequireID(ID, "ID");
    // The version's bytes are sent as an octet stream, like a user document's bytes.
    Send(QStringLiteral("PUT"), QStringLiteral("/users/pvdata/") + Segment(ID), stream, OctetType);
}
