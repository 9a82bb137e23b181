// The list pages of the main frame: start (short meeting list below the search field), unread entries,
// meetings, web documents (folders left, documents right), notes, personal documents (categories left,
// documents right) and search. Each page's frames are
// created the first time the page is shown and registered for refreshes.
#include "eListViewWebDocuments.h"
#include "eListViewMeeting.h"
#include "eListViewNote.h"
#include "eListViewSearch.h"
#include "eListViewUnread.h"
#include "eListViewUserDocuments.h"
#include "eListViewUserFolders.h"
#include "eListViewWebFolders.h"
#include "uMainPages.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLayout>
#include <QSplitter>

namespace {

const TListViewOptions MenuOptions{TListViewOption::lvoEnabledMenu};

template <typename TFrame> TFrame* AddFrame(TMainPageContext& ACtx, QWidget* AParent, TListViewOptions AOptions) {
    auto* frame = new TFrame(AParent);
    frame->Setup(AParent, ACtx.FormActions, AOptions);
    ACtx.AddListViewFrame(frame);
    return frame;
}

const TMainPageRegistration StartPage(TMainPageTag::mpStart, [](TMainPageContext& ACtx) {
    AddFrame<TMeetingStartListViewFrame>(ACtx, ACtx.Content, MenuOptions);
    // The short list takes the height of its lines; the rest of the page stays empty.
    ACtx.Content->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
});

const TMainPageRegistration UnreadPage(TMainPageTag::mpUnread, [](TMainPageContext& ACtx) {
    AddFrame<TUnreadListViewFrame>(ACtx, ACtx.Content, MenuOptions);
});

const TMainPageRegistration MeetingsPage(TMainPageTag::mpMeetings, [](TMainPageContext& ACtx) {
    AddFrame<TMeetingListViewFrame>(ACtx, ACtx.Content, MenuOptions);
});

const TMainPageRegistration WebDocumentsPage(TMainPageTag::mpWebDocuments, [](TMainPageContext& ACtx) {
    auto* splitter = new QSplitter(Qt::Horizontal, ACtx.Content);
    splitter->setObjectName(QStringLiteral("splitterWebDocuments"));
    splitter->setChildrenCollapsible(false);
    ACtx.Content->layout()->addWidget(splitter);
    // Created before the folders so that the folders' first load already reaches the documents.
    auto* documents = new TWebDocumentListViewFrame(splitter);
    auto* folders = new TWebFolderListViewFrame(splitter);
    splitter->insertWidget(0, folders);
    folders->Setup(splitter, ACtx.FormActions, {});
    documents->Setup(splitter, ACtx.FormActions, {});
    folders->SelectObjectEvents().Add(documents, &TWebDocumentListViewFrame::OnWebFolderSelect);
    documents->WebDocumentsChangeEvents().Add(folders, &TWebFolderListViewFrame::OnWebDocumentsChange);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    ACtx.AddListViewFrame(folders);
    ACtx.AddListViewFrame(documents);
});

const TMainPageRegistration NotesPage(TMainPageTag::mpNotes, [](TMainPageContext& ACtx) {
    AddFrame<TNoteListViewFrame>(ACtx, ACtx.Content, MenuOptions);
});

const TMainPageRegistration UserDocumentsPage(TMainPageTag::mpUserDocuments, [](TMainPageContext& ACtx) {
    auto* splitter = new QSplitter(Qt::Horizontal, ACtx.Content);
    splitter->setObjectName(QStringLiteral("splitterUserDocuments"));
    splitter->setChildrenCollapsible(false);
    ACtx.Content->layout()->addWidget(splitter);
    // Created before the categories so that the categories' first load already reaches the documents.
    auto* documents = new TUserDocumentListViewFrame(splitter);
    auto* folders = new TUserFolderListViewFrame(splitter);
    splitter->insertWidget(0, folders);
    folders->Setup(splitter, ACtx.FormActions, MenuOptions);
    documents->Setup(splitter, ACtx.FormActions, MenuOptions);
    folders->SelectObjectEvents().Add(documents, &TUserDocumentListViewFrame::OnUserFolderSelect);
    documents->UserDocumentsChangeEvents().Add(folders, &TUserFolderListViewFrame::OnUserDocumentsChange);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    ACtx.AddListViewFrame(folders);
    ACtx.AddListViewFrame(documents);
});

const TMainPageRegistration SearchPage(TMainPageTag::mpSearch, [](TMainPageContext& ACtx) {
    auto* frame = AddFrame<TSearchListViewFrame>(ACtx, ACtx.Content, {});
    if (ACtx.Search)
        *ACtx.Search = [frame](const QString& AText, bool AAndSearch) { frame->DoSearch(AText, AAndSearch); };
    // Typing searches after a short pause (edits by the user only: a text copied in by Enter on the start
    // page has been searched already).
    if (ACtx.SearchEdit) {
        QLineEdit* edit = ACtx.SearchEdit;
        QAbstractButton* andSwitch = ACtx.AndSwitch;
        const auto typed = [frame, edit, andSwitch] {
            frame->SearchAsYouType(edit->text(), !andSwitch || andSwitch->isChecked());
        };
        QObject::connect(edit, &QLineEdit::textEdited, frame, typed);
        if (andSwitch)
            QObject::connect(andSwitch, &QAbstractButton::toggled, frame, typed);
    }
});

} // namespace
