#pragma once
// TAnnQueryForm: the note text dialog ("Notiz") of the PDF view — a borderless 600 x 400 form centred
// on the main window with a word-wrapping text field, "Speichern" and "Abbrechen".

#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPushButton;

class TAnnQueryForm : public QDialog {
    Q_OBJECT
public:
    explicit TAnnQueryForm(QWidget* aOwner, bool aReadOnly = false);

    // Shows the dialog modally; returns the edited text after "Speichern", else the empty string.
    // aTop is accepted for callers and ignored.
    static QString QueryTextSync(QWidget* aOwner, const QString& aText, int aTop, bool aReadOnly);
    // Shows the dialog without waiting; after "Speichern" aOnOkClick gets the text, then aOnClosed
    // runs on every close. The form deletes itself when closed.
    static TAnnQueryForm* QueryTextAsync(QWidget* aOwner, const QString& aText, int aTop,
                                         std::function<void(const QString&)> aOnOkClick,
                                         std::function<void()> aOnClosed, bool aReadOnly);

    QString ContentText() const;
    void SetContentText(const QString& aText);
    std::function<void(const QString&)> OnOkClick;
    std::function<void()> OnClosed;

    QPlainTextEdit* Memo() const { return FMemo; }
    QPushButton* SaveButton() const { return FSave; }
    QPushButton* CancelButton() const { return FCancel; }

protected:
    void showEvent(QShowEvent* aEvent) override;
    void paintEvent(QPaintEvent* aEvent) override;

private:
    QPlainTextEdit* FMemo;
    QPushButton* FSave;
    QPushButton* FCancel;
};
