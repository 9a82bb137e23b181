#pragma once
// The web documents of the folder chosen in the web folder list ("Alle Dokumente": every web document of
// the client; before a choice: none). A click opens the document.
// Ownership, thread and errors as TListViewFrame.

#include "eListViewBase.h"

class TWebDocumentListViewFrame : public TListViewFrame {
    Q_OBJECT
public:
    explicit TWebDocumentListViewFrame(QWidget* AOwner);

    // Handler for the web folder list's selections; other object types are ignored.
    void OnWebFolderSelect(QObject* ASender, const QString& aObjectID, TObjectType aObjectType,
                           const QString& aObjectID2, TObjectType aObjectType2);
    // Raised when the documents changed (subscribers: the web folder list).
    TNotifyEvents& WebDocumentsChangeEvents() { return fWebDocumentsChangeEvents; }

protected:
    void InternalLoad() override;

private:
    void OnClickObject(QObject* ASender, const QString& AObjectID, TObjectType AObjectType, const QString& AObjectID2,
                       TObjectType AObjectType2);

    TNotifyEvents fWebDocumentsChangeEvents;
};
