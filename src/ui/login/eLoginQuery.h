#pragma once
// TLoginQueryFrame: the login screen over the whole main window: the app-password input with its
// "Anmelden" button, the entry to resetting the app password, and the maker's information.
// Its buttons run the main window's actions; it only collects input.

#include <QFrame>

class QAction;
class QLabel;
class QPushButton;
class TPasswordEdit;

class TLoginQueryFrame : public QFrame {
    Q_OBJECT
public:
    // AactLogin: "Anmelden"; AactShowReset: "App-Kennwort zurücksetzen / Daten löschen"; both required.
    TLoginQueryFrame(QWidget* AParent, QAction* AactLogin, QAction* AactShowReset, QAction* AactTouchID = nullptr);

    QString Password() const;
    void SetPassword(const QString& AValue);
    // Empties the input and masks it again.
    void ResetInputs();
    void FocusPassword();

    static const QString WelcomeText;
    static const QString ProductCaption;
    static const QString MakerInformation;

private:
    void PasswordReturn();

    TPasswordEdit* edtPassword;
    QPushButton* btnLogin;
    QPushButton* btnTouchID;
    QPushButton* btnResetPassword;
    QFrame* panelLogin;
};

// Binds a button to an action: caption, hint and click. A missing action is a programming error
// ("<button>.Action = nil !").
void BindButtonToAction(class QAbstractButton* AButton, QAction* AAction);
// The look of the login screens' centre panels.
void StyleLoginPanel(QFrame* APanel);
