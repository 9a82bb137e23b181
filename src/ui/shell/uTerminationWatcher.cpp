/*
 * Turns SIGTERM, SIGINT, SIGHUP and session-end requests into one TerminationRequested signal on
 * the event loop. The handler writes the signal number as one byte into a non-blocking pipe; a
 * socket notifier on the read end calls ReadPipe, which drains it and hands the first signal's
 * name to Request. Request lets only the first request through and restores the default handlers.
 * The pipe is a file-scope global, so the constructor asserts it is free and the destructor
 * releases it.
 */
#include "uTerminationWatcher.h"

#include "uErrors.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int WatchedSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Read end [0] and write end [1]; -1 while no watcher exists. Only the handler touches it meanwhile.
int SignalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int ASignal) {
    // write may change errno, and the interrupted code can depend on it, so it is put back.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(ASignal);
    // A full pipe already holds a request: nothing is lost by dropping this byte.
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
    errno = savedErrno;
}

void SetHandlers(void (*AHandler)(int)) {
    struct sigaction action {};
    action.sa_handler = AHandler;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : WatchedSignals)
        ::sigaction(signal, &action, nullptr);
}

QString SignalName(int ASignal) {
    switch (ASignal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("Signal %1").arg(ASignal);
    }
}

} // namespace

TTerminationWatcher::TTerminationWatcher(QObject* AParent) : QObject(AParent) {
    TAVOLIND_ASSERT(SignalPipe[0] < 0, QStringLiteral("TTerminationWatcher: es gibt schon einen"));
    if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw EInOutError(QStringLiteral("Signal-Pipe kann nicht angelegt werden: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(errno))));
    FNotifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationWatcher::ReadPipe);
    SetHandlers(OnTerminationSignal);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The session manager asks to save; the program takes it as the end of the session.
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { Request(QStringLiteral("Sitzungsende")); });
        connect(app, &QGuiApplication::saveStateRequest, this,
                [this](QSessionManager&) { Request(QStringLiteral("Sitzungsende")); });
    }
}

TTerminationWatcher::~TTerminationWatcher() {
    // Defaults return before the pipe closes, so a late signal never writes to a closed
    // descriptor.
    SetHandlers(SIG_DFL);
    delete FNotifier;
    ::close(SignalPipe[0]);
    ::close(SignalPipe[1]);
    SignalPipe[0] = SignalPipe[1] = -1;
}

void TTerminationWatcher::ReadPipe() {
    unsigned char bytes[16];
    int first = 0;
    ssize_t n;
    // The non-blocking read ends the loop once the pipe is empty; of signals arriving together
    // only the first is named, e.g. bytes for SIGINT then SIGTERM give "SIGINT".
    while ((n = ::read(SignalPipe[0], bytes, sizeof bytes)) > 0)
        if (first == 0)
            first = bytes[0];
    if (first != 0)
        Request(SignalName(first));
}

void TTerminationWatcher::Request(const QString& AReason) {
    // Later requests, from signals or the session manager, are ignored.
    if (FRequested)
        return;
    FRequested = true;
    SetHandlers(SIG_DFL);
    Q_EMIT TerminationRequested(AReason);
}
