#pragma once
// TMessageDialogs: the program's message and input boxes. Every box goes through one presenter; the
// default presenter shows Qt message boxes (German button texts come from Qt's translation), a test
// installs TQueuedMessagePresenter and answers boxes in advance without a display.
//
// Thread: user-interface thread only. Boxes other than InputBox are synchronous: the call returns after
// the box closed, then the procedures run.

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class QWidget;

enum class TDialogType { dtWarning, dtError, dtInformation, dtConfirmation };
// Button sets of Custom: 0 = OK, 1 = OK + Cancel, 2 = Yes + No.
enum class TDialogButtons { dbOK = 0, dbOKCancel = 1, dbYesNo = 2 };
enum class TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

QString DialogTypeName(TDialogType AType);

// One box as the presenter saw it (kept by the queued presenter for tests).
struct TShownMessage {
    TDialogType Type = TDialogType::dtInformation;
    TDialogButtons Buttons = TDialogButtons::dbOK;
    QString Text;
    TModalResult Result = TModalResult::mrNone;
};

// Shows boxes; replaceable. Message returns the button pressed; Input returns the result and the text.
class TMessagePresenter {
public:
    virtual ~TMessagePresenter() = default;
    virtual TModalResult Message(TDialogType AType, const QString& AText, TDialogButtons AButtons) = 0;
    // AValue holds the default on entry and the entered text on return.
    virtual TModalResult Input(const QString& ACaption, const QString& APrompt, QString& AValue) = 0;
};

// The real boxes (QMessageBox, QInputDialog) with the active window as parent.
class TWidgetMessagePresenter : public TMessagePresenter {
public:
    TModalResult Message(TDialogType AType, const QString& AText, TDialogButtons AButtons) override;
    TModalResult Input(const QString& ACaption, const QString& APrompt, QString& AValue) override;
};

// Answers boxes from a queue filled in advance and records every box. A box without a queued answer gets
// its safe default (OK for an OK box, Cancel and No otherwise), so a forgotten answer never hangs a test.
class TQueuedMessagePresenter : public TMessagePresenter {
public:
    TModalResult Message(TDialogType AType, const QString& AText, TDialogButtons AButtons) override;
    TModalResult Input(const QString& ACaption, const QString& APrompt, QString& AValue) override;

    void SetNextAnswer(TModalResult AResult) { FAnswers.push_back(AResult); }
    void SetNextInput(TModalResult AResult, const QString& AText) { FInputs.push_back({AResult, AText}); }
    const QList<TShownMessage>& Shown() const { return FShown; }
    // Texts of all boxes shown so far, in order.
    QStringList ShownTexts() const;
    void Clear();

private:
    std::deque<TModalResult> FAnswers;
    std::deque<std::pair<TModalResult, QString>> FInputs;
    QList<TShownMessage> FShown;
};

class TMessageDialogs {
public:
    using TResultProc = std::function<void(TModalResult)>;
    using TProc = std::function<void()>;
    using TInputCloseProc = std::function<void(TModalResult, const QStringList& AValues)>;

    static void Info(const QString& AMessage);
    static void Warn(const QString& AMessage);
    static void Error(const QString& AMessage);
    static void Custom(const QString& AMessage, TDialogType ADialogType, const TResultProc& AProcedure,
                       TDialogButtons ADialogButtons);
    static void ConfirmOkCancel(const QString& AMessage, TDialogType ADialogType, const TProc& AProcedureOnCancel,
                                const TProc& AProcedureOnOk);
    static void ConfirmYesNo(const QString& AMessage, TDialogType ADialogType, const TProc& AProcedureOnNo,
                             const TProc& AProcedureOnYes);
    // The yes/no question as a value: true when the answer was Yes.
    static bool AskYesNo(const QString& AMessage, TDialogType ADialogType = TDialogType::dtConfirmation);
    // Asynchronous: ACloseBoxProc runs later on the user-interface thread.
    static void InputBox(const QString& ACaption, const QString& APrompt, const TInputCloseProc& ACloseBoxProc,
                         const QString& ADefault);

    // Installs a presenter (nullptr: back to the real boxes) and returns the previous one.
    static std::unique_ptr<TMessagePresenter> SetPresenter(std::unique_ptr<TMessagePresenter> APresenter);
    static TMessagePresenter& Presenter();
};

// Test helper: installs a TQueuedMessagePresenter for its lifetime and restores the previous presenter.
class TScopedQueuedMessages {
public:
    TScopedQueuedMessages();
    ~TScopedQueuedMessages();
    TScopedQueuedMessages(const TScopedQueuedMessages&) = delete;
    TScopedQueuedMessages& operator=(const TScopedQueuedMessages&) = delete;
    TQueuedMessagePresenter& operator*() { return *FPresenter; }
    TQueuedMessagePresenter* operator->() { return FPresenter; }

private:
    TQueuedMessagePresenter* FPresenter;
    std::unique_ptr<TMessagePresenter> FPrevious;
};
