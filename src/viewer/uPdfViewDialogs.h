#pragma once
// The dialogs the view control opens, behind a replaceable presenter: tests answer them, the
// program shows the real ones.

#include <QString>
#include <functional>
#include <memory>

class QWidget;

class IPdfViewDialogs {
public:
    virtual ~IPdfViewDialogs() = default;
    // The note text dialog, modal: the edited text, or the empty string when cancelled.
    virtual QString QueryNoteText(QWidget* aParent, const QString& aText) = 0;
    // An OK/Cancel question (OK the default) that does not block: aOnClosed(true) runs after OK,
    // aOnClosed(false) after every other close, later, on the GUI thread.
    virtual void ConfirmAsync(QWidget* aParent, const QString& aMessage, std::function<void(bool)> aOnClosed) = 0;
    // A failure during mouse or key handling, where no caller could receive the error.
    virtual void ShowError(QWidget* aParent, const QString& aMessage) = 0;
};

// The program's dialogs: TAnnQueryForm and the shared message dialogs.
std::shared_ptr<IPdfViewDialogs> DefaultPdfViewDialogs();
