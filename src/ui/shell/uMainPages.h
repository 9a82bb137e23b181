#pragma once
// The pages of the main frame and how views fill them. The main frame owns a page stack with one page per
// navigation tag (1-8); a view registers a factory for a tag once, at static-initialisation time:
//
//   static const TMainPageRegistration reg(TMainPageTag::mpMeetings, [](TMainPageContext& ctx) {
//       auto* frame = new TMeetingListViewFrame(ctx.Content);
//       frame->Setup(ctx.Content, ctx.FormActions, {TListViewOption::lvoEnabledMenu});
//       ctx.AddListViewFrame(frame);           // refresh events + reload on page change
//   });
//
// The factory runs the first time the page is shown; ctx.Content is an empty widget with a QVBoxLayout
// (no margins). Pages 1 (start) and 7 (search) put their search panels above ctx.Content. Hooks for
// other operations of the main window (settings dialog, meeting view ...) are registered the same way.
// Thread: user-interface thread; registration during static initialisation.

#include "uConsts.h"

#include <QList>
#include <QString>

#include <functional>

class QAbstractButton;
class QLineEdit;
class QWidget;
class TStatusLog;

enum class TMainPageTag : int {
    mpStart = 1,
    mpUnread = 2,
    mpMeetings = 3,
    mpWebDocuments = 4,
    mpNotes = 5,
    mpUserDocuments = 6,
    mpSearch = 7,
    mpBaseData = 8,
    mpSynchronize = 102, // navigation item only: runs actSynchronizeStartStop
};
inline constexpr int MainPageCount = 8;

struct TMainPageContext {
    QWidget* Content = nullptr;
    IAppFormActions* FormActions = nullptr;
    // Registers a list frame (QWidget implementing IListFrameRefresh) with the main window and the page.
    std::function<void(QWidget*)> AddListViewFrame;
    // Search page and start page only: the factory sets how a search is started (text, AND switch).
    std::function<void(const QString& AText, bool AAndSearch)>* Search = nullptr;
    // Search page only: its search field and AND switch, for searching as the user types.
    QLineEdit* SearchEdit = nullptr;
    QAbstractButton* AndSwitch = nullptr;
};

using TMainPageFactory = std::function<void(TMainPageContext&)>;

struct TMainPageRegistration {
    TMainPageRegistration(TMainPageTag ATag, TMainPageFactory AFactory);
};
// The factory registered for a tag (empty when none).
TMainPageFactory MainPageFactory(TMainPageTag ATag);

// The meeting view as the main window drives it (created on first use through the hook below).
class IMainMeetingView {
public:
    virtual ~IMainMeetingView() = default;
    // The view's content; the main window puts it into its screen layout.
    virtual QWidget* Widget() = 0;
    // The view's list frames; the main window registers them for refresh events.
    virtual QList<QWidget*> ListViewFrames() { return {}; }
    // Document-only mode with ACaption, showing AFileName (a shipped file such as "Hilfe.pdf").
    virtual void ShowStaticDocument(const QString& ACaption, const QString& AFileName) = 0;
    // One step back; false when there is nothing to go back to.
    virtual bool GoBack() = 0;
    virtual void ClearFileView() = 0;
    // Closes the document without saving a pending version (all data is about to be reset).
    virtual void CloseFileWithoutSaving() {}
    virtual void SaveNote() = 0;
    virtual void ClosePopups() = 0;
    // Back to the meeting's meta view (when the main frame is shown instead).
    virtual void ReturnToMetaView() = 0;
    // After unlocking: show the content hidden by the lock again.
    virtual void ShowContentAgain() = 0;
    virtual bool ShowObjectIfExists(const QString& AObjectID, TObjectType AObjectType, bool ARefreshBaseObjects,
                                    bool ARefreshDetails) = 0;
    // As ShowObjectIfExists; a PDF document shown with the object opens at the first hit of the search
    // text's words, looked for from APage on (1-based: the page the search's snippet named; 0 unknown).
    virtual bool ShowSearchHit(const QString& AObjectID, TObjectType AObjectType, const QString& ASearchText,
                               bool AAndSearch, int APage) {
        Q_UNUSED(ASearchText);
        Q_UNUSED(AAndSearch);
        Q_UNUSED(APage);
        return ShowObjectIfExists(AObjectID, AObjectType, true, true);
    }
    virtual void SwitchPDFAntiAliasing() = 0;
};

// What the main window offers beside IAppFormActions to the search page: an object opened from a search
// result, a PDF document shown with it opened at the first hit of the search text's words. The search page
// asks its IAppFormActions for it and shows the object plainly where it is missing.
class ISearchHitActions {
public:
    virtual ~ISearchHitActions() = default;
    // APage: as IMainMeetingView::ShowSearchHit.
    virtual bool ShowSearchHit(const QString& AObjectID, TObjectType AObjectType, const QString& ASearchText,
                               bool AAndSearch, int APage) = 0;
};

// Hooks of the main window that other views provide. Each is empty until its view registers it;
// the main window then offers what it can without it.
struct TMainWindowHooks {
    // The settings dialog: owner, the interface, the status log (read, cleared, saved, followed).
    std::function<void(QWidget* AOwner, IAppFormActions* AActions, TStatusLog& ALog)> ShowSettings;
    // The meeting view (owned by AParent).
    std::function<IMainMeetingView*(QWidget* AParent, IAppFormActions* AActions)> CreateMeetingView;
};
TMainWindowHooks& MainWindowHooks();
