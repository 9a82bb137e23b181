/*
 * Shows the find bar of the PDF window and turns typing into requests for the window. Each user
 * edit restarts a single-shot pause timer, and its timeout submits the field's text. Enter stops
 * the timer, then asks for the next hit when the text equals FSearched, or submits it otherwise.
 * FSearched holds the text last submitted or set from outside. Escape and the close button both
 * emit CloseRequested.
 */
#include "uPdfFindBar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {

const QString BarName = QStringLiteral("Im Dokument suchen");

// setDefaultAction gives the button the action's text, icon and enabled state. The accessible name
// is copied from the action's text once, so later changes to that text are not followed.
QToolButton* ActionButton(QWidget* aParent, QAction* aAction, const QString& aName) {
    auto* b = new QToolButton(aParent);
    b->setObjectName(aName);
    b->setDefaultAction(aAction);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setAccessibleName(aAction->text());
    return b;
}

} // namespace

TPdfFindBar::TPdfFindBar(QAction* aPrior, QAction* aNext, QWidget* aParent) : QWidget(aParent) {
    setObjectName(QStringLiteral("panFind"));
    setAccessibleName(BarName);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    edtFind = new QLineEdit(this);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setPlaceholderText(BarName);
    edtFind->setAccessibleName(BarName);
    edtFind->setMinimumWidth(220);
    btnFindPrev = ActionButton(this, aPrior, QStringLiteral("btnFindPrev"));
    btnFindNext = ActionButton(this, aNext, QStringLiteral("btnFindNext"));
    lblFindCount = new QLabel(this);
    lblFindCount->setObjectName(QStringLiteral("lblFindCount"));
    btnFindClose = new QToolButton(this);
    btnFindClose->setObjectName(QStringLiteral("btnFindClose"));
    btnFindClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    btnFindClose->setToolTip(QStringLiteral("Suche schließen"));
    btnFindClose->setAccessibleName(QStringLiteral("Suche schließen"));
    btnFindClose->setAutoRaise(true);
    row->addWidget(edtFind, 1);
    row->addWidget(btnFindPrev);
    row->addWidget(btnFindNext);
    row->addWidget(lblFindCount, 1);
    row->addWidget(btnFindClose);

    FPause.setSingleShot(true);
    FPause.setInterval(TypingPauseMs);
    connect(&FPause, &QTimer::timeout, this, &TPdfFindBar::Submit);
    // textEdited fires only on user edits, not on setText, so SetText starts no search. Each
    // keystroke restarts the 250 ms wait, so quick typing yields one search.
    connect(edtFind, &QLineEdit::textEdited, this, [this] { FPause.start(); });
    connect(edtFind, &QLineEdit::returnPressed, this, [this] {
        // Stopped first so a pending pause does not submit the same text again after Enter.
        FPause.stop();
        if (edtFind->text() == FSearched)
            Q_EMIT NextRequested();
        else
            Submit();
    });
    connect(btnFindClose, &QToolButton::clicked, this, &TPdfFindBar::CloseRequested);
}

void TPdfFindBar::Open() {
    show();
    edtFind->setFocus(Qt::ShortcutFocusReason);
    edtFind->selectAll();
}

QString TPdfFindBar::Text() const { return edtFind->text(); }

void TPdfFindBar::SetText(const QString& aText) {
    // Recording the text as searched makes a following Enter step to the next hit instead of
    // starting a new search.
    FPause.stop();
    edtFind->setText(aText);
    FSearched = aText;
}

void TPdfFindBar::SetCountText(const QString& aText) {
    lblFindCount->setText(aText);
    lblFindCount->setAccessibleName(aText);
}

QString TPdfFindBar::CountText() const { return lblFindCount->text(); }

void TPdfFindBar::keyPressEvent(QKeyEvent* aEvent) {
    if (aEvent->key() == Qt::Key_Escape) {
        Q_EMIT CloseRequested();
        return;
    }
    QWidget::keyPressEvent(aEvent);
}

void TPdfFindBar::Submit() {
    // Recorded before emitting, so a later Enter on unchanged text counts as a repeat.
    FSearched = edtFind->text();
    Q_EMIT SearchRequested(FSearched);
}
