#pragma once
// TfrmDialogSelectUserDocument "Benutzer-Dokument auswählen": categories on the left, their documents
// (without links) on the right; "Fertig" (or a double-click on a document) links the chosen document to the
// object given by AddUserDocumentLinkForObject. Documents may be added, renamed or deleted inside; a
// deletion refreshes the meeting details and document lists even when the dialog is cancelled.
// Ownership: shown modally through TfrmDialogBasic::Show. Thread: user-interface thread only. Errors: a
// missing choice is a warning and the dialog stays open; core errors are shown by the error guard.

#include "fDialogBasic.h"

class TUserDocumentListViewFrame;
class TUserFolderListViewFrame;

class TfrmDialogSelectUserDocument : public TfrmDialogBasic {
    Q_OBJECT
public:
    TfrmDialogSelectUserDocument(QWidget* AOwner, IAppFormActions* AFormActionsIntf, const QString& ATitle);

    // The object the chosen document is linked to.
    void AddUserDocumentLinkForObject(const TBaseObject& AContextObject);
    void CloseDialog(int AModalResult) override;
    // The selected document line's ID, or "-1".
    QString SelectedDocumentID() const;

    static const QString NothingSelected;

private:
    void UpdateDoneEnabled();
    void OnDoubleClick(QObject* ASender, const QString& AObjectID, TObjectType AObjectType, const QString& AObjectID2,
                       TObjectType AObjectType2);

    TBaseObject FContextObject{QStringLiteral("-1"), TObjectType::otNONE, QStringLiteral("-1"), TObjectType::otNONE};

    QWidget* layoutFolders;
    QWidget* layoutDocuments;
    TUserFolderListViewFrame* FListViewFolders;
    TUserDocumentListViewFrame* FListViewDocuments;
};
