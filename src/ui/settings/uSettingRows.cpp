/*
 * Builds the widgets of the settings dialogs and adds them to a vertical layout that the caller
 * owns. A row is a horizontal layout: the caption and the optional detail are stacked on the left
 * with stretch, and the controls follow on the right. NewActionButton makes a button that keeps
 * following its action's state, so it can be placed in a row like any other control.
 */
#include "uSettingRows.h"

#include "uAction.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QLabel* AddSettingHeader(QVBoxLayout* ALayout, const QString& ACaption) {
    auto* label = new QLabel(ACaption);
    label->setObjectName(QStringLiteral("settingHeader"));
    QFont font = label->font();
    font.setBold(true);
    // The group caption is one point larger than the default font and bold, so groups stand out
    // from the row captions below them.
    font.setPointSizeF(font.pointSizeF() + 1);
    label->setFont(font);
    label->setContentsMargins(8, 14, 8, 4);
    ALayout->addWidget(label);
    return label;
}

QWidget* AddSettingRow(QVBoxLayout* ALayout, const QString& ACaption, const QString& ADetail,
                       const QList<QWidget*>& AControls) {
    // The row has no parent until ALayout->addWidget adds it. The caller hides this widget to hide
    // the caption, the detail and the controls together.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 4, 12, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* caption = new QLabel(ACaption, row);
    caption->setObjectName(QStringLiteral("settingCaption"));
    caption->setWordWrap(true);
    texts->addWidget(caption);
    // With an empty detail, no second label is created and the caption stands alone.
    if (!ADetail.isEmpty()) {
        auto* detail = new QLabel(ADetail, row);
        detail->setObjectName(QStringLiteral("settingDetail"));
        detail->setWordWrap(true);
        QFont font = detail->font();
        font.setPointSizeF(font.pointSizeF() - 1);
        detail->setFont(font);
        QPalette palette = detail->palette();
        palette.setColor(QPalette::WindowText, QColor(0x70, 0x70, 0x70));
        detail->setPalette(palette);
        texts->addWidget(detail);
    }
    // A stretch factor of 1 on the texts, and 0 on each control, lets the captions take the free
    // width and pushes the controls to the right edge.
    layout->addLayout(texts, 1);
    for (QWidget* control : AControls) {
        control->setParent(row);
        // Accessible names set by the caller win. Only empty ones take the row's caption and
        // detail.
        if (control->accessibleName().isEmpty())
            control->setAccessibleName(ACaption);
        if (control->accessibleDescription().isEmpty())
            control->setAccessibleDescription(ADetail);
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    ALayout->addWidget(row);
    return row;
}

QPushButton* NewActionButton(TAction* AAction) {
    auto* button = new QPushButton(AAction->text());
    // The button's name is "btn" plus the action's object name without its first three characters,
    // so an action named "actSave" gives "btnSave".
    button->setObjectName(QStringLiteral("btn") + AAction->objectName().mid(3));
    // Without auto-default, pressing Enter in the dialog does not click this button.
    button->setAutoDefault(false);
    button->setAccessibleName(AAction->text());
    button->setEnabled(AAction->isEnabled());
    // Using the button as the context ends this connection when the button is destroyed. Each
    // change of the action updates both the enabled state and the caption.
    QObject::connect(AAction, &QAction::changed, button, [button, AAction] {
        button->setEnabled(AAction->isEnabled());
        button->setText(AAction->text());
    });
    QObject::connect(button, &QPushButton::clicked, AAction, [AAction] { AAction->Execute(); });
    return button;
}
