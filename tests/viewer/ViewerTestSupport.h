#pragma once
// Shared pieces of the view control's tests: a window with the control, a scripted dialog presenter,
// synthetic mouse and touch input, and screenshots.

#include "uTestPdf.h"
#include "uPdfViewCtrl.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QTest>
#include <deque>

// Answers the control's dialogs from a script and records what was asked.
class TScriptedDialogs : public IPdfViewDialogs {
public:
    QStringList Answers;                        // next answers of the note dialog ("" = cancelled)
    QStringList NoteQuestions;                  // texts the note dialog opened with
    QStringList Confirmations;                  // questions asked
    std::deque<std::function<void(bool)>> Open; // confirmations not answered yet
    QStringList Errors;

    QString QueryNoteText(QWidget*, const QString& aText) override {
        NoteQuestions << aText;
        return Answers.isEmpty() ? QString() : Answers.takeFirst();
    }
    void ConfirmAsync(QWidget*, const QString& aMessage, std::function<void(bool)> aOnClosed) override {
        Confirmations << aMessage;
        Open.push_back(std::move(aOnClosed));
    }
    void ShowError(QWidget*, const QString& aMessage) override { Errors << aMessage; }
    void Answer(bool aOk) {
        QVERIFY(!Open.empty());
        auto onClosed = std::move(Open.front());
        Open.pop_front();
        onClosed(aOk);
    }
};

// A window of aBoxSize for the scroll box, with a list of notes beside it.
struct TViewerWindow {
    explicit TViewerWindow(const QSize& aBoxSize = QSize(800, 600), bool aWithList = true) {
        auto* layout = new QHBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        Host = new QWidget;
        Host->setFixedSize(aBoxSize);
        layout->addWidget(Host);
        if (aWithList) {
            List = new QListWidget;
            List->setFixedWidth(200);
            layout->addWidget(List);
        }
        Ctrl = new TPdfViewCtrl(&Window, nullptr, List, Host);
        Dialogs = std::make_shared<TScriptedDialogs>();
        Ctrl->SetDialogs(Dialogs);
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
    }

    void Load(const QList<TTestPage>& aPages) { Ctrl->LoadFromBytes(MakeTestPdf(aPages)); }

    TPdfView* View() const { return Ctrl->PdfView(); }
    QScrollArea* Box() const { return Ctrl->ScrollView(); }
    int ScrollY() const { return Box()->verticalScrollBar()->value(); }

    // Waits until the visible part of the page is rendered and painted.
    bool WaitRendered(int aTimeoutMs = 10000) {
        return QTest::qWaitFor([&] { return View()->VisibleTilesReady(); }, aTimeoutMs);
    }

    QWidget Window;
    QWidget* Host = nullptr;
    QListWidget* List = nullptr;
    TPdfViewCtrl* Ctrl = nullptr;
    std::shared_ptr<TScriptedDialogs> Dialogs;
};

// Mouse or touch input on the page view at view coordinates.
inline void SendMouse(QWidget* aView, QEvent::Type aType, QPoint aPos, Qt::MouseButton aButton,
                      Qt::MouseButtons aButtons,
                      const QPointingDevice* aDevice = QPointingDevice::primaryPointingDevice()) {
    QMouseEvent event(aType, QPointF(aPos), QPointF(aView->mapToGlobal(aPos)), aButton, aButtons, Qt::NoModifier,
                      aDevice);
    QApplication::sendEvent(aView, &event);
}

inline void Click(QWidget* aView, QPoint aPos, Qt::MouseButton aButton = Qt::LeftButton,
                  const QPointingDevice* aDevice = QPointingDevice::primaryPointingDevice()) {
    SendMouse(aView, QEvent::MouseButtonPress, aPos, aButton, aButton, aDevice);
    SendMouse(aView, QEvent::MouseButtonRelease, aPos, aButton, Qt::NoButton, aDevice);
}

inline void Drag(QWidget* aView, QPoint aFrom, QPoint aTo) {
    SendMouse(aView, QEvent::MouseButtonPress, aFrom, Qt::LeftButton, Qt::LeftButton);
    SendMouse(aView, QEvent::MouseMove, (aFrom + aTo) / 2, Qt::NoButton, Qt::LeftButton);
    SendMouse(aView, QEvent::MouseMove, aTo, Qt::NoButton, Qt::LeftButton);
    SendMouse(aView, QEvent::MouseButtonRelease, aTo, Qt::LeftButton, Qt::NoButton);
}

inline const QPointingDevice* TouchScreen() {
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

inline QString ScreenshotPath(const QString& aName) {
    QDir().mkpath(QStringLiteral(TAVOLIND_SCREENSHOT_DIR));
    return QStringLiteral(TAVOLIND_SCREENSHOT_DIR "/") + aName + QStringLiteral(".png");
}

// An A4 page with a few lines of text.
inline TTestPage A4Page(int aNumber, int aRotate = 0) {
    TTestPage page = MakeTextPage(aNumber, 40);
    page.Rotate = aRotate;
    return page;
}
