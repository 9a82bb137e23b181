#pragma once
// TfrmTavolindMain: the program's only top-level window. It creates and owns the application core,
// receives its status messages, refresh requests and state changes, switches between the login screens,
// the main frame and the meeting view, and carries every application-level action. Frames and dialogs
// reach it through IAppFormActions; list frames register with AddListViewFrame.
// Thread: user-interface thread only.

#include "eLoginReset.h"
#include "uConsts.h"
#include "uMainPages.h"
#include "uMainStatus.h"
#include "uStatusLog.h"

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QTimer;
class QToolButton;
class TAction;
class TBaseSystem;
class TControlMover;
class TLoginQueryFrame;
class TMainFrame;
class INotificationCenter;
class TInstancePopup;
class TBackgroundWidget;

struct TMainWindowOptions {
    QString BaseDir;    // base folder (databases in BaseDir/data/); empty: the platform's folder
    QString ProgramDir; // shipped files; empty: the program's folder
    // Notification service; nullptr: the desktop's (D-Bus).
    std::shared_ptr<INotificationCenter> Notifications;
    // Session lock/unlock signals of the desktop (screensaver, login1) on the D-Bus.
    bool WatchSessionLock = true;
    // SIGTERM, SIGINT, SIGHUP and the session manager's end of session close the window as the user
    // would (the program; process-wide, so off by default).
    bool HandleTermination = false;
    // Called with the core right after its creation, before anything is shown (tests: thread factories, clock).
    std::function<void(TBaseSystem&)> PrepareCore;
};

class TfrmTavolindMain : public QMainWindow, public IAppFormActions, public ISearchHitActions {
    Q_OBJECT
public:
    explicit TfrmTavolindMain(TMainWindowOptions AOptions = {});
    ~TfrmTavolindMain() override;

    static const QString ProductName;

    // ---- IAppFormActions ----
    void GoBack() override;
    void HidePleaseWait() override;
    void Refresh(TRefreshType ARefreshType) override;
    void RefreshResetOnly(TRefreshType ARefreshType) override;
    void ShowPleaseWait() override;
    bool ShowObjectIfExists(const QString& AObjectID, TObjectType AObjectType, bool ARefreshBaseObjects,
                            bool ARefreshDetails) override;
    bool ShowSearchHit(const QString& AObjectID, TObjectType AObjectType, const QString& ASearchText, bool AAndSearch,
                       int APage) override;
    void Status(const QString& AMessage, TStatusType AStatusType, TStatusTargets ALogTo) override;

    // ---- list frames ----
    void AddListViewFrame(QWidget* AFrame);
    // Reloads (ResetListViewFrames: marks stale) the registered frames of exactly that class, or all.
    void RefreshListViewFrames(const QString& AClassName = QString());
    void ResetListViewFrames(const QString& AClassName = QString());
    void RefreshMainTabNames();
    void SwitchPDFAntiAliasing();

    // ---- window events ----
    void AppMinimized();
    void AppRestoredFromMinimize();
    void SessionLocked();
    void SessionUnlocked();
    // A request from outside to end the program (signal, end of the desktop session): open dialogs are
    // cancelled, then the window closes through the normal close path and the event loop ends.
    void Terminate(const QString& AReason);

    // ---- log ----
    TStatusLog& StatusLog() { return FSettingLog; }
    void SaveLogToFile(const QString& AFileName) const { FSettingLog.SaveToFile(AFileName); }

    // ---- screens (public for the views and the tests) ----
    void ShowLoginScreen();
    void ShowAppPasswordScreen(TLoginResetMode AMode);
    void ShowMainFrame();
    void ShowStaticDocument(const QString& AFileName, const QString& AStatusMessage);
    void ShowImprintOrPrivacy(bool APrivacy);
    void LoadBackgroundImage(bool AForced);
    void ShowStatusIcon(TStatusIconKind AKind, bool AForced);
    void HideStatusIcon(bool AForced);

    TBaseSystem& Core() const;
    TAction* Action(const QString& AName) const;
    TLoginQueryFrame* LoginQueryView() const { return FLoginQueryView; }
    TLoginResetFrame* LoginResetView() const { return FLoginResetView; }
    TMainFrame* MainView() const { return FMainView; }
    const TStatusIconState& StatusIcon() const { return FStatusIcon; }
    QString StatusText() const;
    QString InstanceText() const;
    QToolButton* StatusIconButton() const { return FStatusIconButton; }
    bool BackgroundShowsInstanceLogo() const { return FBackgroundIsLogo; }
    const QImage& BackgroundImage() const;
    QWidget* InstancePopup() const;
    bool OnlyOneInstanceAndClientCached() const { return FOnlyOneInstanceAndClient; }
    // Lines of the instance pop-up as shown (tests).
    QStringList InstancePopupLines() const;
    void ClickInstancePopupLine(int AIndex);

    // Runs the update handlers of all actions (captions, visibility, icon of the synchronisation).
    void UpdateActions();

Q_SIGNALS:
    // The first screen has been shown (login or app-password screen).
    void FirstScreenShown();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void CreateActions();
    TAction* NewAction(const char* AName, const QString& ACaption, std::function<void()> AExecute);
    void BuildLayout();
    void FirstScreen();
    void OnAppStateChange();
    void OnRefresh(TRefreshType AType, const QString& AInstanceID);
    void ApplyStatusIcon();
    void ApplyStatusText(const QString& AText);
    void FlushStatusText();
    void Notify(const QString& AMessage, TStatusTargets ALogTo);
    void DoLogin();
    void DoChangeAppPassword();
    void HideLoginScreens();
    void DoMainGoBack();
    bool EscapeGoesBack() const;
    void DoSelectInstance();
    void LoadInstancePopupList();
    void DoSynchronizeStartStop();
    void UpdateSynchronizeAction(TAction* AAction);
    void ClosePopups();
    void ShowMeetingView();
    IMainMeetingView* MeetingView();
    bool MeetingViewShown() const;
    void CloseApp();
    void WatchSessionSignals();
    QList<QWidget*> FramesOfClass(const QString& AClassName) const;

    TMainWindowOptions FOptions;
    bool FAppCanBeClosed = false;
    bool FFormClosed = false;
    bool FFirstShowDone = false;
    TControlMover* FControlMover = nullptr;
    TLoginQueryFrame* FLoginQueryView = nullptr;
    TLoginResetFrame* FLoginResetView = nullptr;
    TMainFrame* FMainView = nullptr;
    IMainMeetingView* FMeetingView = nullptr;
    TInstancePopup* FSelectInstancePopup = nullptr;
    bool FSelectInstanceListLoaded = false;
    bool FOnlyOneInstanceAndClient = true;
    TStatusLog FSettingLog;
    TStatusIconState FStatusIcon;
    TNotificationRule FNotificationRule;
    QList<QPointer<QWidget>> FRefreshList; // registered list frames, not owned
    bool FAppMinimized = false;
    std::shared_ptr<INotificationCenter> FNotifications;

    TBackgroundWidget* FBackground = nullptr;
    QWidget* FLayoutScreens = nullptr;
    QWidget* FStatusBar = nullptr;
    QToolButton* FStatusIconButton = nullptr;
    QLabel* FStatusLabel = nullptr;
    QLabel* FInstanceLabel = nullptr;
    QTimer* FStatusTextTimer = nullptr;
    QString FPendingStatusText;
    bool FStatusTextPending = false;
    bool FBackgroundIsLogo = false;
};
