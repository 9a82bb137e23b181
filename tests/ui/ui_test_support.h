#pragma once
// Fixtures for the desktop program's view tests: a prepared base folder, a main window on it with
// answered message boxes and a recording notification service, waiting with the event loop running,
// and screenshots as PNG files next to the test's output.

#include "fTavolindMain.h"
#include "uMessageDialogs.h"
#include "uProcessUntil.h"
#include "uStatusNotifier.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QWidget;
class TListViewFrame;
class TMeetingListViewFrame;

namespace UiTest {

inline const QString Password = QStringLiteral("Sommer-Regen-2024!");

// The folder of the shipped files in the build ("Hilfe.pdf", "Background.png" ...), with '/'.
QString ProgramDir();
using ::ProcessUntil;
// Creates the encryption header and meta database (app password APassword) in ABaseDir, adds
// AInstances instances (names "Instanz 1" ...) and, when AClients > 0, that many clients to the first one.
// Runs without a main window (a core of its own).
void PrepareBaseDir(const QString& ABaseDir, const QString& APassword = Password, int AInstances = 1, int AClients = 1);
// The rule of the accessible names: a name never replaces a visible value. Every showing label, button
// and list line below ARoot whose accessible name does not contain its visible text is listed (a page
// count "n/m" may be named "Seite n von m"; a caption of signs alone, "...", is no value), and every
// showing button without a name; empty when all carry their values.
QStringList AccessibleNameFaults(QWidget* ARoot);
// Whether AName carries the visible AText in the sense above.
bool AccessibleNameCarries(const QString& AName, const QString& AText);
// The main frame's meeting list shown and loaded; null when it does not come.
TMeetingListViewFrame* ShowMeetingList(TfrmTavolindMain& AWindow);
// The lines of a list frame as texts, group headers as "# <title>".
QStringList LineTexts(const TListViewFrame& AFrame);
// Writes AWidget as <output dir>/<AName>.png and returns the path.
QString SaveScreenshot(QWidget* AWidget, const QString& AName);

// Records presented and withdrawn notifications.
class TFakeNotificationCenter : public INotificationCenter {
public:
    bool Available() override { return true; }
    void Present(const QString& AName, const QString& ATitle, const QString& ABody) override;
    void Withdraw(const QString& AName) override;
    QStringList Events; // "present:<name>:<body>", "withdraw:<name>"
};

// A main window on a fresh (or prepared) base folder.
class TMainWindowFixture {
public:
    // APrepared: the base folder has an app password (Password) and one instance. AHandleTermination:
    // the window answers SIGTERM, SIGINT and SIGHUP of this process (as the program does).
    explicit TMainWindowFixture(bool APrepared, int AInstances = 1, int AClients = 1,
                                std::function<void(TBaseSystem&)> APrepareCore = {}, bool AHandleTermination = false);
    ~TMainWindowFixture();
    TfrmTavolindMain& Window() { return *FWindow; }
    TQueuedMessagePresenter& Messages() { return *FMessages; }
    TFakeNotificationCenter& Notifications() { return *FNotifications; }
    QString BaseDir() const { return FDir.filePath(QStringLiteral("base")); }
    // Shows the window and waits for its first screen.
    void Show();
    // Types the password into the login screen and runs "Anmelden"; waits until logged in or refused.
    void Login(const QString& APassword = Password);

private:
    QTemporaryDir FDir;
    TScopedQueuedMessages FMessages;
    std::shared_ptr<TFakeNotificationCenter> FNotifications;
    std::unique_ptr<TfrmTavolindMain> FWindow;
};

} // namespace UiTest
