#include "uPdfViewDialogs.h"

#include "fPdfTextQuery.h"
#include "uMessageDialogs.h"

#include <QTimer>

namespace {

class TPdfViewDialogs : public IPdfViewDialogs {
public:
    QString QueryNoteText(QWidget* aParent, const QString& aText) override {
        return TAnnQueryForm::QueryTextSync(aParent, aText, 0, false);
    }

    // The shared message boxes wait for their answer; asked from the event loop, the caller goes on at
    // once and the answer arrives later.
    void ConfirmAsync(QWidget*, const QString& aMessage, std::function<void(bool)> aOnClosed) override {
        QTimer::singleShot(0, [aMessage, onClosed = std::move(aOnClosed)] {
            TMessageDialogs::ConfirmOkCancel(
                aMessage, TDialogType::dtConfirmation, [onClosed] { onClosed(false); }, [onClosed] { onClosed(true); });
        });
    }

    void ShowError(QWidget*, const QString& aMessage) override {
        QTimer::singleShot(0, [aMessage] { TMessageDialogs::Error(aMessage); });
    }
};

} // namespace

std::shared_ptr<IPdfViewDialogs> DefaultPdfViewDialogs() { return std::make_shared<TPdfViewDialogs>(); }
