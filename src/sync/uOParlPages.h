#pragma once
// The imprint and privacy pages of an OParl instance. An OParl server has no such pages (a RIS server
// serves both); what it offers instead are the operator's details in its System and Body objects: website,
// contact name and e-mail address, the licence of the data. The pages show those, escaped (they are the
// server's text), and say that nothing of the user's own data goes to the server.

#include <QJsonObject>
#include <QString>

class TOParlClient;

// The HTML of the imprint (APrivacy false) or privacy page from the chosen body and its system (either
// may be empty when it could not be read).
QString OParlServerPage(const QJsonObject& ASystem, const QJsonObject& ABody, bool APrivacy);

// Reads the body ABodyUrl and its system on AClient and builds the page; a failure gives a page that
// names it. Errors: none escape.
QString ReadOParlServerPage(TOParlClient& AClient, const QString& ABodyUrl, bool APrivacy);
