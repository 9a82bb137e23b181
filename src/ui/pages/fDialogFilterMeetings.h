#pragma once
// TfrmDialogFilterMeetings: the meeting filter (committees, meeting state, meetings without content, date
// range). It opens with the active filter; "Fertig" stores the filter, saves the settings and asks for the
// meeting and category lists to be refreshed; "Abbrechen" changes nothing.
// Ownership: shown modally through TfrmDialogBasic::Show. Thread: user-interface thread only. Errors: core
// errors while saving are shown by the error guard and the dialog stays open.

#include "fDialogBasic.h"
#include "uFilterSettings.h"

class QComboBox;
class QDateEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;
class TSwitch;

class TfrmDialogFilterMeetings : public TfrmDialogBasic {
    Q_OBJECT
public:
    TfrmDialogFilterMeetings(QWidget* AOwner, IAppFormActions* AFormActionsIntf, const QString& ATitle);

    void CloseDialog(int AModalResult) override;

    // The filter as the controls show it.
    TFilterSettings FilterFromControls() const;

    static const QString NoCommitteesText;

private:
    void AddGroupHeader(const QString& AText);
    QWidget* AddItem(const QString& AText, const QString& ADetail, QWidget* AControl);
    void FillFromFilter(const TFilterSettings& AFilter);
    void RelativeTimerangeChanged();
    void SetAllCommitteesChecked(bool AChecked);
    void Save();

    QScrollArea* lbFilterMeetings;
    TSwitch* switchFilterByCommittee;
    QListWidget* lvCommittees;
    QPushButton* btnAllCommittees;
    QPushButton* btnNoCommittees;
    QComboBox* cbMeetingState;
    TSwitch* switchHideMeetingsWithoutContent;
    TSwitch* switchFilterByMeetingDate;
    TSwitch* switchFilterMeetingsByRelativeTimerange;
    QSpinBox* spinFilterMeetingsMonthsPast;
    QSpinBox* spinFilterMeetingsMonthsFuture;
    QDateEdit* dateEditFilterMeetingsFrom;
    QDateEdit* dateEditFilterMeetingsTo;
    // The rows of the date range, shown or hidden by the relative switch.
    QWidget* itemMonthsPast;
    QWidget* itemMonthsFuture;
    QWidget* itemDateFrom;
    QWidget* itemDateTo;

    QVBoxLayout* FListLayout;
};
