/*
 * Builds the password screen for creating, changing or resetting the app password, as chosen by
 * SetMode, together with a waiting panel laid over it while random data is gathered. The frame
 * keeps all four actions. SetMode takes the mode's row from PasswordScreenMode, picks which action
 * confirm and which one cancel trigger, and relabels both buttons. Return moves from the
 * old-password field to the new one, then to the confirmation field, and then confirms. Each
 * change to the new password recomputes the strength label and bars through the injected strength
 * function. The frame starts hidden, in create mode.
 */
#include "eLoginReset.h"

#include "eLoginQuery.h"
#include "uErrors.h"
#include "uFormSupport.h"
#include "uPasswordEdit.h"

#include <QAction>
#include <QGridLayout>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

const QString TLoginResetFrame::WaitText = QStringLiteral(
    "Für die Datenverschlüsselung werden Zufallszahlen benötigt. Bitte bewegen Sie den Finger einige Sekunden "
    "schnell und zufällig über den Bildschirm (zufälliges Wischen). Nach einigen Sekunden erscheint dann die "
    "Anmeldemaske.");

namespace {
// The bars run from 0 to 1000, so fractional strengths show in 0.1% steps rather than whole
// percents.
constexpr int BarSteps = 1000;

QProgressBar* NewStrengthBar(QWidget* AParent, const QString& AName, const QString& AAccessibleName) {
    auto* bar = new QProgressBar(AParent);
    bar->setObjectName(AName);
    bar->setRange(0, BarSteps);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->setAccessibleName(AAccessibleName);
    return bar;
}

// The value becomes a fraction of AMax, clamped to 0..1 and scaled: 30 of 60 gives 500, 90 of 60
// gives 1000, and a negative value gives 0.
int BarValue(double AValue, double AMax) { return qRound(qBound(0.0, AValue / AMax, 1.0) * BarSteps); }
} // namespace

TLoginResetFrame::TLoginResetFrame(QWidget* AParent, QAction* AactChange, QAction* AactReset, QAction* AactCloseApp,
                                   QAction* AactCancel, std::function<double(const QString&)> AStrength)
    : QFrame(AParent), FactChange(AactChange), FactReset(AactReset), FactCloseApp(AactCloseApp), FactCancel(AactCancel),
      FStrength(std::move(AStrength)) {
    setObjectName(QStringLiteral("LoginResetFrame"));
    auto* grid = new QGridLayout(this);
    panelReset = new QFrame(this);
    panelReset->setObjectName(QStringLiteral("panelReset"));
    panelReset->setFixedSize(505, 420);
    StyleLoginPanel(panelReset);
    grid->addWidget(panelReset, 0, 0, Qt::AlignCenter);

    auto* panel = new QVBoxLayout(panelReset);
    panel->setContentsMargins(20, 12, 20, 12);
    lblHeader = new QLabel(panelReset);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont f = lblHeader->font();
    f.setPointSize(23);
    lblHeader->setFont(f);
    lblHeader->setAlignment(Qt::AlignCenter);
    panel->addWidget(lblHeader);
    lblHint = new QLabel(panelReset);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    panel->addWidget(lblHint);
    edtOldPassword = new TPasswordEdit(QStringLiteral("Altes Kennwort"), panelReset);
    edtOldPassword->setObjectName(QStringLiteral("edtOldPassword"));
    edtOldPassword->Edit()->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #d04040; }"));
    panel->addWidget(edtOldPassword);
    edtNewPassword = new TPasswordEdit(QStringLiteral("Neues Kennwort"), panelReset);
    edtNewPassword->setObjectName(QStringLiteral("edtNewPassword"));
    panel->addWidget(edtNewPassword);
    lblStrength = new QLabel(QStringLiteral("Passwort-Stärke: Zu schwach"), panelReset);
    lblStrength->setObjectName(QStringLiteral("lblStrength"));
    panel->addWidget(lblStrength);
    pbRequired = NewStrengthBar(panelReset, QStringLiteral("pbRequired"), QStringLiteral("Erforderliche Stärke"));
    pbRecommended = NewStrengthBar(panelReset, QStringLiteral("pbRecommended"), QStringLiteral("Empfohlene Stärke"));
    panel->addWidget(pbRequired);
    panel->addWidget(pbRecommended);
    edtNewPassword2 = new TPasswordEdit(QStringLiteral("Kennwortbestätigung"), panelReset);
    edtNewPassword2->setObjectName(QStringLiteral("edtNewPassword2"));
    panel->addWidget(edtNewPassword2);
    panel->addStretch(1);
    auto* buttons = new QHBoxLayout();
    btnCancel = new QPushButton(panelReset);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setProperty("styleLookup", QStringLiteral("deletetoolbutton"));
    btnConfirm = new QPushButton(panelReset);
    btnConfirm->setObjectName(QStringLiteral("btnConfirm"));
    btnConfirm->setProperty("styleLookup", QStringLiteral("donetoolbutton"));
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);
    buttons->addWidget(btnConfirm);
    panel->addLayout(buttons);

    // Checked only after the buttons exist, because the messages use their object names. Both
    // pairs are required, since a later mode may pick either action of a pair.
    TAVOLIND_ASSERT(FactChange && FactReset, btnConfirm->objectName() + QStringLiteral(".Action = nil !"));
    TAVOLIND_ASSERT(FactCloseApp && FactCancel, btnCancel->objectName() + QStringLiteral(".Action = nil !"));
    // The click goes through FConfirmAction, which SetMode replaces, so the button follows the
    // mode without reconnecting.
    connect(btnConfirm, &QPushButton::clicked, this, [this]() {
        if (FConfirmAction)
            FConfirmAction->trigger();
    });
    connect(btnCancel, &QPushButton::clicked, this, &TLoginResetFrame::CancelExecute);

    connect(edtOldPassword, &TPasswordEdit::ReturnPressed, this, [this]() { edtNewPassword->Edit()->setFocus(); });
    connect(edtNewPassword, &TPasswordEdit::ReturnPressed, this, [this]() { edtNewPassword2->Edit()->setFocus(); });
    connect(edtNewPassword2, &TPasswordEdit::ReturnPressed, this, &TLoginResetFrame::ConfirmReturn);
    // Every edit of the new password refreshes the strength display at once.
    connect(edtNewPassword, &TPasswordEdit::TextChanged, this, [this]() { UpdatePasswordStrengthInfo(); });
    // Run last because SetMode touches the widgets and the actions; the frame then stays hidden
    // until something shows it.
    SetMode(TLoginResetMode::CreatePassword);
    hide();
}

void TLoginResetFrame::SetMode(TLoginResetMode AMode) {
    const TPasswordScreenMode mode = PasswordScreenMode(AMode);
    edtOldPassword->setVisible(mode.OldPasswordShown);
    lblHeader->setText(mode.Header);
    lblHint->setText(mode.Hint);
    panelReset->setAccessibleName(mode.Header);
    // Confirm runs the reset action only for a ResetPassword mode and the change action otherwise;
    // cancel either closes the app or cancels.
    FConfirmAction = mode.Confirm == TPasswordConfirmAction::ResetPassword ? FactReset : FactChange;
    FCancelAction = mode.Cancel == TPasswordCancelAction::CloseApp ? FactCloseApp : FactCancel;
    // The texts are copied once for each mode; later text changes of an action do not reach these
    // buttons.
    btnConfirm->setText(FConfirmAction->text());
    btnConfirm->setAccessibleName(FConfirmAction->text());
    btnCancel->setText(FCancelAction->text());
    btnCancel->setAccessibleName(FCancelAction->text());
    // Create mode hides the old-password field, so text typed in an earlier mode is emptied rather
    // than left in the hidden field.
    if (AMode == TLoginResetMode::CreatePassword)
        edtOldPassword->Reset();
    UpdatePasswordStrengthInfo();
    FMode = AMode;
}

void TLoginResetFrame::CancelExecute() {
    TAVOLIND_ASSERT(FCancelAction, QStringLiteral("Action muss zugewiesen werden!"));
    FCancelAction->trigger();
}

void TLoginResetFrame::ConfirmReturn() {
    // The on-screen keyboard is hidden first; the click then triggers the mode's confirm action
    // through the clicked handler connected above.
    HideVirtualKeyboard();
    btnConfirm->setFocus();
    btnConfirm->click();
}

void TLoginResetFrame::UpdatePasswordStrengthInfo() {
    const QString password = edtNewPassword->Text();
    // An empty password, or a missing strength function, scores 0, so FStrength is never called
    // with empty text.
    const TPasswordStrengthDisplay d =
        PasswordStrengthDisplay(password, password.isEmpty() || !FStrength ? 0.0 : FStrength(password));
    lblStrength->setText(d.Label);
    // Each bar scales its value from the display against its own threshold; a value of half the
    // threshold fills the bar to 500.
    pbRequired->setValue(BarValue(d.Required, PasswordStrengthRequired));
    pbRecommended->setValue(BarValue(d.Recommended, PasswordStrengthRecommended));
}

void TLoginResetFrame::ShowWaitRandomGenerator() {
    // Built on first use and reused afterwards. It is a child of the frame, not of panelReset, so
    // it can lie over panelReset with the same geometry.
    if (!FWaitRandGeneratorPanel) {
        FWaitRandGeneratorPanel = new QFrame(this);
        FWaitRandGeneratorPanel->setObjectName(QStringLiteral("WaitRandGeneratorPanel"));
        FWaitRandGeneratorPanel->setStyleSheet(
            QStringLiteral("QFrame#WaitRandGeneratorPanel { background: rgb(222, 238, 250); "
                           "border: 2px solid #1f8a8a; border-radius: 6px; }"));
        auto* layout = new QVBoxLayout(FWaitRandGeneratorPanel);
        layout->setContentsMargins(20, 20, 20, 20);
        auto* label = new QLabel(WaitText, FWaitRandGeneratorPanel);
        label->setObjectName(QStringLiteral("lblWait"));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        FWaitRandGeneratorPanel->setAccessibleName(WaitText);
    }
    // Put over panelReset on every call and raised above its siblings, so it covers the inputs
    // until it is hidden.
    FWaitRandGeneratorPanel->setGeometry(panelReset->geometry());
    FWaitRandGeneratorPanel->show();
    FWaitRandGeneratorPanel->raise();
}

bool TLoginResetFrame::WaitRandomGeneratorVisible() const {
    return FWaitRandGeneratorPanel && FWaitRandGeneratorPanel->isVisible();
}

void TLoginResetFrame::hideEvent(QHideEvent* AEvent) {
    // A minimised window hides spontaneously; only a real hide of the frame ends the waiting panel.
    if (FWaitRandGeneratorPanel && !AEvent->spontaneous())
        FWaitRandGeneratorPanel->hide();
    QFrame::hideEvent(AEvent);
}

void TLoginResetFrame::resizeEvent(QResizeEvent* AEvent) {
    QFrame::resizeEvent(AEvent);
    // Keeps the waiting panel over panelReset when the frame is resized.
    if (FWaitRandGeneratorPanel)
        FWaitRandGeneratorPanel->setGeometry(panelReset->geometry());
}

void TLoginResetFrame::ResetInputs() {
    edtOldPassword->Reset();
    edtNewPassword->Reset();
    edtNewPassword2->Reset();
}

void TLoginResetFrame::FocusFirstInput() {
    (edtOldPassword->isVisibleTo(this) ? edtOldPassword : edtNewPassword)->Edit()->setFocus();
}

void TLoginResetFrame::FocusNewPassword() { edtNewPassword->setFocus(); }

QString TLoginResetFrame::OldPassword() const { return edtOldPassword->Text(); }
QString TLoginResetFrame::NewPassword() const { return edtNewPassword->Text(); }
QString TLoginResetFrame::NewPassword2() const { return edtNewPassword2->Text(); }
