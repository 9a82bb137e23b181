#pragma once
// The grouped rows of the settings dialogs: a bold group caption, or a row with its caption, the detail
// text below it and the controls at the right. Every control gets the row's caption as accessible name.
// Thread: user-interface thread only.

#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class TAction;
class QVBoxLayout;
class QWidget;

// Adds a group caption to ALayout and returns it.
QLabel* AddSettingHeader(QVBoxLayout* ALayout, const QString& ACaption);
// Adds a row with caption, detail and the controls (in order, right-aligned) and returns the row widget
// (hide it to hide the row). The controls are re-parented into the row.
QWidget* AddSettingRow(QVBoxLayout* ALayout, const QString& ACaption, const QString& ADetail,
                       const QList<QWidget*>& AControls);

// A push button for an action: its caption, enabled with the action, running it (guarded) when clicked.
QPushButton* NewActionButton(TAction* AAction);
