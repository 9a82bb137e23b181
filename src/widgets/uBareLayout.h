#pragma once
// Panels of the views' layouts: a named widget with a box layout that adds no margins of its own.
// Thread: user-interface thread only.

#include <QBoxLayout>
#include <QString>
#include <QWidget>

// A widget named AName under AParent with a box layout of type T (QHBoxLayout, QVBoxLayout) without
// margins, handed out in ALayout; ASpacing >= 0 sets the spacing. Returns the panel.
template <typename T> QWidget* NewBarePanel(QWidget* AParent, const QString& AName, T** ALayout, int ASpacing = -1) {
    auto* panel = new QWidget(AParent);
    panel->setObjectName(AName);
    auto* layout = new T(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    if (ASpacing >= 0)
        layout->setSpacing(ASpacing);
    *ALayout = layout;
    return panel;
}
