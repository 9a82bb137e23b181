// The login screen on the desktop accessibility interface (AT-SPI), as a screen reader or a test driver
// sees it: under Xvfb with a private session bus (ctest runs this through tests/ui/run_xvfb_dbus.sh), the
// real program shows its login screen; its password field and "Anmelden" button appear with their German
// names and roles, and the login works from the keyboard alone (keys synthesised by the AT-SPI registry).

#include "ui_test_support.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct TAccessibleRef {
    QString Service;
    QDBusObjectPath Path;
};

QDBusArgument& operator<<(QDBusArgument& AArg, const TAccessibleRef& ARef) {
    AArg.beginStructure();
    AArg << ARef.Service << ARef.Path;
    AArg.endStructure();
    return AArg;
}
const QDBusArgument& operator>>(const QDBusArgument& AArg, TAccessibleRef& ARef) {
    AArg.beginStructure();
    AArg >> ARef.Service >> ARef.Path;
    AArg.endStructure();
    return AArg;
}

} // namespace

Q_DECLARE_METATYPE(TAccessibleRef)
Q_DECLARE_METATYPE(QList<TAccessibleRef>)

namespace {

const QString AccessibleIface = QStringLiteral("org.a11y.atspi.Accessible");

struct TNode {
    TAccessibleRef Ref;
    QString Name;
    QString Role;
};

class TAtspiClient {
public:
    explicit TAtspiClient(const QString& AAddress)
        : FBus(QDBusConnection::connectToBus(AAddress, QStringLiteral("a11y"))) {}
    bool Connected() const { return FBus.isConnected(); }

    QList<TAccessibleRef> Children(const TAccessibleRef& ARef) {
        QDBusMessage call = QDBusMessage::createMethodCall(ARef.Service, ARef.Path.path(), AccessibleIface,
                                                           QStringLiteral("GetChildren"));
        const QDBusReply<QList<TAccessibleRef>> reply = FBus.call(call, QDBus::Block, 3000);
        return reply.isValid() ? reply.value() : QList<TAccessibleRef>();
    }
    QString Name(const TAccessibleRef& ARef) {
        QDBusMessage call = QDBusMessage::createMethodCall(ARef.Service, ARef.Path.path(),
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
        call << AccessibleIface << QStringLiteral("Name");
        const QDBusReply<QDBusVariant> reply = FBus.call(call, QDBus::Block, 3000);
        return reply.isValid() ? reply.value().variant().toString() : QString();
    }
    QString Role(const TAccessibleRef& ARef) {
        QDBusMessage call = QDBusMessage::createMethodCall(ARef.Service, ARef.Path.path(), AccessibleIface,
                                                           QStringLiteral("GetRoleName"));
        const QDBusReply<QString> reply = FBus.call(call, QDBus::Block, 3000);
        return reply.isValid() ? reply.value() : QString();
    }
    // Every node below the desktop (applications, windows, controls), depth first.
    QList<TNode> Tree() {
        QList<TNode> nodes;
        Walk({QStringLiteral("org.a11y.atspi.Registry"), QDBusObjectPath("/org/a11y/atspi/accessible/root")}, nodes, 0);
        return nodes;
    }
    // Keys through the registry's device event controller (XTest on the X display).
    bool TypeString(const QString& AText) { return Key(0, AText, 4 /* ATSPI_KEY_STRING */); }
    bool PressKeysym(int AKeysym) { return Key(AKeysym, QString(), 3 /* ATSPI_KEY_SYM */); }

private:
    void Walk(const TAccessibleRef& ARef, QList<TNode>& ANodes, int ADepth) {
        if (ADepth > 40)
            return;
        for (const TAccessibleRef& child : Children(ARef)) {
            ANodes.append({child, Name(child), Role(child)});
            Walk(child, ANodes, ADepth + 1);
        }
    }
    bool Key(int ACode, const QString& AText, uint AType) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller"),
            QStringLiteral("org.a11y.atspi.DeviceEventController"), QStringLiteral("GenerateKeyboardEvent"));
        call << ACode << AText << AType;
        return FBus.call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage;
    }
    QDBusConnection FBus;
};

const TNode* Find(const QList<TNode>& ANodes, const QString& AName, const QString& ARole) {
    for (const TNode& n : ANodes)
        if (n.Name == AName && (ARole.isEmpty() || n.Role == ARole))
            return &n;
    return nullptr;
}

} // namespace

class TestAccessibilityXvfb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void LoginScreenIsAccessibleAndWorksFromTheKeyboard();
};

void TestAccessibilityXvfb::LoginScreenIsAccessibleAndWorksFromTheKeyboard() {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !QDBusConnection::sessionBus().isConnected())
        QSKIP("needs Xvfb and a private session bus (tests/ui/run_xvfb_dbus.sh)");
    qDBusRegisterMetaType<TAccessibleRef>();
    qDBusRegisterMetaType<QList<TAccessibleRef>>();

    // The accessibility bus and its registry.
    QProcess launcher;
    launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
    QString address;
    QVERIFY(UiTest::ProcessUntil([&] {
        QDBusInterface bus(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"));
        const QDBusReply<QString> reply = bus.call(QStringLiteral("GetAddress"));
        address = reply.isValid() ? reply.value() : QString();
        return !address.isEmpty();
    }));
    QProcess registry;
    QProcessEnvironment registryEnv = QProcessEnvironment::systemEnvironment();
    registryEnv.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), address);
    registry.setProcessEnvironment(registryEnv);
    registry.start(QStringLiteral("/usr/libexec/at-spi2-registryd"), {QStringLiteral("--use-gnome-session")});
    TAtspiClient atspi(address);
    QVERIFY(atspi.Connected());
    QVERIFY(UiTest::ProcessUntil([&] {
        return QDBusConnection(QStringLiteral("a11y")).interface()->isServiceRegistered(
            QStringLiteral("org.a11y.atspi.Registry"));
    }));

    // The real program on a prepared base folder, on the X display with the bridge switched on.
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base"));
    // Letters and digits only: the keys are synthesised on a US keymap.
    const QString password = QStringLiteral("tastatur2024abc");
    UiTest::PrepareBaseDir(base, password);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(base);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(TAVOLIND_BINARY_DIR "/app/tavolind"), {QStringLiteral("localdata")});
    QVERIFY(program.waitForStarted());

    QList<TNode> tree;
    QVERIFY2(UiTest::ProcessUntil(
                 [&] {
                     tree = atspi.Tree();
                     return Find(tree, QStringLiteral("Kennwort eingeben"), QString()) &&
                            Find(tree, QStringLiteral("Anmelden"), QString());
                 },
                 30000),
             "the login screen did not appear on the accessibility bus");
    const TNode* passwordField = Find(tree, QStringLiteral("Kennwort eingeben"), QString());
    const TNode* login = Find(tree, QStringLiteral("Anmelden"), QString());
    // Qt 6.4 reports a masked line edit as "text" (newer bridges say "password text").
    QVERIFY2(passwordField->Role == QLatin1String("text") || passwordField->Role == QLatin1String("password text"),
             qPrintable(passwordField->Role));
    QCOMPARE(login->Role, QStringLiteral("push button"));
    QVERIFY(Find(tree, QStringLiteral("App-Kennwort zurücksetzen / Daten löschen"), QStringLiteral("push button")));
    QVERIFY(Find(tree, QStringLiteral("Bitte geben Sie das App-Kennwort ein:"), QStringLiteral("label")));

    // Keyboard only: the password input has the focus; type the password and press Enter.
    QTest::qWait(300);
    QVERIFY(atspi.TypeString(password));
    QVERIFY(atspi.PressKeysym(0xff0d)); // Return
    QVERIFY2(UiTest::ProcessUntil(
                 [&] {
                     tree = atspi.Tree();
                     return Find(tree, QStringLiteral("Navigation"), QString()) != nullptr;
                 },
                 30000),
             "no main screen after the keyboard login");

    program.terminate();
    program.waitForFinished(10000);
    registry.kill();
    launcher.kill();
    registry.waitForFinished();
    launcher.waitForFinished();
}

QTEST_GUILESS_MAIN(TestAccessibilityXvfb)
#include "test_accessibility_xvfb.moc"
