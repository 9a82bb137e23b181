// The main window on a real core and base folder (offscreen): first start, login, wrong password,
// closing rules, back navigation, instance selection, notifications, list-frame refreshes and the
// synchronisation switch. Screenshots of the login screen and the main window go to tests/ui/screenshots.

#include "eLoginQuery.h"
#include "eLoginReset.h"
#include "eListViewMeeting.h"
#include "eListViewSearch.h"
#include "eMainFrame.h"
#include "uAction.h"
#include "uBaseSystem.h"
#include "uBaseThread.h"
#include "uListFrameRefresh.h"
#include "uPopupMenu.h"
#include "uSupport.h"
#include "fDialogWebBrowser.h"
#include "ui_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTextBrowser>
#include <QLayout>
#include <QLineEdit>
#include "uFormSupport.h"
#include "uPasswordEdit.h"
#include "uTestChild.h"
#include <QListWidget>
#include <QStyleOption>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace UiTest;

namespace {

// A synchronisation that runs until it is stopped, reporting as it goes.
class TEndlessSync : public TBaseThread {
public:
    using TBaseThread::TBaseThread;

protected:
    // Reports a numbered step ("Sync Schritt 1", "Sync Schritt 2", ...) as info on the default
    // targets every 2 ms until the thread is told to terminate; it never ends by itself, so each
    // test decides when the sync stops.
    void run() override {
        int n = 0;
        while (!Terminated()) {
            SetStatus(QStringLiteral("Sync Schritt %1").arg(++n), TStatusType::stInfo, StatusTargetsDefault);
            msleep(2);
        }
    }
};

// Makes both the sync and the Word thread factories build TEndlessSync, gives no update thread,
// and keeps login from starting background work, so a sync runs only when a test starts it.
void UseEndlessSync(TBaseSystem& ACore) {
    // Starting from the defaults keeps every factory not replaced here.
    TThreadFactories f = TThreadFactories::Default();
    f.Sync = [](const TInstance& AInst, TDBData* ADB, const TSettings& ASettings, TCipherData* ACipher,
                const TRefreshEvent&) -> TBaseThread* { return new TEndlessSync(AInst, ADB, ASettings, ACipher); };
    f.Word = [](const TInstance& AInst, TDBData* ADB, const TSettings& ASettings,
                TCipherData* ACipher) -> TBaseThread* { return new TEndlessSync(AInst, ADB, ASettings, ACipher); };
    f.Update = [](TDBMeta*, const TSettings&, TCipherData*) -> THandOverThread* { return nullptr; };
    ACore.SetThreadFactories(f);
    // Without this, login would start background work on its own and the sync checks could not
    // tell who started it.
    ACore.SetLoginStartsBackgroundWork(false);
}
} // namespace

// QTest runs the slots in declaration order; each case builds its own fixture window, core and
// base folder.
class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void FirstStartCreatesPasswordThenLogsIn();
    void WrongPasswordShowsErrorAndKeepsState();
    void CancelWhileCreatingThePasswordEndsTheProgram();
    void CloseWhileTheResetFrameShowsCancelsIt();
    void BackOnTheStartPageCloses();
    void StatusLogAndStatusBar();
    void OneInstanceAndClientHidesInstanceSelection();
    void SeveralClientsOfferThePopup();
    void NotificationsFollowTheTwoSecondRule();
    void PagesAreFilledByRegisteredFactoriesAndRefreshed();
    void StoppingARunningSyncReturns();
    void MainMenuListsTheApplicationActions();
    void BackgroundPictureUsesAGoodInstanceLogoOnly();
    void ImprintIsShownFromALocalFileThatIsWipedOnClose();
    void CollapsedNavigationShowsIconsOnly();
    void EscapeGoesBackWhereNothingElseTakesIt();
    void StatusBarNamesCarryTheirTexts();
};

void TestMainWindow::FirstStartCreatesPasswordThenLogsIn() {
    // With these arguments the test expects no meta database yet, so the window opens in
    // password-creation mode.
    TMainWindowFixture f(false, 0, 0, UseEndlessSync);
    f.Show();
    TLoginResetFrame* reset = f.Window().LoginResetView();
    QVERIFY(reset->isVisible());
    QCOMPARE(reset->Mode(), TLoginResetMode::CreatePassword);
    TPasswordEdit* newPassword = Child<TPasswordEdit>(*reset, "edtNewPassword");
    TPasswordEdit* confirmation = Child<TPasswordEdit>(*reset, "edtNewPassword2");
    const QLabel* strength = Child<QLabel>(*reset, "lblStrength");
    QCOMPARE(Child<QLabel>(*reset, "lblHeader")->text(), QStringLiteral("App-Kennwort vergeben"));
    QCOMPARE(Child<QPushButton>(*reset, "btnCancel")->text(), QStringLiteral("App schließen"));
    // The strength follows every keystroke.
    QTest::keyClicks(newPassword->Edit(), QStringLiteral("a"));
    QCOMPARE(strength->text(), QStringLiteral("Passwort-Stärke: Zu schwach"));
    QCOMPARE(Child<QProgressBar>(*reset, "pbRequired")->value(), 0);
    QTest::keyClick(newPassword->Edit(), Qt::Key_Backspace);
    QCOMPARE(strength->text(), QStringLiteral("Neues Passwort eingeben"));
    // A refused password: error box, nothing created.
    newPassword->SetText(Password);
    confirmation->SetText(QStringLiteral("anders"));
    Child<QPushButton>(*reset, "btnConfirm")->click();
    QCOMPARE(f.Messages().Shown().size(), 1);
    QCOMPARE(f.Messages().Shown().first().Type, TDialogType::dtError);
    QVERIFY(!f.Window().Core().MetaDatabaseExists());
    // Enter in the confirmation runs the confirm button: waiting panel, then the login screen.
    confirmation->SetText(Password);
    confirmation->Edit()->setFocus();
    // Return in the confirmation acts like the confirm button; the waiting panel shows first and
    // is captured while visible.
    QTest::keyClick(confirmation->Edit(), Qt::Key_Return);
    QVERIFY(reset->WaitRandomGeneratorVisible());
    SaveScreenshot(&f.Window(), QStringLiteral("waiting_panel"));
    // The work behind the waiting panel finishes asynchronously, so the test polls until the login
    // screen appears.
    QVERIFY(ProcessUntil([&] { return f.Window().LoginQueryView()->isVisible(); }));
    QVERIFY(!reset->isVisible());
    QVERIFY(!reset->WaitRandomGeneratorVisible());
    // The new password is cleared from the frame once it has been used.
    QVERIFY(reset->NewPassword().isEmpty());
    SaveScreenshot(&f.Window(), QStringLiteral("login_screen"));
    // Login from the keyboard: Enter in the password input.
    TLoginQueryFrame* login = f.Window().LoginQueryView();
    QLineEdit* loginPassword = Child<TPasswordEdit>(*login, "edtPassword")->Edit();
    // Offscreen the window may not become active, and then no widget holds the focus, so either
    // state is accepted.
    QVERIFY(loginPassword->hasFocus() || !f.Window().isActiveWindow());
    QTest::keyClicks(loginPassword, Password);
    QTest::keyClick(loginPassword, Qt::Key_Return);
    QCOMPARE(f.Window().Core().AppState(), TAppState::asLoggedIn);
    QVERIFY(!login->isVisible());
    // The typed login password is cleared from the frame after a successful login.
    QVERIFY(login->Password().isEmpty());
    QVERIFY(f.Window().MainView() && f.Window().MainView()->isVisible());
    QCOMPARE(f.Window().MainView()->Title(), QStringLiteral("Start"));
    QCOMPARE(f.Window().StatusText(), QStringLiteral("Startseite"));
    // The status log's last line ends with the status text, after a prefix.
    QVERIFY(f.Window().StatusLog().Lines().last().endsWith(QStringLiteral(" Startseite")));
    QVERIFY(!f.Window().StatusIcon().Visible());
    SaveScreenshot(&f.Window(), QStringLiteral("main_window"));
}

void TestMainWindow::WrongPasswordShowsErrorAndKeepsState() {
    // With these arguments the test expects an existing database, so the login screen shows
    // directly.
    TMainWindowFixture f(true, 1, 1, UseEndlessSync);
    f.Show();
    QVERIFY(f.Window().LoginQueryView()->isVisible());
    QVERIFY(!f.Window().LoginResetView()->isVisible());
    f.Login(QStringLiteral("falsch"));
    QCOMPARE(f.Window().Core().AppState(), TAppState::asLoggedOut);
    QVERIFY(f.Window().LoginQueryView()->isVisible());
    QCOMPARE(f.Messages().Shown().size(), 1);
    QCOMPARE(f.Messages().Shown().first().Type, TDialogType::dtError);
    // The wrong password keeps the state logged out and shows the core's login error in one error
    // box.
    QCOMPARE(f.Messages().Shown().first().Text, CoreTexts::LoginFailed);
    QCOMPARE(f.Window().StatusIcon().Kind(), TStatusIconKind::sikError);
    QVERIFY(f.Window().StatusIconButton()->isVisibleTo(&f.Window()));
    const QString last = f.Window().StatusLog().Lines().last();
    // The log line carries the error marker "E:" in front and " Login: " plus the error text at
    // the end.
    QVERIFY2(last.startsWith(QStringLiteral("E:")) &&
                 last.endsWith(QStringLiteral(" Login: ") + CoreTexts::LoginFailed),
             qPrintable(last));
    // Clicking the icon explains it.
    f.Window().StatusIconButton()->click();
    // Clicking the error icon shows the general explanation.
    QCOMPARE(f.Messages().Shown().last().Text, Texts::FehlerAufgetreten);
    // The right password still works afterwards; the error icon goes (forced).
    f.Login();
    QCOMPARE(f.Window().Core().AppState(), TAppState::asLoggedIn);
    QVERIFY(!f.Window().StatusIcon().Visible());
}

// Cancelling the first password creation closes the window and leaves no meta database behind.
void TestMainWindow::CancelWhileCreatingThePasswordEndsTheProgram() {
    TMainWindowFixture f(false, 0, 0, UseEndlessSync);
    f.Show();
    QVERIFY(f.Window().LoginResetView()->isVisible());
    Child<QPushButton>(*f.Window().LoginResetView(), "btnCancel")->click();
    QVERIFY(ProcessUntil([&] { return !f.Window().isVisible(); }));
    QVERIFY(!f.Window().Core().MetaDatabaseExists());
}

// While the change-password frame is shown, the first close is refused and only cancels the frame,
// clearing the typed old password; the second close goes through and logs out.
void TestMainWindow::CloseWhileTheResetFrameShowsCancelsIt() {
    TMainWindowFixture f(true, 1, 1, UseEndlessSync);
    f.Show();
    f.Login();
    f.Window().Action(QStringLiteral("actShowChangeAppPassword"))->Execute();
    TLoginResetFrame* reset = f.Window().LoginResetView();
    QVERIFY(reset->isVisible());
    QCOMPARE(reset->Mode(), TLoginResetMode::ChangePassword);
    Child<TPasswordEdit>(*reset, "edtOldPassword")->SetText(QStringLiteral("x"));
    QVERIFY(!f.Window().close());
    QVERIFY(f.Window().isVisible());
    QVERIFY(!reset->isVisible());
    QVERIFY(reset->OldPassword().isEmpty());
    QCOMPARE(f.Window().Core().AppState(), TAppState::asLoggedIn);
    // Now nothing holds the window.
    QVERIFY(f.Window().close());
    QCOMPARE(f.Window().Core().AppState(), TAppState::asLoggedOut);
}

// Back goes from a page to the start page; back on the start page closes the window and logs out.
void TestMainWindow::BackOnTheStartPageCloses() {
    TMainWindowFixture f(true, 1, 1, UseEndlessSync);
    f.Show();
    f.Login();
    TMainFrame* main = f.Window().MainView();
    main->ChooseNavigationItem(int(TMainPageTag::mpNotes));
    QCOMPARE(main->Title(), QStringLiteral("Notizen"));
    f.Window().GoBack();
    QVERIFY(main->TabStartActive());
    QVERIFY(f.Window().isVisible());
    f.Window().GoBack();
    QVERIFY(ProcessUntil([&] { return !f.Window().isVisible(); }));
    QCOMPARE(f.Window().Core().AppState(), TAppState::asLoggedOut);
}

// Checks which targets a status reaches, how the text is flattened, and the log's limit.
void TestMainWindow::StatusLogAndStatusBar() {
    TMainWindowFixture f(true, 1, 1, UseEndlessSync);
    f.Show();
    f.Login();
    TfrmTavolindMain& w = f.Window();
    const int before = w.StatusLog().Lines().size();
    // Debug status is not logged at default targets: the line count stays the same.
    w.Status(QStringLiteral("nur Debug"), TStatusType::stDebug, StatusTargetsDefault);
    QCOMPARE(w.StatusLog().Lines().size(), before);
    w.Status(QStringLiteral("nur Log"), TStatusType::stInfo, StatusTargetsLogOnly);
    QVERIFY(w.StatusText() != QStringLiteral("nur Log"));
    w.Status(QStringLiteral("zwei\nZeilen"), TStatusType::stWarning,
             TStatusTargets{TStatusTarget::sltStatusbar, TStatusTarget::sltLog, TStatusTarget::sltMessageBox});
    // The newline is shown as a space: "zwei\nZeilen" becomes "zwei Zeilen".
    QCOMPARE(w.StatusText(), QStringLiteral("zwei Zeilen"));
    QCOMPARE(w.InstanceText(), QStringLiteral("Instanz 1"));
    QCOMPARE(f.Messages().Shown().last().Type, TDialogType::dtWarning);
    for (int i = 0; i < 300; ++i)
        w.Status(QStringLiteral("Zeile %1").arg(i), TStatusType::stInfo, StatusTargetsDefault);
    // 300 writes leave 250 lines, so the earlier lines are dropped and only "Zeile 50" to "Zeile
    // 299" remain.
    QCOMPARE(w.StatusLog().Lines().size(), 250);
    QVERIFY(w.StatusLog().Lines().last().endsWith(QStringLiteral(" Zeile 299")));
    // The label is updated with a delay, so the test waits until it shows the last text.
    QVERIFY(ProcessUntil([&] { return w.findChild<QLabel*>(QStringLiteral("lblStatus"))->text() == "Zeile 299"; }));
}

void TestMainWindow::OneInstanceAndClientHidesInstanceSelection() {
    TMainWindowFixture f(true, 1, 1, UseEndlessSync);
    f.Show();
    f.Login();
    // With one instance and one client, neither the action nor the start-page button offers
    // instance selection.
    QVERIFY(!f.Window().Action(QStringLiteral("actSelectInstance"))->isVisible());
    QVERIFY(!Child<QPushButton>(*f.Window().MainView(), "btnSelectInstance")->isVisible());
    QVERIFY(f.Window().OnlyOneInstanceAndClientCached());
}

void TestMainWindow::SeveralClientsOfferThePopup() {
    TMainWindowFixture f(true, 2, 2, UseEndlessSync);
    f.Show();
    f.Login();
    TfrmTavolindMain& w = f.Window();
    QVERIFY(w.Action(QStringLiteral("actSelectInstance"))->isVisible());
    QVERIFY(Child<QPushButton>(*w.MainView(), "btnSelectInstance")->isVisible());
    const QString firstInstance = w.Core().ActiveInstance().FID;
    w.Action(QStringLiteral("actSelectInstance"))->Execute();
    QVERIFY(w.InstancePopup()->isVisible());
    QCOMPARE(w.InstancePopupLines(), (QStringList{"Instanz: Instanz 1", "* << Alle >>", "Mandant 1", "Mandant 2",
                                                  "Instanz: Instanz 2", "<< Leer >>"}));
    QCOMPARE(w.Core().ActiveInstance().FID, firstInstance); // restored after reading
    // Header lines ignore clicks and keep the popup open.
    w.ClickInstancePopupLine(0);                            // a header: nothing
    QVERIFY(w.InstancePopup()->isVisible());
    w.ClickInstancePopupLine(3);
    QVERIFY(!w.InstancePopup()->isVisible());
    // The client switch completes asynchronously, so the test polls for client "102".
    QVERIFY(ProcessUntil([&] { return w.Core().ActiveClient().FID == QStringLiteral("102"); }));
    w.Status(QStringLiteral("x"), TStatusType::stInfo, StatusTargetsDefault);
    // A new status refreshes the instance label to "instance:client".
    QCOMPARE(w.InstanceText(), QStringLiteral("Instanz 1:Mandant 2"));
}

void TestMainWindow::NotificationsFollowTheTwoSecondRule() {
    TMainWindowFixture f(true, 1, 1, UseEndlessSync);
    f.Show();
    f.Login();
    TfrmTavolindMain& w = f.Window();
    const TStatusTargets status{TStatusTarget::sltStatusNotification};
    // The second status notification follows within two seconds and is expected to be dropped; the
    // static one and the withdrawal still get through.
    w.Status(QStringLiteral("3 neue Sitzungen"), TStatusType::stInfo, status);
    w.Status(QStringLiteral("4 neue Sitzungen"), TStatusType::stInfo, status);
    w.Status(QStringLiteral("fest"), TStatusType::stInfo, TStatusTargets{TStatusTarget::sltStaticNotification});
    w.Status(QString(), TStatusType::stInfo, TStatusTargets{TStatusTarget::sltCancelStatusNotification});
    QCOMPARE(f.Notifications().Events, (QStringList{"present:StatusNotification:3 neue Sitzungen",
                                                    "present:StaticNotification:fest", "withdraw:StatusNotification"}));
}

void TestMainWindow::PagesAreFilledByRegisteredFactoriesAndRefreshed() {
    TMainWindowFixture f(true, 1, 1, UseEndlessSync);
    f.Show();
    f.Login();
    TfrmTavolindMain& w = f.Window();
    TMainFrame* main = w.MainView();
    // The meeting frame does not exist before its page is first shown.
    QVERIFY(!main->findChild<TMeetingListViewFrame*>()); // created on first show of its page
    main->ChooseNavigationItem(3);
    auto* meetings = main->findChild<TMeetingListViewFrame*>();
    QVERIFY(meetings);
    QVERIFY(meetings->Loaded());
    QCOMPARE(main->Title(), QStringLiteral("Sitzungen"));
    // Choosing a page collapses the navigation pane.
    QVERIFY(!main->NavigationPaneExpanded());
    QCOMPARE(Child<QStackedWidget>(*main, "tabMain")->currentWidget()->objectName(), QStringLiteral("tabPage3"));
    // Refresh of meeting lists for the active instance reloads; another list type leaves it alone.
    w.RefreshResetOnly(TRefreshType::rtNoteList);
    QVERIFY(meetings->Loaded());
    w.RefreshResetOnly(TRefreshType::rtMeetingList);
    QVERIFY(!meetings->Loaded());
    w.Refresh(TRefreshType::rtMeetingList);
    QVERIFY(meetings->Loaded());
    w.RefreshResetOnly(TRefreshType::rtAll);
    QVERIFY(!meetings->Loaded());
    main->RefreshMainActiveList();
    QVERIFY(meetings->Loaded());
    // Edit mode is left by back navigation before the page changes.
    meetings->SetEditMode(true);
    main->ChooseNavigationItem(5);
    QVERIFY(!meetings->EditMode());
    // Tag 102 runs the synchronisation and keeps the page.
    main->ChooseNavigationItem(102);
    QCOMPARE(main->ActivePageTag(), 5);
    QVERIFY(w.Core().SyncThreadRunning());
    w.Action(QStringLiteral("actSynchronizeStartStop"))->Execute();
    QVERIFY(!w.Core().SyncThreadRunning());
    // Search from the start page goes to the search page with the AND switch.
    main->ShowStartTab();
    Child<QLineEdit>(*main, "edtStartSearch")->setText(QStringLiteral("Haushalt"));
    // Return in the start-page search jumps to the search page with the text copied over.
    QTest::keyClick(Child<QLineEdit>(*main, "edtStartSearch"), Qt::Key_Return);
    QCOMPARE(main->ActivePageTag(), 7);
    QCOMPARE(Child<QLineEdit>(*main, "edtSearch")->text(), QStringLiteral("Haushalt"));
    QVERIFY(main->findChild<TSearchListViewFrame*>());
    QCOMPARE(w.StatusText(), QStringLiteral("Suche nach \"Haushalt\""));
    // The search runs in the background; its end says there was nothing.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return f.Messages().ShownTexts().contains(
                QStringLiteral("Die Suche nach \"Haushalt\" hat keine Treffer erzielt."));
        },
        10000));
    // Custom tab names reach the navigation and the title.
    main->SetCustomTabNames(QStringLiteral("Neu"), QStringLiteral("Termine"), QStringLiteral("Ablage"));
    main->ChooseNavigationItem(3);
    QCOMPARE(main->Title(), QStringLiteral("Termine"));
    QCOMPARE(Child<QListWidget>(*main, "lvMain")->findItems(QStringLiteral("Ablage"), Qt::MatchExactly).size(), 1);
}

// Starts the endless sync, lets it report, then stops it; the stop call must return with the
// thread gone and the icon hidden.
void TestMainWindow::StoppingARunningSyncReturns() {
    TMainWindowFixture f(true, 1, 1, UseEndlessSync);
    f.Show();
    f.Login();
    TfrmTavolindMain& w = f.Window();
    TAction* sync = w.Action(QStringLiteral("actSynchronizeStartStop"));
    sync->Execute();
    QVERIFY(w.Core().SyncThreadRunning());
    QCOMPARE(w.StatusIcon().Kind(), TStatusIconKind::sikSynchronising);
    // Update() refreshes the action's text, which switches between the abort and start captions.
    sync->Update();
    QCOMPARE(sync->text(), Texts::SynchronisierungAbbrechen);
    // Let the worker report for a while, then stop it: the call returns and the state is clean.
    QVERIFY(ProcessUntil([&] { return w.StatusLog().Lines().filter(QStringLiteral("Sync Schritt")).size() >= 20; }));
    // Stopping after at least 20 reported steps makes sure the thread was really running; the
    // check right after needs no waiting.
    sync->Execute();
    QVERIFY(!w.Core().SyncThreadRunning());
    sync->Update();
    QCOMPARE(sync->text(), Texts::SynchronisierungStarten);
    QVERIFY(!w.StatusIcon().Visible());
}

void TestMainWindow::MainMenuListsTheApplicationActions() {
    TMainWindowFixture f(true, 1, 1, UseEndlessSync);
    f.Show();
    f.Login();
    TMainFrame* main = f.Window().MainView();
    Child<QToolButton>(*main, "btnMainMenu")->click();
    auto* menu = main->findChild<THamburgerMenu*>();
    QVERIFY(menu && menu->isVisible());
    QStringList lines;
    for (int i = 0; i < menu->LineCount(); ++i)
        lines.append(menu->LineText(i));
    QCOMPARE(lines, (QStringList{"Hauptmenü", "Einstellungen ändern", "Synchronisierung starten", "App-Kennwort ändern",
                                 "Hilfe anzeigen", "Impressum", "Datenschutz", "App sperren"}));
    SaveScreenshot(&f.Window(), QStringLiteral("main_menu"));
    menu->ClickLine(7); // App sperren
    // Locking is asynchronous; after a new login the same main frame is visible again.
    QVERIFY(ProcessUntil([&] { return f.Window().Core().AppState() == TAppState::asLocked; }));
    QVERIFY(f.Window().LoginQueryView()->isVisible());
    f.Login();
    QCOMPARE(f.Window().Core().AppState(), TAppState::asLoggedIn);
    QVERIFY(main->isVisible());
}

void TestMainWindow::BackgroundPictureUsesAGoodInstanceLogoOnly() {
    TMainWindowFixture f(true, 1, 1, UseEndlessSync);
    f.Show();
    TfrmTavolindMain& w = f.Window();
    // Before login the shipped picture is already loaded.
    QVERIFY(!w.BackgroundImage().isNull()); // the shipped picture before the login
    f.Login();
    const QString logo = w.Core().GetActiveInstanceDir() + QStringLiteral("Logo.png");
    QDir().mkpath(QFileInfo(logo).absolutePath());
    // A broken logo is ignored: the shipped picture stays.
    QFile broken(logo);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // These bytes do not form a loadable image, so the refresh must keep the shipped picture.
    broken.write("\x89PNG\r\n\x1a\n not really");
    broken.close();
    w.Refresh(TRefreshType::rtBackgroundImage);
    QVERIFY(!w.BackgroundShowsInstanceLogo());
    QVERIFY(!w.BackgroundImage().isNull());
    // A real logo is shown, scaled with the window.
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(logo, "PNG"));
    w.Refresh(TRefreshType::rtBackgroundImage);
    QVERIFY(w.BackgroundShowsInstanceLogo());
    // The stored image keeps the logo's own 40x20 size.
    QCOMPARE(w.BackgroundImage().size(), QSize(40, 20));
    // Switched off in the settings: back to the shipped picture at the next refresh.
    w.Core().MutableSettings().ShowSynchronizedBackground = false;
    // With the setting off, a full refresh drops the logo again.
    w.Refresh(TRefreshType::rtAll);
    QVERIFY(!w.BackgroundShowsInstanceLogo());
}

void TestMainWindow::ImprintIsShownFromALocalFileThatIsWipedOnClose() {
    TMainWindowFixture f(true, 1, 1, UseEndlessSync);
    // No window shown and no login needed: the dialog only needs the fixture window as parent and
    // owner.
    TfrmDialogWebBrowser dialog(&f.Window(), &f.Window(), Texts::Impressum);
    dialog.ShowHtml(QStringLiteral("<h1>Impressum</h1><p>Stadt Musterstadt</p>"
                                   "<img src=\"http://127.0.0.1:1/tracker.png\"><script>alert(1)</script>"));
    const QString shown = dialog.ShownFile();
    // The HTML goes into a file named x.html below the temporary folder.
    QVERIFY(shown.endsWith(QStringLiteral("/x.html")));
    QVERIFY(shown.startsWith(GetTempDir()));
    QVERIFY(QFileInfo::exists(shown));
    QVERIFY(dialog.Browser()->toPlainText().contains(QStringLiteral("Stadt Musterstadt")));
    // The script text must not appear in the shown text.
    QVERIFY(!dialog.Browser()->toPlainText().contains(QStringLiteral("alert")));
    // Remote resources are never fetched.
    QCOMPARE(
        dialog.Browser()->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("http://127.0.0.1:1/t.png"))),
        QVariant());
    Child<QPushButton>(dialog, "btnDone")->click();
    // Closing with "Fertig" deletes the temporary file.
    QVERIFY(!QFileInfo::exists(shown));
}

void TestMainWindow::CollapsedNavigationShowsIconsOnly() {
    TMainWindowFixture f(true, 1, 1, UseEndlessSync);
    f.Show();
    f.Login();
    TMainFrame* main = f.Window().MainView();
    QListWidget* nav = Child<QListWidget>(*main, "lvMain");
    // The width each line asks for, as the list lays it out.
    auto lineWidth = [nav](int ARow) {
        QStyleOptionViewItem option;
        option.initFrom(nav);
        option.decorationSize = nav->iconSize();
        return nav->itemDelegate()->sizeHint(option, nav->model()->index(ARow, 0)).width();
    };
    main->ShowNavigationPane();
    QVERIFY(main->NavigationPaneExpanded());
    // Expanded, the caption for user documents needs more than the collapsed width.
    QVERIFY(lineWidth(nav->row(nav->findItems(Texts::BenutzerDokumente, Qt::MatchExactly).value(0))) >
            TMainFrame::CollapsedNavigationWidth);
    SaveScreenshot(&f.Window(), QStringLiteral("navigation_expanded"));

    // Choosing an item collapses the pane to its icons; captions stay tool tips and accessible names.
    main->ChooseNavigationItem(int(TMainPageTag::mpNotes));
    QVERIFY(!main->NavigationPaneExpanded());
    // Collapsed, the list is exactly CollapsedNavigationWidth wide, and every row must fit into
    // it.
    QCOMPARE(nav->width(), TMainFrame::CollapsedNavigationWidth);
    for (int row = 0; row < nav->count(); ++row) {
        QListWidgetItem* item = nav->item(row);
        QVERIFY2(lineWidth(row) <= TMainFrame::CollapsedNavigationWidth, qPrintable(item->text()));
        // Captions stay set and equal their tool tips, so nothing is lost for tool tips or screen
        // readers.
        QVERIFY(!item->text().isEmpty());
        QCOMPARE(item->toolTip(), item->text());
    }
    QVERIFY2(AccessibleNameFaults(nav).isEmpty(), qPrintable(AccessibleNameFaults(nav).join(u'\n')));
    // Renamed items keep their tool tips in step.
    main->SetCustomTabNames(QStringLiteral("Neu"), QStringLiteral("Termine"), QStringLiteral("Ablage"));
    // After renaming, the tool tip follows the new caption.
    QCOMPARE(nav->findItems(QStringLiteral("Termine"), Qt::MatchExactly).value(0)->toolTip(),
             QStringLiteral("Termine"));
    SaveScreenshot(&f.Window(), QStringLiteral("navigation_collapsed"));
    SaveScreenshot(nav, QStringLiteral("navigation_collapsed_pane"));
}

void TestMainWindow::EscapeGoesBackWhereNothingElseTakesIt() {
    TMainWindowFixture f(true, 1, 1, UseEndlessSync);
    f.Show();
    f.Login();
    TfrmTavolindMain& w = f.Window();
    TMainFrame* main = w.MainView();
    // Key events sent to the window reach its focus widget only once it is active.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // From a page with the focus on its list: back to the start page, as Alt+Left.
    main->ChooseNavigationItem(int(TMainPageTag::mpNotes));
    Child<QListWidget>(*main, "lvMain")->setFocus();
    // With the list focused, Escape goes back to the start page, like Alt+Left.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(main->TabStartActive());
    main->ChooseNavigationItem(int(TMainPageTag::mpNotes));
    QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
    QVERIFY(main->TabStartActive());
    // A text field keeps its Escape.
    main->ChooseNavigationItem(int(TMainPageTag::mpSearch));
    QLineEdit* search = Child<QLineEdit>(*main, "edtSearch");
    search->setFocus();
    // Inside the search field Escape is used by the field, and the page stays.
    QTest::keyClick(search, Qt::Key_Escape);
    QCOMPARE(main->ActivePageTag(), int(TMainPageTag::mpSearch));
    // On the start page Escape does not close the program (Alt+Left, "Zurück", does).
    main->ShowStartTab();
    Child<QListWidget>(*main, "lvMain")->setFocus();
    // On the start page Escape leaves the window open.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.isVisible());
    QVERIFY(main->TabStartActive());
}

void TestMainWindow::StatusBarNamesCarryTheirTexts() {
    TMainWindowFixture f(true, 1, 1, UseEndlessSync);
    f.Show();
    f.Login();
    TfrmTavolindMain& w = f.Window();
    w.Status(QStringLiteral("Sync 2 erfolgreich durchgeführt."), TStatusType::stInfo, StatusTargetsDefault);
    // The 120 ms wait covers more than two update intervals, so the label holds the newest text.
    QTest::qWait(120); // the status text is applied at most every 50 ms
    auto* status = w.findChild<QLabel*>(QStringLiteral("lblStatus"));
    auto* instance = w.findChild<QLabel*>(QStringLiteral("lblInstance"));
    // The accessible names combine a caption with the shown text, such as "Status: ..." and
    // "Instanz: Instanz 1".
    QCOMPARE(status->accessibleName(), QStringLiteral("Status: Sync 2 erfolgreich durchgeführt."));
    QCOMPARE(instance->text(), QStringLiteral("Instanz 1"));
    QCOMPARE(instance->accessibleName(), QStringLiteral("Instanz: Instanz 1"));
    // The icon area is named by what it shows.
    QCOMPARE(w.StatusIconButton()->accessibleName(), QStringLiteral("Status"));
    // Showing a warning icon renames the button to the warning text.
    w.ShowStatusIcon(TStatusIconKind::sikWarning, true);
    QCOMPARE(w.StatusIconButton()->accessibleName(), Texts::WarnungenAufgetreten);
    // No label, button or line of the main window hides its value behind its name.
    QVERIFY2(AccessibleNameFaults(&w).isEmpty(), qPrintable(AccessibleNameFaults(&w).join(u'\n')));
}

int main(int argc, char** argv) {
    // TGuardedApplication takes the place of QTEST_MAIN; qExec then runs all slots with the
    // command-line arguments.
    TGuardedApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_mainwindow.moc"
