#pragma once
// TTerminationWatcher: the requests that end the program from outside, turned into one signal on the
// user-interface thread: SIGTERM, SIGINT and SIGHUP (a desktop logout, systemd, a terminal closed or
// Ctrl+C) and the end of the desktop session (QGuiApplication::commitDataRequest and saveStateRequest).
// The main window answers it as it answers a close: the note and a pending document version are saved,
// the threads stopped, the user logged out, and the program ends with exit code 0.
//
// The signal handler only writes the signal number into a pipe (async-signal-safe); a QSocketNotifier
// reads it on the user-interface thread. After the first request the three signals get their default
// action back, so a second Ctrl+C ends a program that hangs while closing.
//
// Ownership: at most one watcher exists at a time (the handlers are process-wide). Thread: construct and
// destroy on the user-interface thread, after the application object exists.

#include <QObject>

class QSocketNotifier;

class TTerminationWatcher : public QObject {
    Q_OBJECT
public:
    explicit TTerminationWatcher(QObject* AParent = nullptr);
    ~TTerminationWatcher() override;

Q_SIGNALS:
    // AReason: "SIGTERM", "SIGINT", "SIGHUP" or "Sitzungsende".
    void TerminationRequested(const QString& AReason);

private:
    void ReadPipe();
    void Request(const QString& AReason);

    QSocketNotifier* FNotifier = nullptr;
    bool FRequested = false;
};
