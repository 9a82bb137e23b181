/*
 * Lets the user pick one of up to four values in a dialog with four radio buttons.
 * InitSelectionValues hides the buttons with empty values and checks the first visible one.
 * CloseDialog hands the chosen value to the stored callback only when the dialog is accepted.
 */
#include "fDialogSelectPhoneEmail.h"

#include <QButtonGroup>
#include <QLayout>
#include <QRadioButton>

TfrmDialogSelectPhoneEmail::TfrmDialogSelectPhoneEmail(QWidget* AOwner, IAppFormActions* AFormActionsIntf,
                                                       const QString& ATitle)
    : TfrmDialogBasic(AOwner, AFormActionsIntf, ATitle) {
    setObjectName(QStringLiteral("frmDialogSelectPhoneEmail"));
    resize(460, 200);
    auto* area = new QWidget(layoutMain);
    area->setMinimumSize(441, 130);
    layoutMain->layout()->addWidget(area);
    FGroup = new QButtonGroup(this);
    // The four buttons are created in a loop, and each pointer is written back to its named member
    // so that Buttons() returns them in order.
    QRadioButton** fields[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(area);
        button->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // Rows are 24 px apart, so the buttons sit at y = 24, 48, 72 and 96; the group id is the
        // index 0 to 3.
        button->setGeometry(16, 24 + 24 * i, 409, 19);
        FGroup->addButton(button, i);
        *fields[i] = button;
    }
}

void TfrmDialogSelectPhoneEmail::InitSelectionValues(const QString& AVal1, const QString& AVal2, const QString& AVal3,
                                                     const QString& AVal4) {
    const QString values[] = {AVal1, AVal2, AVal3, AVal4};
    // An exclusive group cannot be emptied; it is for the moment of resetting.
    FGroup->setExclusive(false);
    QRadioButton* first = nullptr;
    for (int i = 0; i < 4; ++i) {
        QRadioButton* button = Buttons()[i];
        button->setChecked(false);
        button->setVisible(!values[i].isEmpty());
        // "&" would turn into a keyboard mnemonic; the value itself is kept apart from the shown text.
        button->setText(QString(values[i]).replace(u'&', QStringLiteral("&&")));
        // SelectedValue reads this property, so the callback gets the raw value and not the
        // doubled "&&" text.
        button->setProperty("value", values[i]);
        button->setAccessibleName(values[i]);
        // For values "", "a", "b", "", buttons 2 and 3 are shown and button 2 is checked.
        if (!first && !values[i].isEmpty())
            first = button;
    }
    FGroup->setExclusive(true);
    if (first)
        first->setChecked(true);
}

QString TfrmDialogSelectPhoneEmail::SelectedValue() const {
    const QAbstractButton* checked = FGroup->checkedButton();
    return checked ? checked->property("value").toString() : QString();
}

void TfrmDialogSelectPhoneEmail::CloseDialog(int AModalResult) {
    // The callback runs before the base class closes, and only when the dialog is accepted; a
    // cancelled dialog never calls it.
    if (AModalResult == QDialog::Accepted && FOnClose)
        FOnClose(SelectedValue());
    TfrmDialogBasic::CloseDialog(AModalResult);
}
