/*
 * Builds the password row from a show button, a line edit and a clear button in a horizontal
 * layout, and forwards the edit's return and text signals as its own. SetMasked keeps the show
 * button's checked state, its icon and the echo mode in step: checked means unmasked.
 */
#include "uPasswordEdit.h"

#include "dResources.h"
#include "uFormSupport.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

TPasswordEdit::TPasswordEdit(const QString& APrompt, QWidget* AParent) : QWidget(AParent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    FShow = new QToolButton(this);
    // Icon 36 is the masked state's icon; SetMasked switches between 36 and 37.
    FShow->setIcon(TdmResources::Instance().Icon(36));
    StyleShowPasswordButton(FShow);
    FEdit = new QLineEdit(this);
    FEdit->setEchoMode(QLineEdit::Password);
    FEdit->setAlignment(Qt::AlignCenter);
    FEdit->setPlaceholderText(APrompt);
    FEdit->setAccessibleName(APrompt);
    FClear = new QToolButton(this);
    FClear->setText(QStringLiteral("x"));
    FClear->setToolTip(QStringLiteral("Eingabe löschen"));
    FClear->setAccessibleName(QStringLiteral("Eingabe löschen"));
    // NoFocus keeps Tab from stopping on the clear button.
    FClear->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(FShow);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FClear);
    // Focusing the widget puts the cursor in the line edit.
    setFocusProxy(FEdit);

    connect(FShow, &QToolButton::toggled, this, [this](bool on) { SetMasked(!on); });
    connect(FClear, &QToolButton::clicked, FEdit, &QLineEdit::clear);
    connect(FEdit, &QLineEdit::returnPressed, this, &TPasswordEdit::ReturnPressed);
    connect(FEdit, &QLineEdit::textChanged, this, &TPasswordEdit::TextChanged);
}

QString TPasswordEdit::Text() const { return FEdit->text(); }

void TPasswordEdit::SetText(const QString& AText) {
    if (FEdit->text() != AText)
        FEdit->setText(AText);
}

bool TPasswordEdit::Masked() const { return FEdit->echoMode() == QLineEdit::Password; }

void TPasswordEdit::SetMasked(bool AValue) {
    FEdit->setEchoMode(AValue ? QLineEdit::Password : QLineEdit::Normal);
    // Signals are blocked so that setChecked does not re-enter SetMasked through the toggled
    // connection.
    FShow->blockSignals(true);
    FShow->setChecked(!AValue);
    FShow->blockSignals(false);
    FShow->setIcon(TdmResources::Instance().Icon(AValue ? 36 : 37));
}

void TPasswordEdit::Reset() {
    FEdit->clear();
    SetMasked(true);
}
