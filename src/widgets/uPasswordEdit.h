#pragma once
// TPasswordEdit: a masked input with a show-password button at the left and a clear button "x" at the
// right, as the login and app-password screens use it.

#include <QWidget>

class QLineEdit;
class QToolButton;

class TPasswordEdit : public QWidget {
    Q_OBJECT
public:
    // APrompt: the placeholder text, also the accessible name of the input.
    TPasswordEdit(const QString& APrompt, QWidget* AParent = nullptr);

    QLineEdit* Edit() const { return FEdit; }
    QToolButton* ShowButton() const { return FShow; }
    QToolButton* ClearButton() const { return FClear; }
    QString Text() const;
    // Sets the text only when it differs (no cursor jump while typing).
    void SetText(const QString& AText);
    bool Masked() const;
    void SetMasked(bool AValue);
    // Empty and masked again.
    void Reset();

Q_SIGNALS:
    void ReturnPressed();
    void TextChanged(const QString& AText);

private:
    QLineEdit* FEdit;
    QToolButton* FShow;
    QToolButton* FClear;
};
