/*
 * Sets up and drives the main window in view tests. PrepareBaseDir fills a base folder through a
 * core of its own and logs that core out again. TMainWindowFixture builds the window on a
 * temporary folder with a recording notification center, and Show, Login and ShowMeetingList then
 * wait on the running event loop through ProcessUntil. AccessibleNameFaults walks the labels,
 * buttons and item-view rows below a root widget and tests each accessible name against its
 * visible text with AccessibleNameCarries.
 */
#include "ui_test_support.h"

#include "eLoginQuery.h"
#include "eListViewBase.h"
#include "eListViewMeeting.h"
#include "eMainFrame.h"
#include "uBaseSystem.h"
#include "uLoggedInCore.h"
#include "uTestChild.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace UiTest {

// TAVOLIND_BINARY_DIR is a string literal given by the build, so the path is joined at compile
// time and always ends with '/'.
QString ProgramDir() { return QStringLiteral(TAVOLIND_BINARY_DIR "/app/"); }

// Returns null when the window has no main view yet, when no meeting list frame is found after
// switching pages, or when ProcessUntil does not see the list report Loaded.
TMeetingListViewFrame* ShowMeetingList(TfrmTavolindMain& AWindow) {
    TMainFrame* main = AWindow.MainView();
    if (!main)
        return nullptr;
    main->ChooseNavigationItem(int(TMainPageTag::mpMeetings));
    auto* list = AWindow.findChild<TMeetingListViewFrame*>();
    return list && ProcessUntil([list] { return list->Loaded(); }) ? list : nullptr;
}

QStringList LineTexts(const TListViewFrame& AFrame) {
    QStringList l;
    for (int r = 0; r < AFrame.Model().Count(); ++r) {
        const TListViewLine& line = AFrame.Model().Line(r);
        // Group headers are the non-data lines and get a "# " prefix, so a header "Heute" is
        // listed as "# Heute".
        l.append(line.IsData() ? line.Text : QStringLiteral("# ") + line.Text);
    }
    return l;
}

void PrepareBaseDir(const QString& ABaseDir, const QString& APassword, int AInstances, int AClients) {
    // std::max keeps at least one instance and turns a negative client count into 0, so
    // PrepareBaseDir(dir, pw, 0, -3) makes one instance with no clients.
    TLoggedInCore core(TLoggedInCoreOptions()
                           .Password(APassword)
                           .BaseDir(ABaseDir)
                           .Instances(std::max(AInstances, 1))
                           .Clients(std::max(AClients, 0)));
    // The core logs out before it goes out of scope, so it is no longer logged in when the window
    // opens the folder.
    core.Core().Logout();
}

bool AccessibleNameCarries(const QString& AName, const QString& AText) {
    const QString text = AText.simplified();
    // A caption of signs alone ("...", "+") shows no value; a hint may name the button instead.
    const bool value = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    // A caption with no letter or digit passes with any name, and so does a name that contains the
    // simplified caption anywhere.
    if (!value || AName.simplified().contains(text))
        return true;
    // The pattern is anchored at both ends, so "3 / 12" matches with captures 3 and 12 and needs
    // "Seite 3 von 12" in the name, while "3/12 Seiten" does not match and fails.
    static const QRegularExpression pageCount(QStringLiteral("^(\\d+)\\s*/\\s*(\\d+)$"));
    const QRegularExpressionMatch m = pageCount.match(text);
    return m.hasMatch() && AName.contains(QStringLiteral("Seite %1 von %2").arg(m.captured(1), m.captured(2)));
}

QStringList AccessibleNameFaults(QWidget* ARoot) {
    QStringList faults;
    // Hidden widgets are skipped. A widget without an accessible interface gets an empty name,
    // which fails for any text with a letter or digit.
    auto check = [&](QWidget* AWidget, const QString& AText) {
        if (!AWidget->isVisible())
            return;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(AWidget);
        const QString name = iface ? iface->text(QAccessible::Name) : QString();
        if (!AccessibleNameCarries(name, AText))
            faults.append(
                QStringLiteral("%1 %2: name \"%3\", text \"%4\"")
                    .arg(QLatin1String(AWidget->metaObject()->className()), AWidget->objectName(), name, AText));
    };
    for (QLabel* label : ARoot->findChildren<QLabel*>()) {
        // Rich-text labels are compared by their plain text, so "<b>Rat</b>" is checked as "Rat".
        const QString text = label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text())
                                 ? label->text()
                                 : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        check(label, text);
    }
    for (QAbstractButton* button : ARoot->findChildren<QAbstractButton*>()) {
        // Drops each '&' that is not followed by another, which removes mnemonic markers:
        // "&Speichern" becomes "Speichern" and "A && B" becomes "A & B".
        check(button, QString(button->text()).remove(QRegularExpression(QStringLiteral("&(?!&)"))));
        // A button that shows no text is known by its name alone.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
        // This second test catches visible buttons with an empty caption, which pass the check
        // above with any name.
        if (button->isVisible() && (!iface || iface->text(QAccessible::Name).trimmed().isEmpty()))
            faults.append(QStringLiteral("%1 %2: no name")
                              .arg(QLatin1String(button->metaObject()->className()), button->objectName()));
    }
    for (QAbstractItemView* view : ARoot->findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || !view->model())
            continue;
        const QAbstractItemModel* model = view->model();
        // Only column 0 of the rows directly below the root index is checked. A row without
        // AccessibleTextRole is named by its display text and so always passes.
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            const QString text = index.data(Qt::DisplayRole).toString();
            const QVariant accessible = index.data(Qt::AccessibleTextRole);
            const QString name = accessible.isValid() ? accessible.toString() : text;
            if (!AccessibleNameCarries(name, text))
                faults.append(QStringLiteral("%1 %2 line %3: name \"%4\", text \"%5\"")
                                  .arg(QLatin1String(view->metaObject()->className()), view->objectName())
                                  .arg(row)
                                  .arg(name, text));
        }
    }
    return faults;
}

QString SaveScreenshot(QWidget* AWidget, const QString& AName) {
    const QString dir = QStringLiteral(TAVOLIND_BINARY_DIR "/tests/ui/screenshots");
    QDir().mkpath(dir);
    QString path = dir + QLatin1Char('/') + AName + QStringLiteral(".png");
    // Let throttled texts (the status bar) and pending layouts settle first.
    QTest::qWait(120);
    // grab() renders the widget into a pixmap, and the PNG format comes from the ".png" suffix of
    // the path.
    AWidget->grab().save(path);
    return path;
}

// The title is not recorded, so tests see only the name and the body, e.g.
// "present:Sitzung:Beginnt gleich".
void TFakeNotificationCenter::Present(const QString& AName, const QString&, const QString& ABody) {
    Events.append(QStringLiteral("present:%1:%2").arg(AName, ABody));
}

void TFakeNotificationCenter::Withdraw(const QString& AName) { Events.append(QStringLiteral("withdraw:") + AName); }

TMainWindowFixture::TMainWindowFixture(bool APrepared, int AInstances, int AClients,
                                       std::function<void(TBaseSystem&)> APrepareCore, bool AHandleTermination)
    : FNotifications(std::make_shared<TFakeNotificationCenter>()) {
    // Throws before any window exists when the temporary folder cannot be created.
    if (!FDir.isValid())
        throw Exception(QStringLiteral("no temporary folder"));
    // Without APrepared the window starts on an empty base folder with no password and no
    // instances.
    if (APrepared)
        PrepareBaseDir(BaseDir(), Password, AInstances, AClients);
    TMainWindowOptions options;
    options.BaseDir = BaseDir();
    options.ProgramDir = ProgramDir();
    options.Notifications = FNotifications;
    options.WatchSessionLock = false;
    options.PrepareCore = std::move(APrepareCore);
    options.HandleTermination = AHandleTermination;
    FWindow = std::make_unique<TfrmTavolindMain>(options);
}

// The window is destroyed in the destructor body, before the other members, so the temporary
// folder and the notification center still exist while it shuts down.
TMainWindowFixture::~TMainWindowFixture() { FWindow.reset(); }

void TMainWindowFixture::Show() {
    bool shown = false;
    // The connection is made before show() so that a FirstScreenShown emitted during show() is not
    // missed.
    QObject::connect(FWindow.get(), &TfrmTavolindMain::FirstScreenShown, [&shown]() { shown = true; });
    FWindow->show();
    ProcessUntil([&] { return shown; });
}

void TMainWindowFixture::Login(const QString& APassword) {
    // Only sets the password and clicks the "btnLogin" button. Nothing here waits: the outcome
    // comes from what the click starts.
    FWindow->LoginQueryView()->SetPassword(APassword);
    Child<QPushButton>(*FWindow->LoginQueryView(), "btnLogin")->click();
}

} // namespace UiTest
