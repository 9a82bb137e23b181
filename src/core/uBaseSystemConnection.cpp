// Connection and proxy tests, imprint and privacy texts (each with a short-lived REST client).
#include "uBaseSystem.h"

#include "dOParlClient.h"
#include "dOzkRest.h"
#include "uEncryptionSupport.h"
#include "uOParlPages.h"

#include <QBuffer>

// Throws the REST client's message when the test fails. The client lives in its own scope, so it
// is disconnected and destroyed before any exception leaves.
void TBaseSystem::TestConnection(const TInstance& AInst, const QString& AUserID) {
    QString msg;
    {
        TdmOzkRest rest(AInst.FRISURL, AInst.FRISUsername, AInst.FRISPassword, FSettings.Proxy, *FCipher);
        // A successful test clears msg, so any text it left behind is not thrown.
        if (rest.TestConnection(msg, AUserID))
            msg.clear();
        rest.HttpDisconnect(true);
    }
    if (!msg.isEmpty())
        throw EBaseSystem(msg);
}

void TBaseSystem::TestProxyConnection() {
    QString msg;
    const TProxySettings& p = FSettings.Proxy;
    // A port of 0 or an empty URL counts as no proxy, and the fixed message is thrown instead.
    if (p.Enabled && !p.URL.isEmpty() && p.Port != 0) {
        // No server address or credentials are given, so the test goes only through the proxy
        // settings.
        TdmOzkRest rest(QString(), QString(), QString(), p, *FCipher);
        if (rest.TestProxyConnection(msg))
            msg.clear();
        rest.HttpDisconnect(true);
    } else {
        msg = QStringLiteral("Proxy ist nicht aktiviert oder es ist kein Proxy-URL oder kein Port angegeben");
    }
    if (!msg.isEmpty())
        throw EBaseSystem(msg);
}

namespace {
// Returns text and never throws on a failed connection. The connection error, followed by an HTML
// note, becomes the shown text.
QString DownloadServerText(const TInstance& AInst, const TProxySettings& AProxy, const TCipherData& ACipher,
                           void (TdmOzkRest::*ADownload)(QIODevice&), const QString& AEmptyText) {
    TdmOzkRest rest(AInst.FRISURL, AInst.FRISUsername, AInst.FRISPassword, AProxy, ACipher);
    QString msg;
    if (!rest.TestConnection(msg, QString()))
        return msg + QStringLiteral("<br>Zur Anzeige ist eine aktive Internetverbindung erforderlich, da die "
                                    "Fassung von der RIS-Webseite heruntergeladen und angezeigt wird!");
    QBuffer buffer;
    // The buffer must be open before the download member writes into it. Its bytes are then read
    // back as UTF-8.
    buffer.open(QIODevice::ReadWrite);
    (rest.*ADownload)(buffer);
    const QString text = QString::fromUtf8(buffer.data());
    // An empty download is replaced by AEmptyText, so the page is never blank.
    return text.isEmpty() ? AEmptyText : text;
}

// An OParl server has no imprint or privacy page: the page shows what its System and Body say about the
// operator (ABodyUrl: the instance's chosen body).
QString OParlServerPageOf(const TInstance& AInst, const QString& ABodyUrl, const TProxySettings& AProxy,
                          const TCipherData& ACipher, bool APrivacy) {
    try {
        TOParlClient client(AInst.FRISURL, AProxy, ACipher);
        return ReadOParlServerPage(client, ABodyUrl, APrivacy);
    } catch (const Exception& e) { // a refused address
        return e.Message().toHtmlEscaped();
    }
}
} // namespace

QString TBaseSystem::GetImpressum() {
    // OParl instances build the page from the chosen body's server data. Other instances download
    // the imprint text from the RIS.
    if (IsOParlInstance(FActiveInstance))
        return OParlServerPageOf(FActiveInstance, GetInstanceOParlBody(FActiveInstance), FSettings.Proxy, *FCipher,
                                 false);
    return DownloadServerText(FActiveInstance, FSettings.Proxy, *FCipher, &TdmOzkRest::GetImpressumBlob,
                              QStringLiteral("Es wurde noch kein Impressum seitens der Verwaltung hinterlegt!"));
}

QString TBaseSystem::GetPrivacyPolicy() {
    // The same split as GetImpressum, with APrivacy true and the privacy text as the download.
    if (IsOParlInstance(FActiveInstance))
        return OParlServerPageOf(FActiveInstance, GetInstanceOParlBody(FActiveInstance), FSettings.Proxy, *FCipher,
                                 true);
    return DownloadServerText(
        FActiveInstance, FSettings.Proxy, *FCipher, &TdmOzkRest::GetDatenschutzBlob,
        QStringLiteral("Es wurde noch keine Datenschutzerkl&auml;rung seitens der Verwaltung hinterlegt!"));
}
