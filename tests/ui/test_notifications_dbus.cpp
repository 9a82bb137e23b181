// Desktop notifications over a private D-Bus session bus (ctest runs this under dbus-run-session): a
// fake notification service (this program started again with --fake-service) records every call. A name
// keeps its id (replaces_id), withdrawing closes it, notifications are silent, and two status
// notifications within two seconds present only the first.

#include "ui_test_support.h"
#include "uFormSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

namespace {

// The fake service: appends one line per call to the file named by its second argument.
class TFakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Keeps only the log path; every call reopens the file, so nothing is held open between D-Bus
    // calls.
    explicit TFakeNotifications(const QString& ALog) : FLog(ALog) {}

public Q_SLOTS:
    // The unnamed parameters are the app icon, the action list and the expiry timeout of the
    // freedesktop Notifications call. A non-zero replaces id is returned as it came and leaves the
    // counter alone; otherwise the counter is pre-incremented. Starting from 40, the test's calls
    // give 41, 42, then replaces=41 returns 41, and the next fresh call gets 43.
    Q_SCRIPTABLE uint Notify(const QString& AAppName, uint AReplacesId, const QString&, const QString& ASummary,
                             const QString& ABody, const QStringList&, const QVariantMap& AHints, int) {
        const uint id = AReplacesId != 0 ? AReplacesId : ++FNextId;
        // The multi-argument arg() fills %4, %5 and %6 in one pass, so a summary or body
        // containing "%" cannot be substituted again. Only the suppress-sound hint is logged, as
        // silent=yes or no.
        Write(QStringLiteral("Notify app=%1 replaces=%2 id=%3 summary=%4 body=%5 silent=%6")
                  .arg(AAppName)
                  .arg(AReplacesId)
                  .arg(id)
                  .arg(ASummary, ABody, AHints.value(QStringLiteral("suppress-sound")).toBool() ? "yes" : "no"));
        return id;
    }
    Q_SCRIPTABLE void CloseNotification(uint AId) { Write(QStringLiteral("Close id=%1").arg(AId)); }
    // Advertises only body text.
    Q_SCRIPTABLE QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    // Opening in append mode per line means each line is closed, and so on disk, before the test
    // reads the log. A failed open drops the line.
    void Write(const QString& ALine) {
        QFile f(FLog);
        if (f.open(QIODevice::Append))
            f.write(ALine.toUtf8() + '\n');
    }
    QString FLog;
    uint FNextId = 40;
};

// Only Q_SCRIPTABLE slots are exported. Exit code 2 means the object path or the well-known name
// could not be taken. Otherwise the event loop runs until the test kills the process.
int RunFakeService(const QString& ALog) {
    TFakeNotifications service(ALog);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                            QDBusConnection::ExportScriptableSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
        return 2;
    return QCoreApplication::exec();
}

// A missing file gives an empty list. SkipEmptyParts drops the empty piece after the final
// newline.
QStringList ReadLines(const QString& AFile) {
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestNotificationsDBus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void NamesKeepTheirIdAndStatusNotificationsWaitTwoSeconds();
};

void TestNotificationsDBus::NamesKeepTheirIdAndStatusNotificationsWaitTwoSeconds() {
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus (run under dbus-run-session)");
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("calls.txt"));
    QProcess service;
    // The test binary starts itself again; main() sends the --fake-service arguments to
    // RunFakeService.
    service.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--fake-service"), log});
    // The test waits until the name is owned on the bus, so the window's first Status call already
    // finds the service.
    QVERIFY(UiTest::ProcessUntil([] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.freedesktop.Notifications"));
    }));

    // The window's default notification centre speaks to the fake service on the bus.
    {
        TMainWindowOptions o;
        QTemporaryDir base;
        o.BaseDir = base.filePath(QStringLiteral("b"));
        o.ProgramDir = UiTest::ProgramDir();
        o.WatchSessionLock = false;
        // Stays in scope with the window, so the check at the end of the block sees every message
        // box queued meanwhile.
        TScopedQueuedMessages boxes;
        TfrmTavolindMain w(o);
        const TStatusTargets status{TStatusTarget::sltStatusNotification};
        w.Status(QStringLiteral("3 neue Sitzungen"), TStatusType::stInfo, status);
        // Comes within two seconds of the first status notification, so the expected log has no
        // Notify line for it.
        w.Status(QStringLiteral("zu früh"), TStatusType::stInfo, status);
        // A separate name from the status notification, so it gets its own fresh id (42).
        w.Status(QStringLiteral("fest"), TStatusType::stInfo, TStatusTargets{TStatusTarget::sltStaticNotification});
        // Goes past the two-second window, so the next status notification is presented and reuses
        // id 41 as replaces_id.
        QTest::qWait(2100);
        w.Status(QStringLiteral("4 neue Sitzungen"), TStatusType::stInfo, status);
        w.Status(QString(), TStatusType::stInfo, TStatusTargets{TStatusTarget::sltCancelStatusNotification});
        w.Status(QString(), TStatusType::stInfo, TStatusTargets{TStatusTarget::sltCancelStaticNotification});
        // Withdrawn names start afresh.
        QTest::qWait(2100);
        // After both cancels, this gets replaces=0 and the fresh id 43.
        w.Status(QStringLiteral("5 neue Sitzungen"), TStatusType::stInfo, status);
        QVERIFY(boxes->Shown().isEmpty());
    }
    // The log is read after the window's block has ended, so the window is already destroyed.
    const QStringList calls = ReadLines(log);
    QCOMPARE(calls, (QStringList{
                        "Notify app=Tavolind replaces=0 id=41 summary=Tavolind body=3 neue Sitzungen silent=yes",
                        "Notify app=Tavolind replaces=0 id=42 summary=Tavolind body=fest silent=yes",
                        "Notify app=Tavolind replaces=41 id=41 summary=Tavolind body=4 neue Sitzungen silent=yes",
                        "Close id=41",
                        "Close id=42",
                        "Notify app=Tavolind replaces=0 id=43 summary=Tavolind body=5 neue Sitzungen silent=yes",
                    }));
    // The service never leaves exec() on its own, so it must be killed.
    service.kill();
    service.waitForFinished();
}

int main(int argc, char** argv) {
    // Only exactly "--fake-service <log>" selects service mode; any other arguments run the tests.
    if (argc == 3 && QByteArray(argv[1]) == "--fake-service") {
        QCoreApplication app(argc, argv);
        return RunFakeService(QString::fromLocal8Bit(argv[2]));
    }
    TGuardedApplication app(argc, argv);
    TestNotificationsDBus test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_notifications_dbus.moc"
