#pragma once
// TSessionWatcher: the desktop's session lock and unlock, from the screensaver on the session bus
// (freedesktop and GNOME) and from the login manager on the system bus (the session of this process),
// where these services exist. Signals only from the named services are taken.

#include <QObject>

class TSessionWatcher : public QObject {
    Q_OBJECT
public:
    explicit TSessionWatcher(QObject* AParent = nullptr);
    // Number of sources connected (0: none on this desktop).
    int SourceCount() const { return FSources; }

Q_SIGNALS:
    void Locked();
    void Unlocked();

private Q_SLOTS:
    void ScreenSaverActiveChanged(bool AActive);
    void SessionLock();
    void SessionUnlock();

private:
    int FSources = 0;
};
