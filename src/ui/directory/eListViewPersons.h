#pragma once
// TPersonListViewFrame: the right list of the directory page — the persons of the committee, function or
// parliamentary group chosen on the left, each with the detail of TPersonDetailSource. From a line the user
// calls a number or writes an e-mail; with several numbers or addresses a choice dialog asks which one.
// Ownership, thread and errors as TListViewFrame; a refused hand-over to the desktop is a warning in the
// status log.

#include "eListViewBase.h"

class TPersonListViewFrame : public TListViewFrame {
    Q_OBJECT
public:
    explicit TPersonListViewFrame(QWidget* AOwner);
    ~TPersonListViewFrame() override;

    // Selections of the left list: committees, functions and parties load their persons, others are ignored.
    void OnBaseDataSelect(QObject* ASender, const QString& aObjectID, TObjectType aObjectType,
                          const QString& aObjectID2, TObjectType aObjectType2);
    void OnClosePhoneSelectionDialog(const QString& ASelectedValue);
    void OnCloseMailSelectionDialog(const QString& ASelectedValue);

    // Subscribed by the left list; never raised here.
    TNotifyEvents& PersonsChangeEvents() { return fPersonsChangeEvents; }

    static const QString NoPhone;
    static const QString NoMail;

protected:
    void InternalLoad() override;

private:
    void LoadPersons(const QString& AContextID, TObjectType AContextType);
    void OnClickObject(QObject* ASender, const QString& AObjectID, TObjectType AObjectType, const QString& AObjectID2,
                       TObjectType AObjectType2);
    void CallPerson();
    void MailPerson();

    TAction* actPersonCall;
    TAction* actPersonSendMail;

    TNotifyEvents fPersonsChangeEvents;
};
