/*
 * Builds the HTML of the imprint and privacy pages of an OParl instance from the server's Body and
 * System objects. ReadOParlServerPage fetches the body, then the system its "system" field names,
 * and hands both to OParlServerPage. That function writes a heading, a fixed German text and one
 * section per non-empty object. Every text taken from the server is HTML-escaped, and only valid
 * http or https addresses with a host become links.
 */
#include "uOParlPages.h"

#include "dOParlClient.h"

#include <QUrl>

namespace {

QString Escaped(const QString& AText) { return AText.toHtmlEscaped(); }

// A web address as a link when it is one (http or https), else as plain text.
QString Address(const QString& AUrl) {
    // StrictMode makes a malformed address invalid instead of being corrected, so it stays plain
    // text.
    const QUrl url(AUrl, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
        !url.host().isEmpty())
        return QStringLiteral("<a href=\"%1\">%2</a>").arg(Escaped(url.toString(QUrl::FullyEncoded)), Escaped(AUrl));
    return Escaped(AUrl);
}

// The operator's details of one object, one line each; empty when it gives none.
QString Details(const QJsonObject& AObject) {
    QStringList lines;
    const QString website = OParl::Text(AObject, "website");
    if (!website.isEmpty())
        lines.append(QStringLiteral("Website: ") + Address(website));
    const QString name = OParl::Text(AObject, "contactName");
    const QString email = OParl::Text(AObject, "contactEmail");
    // With both name and email the line reads "Kontakt: name, email"; with only one of them there
    // is no comma.
    if (!name.isEmpty() || !email.isEmpty())
        lines.append(
            QStringLiteral("Kontakt: ") + Escaped(name) +
            (email.isEmpty() ? QString() : (name.isEmpty() ? QString() : QStringLiteral(", ")) + Escaped(email)));
    const QString license = OParl::Text(AObject, "license");
    if (!license.isEmpty())
        lines.append(QStringLiteral("Lizenz der Daten: ") + Address(license));
    const QString web = OParl::Text(AObject, "web");
    if (!web.isEmpty())
        lines.append(QStringLiteral("Im Web: ") + Address(web));
    return lines.join(QStringLiteral("<br>"));
}

QString Section(const QString& ACaption, const QJsonObject& AObject) {
    // An empty object, such as a System that could not be read, gives no section at all.
    if (AObject.isEmpty())
        return {};
    const QString details = Details(AObject);
    return QStringLiteral("<h3>%1: %2</h3><p>%3</p>")
        .arg(ACaption, Escaped(OParl::Text(AObject, "name")),
             details.isEmpty() ? QStringLiteral("Keine Angaben.") : details);
}

const QString LocalOnly =
    QStringLiteral("Tavolind liest von diesem Server nur öffentliche Daten. Notizen, eigene Dokumente, Kategorien und "
                   "PDF-Versionen sind nur lokal gespeichert; an den Server wird nichts davon gesendet.");

} // namespace

QString OParlServerPage(const QJsonObject& ASystem, const QJsonObject& ABody, bool APrivacy) {
    QString html =
        QStringLiteral("<h2>%1</h2>").arg(APrivacy ? QStringLiteral("Datenschutz") : QStringLiteral("Impressum"));
    // The privacy page adds the local-only statement and the body's website; the imprint page only
    // explains that OParl provides no imprint.
    if (APrivacy) {
        html += QStringLiteral("<p>%1</p>").arg(LocalOnly);
        const QString website = OParl::Text(ABody, "website");
        if (!website.isEmpty())
            html += QStringLiteral("<p>Die Datenschutzerklärung der Körperschaft steht auf ihrer Website: %1</p>")
                        .arg(Address(website));
    } else {
        html += QStringLiteral("<p>Diese Instanz ist eine öffentliche OParl-Schnittstelle. Ein Impressum "
                               "stellt OParl nicht bereit; hier steht, was der Server über sich angibt.</p>");
    }
    html += Section(QStringLiteral("Körperschaft"), ABody);
    html += Section(QStringLiteral("OParl-Schnittstelle"), ASystem);
    return html;
}

QString ReadOParlServerPage(TOParlClient& AClient, const QString& ABodyUrl, bool APrivacy) {
    try {
        const QJsonObject body = AClient.GetObject(ABodyUrl, QStringLiteral("Body"));
        QJsonObject system;
        const QString systemUrl = OParl::Text(body, "system");
        if (!systemUrl.isEmpty()) {
            // A failing System request leaves system empty, so the page still shows the body's
            // section.
            try {
                system = AClient.GetObject(systemUrl, QStringLiteral("System"));
            } catch (const Exception&) {
                // the body's details alone
            }
        }
        return OParlServerPage(system, body, APrivacy);
    } catch (const Exception& e) {
        return Escaped(e.Message()) +
               QStringLiteral("<br>Zur Anzeige ist eine aktive Internetverbindung erforderlich, da die Angaben "
                              "von der OParl-Schnittstelle gelesen werden!");
    }
}
