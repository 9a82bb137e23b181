#pragma once
// TLoginResetFrame: the app-password screen in three modes (first password, change, reset with deletion
// of all data): old/new/confirmation inputs, the strength display and the waiting panel shown while a
// new encryption header is generated. The modes' texts and buttons and the strength rule are uLoginFlow's.

#include "uLoginFlow.h"

#include <QFrame>

#include <functional>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class TPasswordEdit;

class TLoginResetFrame : public QFrame {
    Q_OBJECT
public:
    static const QString WaitText;

    // The actions of the buttons: confirm per mode (change/create and reset), cancel per mode (close the
    // program in CreatePassword, cancel otherwise). AStrength computes the password strength (the core's).
    TLoginResetFrame(QWidget* AParent, QAction* AactChange, QAction* AactReset, QAction* AactCloseApp,
                     QAction* AactCancel, std::function<double(const QString&)> AStrength);

    TLoginResetMode Mode() const { return FMode; }
    void SetMode(TLoginResetMode AMode);

    // Runs the action of the cancel button.
    void CancelExecute();
    void ShowWaitRandomGenerator();
    bool WaitRandomGeneratorVisible() const;
    void UpdatePasswordStrengthInfo();
    void ResetInputs();
    void FocusFirstInput();
    void FocusNewPassword();

    QString OldPassword() const;
    QString NewPassword() const;
    QString NewPassword2() const;

protected:
    void hideEvent(QHideEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void BindActions();
    void ConfirmReturn();

    QLabel* lblHeader;
    QLabel* lblHint;
    TPasswordEdit* edtOldPassword;
    TPasswordEdit* edtNewPassword;
    TPasswordEdit* edtNewPassword2;
    QLabel* lblStrength;
    QProgressBar* pbRequired;
    QProgressBar* pbRecommended;
    QPushButton* btnConfirm;
    QPushButton* btnCancel;
    QFrame* panelReset;

    TLoginResetMode FMode = TLoginResetMode::CreatePassword;
    QAction* FactChange;
    QAction* FactReset;
    QAction* FactCloseApp;
    QAction* FactCancel;
    QAction* FConfirmAction = nullptr;
    QAction* FCancelAction = nullptr;
    std::function<double(const QString&)> FStrength;
    QFrame* FWaitRandGeneratorPanel = nullptr;
};
