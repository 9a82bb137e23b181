#pragma once
// TfrmDialogSelectObject "Objekt auswählen": three tabs — meetings with their agenda items, notes and
// categories. In link mode (AddObjectLinkForUserDocument) "Fertig" (or a double-click in the agenda items,
// notes or categories) links the document to what the active tab's list has selected; the close event
// then runs with the dialog's result.
// Ownership: shown modally through TfrmDialogBasic::Show. Thread: user-interface thread only. Errors: a
// missing choice is a warning and the dialog stays open; core errors are shown by the error guard.

#include "fDialogBasic.h"

class QTabWidget;
class TListViewFrame;
class TMeetingListViewFrame;
class TNoteListViewFrame;
class TUserFolderListViewFrame;

class TfrmDialogSelectObject : public TfrmDialogBasic {
    Q_OBJECT
public:
    TfrmDialogSelectObject(QWidget* AOwner, IAppFormActions* AFormActionsIntf, const QString& ATitle);

    // Link mode for the document ADocID; ACloseDialogEvent runs when the dialog closes.
    void AddObjectLinkForUserDocument(const QString& ADocID,
                                      const TInputCloseDialogWithBaseObjectEvent& ACloseDialogEvent);
    void CloseDialog(int AModalResult) override;
    // The list of the active tab ("Ungültiger ActiveTab" for any other tab).
    TListViewFrame* ActiveList() const;

    static const QString NothingSelected;

private:
    void UpdateDoneEnabled();
    void OnDoubleClick(QObject* ASender, const QString& AObjectID, TObjectType AObjectType, const QString& AObjectID2,
                       TObjectType AObjectType2);

    QString FDocID = QStringLiteral("-1");

    QTabWidget* TabControl1;
    QWidget* tabMeetingObjects;
    QWidget* tabNotes;
    QWidget* tabUserFolders;
    QWidget* layoutAIMeetings;
    QWidget* layoutAIAgendaItems;
    QWidget* layoutNotes;
    QWidget* layoutUserFolders;
    TNoteListViewFrame* FListViewNote;
    TListViewFrame* FListViewMeetingObjects;
    TMeetingListViewFrame* FListViewAIMeeting;
    TUserFolderListViewFrame* FListViewUserFolders;
};
