#pragma once
// The web folders: the standard folder "Alle Dokumente", then the folder tree (depth-first from the base
// folder "0", each level indented). Selecting a folder tells the subscribers (the web document list);
// changed documents refresh the counts without selecting again.
// Ownership, thread and errors as TListViewFrame.

#include "eListViewBase.h"

class TWebFolderListViewFrame : public TListViewFrame {
    Q_OBJECT
public:
    explicit TWebFolderListViewFrame(QWidget* AOwner);

    // Handler for the web document list's change notifications: reloads without notifying.
    void OnWebDocumentsChange(QObject* ASender);

protected:
    void InternalLoad() override;
};
