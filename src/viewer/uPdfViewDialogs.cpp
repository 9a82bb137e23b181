#include "uPdfViewDialogs.h"

#include "fPdfTextQuery.h"

#include <QMessageBox>

namespace {

class TPdfViewDialogs : public IPdfViewDialogs {
public:
    QString QueryNoteText(QWidget* aParent, const QString& aText) override
    {
        return TAnnQueryForm::QueryTextSync(aParent, aText, 0, false);
    }

    void ConfirmAsync(QWidget* aParent, const QString& aMessage, std::function<void(bool)> aOnClosed) override
    {
        auto* box = new QMessageBox(QMessageBox::Question, QString(), aMessage, QMessageBox::Ok | QMessageBox::Cancel,
                                    aParent ? aParent->window() : nullptr);
        box->setDefaultButton(QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(box, &QMessageBox::finished, box,
                         [box, onClosed = std::move(aOnClosed)](int) {
                             onClosed(box->standardButton(box->clickedButton()) == QMessageBox::Ok);
                         });
        box->open();
    }

    void ShowError(QWidget* aParent, const QString& aMessage) override
    {
        auto* box = new QMessageBox(QMessageBox::Critical, QString(), aMessage, QMessageBox::Ok,
                                    aParent ? aParent->window() : nullptr);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
};

} // namespace

std::shared_ptr<IPdfViewDialogs> DefaultPdfViewDialogs()
{
    return std::make_shared<TPdfViewDialogs>();
}
