#pragma once
// TfrmDialogSelectUserFolder "Kategorie auswählen": the user's own categories; "Fertig" (or a double-click on
// a category) files the document given by AddUserFolderForDocument into the chosen category.
// Ownership: shown modally through TfrmDialogBasic::Show. Thread: user-interface thread only. Errors: a
// missing choice is a warning and the dialog stays open; core errors are shown by the error guard.

#include "fDialogBasic.h"

class TUserFolderListViewFrame;

class TfrmDialogSelectUserFolder : public TfrmDialogBasic {
    Q_OBJECT
public:
    TfrmDialogSelectUserFolder(QWidget* AOwner, IAppFormActions* AFormActionsIntf, const QString& ATitle);

    // The mode: "Fertig" adds the document ADocID to the chosen category.
    void AddUserFolderForDocument(const QString& ADocID);
    void CloseDialog(int AModalResult) override;

    static const QString NothingSelected;

private:
    void UpdateDoneEnabled();
    void OnDoubleClick(QObject* ASender, const QString& AObjectID, TObjectType AObjectType, const QString& AObjectID2,
                       TObjectType AObjectType2);

    QString FDocID = QStringLiteral("-1");

    TUserFolderListViewFrame* FListView;
};
