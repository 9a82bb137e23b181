/*
 * Builds the application's main window and connects it to the core: the constructor creates the
 * base system with callbacks for app-state changes, refreshes and status messages, then creates
 * the named actions, then the layout. All screens share one grid cell. The login query, the
 * password screen and FLayoutScreens are stacked there, and FLayoutScreens later holds the lazily
 * created main frame and meeting view; show, hide and raise decide which one is seen. Status text
 * goes to a throttled status-bar label, the setting log, message boxes and desktop notifications.
 * Refreshes from the core are routed to the list frames registered through AddListViewFrame.
 * Closing, termination, minimising and session locking stop the core's work or drive its lock
 * timeout.
 */
#include "fTavolindMain.h"

#include "dResources.h"
#include "eLoginQuery.h"
#include "eMainFrame.h"
#include "fDialogWebBrowser.h"
#include "uAction.h"
#include "uBareLayout.h"
#include "uBaseSystem.h"
#include "uControlMover.h"
#include "uFormSupport.h"
#include "uInstanceList.h"
#include "uListFrameRefresh.h"
#include "uLoginFlow.h"
#include "uMainNavigation.h"
#include "uMessageDialogs.h"
#include "uPasswordEdit.h"
#include "uSessionWatcher.h"
#include "uStatusNotifier.h"
#include "uTerminationWatcher.h"
#include "uSupport.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

// Used as the window title, as the application name of the notification center and as the title of
// every presented notification.
const QString TfrmTavolindMain::ProductName = QStringLiteral("Tavolind");

namespace {
// The status bar text is applied at most this often; log lines are never delayed.
constexpr int StatusTextIntervalMs = 50;
// Each popup item stores its index into TInstancePopup::Lines under this role, so a click maps
// back to the full line. UserRole + 1 keeps it apart from Qt's own roles.
constexpr int InstanceLineRole = Qt::UserRole + 1;

// Shorthand for the default target set, passed wherever a message should take the usual way.
TStatusTargets StatusbarAndLog() { return StatusTargetsDefault; }
} // namespace

// The client area: the background picture, centred and scaled to fill (keeping its proportions).
class TBackgroundWidget : public QWidget {
public:
    using QWidget::QWidget;
    // Stores the image and schedules a repaint. Picture() lets the window test isNull() to decide
    // whether a load is still needed.
    void SetPicture(const QImage& AImage) {
        FImage = AImage;
        update();
    }
    const QImage& Picture() const { return FImage; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The window colour is painted first, so with a null image the widget shows a plain
        // background rather than stale content.
        p.fillRect(rect(), palette().window());
        if (FImage.isNull())
            return;
        // The larger of the two ratios makes the image cover the whole widget; the overflow in one
        // direction is centred and clipped. Example: widget 1000x500, image 500x500 gives ratios 2
        // and 1, so scale 2. The image is drawn 1000x1000 at y = -250, and 250 pixels are cut off
        // at the top and at the bottom.
        const double scale = qMax(double(width()) / FImage.width(), double(height()) / FImage.height());
        const QSizeF size(FImage.width() * scale, FImage.height() * scale);
        const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, FImage);
    }

private:
    QImage FImage;
};

// The instance/client pop-up: a list below the main toolbar.
class TInstancePopup : public QFrame {
public:
    // Qt::Popup makes the frame a top-level pop-up window, placed in global coordinates by
    // DoSelectInstance. The initial 300x30 is replaced by LoadInstancePopupList once rows exist.
    explicit TInstancePopup(QWidget* AParent) : QFrame(AParent, Qt::Popup) {
        setObjectName(QStringLiteral("SelectInstancePopup"));
        setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        List = new QListWidget(this);
        List->setAccessibleName(QStringLiteral("Instanz / Mandant wählen"));
        layout->addWidget(List);
        resize(300, 30);
    }
    QListWidget* List;
    // Kept parallel to the rows of List: row i shows Lines[i] and stores i under InstanceLineRole.
    // A reload replaces both together.
    QList<TInstanceLine> Lines;
};

// Notifications can be injected through the options; without them a D-Bus notification center is
// created.
TfrmTavolindMain::TfrmTavolindMain(TMainWindowOptions AOptions) : QMainWindow(nullptr), FOptions(std::move(AOptions)) {
    setObjectName(QStringLiteral("frmTavolindMain"));
    setWindowTitle(ProductName);
    setWindowIcon(TdmResources::AppIcon());
    resize(1024, 748);

    FNotifications = FOptions.Notifications;
    if (!FNotifications)
        FNotifications = std::make_shared<TDBusNotificationCenter>(ProductName);

    // The core must exist before the actions and the layout: Core(), and the password-strength
    // callback of the reset frame, reach it through BaseSystem(). The app-state and refresh
    // callbacks go through GuardedRun. The status callback calls Status directly.
    TBaseSystem& core = CreateBaseSystem(
        [this]() { GuardedRun([this]() { OnAppStateChange(); }); },
        [this](TRefreshType AType, const QString& AInstanceID) {
            GuardedRun([&]() { OnRefresh(AType, AInstanceID); });
        },
        [this](const QString& AMessage, TStatusType AType, TStatusTargets ALogTo) { Status(AMessage, AType, ALogTo); },
        FOptions.BaseDir);
    // The program directory is overridden only when given. PrepareCore runs after that, before any
    // action or screen exists.
    if (!FOptions.ProgramDir.isEmpty())
        core.SetProgramDir(FOptions.ProgramDir);
    if (FOptions.PrepareCore)
        FOptions.PrepareCore(core);

    // This order is required. BuildLayout fetches actions by name through Action(), which asserts
    // when a name has not been created yet.
    CreateActions();
    BuildLayout();
    FControlMover = new TControlMover(this);
    if (FOptions.WatchSessionLock)
        WatchSessionSignals();
    // The termination watcher is a child of the window. Its request ends in Terminate, which
    // closes the window and quits the event loop.
    if (FOptions.HandleTermination) {
        auto* watcher = new TTerminationWatcher(this);
        connect(watcher, &TTerminationWatcher::TerminationRequested, this, &TfrmTavolindMain::Terminate);
    }
    // The icon and the index button follow the threads, not only the next status message; queued,
    // because the core may be in the middle of an operation (a login) when it reports.
    connect(
        &core, &TBaseSystem::ThreadStateChanged, this, [this]() { GuardedRun([this]() { UpdateActions(); }); },
        Qt::QueuedConnection);
}

// closeEvent sets FFormClosed after stopping the threads and logging out. This repeats that work
// only when no close happened. Exceptions are swallowed because a destructor must not throw.
TfrmTavolindMain::~TfrmTavolindMain() {
    if (!FFormClosed) {
        // Destroyed without a close (tests, a failed start): stop the work before the core goes.
        try {
            Core().StopThreads(true);
            Core().Logout();
        } catch (...) {
        }
    }
    // Frames may hold pointers into the core's data; they go before it.
    delete FMainView;
    FMainView = nullptr;
    // The base system is freed last, after every frame that could still reach it.
    FreeBaseSystem();
}

TBaseSystem& TfrmTavolindMain::Core() const { return BaseSystem(); }

// Looks up a child TAction by object name, which is the name given to NewAction. A missing name
// triggers the assert, and the result is then null.
TAction* TfrmTavolindMain::Action(const QString& AName) const {
    auto* action = findChild<TAction*>(AName);
    TAVOLIND_ASSERT(action, QStringLiteral("Aktion %1 fehlt").arg(AName));
    return action;
}

// The window is the parent, so it owns the action and findChild can find it by the Latin-1 name.
TAction* TfrmTavolindMain::NewAction(const char* AName, const QString& ACaption, std::function<void()> AExecute) {
    auto* action = new TAction(QString::fromLatin1(AName), ACaption, this);
    action->SetOnExecute(std::move(AExecute));
    return action;
}

void TfrmTavolindMain::CreateActions() {
    auto& icons = TdmResources::Instance();
    NewAction("actLogin", QStringLiteral("Anmelden"), [this]() { DoLogin(); });
    // The login screen is shown before Logout, so dialogs and pop-ups are closed and the views
    // hidden before the data goes away.
    NewAction("actLogout", QStringLiteral("Abmelden"), [this]() {
        // A pending document version is saved while the data is still open.
        if (FMeetingView)
            FMeetingView->ClearFileView();
        ShowLoginScreen();
        Core().Logout();
    });
    // Same order as logout: the login screen covers the data before the core locks.
    NewAction("actLockApp", QStringLiteral("App sperren"), [this]() {
        ShowLoginScreen();
        Core().LockApp();
    })->setIcon(icons.Icon(17));
    NewAction("actChangeAppPassword", QStringLiteral("App-Kennwort ändern"), [this]() { DoChangeAppPassword(); });
    // Shares its handler with actChangeAppPassword. DoChangeAppPassword chooses what to do from
    // the reset frame's mode, which ShowAppPasswordScreen sets.
    NewAction("actResetAppPassword", QStringLiteral("App-Kennwort zurücksetzen / App-Daten löschen"),
              [this]() { DoChangeAppPassword(); });
    NewAction("actMainGoBack", QStringLiteral("Zurück"), [this]() { DoMainGoBack(); })->setIcon(icons.Icon(24));
    NewAction("actShowHelp", QStringLiteral("Hilfe anzeigen"), [this]() {
        ShowStaticDocument(QStringLiteral("Hilfe.pdf"), Texts::Hilfe);
    })->setIcon(icons.Icon(16));
    NewAction("actShowResetAppPassword", QStringLiteral("App-Kennwort zurücksetzen / Daten löschen"),
              [this]() { ShowAppPasswordScreen(TLoginResetMode::ResetPassword); });
    NewAction("actCloseAppChangeAppPassword", QStringLiteral("App schließen"), [this]() { CloseApp(); });
    // Only hides the screen. actCancelChangeAppPassword also clears the typed passwords.
    NewAction("actCloseAppPassword", QStringLiteral("Abbrechen"), [this]() { FLoginResetView->hide(); });
    NewAction("actShowChangeAppPassword", QStringLiteral("App-Kennwort ändern"), [this]() {
        ShowAppPasswordScreen(TLoginResetMode::ChangePassword);
    })->setIcon(icons.Icon(17));
    NewAction("actCancelChangeAppPassword", QStringLiteral("Abbrechen"), [this]() {
        FLoginResetView->hide();
        FLoginResetView->ResetInputs();
    });
    // Without a ShowSettings hook the action does nothing. The hook receives the setting log, so
    // it can show the collected messages.
    NewAction("actShowSettings", QStringLiteral("Einstellungen ändern"), [this]() {
        if (MainWindowHooks().ShowSettings)
            MainWindowHooks().ShowSettings(this, this, FSettingLog);
    })->setIcon(icons.Icon(9));
    NewAction("actShowDebug", QStringLiteral("Debug"), []() {});
    // Hidden until a login or a list reload finds more than one instance or client; DoLogin and
    // LoadInstancePopupList set the visibility.
    TAction* select =
        NewAction("actSelectInstance", QStringLiteral("Instanz / Mandant wählen"), [this]() { DoSelectInstance(); });
    select->setIcon(icons.Icon(26));
    select->setVisible(false);
    TAction* sync = NewAction("actSynchronizeStartStop", QStringLiteral("Synchronisierung starten/stoppen"),
                              [this]() { DoSynchronizeStartStop(); });
    sync->setIcon(icons.Icon(67));
    // The update callback runs on every UpdateActions. It keeps the caption and the unforced
    // status icon in step with the sync and word threads.
    sync->SetOnUpdate([this](TAction* a) { UpdateSynchronizeAction(a); });
    // Exists because the login query frame takes it. It is kept disabled and hidden, and
    // ShowLoginScreen repeats that each time.
    TAction* touch = NewAction("actTouchID", QStringLiteral("Touch-ID"), []() {});
    touch->setEnabled(false);
    touch->setVisible(false);
    NewAction("actShowImprint", Texts::Impressum, [this]() { ShowImprintOrPrivacy(false); })->setIcon(icons.Icon(10));
    NewAction("actShowPrivacyPolicy", Texts::Datenschutz, [this]() {
        ShowImprintOrPrivacy(true);
    })->setIcon(icons.Icon(17));
    // Keyboard: Alt+Left goes back, as the back button does; Escape too, where nothing else takes it.
    Action(QStringLiteral("actMainGoBack"))->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    // The desktop's help key: the help is one key away, also where the main menu is out of reach.
    Action(QStringLiteral("actShowHelp"))->setShortcut(QKeySequence::HelpContents);
    // Registers the window's direct child actions on the window, so their shortcuts work wherever
    // the focus is. It must come after the last NewAction, because actions created later would not
    // be added.
    addActions(findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly));
    // Escape is a separate shortcut, not a second key of actMainGoBack, so EscapeGoesBack can
    // decide on every press whether it applies.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, Guarded([this]() {
                if (EscapeGoesBack())
                    GoBack();
            }));
}

// Dialogs and pop-ups are windows of their own and keep their Escape. Here Escape stays with a text
// field that has the focus, never acts on the login screens, and never closes the program (on the
// start page it does nothing, where "Zurück" would close the window).
bool TfrmTavolindMain::EscapeGoesBack() const {
    // Editors use Escape themselves, for example to undo in a spin box or to close a combo box
    // list. So focus in any of these types leaves Escape to them.
    const QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QPlainTextEdit*>(focus) ||
        qobject_cast<const QTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus) ||
        qobject_cast<const QComboBox*>(focus))
        return false;
    if (FLoginQueryView->isVisible() || FLoginResetView->isVisible())
        return false;
    // In the meeting view, going back always has a target: its own history, or else the main
    // frame.
    if (MeetingViewShown())
        return true;
    // False on the start tab and when no main frame is visible, so Escape never reaches the
    // CloseWindow step of DoMainGoBack.
    return FMainView && FMainView->isVisible() && !FMainView->TabStartActive();
}

void TfrmTavolindMain::BuildLayout() {
    FBackground = new TBackgroundWidget(this);
    FBackground->setObjectName(QStringLiteral("imgBackground"));
    setCentralWidget(FBackground);
    auto* root = new QVBoxLayout(FBackground);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* screensHost = new QWidget(FBackground);
    // All screens are placed in cell 0,0 of this grid and lie on top of each other. Which one is
    // seen depends only on visibility and raise order.
    auto* screens = new QGridLayout(screensHost);
    screens->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* screenLayout = nullptr;
    // The main frame and the meeting view are added later to this panel's layout, by ShowMainFrame
    // and MeetingView.
    FLayoutScreens = NewBarePanel(screensHost, QStringLiteral("layoutScreens"), &screenLayout);
    screens->addWidget(FLayoutScreens, 0, 0);

    // Stays hidden until FirstScreen chooses between the login and the create-password screen.
    FLoginQueryView =
        new TLoginQueryFrame(screensHost, Action(QStringLiteral("actLogin")),
                             Action(QStringLiteral("actShowResetAppPassword")), Action(QStringLiteral("actTouchID")));
    FLoginQueryView->hide();
    screens->addWidget(FLoginQueryView, 0, 0);
    // The strength callback calls BaseSystem() each time a password is rated, not once here.
    FLoginResetView = new TLoginResetFrame(
        screensHost, Action(QStringLiteral("actChangeAppPassword")), Action(QStringLiteral("actResetAppPassword")),
        Action(QStringLiteral("actCloseAppChangeAppPassword")), Action(QStringLiteral("actCancelChangeAppPassword")),
        [](const QString& APassword) { return BaseSystem().GetPasswordStrength(APassword); });
    screens->addWidget(FLoginResetView, 0, 0);
    // Stretch 1 gives the screens all height beyond the fixed status bar.
    root->addWidget(screensHost, 1);

    FStatusBar = new QWidget(FBackground);
    FStatusBar->setObjectName(QStringLiteral("StatusBar"));
    FStatusBar->setFixedHeight(30);
    FStatusBar->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(FStatusBar);
    bar->setContentsMargins(4, 0, 4, 0);
    FStatusIconButton = new QToolButton(FStatusBar);
    FStatusIconButton->setObjectName(QStringLiteral("StatusIcon"));
    FStatusIconButton->setFixedWidth(20);
    FStatusIconButton->setIconSize(QSize(16, 16));
    FStatusIconButton->setAutoRaise(true);
    FStatusIconButton->setToolTip(QStringLiteral("Status"));
    FStatusIconButton->setAccessibleName(QStringLiteral("Status"));
    // Hidden until ApplyStatusIcon shows it according to FStatusIcon's state.
    FStatusIconButton->hide();
    // A click opens an info box only when the current icon state has a message to show.
    connect(FStatusIconButton, &QToolButton::clicked, this, Guarded([this](bool) {
                const QString message = FStatusIcon.ClickMessage();
                if (!message.isEmpty())
                    TMessageDialogs::Info(message);
            }));
    FStatusLabel = new QLabel(FStatusBar);
    FStatusLabel->setObjectName(QStringLiteral("lblStatus"));
    FStatusLabel->setWordWrap(false);
    // With the Ignored horizontal policy, a long message cannot widen the window; the label is
    // clipped instead. Status also turns line breaks into spaces, so the text stays on one line.
    FStatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FInstanceLabel = new QLabel(FStatusBar);
    FInstanceLabel->setObjectName(QStringLiteral("lblInstance"));
    FInstanceLabel->setFixedWidth(250);
    FInstanceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(FStatusIconButton);
    bar->addWidget(FStatusLabel, 1);
    bar->addWidget(FInstanceLabel);
    root->addWidget(FStatusBar);

    // A single-shot timer marks the throttling window that ApplyStatusText and FlushStatusText
    // share.
    FStatusTextTimer = new QTimer(this);
    FStatusTextTimer->setSingleShot(true);
    FStatusTextTimer->setInterval(StatusTextIntervalMs);
    connect(FStatusTextTimer, &QTimer::timeout, this, &TfrmTavolindMain::FlushStatusText);
}

// ---------------------------------------------------------------------------------------------------
// Status

void TfrmTavolindMain::Status(const QString& AMessage, TStatusType AStatusType, TStatusTargets ALogTo) {
    // Debug messages are dropped entirely: no icon update, no log entry, no status text, no
    // notification.
    if (AStatusType == TStatusType::stDebug)
        return;
    TBaseSystem& core = Core();
    // The icon state is recomputed on every message, from the message type and from whether the
    // sync and word threads are running.
    FStatusIcon.ApplyStatus(AStatusType, core.SyncThreadRunning(), core.WordThreadRunning());
    ApplyStatusIcon();
    if (ALogTo.Contains(TStatusTarget::sltLog))
        FSettingLog.Add(AMessage, AStatusType, core.Now());
    if (ALogTo.Contains(TStatusTarget::sltStatusbar)) {
        // The instance text is refreshed with each status-bar message, so it follows instance
        // switches without a separate signal.
        ApplyStatusText(ReplaceLineBreaks(AMessage, QStringLiteral(" ")));
        const QString instance =
            StatusBarInstanceText(core.ActiveInstance(), core.ActiveClient(), FOnlyOneInstanceAndClient);
        FInstanceLabel->setText(instance);
        FInstanceLabel->setAccessibleName(StatusBarAccessibleName(QStringLiteral("Instanz"), instance));
    }
    // Message boxes open only while logged in. Messages during login, lock or the password screens
    // reach the status bar and log only.
    if (ALogTo.Contains(TStatusTarget::sltMessageBox) && core.AppState() == TAppState::asLoggedIn) {
        if (AStatusType == TStatusType::stWarning)
            TMessageDialogs::Warn(AMessage);
        else if (AStatusType == TStatusType::stError)
            TMessageDialogs::Error(AMessage);
        else
            TMessageDialogs::Info(AMessage);
    }
    // Called for every non-debug message; Notify itself returns early when no notification flag is
    // set.
    Notify(AMessage, ALogTo);
}

void TfrmTavolindMain::Notify(const QString& AMessage, TStatusTargets ALogTo) {
    // Withdrawals run before presenting, so one call can replace an old notification with a new
    // one. Each kind uses one fixed id for both Present and Withdraw.
    try {
        if (ALogTo.Contains(TStatusTarget::sltCancelStatusNotification))
            FNotifications->Withdraw(QStringLiteral("StatusNotification"));
        if (ALogTo.Contains(TStatusTarget::sltCancelStaticNotification))
            FNotifications->Withdraw(QStringLiteral("StaticNotification"));
        const bool isStatic = ALogTo.Contains(TStatusTarget::sltStaticNotification);
        const bool isStatus = ALogTo.Contains(TStatusTarget::sltStatusNotification);
        if (!isStatic && !isStatus)
            return;
        if (!FNotifications->Available())
            return;
        // Permission counts as granted on the desktop.
        if (isStatic)
            FNotifications->Present(QStringLiteral("StaticNotification"), ProductName, AMessage);
        else if (FNotificationRule.TakeStatusNotification(QDateTime::currentMSecsSinceEpoch()))
            FNotifications->Present(QStringLiteral("StatusNotification"), ProductName, AMessage);
    } catch (...) {
        // A notification failure is logged as a warning and not rethrown, since Status is called
        // from core callbacks.
        FSettingLog.Add(CurrentExceptionMessage(), TStatusType::stWarning, Core().Now());
    }
}

// Leading edge with trailing flush. When the timer is idle the text is shown at once and the timer
// starts. Within the interval, texts are only stored, and the timeout shows the last one. Example:
// texts at 0, 10 and 30 ms. The first is shown at 0 ms. At 50 ms the 30-ms text is shown and the
// timer restarts. At 100 ms nothing is pending, so the timer stops.
void TfrmTavolindMain::ApplyStatusText(const QString& AText) {
    // At most one repaint per interval: a synchronisation may report thousands of lines a second.
    FPendingStatusText = AText;
    FStatusTextPending = true;
    if (!FStatusTextTimer->isActive()) {
        FlushStatusText();
        FStatusTextTimer->start();
    }
}

void TfrmTavolindMain::FlushStatusText() {
    if (!FStatusTextPending)
        return;
    FStatusTextPending = false;
    FStatusLabel->setText(FPendingStatusText);
    // Screen readers hear the message itself: the name carries the text and follows it.
    FStatusLabel->setAccessibleName(StatusBarAccessibleName(QStringLiteral("Status"), FPendingStatusText));
    // Restarting after each flush keeps a continuing burst limited to one update per interval.
    FStatusTextTimer->start();
}

// Returns the pending text while one waits, so callers see the latest message before it is
// painted.
QString TfrmTavolindMain::StatusText() const { return FStatusTextPending ? FPendingStatusText : FStatusLabel->text(); }

QString TfrmTavolindMain::InstanceText() const { return FInstanceLabel->text(); }

void TfrmTavolindMain::ApplyStatusIcon() {
    FStatusIconButton->setVisible(FStatusIcon.Visible());
    const int index = FStatusIcon.IconIndex();
    // The iconIndex property caches the icon being shown, so an unchanged index does not reload
    // the icon. A negative index keeps the current icon.
    if (index >= 0 && FStatusIconButton->property("iconIndex").toInt() != index) {
        FStatusIconButton->setIcon(TdmResources::Instance().Icon(index));
        FStatusIconButton->setProperty("iconIndex", index);
    }
    const QString hint = FStatusIcon.Hint();
    FStatusIconButton->setToolTip(hint);
    FStatusIconButton->setAccessibleName(hint);
}

void TfrmTavolindMain::ShowStatusIcon(TStatusIconKind AKind, bool AForced) {
    FStatusIcon.Show(AKind, AForced);
    ApplyStatusIcon();
}

void TfrmTavolindMain::HideStatusIcon(bool AForced) {
    FStatusIcon.Hide(AForced);
    ApplyStatusIcon();
}

// ---------------------------------------------------------------------------------------------------
// Refresh

void TfrmTavolindMain::OnRefresh(TRefreshType AType, const QString& AInstanceID) {
    // RoutedRefresh compares the reported instance with the active one and returns the refresh to
    // run, or nothing when the report does not apply.
    if (const auto routed = RoutedRefresh(AType, AInstanceID, Core().ActiveInstance().FID))
        Refresh(*routed);
}

QList<QWidget*> TfrmTavolindMain::FramesOfClass(const QString& AClassName) const {
    QList<QWidget*> frames;
    for (const QPointer<QWidget>& f : FRefreshList) {
        // Null pointers belong to frames destroyed since registration and are skipped. An empty
        // class name selects every frame. Otherwise the meta-object class name must match exactly.
        if (f && (AClassName.isEmpty() || AClassName == QLatin1String(f->metaObject()->className())))
            frames.append(f);
    }
    return frames;
}

void TfrmTavolindMain::AddListViewFrame(QWidget* AFrame) {
    TAVOLIND_ASSERT(dynamic_cast<IListFrameRefresh*>(AFrame),
                    QStringLiteral("AddListViewFrame: %1 ist kein Listen-Frame")
                        .arg(QLatin1String(AFrame->metaObject()->className())));
    // Destroyed frames are pruned on each registration, and a frame registered twice stays in the
    // list once.
    FRefreshList.removeAll(QPointer<QWidget>());
    if (!FRefreshList.contains(AFrame))
        FRefreshList.append(AFrame);
}

void TfrmTavolindMain::ResetListViewFrames(const QString& AClassName) {
    // The cast is not checked here; AddListViewFrame asserted the interface when the frame was
    // registered.
    for (QWidget* f : FramesOfClass(AClassName))
        dynamic_cast<IListFrameRefresh*>(f)->Reset();
}

void TfrmTavolindMain::RefreshListViewFrames(const QString& AClassName) {
    for (QWidget* f : FramesOfClass(AClassName)) {
        auto* frame = dynamic_cast<IListFrameRefresh*>(f);
        frame->Reset();
        frame->Load();
    }
}

// Clears state without loading anything. rtAll and rtInstanceList mark the instance list as stale,
// so the next DoSelectInstance reloads it. Other types reset the frame classes that
// FrameClassesOfRefresh lists for them.
void TfrmTavolindMain::RefreshResetOnly(TRefreshType ARefreshType) {
    switch (ARefreshType) {
    case TRefreshType::rtAll:
        ResetListViewFrames();
        FSelectInstanceListLoaded = false;
        break;
    case TRefreshType::rtInstanceList:
        FSelectInstanceListLoaded = false;
        break;
    default:
        for (const QString& cls : FrameClassesOfRefresh(ARefreshType))
            ResetListViewFrames(cls);
        break;
    }
}

// The reset part runs first for every type, then the loading part. For rtAll each frame is reset
// twice, once here and once in RefreshListViewFrames, before it loads. Only rtBackgroundImage
// forces the background to be reloaded.
void TfrmTavolindMain::Refresh(TRefreshType ARefreshType) {
    RefreshResetOnly(ARefreshType);
    switch (ARefreshType) {
    case TRefreshType::rtAll:
        RefreshListViewFrames();
        LoadInstancePopupList();
        LoadBackgroundImage(false);
        RefreshMainTabNames();
        break;
    case TRefreshType::rtInstanceList:
        LoadInstancePopupList();
        break;
    case TRefreshType::rtBackgroundImage:
        LoadBackgroundImage(true);
        break;
    case TRefreshType::rtNavItems:
        RefreshMainTabNames();
        break;
    default:
        for (const QString& cls : FrameClassesOfRefresh(ARefreshType))
            RefreshListViewFrames(cls);
        break;
    }
}

void TfrmTavolindMain::RefreshMainTabNames() {
    // Tab names belong to the active instance, so nothing happens without a main frame or an
    // active instance.
    if (!FMainView || Core().ActiveInstance().FID.isEmpty())
        return;
    QString unread, meetings, documents;
    Core().GetCustomTabNames(unread, meetings, documents);
    FMainView->SetCustomTabNames(unread, meetings, documents);
}

void TfrmTavolindMain::SwitchPDFAntiAliasing() {
    if (FMeetingView)
        FMeetingView->SwitchPDFAntiAliasing();
}

// ---------------------------------------------------------------------------------------------------
// Application state, first screen, login

void TfrmTavolindMain::OnAppStateChange() {
    // AppStateStep turns the core's state into at most one step. A lock shows the login screen
    // before the core locks, as actLockApp does.
    switch (AppStateStep(Core().AppState())) {
    case TAppStateStep::LockToLoginScreen:
        ShowLoginScreen();
        Core().LockApp();
        break;
    case TAppStateStep::Login:
        // Runs DoLogin through the action, with whatever password the login query frame currently
        // holds.
        Action(QStringLiteral("actLogin"))->Execute();
        break;
    case TAppStateStep::ShowLoginScreen:
        ShowLoginScreen();
        break;
    case TAppStateStep::WarnAccessDenied:
        TMessageDialogs::Warn(Texts::InstanzZugriffGesperrt);
        ShowStatusIcon(TStatusIconKind::sikWarning, true);
        break;
    case TAppStateStep::None:
        break;
    }
}

void TfrmTavolindMain::showEvent(QShowEvent* AEvent) {
    QMainWindow::showEvent(AEvent);
    // Only the first non-spontaneous show runs FirstScreen; shows caused by the window system,
    // such as restoring, are spontaneous.
    if (FFirstShowDone || AEvent->spontaneous())
        return;
    FFirstShowDone = true;
    FirstScreen();
}

void TfrmTavolindMain::FirstScreen() {
    // The window is fitted to the screen's available area when its frame, decoration included, is
    // wider or taller. Example: the initial 1024x748 on an area of 1366x700 is set to the whole
    // area.
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        if (frameGeometry().width() > area.width() || frameGeometry().height() > area.height())
            setGeometry(QRect(area.topLeft(), area.size()));
    }
    GuardedRun([this]() {
        // Without a meta database there is no app password yet, so the password screen opens in
        // create mode instead of the login screen.
        if (FirstLoginScreen(Core().MetaDatabaseExists()) == TFirstLoginScreen::Login)
            ShowLoginScreen();
        else
            ShowAppPasswordScreen(TLoginResetMode::CreatePassword);
        LoadBackgroundImage(false);
    });
    Q_EMIT FirstScreenShown();
}

void TfrmTavolindMain::ShowLoginScreen() {
    // The password screen is closed here only in the app states that LoginScreenEndsPasswordScreen
    // selects. In those states a pending wait cursor is also popped.
    if (LoginScreenEndsPasswordScreen(Core().AppState())) {
        FLoginResetView->hide();
        FLoginResetView->ResetInputs();
        HidePleaseWait();
    }
    // A dialog left open would stay above the login screen and show data, so it is rejected.
    if (auto* dialog = TfrmDialogBasic::ActiveDialog())
        dialog->reject();
    ClosePopups();
    FLoginQueryView->ResetInputs();
    TAction* touch = Action(QStringLiteral("actTouchID"));
    touch->setEnabled(false);
    touch->setVisible(false);
    // Hiding FLayoutScreens hides the main frame and the meeting view together.
    FLayoutScreens->hide();
    FLoginQueryView->show();
    FLoginQueryView->raise();
    FLoginQueryView->FocusPassword();
    HideStatusIcon(false);
}

void TfrmTavolindMain::ShowAppPasswordScreen(TLoginResetMode AMode) {
    // Sets the mode before showing, so the frame's fields match it. The login query frame is not
    // hidden; the password screen is raised above it in the shared cell.
    FLoginResetView->SetMode(AMode);
    // The desktop has no waiting overlay; only an on-screen keyboard goes away.
    HideVirtualKeyboard();
    FLoginResetView->show();
    FLoginResetView->raise();
    FLoginResetView->FocusFirstInput();
}

// Both frames' inputs are cleared, so no typed password remains in a hidden field.
void TfrmTavolindMain::HideLoginScreens() {
    FLoginQueryView->hide();
    FLoginResetView->hide();
    FLoginQueryView->ResetInputs();
    FLoginResetView->ResetInputs();
    FLayoutScreens->show();
}

void TfrmTavolindMain::DoLogin() {
    TBaseSystem& core = Core();
    // The state before the login is kept because LoginOpensMainFrame and AfterLogin compare it
    // with the state after.
    const TAppState before = core.AppState();
    Status(Texts::LoginBitteWarten, TStatusType::stInfo, TStatusTargets{TStatusTarget::sltStatusbar});
    ShowPleaseWait();
    // The destructor pops the wait cursor on every exit, including exceptions, keeping
    // ShowPleaseWait and HidePleaseWait balanced.
    struct TWaitEnd {
        TfrmTavolindMain* Self;
        ~TWaitEnd() { Self->HidePleaseWait(); }
    } waitEnd{this};
    try {
        // Login throws when it fails. The login screen then stays and only the catch blocks run.
        core.Login(FLoginQueryView->Password());
        HideLoginScreens();
        // The number of instances and clients is known only after the login; the select action
        // appears only when there is a choice.
        FOnlyOneInstanceAndClient = OnlyOneInstanceAndClient(core);
        Action(QStringLiteral("actSelectInstance"))->setVisible(!FOnlyOneInstanceAndClient);
        // Whether the main frame opens and loads fully depends only on the state before the login.
        if (LoginOpensMainFrame(before)) {
            ShowMainFrame();
            Refresh(TRefreshType::rtAll);
        }
        const TAfterLogin after = AfterLogin(before, core.AppState(), MeetingViewShown());
        if (after.AccessDenied) {
            ShowStaticDocument(QStringLiteral("SessionTimeout.pdf"), Texts::SynchronisierungszeitraumAbgelaufen);
            ShowStatusIcon(TStatusIconKind::sikWarning, true);
        } else {
            HideStatusIcon(true);
            UpdateActions(); // a synchronisation or indexing the login started shows at once
        }
        if (after.ShowContentAgain)
            FMeetingView->ShowContentAgain();
    } catch (const ELoginError& e) {
        Status(Texts::LoginPrefix + e.Message(), TStatusType::stError, StatusbarAndLog());
        TMessageDialogs::Error(e.Message());
        ShowStatusIcon(TStatusIconKind::sikError, true);
    } catch (...) {
        const QString message = CurrentExceptionMessage();
        Status(message, TStatusType::stError, StatusbarAndLog());
        TMessageDialogs::Error(message);
        ShowStatusIcon(TStatusIconKind::sikError, true);
    }
}

// Confirming the password screen follows its mode's plan (uLoginFlow): the existing password changed,
// or the new one checked and a key generated for it, after the reset's question with all data deleted.
void TfrmTavolindMain::DoChangeAppPassword() {
    TBaseSystem& core = Core();
    TLoginResetFrame* view = FLoginResetView;
    // The plan depends on the frame's mode and on whether a meta database exists.
    const TPasswordConfirmPlan plan = PasswordConfirmPlan(view->Mode(), core.MetaDatabaseExists());
    QString message;
    if (plan.ChangeExisting) {
        // The core fills message in both outcomes, and it is shown either way. On failure the
        // screen is shown again in change mode.
        const bool ok = core.ChangeAppPassword(view->OldPassword(), view->NewPassword(), view->NewPassword2(), message);
        TMessageDialogs::Info(message);
        if (ok) {
            view->hide();
            view->ResetInputs();
        } else {
            ShowAppPasswordScreen(TLoginResetMode::ChangePassword);
        }
        return;
    }
    // With AskFirst this runs as the ConfirmYesNo callback; otherwise it runs at once.
    const auto setNewPassword = [&]() {
        if (!core.CheckNewPassword(view->NewPassword(), view->NewPassword2(), message)) {
            // For some plans a rejected password gives a warning and focus returns to the new
            // password. For others it gives an error.
            if (plan.WarnIfRejected) {
                TMessageDialogs::Warn(message + QLatin1Char(' ') + Texts::KennwortNichtGeaendert);
                view->FocusNewPassword();
            } else {
                TMessageDialogs::Error(message);
            }
            return;
        }
        // Before the data is deleted, the search fields are cleared and an open file is closed
        // without saving, so nothing is written back.
        if (plan.DeleteData) {
            if (FMainView)
                FMainView->ClearSearchFields();
            if (FMeetingView)
                FMeetingView->CloseFileWithoutSaving();
        }
        if (plan.GenerateKey) {
            // Key generation is started here and not awaited. The frame shows its waiting state
            // for the random generator meanwhile.
            view->ShowWaitRandomGenerator();
            core.StartGeneratePassword(view->NewPassword(), plan.DeleteData);
        }
        if (plan.DeleteData)
            FSettingLog.Clear();
    };
    if (plan.AskFirst)
        TMessageDialogs::ConfirmYesNo(Texts::KennwortZuruecksetzenFrage, TDialogType::dtWarning, nullptr,
                                      setNewPassword);
    else
        setNewPassword();
}

// ---------------------------------------------------------------------------------------------------
// Screens and navigation

void TfrmTavolindMain::ShowMainFrame() {
    // A visible meeting view is hidden and sent back to its meta view first, so only the main
    // frame remains shown.
    if (MeetingViewShown()) {
        FMeetingView->Widget()->hide();
        FMeetingView->ReturnToMetaView();
    }
    // The main frame is created once, on first use. The host hands it the action lookup and frame
    // registration. IndexIncomplete is false while no instance is active.
    if (!FMainView) {
        TMainFrameHost host;
        host.FormActions = this;
        host.Action = [this](const QString& AName) { return Action(AName); };
        host.AddListViewFrame = [this](QWidget* AFrame) { AddListViewFrame(AFrame); };
        host.IndexIncomplete = [this]() {
            return !Core().ActiveInstance().FID.isEmpty() && !Core().GetInstanceIndexComplete(Core().ActiveInstance());
        };
        FMainView = new TMainFrame(FLayoutScreens, host);
        FLayoutScreens->layout()->addWidget(FMainView);
    }
    FMainView->show();
    FMainView->raise();
    Status(Texts::Startseite, TStatusType::stInfo, StatusbarAndLog());
}

IMainMeetingView* TfrmTavolindMain::MeetingView() {
    // Created lazily through a hook. It stays null when no hook is installed or the hook returns
    // null, so callers test the result.
    if (!FMeetingView && MainWindowHooks().CreateMeetingView) {
        Status(QStringLiteral("Sitzung..."), TStatusType::stInfo, StatusbarAndLog());
        FMeetingView = MainWindowHooks().CreateMeetingView(FLayoutScreens, this);
        if (FMeetingView) {
            FLayoutScreens->layout()->addWidget(FMeetingView->Widget());
            FMeetingView->Widget()->hide();
            // The meeting view's list frames join the refresh list, so core refreshes reach them
            // as well.
            for (QWidget* frame : FMeetingView->ListViewFrames())
                AddListViewFrame(frame);
        }
    }
    return FMeetingView;
}

bool TfrmTavolindMain::MeetingViewShown() const { return FMeetingView && FMeetingView->Widget()->isVisible(); }

void TfrmTavolindMain::ShowMeetingView() {
    if (!MeetingView())
        return;
    // The main frame is hidden so the meeting view is the only screen shown.
    if (FMainView)
        FMainView->hide();
    FMeetingView->Widget()->show();
    FMeetingView->Widget()->raise();
}

// The document is read from the program directory and shown under the Hilfe title, also when the
// file is another document. The status message is set even when no meeting view can be created.
void TfrmTavolindMain::ShowStaticDocument(const QString& AFileName, const QString& AStatusMessage) {
    if (MeetingView()) {
        ShowMeetingView();
        FMeetingView->ShowStaticDocument(Texts::Hilfe, Core().ProgramDir() + AFileName);
    }
    Status(AStatusMessage, TStatusType::stInfo, StatusbarAndLog());
}

bool TfrmTavolindMain::ShowObjectIfExists(const QString& AObjectID, TObjectType AObjectType, bool ARefreshBaseObjects,
                                          bool ARefreshDetails) {
    // The navigation pane is hidden before the meeting view is checked, so it is hidden even when
    // the call returns false.
    if (FMainView)
        FMainView->HideNavigationPane();
    if (!MeetingView())
        return false;
    ShowMeetingView();
    return FMeetingView->ShowObjectIfExists(AObjectID, AObjectType, ARefreshBaseObjects, ARefreshDetails);
}

bool TfrmTavolindMain::ShowSearchHit(const QString& AObjectID, TObjectType AObjectType, const QString& ASearchText,
                                     bool AAndSearch, int APage) {
    if (FMainView)
        FMainView->HideNavigationPane();
    if (!MeetingView())
        return false;
    ShowMeetingView();
    return FMeetingView->ShowSearchHit(AObjectID, AObjectType, ASearchText, AAndSearch, APage);
}

// Goes through the action, the same path as the back button and Alt+Left.
void TfrmTavolindMain::GoBack() { Action(QStringLiteral("actMainGoBack"))->Execute(); }

void TfrmTavolindMain::DoMainGoBack() {
    const bool mainShown = FMainView && FMainView->isVisible();
    // PickGoBack chooses the step from four flags: meeting view shown, main frame shown, start tab
    // active, and list delete mode.
    switch (PickGoBack({MeetingViewShown(), mainShown, mainShown && FMainView->TabStartActive(),
                        mainShown && FMainView->ListViewDeleteMode()})) {
    case TGoBackStep::MeetingView:
        // The meeting view first uses its own history. When that is exhausted, it returns to the
        // main frame and its active list is reloaded.
        if (!FMeetingView->GoBack()) {
            FMeetingView->ClearFileView();
            ShowMainFrame();
            ClosePopups();
            FMainView->RefreshMainActiveList();
        }
        break;
    case TGoBackStep::CloseWindow:
        // Closing is decided in closeEvent, which can still turn it into a cancel of the password
        // screen.
        close();
        break;
    case TGoBackStep::LeaveDeleteMode:
        FMainView->ResetListViewEditMode();
        break;
    case TGoBackStep::StartTab:
        FMainView->ShowStartTab();
        break;
    }
}

// Besides hiding the instance pop-up, this also leaves the main frame's list edit mode.
void TfrmTavolindMain::ClosePopups() {
    if (FSelectInstancePopup)
        FSelectInstancePopup->hide();
    if (FMainView)
        FMainView->ResetListViewEditMode();
    if (FMeetingView)
        FMeetingView->ClosePopups();
}

void TfrmTavolindMain::ShowPleaseWait() {
    // The wait cursor is pushed, so each call needs one matching HidePleaseWait.
    HideVirtualKeyboard();
    PushWaitCursor();
}

void TfrmTavolindMain::HidePleaseWait() { PopWaitCursor(); }

// ---------------------------------------------------------------------------------------------------
// Instance/client pop-up

void TfrmTavolindMain::DoSelectInstance() {
    // The pop-up is created on first use and its list is reloaded whenever a refresh has marked it
    // stale.
    if (!FSelectInstancePopup)
        FSelectInstancePopup = new TInstancePopup(this);
    if (!FSelectInstanceListLoaded)
        LoadInstancePopupList();
    QPoint pos = mapToGlobal(QPoint(0, 0));
    if (FMainView)
        pos = FMainView->BelowToolbar();
    // Horizontally the pop-up starts at the window's left edge. Vertically it opens below the main
    // frame's toolbar, or at the window's top when there is no main frame.
    FSelectInstancePopup->move(mapToGlobal(QPoint(0, 0)).x(), pos.y());
    FSelectInstancePopup->show();
}

void TfrmTavolindMain::LoadInstancePopupList() {
    TBaseSystem& core = Core();
    // Only logged-in or access-denied states have instances to list.
    if (core.AppState() != TAppState::asLoggedIn && core.AppState() != TAppState::asInstanceAccessDenied)
        return;
    FOnlyOneInstanceAndClient = OnlyOneInstanceAndClient(core);
    Action(QStringLiteral("actSelectInstance"))->setVisible(!FOnlyOneInstanceAndClient);
    // With only one instance and client, or before the pop-up exists, there is nothing to fill.
    // The flag stays false here, so DoSelectInstance loads the list once a pop-up exists.
    if (FOnlyOneInstanceAndClient || !FSelectInstancePopup) {
        FSelectInstanceListLoaded = !FOnlyOneInstanceAndClient && FSelectInstancePopup;
        return;
    }
    TInstancePopup* popup = FSelectInstancePopup;
    popup->Lines = LoadInstanceLines(core);
    popup->List->clear();
    for (int i = 0; i < popup->Lines.size(); ++i) {
        const TInstanceLine& line = popup->Lines.at(i);
        auto* item = new QListWidgetItem(line.Text, popup->List);
        item->setData(InstanceLineRole, i);
        if (line.Kind == TInstanceLine::ilHeader) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
        // Headers and other lines that cannot be selected stay enabled but cannot be selected, so
        // clicking them does nothing.
        item->setFlags(line.Selectable() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled);
        item->setSelected(line.Selected);
    }
    popup->List->scrollToTop();
    // Height is the sum of the row hints, clamped to 30..600, plus 2 for the 1-pixel margins.
    // Example: 5 rows of 20 give 102, and 40 rows of 20 give 602 with a scrollbar.
    int height = 0;
    for (int i = 0; i < popup->List->count(); ++i)
        height += popup->List->sizeHintForRow(i);
    popup->resize(300, qBound(30, height, 600) + 2);
    // Earlier connections from the list to this window are removed first, so repeated loads never
    // fire a click twice.
    disconnect(popup->List, nullptr, this, nullptr);
    connect(popup->List, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* AItem) { ClickInstancePopupLine(AItem->data(InstanceLineRole).toInt()); });
    FSelectInstanceListLoaded = true;
}

QWidget* TfrmTavolindMain::InstancePopup() const { return FSelectInstancePopup; }

// Returns the lines as text, with "* " before selected lines; empty before the pop-up exists.
QStringList TfrmTavolindMain::InstancePopupLines() const {
    QStringList lines;
    if (FSelectInstancePopup) {
        for (const TInstanceLine& l : FSelectInstancePopup->Lines)
            lines.append((l.Selected ? QStringLiteral("* ") : QString()) + l.Text);
    }
    return lines;
}

void TfrmTavolindMain::ClickInstancePopupLine(int AIndex) {
    // Out-of-range indexes and non-selectable lines are ignored.
    if (!FSelectInstancePopup || AIndex < 0 || AIndex >= FSelectInstancePopup->Lines.size())
        return;
    // The line is copied because a refresh may replace Lines before the task runs.
    const TInstanceLine line = FSelectInstancePopup->Lines.at(AIndex);
    if (!line.Selectable())
        return;
    FSelectInstancePopup->hide();
    // The task may run after the window is gone; the guarded pointer lets it return instead of
    // using a freed window.
    QPointer<TfrmTavolindMain> self(this);
    RunSyncTask([self, line]() {
        if (!self)
            return;
        GuardedRun([&]() {
            self->ShowPleaseWait();
            // The cursor is popped even when activation throws, because the destructor runs on
            // unwind.
            struct TEnd {
                TfrmTavolindMain* S;
                ~TEnd() { S->HidePleaseWait(); }
            } end{self};
            ActivateInstanceLine(self->Core(), line);
            self->Refresh(TRefreshType::rtAll);
        });
    });
}

// ---------------------------------------------------------------------------------------------------
// Synchronisation

void TfrmTavolindMain::DoSynchronizeStartStop() {
    TBaseSystem& core = Core();
    // Starting shows the sync icon forced. Stopping does not wait for the threads, and then
    // reloads everything. UpdateActions afterwards brings the action caption up to date.
    if (!core.SyncThreadRunning()) {
        core.SynchronizeAllInstances();
        ShowStatusIcon(TStatusIconKind::sikSynchronising, true);
    } else {
        core.StopThreads(false);
        Refresh(TRefreshType::rtAll);
    }
    UpdateActions();
}

// Called from UpdateActions; icons set here are not forced. Synchronising takes precedence over
// indexing, and with neither thread running the icon is hidden.
void TfrmTavolindMain::UpdateSynchronizeAction(TAction* AAction) {
    TBaseSystem& core = Core();
    if (core.SyncThreadRunning()) {
        AAction->setText(Texts::SynchronisierungAbbrechen);
        ShowStatusIcon(TStatusIconKind::sikSynchronising, false);
    } else {
        AAction->setText(Texts::SynchronisierungStarten);
        if (core.WordThreadRunning())
            ShowStatusIcon(TStatusIconKind::sikIndexing, false);
        else
            HideStatusIcon(false);
    }
}

void TfrmTavolindMain::UpdateActions() { TAction::UpdateAll(this); }

// ---------------------------------------------------------------------------------------------------
// Background picture, imprint, closing, window events

const QImage& TfrmTavolindMain::BackgroundImage() const { return FBackground->Picture(); }

void TfrmTavolindMain::LoadBackgroundImage(bool AForced) {
    TBaseSystem& core = Core();
    // The logo is wanted only when logged in and the setting is on. Without a login the path stays
    // empty.
    const bool wantLogo = core.AppState() == TAppState::asLoggedIn && core.Settings().ShowSynchronizedBackground;
    // Without a login there is no instance folder to look into.
    const QString logo = wantLogo ? core.GetActiveInstanceDir() + QStringLiteral("Logo.png") : QString();
    // The state passed to PickBackground also records whether the logo is shown now and whether no
    // picture exists yet.
    TBackgroundState state{wantLogo, wantLogo && QFileInfo::exists(logo), AForced, FBackgroundIsLogo,
                           FBackground->Picture().isNull()};
    TBackgroundPick pick = PickBackground(state);
    QImage image;
    if (pick == TBackgroundPick::Logo) {
        if (image.load(logo)) {
            FBackground->SetPicture(image);
            FBackgroundIsLogo = true;
            return;
        }
        // When the logo cannot be read, the choice is made again as if no logo existed.
        state.LogoExists = false; // unreadable: as if there were none
        pick = PickBackground(state);
    }
    // When the default picture fails to load, the current picture and FBackgroundIsLogo stay
    // unchanged.
    if (pick == TBackgroundPick::Default && image.load(core.ProgramDir() + QStringLiteral("Background.png"))) {
        FBackground->SetPicture(image);
        FBackgroundIsLogo = false;
    }
}

void TfrmTavolindMain::ShowImprintOrPrivacy(bool APrivacy) {
    const QString title = APrivacy ? Texts::Datenschutz : Texts::Impressum;
    // The HTML comes from the core. The dialog receives it through a callback that runs within
    // Show.
    const QString html = APrivacy ? Core().GetPrivacyPolicy() : Core().GetImpressum();
    TfrmDialogBasic::Show<TfrmDialogWebBrowser>(
        this, title, [&](TfrmDialogWebBrowser* ADialog) { ADialog->ShowHtml(html); }, this);
}

void TfrmTavolindMain::CloseApp() {
    // The flag is set before the close is queued, so closeEvent accepts instead of cancelling the
    // password screen.
    FAppCanBeClosed = true;
    // Queued: a close request may be running (the cancel button answers it).
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TfrmTavolindMain::closeEvent(QCloseEvent* AEvent) {
    // While the password screen is visible, a close becomes that screen's cancel, unless CloseApp
    // or Terminate allowed it.
    if (!FAppCanBeClosed && FLoginResetView->isVisible()) {
        AEvent->ignore();
        GuardedRun([this]() { FLoginResetView->CancelExecute(); });
        return;
    }
    // A second close is accepted without repeating the shutdown.
    if (FFormClosed) {
        AEvent->accept();
        return;
    }
    FFormClosed = true;
    // Shutdown order: the note is saved and the file view cleared while the data is open. Then the
    // threads are stopped, waiting for them, and both notifications are withdrawn before the
    // logout.
    GuardedRun([this]() {
        if (FMeetingView) {
            FMeetingView->SaveNote();
            FMeetingView->ClearFileView();
            FMeetingView->ClosePopups();
        }
        Core().StopThreads(true);
        FNotifications->Withdraw(QStringLiteral("StatusNotification"));
        FNotifications->Withdraw(QStringLiteral("StaticNotification"));
        Core().Logout();
    });
    AEvent->accept();
}

void TfrmTavolindMain::Terminate(const QString& AReason) {
    // After the window has closed, a further request is ignored.
    if (FFormClosed)
        return;
    FSettingLog.Add(QStringLiteral("Programmende angefordert: ") + AReason, TStatusType::stInfo, Core().Now());
    // Dialogs and message boxes run event loops of their own: they end first, without their changes.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible() && w->isModal()) {
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
        }
    }
    FAppCanBeClosed = true;
    close();
    // Also when another window is still open: the program ends here.
    QCoreApplication::quit();
}

void TfrmTavolindMain::changeEvent(QEvent* AEvent) {
    QMainWindow::changeEvent(AEvent);
    if (AEvent->type() != QEvent::WindowStateChange)
        return;
    const auto* e = static_cast<QWindowStateChangeEvent*>(AEvent);
    // Only a change into or out of the minimized state acts. Other window-state changes are
    // ignored.
    const bool wasMinimized = e->oldState() & Qt::WindowMinimized;
    if (isMinimized() && !wasMinimized)
        GuardedRun([this]() { AppMinimized(); });
    else if (!isMinimized() && wasMinimized)
        GuardedRun([this]() { AppRestoredFromMinimize(); });
}

void TfrmTavolindMain::resizeEvent(QResizeEvent* AEvent) {
    QMainWindow::resizeEvent(AEvent);
    // The background scales with the window size, so every resize repaints it.
    FBackground->update();
}

void TfrmTavolindMain::AppMinimized() {
    FAppMinimized = true;
    // Minimizing resets the lock timeout. Restoring checks it, so the app can lock after a long
    // absence.
    Core().ResetLockAppTimeout();
}

void TfrmTavolindMain::AppRestoredFromMinimize() {
    FAppMinimized = false;
    // A picture that failed to load before is tried again on restore.
    if (FBackground->Picture().isNull())
        LoadBackgroundImage(false);
    Core().CheckLockAppTimeout();
}

// A session lock and unlock work like minimize and restore for the lock timeout.
void TfrmTavolindMain::SessionLocked() { Core().ResetLockAppTimeout(); }

void TfrmTavolindMain::SessionUnlocked() { Core().CheckLockAppTimeout(); }

void TfrmTavolindMain::WatchSessionSignals() {
    // The watcher is a child of the window, so it lives exactly as long as the window.
    auto* watcher = new TSessionWatcher(this);
    connect(watcher, &TSessionWatcher::Locked, this, Guarded([this]() { SessionLocked(); }));
    connect(watcher, &TSessionWatcher::Unlocked, this, Guarded([this]() { SessionUnlocked(); }));
}
