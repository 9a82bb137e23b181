#pragma once
// TdmOzkRest: the REST client of one RIS server instance. Turns every answer into a table (lists), a
// byte stream (contents) or nothing (writes), and owns the trust anchor for TLS (the certificate store
// downloaded from the certificate server and cached encrypted). One object per thread, never shared;
// only HttpDisconnect may be called from another thread.

#include "dOzkRestHttp.h"
#include "dOzkRestTable.h"
#include "uConsts.h"
#include "uDateTime.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QIODevice;
class TCipherData;
enum class TRestList : std::uint8_t;

// Cached answer of the server information request; unset while Version = -1, SessionTimeout = -1
// and LicenceName is empty.
struct TRISInfo {
    int Version = -1;
    int SessionTimeout = -1; // days
    QString LicenceName;
    QString UserID;
    bool IsUnset() const { return Version == -1 && SessionTimeout == -1 && LicenceName.isEmpty(); }
};

// Proxy of all server connections (a settings record of the application core).
struct TProxySettings {
    bool Enabled = false;
    QString URL; // proxy host
    int Port = 0;
    QString Username;
    QString Password;
};

// The certificate server and the root certificate that vouches for it. Not configured (empty URL or
// root certificate): instance servers are checked against the system's trust store instead.
struct TCertificateSettings {
    QString ServerUrl;          // e.g. "https://zertifikate.example"; the store is ServerUrl + "/SSL-Zertifikate.cer"
    QByteArray RootCertificate; // PEM
    QString CacheFile;          // encrypted cache of the downloaded store
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTimeUtc(); }; // cache age clock

    bool IsConfigured() const { return !ServerUrl.isEmpty() && !RootCertificate.isEmpty(); }
    // The build's settings (CMake TAVOLIND_CERT_SERVER_URL / TAVOLIND_CERT_ROOT_FILE), cache file
    // "sslcert" in the program's data folder.
    static TCertificateSettings BuiltIn();
};

struct TRestOptions {
    TCertificateSettings Certificates = TCertificateSettings::BuiltIn();
    int ConnectTimeoutMs = 10000;
    int ReadTimeoutMs = 30000;
};

// Whether a host name is this computer: "localhost", "::1" or an address of 127.0.0.0/8. Plain http:// is
// accepted only for these hosts.
bool IsLoopbackHost(const QString& AHost);

class TdmOzkRest {
public:
    static constexpr int SupportedRISVersion = 9;
    static constexpr qint64 MaxListAnswerBytes = qint64{64} * 1024 * 1024; // larger list answers fail
    static constexpr int CertificateCacheHours = 720;

    // AUrl: instance address ("https://host/path"; http:// only for loopback hosts). ACipher is kept
    // (not owned) for the certificate cache and must outlive the object. Creates the temporary
    // certificate copy and, for https, loads the certificate store (downloading it when the cache is
    // missing or older than 30 days). Errors: Exception "Die SSL-Zertifikate konnten nicht geladen
    // werden!", Exception for a refused http:// address, EInOutError, errors of the download.
    TdmOzkRest(const QString& AUrl, const QString& AUsername, const QString& APassword, const TProxySettings& AProxy,
               const TCipherData& ACipher, const TRestOptions& AOptions = TRestOptions());
    // Closes the connection; wipes and deletes the temporary certificate copy.
    ~TdmOzkRest();
    TdmOzkRest(const TdmOzkRest&) = delete;
    TdmOzkRest& operator=(const TdmOzkRest&) = delete;

    // The HTTP client: attach OnWork/OnDisconnected, read ResponseCode/ResponseText of the
    // last request. Owned by this object.
    TOzkHttp& Http() { return *FHttp; }
    // The cached server information, requested on first use. Returns an empty record (Version 0)
    // when the request did not give status 200 with one row. Errors: Exception "RIS-Version konnte
    // nicht gelesen werden.", request errors.
    TRISInfo RISInfo();

    // True when the server is usable (version 9, same user as AUserID when both are known); else false
    // with the reason in AMessage. Never throws for server or network failures.
    bool TestConnection(QString& AMessage, const QString& AUserID);
    // GET of the instance address without "/api"; true on status 200, else false with AMessage.
    bool TestProxyConnection(QString& AMessage);
    // Any thread: aborts a running request; with AIgnoreErrors later failing requests of this object
    // return quietly (empty table, untouched stream). Never throws.
    void HttpDisconnect(bool AIgnoreErrors);

    static QString OpenSSLVersion();
    static QString EncBase64(const QString& Input, QStringConverter::Encoding AEncoding);

    // List requests: define ADataSet's columns when it has none, then append one row per answer element.
    // Errors: EHttpProtocolError (status >= 400), EHttpError/ESSLError, EConvertError (malformed answer).
    void GetClientList(TMemTable& ADataSet);
    void GetConfig(TMemTable& ADataSet);
    void GetNavitemList(TMemTable& ADataSet);
    void GetCommitteeList(TMemTable& ADataSet);
    void GetFunctionList(TMemTable& ADataSet);
    void GetPartyList(TMemTable& ADataSet);
    void GetPersonList(TMemTable& ADataSet);
    void GetPersonFunctionList(TMemTable& ADataSet);
    void GetPersonPartyList(TMemTable& ADataSet);
    void GetPersonCommitteeList(TMemTable& ADataSet);
    void GetMeetingList(const TDateTime& fromDate, const TDateTime& untilDate, TMemTable& ADataSet);
    void GetMeeting(const QString& AMeetingID, TMemTable& ADataSet);
    void GetAgendaitemsList(const QString& AMeetingID, TMemTable& ADataSet);
    void GetMeetingDocumentList(const QString& AMeetingID, TMemTable& ADataSet);
    void GetAgendaItemDocumentsList(const QString& AAgendaItemID, TMemTable& ADataSet);
    void GetWebDocumentList(const TDateTime& fromDate, const TDateTime& untilDate, TMemTable& ADataSet);
    void GetWebFolderList(TMemTable& ADataSet);
    void GetUnreadObjectList(TMemTable& ADataSet);
    void GetCommentList(TMemTable& ADataSet);
    void GetUserFolderList(TMemTable& ADataSet);
    void GetUserDocumentList(TMemTable& ADataSet);
    void GetUserFolderUserDocumentList(TMemTable& ADataSet);
    void GetUserDocumentLinkList(TMemTable& ADataSet);
    void GetPDFVersionList(TMemTable& ADataSet);
    void GetLogo(TMemTable& ADataSet);

    // Content requests: write the answer into stream (open for writing, not owned) from position 0 and
    // rewind it to 0. Errors as the list requests, plus whatever an OnWork handler throws.
    void GetAgendaitemPDFBlob(const QString& AAgendaItemID, QIODevice& stream);
    void GetAgendaitemIndexWordsBlob(const QString& AAgendaItemID, QIODevice& stream);
    void GetAgendaitemDocumentBlob(const QString& Id, QIODevice& stream);
    void GetAgendaitemDocumentIndexWordsBlob(const QString& Id, QIODevice& stream);
    void GetMeetingDocumentBlob(const QString& Id, QIODevice& stream);
    void GetMeetingDocumentIndexWordsBlob(const QString& Id, QIODevice& stream);
    void GetWebDocumentBlob(const QString& Id, QIODevice& stream);
    void GetWebDocumentIndexWordsBlob(const QString& Id, QIODevice& stream);
    void GetUserDocumentBlob(const QString& Id, QIODevice& stream);
    void GetUserDocumentIndexWordsBlob(const QString& Id, QIODevice& stream);
    void GetPDFVersionBlob(const QString& Id, QIODevice& stream);
    void GetCommentBlob(const QString& commentid, QIODevice& stream); // note text as UTF-16LE bytes
    void GetLogoBlob(QIODevice& stream);
    void GetImpressumBlob(QIODevice& stream);
    void GetDatenschutzBlob(QIODevice& stream);
    void GetCommitteeDatesForUser(QIODevice& stream); // see OzkWire::ParseCommitteeDates

    // Write requests; the caller judges success by Http().ResponseCode(). Missing IDs (or stream) are
    // programming errors. Errors: EHttpProtocolError, EHttpError/ESSLError.
    void PutComment(const QString& Id, const QString& clientid, const QString& objectid, TObjectType objecttype,
                    const QString& name, const QString& data, const TDateTime& creationdate,
                    const TDateTime& lastchangeddate, bool isdeleted);
    void DeleteComment(const QString& Id);
    void DeleteUnreadObjects(const QStringList& AObjectIdList);
    void PutUserFolder(const QString& ID, const QString& Name, const QString& ObjectID, TObjectType ObjectType,
                       const TDateTime& CreationDate, const TDateTime& LastChangedDate, bool isDeleted);
    void PutUserDocument(const QString& ID, const QString& Name, const QString& FileExt, const QString& Desc,
                         const TDateTime& CreationDate, const TDateTime& LastChangedDate,
                         const TDateTime& ExpirationDate, bool isDeleted);
    void PutUserDocumentBlob(const QString& ID, QIODevice& stream);
    void PutUserFolderUserDocument(const QString& FolderID, const QString& DocumentID, const TDateTime& LastChangedDate,
                                   bool isDeleted);
    void PutUserDocumentLink(const QString& DocumentID, const QString& ObjectID, TObjectType ObjectType,
                             const TDateTime& LastChangedDate, bool isDeleted);
    void PutPDFVersion(const QString& ID, const QString& ObjectId, TObjectType ObjectType,
                       const TDateTime& CreationDate, const TDateTime& LastChangedDate, bool isDeleted);
    void PutPDFVersionBlob(const QString& ID, QIODevice& stream);

private:
    THttpConfig HttpConfig(const TTlsTrust& ATrust) const;
    void Get(const QString& APath, TRestList AList, TMemTable& ADataSet);
    void GetStream(const QString& AUrl, QIODevice& AStream);
    void PutJSON(const QString& APath, const QByteArray& AJson);
    void Send(const QString& AMethod, const QString& APath, QIODevice& ABody, const QString& AContentType);
    bool LoadCertificates(bool AForce);
    static QString CreateUniqueTempFile(const QString& AName);
    void RemoveCertFile() noexcept;
    bool RunChecked(QString& AMessage, const std::function<bool(QString&)>& ACheck);

    std::unique_ptr<TOzkHttp> FHttp;
    TProxySettings FProxy;
    QString FBaseUrl;
    QString FUsername;
    QString FPassword;
    const TCipherData& FCipher;
    TRISInfo FRISInfo;
    QString FCertFilename;
    TRestOptions FOptions;
    std::atomic<bool> FDisconnectedIgnoreErrors{false};
};
