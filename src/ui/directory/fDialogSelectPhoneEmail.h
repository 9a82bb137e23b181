#pragma once
// TfrmDialogSelectPhoneEmail ("Auswählen"): lets the user pick one of up to four phone numbers or e-mail
// addresses. Empty values are hidden; the first shown value is preselected. "Fertig" hands the chosen
// value to the close callback; "Abbrechen" closes without calling it.
// Thread: user-interface thread only.

#include "fDialogBasic.h"

#include <array>
#include <functional>

class QButtonGroup;
class QRadioButton;

using THandleCloseEvent = std::function<void(const QString& ASelectedValue)>;

class TfrmDialogSelectPhoneEmail : public TfrmDialogBasic {
    Q_OBJECT
public:
    TfrmDialogSelectPhoneEmail(QWidget* AOwner, IAppFormActions* AFormActionsIntf, const QString& ATitle);

    void InitSelectionValues(const QString& AVal1, const QString& AVal2, const QString& AVal3, const QString& AVal4);
    void SetOnClose(THandleCloseEvent AEvent) { FOnClose = std::move(AEvent); }
    // The text of the checked button; empty when none is checked.
    QString SelectedValue() const;

    void CloseDialog(int AModalResult) override;

private:
    std::array<QRadioButton*, 4> Buttons() const { return {RadioButton1, RadioButton2, RadioButton3, RadioButton4}; }

    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;

    QButtonGroup* FGroup;
    THandleCloseEvent FOnClose;
};
