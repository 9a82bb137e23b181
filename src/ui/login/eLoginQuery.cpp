/*
 * Builds the login screen: a top bar holding the reset button, a centred panel of fixed size with
 * the caption, the password input, the login and Touch-ID buttons and the welcome text, and a
 * maker line at the bottom right. The buttons hold no logic of their own. BindButtonToAction ties
 * each one to a main-window action, so its caption, its enabled state and its click follow that
 * action. Pressing Return in the password field focuses and then clicks the login button. The
 * accessors only read, set, reset or focus the password input.
 */
#include "eLoginQuery.h"

#include "uFormSupport.h"
#include "uPasswordEdit.h"

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString TLoginQueryFrame::WelcomeText =
    QStringLiteral("Willkommen...") + QStringLiteral(" bitte melden Sie sich mit dem App-Passwort an.");
const QString TLoginQueryFrame::ProductCaption = QStringLiteral("Tavolind");
const QString TLoginQueryFrame::MakerInformation =
    QStringLiteral("Tavolind – Ratsinformationen offline\nFreie Software (AGPL-3.0-or-later)");

// A click triggers the action. The action's changed signal copies its text and enabled state back
// to the button, so disabling the action disables the button; the tooltip and accessible name are
// set only once. Each connection has the button or the action as an end, so it goes away when
// either object is destroyed.
void BindButtonToAction(QAbstractButton* AButton, QAction* AAction) {
    TAVOLIND_ASSERT(AAction, AButton->objectName() + QStringLiteral(".Action = nil !"));
    AButton->setText(AAction->text());
    AButton->setToolTip(AAction->toolTip());
    AButton->setAccessibleName(AAction->text());
    AButton->setEnabled(AAction->isEnabled());
    QObject::connect(AButton, &QAbstractButton::clicked, AAction, [AAction]() { AAction->trigger(); });
    QObject::connect(AAction, &QAction::changed, AButton, [AButton, AAction]() {
        AButton->setText(AAction->text());
        AButton->setEnabled(AAction->isEnabled());
    });
}

// The look of both login screens' centre panels: light blue, teal border, soft black shadow.
void StyleLoginPanel(QFrame* APanel) {
    // The selector names the panel by its object name, so the background and border do not pass on
    // to child frames; the name must be set before this call. An alpha of 217 of 255 is about 85%
    // opacity.
    APanel->setStyleSheet(QStringLiteral("QFrame#%1 { background: rgba(222, 238, 250, 217); "
                                         "border: 2px solid #1f8a8a; border-radius: 6px; }")
                              .arg(APanel->objectName()));
    // The effect is a child of the panel and is deleted with it; the offset puts the shadow 3 px
    // right and below, at 153 of 255 alpha (60%).
    auto* shadow = new QGraphicsDropShadowEffect(APanel);
    shadow->setOffset(3, 3);
    shadow->setBlurRadius(9);
    shadow->setColor(QColor(0, 0, 0, 153));
    APanel->setGraphicsEffect(shadow);
}

TLoginQueryFrame::TLoginQueryFrame(QWidget* AParent, QAction* AactLogin, QAction* AactShowReset, QAction* AactTouchID)
    : QFrame(AParent) {
    setObjectName(QStringLiteral("LoginQueryFrame"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    auto* topBar = new QWidget(this);
    topBar->setObjectName(QStringLiteral("toolbarLogin"));
    auto* topLayout = new QHBoxLayout(topBar);
    btnResetPassword = new QPushButton(topBar);
    btnResetPassword->setObjectName(QStringLiteral("btnResetPassword"));
    btnResetPassword->setProperty("styleLookup", QStringLiteral("deletetoolbutton"));
    // The stretch pushes the reset button to the right edge of the top bar.
    topLayout->addStretch(1);
    topLayout->addWidget(btnResetPassword);
    root->addWidget(topBar);

    auto* middle = new QGridLayout();
    // Stretch factor 1 gives the middle row all spare height; AlignCenter keeps the fixed-size
    // panel centred in it.
    root->addLayout(middle, 1);
    panelLogin = new QFrame(this);
    panelLogin->setObjectName(QStringLiteral("panelLogin"));
    panelLogin->setFixedSize(400, 268);
    StyleLoginPanel(panelLogin);
    middle->addWidget(panelLogin, 0, 0, Qt::AlignCenter);

    auto* panel = new QVBoxLayout(panelLogin);
    panel->setContentsMargins(20, 12, 20, 12);
    auto* caption = new QLabel(ProductCaption, panelLogin);
    caption->setObjectName(QStringLiteral("lblCaption"));
    QFont f = caption->font();
    f.setPointSize(25);
    caption->setFont(f);
    caption->setAlignment(Qt::AlignCenter);
    panel->addWidget(caption);
    auto* prompt = new QLabel(QStringLiteral("Bitte geben Sie das App-Kennwort ein:"), panelLogin);
    prompt->setObjectName(QStringLiteral("lblPassword"));
    panel->addWidget(prompt);
    edtPassword = new TPasswordEdit(QStringLiteral("Kennwort eingeben"), panelLogin);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    // The buddy is the inner line edit rather than the TPasswordEdit wrapper, so the label is tied
    // to the widget that takes the input.
    prompt->setBuddy(edtPassword->Edit());
    panel->addWidget(edtPassword);
    btnLogin = new QPushButton(panelLogin);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    f = btnLogin->font();
    f.setPointSize(16);
    btnLogin->setFont(f);
    btnLogin->setAutoDefault(true);
    panel->addWidget(btnLogin);
    btnTouchID = new QPushButton(QStringLiteral("Touch-ID"), panelLogin);
    btnTouchID->setObjectName(QStringLiteral("btnTouchID"));
    btnTouchID->hide();
    panel->addWidget(btnTouchID);
    auto* welcome = new QLabel(WelcomeText, panelLogin);
    welcome->setObjectName(QStringLiteral("lblWelcome"));
    welcome->setWordWrap(true);
    welcome->setAlignment(Qt::AlignCenter);
    panel->addWidget(welcome);

    auto* makerRow = new QHBoxLayout();
    auto* maker = new QLabel(MakerInformation, this);
    maker->setObjectName(QStringLiteral("lblMakerInformation"));
    maker->setStyleSheet(QStringLiteral("color: #303030; background: rgba(255, 255, 255, 160); padding: 6px;"));
    makerRow->addStretch(1);
    makerRow->addWidget(maker);
    root->addLayout(makerRow);

    // Bound only after every widget exists. A missing login or reset action fails the assertion;
    // the Touch-ID action is optional.
    BindButtonToAction(btnLogin, AactLogin);
    BindButtonToAction(btnResetPassword, AactShowReset);
    if (AactTouchID)
        BindButtonToAction(btnTouchID, AactTouchID);
    // Hidden again after binding, so the Touch-ID button stays hidden here even when an action is
    // bound to it.
    btnTouchID->hide();
    connect(edtPassword, &TPasswordEdit::ReturnPressed, this, &TLoginQueryFrame::PasswordReturn);
    // Runs last, so it sees every child created above.
    SetAccessibleNamesRecursively(this);
}

// Focus moves off the input first; click() then emits clicked, which triggers the login action. On
// a disabled button click() does nothing, so a disabled login action also blocks Return.
void TLoginQueryFrame::PasswordReturn() {
    btnLogin->setFocus();
    btnLogin->click();
}

QString TLoginQueryFrame::Password() const { return edtPassword->Text(); }
void TLoginQueryFrame::SetPassword(const QString& AValue) { edtPassword->SetText(AValue); }
void TLoginQueryFrame::ResetInputs() { edtPassword->Reset(); }
void TLoginQueryFrame::FocusPassword() { edtPassword->Edit()->setFocus(); }
