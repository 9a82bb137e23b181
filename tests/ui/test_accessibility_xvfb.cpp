// The program on the desktop accessibility interface (AT-SPI), as a screen reader or a test driver sees
// it: under Xvfb with a private session bus (ctest runs this through tests/ui/run_xvfb_dbus.sh), the real
// program shows its login screen; its password field and "Anmelden" button appear with their German
// names and roles, and the login works from the keyboard alone (keys synthesised by the AT-SPI registry).
// Then the values a screen reader must hear: the status message and the instance of the status bar, the
// PDF window's page and page count (following the page), and no showing label whose name hides its
// text. Escape leaves the document, and SIGTERM ends the logged-in program with exit code 0.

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
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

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
        QDBusMessage call = QDBusMessage::createMethodCall(
            ARef.Service, ARef.Path.path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << AccessibleIface << QStringLiteral("Name");
        const QDBusReply<QDBusVariant> reply = FBus.call(call, QDBus::Block, 3000);
        return reply.isValid() ? reply.value().variant().toString() : QString();
    }
    // A click of the first mouse button on the middle of a control (through the registry, XTest).
    bool Click(const TAccessibleRef& ARef) {
        QDBusMessage extents = QDBusMessage::createMethodCall(
            ARef.Service, ARef.Path.path(), QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"));
        extents << uint(0); // screen coordinates
        const QDBusMessage reply = FBus.call(extents, QDBus::Block, 3000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        int x = 0, y = 0, w = 0, h = 0;
        const QDBusArgument box = reply.arguments().first().value<QDBusArgument>();
        box.beginStructure();
        box >> x >> y >> w >> h;
        box.endStructure();
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller"),
            QStringLiteral("org.a11y.atspi.DeviceEventController"), QStringLiteral("GenerateMouseEvent"));
        call << x + w / 2 << y + h / 2 << QStringLiteral("b1c");
        return FBus.call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage;
    }
    // The first action of a control (a button's "Press").
    bool DoAction(const TAccessibleRef& ARef) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            ARef.Service, ARef.Path.path(), QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"));
        call << 0;
        const QDBusReply<bool> reply = FBus.call(call, QDBus::Block, 3000);
        return reply.isValid() && reply.value();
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

const TNode* FindMatching(const QList<TNode>& ANodes, const QRegularExpression& AName, const QString& ARole) {
    for (const TNode& n : ANodes)
        if (AName.match(n.Name).hasMatch() && n.Role == ARole)
            return &n;
    return nullptr;
}

// Ends the processes whose command line names AFolder (the accessibility bus daemon started by the
// launcher in the test's own runtime folder), each by its process ID.
struct TEndProcessesUsing {
    QString Folder;
    ~TEndProcessesUsing() {
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
        for (const QString& pid : pids) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(Folder.toUtf8()))
                ::kill(pid.toInt(), SIGTERM);
        }
    }
};

// The names of the labels (of all nodes), for failure messages.
QString LabelNames(const QList<TNode>& ANodes) {
    QStringList names;
    for (const TNode& n : ANodes)
        if (n.Role == QLatin1String("label"))
            names.append(n.Name);
    return names.join(QStringLiteral(" | "));
}
QString NodeNames(const QList<TNode>& ANodes) {
    QStringList names;
    for (const TNode& n : ANodes)
        names.append(n.Role + QLatin1Char(':') + n.Name);
    return names.join(QStringLiteral(" | "));
}

// Re-reads the tree until ACondition holds (30 s).
bool ProcessUntilTree(TAtspiClient& AClient, QList<TNode>& ATree, const std::function<bool()>& ACondition) {
    return UiTest::ProcessUntil(
        [&] {
            ATree = AClient.Tree();
            return ACondition();
        },
        30000);
}

} // namespace

class TestAccessibilityXvfb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ProgramIsAccessibleAndWorksFromTheKeyboard();
};

void TestAccessibilityXvfb::ProgramIsAccessibleAndWorksFromTheKeyboard() {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !QDBusConnection::sessionBus().isConnected())
        QSKIP("needs Xvfb and a private session bus (tests/ui/run_xvfb_dbus.sh)");
    qDBusRegisterMetaType<TAccessibleRef>();
    qDBusRegisterMetaType<QList<TAccessibleRef>>();

    // The accessibility bus and its registry. The bus socket lies in the runtime folder: a short private one
    // of its own, so that its path fits a socket address wherever the build folder lies. What the launcher
    // leaves running there ends with the test.
    QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/tavolind-a11y-XXXXXX"));
    QVERIFY(runtime.isValid());
    const TEndProcessesUsing cleanup{runtime.path()};
    QProcessEnvironment busEnv = QProcessEnvironment::systemEnvironment();
    busEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess launcher;
    launcher.setProcessEnvironment(busEnv);
    launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
    QString address;
    // Asked only once our launcher owns the name: a call before would have the session bus start one of
    // its own (with the session's runtime folder).
    QVERIFY(UiTest::ProcessUntil([&] {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus"));
    }));
    QVERIFY(UiTest::ProcessUntil([&] {
        QDBusInterface bus(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                           QStringLiteral("org.a11y.Bus"));
        const QDBusReply<QString> reply = bus.call(QStringLiteral("GetAddress"));
        address = reply.isValid() ? reply.value() : QString();
        return !address.isEmpty();
    }));
    QProcess registry;
    QProcessEnvironment registryEnv = busEnv;
    registryEnv.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), address);
    registry.setProcessEnvironment(registryEnv);
    registry.start(QStringLiteral("/usr/libexec/at-spi2-registryd"), {QStringLiteral("--use-gnome-session")});
    TAtspiClient atspi(address);
    QVERIFY(atspi.Connected());
    QVERIFY(UiTest::ProcessUntil([&] {
        return QDBusConnection(QStringLiteral("a11y"))
            .interface()
            ->isServiceRegistered(QStringLiteral("org.a11y.atspi.Registry"));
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

    // The status bar: the message and the instance are heard, not the words "Status" and "Instanz".
    const QRegularExpression statusMessage(QStringLiteral("^Status: \\S"));
    QVERIFY2(ProcessUntilTree(atspi, tree,
                              [&] {
                                  return FindMatching(tree, statusMessage, QStringLiteral("label")) &&
                                         Find(tree, QStringLiteral("Instanz: Instanz 1"), QStringLiteral("label"));
                              }),
             qPrintable(LabelNames(tree)));
    QVERIFY(!Find(tree, QStringLiteral("Status"), QStringLiteral("label")));
    QVERIFY(!Find(tree, QStringLiteral("Instanz"), QStringLiteral("label")));

    // A PDF: the help, with the desktop's help key. Shortcuts need the active window; without a window
    // manager, a click (on a caption) activates it.
    const TNode* caption = Find(tree, QStringLiteral("Suche über alle Inhalte"), QStringLiteral("label"));
    QVERIFY(caption);
    QVERIFY(atspi.Click(caption->Ref));
    QTest::qWait(300);
    QVERIFY(atspi.PressKeysym(0xffbe)); // F1
    const QRegularExpression firstPage(QStringLiteral("^Seite 1 von (\\d+)$"));
    QVERIFY2(ProcessUntilTree(atspi, tree, [&] { return FindMatching(tree, firstPage, QStringLiteral("label")); }),
             qPrintable(QStringLiteral("the page label does not name the page: ") + NodeNames(tree)));
    const int pages = firstPage.match(FindMatching(tree, firstPage, QStringLiteral("label"))->Name).captured(1).toInt();
    QVERIFY(pages >= 2);
    QVERIFY2(ProcessUntilTree(atspi, tree,
                              [&] { return Find(tree, QStringLiteral("Status: Hilfe"), QStringLiteral("label")); }),
             qPrintable(LabelNames(tree)));
    // The name follows the page.
    const TNode* next = Find(tree, QStringLiteral("Nächste Seite"), QString());
    QVERIFY(next);
    QVERIFY(atspi.DoAction(next->Ref));
    QVERIFY(ProcessUntilTree(atspi, tree, [&] {
        return Find(tree, QStringLiteral("Seite 2 von %1").arg(pages), QStringLiteral("label")) != nullptr;
    }));
    // Qt 6.4's bridge serves a label's name but not its text (no Text interface), so the rule "a name
    // never hides the visible text" is checked for every label, button and line in process
    // (UiTest::AccessibleNameFaults in the main window, meeting view and PDF window tests).

    // Escape leaves the document (the focus is on no text field there).
    QVERIFY(atspi.PressKeysym(0xff1b)); // Escape
    QVERIFY(ProcessUntilTree(atspi, tree, [&] {
        return !FindMatching(tree, QRegularExpression(QStringLiteral("^Seite \\d+ von")), QStringLiteral("label")) &&
               Find(tree, QStringLiteral("Status: Startseite"), QStringLiteral("label"));
    }));

    // A desktop logout sends SIGTERM: the program logs out and ends with exit code 0.
    program.terminate();
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    registry.terminate();
    launcher.terminate();
    registry.waitForFinished();
    launcher.waitForFinished();
}

QTEST_GUILESS_MAIN(TestAccessibilityXvfb)
#include "test_accessibility_xvfb.moc"
