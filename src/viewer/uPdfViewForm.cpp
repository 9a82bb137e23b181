// The PDF window: toolbars, page label, annotation tools and list around the view control.
#include "uPdfViewForm.h"

#include "dResources.h"
#include "uAction.h"
#include "uBareLayout.h"
#include "uFormSupport.h"
#include "uPdfFind.h"
#include "uPdfFindBar.h"
#include "uPopupMenu.h"
#include "uToolButtons.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Size of the page toolbar's buttons.
constexpr int ViewButtonWidth = 44;
constexpr int ViewButtonHeight = 40;
// Side of the square annotation tool and colour buttons.
constexpr int ToolButtonSize = 44;
// Dynamic property that holds a colour button's RGB value, read by the painting code and by
// SelectedColor.
const char* const ColorProperty = "AnnColor";

// A colour button: a filled circle in its colour, with an outline ring while pressed.
class TColorButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // Draws the colour as a filled circle inset by 5 pixels, with no base button style.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = QColor::fromRgb(property(ColorProperty).toUInt());
        QRectF r = QRectF(rect()).adjusted(5, 5, -5, -5);
        // Near-white colours (value above 230, saturation below 20) get a grey 3-pixel outline, so
        // the circle stays visible.
        QPen pen(color.value() > 230 && color.saturation() < 20 ? QColor(Qt::gray) : color, 3);
        p.setBrush(color);
        // Pressed: a ring inset by half the pen width, then the filled circle shrunk by 7 pixels
        // on each side inside it.
        if (isChecked()) {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
            r.adjust(7, 7, -7, -7);
            p.setBrush(color);
        }
        p.setPen(pen.color());
        p.drawEllipse(r);
        // Since no base style is drawn, keyboard focus is shown here as a dotted rectangle.
        if (hasFocus()) {
            p.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect().adjusted(1, 1, -2, -2));
        }
    }
};

} // namespace

// Order matters: the actions come first because the controls bind buttons to them. The control
// needs the list and page host from CreateControls, and CreateFind needs the control and the root
// layout.
TPdfViewForm::TPdfViewForm(QWidget* aOwner) : QWidget(aOwner) {
    setObjectName(QStringLiteral("PdfViewForm"));
    setWindowTitle(QStringLiteral("PDF-View"));
    CreateActions();
    CreateControls();
    // 1. The control: the window owns it; it creates its scroll box in the page area.
    FPdfCtrl = new TPdfViewCtrl(this, nullptr, lbxAnnListView, FPageHost);
    // Each page change refreshes the label and the enabled state of the navigation actions.
    connect(FPdfCtrl, &TPdfViewCtrl::OnPageChange, this, [this] {
        UpdatePageLabel();
        UpdateActions();
    });
    // 2. Annotation tools, list and splitter hidden; annotation mode off.
    sbxAnnTypeView->setVisible(false);
    layAnnListView->setVisible(false);
    // 4. Only the text and remove tools are offered; the others stay working when shown.
    for (QToolButton* b : {btnAnnTypeHighlight, btnAnnTypeUnderline, btnAnnTypeColorBlack, btnAnnTypeColorWhite,
                           btnAnnTypeColorYellow, btnAnnTypeColorRed, btnAnnTypeColorGreen, btnAnnTypeColorBlue})
        b->setVisible(false);
    // The tool bar is wide enough for two tool buttons plus 8 pixels.
    layAnnTypeView->setFixedWidth(2 * btnAnnTypeText->width() + 8);
    CreateFind();
    UpdatePageLabel();
    UpdateActions();
}

TPdfViewForm::~TPdfViewForm() = default;

void TPdfViewForm::CreateActions() {
    struct TDef {
        TAction** Action;
        const char* Name;
        const char* Caption;
        int Icon;
    };
    // An icon of -1 means the action gets no icon here.
    const TDef defs[] = {
        {&actViewFirst, "actViewFirst", "Erste Seite", 43},
        {&actViewPrev, "actViewPrev", "Vorherige Seite", 45},
        {&actViewNext, "actViewNext", "Nächste Seite", 46},
        {&actViewLast, "actViewLast", "Letzte Seite", 44},
        {&actViewZoomIn, "actViewZoomIn", "Seite vergrößern", 41},
        {&actViewZoomOut, "actViewZoomOut", "Seite verkleinern", 42},
        // The buttons show their actions' pictures: fit page and fit width get their own ones.
        {&actViewZoomFitPage, "actViewZoomFitPage", "An Seitenhöhe anpassen", 71},
        {&actViewZoomFitWidth, "actViewZoomFitWidth", "An Seitenbreite anpassen", 72},
        {&actViewRotateLeft, "actViewRotateLeft", "Seite nach links drehen", 48},
        {&actViewRotateRight, "actViewRotateRight", "Seite nach rechts drehen", 47},
        {&actAnnotationShowMenu, "actAnnotationShowMenu", "Notiz", -1},
        {&actAnnotationEdit, "actAnnotationEdit", "Bearbeiten", -1},
        {&actAnnotationDelete, "actAnnotationDelete", "Löschen", -1},
    };
    for (const TDef& d : defs) {
        *d.Action = new TAction(QString::fromLatin1(d.Name), QString::fromUtf8(d.Caption), this);
        (*d.Action)->setToolTip((*d.Action)->text());
        if (d.Icon >= 0)
            (*d.Action)->setIcon(TdmResources::Instance().Icon(d.Icon));
    }
    // Binds a view action: running it refreshes all action states afterwards, and its update hook
    // refreshes them as well.
    const auto view = [this](TAction* a, std::function<void()> f) {
        a->SetOnExecute([this, f = std::move(f)] {
            f();
            UpdateActions();
        });
        a->SetOnUpdate([this](TAction*) { UpdateActions(); });
    };
    view(actViewFirst, [this] { FPdfCtrl->First(); });
    view(actViewPrev, [this] {
        // Prior runs only from a page after the first.
        if (FPdfCtrl->PageIndex() > 0)
            FPdfCtrl->Prior();
    });
    view(actViewNext, [this] {
        // The control's Next itself does nothing on the last page.
        if (FPdfCtrl->PageIndex() < FPdfCtrl->PageCount())
            FPdfCtrl->Next();
    });
    view(actViewLast, [this] { FPdfCtrl->Last(); });
    view(actViewZoomIn, [this] { FPdfCtrl->ZoomIn(FPdfCtrl->Zoom() + 10); });
    view(actViewZoomOut, [this] { FPdfCtrl->ZoomOut(FPdfCtrl->Zoom() - 10); });
    view(actViewZoomFitPage, [this] { FPdfCtrl->SetZoomType(pztFitPage); });
    view(actViewZoomFitWidth, [this] { FPdfCtrl->SetZoomType(pztFitWidth); });
    view(actViewRotateLeft, [this] { FPdfCtrl->RotateAntiClockwise90(); });
    view(actViewRotateRight, [this] { FPdfCtrl->RotateClockwise90(); });

    actAnnotationShowMenu->setIcon(TdmResources::Instance().Icon(40));
    actAnnotationShowMenu->SetOnExecute([this] { ShowAnnotationMenu(); });
    // The menu action works only in annotation mode. Edit and delete also need a selected list
    // line.
    actAnnotationShowMenu->SetOnUpdate([this](TAction* a) { a->setEnabled(AnnotationMode()); });
    actAnnotationEdit->SetOnExecute([this] { FPdfCtrl->EditAnnListViewItemText(SelectedListLine()); });
    actAnnotationDelete->SetOnExecute([this] { FPdfCtrl->DeleteAnnListViewItem(SelectedListLine()); });
    for (TAction* a : {actAnnotationEdit, actAnnotationDelete})
        a->SetOnUpdate([this](TAction* a) { a->setEnabled(AnnotationMode() && SelectedListLine() >= 0); });
}

QToolButton* TPdfViewForm::AddViewButton(QHBoxLayout* aLayout, TAction* aAction, const QString& aName) {
    // Created for layCtrl, where UpdateActions looks for the buttons, whatever layout takes them.
    // Every page button has a 24 x 24 icon in a 44 x 40 button.
    QToolButton* b = NewActionButton(layCtrl, aAction, aName, QSize(24, 24));
    b->setFixedSize(ViewButtonWidth, ViewButtonHeight);
    aLayout->addWidget(b);
    return b;
}

QToolButton* TPdfViewForm::AddToolButton(QHBoxLayout* aLayout, const QString& aName, const QString& aCaption,
                                         const QString& aHint, int aIcon) {
    auto* b = new QToolButton(layAnnTypeView);
    b->setObjectName(aName);
    // Checkable, so TypeButtonClick can read and reset the pressed state.
    b->setCheckable(true); // stays pressed
    b->setFixedSize(ToolButtonSize, ToolButtonSize);
    b->setIcon(TdmResources::Instance().Icon(aIcon));
    b->setIconSize(QSize(24, 24));
    b->setText(aCaption);
    // A button without a caption shows its icon only, and one with a caption shows the text under
    // the icon.
    b->setToolButtonStyle(aCaption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
    b->setToolTip(aHint);
    b->setAccessibleName(aHint);
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this, Guarded([this, b] { TypeButtonClick(b); }));
    aLayout->addWidget(b);
    return b;
}

QToolButton* TPdfViewForm::AddColorButton(QHBoxLayout* aLayout, const QString& aName, const QString& aHint,
                                          quint32 aColor) {
    auto* b = new TColorButton(layAnnTypeView);
    b->setObjectName(aName);
    b->setCheckable(true);
    b->setFixedSize(ToolButtonSize, ToolButtonSize);
    // 3. A button without icon shows the first character of its caption; its tag is its colour.
    b->setText(aHint.left(1));
    b->setToolTip(aHint);
    b->setAccessibleName(aHint);
    b->setProperty(ColorProperty, aColor);
    // A click (mouse release or keyboard) has toggled the button; the one-colour rule follows.
    connect(b, &QToolButton::clicked, this, Guarded([this, b] { ColorButtonReleased(b); }));
    aLayout->addWidget(b);
    return b;
}

void TPdfViewForm::CreateControls() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Page toolbar: a horizontally scrolling box with the buttons centred in it.
    QHBoxLayout* ctrlLayout = nullptr;
    // The panel's layout is handed back through the pointer argument.
    panCtrl = NewBarePanel(this, QStringLiteral("panCtrl"), &ctrlLayout);
    sbxCtrl = new QScrollArea(panCtrl);
    sbxCtrl->setObjectName(QStringLiteral("sbxCtrl"));
    sbxCtrl->setFrameShape(QFrame::NoFrame);
    // Only horizontal scrolling: in a narrow window the buttons scroll sideways. The height is the
    // button height plus the 2-pixel top and bottom margins.
    sbxCtrl->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbxCtrl->setWidgetResizable(true);
    sbxCtrl->setFixedHeight(ViewButtonHeight + 4);
    auto* centre = new QWidget(sbxCtrl);
    auto* centreLayout = new QHBoxLayout(centre);
    centreLayout->setContentsMargins(0, 2, 0, 2);
    QHBoxLayout* buttons = nullptr;
    layCtrl = NewBarePanel(centre, QStringLiteral("layCtrl"), &buttons, 0);
    btnViewFirst = AddViewButton(buttons, actViewFirst, QStringLiteral("btnViewFirst"));
    btnViewPrev = AddViewButton(buttons, actViewPrev, QStringLiteral("btnViewPrev"));
    lblViewPage = new QLabel(layCtrl);
    lblViewPage->setObjectName(QStringLiteral("lblViewPage"));
    lblViewPage->setAlignment(Qt::AlignCenter);
    lblViewPage->setText(QStringLiteral("0/0"));
    buttons->addWidget(lblViewPage);
    btnViewNext = AddViewButton(buttons, actViewNext, QStringLiteral("btnViewNext"));
    btnViewLast = AddViewButton(buttons, actViewLast, QStringLiteral("btnViewLast"));
    btnViewZoomOut = AddViewButton(buttons, actViewZoomOut, QStringLiteral("btnViewZoomOut"));
    btnViewZoomIn = AddViewButton(buttons, actViewZoomIn, QStringLiteral("btnViewZoomIn"));
    btnViewZoomFitWidth = AddViewButton(buttons, actViewZoomFitWidth, QStringLiteral("btnViewZoomFitWidth"));
    btnViewZoomFitPage = AddViewButton(buttons, actViewZoomFitPage, QStringLiteral("btnViewZoomFitPage"));
    btnViewRotateLeft = AddViewButton(buttons, actViewRotateLeft, QStringLiteral("btnViewRotateLeft"));
    btnViewRotateRight = AddViewButton(buttons, actViewRotateRight, QStringLiteral("btnViewRotateRight"));
    // The stretches on both sides centre the buttons while the window is wider than they are.
    centreLayout->addStretch();
    centreLayout->addWidget(layCtrl);
    centreLayout->addStretch();
    sbxCtrl->setWidget(centre);
    ctrlLayout->addWidget(sbxCtrl);
    root->addWidget(panCtrl);

    // Page area with the annotation list at its right edge behind a splitter.
    QHBoxLayout* viewLayout = nullptr;
    panView = NewBarePanel(this, QStringLiteral("panView"), &viewLayout);
    sptAnnListView = new QSplitter(Qt::Horizontal, panView);
    sptAnnListView->setObjectName(QStringLiteral("sptAnnListView"));
    sptAnnListView->setHandleWidth(15);
    // Neither side can be dragged shut.
    sptAnnListView->setChildrenCollapsible(false);
    QVBoxLayout* hostLayout = nullptr;
    FPageHost = NewBarePanel(sptAnnListView, QStringLiteral("panPage"), &hostLayout);
    QVBoxLayout* listLayout = nullptr;
    layAnnListView = NewBarePanel(sptAnnListView, QStringLiteral("layAnnListView"), &listLayout, 0);
    btnShowStartMenu = NewActionButton(layAnnListView, actAnnotationShowMenu, QStringLiteral("btnShowStartMenu"));
    auto* listBar = new QHBoxLayout;
    listBar->addStretch();
    listBar->addWidget(btnShowStartMenu);
    listLayout->addLayout(listBar);
    lbxAnnListView = new QListWidget(layAnnListView);
    lbxAnnListView->setObjectName(QStringLiteral("lbxAnnListView"));
    lbxAnnListView->setAccessibleName(QStringLiteral("Notiz-Liste"));
    lbxAnnListView->setWordWrap(true);
    listLayout->addWidget(lbxAnnListView);
    sptAnnListView->addWidget(FPageHost);
    sptAnnListView->addWidget(layAnnListView);
    // On resize, the page area takes all extra width while the list keeps its own. The starting
    // split is 600 to 140.
    sptAnnListView->setStretchFactor(0, 1);
    sptAnnListView->setStretchFactor(1, 0);
    sptAnnListView->setSizes({600, 140});
    viewLayout->addWidget(sptAnnListView);
    root->addWidget(panView, 1);
    // Selecting a list line re-evaluates whether edit and delete are enabled.
    connect(lbxAnnListView, &QListWidget::currentRowChanged, this, [this] { TAction::UpdateAll(this); });

    // Annotation tool bar at the bottom.
    sbxAnnTypeView = new QWidget(this);
    sbxAnnTypeView->setObjectName(QStringLiteral("sbxAnnTypeView"));
    sbxAnnTypeView->setFixedHeight(ToolButtonSize + 4);
    auto* typeRow = new QHBoxLayout(sbxAnnTypeView);
    typeRow->setContentsMargins(0, 2, 0, 2);
    QHBoxLayout* tools = nullptr;
    layAnnTypeView = NewBarePanel(sbxAnnTypeView, QStringLiteral("layAnnTypeView"), &tools, 0);
    btnAnnTypeText = AddToolButton(tools, QStringLiteral("btnAnnTypeText"), QStringLiteral("Notiz"),
                                   QStringLiteral("Text-Notiz anlegen"), 4);
    btnAnnTypeHighlight = AddToolButton(tools, QStringLiteral("btnAnnTypeHighlight"), QString(),
                                        QStringLiteral("Markierung einfügen"), 57);
    btnAnnTypeUnderline = AddToolButton(tools, QStringLiteral("btnAnnTypeUnderline"), QString(),
                                        QStringLiteral("Unterstreichung einfügen"), 59);
    btnAnnRemove = AddToolButton(tools, QStringLiteral("btnAnnRemove"), QString(),
                                 QStringLiteral("Kommentar/Markierung entfernen"), 38);
    btnAnnTypeColorBlack =
        AddColorButton(tools, QStringLiteral("btnAnnTypeColorBlack"), QStringLiteral("Schwarz"), ColorBlack);
    btnAnnTypeColorWhite =
        AddColorButton(tools, QStringLiteral("btnAnnTypeColorWhite"), QStringLiteral("Weiß"), ColorWhite);
    btnAnnTypeColorYellow =
        AddColorButton(tools, QStringLiteral("btnAnnTypeColorYellow"), QStringLiteral("Gelb"), ColorYellow);
    btnAnnTypeColorRed = AddColorButton(tools, QStringLiteral("btnAnnTypeColorRed"), QStringLiteral("Rot"), ColorRed);
    btnAnnTypeColorGreen =
        AddColorButton(tools, QStringLiteral("btnAnnTypeColorGreen"), QStringLiteral("Grün"), ColorGreen);
    btnAnnTypeColorBlue =
        AddColorButton(tools, QStringLiteral("btnAnnTypeColorBlue"), QStringLiteral("Blau"), ColorBlue);
    // Yellow starts pressed, so a colour is chosen from the beginning.
    btnAnnTypeColorYellow->setChecked(true);
    typeRow->addStretch();
    typeRow->addWidget(layAnnTypeView);
    typeRow->addStretch();
    root->addWidget(sbxAnnTypeView);
}

// ---- documents ----

void TPdfViewForm::ClosePdfView() {
    // The find bar and its hits go first. Then the control is deactivated, and the label and
    // actions show that no document is loaded.
    CloseFindBar();
    FFind->Clear(true);
    FPdfCtrl->SetActive(false);
    UpdatePageLabel();
    UpdateActions();
}

void TPdfViewForm::LoadFromFile(const QString& aFileName) {
    // A missing path or a directory is rejected before anything is closed.
    if (!QFileInfo(aFileName).isFile())
        throw EPdfViewError(QStringLiteral("Datei nicht vorhanden: ") + aFileName);
    CloseFindBar();
    FPdfCtrl->LoadFromFile(aFileName);
    // The chosen colour is passed to the control again after each load.
    FPdfCtrl->SetAddAnnotationColor(SelectedColor());
    UpdateActions();
}

void TPdfViewForm::LoadFromBytes(const QByteArray& aBytes) {
    CloseFindBar();
    FPdfCtrl->LoadFromBytes(aBytes);
    FPdfCtrl->SetAddAnnotationColor(SelectedColor());
    UpdateActions();
}

void TPdfViewForm::SaveToFile(const QString& aFileName) { FPdfCtrl->SaveToFile(aFileName); }

// ---- properties ----

bool TPdfViewForm::Loaded() const { return FPdfCtrl->Active() && FPdfCtrl->PageCount() > 0; }

// Never returns false: without a loaded document it throws.
bool TPdfViewForm::AnnotationAllowed() const {
    if (!Loaded())
        throw EPdfViewError(QStringLiteral("Kein PDF-Dokument geladen."));
    return true;
}

// isHidden reads the list's own hidden flag, so it holds even while the window itself is not
// shown.
bool TPdfViewForm::AnnotationListVisible() const { return FPdfCtrl->Active() && !layAnnListView->isHidden(); }

void TPdfViewForm::SetAnnotationListVisible(bool aValue) {
    // Shown first, so the control sees a visible list while it fills it for all pages.
    layAnnListView->setVisible(aValue);
    if (aValue && FPdfCtrl->Active())
        FPdfCtrl->LoadAnnListView(-1);
}

bool TPdfViewForm::AnnotationMode() const { return FPdfCtrl->AnnotationMode(); }

void TPdfViewForm::SetAnnotationMode(bool aValue) {
    FPdfCtrl->SetAnnotationMode(aValue);
    // Switching the mode either way releases every type button.
    for (QToolButton* b : TypeButtons())
        b->setChecked(false);
    sbxAnnTypeView->setVisible(aValue);
    TAction::UpdateAll(this);
}

bool TPdfViewForm::AnnotationVisible() const { return FPdfCtrl->AnnotationVisible(); }
void TPdfViewForm::SetAnnotationVisible(bool aValue) { FPdfCtrl->SetAnnotationVisible(aValue); }

bool TPdfViewForm::HasAnnotation() const {
    const TFPdf* pdf = FPdfCtrl->PdfDocument();
    if (!pdf || !FPdfCtrl->Active())
        return false;
    // Only note-type annotations count; a document with other kinds alone gives false.
    for (int page = 0; page < pdf->PageCount(); ++page)
        for (int i = 0, n = pdf->AnnotationCount(page); i < n; ++i)
            if (IsNoteSubtype(pdf->Annotation(page, i).Subtype))
                return true;
    return false;
}

bool TPdfViewForm::Modified() const { return FPdfCtrl->Modified(); }
int TPdfViewForm::PageCount() const { return FPdfCtrl->PageCount(); }
int TPdfViewForm::PageIndex() const { return FPdfCtrl->PageIndex(); }

void TPdfViewForm::SetPageIndex(int aValue) {
    // Checked here so the error names both the index and the page count.
    if (aValue < 0 || aValue >= PageCount())
        throw EPdfViewError(QStringLiteral("Seitenindex %1 außerhalb des gültigen Bereichs (Seitenzahl %2)")
                                .arg(aValue)
                                .arg(PageCount()));
    FPdfCtrl->SetPageIndex(aValue);
}

// ---- find ----

void TPdfViewForm::CreateFind() {
    // Each find action is added to the window with a shortcut that works while focus is anywhere
    // inside it. The tooltip shows the key in the platform's notation.
    const auto define = [this](TAction*& aAction, const char* aName, const char* aCaption, const QKeySequence& aKey) {
        aAction = new TAction(QString::fromLatin1(aName), QString::fromUtf8(aCaption), this);
        aAction->setShortcut(aKey);
        aAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        aAction->setToolTip(QStringLiteral("%1 (%2)").arg(aAction->text(), aKey.toString(QKeySequence::NativeText)));
        addAction(aAction);
    };
    define(actFind, "actFind", "Im Dokument suchen", QKeySequence(Qt::CTRL | Qt::Key_F));
    define(actFindNext, "actFindNext", "Nächster Treffer", QKeySequence(Qt::Key_F3));
    define(actFindPrev, "actFindPrev", "Vorheriger Treffer", QKeySequence(Qt::SHIFT | Qt::Key_F3));
    actFindPrev->setIcon(TdmResources::Instance().Icon(45));
    actFindNext->setIcon(TdmResources::Instance().Icon(46));
    actFind->SetOnExecute([this] { ShowFindBar(); });
    actFind->SetOnUpdate([this](TAction* a) { a->setEnabled(Loaded()); });
    // F3 without a search opens the bar, as Ctrl+F does.
    actFindNext->SetOnExecute([this] {
        if (FFind->Hits().Active())
            FFind->Next();
        else
            ShowFindBar();
    });
    actFindPrev->SetOnExecute([this] {
        if (FFind->Hits().Active())
            FFind->Prior();
        else
            ShowFindBar();
    });
    for (TAction* a : {actFindNext, actFindPrev})
        a->SetOnUpdate([this](TAction* a) { a->setEnabled(Loaded()); });

    // Limits how long the view is held while waiting for a first hit: after HoldForHitMs it is
    // released even without one.
    FHoldTimer = new QTimer(this);
    FHoldTimer->setSingleShot(true);
    FHoldTimer->setInterval(HoldForHitMs);
    connect(FHoldTimer, &QTimer::timeout, this, [this] { ReleaseHeldPage(); });
    FFind = new TPdfFind(*FPdfCtrl, this);
    FFindBar = new TPdfFindBar(actFindPrev, actFindNext, this);
    FFindBar->hide();
    // Between the page toolbar and the page area.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, FFindBar);
    connect(FFind, &TPdfFind::Changed, this, [this] { FindChanged(); });
    // Search requests pass through Guarded; next and close go straight to the finder and the bar.
    connect(FFindBar, &TPdfFindBar::SearchRequested, this, Guarded([this](const QString& aText) { FindText(aText); }));
    connect(FFindBar, &TPdfFindBar::NextRequested, this, [this] { FFind->Next(); });
    connect(FFindBar, &TPdfFindBar::CloseRequested, this, [this] { CloseFindBar(); });
}

void TPdfViewForm::ShowSearchHits(const QString& aSearchText, bool aAndSearch, int aPage) {
    FFindBar->SetText(aSearchText);
    FFindBar->show();
    // A page named by the search is shown at once: it renders while the search finds its hits there, and
    // the other pages are read once it is painted. Its render is asked for before the search starts: a
    // thread woken here may take this thread's processor for a while, and the page is what is waited for.
    const bool pageKnown = aPage > 0 && aPage <= FPdfCtrl->PageCount();
    if (pageKnown) {
        if (FPdfCtrl->PageIndex() != aPage - 1)
            FPdfCtrl->SetPageIndex(aPage - 1);
        layout()->activate(); // the find bar's room taken now, so the tiles asked for are the ones shown
        FPdfCtrl->PdfView()->RequestVisibleTiles();
    }
    // The search starts at the named page, or at the first page when none was named.
    FFind->Start(PdfFindWords(aSearchText, aAndSearch), std::max(0, aPage - 1), pageKnown);
    // Without a named page, the view is held with BeginUpdate while the search runs. FHeldForHit
    // keeps exactly one EndUpdate paired with it, which comes on the first hit, at the search's
    // end, on closing, or from the timer.
    if (!pageKnown && FFind->Hits().Searching() && !FHeldForHit) {
        FHeldForHit = true;
        FPdfCtrl->PdfView()->BeginUpdate();
        FHoldTimer->start();
    }
    FindChanged();
}

void TPdfViewForm::ReleaseHeldPage() {
    // Acts only while the view is held, so repeated calls do not call EndUpdate twice.
    if (!FHeldForHit)
        return;
    FHeldForHit = false;
    FHoldTimer->stop();
    FPdfCtrl->PdfView()->EndUpdate();
}

void TPdfViewForm::ShowFindBar() {
    if (!Loaded())
        return;
    FFindBar->Open();
}

void TPdfViewForm::CloseFindBar() {
    ReleaseHeldPage();
    // Read before hiding, since hiding the bar moves focus away. The scroll area then gets focus,
    // so the keys reach the page again.
    const bool hadFocus = FFindBar->isAncestorOf(QApplication::focusWidget());
    FFindBar->hide();
    FFindBar->SetText(QString());
    FFind->Clear();
    if (hadFocus && FPdfCtrl->ScrollView())
        FPdfCtrl->ScrollView()->setFocus();
}

void TPdfViewForm::FindText(const QString& aText) {
    // Searches from the bar are AND searches that start at the current page.
    FFind->Start(PdfFindWords(aText, true), std::max(0, FPdfCtrl->PageIndex()));
    FindChanged();
}

void TPdfViewForm::FindChanged() {
    // The hold ends once a current hit exists or the search has stopped.
    if (FFind->Hits().HasCurrent() || !FFind->Hits().Searching())
        ReleaseHeldPage();
    // A finder error replaces the hit count.
    FFindBar->SetCountText(FFind->Error().isEmpty() ? FFind->Hits().CountText() : FFind->Error());
}

// ---- page label and actions ----

QString TPdfViewForm::PageLabelText() const {
    const int count = FPdfCtrl->Active() ? FPdfCtrl->PageCount() : 0;
    // For example, page index 2 of 12 gives "3/12". Without pages the label shows a single space.
    return count > 0 ? QStringLiteral("%1/%2").arg(FPdfCtrl->PageIndex() + 1).arg(count) : QStringLiteral(" ");
}

QString TPdfViewForm::PageLabelSpokenText() const {
    const int count = FPdfCtrl->Active() ? FPdfCtrl->PageCount() : 0;
    return count > 0 ? QStringLiteral("Seite %1 von %2").arg(FPdfCtrl->PageIndex() + 1).arg(count)
                     : QStringLiteral("Keine Seite");
}

void TPdfViewForm::UpdatePageLabel() {
    lblViewPage->setText(PageLabelText());
    // A screen reader hears the page, not a fixed word: the name carries the value and follows it.
    const QString spoken = PageLabelSpokenText();
    lblViewPage->setAccessibleName(spoken);
    lblViewPage->setToolTip(spoken);
    // The label is 1.5 times as wide as its text, so its width follows the digits.
    lblViewPage->setFixedWidth(qRound(lblViewPage->fontMetrics().horizontalAdvance(lblViewPage->text()) * 1.5));
}

void TPdfViewForm::UpdateActions() {
    const bool loaded = Loaded();
    // Without a document, index and count are 0, so every page-turning action is off.
    const int index = loaded ? FPdfCtrl->PageIndex() : 0;
    const int count = loaded ? FPdfCtrl->PageCount() : 0;
    actViewFirst->setEnabled(loaded && index > 0);
    actViewPrev->setEnabled(loaded && index > 0);
    // Next and Last need a page after the current one. For example, index 11 of 12 disables them.
    actViewNext->setEnabled(loaded && index < count - 1);
    actViewLast->setEnabled(loaded && index < count - 1);
    for (TAction* a : {actViewZoomIn, actViewZoomOut, actViewZoomFitPage, actViewZoomFitWidth, actViewRotateLeft,
                       actViewRotateRight})
        a->setEnabled(loaded);
    // The buttons follow their actions (they are bound to them).
    for (QToolButton* b : layCtrl->findChildren<QToolButton*>())
        if (b->defaultAction())
            b->setEnabled(b->defaultAction()->isEnabled());
}

quint32 TPdfViewForm::SelectedColor() const {
    // The checked colour with the alpha byte forced to 0xFF. With none checked, only those alpha
    // bits are returned.
    for (QToolButton* b : ColorButtons())
        if (b->isChecked())
            return 0xFF000000u | b->property(ColorProperty).toUInt();
    return 0xFF000000u;
}

QList<QToolButton*> TPdfViewForm::TypeButtons() const {
    return {btnAnnTypeText, btnAnnTypeHighlight, btnAnnTypeUnderline, btnAnnRemove};
}

QList<QToolButton*> TPdfViewForm::ColorButtons() const {
    return {btnAnnTypeColorBlack, btnAnnTypeColorWhite, btnAnnTypeColorYellow,
            btnAnnTypeColorRed,   btnAnnTypeColorGreen, btnAnnTypeColorBlue};
}

// ---- annotation tools ----

void TPdfViewForm::TypeButtonClick(QToolButton* aButton) {
    // The type buttons behave like a radio group that can also be all released.
    for (QToolButton* b : TypeButtons())
        if (b != aButton)
            b->setChecked(false);
    // The remove button switches delete-on-click only and leaves the add type unchanged.
    if (aButton == btnAnnRemove) {
        FPdfCtrl->SetAnnotationDeleteOnClick(aButton->isChecked());
        return;
    }
    // Releasing a type button clears the add type.
    if (!aButton->isChecked())
        FPdfCtrl->SetAddAnnotationType(anUnknown);
    else if (aButton == btnAnnTypeText)
        FPdfCtrl->SetAddAnnotationType(anText);
    else if (aButton == btnAnnTypeHighlight)
        FPdfCtrl->SetAddAnnotationType(anHighlight);
    else if (aButton == btnAnnTypeUnderline)
        FPdfCtrl->SetAddAnnotationType(anUnderline);
}

void TPdfViewForm::ColorButtonReleased(QToolButton* aButton) {
    // One colour is always chosen: releasing the only pressed button presses it again.
    bool otherPressed = false;
    for (QToolButton* b : ColorButtons())
        otherPressed = otherPressed || (b != aButton && b->isChecked());
    // For example, releasing yellow while no other colour is pressed presses yellow again.
    if (!otherPressed && !aButton->isChecked())
        aButton->setChecked(true);
    FPdfCtrl->SetAddAnnotationColor(SelectedColor());
}

int TPdfViewForm::SelectedListLine() const {
    // A current row that is not selected counts as no line and gives -1.
    return lbxAnnListView->currentItem() && lbxAnnListView->currentItem()->isSelected() ? lbxAnnListView->currentRow()
                                                                                        : -1;
}

void TPdfViewForm::ShowAnnotationMenu() {
    // The menu is built once, on first use.
    if (!FAnnotationMenu) {
        FAnnotationMenu = new THamburgerMenu(this);
        FAnnotationMenu->AddHeader(actAnnotationShowMenu->text());
        FAnnotationMenu->AddItem(actAnnotationEdit);
        FAnnotationMenu->AddItem(actAnnotationDelete);
        // Right edges nearly aligned: 5 pixels inside the button's right edge.
        FAnnotationMenu->SetPlacement(btnShowStartMenu, -5);
    }
    FAnnotationMenu->ShowMenu();
}
