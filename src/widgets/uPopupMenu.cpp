/*
 * Shows a popup frame listing bold headers and action lines in a QListWidget. Each action line
 * stores only the action's objectName, which is mapped back to the action through FActionList on
 * use. ShowMenu refreshes every line from its action, sizes the frame to its content, places it
 * below the target and shows it. A click or Enter hides the menu and triggers the action later
 * through RunSyncTask, after checking again that the action still exists and is enabled.
 */
#include "uPopupMenu.h"

#include "uAction.h"
#include "uBaseSystem.h"
#include "uFormSupport.h"

#include <QAction>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int HeaderHeight = 24;
constexpr int LineHeight = 30;
// Holds the action's objectName; header lines have none, so ActionOfLine returns nullptr for them.
constexpr int ActionNameRole = Qt::UserRole + 1;

// Paints the 16x16 pixmap at the given opacity onto a transparent one; a null icon is returned
// unchanged.
QIcon Faded(const QIcon& AIcon, double AOpacity) {
    if (AIcon.isNull())
        return AIcon;
    const QPixmap source = AIcon.pixmap(16, 16);
    QPixmap faded(source.size());
    faded.fill(Qt::transparent);
    QPainter p(&faded);
    p.setOpacity(AOpacity);
    p.drawPixmap(0, 0, source);
    p.end();
    return QIcon(faded);
}
} // namespace

THamburgerMenu::THamburgerMenu(QWidget* AOwner) : QFrame(AOwner, Qt::Popup) {
    setObjectName(QStringLiteral("HamburgerMenu"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    FListView = new QListWidget(this);
    FListView->setIconSize(QSize(16, 16));
    FListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FListView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FListView->setAccessibleName(QStringLiteral("Menü"));
    layout->addWidget(FListView);
    // Guarded, so an exception during click handling is shown as an error box and does not reach
    // the event loop.
    connect(FListView, &QListWidget::itemClicked, this, Guarded([this](QListWidgetItem* i) { LineClicked(i); }));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(6);
    shadow->setOffset(3, 3);
    shadow->setColor(QColor(0, 0, 0, 153));
    setGraphicsEffect(shadow);
    Resize();
}

void THamburgerMenu::AddHeader(const QString& AText) {
    auto* item = new QListWidgetItem(AText, FListView);
    // Enabled but not selectable: LineClicked lets a header pass and hides the menu, but finds no
    // action for it.
    item->setFlags(Qt::ItemIsEnabled);
    QFont f = item->font();
    f.setBold(true);
    item->setFont(f);
    item->setSizeHint(QSize(0, HeaderHeight));
    Resize();
}

void THamburgerMenu::AddItem(QAction* AAction) {
    // Lines are matched by name, so with two actions sharing an objectName both lines trigger the
    // first one listed; an empty name makes the line act like a header.
    FActionList.append(AAction);
    auto* item = new QListWidgetItem(FListView);
    item->setData(ActionNameRole, AAction->objectName());
    item->setSizeHint(QSize(0, LineHeight));
    UpdateLine(item, AAction);
    Resize();
}

void THamburgerMenu::Clear() {
    FListView->clear();
    FActionList.clear();
    Resize();
}

// QPointer entries turn null when their action is deleted, and those entries are skipped.
QAction* THamburgerMenu::ActionOfLine(const QListWidgetItem* AItem) const {
    const QString name = AItem->data(ActionNameRole).toString();
    if (name.isEmpty())
        return nullptr;
    for (const QPointer<QAction>& a : FActionList) {
        if (a && a->objectName() == name)
            return a;
    }
    return nullptr;
}

void THamburgerMenu::UpdateLine(QListWidgetItem* AItem, QAction* AAction) {
    AItem->setText(AAction->text().remove(QLatin1Char('&')));
    const bool enabled = AAction->isEnabled();
    AItem->setIcon(enabled ? AAction->icon() : Faded(AAction->icon(), DisabledImageOpacity));
    // LineEnabled compares against DisabledTextColor, so the text colour also records whether a
    // line is enabled.
    AItem->setForeground(enabled ? palette().color(QPalette::Text) : QColor::fromRgba(DisabledTextColor));
    // Disabled lines stay in the list (greyed) but cannot be chosen.
    AItem->setFlags(enabled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
}

// Height is the sum of the size hints (24 per header, 30 per action); width is the widest text, at
// least 50, plus 64 scaled by the device pixel ratio, then 2 more for the 1-pixel margins. For
// example, one header and two actions with a widest text of 80 at ratio 1 give 146 by 86.
void THamburgerMenu::Resize() {
    int height = 0;
    int widest = 0;
    const QFontMetrics fm(FListView->font());
    for (int i = 0; i < FListView->count(); ++i) {
        const QListWidgetItem* item = FListView->item(i);
        height += item->sizeHint().height();
        widest = qMax(widest, QFontMetrics(item->font()).horizontalAdvance(item->text()));
    }
    // Without a screen the scale is taken as 1.
    const double scale = screen() ? screen()->devicePixelRatio() : 1.0;
    const int width = qMax(widest, 50) + int(64 * scale);
    resize(width + 2, qMax(height, 20) + 2);
}

void THamburgerMenu::ShowMenu() {
    for (int i = 0; i < FListView->count(); ++i) {
        QListWidgetItem* item = FListView->item(i);
        if (QAction* action = ActionOfLine(item)) {
            if (auto* updatable = qobject_cast<TAction*>(action))
                updatable->Update();
            UpdateLine(item, action);
        }
    }
    Resize();
    // Without a placement target the menu shows wherever it already is.
    if (FPlacementTarget) {
        const QPoint bottomLeft = FPlacementTarget->mapToGlobal(QPoint(0, FPlacementTarget->height()));
        int x = bottomLeft.x() + FHorizontalOffset;
        // A negative offset aligns the menu's right edge instead: for a target at x 100 and width
        // 40, an offset of -5 and a menu width of 146, x = 100 + 40 - 5 - 146 = -11.
        if (FHorizontalOffset < 0)
            x = bottomLeft.x() + FPlacementTarget->width() + FHorizontalOffset - width();
        move(x, bottomLeft.y());
    }
    if (!FShowSelection)
        FListView->clearSelection();
    show();
    raise();
    FListView->setFocus();
}

void THamburgerMenu::SetPlacement(QWidget* APlacementTarget, int AHorizontalOffset) {
    FPlacementTarget = APlacementTarget;
    FHorizontalOffset = AHorizontalOffset;
}

int THamburgerMenu::LineCount() const { return FListView->count(); }
QString THamburgerMenu::LineText(int AIndex) const { return FListView->item(AIndex)->text(); }
bool THamburgerMenu::LineEnabled(int AIndex) const {
    return FListView->item(AIndex)->foreground().color().rgba() != DisabledTextColor;
}

void THamburgerMenu::ClickLine(int AIndex) { LineClicked(FListView->item(AIndex)); }

void THamburgerMenu::LineClicked(QListWidgetItem* AItem) {
    // Disabled lines have no item flags, so they return here and the menu stays open.
    if (!AItem || !(AItem->flags() & Qt::ItemIsEnabled))
        return;
    hide();
    // QPointer lets the deferred task notice if the action is deleted before it runs.
    QPointer<QAction> action = ActionOfLine(AItem);
    if (!action)
        return;
    // After the click has been handled: the action may open dialogs or rebuild this menu.
    RunSyncTask([action]() {
        // Checked again because the action may be deleted or disabled before the task runs;
        // GuardedRun shows any exception as an error box.
        if (action && action->isEnabled())
            GuardedRun([&]() { action->trigger(); });
    });
}

// Return and Enter act like a click on the current line; all other keys go to QFrame.
void THamburgerMenu::keyPressEvent(QKeyEvent* AEvent) {
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        LineClicked(FListView->currentItem());
        return;
    }
    QFrame::keyPressEvent(AEvent);
}
