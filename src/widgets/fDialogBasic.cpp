/*
 * Builds the common modal dialog: a margin-free background holding a 40-pixel toolbar (Cancel,
 * title, Done) above the content area. The buttons only trigger the two actions, and both actions
 * close through CloseDialog. CloseDialog reports the result, calls the close handler, clears the
 * wait cursor and ends exec. While it runs, exec records the dialog in a process-wide list, so
 * ActiveDialog can return the innermost running dialog. The wait flag pairs each ShowPleaseWait
 * with exactly one pop of the shared wait cursor.
 */
#include "fDialogBasic.h"

#include "uFormSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Dialogs currently inside exec, innermost last; the QPointer entries turn null if a dialog is
// deleted before its exec returns.
QList<QPointer<TfrmDialogBasic>>& ShownDialogs() {
    static QList<QPointer<TfrmDialogBasic>> dialogs;
    return dialogs;
}
} // namespace

TfrmDialogBasic::TfrmDialogBasic(QWidget* AOwner, IAppFormActions* AFormActionsIntf, const QString& ATitle)
    : QDialog(AOwner), fFormActionsIntf(AFormActionsIntf) {
    setObjectName(QStringLiteral("frmDialogBasic"));
    setWindowFlags(Qt::Dialog | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(1000, 600);
    setWindowTitle(ATitle);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    panelBackground = new QWidget(this);
    panelBackground->setObjectName(QStringLiteral("panelBackground"));
    outer->addWidget(panelBackground);
    auto* background = new QVBoxLayout(panelBackground);
    background->setContentsMargins(0, 0, 0, 0);
    background->setSpacing(0);

    toolbarDialog = new QWidget(panelBackground);
    toolbarDialog->setObjectName(QStringLiteral("toolbarDialog"));
    toolbarDialog->setFixedHeight(40);
    toolbarDialog->setAutoFillBackground(true);
    background->addWidget(toolbarDialog);
    auto* bar = new QHBoxLayout(toolbarDialog);
    bar->setContentsMargins(4, 2, 4, 2);

    actButtonDone = new QAction(QStringLiteral("Fertig"), this);
    actButtonDone->setObjectName(QStringLiteral("actButtonDone"));
    actButtonCancel = new QAction(QStringLiteral("Abbrechen"), this);
    actButtonCancel->setObjectName(QStringLiteral("actButtonCancel"));
    // Accept and reject both go through CloseDialog, so the close handler runs whichever button or
    // key closes the dialog.
    connect(actButtonDone, &QAction::triggered, this, Guarded([this](bool) { CloseDialog(QDialog::Accepted); }));
    connect(actButtonCancel, &QAction::triggered, this, Guarded([this](bool) { CloseDialog(QDialog::Rejected); }));

    btnCancel = new QPushButton(actButtonCancel->text(), toolbarDialog);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedWidth(100);
    // Only Done is the default button: Enter accepts, and Cancel does not become the default when
    // it takes focus.
    btnCancel->setAutoDefault(false);
    // The buttons just trigger the actions, so a click and a direct trigger of an action take the
    // same path.
    connect(btnCancel, &QPushButton::clicked, actButtonCancel, &QAction::trigger);
    btnDone = new QPushButton(actButtonDone->text(), toolbarDialog);
    btnDone->setObjectName(QStringLiteral("btnDone"));
    btnDone->setFixedWidth(73);
    btnDone->setDefault(true);
    connect(btnDone, &QPushButton::clicked, actButtonDone, &QAction::trigger);
    bar->addWidget(btnCancel);
    bar->addStretch(1);
    bar->addWidget(btnDone);
    SetToolbarTitle(toolbarDialog, ATitle);

    layoutMain = new QWidget(panelBackground);
    layoutMain->setObjectName(QStringLiteral("layoutMain"));
    auto* main = new QVBoxLayout(layoutMain);
    main->setContentsMargins(0, 0, 0, 0);
    background->addWidget(layoutMain, 1);

    // A dialog opened over a maximised window opens maximised as well.
    if (AOwner && AOwner->window()->isMaximized())
        setWindowState(windowState() | Qt::WindowMaximized);
    // Runs last, so every widget built above gets its accessible name.
    SetAccessibleNamesRecursively(this);
}

TfrmDialogBasic::~TfrmDialogBasic() {
    // A dialog freed while still in its wait state gives back its share of the shared wait cursor.
    if (FPleaseWait)
        PopWaitCursor();
}

TfrmDialogBasic* TfrmDialogBasic::ActiveDialog() {
    auto& dialogs = ShownDialogs();
    // Drops the entries of dialogs that are already destroyed before answering.
    while (!dialogs.isEmpty() && !dialogs.last())
        dialogs.removeLast();
    return dialogs.isEmpty() ? nullptr : dialogs.last().data();
}

int TfrmDialogBasic::exec() {
    // The entry exists only while QDialog::exec runs its loop; removeAll also clears a second
    // entry left by a nested exec of the same dialog.
    ShownDialogs().append(this);
    const int result = QDialog::exec();
    ShownDialogs().removeAll(QPointer<TfrmDialogBasic>(this));
    return result;
}

void TfrmDialogBasic::CloseDialog(int AModalResult) {
    if (fFormActionsIntf)
        fFormActionsIntf->Status(QStringLiteral("Dialog: %1").arg(AModalResult), TStatusType::stDebug,
                                 StatusTargetsDefault);
    if (FOnCloseDialog)
        FOnCloseDialog(this, AModalResult, FCloseDialogBaseObject);
    // Clears the wait cursor before done, so it is not left on after the dialog hides.
    HidePleaseWait();
    done(AModalResult);
}

// Escape and the close button take the Cancel action's path, so CloseDialog runs with Rejected
// instead of QDialog closing directly.
void TfrmDialogBasic::reject() { actButtonCancel->trigger(); }

void TfrmDialogBasic::ShowPleaseWait() {
    HideVirtualKeyboard();
    // The flag makes repeated calls push the cursor only once, and HidePleaseWait pops only while
    // the flag is set, which keeps the shared count balanced.
    if (!FPleaseWait) {
        FPleaseWait = true;
        PushWaitCursor();
    }
}

void TfrmDialogBasic::HidePleaseWait() {
    if (FPleaseWait) {
        FPleaseWait = false;
        PopWaitCursor();
    }
}
