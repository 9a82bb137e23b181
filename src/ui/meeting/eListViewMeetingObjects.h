#pragma once
// TMeetingObjectsListViewFrame: the tree of one meeting in the meeting view's navigation column — the
// meeting, its agenda items in two groups, and on expansion their documents and linked personal
// documents. A click shows the object through the main window; the form's selection and note events
// select lines and refresh markers. Personal documents are linked, added from a file (dialog or dropped
// onto the tree) and unlinked here.
//
// The select-personal-document dialog and the photo helper come from other units through
// MeetingObjectsHooks(); their actions stay hidden until a hook is registered.
//
// Ownership, thread and errors as TListViewFrame (files that cannot be stored are listed in one error box;
// the others are stored).

#include "eListViewExpandable.h"

#include <QStringList>

#include <functional>

class TBaseSystem;

struct TMeetingObjectsHooks {
    // Opens the select-personal-document dialog modally; the dialog links the chosen document to
    // AContextObject and asks for the refreshes itself.
    std::function<void(QWidget* AOwner, IAppFormActions* AActions, const TBaseObject& AContextObject)>
        SelectUserDocument;
    // Takes a picture (from the camera or, AFromLibrary, the picture library) and writes it as a PDF to
    // ATargetFile; false when cancelled. Errors as exceptions with the German message.
    std::function<bool(QWidget* AOwner, bool AFromLibrary, const QString& ATargetFile)> TakePhoto;
    // Whether the platform has a camera / a picture library.
    std::function<bool(bool AFromLibrary)> PhotoSourceAvailable;
};
TMeetingObjectsHooks& MeetingObjectsHooks();

class TMeetingObjectsListViewFrame : public TListViewExpandableFrame {
    Q_OBJECT
public:
    explicit TMeetingObjectsListViewFrame(QWidget* AOwner);
    ~TMeetingObjectsListViewFrame() override;

    static const QString NoMeetingOrAgendaItemSelected; // "Keine Sitzung oder BV ausgewählt"
    static const QString NoDocumentLinkSelected;        // "Kein Dokument-Link ausgewählt"

    // The form's selection: a meeting becomes the context (tree rebuilt), anything else is selected
    // (meetings and agenda items expanded); then the frame's subscribers are told.
    void OnObjectSelect(QObject* ASender, const QString& AObjectID, TObjectType AObjectType, const QString& AObjectID2,
                        TObjectType AObjectType2);
    // A note of the object changed: its line's markers are computed again.
    void OnNoteChanged(QObject* ASender, const QString& ANoteID, const QString& AObjectID, TObjectType AObjectType);

    // Stores the files as new personal documents linked to the selected line's object (for a document
    // line: its parent). Folders are skipped; empty or unreadable files are reported. Returns how many
    // were stored.
    int AddFiles(const QStringList& AFiles);
    // Files dropped on a line: the line is selected first.
    int DropFiles(const QStringList& AFiles, int ARow);
    // Removes the link of the selected personal document line to its parent; the parent is selected again.
    void RemoveSelectedLink();
    // The line's object to link new documents to, or otNONE.
    TBaseObject SelectedLinkTarget() const;

protected:
    void InternalLoad() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void OnClickObject(QObject* ASender, const QString& AObjectID, TObjectType AObjectType, const QString& AObjectID2,
                       TObjectType AObjectType2);
    // Selects the object's line; a line inside a collapsed parent is reached by expanding the parent
    // (AParent, or the line's own second object). Meetings and agenda items are expanded. Returns the row.
    int SelectInTree(const TBaseObject& AObject);
    void SelectAndExpand(int ARow);
    void ReloadKeepingSelection(const TBaseObject& ASelect);
    void AddNewFromDialog();
    void AddPhoto(bool AFromLibrary);
    void StoredStatus(const TUserDocument& ADoc);
    void UpdateActions();

    TAction* actUserDocumentLinkAdd;
    TAction* actUserDocumentAddNew;
    TAction* actUserDocumentLinkRemove;
    TAction* actUserDocumentAddPhoto;
    TAction* actUserDocumentAddFromLibrary;
};
