#pragma once
// The personal categories: the four standard categories, the postbox, the user's own categories and one
// category per meeting with personal documents (following the meeting filter). Selecting a category tells
// the subscribers (the document list); changed documents refresh the counts without selecting again. The
// list menu adds, renames and deletes own categories and opens the meeting filter.
// Ownership, thread and errors as TListViewFrame; the core's refusals (virtual category, category with
// documents) pass on to the error guard of the action.

#include "eListViewBase.h"

class TUserFolderListViewFrame : public TListViewFrame {
    Q_OBJECT
public:
    explicit TUserFolderListViewFrame(QWidget* AOwner);

    // Handler for the document list's change notifications: reloads without notifying.
    void OnUserDocumentsChange(QObject* ASender);

    // Only the user's own categories (no standard categories, postbox or meeting categories).
    bool ShowUserFoldersOnly() const { return FShowUserFoldersOnly; }
    void SetShowUserFoldersOnly(bool AValue) { FShowUserFoldersOnly = AValue; }

    static const QString NoFolderSelected;
    static const QString BlankNameError;
    static const QString DeleteQuestion;
    // The same for an OParl instance, whose personal data never leave this computer.
    static const QString LocalDeleteQuestion;

protected:
    void InternalLoad() override;

private:
    void AddFolder();
    void EditFolder();
    void DeleteFolder();
    bool SelectedFolderEditable() const;

    TAction* actUserFolderAdd;
    TAction* actUserFolderEdit;
    TAction* actUserFolderDelete;
    TAction* actSetMeetingFilter;

    bool FShowUserFoldersOnly = false;
};
