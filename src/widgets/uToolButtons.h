#pragma once
// The tool buttons of the views' toolbars: a flat button for an action, named for tests and screen
// readers. Thread: user-interface thread only.

#include <QSize>
#include <QString>

class QAction;
class QToolButton;
class QWidget;

// A flat tool button named AName under AParent that shows and triggers AAction; its accessible name is the
// action's text (a shortcut in the tooltip is not read out). AIconSize, when valid, sets the icon size.
QToolButton* NewActionButton(QWidget* AParent, QAction* AAction, const QString& AName,
                             const QSize& AIconSize = QSize());
