// The status icon as a newcomer meets it: a fresh data folder, the app password created, the first login
// with the program's own background threads (no update check without an update address, the placeholder
// instance without address not synchronised), then whole synchronisation runs against the demo server.
// The icon follows what happened and is re-evaluated when a thread ends; the search page's
// "Indizierung unvollständig" button follows the index state while the page is shown.

#include "eLoginQuery.h"
#include "eLoginReset.h"
#include "eMainFrame.h"
#include "uAction.h"
#include "uBaseSystem.h"
#include "uDemoServerProcess.h"
#include "uPasswordEdit.h"
#include "uWordThread.h"
#include "ui_test_support.h"
#include "uTestChild.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <atomic>

using namespace UiTest;

namespace {

// The program's word-index thread, held at its start until the test opens the gate: the index stays
// incomplete for as long as the test needs to look at the search page.
std::atomic<bool> WordGateOpen{true};

class TGatedWordThread : public TWordThread {
public:
    using TWordThread::TWordThread;

protected:
    void run() override {
        while (!WordGateOpen.load() && !Terminated())
            msleep(5);
        TWordThread::run();
    }
};

void UseGatedWordThreads(TBaseSystem& ACore) {
    TThreadFactories f = TThreadFactories::Default();
    f.Word = [](const TInstance& AInst, TDBData* ADB, const TSettings& ASettings,
                TCipherData* ACipher) -> TBaseThread* { return new TGatedWordThread(AInst, ADB, ASettings, ACipher); };
    ACore.SetThreadFactories(f);
}

bool Idle(TBaseSystem& ACore) { return !ACore.SyncThreadRunning() && !ACore.WordThreadRunning(); }

QStringList WarningsAndErrors(TfrmTavolindMain& AWindow) {
    QStringList lines;
    for (const QString& line : AWindow.StatusLog().Lines())
        if (line.startsWith(QLatin1String("W:")) || line.startsWith(QLatin1String("E:")))
            lines.append(line);
    return lines;
}

} // namespace

class TestMainWindowStatus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void FreshStartAndWholeRunsShowWhatHappened();
};

void TestMainWindowStatus::FreshStartAndWholeRunsShowWhatHappened() {
    TDemoServerProcess server;
    TMainWindowFixture f(false, 0, 0, UseGatedWordThreads);
    f.Show();
    TfrmTavolindMain& w = f.Window();
    TBaseSystem& core = w.Core();

    // First start: the app password, then the login with everything a login starts.
    TLoginResetFrame* reset = w.LoginResetView();
    Child<TPasswordEdit>(*reset, "edtNewPassword")->SetText(Password);
    Child<TPasswordEdit>(*reset, "edtNewPassword2")->SetText(Password);
    Child<QPushButton>(*reset, "btnConfirm")->click();
    QVERIFY(ProcessUntil([&] { return w.LoginQueryView()->isVisible(); }));
    f.Login();
    QCOMPARE(core.AppState(), TAppState::asLoggedIn);
    QVERIFY(ProcessUntil([&] { return Idle(core); }));
    QTest::qWait(100);
    QVERIFY2(!w.StatusIcon().Visible(), qPrintable(w.StatusLog().Lines().join(u'\n')));
    QVERIFY2(WarningsAndErrors(w).isEmpty(), qPrintable(WarningsAndErrors(w).join(u'\n')));
    QVERIFY(!core.UpdateThreadRunning());
    SaveScreenshot(&w, QStringLiteral("status_fresh_start"));

    // The search page stays open from here on.
    TMainFrame* main = w.MainView();
    main->ChooseNavigationItem(int(TMainPageTag::mpSearch));
    const QPushButton* indexIncomplete = Child<QPushButton>(*main, "btnIndexIncomplete");
    QVERIFY(ProcessUntil([&] { return !indexIncomplete->isVisible(); }));

    // The user gives the placeholder an address; a whole successful run.
    TInstance inst = core.ActiveInstance();
    inst.FName = QStringLiteral("Demo");
    inst.FRISURL = server.BaseUrl();
    inst.FRISUsername = server.User();
    inst.FRISPassword = server.Password();
    core.SaveInstance(inst);
    WordGateOpen = false;
    TAction* sync = w.Action(QStringLiteral("actSynchronizeStartStop"));
    sync->Execute();
    QCOMPARE(w.StatusIcon().Kind(), TStatusIconKind::sikSynchronising);
    // The run ends: its index run waits at the gate, the index is incomplete and the button shows.
    QVERIFY(ProcessUntil([&] { return !core.SyncThreadRunning(); }, 120000));
    QVERIFY(core.LastSyncFailed(inst.FID) == false);
    QVERIFY(ProcessUntil([&] { return indexIncomplete->isVisible(); }, 2000));
    QVERIFY(ProcessUntil([&] { return w.StatusIcon().Kind() == TStatusIconKind::sikIndexing; }, 2000));
    SaveScreenshot(&w, QStringLiteral("status_indexing"));
    // The index run ends: nothing more is reported, yet the icon and the button follow.
    WordGateOpen = true;
    QVERIFY(ProcessUntil([&] { return Idle(core); }, 60000));
    QVERIFY(ProcessUntil([&] { return !w.StatusIcon().Visible(); }, 2000));
    QVERIFY(ProcessUntil([&] { return !indexIncomplete->isVisible(); }, 2000));
    QVERIFY2(WarningsAndErrors(w).isEmpty(), qPrintable(WarningsAndErrors(w).join(u'\n')));
    sync->Update();
    QCOMPARE(sync->text(), Texts::SynchronisierungStarten);

    // A failed run: the error icon, which stays after the run.
    inst.FRISURL = QStringLiteral("http://127.0.0.1:1");
    core.SaveInstance(inst);
    sync->Execute();
    QVERIFY(ProcessUntil([&] { return Idle(core); }, 60000));
    QVERIFY(core.LastSyncFailed(inst.FID));
    QVERIFY(ProcessUntil([&] { return w.StatusIcon().Kind() == TStatusIconKind::sikError; }, 2000));
    QTest::qWait(100);
    QVERIFY(w.StatusIcon().Visible());
    QCOMPARE(w.StatusIcon().Kind(), TStatusIconKind::sikError);
    QCOMPARE(w.StatusIconButton()->accessibleName(), Texts::FehlerAufgetreten);
    SaveScreenshot(&w, QStringLiteral("status_failed_run"));
}

QTEST_MAIN(TestMainWindowStatus)
#include "test_mainwindow_status.moc"
