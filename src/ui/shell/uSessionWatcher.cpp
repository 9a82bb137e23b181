/*
 * Turns desktop lock and unlock notices from D-Bus into the Locked and Unlocked signals. Where
 * each bus is connected, the constructor subscribes to ActiveChanged on three screensaver paths of
 * the session bus and to Lock and Unlock of this process's login session on the system bus. The
 * slots only re-emit. FSources counts the subscriptions that succeeded.
 */
#include "uSessionWatcher.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusInterface>

#include <unistd.h>

TSessionWatcher::TSessionWatcher(QObject* AParent) : QObject(AParent) {
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        const struct {
            const char* Service;
            const char* Path;
        } savers[] = {{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
                      {"org.freedesktop.ScreenSaver", "/ScreenSaver"},
                      {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"}};
        // Each path is tried on its own; one that fails is skipped silently and not counted.
        for (const auto& s : savers) {
            const QString service = QString::fromLatin1(s.Service);
            if (session.connect(service, QString::fromLatin1(s.Path), service, QStringLiteral("ActiveChanged"), this,
                                SLOT(ScreenSaverActiveChanged(bool))))
                ++FSources;
        }
    }
    QDBusConnection system = QDBusConnection::systemBus();
    if (system.isConnected()) {
        const QString login1 = QStringLiteral("org.freedesktop.login1");
        QDBusInterface manager(login1, QStringLiteral("/org/freedesktop/login1"),
                               QStringLiteral("org.freedesktop.login1.Manager"), system);
        // One second at most, so a slow login manager cannot stall the constructor for long.
        manager.setTimeout(1000);
        // An invalid reply, from no login manager, a timeout or no session for this PID, leaves
        // the system bus unsubscribed.
        const QDBusReply<QDBusObjectPath> path = manager.call(QStringLiteral("GetSessionByPID"), uint(::getpid()));
        if (path.isValid()) {
            const QString iface = QStringLiteral("org.freedesktop.login1.Session");
            if (system.connect(login1, path.value().path(), iface, QStringLiteral("Lock"), this, SLOT(SessionLock())))
                ++FSources;
            // Only the Lock subscription adds to FSources; the result of this one is not checked.
            system.connect(login1, path.value().path(), iface, QStringLiteral("Unlock"), this, SLOT(SessionUnlock()));
        }
    }
}

// ActiveChanged(true) means the screensaver came on and maps to Locked; false maps to Unlocked.
void TSessionWatcher::ScreenSaverActiveChanged(bool AActive) {
    if (AActive)
        Q_EMIT Locked();
    else
        Q_EMIT Unlocked();
}

void TSessionWatcher::SessionLock() { Q_EMIT Locked(); }
void TSessionWatcher::SessionUnlock() { Q_EMIT Unlocked(); }
