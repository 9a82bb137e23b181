/*
 * Every message and input box goes through one presenter, kept in a function-local static slot and
 * created lazily as the widget presenter on the first Presenter() call. The static helpers each
 * call Presenter().Message synchronously and then pick the caller's procedure by the result, while
 * InputBox defers its call to the event loop. TQueuedMessagePresenter answers from queues filled
 * in advance and records each box in FShown. TScopedQueuedMessages swaps it in for its lifetime
 * and hands the previous presenter back on destruction, so nested scopes restore correctly only
 * when they end in reverse order of creation.
 */
#include "uMessageDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

namespace {

// Function-local static, so the slot exists before any static helper first uses it; it stays empty
// until Presenter() or SetPresenter fills it.
std::unique_ptr<TMessagePresenter>& PresenterSlot() {
    static std::unique_ptr<TMessagePresenter> presenter;
    return presenter;
}

// The answer the queued presenter gives when nothing is queued: OK for an OK box, Cancel for OK +
// Cancel, No for Yes + No; the final return covers a value outside the enum.
TModalResult DefaultAnswer(TDialogButtons AButtons) {
    switch (AButtons) {
    case TDialogButtons::dbOK:
        return TModalResult::mrOk;
    case TDialogButtons::dbOKCancel:
        return TModalResult::mrCancel;
    case TDialogButtons::dbYesNo:
        return TModalResult::mrNo;
    }
    return TModalResult::mrCancel;
}

// dtInformation breaks out so that it shares the Information icon with any value outside the enum.
QMessageBox::Icon IconOf(TDialogType AType) {
    switch (AType) {
    case TDialogType::dtWarning:
        return QMessageBox::Warning;
    case TDialogType::dtError:
        return QMessageBox::Critical;
    case TDialogType::dtConfirmation:
        return QMessageBox::Question;
    case TDialogType::dtInformation:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

// Also the window title of each box that TWidgetMessagePresenter::Message shows.
QString DialogTypeName(TDialogType AType) {
    switch (AType) {
    case TDialogType::dtWarning:
        return QStringLiteral("Warnung");
    case TDialogType::dtError:
        return QStringLiteral("Fehler");
    case TDialogType::dtConfirmation:
        return QStringLiteral("Bestätigung");
    case TDialogType::dtInformation:
        break;
    }
    return QStringLiteral("Information");
}

TModalResult TWidgetMessagePresenter::Message(TDialogType AType, const QString& AText, TDialogButtons AButtons) {
    // Created without buttons, because the switch below sets the button set.
    QMessageBox box(IconOf(AType), DialogTypeName(AType), AText, QMessageBox::NoButton, QApplication::activeWindow());
    // Ok stays the default for the OK and OK + Cancel boxes; only Yes + No makes Yes the default,
    // so Enter answers Yes there.
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    switch (AButtons) {
    case TDialogButtons::dbOK:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case TDialogButtons::dbOKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case TDialogButtons::dbYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        defaultButton = QMessageBox::Yes;
        break;
    }
    box.setDefaultButton(defaultButton);
    // Any button other than Ok, Yes or No, Cancel included, maps to mrCancel.
    switch (box.exec()) {
    case QMessageBox::Ok:
        return TModalResult::mrOk;
    case QMessageBox::Yes:
        return TModalResult::mrYes;
    case QMessageBox::No:
        return TModalResult::mrNo;
    default:
        return TModalResult::mrCancel;
    }
}

// A cancelled dialog leaves AValue unchanged, so it still holds the default the caller passed in.
TModalResult TWidgetMessagePresenter::Input(const QString& ACaption, const QString& APrompt, QString& AValue) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), ACaption, APrompt, QLineEdit::Normal, AValue, &ok);
    if (!ok)
        return TModalResult::mrCancel;
    AValue = text;
    return TModalResult::mrOk;
}

// Each box consumes at most one queued answer, first in, first out. For example, after
// SetNextAnswer(mrYes) the first Yes + No box gets mrYes and the second gets mrNo from
// DefaultAnswer.
TModalResult TQueuedMessagePresenter::Message(TDialogType AType, const QString& AText, TDialogButtons AButtons) {
    TModalResult result = DefaultAnswer(AButtons);
    if (!FAnswers.empty()) {
        result = FAnswers.front();
        FAnswers.pop_front();
    }
    FShown.append({AType, AButtons, AText, result});
    return result;
}

// Inputs use their own queue, FInputs, separate from FAnswers; with nothing queued the result is
// mrCancel and AValue keeps its default. The box is recorded as a confirmation with caption and
// prompt joined by a line break.
TModalResult TQueuedMessagePresenter::Input(const QString& ACaption, const QString& APrompt, QString& AValue) {
    TModalResult result = TModalResult::mrCancel;
    if (!FInputs.empty()) {
        result = FInputs.front().first;
        AValue = FInputs.front().second;
        FInputs.pop_front();
    }
    FShown.append(
        {TDialogType::dtConfirmation, TDialogButtons::dbOKCancel, ACaption + QLatin1Char('\n') + APrompt, result});
    return result;
}

QStringList TQueuedMessagePresenter::ShownTexts() const {
    QStringList texts;
    for (const TShownMessage& m : FShown)
        texts.append(m.Text);
    return texts;
}

// Drops unconsumed answers as well as the record, so the next box starts from the defaults.
void TQueuedMessagePresenter::Clear() {
    FAnswers.clear();
    FInputs.clear();
    FShown.clear();
}

// The old presenter is moved out first, so it is returned even when APresenter is null; a null
// slot makes the next Presenter() call create a widget presenter again.
std::unique_ptr<TMessagePresenter> TMessageDialogs::SetPresenter(std::unique_ptr<TMessagePresenter> APresenter) {
    std::unique_ptr<TMessagePresenter> previous = std::move(PresenterSlot());
    PresenterSlot() = std::move(APresenter);
    return previous;
}

// Lazy creation, so callers never see an empty slot.
TMessagePresenter& TMessageDialogs::Presenter() {
    if (!PresenterSlot())
        PresenterSlot() = std::make_unique<TWidgetMessagePresenter>();
    return *PresenterSlot();
}

void TMessageDialogs::Info(const QString& AMessage) {
    Presenter().Message(TDialogType::dtInformation, AMessage, TDialogButtons::dbOK);
}

void TMessageDialogs::Warn(const QString& AMessage) {
    Presenter().Message(TDialogType::dtWarning, AMessage, TDialogButtons::dbOK);
}

void TMessageDialogs::Error(const QString& AMessage) {
    Presenter().Message(TDialogType::dtError, AMessage, TDialogButtons::dbOK);
}

// The procedure is optional and runs after the box has closed, with whatever result the presenter
// gave.
void TMessageDialogs::Custom(const QString& AMessage, TDialogType ADialogType, const TResultProc& AProcedure,
                             TDialogButtons ADialogButtons) {
    const TModalResult result = Presenter().Message(ADialogType, AMessage, ADialogButtons);
    if (AProcedure)
        AProcedure(result);
}

// Any result other than mrOk, a cancelled box included, runs the cancel procedure.
void TMessageDialogs::ConfirmOkCancel(const QString& AMessage, TDialogType ADialogType, const TProc& AProcedureOnCancel,
                                      const TProc& AProcedureOnOk) {
    const TModalResult result = Presenter().Message(ADialogType, AMessage, TDialogButtons::dbOKCancel);
    const TProc& proc = result == TModalResult::mrOk ? AProcedureOnOk : AProcedureOnCancel;
    if (proc)
        proc();
}

// Any result other than mrYes, including the queued default mrNo, runs the No procedure.
void TMessageDialogs::ConfirmYesNo(const QString& AMessage, TDialogType ADialogType, const TProc& AProcedureOnNo,
                                   const TProc& AProcedureOnYes) {
    const TModalResult result = Presenter().Message(ADialogType, AMessage, TDialogButtons::dbYesNo);
    const TProc& proc = result == TModalResult::mrYes ? AProcedureOnYes : AProcedureOnNo;
    if (proc)
        proc();
}

bool TMessageDialogs::AskYesNo(const QString& AMessage, TDialogType ADialogType) {
    return Presenter().Message(ADialogType, AMessage, TDialogButtons::dbYesNo) == TModalResult::mrYes;
}

void TMessageDialogs::InputBox(const QString& ACaption, const QString& APrompt, const TInputCloseProc& ACloseBoxProc,
                               const QString& ADefault) {
    // Asynchronous like the platform's input query: the caller's handler returns first.
    QTimer::singleShot(0, qApp, [ACaption, APrompt, ACloseBoxProc, ADefault]() {
        // A copy of ADefault, so Input can overwrite it; the result goes to the handler as a
        // one-element list, which on cancel still holds the default.
        QString value = ADefault;
        const TModalResult result = Presenter().Input(ACaption, APrompt, value);
        if (ACloseBoxProc)
            ACloseBoxProc(result, QStringList{value});
    });
}

// The raw pointer is taken before ownership moves into the slot; it stays valid until the
// destructor replaces the presenter.
TScopedQueuedMessages::TScopedQueuedMessages() {
    auto presenter = std::make_unique<TQueuedMessagePresenter>();
    FPresenter = presenter.get();
    FPrevious = TMessageDialogs::SetPresenter(std::move(presenter));
}

// Restoring the previous presenter returns the queued one, and that discarded return value
// destroys it, so FPresenter must not be used afterwards.
TScopedQueuedMessages::~TScopedQueuedMessages() { TMessageDialogs::SetPresenter(std::move(FPrevious)); }
