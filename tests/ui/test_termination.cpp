// The end of the program from outside (a desktop logout sends SIGTERM, a terminal SIGHUP, Ctrl+C
// SIGINT): the window closes through its normal close path, so the note being edited and the annotated
// document are stored, the user is logged out, and the real program ends with exit code 0.

#include "eLoginQuery.h"
#include "uBaseSystem.h"
#include "uFileViewer.h"
#include "uMeetingForm.h"
#include "uPdfViewCtrl.h"
#include "uProgramEntry.h"
#include "uSupport.h"
#include "ui_test_support.h"
#include "uTestChild.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace UiTest;

class TestTermination : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void SigtermSavesNoteAndVersionAndLogsOut();
    void RealProgramEndsWithZero_data();
    void RealProgramEndsWithZero();
};

void TestTermination::SigtermSavesNoteAndVersionAndLogsOut() {
    TMainWindowFixture f(
        true, 1, 1, [](TBaseSystem& ACore) { ACore.SetLoginStartsBackgroundWork(false); }, true);
    f.Show();
    f.Login();
    TfrmTavolindMain& w = f.Window();
    TBaseSystem& core = w.Core();
    QCOMPARE(core.AppState(), TAppState::asLoggedIn);

    // A document annotated but not yet stored as a version, and its note being typed.
    const TUserDocument doc = core.SaveNewUserDocument(ProgramDir() + QStringLiteral("Hilfe.pdf"));
    QVERIFY(w.ShowObjectIfExists(doc.FID, TObjectType::otUserDocument, true, true));
    auto* form = w.findChild<TMeetingForm*>();
    QVERIFY(form && form->FileView()->FileLoaded());
    form->FileView()->PdfCtrl()->AddAnnSubType(anText, TFPdfRect{100, 700, 200, 600}, QStringLiteral("offen"),
                                               QString());
    QVERIFY(form->FileView()->Modified());
    form->ShowNoteTab();
    QPlainTextEdit* note = Child<QPlainTextEdit>(*form, "meNote");
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("Vor dem Abmelden getippt"));

    ::kill(::getpid(), SIGTERM);
    QVERIFY(ProcessUntil([&] { return core.AppState() == TAppState::asLoggedOut && !w.isVisible(); }, 10000));
    QVERIFY(!form->FileView()->FileLoaded());
    QCOMPARE(w.StatusLog().Lines().filter(QStringLiteral("Programmende angefordert: SIGTERM")).size(), 1);
    QVERIFY(w.StatusLog().Lines().last().endsWith(QStringLiteral(" Nicht angemeldet")));
    // Logged out: no decrypted working copy is left.
    QVERIFY(QDir(GetTempDir()).entryList({QStringLiteral("file*")}, QDir::Files).isEmpty());

    // Logged in again, both are there.
    f.Login();
    QCOMPARE(core.AppState(), TAppState::asLoggedIn);
    TNoteList notes;
    core.GetNoteListByObject(notes, doc.FID, TObjectType::otUserDocument);
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.first().FNote, QStringLiteral("Vor dem Abmelden getippt"));
    TPDFVersionList versions;
    core.GetPDFVersionList(versions, doc.FID, TObjectType::otUserDocument);
    QCOMPARE(versions.size(), 1);
}

void TestTermination::RealProgramEndsWithZero_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestTermination::RealProgramEndsWithZero() {
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base"));
    PrepareBaseDir(base);
    QProcess program;
    program.setWorkingDirectory(base);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(TAVOLIND_BINARY_DIR "/app/tavolind"), {QStringLiteral("localdata")});
    QVERIFY(program.waitForStarted());
    // The program listens on its socket once its window exists (and with it the signal handling).
    const QString socket = TSingleInstance(base).SocketName();
    QVERIFY(ProcessUntil([&] { return QFileInfo::exists(socket); }, 30000));
    ::kill(pid_t(program.processId()), signal);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The lock is free again: a new program on the folder starts as the first.
    TSingleInstance next(base);
    QVERIFY(!next.IsAnotherInstanceRunning());
}

QTEST_MAIN(TestTermination)
#include "test_termination.moc"
