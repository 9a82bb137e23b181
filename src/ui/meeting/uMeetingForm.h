#pragma once
// TMeetingForm ("Meeting"): the reading place of the program. Its left side is the navigation column:
// the tree of one meeting ("Sitzung") or the note editor of the current object ("Notiz"); its right side
// shows either the meeting's details or the document of the chosen object in the PDF window, with the
// version toolbar and the document's share button. The version workflow is TPdfVersionWorkflow and the
// note rules are TMeetingNoteEditor; this class binds them to the widgets and to the main window.
//
// Ownership: owned by its parent (the main window's screen area); owns the navigation column, the PDF
// window, the workflow and the note editor. Thread: user-interface thread. Errors are shown as error
// boxes; none reaches the caller.

#include "uMainPages.h"
#include "uMeetingDetails.h"
#include "uPdfVersionWorkflow.h"
#include "uMeetingNotes.h"
#include "uNotifyEvents.h"
#include "uShareActions.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QToolButton;
class TAction;
class TBaseSystem;
class TFileViewer;
class TMeetingObjectsListViewFrame;
class TShareButton;

class TMeetingForm : public QWidget, public IMainMeetingView {
    Q_OBJECT
public:
    TMeetingForm(TBaseSystem& ACore, IAppFormActions* AFormActions, QWidget* AParent);
    ~TMeetingForm() override;

    // ---- meeting, selection, navigation column ----
    // The meeting becomes the context: the tree shows it, the details are read again.
    void LoadMeeting(const QString& AMeetingID);
    void RefreshMeetingDetails(const QString& AMeetingID);
    // The tree selects (meetings and agenda items: expands) the object.
    void SetSelection(const QString& ASelectedObjectID, TObjectType ASelectedObjectType);
    void ShowMeetingTab();
    void ShowNoteTab();
    // Navigation column shown / hidden with its show button (document-only mode).
    void ShowNaviList();
    void ShowDocViewOnly();
    bool NaviListVisible() const;
    bool MainTabActive() const;

    // ---- notes ----
    void RefreshNote(const QString& AObjectID, TObjectType AObjectType, const QString& ANoteID,
                     const QString& AClientID, const QString& AName);
    // Saves or deletes the edited note by what the fields hold; true when something was stored.
    bool SaveMeetingViewNote();
    void NextNote();
    void PrevNote();
    QString NoteText() const;
    QString NoteName() const;
    QString NoteTitle() const;
    bool PrevNextNoteButtonsVisible() const;
    const TMeetingNoteEditor& NoteEditor() const { return *FNote; }
    // The request of the note share button: the memo text as "notiz.txt".
    void RequestNoteFileInfo(TShareFileInfo& AInfo);

    // ---- document side ----
    void LoadLastPDFVersion(const QString& AObjectID, TObjectType AObjectType, const QString& ADesc);
    void LoadStaticFile(const QString& AFilename, const QString& ADesc);
    void ShowDocument(const TPDFVersion& AVersion, const QString& ADesc);
    // Saves a pending version; failures are shown, the document stays modified.
    bool SavePDFVersion();
    void FillPdfVersions(const QString& AObjectID, TObjectType AObjectType);
    void SetPdfAnnToolbarVisible(bool AValue);
    // Details shown instead of the document (pending version saved, the document closed).
    void ShowMetaView();
    bool MetaViewShown() const;
    void HideFileView();
    void SetViewCaption(const QString& AText);
    QString ViewCaption() const;
    QString MetaCaption() const;
    // The detail rows as shown.
    const QList<TMeetingDetailRow>& MetaRows() const { return FMetaRows; }

    TFileViewer* FileView() const { return FPdfView; }
    TPdfVersionWorkflow& Versions() { return *FWorkflow; }
    TMeetingObjectsListViewFrame* ObjectsFrame() const { return FListView; }
    QString ContextMeetingID() const { return FContextMeetingID; }
    TBaseObject ContextSelectedItem() const { return FContextSelectedItem; }
    TSelectObjectEvents& SelectObjectEvents() { return FSelectObjectEvents; }
    TNoteChangedEvents& NoteChangedEvents() { return FNoteChangedEvents; }
    // The request of the document share button: the shown document as content from the store.
    void RequestDocumentFileInfo(TShareFileInfo& AInfo);

    // ---- IMainMeetingView ----
    QWidget* Widget() override { return this; }
    QList<QWidget*> ListViewFrames() override;
    void ShowStaticDocument(const QString& ACaption, const QString& AFileName) override;
    // Only while the note tab is shown: back to the tree (the note is saved); true then.
    bool GoBack() override;
    // Saves a pending version, then closes the document (logout, leaving the view).
    void ClearFileView() override;
    // Closes the document without saving (a password reset deletes all data anyway).
    void CloseFileWithoutSaving() override;
    void SaveNote() override { SaveMeetingViewNote(); }
    void ClosePopups() override;
    void ReturnToMetaView() override;
    void ShowContentAgain() override;
    bool ShowObjectIfExists(const QString& AObjectID, TObjectType AObjectType, bool ARefreshBaseObjects,
                            bool ARefreshDetails) override;
    // A document shown with the object (not the placeholder of a file that is no PDF, not a note's object)
    // opens at the first hit of the search's words.
    bool ShowSearchHit(const QString& AObjectID, TObjectType AObjectType, const QString& ASearchText, bool AAndSearch,
                       int APage) override;
    void SwitchPDFAntiAliasing() override {}

protected:
    void hideEvent(QHideEvent* AEvent) override;

private:
    void CreateControls();
    QWidget* CreateNavigationColumn();
    void CreateMetaView(QWidget* AParent);
    void CreateActions();
    void VersionsChanged();
    void cmbPdfViewVersionChange(int AIndex);
    void OnFrameSelect(QObject* ASender, const QString& AObjectID, TObjectType AObjectType, const QString& AObjectID2,
                       TObjectType AObjectType2);
    void ShowNoteState();
    void NoteSaved();
    void FillMetaRows();
    void SetNaviListVisible(bool AValue);
    void MarkRead(const QString& AObjectID, TObjectType AObjectType);

    // Controls, named as in the view's design.
    QSplitter* Splitter1 = nullptr;
    QWidget* panelList = nullptr;
    QWidget* toolbarList = nullptr;
    QToolButton* btnNoteTabSwitch = nullptr;
    QToolButton* FHideListButton = nullptr;
    QStackedWidget* tcList = nullptr;
    QWidget* tabMeetingMain = nullptr;
    QWidget* tabMeetingNote = nullptr;
    QWidget* toolbarNote = nullptr;
    QToolButton* btnPrevNote = nullptr;
    QToolButton* btnNextNote = nullptr;
    QLabel* lblNoteTitle = nullptr;
    QLineEdit* editNoteName = nullptr;
    QPlainTextEdit* meNote = nullptr;
    QWidget* layoutView = nullptr;
    QWidget* toolbarView = nullptr;
    QToolButton* btnBack = nullptr;
    QToolButton* FShowListButton = nullptr;
    QLabel* lblViewCaption = nullptr;
    QScrollArea* layoutMeta = nullptr;
    QLabel* txtMeetingMetaHeader = nullptr;
    QWidget* lvMeetingMeta = nullptr;
    QWidget* layoutPdfView = nullptr;
    QWidget* tbrPdfAnn = nullptr;
    QToolButton* btnPdfAnnMode = nullptr;
    QComboBox* cmbPdfViewVersion = nullptr;
    QToolButton* btnPdfVersDelete = nullptr;
    QToolButton* btnPdfAnnList = nullptr;
    TAction* actSwitchNoteTab = nullptr;
    TAction* actPrevNote = nullptr;
    TAction* actNextNote = nullptr;
    TAction* actPdfAnnMode = nullptr;
    TAction* actPdfVersDelete = nullptr;
    TAction* actPdfAnnList = nullptr;
    TShareButton* FShareButton = nullptr;
    TShareButton* FShareButtonNote = nullptr;

    TBaseSystem& FCore;
    IAppFormActions* FFormActionsIntf;
    TFileViewer* FPdfView = nullptr;
    TMeetingObjectsListViewFrame* FListView = nullptr;
    std::unique_ptr<TPdfVersionWorkflow> FWorkflow;
    std::unique_ptr<TMeetingNoteEditor> FNote;
    TSelectObjectEvents FSelectObjectEvents;
    TNoteChangedEvents FNoteChangedEvents;
    QString FContextMeetingID = QStringLiteral("-1");
    TBaseObject FContextSelectedItem{QStringLiteral("-1"), TObjectType::otNONE, QStringLiteral("-1"),
                                     TObjectType::otNONE};
    QList<TMeetingDetailRow> FMetaRows;
    bool FFillingVersions = false;
    bool FTabNoteActive = false;
};
