#pragma once
// TOParlClient: reads an OParl 1.x server (public, read-only JSON over HTTPS) through the REST client's
// HTTP machinery (libcurl, TLS rules, trust, proxy, time-outs). Every URL the server names is checked
// before it is fetched; every answer is checked to be the OParl object or list page that was asked for.
// One object per thread; only Disconnect may be called from another thread.

#include "dOzkRest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

// The server's answer is not what OParl promises (not JSON, no or a wrong type, no data array), or it
// names a URL that must not be fetched. The message is German and names the URL.
class EOParlError : public Exception {
public:
    using Exception::Exception;
};

namespace OParl {
// Object types by their last URI segment ("Body"); 1.0 and 1.1 type URIs are accepted.
QString TypeOf(const QJsonObject& AObject);
// A string member, or an empty text when missing or not a string.
QString Text(const QJsonObject& AObject, const char* AKey);
// Strings of an array member (non-strings skipped).
QStringList Texts(const QJsonObject& AObject, const char* AKey);
// Whether the object is marked deleted.
bool IsDeleted(const QJsonObject& AObject);
// AUrl with the query parameter AName=AValue appended (the value percent-encoded).
QString WithParameter(const QString& AUrl, const QString& AName, const QString& AValue);
} // namespace OParl

// One listed body of a system.
struct TOParlBody {
    QString Url;
    QString Name;
    QString ShortName;
};

// The body named by AChoice (its id URL, shortName or name); without a choice the only one there is.
// Errors: EOParlError listing the bodies when none or several fit.
TOParlBody ChooseOParlBody(const QList<TOParlBody>& ABodies, const QString& AChoice);

class TOParlClient {
public:
    static constexpr qint64 MaxObjectBytes = qint64{16} * 1024 * 1024; // one object or list page
    static constexpr int PageLimit = 100;                              // asked for, not relied upon

    // AEndpoint: the System or Body URL. Errors as TdmOzkRest's constructor (a refused http:// address).
    TOParlClient(const QString& AEndpoint, const TProxySettings& AProxy, const TCipherData& ACipher,
                 const TRestOptions& AOptions = TRestOptions());

    TOzkHttp& Http() { return FRest->Http(); }
    // Any thread: aborts a running request.
    void Disconnect() { FRest->HttpDisconnect(false); }

    // https:// to any host, http:// to this computer only. EOParlError otherwise.
    static void CheckUrl(const QString& AUrl);
    // GET of one object of type AType ("Body"). Errors: EOParlError, request errors.
    QJsonObject GetObject(const QString& AUrl, const QString& AType);
    // The bodies of a system (AUrl a System), or the body itself (AUrl a Body).
    QList<TOParlBody> ReadBodies(const QString& AUrl);

    // Walks an external list page by page from AFirstUrl, calling AEach for every element object; AEach
    // returns false to stop. A links.next that repeats a page fetched before (in APagesSeen, shared by a
    // run) ends the list and calls AWarn with the German warning. Only one page is held at a time.
    // Errors: EOParlError for a page that is no list page, request errors.
    void ReadList(const QString& AFirstUrl, QSet<QString>& APagesSeen,
                  const std::function<bool(const QJsonObject&)>& AEach,
                  const std::function<void(const QString&)>& AWarn);

    // GET of a file's bytes into ASink (at most AMaxBytes when >= 0). Errors: EOParlError for a refused
    // URL, request errors.
    void GetFile(const QString& AUrl, QIODevice& ASink, qint64 AMaxBytes);

private:
    QJsonObject GetJson(const QString& AUrl);

    std::unique_ptr<TdmOzkRest> FRest;
};
