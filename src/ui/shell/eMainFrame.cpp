/*
 * Builds the main screen: a toolbar, a navigation list whose items carry a tag under TagRole, and
 * a stacked widget holding one page per tag in PageTags. Clicking or activating an item goes
 * through ChooseNavigationItem, which collapses the navigation, resets the edit mode of every
 * created list frame, switches the stack and calls ChangePage. ChangePage does its work only while
 * the frame is visible, so showEvent replays it for the active tag. Page content is built on the
 * first visit by CreatePageFrames from the registered factory, and the frames it reports are kept
 * per tag for reloads and edit-mode checks. The two search fields copy each other's text, and both
 * end in StartSearch.
 */
#include "eMainFrame.h"

#include "dResources.h"
#include "uAction.h"
#include "uFormSupport.h"
#include "uListFrameRefresh.h"
#include "uMessageDialogs.h"
#include "uPopupMenu.h"
#include "uSwitch.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Item data role under which each navigation item stores its tag; the click handlers read it back
// to pick the page.
constexpr int TagRole = Qt::UserRole + 1;
// Tags that get a page in the stack. Tag 102 (synchronisation) has no page because choosing it
// runs a command instead.
const int PageTags[] = {1, 2, 3, 4, 5, 6, 7, 8};

// Navigation items: icon and caption; collapsed (45 pixels) the icon alone, centred. The caption stays
// the item's text, so tool tips and screen readers keep the name.
class TNavigationDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Set by SetNavigationExpanded: true while the navigation is collapsed.
    bool IconsOnly = false;

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        if (!IconsOnly)
            return;
        // Clearing the text and the HasDisplay feature leaves no room for a caption in painting
        // and sizing, so the icon alone fills the narrow column, centred.
        AOption->text.clear();
        AOption->features.setFlag(QStyleOptionViewItem::HasDisplay, false);
        AOption->decorationAlignment = Qt::AlignCenter;
        AOption->decorationPosition = QStyleOptionViewItem::Top;
        AOption->displayAlignment = Qt::AlignCenter;
    }
};
} // namespace

// The IAppFormActions comes from the host when given, otherwise it is searched from the parent.
// Both it and the action lookup are asserted before any widget is built.
TMainFrame::TMainFrame(QWidget* AParent, TMainFrameHost AHost)
    : QFrame(AParent), FHost(std::move(AHost)), FFormActionsIntf(FHost.FormActions) {
    setObjectName(QStringLiteral("MainFrame"));
    if (!FFormActionsIntf)
        FFormActionsIntf = FindFormActions(AParent);
    TAVOLIND_ASSERT(FFormActionsIntf, QStringLiteral("TMainFrame: IAppFormActions fehlt"));
    TAVOLIND_ASSERT(FHost.Action, QStringLiteral("TMainFrame: Aktionen fehlen"));
    FUnreadItemTabName = Texts::UngeleseneEintraege;
    FMeetingTabName = Texts::Sitzungen;
    FDocumentTabName = Texts::WebDokumente;
    // The frame starts hidden. Since ChangePage returns early while hidden, no page content is
    // created or loaded until the frame is first shown.
    hide();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Toolbar
    toolbarMain = new QWidget(this);
    toolbarMain->setObjectName(QStringLiteral("toolbarMain"));
    toolbarMain->setFixedHeight(44);
    toolbarMain->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(toolbarMain);
    bar->setContentsMargins(4, 2, 4, 2);
    btnNavigation = new QToolButton(toolbarMain);
    btnNavigation->setObjectName(QStringLiteral("btnNavigation"));
    btnNavigation->setIcon(TdmResources::Instance().Icon(25));
    btnNavigation->setToolTip(QStringLiteral("Navigation ein-/ausblenden"));
    connect(btnNavigation, &QToolButton::clicked, this, [this]() { SetNavigationExpanded(!FNavigationExpanded); });
    btnSelectInstance = new QPushButton(QStringLiteral("Instanz wählen"), toolbarMain);
    btnSelectInstance->setObjectName(QStringLiteral("btnSelectInstance"));
    TAction* actSelectInstance = FHost.Action(QStringLiteral("actSelectInstance"));
    connect(btnSelectInstance, &QPushButton::clicked, actSelectInstance, &QAction::trigger);
    // The button follows the action's visibility on every later change. The line after it copies
    // the current state once, because changed fires only on later changes.
    connect(actSelectInstance, &QAction::changed, btnSelectInstance,
            [this, actSelectInstance]() { btnSelectInstance->setVisible(actSelectInstance->isVisible()); });
    btnSelectInstance->setVisible(actSelectInstance->isVisible());
    btnMainMenu = new QToolButton(toolbarMain);
    btnMainMenu->setObjectName(QStringLiteral("btnMainMenu"));
    btnMainMenu->setIcon(TdmResources::Instance().Icon(40));
    actShowStartMenu = new TAction(QStringLiteral("actShowStartMenu"), QStringLiteral("Hauptmenü anzeigen"), this);
    actShowStartMenu->SetOnExecute([this]() { ShowStartMenu(); });
    btnMainMenu->setToolTip(actShowStartMenu->text());
    connect(btnMainMenu, &QToolButton::clicked, actShowStartMenu, &QAction::trigger);
    bar->addWidget(btnNavigation);
    bar->addWidget(btnSelectInstance);
    bar->addStretch(1);
    bar->addWidget(btnMainMenu);
    root->addWidget(toolbarMain);

    // Navigation and pages
    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    root->addLayout(body, 1);
    lvMain = new QListWidget(this);
    lvMain->setObjectName(QStringLiteral("lvMain"));
    lvMain->setAccessibleName(QStringLiteral("Navigation"));
    lvMain->setIconSize(QSize(16, 16));
    lvMain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvMain->setTextElideMode(Qt::ElideNone);
    FNavigationDelegate = new TNavigationDelegate(lvMain);
    lvMain->setItemDelegate(FNavigationDelegate);
    body->addWidget(lvMain);
    tabMain = new QStackedWidget(this);
    tabMain->setObjectName(QStringLiteral("tabMain"));
    body->addWidget(tabMain, 1);

    // Items appear in this order, so tag 8 (base data) is listed above tag 7 (search). Tag 102 is
    // the synchronisation command. The third argument is the icon index in TdmResources.
    AddNavigationItem(1, Texts::Start, 0);
    AddNavigationItem(2, FUnreadItemTabName, 5);
    AddNavigationItem(3, FMeetingTabName, 2);
    AddNavigationItem(4, FDocumentTabName, 6);
    AddNavigationItem(5, Texts::Notizen, 4);
    AddNavigationItem(6, Texts::BenutzerDokumente, 13);
    AddNavigationItem(8, Texts::Stammdaten, 32);
    AddNavigationItem(7, Texts::Suche, 7);
    AddNavigationItem(102, Texts::Synchronisierung, 67);
    // Both a mouse click and item activation from the keyboard lead to the same tag handler.
    connect(lvMain, &QListWidget::itemClicked, this,
            Guarded([this](QListWidgetItem* AItem) { ChooseNavigationItem(AItem->data(TagRole).toInt()); }));
    connect(lvMain, &QListWidget::itemActivated, this,
            Guarded([this](QListWidgetItem* AItem) { ChooseNavigationItem(AItem->data(TagRole).toInt()); }));

    // Each page holds an optional search panel and a Content widget with stretch, into which the
    // factory later puts its frames. The start page gets a captioned search field; the search page
    // gets a field, an AND switch that starts on, and the index-incomplete button.
    for (int tag : PageTags) {
        TPage page;
        page.Page = new QWidget(tabMain);
        page.Page->setObjectName(QStringLiteral("tabPage%1").arg(tag));
        auto* layout = new QVBoxLayout(page.Page);
        layout->setContentsMargins(0, 0, 0, 0);
        if (tag == int(TMainPageTag::mpStart)) {
            layout->addWidget(BuildSearchPanel(page.Page, edtStartSearch, QStringLiteral("edtStartSearch"),
                                               QStringLiteral("Suche über alle Inhalte")));
            connect(edtStartSearch, &QLineEdit::returnPressed, this,
                    Guarded([this]() { SearchFromStartPage(edtStartSearch->text()); }));
        } else if (tag == int(TMainPageTag::mpSearch)) {
            layout->addWidget(BuildSearchPanel(page.Page, edtSearch, QStringLiteral("edtSearch"), QString()));
            connect(edtSearch, &QLineEdit::returnPressed, this,
                    Guarded([this]() { SearchFromSearchPage(edtSearch->text()); }));
            auto* options = new QHBoxLayout();
            swSearchAnd = new TSwitch(QStringLiteral("Nur Ergebnisse, die alle Wörter enthalten (UND)"), page.Page);
            swSearchAnd->setObjectName(QStringLiteral("swSearchAnd"));
            swSearchAnd->setChecked(true);
            options->addWidget(swSearchAnd);
            options->addStretch(1);
            btnIndexIncomplete = new QPushButton(QStringLiteral("Indizierung unvollständig"), page.Page);
            btnIndexIncomplete->setObjectName(QStringLiteral("btnIndexIncomplete"));
            btnIndexIncomplete->setIcon(TdmResources::Instance().Icon(18));
            options->addWidget(btnIndexIncomplete);
            layout->addLayout(options);
        }
        page.Content = new QWidget(page.Page);
        page.Content->setObjectName(QStringLiteral("tabContent%1").arg(tag));
        auto* content = new QVBoxLayout(page.Content);
        content->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page.Content, 1);
        tabMain->addWidget(page.Page);
        // FPages is keyed by tag; Created stays false until CreatePageFrames first runs for that
        // tag.
        FPages.insert(tag, page);
    }

    actSearchIndexIncomplete =
        new TAction(QStringLiteral("actSearchIndexIncomplete"), QStringLiteral("Index unvollständig"), this);
    actSearchIndexIncomplete->SetOnExecute([]() { TMessageDialogs::Info(Texts::SuchindizierungUnvollstaendig); });
    // The action and the button are both shown only when the host supplies IndexIncomplete and it
    // returns true; a missing function counts as a complete index.
    actSearchIndexIncomplete->SetOnUpdate([this](TAction* a) {
        const bool incomplete = FHost.IndexIncomplete && FHost.IndexIncomplete();
        a->setVisible(incomplete);
        btnIndexIncomplete->setVisible(incomplete);
    });
    connect(btnIndexIncomplete, &QPushButton::clicked, actSearchIndexIncomplete, &QAction::trigger);
    // Runs once here so the button starts in the right state; ChangePage runs it again each time
    // the search page is shown.
    actSearchIndexIncomplete->Update();

    // Stack, selection and title are set directly for the start page. ChangePage would return at
    // once here, because the frame is still hidden.
    tabMain->setCurrentWidget(FPages.value(FActiveTag).Page);
    NavigationItem(FActiveTag)->setSelected(true);
    lvMain->setCurrentItem(NavigationItem(FActiveTag));
    SetToolbarTitle(toolbarMain, PageTitle(FActiveTag));
    SetNavigationExpanded(true);
    SetAccessibleNamesRecursively(this);
}

// The created edit is written through the AEdit reference, so the caller's member field points to
// it. The caption label is added only for a non-empty caption.
QWidget* TMainFrame::BuildSearchPanel(QWidget* AParent, QLineEdit*& AEdit, const QString& AName,
                                      const QString& ACaption) {
    auto* panel = new QWidget(AParent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 8, 8, 4);
    if (!ACaption.isEmpty()) {
        auto* caption = new QLabel(ACaption, panel);
        layout->addWidget(caption);
    }
    AEdit = new QLineEdit(panel);
    AEdit->setObjectName(AName);
    AEdit->setPlaceholderText(QStringLiteral("Suchen"));
    AEdit->setAccessibleName(QStringLiteral("Suchen"));
    AEdit->setClearButtonEnabled(true);
    layout->addWidget(AEdit);
    return panel;
}

void TMainFrame::AddNavigationItem(int ATag, const QString& ACaption, int AIcon) {
    auto* item = new QListWidgetItem(TdmResources::Instance().Icon(AIcon), ACaption, lvMain);
    item->setData(TagRole, ATag);
    item->setToolTip(ACaption);
}

// Linear search over the items by stored tag; returns null when no item carries ATag.
QListWidgetItem* TMainFrame::NavigationItem(int ATag) const {
    for (int i = 0; i < lvMain->count(); ++i) {
        if (lvMain->item(i)->data(TagRole).toInt() == ATag)
            return lvMain->item(i);
    }
    return nullptr;
}

void TMainFrame::SetNavigationExpanded(bool AValue) {
    FNavigationExpanded = AValue;
    // The static_cast relies on the constructor always installing a TNavigationDelegate.
    static_cast<TNavigationDelegate*>(FNavigationDelegate)->IconsOnly = !AValue;
    // The width is 240 pixels expanded and 45 collapsed; the delegate flag above decides whether
    // captions are drawn at all.
    lvMain->setFixedWidth(AValue ? ExpandedNavigationWidth : CollapsedNavigationWidth);
    lvMain->doItemsLayout(); // row sizes follow the captions shown or left out
    lvMain->viewport()->update();
}

void TMainFrame::HideNavigationPane() { SetNavigationExpanded(false); }
void TMainFrame::ShowNavigationPane() { SetNavigationExpanded(true); }

void TMainFrame::ChooseNavigationItem(int ATag) {
    // The navigation collapses on every choice, including the synchronisation command and unknown
    // tags.
    HideNavigationPane();
    if (ATag == int(TMainPageTag::mpSynchronize)) {
        // The synchronisation item is a command: the page selection stays where it was.
        lvMain->setCurrentItem(NavigationItem(FActiveTag));
        FHost.Action(QStringLiteral("actSynchronizeStartStop"))->Execute();
        return;
    }
    if (!FPages.contains(ATag))
        return;
    // Lists left behind keep no marking or delete mode.
    for (const TPage& page : FPages) {
        for (const QPointer<QWidget>& frame : page.Frames) {
            if (auto* f = dynamic_cast<IListFrameRefresh*>(frame.data()))
                f->ResetEditMode();
        }
    }
    tabMain->setCurrentWidget(FPages.value(ATag).Page);
    // FActiveTag changes even when ChangePage returns early for a hidden frame, so the next
    // showEvent loads the newly chosen page.
    FActiveTag = ATag;
    ChangePage(ATag);
}

void TMainFrame::ChangePage(int ATag) {
    if (!isVisible())
        return;
    // Frames are created only on the first visit, but every visit reloads each frame of the page
    // through Load.
    CreatePageFrames(ATag);
    for (const QPointer<QWidget>& frame : FPages.value(ATag).Frames) {
        if (auto* f = dynamic_cast<IListFrameRefresh*>(frame.data()))
            f->Load();
    }
    SetToolbarTitle(toolbarMain, PageTitle(ATag));
    FLastMainSelection = ATag;
    lvMain->setCurrentItem(NavigationItem(ATag));
    // Edit modes of the active page are reset again, after its frames were loaded.
    ResetListViewEditMode();
    if (ATag == int(TMainPageTag::mpSearch))
        actSearchIndexIncomplete->Update();
}

void TMainFrame::CreatePageFrames(int ATag) {
    // operator[] inserts an empty page for an unknown tag. Created is set before the factory
    // lookup, so a tag without a factory, or whose factory throws, is not tried again.
    TPage& page = FPages[ATag];
    if (page.Created)
        return;
    page.Created = true;
    const TMainPageFactory factory = MainPageFactory(TMainPageTag(ATag));
    if (!factory)
        return;
    TMainPageContext ctx;
    ctx.Content = page.Content;
    ctx.FormActions = FFormActionsIntf;
    // Each frame the factory reports is stored under this page's tag and, when the host supplies
    // it, passed on to AddListViewFrame for refresh events.
    ctx.AddListViewFrame = [this, ATag](QWidget* AFrame) {
        FPages[ATag].Frames.append(AFrame);
        if (FHost.AddListViewFrame)
            FHost.AddListViewFrame(AFrame);
    };
    // The factory may store a search function here; StartSearch calls it later.
    ctx.Search = &page.Search;
    // Only the search page receives the search edit and the AND switch.
    if (ATag == int(TMainPageTag::mpSearch)) {
        ctx.SearchEdit = edtSearch;
        ctx.AndSwitch = swSearchAnd;
    }
    factory(ctx);
}

// Tags 2 to 4 use the names SetCustomTabNames may change. Synchronisation and unknown tags fall
// through to an empty title.
QString TMainFrame::PageTitle(int ATag) const {
    switch (TMainPageTag(ATag)) {
    case TMainPageTag::mpStart:
        return Texts::Start;
    case TMainPageTag::mpSearch:
        return Texts::Suche;
    case TMainPageTag::mpWebDocuments:
        return FDocumentTabName;
    case TMainPageTag::mpMeetings:
        return FMeetingTabName;
    case TMainPageTag::mpNotes:
        return Texts::Notizen;
    case TMainPageTag::mpUnread:
        return FUnreadItemTabName;
    case TMainPageTag::mpUserDocuments:
        return Texts::BenutzerDokumente;
    case TMainPageTag::mpBaseData:
        return Texts::Stammdaten;
    case TMainPageTag::mpSynchronize:
        break;
    }
    return QString();
}

QString TMainFrame::Title() const {
    // The result is empty when the toolbar has no child label named lblTitle.
    auto* label = toolbarMain->findChild<QLabel*>(QStringLiteral("lblTitle"));
    return label ? label->text() : QString();
}

QPoint TMainFrame::BelowToolbar() const { return toolbarMain->mapToGlobal(QPoint(0, toolbarMain->height())); }

void TMainFrame::showEvent(QShowEvent* AEvent) {
    QFrame::showEvent(AEvent);
    // Spontaneous show events come from the window system, such as restoring a minimised window.
    // Only shows triggered by the application itself load the active page.
    if (!AEvent->spontaneous())
        ChangePage(FActiveTag);
}

void TMainFrame::ShowStartTab() { ChooseNavigationItem(int(TMainPageTag::mpStart)); }

void TMainFrame::RefreshMainActiveList() { ChangePage(FActiveTag); }

// Only unread and note list frames count, matched by class name. A destroyed frame gives an empty
// class name and is skipped.
bool TMainFrame::ListViewDeleteMode() const {
    for (const QPointer<QWidget>& frame : FPages.value(FActiveTag).Frames) {
        const QString cls = frame ? QString::fromLatin1(frame->metaObject()->className()) : QString();
        if (cls != QLatin1String("TUnreadListViewFrame") && cls != QLatin1String("TNoteListViewFrame"))
            continue;
        if (auto* f = dynamic_cast<IListFrameRefresh*>(frame.data()); f && f->EditMode())
            return true;
    }
    return false;
}

void TMainFrame::ResetListViewEditMode() {
    for (const QPointer<QWidget>& frame : FPages.value(FActiveTag).Frames) {
        if (auto* f = dynamic_cast<IListFrameRefresh*>(frame.data()))
            f->ResetEditMode();
    }
}

// For example, a meetings name is stored in FMeetingTabName and becomes the text and tool tip of
// item 3. The toolbar title is redrawn only when tag 2, 3 or 4 is active.
void TMainFrame::SetCustomTabNames(const QString& AUnreadItems, const QString& AMeetings, const QString& ADocuments) {
    FUnreadItemTabName = AUnreadItems;
    FMeetingTabName = AMeetings;
    FDocumentTabName = ADocuments;
    const std::pair<int, QString> captions[] = {{2, AUnreadItems}, {3, AMeetings}, {4, ADocuments}};
    for (const auto& [tag, caption] : captions) {
        NavigationItem(tag)->setText(caption);
        NavigationItem(tag)->setToolTip(caption);
    }
    if (FActiveTag >= 2 && FActiveTag <= 4)
        SetToolbarTitle(toolbarMain, PageTitle(FActiveTag));
}

void TMainFrame::ClearSearchFields() {
    edtStartSearch->clear();
    edtSearch->clear();
}

void TMainFrame::StartSearch(const QString& AText) {
    // The search page is created even if it was never visited, so a registered Search function
    // exists. Without one, only the status message appears. The AND flag comes from the switch.
    CreatePageFrames(int(TMainPageTag::mpSearch));
    const auto& search = FPages[int(TMainPageTag::mpSearch)].Search;
    if (search)
        search(AText, swSearchAnd->isChecked());
    FFormActionsIntf->Status(QStringLiteral("Suche nach \"%1\"").arg(AText), TStatusType::stInfo, StatusTargetsDefault);
}

void TMainFrame::SearchFromStartPage(const QString& AText) {
    // The search page is chosen first, which loads it when the frame is visible. Its field then
    // takes the text, and the search runs.
    ChooseNavigationItem(int(TMainPageTag::mpSearch));
    edtSearch->setText(AText);
    StartSearch(AText);
}

void TMainFrame::SearchFromSearchPage(const QString& AText) {
    edtStartSearch->setText(AText);
    StartSearch(AText);
}

// The main menu is built on the first call, from the host's actions looked up by name, and reused
// afterwards.
void TMainFrame::ShowStartMenu() {
    if (!FStartMenu) {
        FStartMenu = new THamburgerMenu(this);
        FStartMenu->AddHeader(QStringLiteral("Hauptmenü"));
        for (const char* name : {"actShowSettings", "actSynchronizeStartStop", "actShowChangeAppPassword",
                                 "actShowHelp", "actShowImprint", "actShowPrivacyPolicy", "actLockApp"})
            FStartMenu->AddItem(FHost.Action(QString::fromLatin1(name)));
        FStartMenu->SetPlacement(btnMainMenu, -5);
    }
    FStartMenu->ShowMenu();
}
