/*
 * Sends named notifications to the freedesktop notification service on the session bus. Present
 * passes the id last returned for a name as replaces_id and stores the new one; Withdraw looks
 * that id up, forgets it and closes the notification. FIds is the state the two share.
 */
#include "uStatusNotifier.h"

#include "uErrors.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

const QString TDBusNotificationCenter::Service = QStringLiteral("org.freedesktop.Notifications");
const QString TDBusNotificationCenter::Path = QStringLiteral("/org/freedesktop/Notifications");
const QString TDBusNotificationCenter::Interface = QStringLiteral("org.freedesktop.Notifications");

namespace {
// A notification daemon that hangs must not freeze the window for long.
constexpr int CallTimeoutMs = 2000;
} // namespace

TDBusNotificationCenter::TDBusNotificationCenter(const QString& AAppName) : FAppName(AAppName) {}

bool TDBusNotificationCenter::Available() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // A running service is enough; otherwise the bus may still start it on demand, which
    // ListActivatableNames shows.
    if (bus.interface()->isServiceRegistered(Service))
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(Service);
}

void TDBusNotificationCenter::Present(const QString& AName, const QString& ATitle, const QString& ABody) {
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tavolind"));
    // Notify's arguments in order: app name, replaces_id (0 for a new name), icon, summary, body,
    // no actions, hints, and -1 so the server picks the timeout.
    call << FAppName << FIds.value(AName, 0u) << QStringLiteral("tavolind") << ATitle << ABody << QStringList() << hints
         << int(-1);
    const QDBusReply<uint> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, CallTimeoutMs);
    if (!reply.isValid())
        throw Exception(reply.error().message());
    // Stored only after a valid reply, so a refused call keeps the previous id.
    FIds.insert(AName, reply.value());
}

void TDBusNotificationCenter::Withdraw(const QString& AName) {
    const auto it = FIds.constFind(AName);
    if (it == FIds.constEnd())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
    call << it.value();
    // The id is forgotten before the call and the reply ignored, so a failed close is not retried.
    FIds.remove(AName);
    QDBusConnection::sessionBus().call(call, QDBus::Block, CallTimeoutMs);
}
