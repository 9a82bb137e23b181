#pragma once
// The personal documents of the category chosen in the folder list. Each document line expands to the
// objects it is linked to (its "Image2" marker shows that it has links); the list menu adds documents
// (file dialog, pictures), renames, deletes, files them into categories or takes them out, links them to
// objects and opens or removes links. Files dropped onto the list are added to the category.
//
// Ownership, thread and errors as TListViewFrame; the core's refusals pass on to the action's error guard.
// New files are stored later on the user-interface thread (after the dialog or drop event has ended).

#include "eListViewExpandable.h"

#include <functional>

class TUserDocumentListViewFrame : public TListViewExpandableFrame {
    Q_OBJECT
public:
    explicit TUserDocumentListViewFrame(QWidget* AOwner);
    ~TUserDocumentListViewFrame() override;

    // Handler for the folder list's selections; other object types are ignored.
    void OnUserFolderSelect(QObject* ASender, const QString& aObjectID, TObjectType aObjectType,
                            const QString& aObjectID2, TObjectType aObjectType2);
    // Stores the file as a new document of the context category, later on the user-interface thread; then
    // the list is reloaded with the new document selected.
    void SaveNewUserDocumentDesktop(const QString& aFileName);
    // The frame's own link reader (the sub-objects of a document line).
    static void ReadUserDocumentLinks(const QString& AObjectID, TObjectType AObjectType, TDataObjectList& AList);

    // Raised after the documents changed (subscribers: the folder list).
    TNotifyEvents& UserDocumentsChangeEvents() { return fUserDocumentsChangeEvents; }
    // Set when a document was deleted through this frame.
    bool DocumentDeleted() const { return FDocumentDeleted; }

    // The file dialog of "Neues Dokument hinzufügen" (empty when cancelled); tests replace it.
    using TChooseFile = std::function<QString(QWidget* AParent)>;
    static TChooseFile& ChoosePdfFile();

    static const QString NoFolderSelected;
    static const QString NoDocumentSelected;
    static const QString NoLinkSelected;
    static const QString BlankNameError;
    static const QString DeleteQuestion;
    // The same for an OParl instance, whose personal data never leave this computer.
    static const QString LocalDeleteQuestion;

protected:
    void InternalLoad() override;
    bool UpdateListItemActions() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // The document's line with its link marker (when links are shown).
    TListViewLine DocumentLine(const TUserDocument& ADoc) const;
    // Icon 15 when the document has links, none otherwise.
    void UpdateLinkMarker(int ARow);
    bool IsDocumentLine(int ARow) const;
    bool IsLinkLine(int ARow) const;
    void NotifyDocumentsChanged();
    void OnDoubleClickObject(QObject* ASender, const QString& AObjectID, TObjectType AObjectType,
                             const QString& AObjectID2, TObjectType AObjectType2);
    // Stores a file in the context category, reloads and selects the new document.
    void StoreNewDocument(const QString& AFileName);

    void AddDocumentFromFile();
    // A picture from the camera or the library, stored as a PDF document of the context category.
    void AddPicture(bool AFromCamera);
    void ShowDocument();
    void EditDocument();
    void AddToFolder();
    void RemoveFromFolder();
    void DeleteDocument();
    void AddLink();
    void LinkAdded(int AModalResult);
    void GoToLink();
    void RemoveLink();

    TAction* actUserDocumentLinkAdd;
    TAction* actUserDocumentAddDesktop;
    TAction* actUserDocumentAddMobile;
    TAction* actUserDocumentShow;
    TAction* actUserDocumentLinkRemove;
    TAction* actUserDocumentLinkGoTo;
    TAction* actUserDocumentEdit;
    TAction* actUserDocumentAddToFolder;
    TAction* actUserDocumentRemoveFromFolder;
    TAction* actUserDocumentDelete;
    TAction* actUserDocumentAddPhoto;
    TAction* actUserDocumentAddFromLibrary;

    TNotifyEvents fUserDocumentsChangeEvents;
    bool FDocumentDeleted = false;
};
