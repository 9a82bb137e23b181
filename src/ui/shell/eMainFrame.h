#pragma once
// TMainFrame: the main screen after login: a toolbar (navigation toggle, instance button, title, main
// menu button), the collapsible navigation list (tags 1-8 and 102) and the page stack whose pages the
// list views fill through TMainPageRegistration (uMainPages.h). The frame reaches the main window only
// through its IAppFormActions, the actions it is given and the host functions below.

#include "uMainPages.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QStyledItemDelegate;
class QToolButton;
class TAction;
class THamburgerMenu;

// What the main frame needs from its window.
struct TMainFrameHost {
    IAppFormActions* FormActions = nullptr;
    // The window's action of that name (actSelectInstance, actShowSettings ...); asserted present.
    std::function<TAction*(const QString& AName)> Action;
    // Registers a list frame for refresh events (TfrmTavolindMain::AddListViewFrame).
    std::function<void(QWidget*)> AddListViewFrame;
    // Whether the word index of the active instance is incomplete.
    std::function<bool()> IndexIncomplete;
};

class TMainFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int CollapsedNavigationWidth = 45;
    static constexpr int ExpandedNavigationWidth = 240;

    TMainFrame(QWidget* AParent, TMainFrameHost AHost);

    void ShowStartTab();
    // Switches to the page of a navigation tag (1-8); tag 102 runs actSynchronizeStartStop.
    void ChooseNavigationItem(int ATag);
    int ActivePageTag() const { return FActiveTag; }
    bool TabStartActive() const { return FActiveTag == int(TMainPageTag::mpStart); }
    // Re-runs the page change for the active page (reloads its lists).
    void RefreshMainActiveList();
    bool ListViewDeleteMode() const;
    void ResetListViewEditMode();
    void SetCustomTabNames(const QString& AUnreadItems, const QString& AMeetings, const QString& ADocuments);
    void HideNavigationPane();
    void ShowNavigationPane();
    bool NavigationPaneExpanded() const { return FNavigationExpanded; }
    void ClearSearchFields();
    // Starts a search as Enter in the search fields does.
    void SearchFromStartPage(const QString& AText);
    void SearchFromSearchPage(const QString& AText);
    void ShowStartMenu();
    QString Title() const;
    // The global point below the toolbar's left end, where pop-ups of the toolbar open.
    QPoint BelowToolbar() const;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    struct TPage {
        QWidget* Page = nullptr;
        QWidget* Content = nullptr;
        bool Created = false;
        QList<QPointer<QWidget>> Frames;
        std::function<void(const QString&, bool)> Search;
    };
    QWidget* BuildSearchPanel(QWidget* AParent, QLineEdit*& AEdit, const QString& AName, const QString& ACaption);
    void AddNavigationItem(int ATag, const QString& ACaption, int AIcon);
    QListWidgetItem* NavigationItem(int ATag) const;
    void ChangePage(int ATag);
    void CreatePageFrames(int ATag);
    QString PageTitle(int ATag) const;
    void StartSearch(const QString& AText);
    void SetNavigationExpanded(bool AValue);

    QWidget* toolbarMain;
    QToolButton* btnNavigation;
    QPushButton* btnSelectInstance;
    QToolButton* btnMainMenu;
    QListWidget* lvMain;
    QStackedWidget* tabMain;
    QLineEdit* edtStartSearch;
    QLineEdit* edtSearch;
    QCheckBox* swSearchAnd;
    QPushButton* btnIndexIncomplete;
    TAction* actShowStartMenu;
    TAction* actSearchIndexIncomplete;

    TMainFrameHost FHost;
    IAppFormActions* FFormActionsIntf;
    THamburgerMenu* FStartMenu = nullptr;
    QString FUnreadItemTabName;
    QString FMeetingTabName;
    QString FDocumentTabName;
    int FActiveTag = int(TMainPageTag::mpStart);
    int FLastMainSelection = int(TMainPageTag::mpStart);
    bool FNavigationExpanded = true;
    QStyledItemDelegate* FNavigationDelegate = nullptr;
    QHash<int, TPage> FPages;
};
