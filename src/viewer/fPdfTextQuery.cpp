/*
 * Builds the note dialog and runs it in one of two ways. The constructor lays out the text field
 * and the two buttons, and routes the dialog's finished signal to the OnOkClick and OnClosed
 * callbacks, so the modal and the non-blocking entry points end in the same place. QueryTextSync
 * reads the text after exec returns, while QueryTextAsync hands the text over through OnOkClick
 * before the self-deleting form goes. showEvent centres the form on its parent window each time it
 * is shown, and paintEvent paints the whole background itself.
 */
#include "fPdfTextQuery.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void FitButtonToCaption(QPushButton* aButton) {
    // The width is the caption's pixel width plus 20 pixels of padding, e.g. a caption 70 pixels
    // wide gives a 90-pixel button; the width is fixed, so the layout never stretches the button.
    aButton->setFixedWidth(aButton->fontMetrics().horizontalAdvance(aButton->text()) + 20);
}

} // namespace

TAnnQueryForm::TAnnQueryForm(QWidget* aOwner, bool aReadOnly)
    : QDialog(aOwner ? aOwner->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      FMemo(new QPlainTextEdit(this)), FSave(new QPushButton(tr("Speichern"), this)),
      FCancel(new QPushButton(tr("Abbrechen"), this)) {
    setWindowTitle(tr("Notiz"));
    setAccessibleName(tr("Notiz"));
    setFixedSize(600, 400);

    FMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    FMemo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // In read-only mode the note can be read and scrolled but not edited; Speichern is disabled
    // below, while Abbrechen still closes the form.
    FMemo->setReadOnly(aReadOnly);
    FMemo->setAccessibleName(tr("Notiz"));
    FMemo->grabGesture(Qt::PanGesture);
    FMemo->grabGesture(Qt::TapAndHoldGesture);

    FSave->setDefault(true);
    FSave->setEnabled(!aReadOnly);
    FitButtonToCaption(FSave);
    FitButtonToCaption(FCancel);
    connect(FSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FSave);
    buttons->addStretch();
    buttons->addWidget(FCancel);
    auto* panel = new QVBoxLayout(this);
    panel->setContentsMargins(5, 5, 5, 5);
    panel->addWidget(FMemo, 1);
    panel->addLayout(buttons);

    // finished fires for accept, reject and any other close, so OnClosed runs on every close and
    // comes after OnOkClick when the form was accepted; in QueryTextSync both callbacks are empty
    // and nothing runs here.
    connect(this, &QDialog::finished, this, [this](int aResult) {
        if (aResult == QDialog::Accepted && OnOkClick)
            OnOkClick(ContentText());
        if (OnClosed)
            OnClosed();
    });
}

QString TAnnQueryForm::QueryTextSync(QWidget* aOwner, const QString& aText, int, bool aReadOnly) {
    TAnnQueryForm form(aOwner, aReadOnly);
    form.SetContentText(aText);
    // The form lives on the stack, so its text is read after exec returns and before the form is
    // destroyed; a cancelled dialog and an accepted empty note both give the empty string.
    return form.exec() == QDialog::Accepted ? form.ContentText() : QString();
}

TAnnQueryForm* TAnnQueryForm::QueryTextAsync(QWidget* aOwner, const QString& aText, int,
                                             std::function<void(const QString&)> aOnOkClick,
                                             std::function<void()> aOnClosed, bool aReadOnly) {
    auto* form = new TAnnQueryForm(aOwner, aReadOnly);
    // The form deletes itself once it closes, so the returned pointer must not be used after
    // OnClosed has run.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->SetContentText(aText);
    form->OnOkClick = std::move(aOnOkClick);
    form->OnClosed = std::move(aOnClosed);
    form->open();
    return form;
}

QString TAnnQueryForm::ContentText() const { return FMemo->toPlainText(); }

void TAnnQueryForm::SetContentText(const QString& aText) { FMemo->setPlainText(aText); }

void TAnnQueryForm::showEvent(QShowEvent* aEvent) {
    // The form's frame is moved so that its centre matches the parent window's centre; this
    // happens on every show, so the form follows a moved main window.
    if (QWidget* main = parentWidget()) {
        QRect frame = geometry();
        frame.moveCenter(main->geometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(aEvent);
    // Focus moves to the text field after the base handling, so typing goes straight into the
    // note.
    FMemo->setFocus();
}

void TAnnQueryForm::paintEvent(QPaintEvent*) {
    // An opaque form under a light-grey rectangle at 80 % opacity.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setOpacity(0.8);
    painter.fillRect(rect(), QColor(0xD3, 0xD3, 0xD3));
}
