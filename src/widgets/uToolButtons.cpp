/*
 * Builds an auto-raised QToolButton for an action under the given object name; its accessible name
 * is copied once from the action's current text.
 */
#include "uToolButtons.h"

#include <QAction>
#include <QToolButton>

QToolButton* NewActionButton(QWidget* AParent, QAction* AAction, const QString& AName, const QSize& AIconSize) {
    auto* b = new QToolButton(AParent);
    b->setObjectName(AName);
    b->setDefaultAction(AAction);
    b->setAccessibleName(AAction->text());
    b->setAutoRaise(true);
    if (AIconSize.isValid())
        b->setIconSize(AIconSize);
    return b;
}
