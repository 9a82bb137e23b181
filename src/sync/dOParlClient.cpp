/*
 * Fetches OParl JSON over HTTP and checks each answer against the shape that was asked for. Every
 * request checks its URL with CheckUrl, then reads through the HTTP client owned by a
 * credential-free TdmOzkRest. The answer is held in memory up to MaxObjectBytes and parsed.
 * ReadBodies reads an entry point that is either a Body or a System. For a System it walks the
 * body list with ReadList, following links.next page by page until a page repeats. ChooseOParlBody
 * then picks one body from that result by URL, short name or name.
 */
#include "dOParlClient.h"

#include "uSupport.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QUrl>

namespace {
// TypeOf tries the 1.1 prefix before the 1.0 one; a type under neither prefix counts as no type at
// all.
const QLatin1String TypePrefix10("https://schema.oparl.org/1.0/");
const QLatin1String TypePrefix11("https://schema.oparl.org/1.1/");

// Long or hostile URLs are shortened in messages.
QString Shown(const QString& AUrl) { return AUrl.size() > 200 ? AUrl.left(200) + QStringLiteral("…") : AUrl; }
} // namespace

namespace OParl {

// Strips the version prefix, so a 1.1 type URI ending in "Body" gives "Body". An unknown or
// missing type gives an empty text, which never equals a requested type, so GetObject and
// ReadBodies reject such answers.
QString TypeOf(const QJsonObject& AObject) {
    const QString type = AObject.value(QLatin1String("type")).toString();
    for (const QLatin1String& prefix : {TypePrefix11, TypePrefix10})
        if (type.startsWith(prefix))
            return type.mid(prefix.size());
    return {};
}

QString Text(const QJsonObject& AObject, const char* AKey) { return AObject.value(QLatin1String(AKey)).toString(); }

QStringList Texts(const QJsonObject& AObject, const char* AKey) {
    QStringList out;
    // A missing or non-array member converts to an empty array, so the result is then an empty
    // list.
    for (const QJsonArray values = AObject.value(QLatin1String(AKey)).toArray(); const QJsonValue v : values)
        if (v.isString())
            out.append(v.toString());
    return out;
}

// A missing or non-boolean "deleted" member counts as not deleted.
bool IsDeleted(const QJsonObject& AObject) { return AObject.value(QLatin1String("deleted")).toBool(false); }

// Adds the parameter after '&' when a query already exists. For example, "list?page=2" with
// ("limit", "100") becomes "list?page=2&limit=100".
QString WithParameter(const QString& AUrl, const QString& AName, const QString& AValue) {
    return AUrl + (AUrl.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + AName + QLatin1Char('=') +
           QString::fromLatin1(QUrl::toPercentEncoding(AValue));
}

} // namespace OParl

TOParlClient::TOParlClient(const QString& AEndpoint, const TProxySettings& AProxy, const TCipherData& ACipher,
                           const TRestOptions& AOptions) {
    // The OParl URL rule runs before TdmOzkRest is built, so a refused endpoint reports the OParl
    // message.
    CheckUrl(AEndpoint);
    // No credentials: OParl servers are public.
    FRest = std::make_unique<TdmOzkRest>(AEndpoint, QString(), QString(), AProxy, ACipher, AOptions);
}

void TOParlClient::CheckUrl(const QString& AUrl) {
    const QUrl url(AUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw EOParlError(QStringLiteral("Die Adresse \"%1\" ist ungültig.").arg(Shown(AUrl)));
    // Without TLS anyone on the way could change what is stored; as for RIS servers.
    if (scheme == QLatin1String("http") && !IsLoopbackHost(url.host()))
        throw EOParlError(QStringLiteral("Unverschlüsselte Verbindungen (http://) sind nur zum eigenen Rechner "
                                         "erlaubt. Bitte verwenden Sie eine https://-Adresse (%1).")
                              .arg(Shown(AUrl)));
}

// URLs come from earlier server answers (links.next, body lists), so each one is checked again
// before it is fetched. The answer is buffered whole, capped at MaxObjectBytes. Request errors
// from Http().Get pass through unchanged.
QJsonObject TOParlClient::GetJson(const QString& AUrl) {
    CheckUrl(AUrl);
    QByteArray answer;
    QBuffer buffer(&answer);
    buffer.open(QIODevice::WriteOnly);
    Http().Get(AUrl, buffer, MaxObjectBytes);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw EOParlError(QStringLiteral("Die Antwort von %1 ist kein OParl-JSON.").arg(Shown(AUrl)));
    return doc.object();
}

QJsonObject TOParlClient::GetObject(const QString& AUrl, const QString& AType) {
    QJsonObject object = GetJson(AUrl);
    const QString type = OParl::TypeOf(object);
    // The type must match AType exactly, so "Body" does not match "body".
    if (type != AType)
        throw EOParlError(QStringLiteral("Die Antwort von %1 ist kein OParl-Objekt vom Typ %2 (Typ: \"%3\").")
                              .arg(Shown(AUrl), AType, Shown(object.value(QLatin1String("type")).toString())));
    return object;
}

QList<TOParlBody> TOParlClient::ReadBodies(const QString& AUrl) {
    const QJsonObject object = GetJson(AUrl);
    const QString type = OParl::TypeOf(object);
    const auto bodyOf = [](const QJsonObject& ABody) {
        return TOParlBody{OParl::Text(ABody, "id"), OParl::Text(ABody, "name"), OParl::Text(ABody, "shortName")};
    };
    if (type == QLatin1String("Body"))
        return {bodyOf(object)};
    if (type != QLatin1String("System"))
        throw EOParlError(QStringLiteral("Die Antwort von %1 ist weder ein OParl-System noch eine Körperschaft "
                                         "(Typ: \"%2\").")
                              .arg(Shown(AUrl), Shown(object.value(QLatin1String("type")).toString())));
    // The System's "body" member is the URL of a list whose pages are read by ReadList.
    const QString list = OParl::Text(object, "body");
    if (list.isEmpty())
        throw EOParlError(QStringLiteral("Das OParl-System %1 nennt keine Körperschaften.").arg(Shown(AUrl)));
    QList<TOParlBody> bodies;
    QSet<QString> seen;
    // A fresh page set is used for each call. The callback always returns true, so the whole list
    // is read. Deleted entries, entries of other types and entries without an id are skipped, and
    // warnings are dropped.
    ReadList(
        list, seen,
        [&](const QJsonObject& ABody) {
            if (OParl::TypeOf(ABody) == QLatin1String("Body") && !OParl::IsDeleted(ABody) &&
                !OParl::Text(ABody, "id").isEmpty())
                bodies.append(bodyOf(ABody));
            return true;
        },
        [](const QString&) {});
    return bodies;
}

void TOParlClient::ReadList(const QString& AFirstUrl, QSet<QString>& APagesSeen,
                            const std::function<bool(const QJsonObject&)>& AEach,
                            const std::function<void(const QString&)>& AWarn) {
    QString url = AFirstUrl;
    // The walk ends when a page has no links.next, because Text then yields an empty URL.
    while (!url.isEmpty()) {
        // Guards against a cycle. If A links to B and B back to A, the second visit to A warns and
        // stops the walk.
        if (APagesSeen.contains(url)) {
            AWarn(
                QStringLiteral("OParl-Liste: Die Seite %1 wurde schon gelesen; die Liste endet hier.").arg(Shown(url)));
            return;
        }
        // The URL is recorded before the fetch, so a page that fails still counts as seen for the
        // rest of the run.
        APagesSeen.insert(url);
        const QJsonObject page = GetJson(url);
        const QJsonValue data = page.value(QLatin1String("data"));
        if (!data.isArray())
            throw EOParlError(QStringLiteral("Die Antwort von %1 ist keine OParl-Liste.").arg(Shown(url)));
        for (const QJsonArray items = data.toArray(); const QJsonValue item : items)
            if (item.isObject() && !AEach(item.toObject()))
                return;
        url = page.value(QLatin1String("links")).toObject().value(QLatin1String("next")).toString();
    }
}

void TOParlClient::GetFile(const QString& AUrl, QIODevice& ASink, qint64 AMaxBytes) {
    CheckUrl(AUrl);
    Http().Get(AUrl, ASink, AMaxBytes);
}

// Empty short names or names never match a choice. An empty choice lets every body fit, so it
// succeeds only when exactly one body exists. For example, two bodies and no choice give two fits
// and an error listing both.
TOParlBody ChooseOParlBody(const QList<TOParlBody>& ABodies, const QString& AChoice) {
    QList<TOParlBody> fitting;
    for (const TOParlBody& b : ABodies)
        if (AChoice.isEmpty() || b.Url == AChoice || (!b.ShortName.isEmpty() && b.ShortName == AChoice) ||
            (!b.Name.isEmpty() && b.Name == AChoice))
            fitting.append(b);
    if (fitting.size() == 1)
        return fitting.first();
    if (ABodies.isEmpty())
        throw EOParlError(QStringLiteral("Das OParl-System nennt keine Körperschaft."));
    QString list;
    for (const TOParlBody& b : ABodies)
        list += QStringLiteral("\n  %1\t%2\t%3").arg(b.Url, b.ShortName, b.Name);
    if (AChoice.isEmpty())
        throw EOParlError(QStringLiteral("Das OParl-System hat mehrere Körperschaften; bitte wählen Sie eine "
                                         "(--body: id-URL, Kurzname oder Name):") +
                          list);
    throw EOParlError(QStringLiteral("Die Körperschaft \"%1\" ist auf diesem OParl-System nicht eindeutig zu finden. "
                                     "Körperschaften:")
                          .arg(AChoice) +
                      list);
}
