/*
 * Helpers shared by the forms. They turn any exception into an error box instead of a crash and
 * keep a counted wait cursor. They keep a toolbar title centred in the free space between the
 * buttons, hide the on-screen keyboard, and fill accessible names for widgets that show no text.
 * GuardedRun is the one guard: TGuardedApplication sends every event delivery through it, and
 * TAction runs its handler with it.
 */
#include "uFormSupport.h"

#include "uMessageDialogs.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <exception>

// Must be called inside a catch block: the bare throw re-raises the exception being handled, so it
// can be sorted into std::exception or anything else.
QString CurrentExceptionMessage() {
    try {
        throw;
    } catch (const std::exception& e) {
        return ExceptionText(e);
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

bool GuardedRun(const std::function<void()>& AProc) {
    try {
        AProc();
        return true;
    } catch (...) {
        const QString message = CurrentExceptionMessage();
        // A second failure while showing the box must not escape either.
        try {
            TMessageDialogs::Error(message);
        } catch (...) {
            // If the error box itself throws, the message goes to the log instead.
            qWarning("%s", qUtf8Printable(message));
        }
        return false;
    }
}

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGuardedApplication::notify(QObject* AReceiver, QEvent* AEvent) {
    bool handled = false;
    // A delivery that threw reports true once its error box has been shown.
    if (!GuardedRun([&]() { handled = QApplication::notify(AReceiver, AEvent); }))
        return true;
    return handled;
}

namespace {
int& WaitDepth() {
    // Nesting depth of wait requests: only the step from 0 to 1 sets the cursor, and only the step
    // back to 0 restores it. For example, push, push, pop leaves depth 1 with the cursor still on.
    static int depth = 0;
    return depth;
}
} // namespace

void PushWaitCursor() {
    // The cursor is only touched when a QApplication exists; without one, only the count moves.
    if (WaitDepth()++ == 0 && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void PopWaitCursor() {
    // A pop with no matching push stops at zero instead of going negative.
    if (WaitDepth() == 0)
        return;
    if (--WaitDepth() == 0 && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

int WaitCursorDepth() { return WaitDepth(); }

namespace {

// Keeps the title label centred in its toolbar, shortened so that it never covers another child.
class TToolbarTitleKeeper : public QObject {
public:
    // The keeper is a child of the label, so it goes when the label does; it follows the toolbar
    // through an event filter.
    TToolbarTitleKeeper(QWidget* AToolbar, QLabel* ALabel) : QObject(ALabel), FToolbar(AToolbar), FLabel(ALabel) {
        setObjectName(QStringLiteral("lblTitleKeeper"));
        AToolbar->installEventFilter(this);
    }
    void Place() {
        if (!FToolbar || !FLabel)
            return;
        const int w = FToolbar->width();
        // Free band around the centre: from the right edge of the left controls to the left edge of the right ones.
        int left = 0, right = w;
        for (QObject* o : FToolbar->children()) {
            auto* c = qobject_cast<QWidget*>(o);
            if (!c || c == FLabel || !c->isVisible())
                continue;
            const QRect g = c->geometry();
            // Each visible child counts by its centre: one left of the middle raises the left
            // bound, one right of it lowers the right bound.
            if (g.center().x() < w / 2)
                left = qMax(left, g.right() + 1);
            else
                right = qMin(right, g.left());
        }
        const int margin = 20;
        // Example: width 600, left controls ending at 110 and right ones starting at 520 give half
        // = min(190, 220) - 20 = 170, so the label spans 130 to 470.
        const int half = qMax(0, qMin(w / 2 - left, right - w / 2) - margin);
        FLabel->setGeometry(w / 2 - half, 0, 2 * half, FToolbar->height());
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AWatched == FToolbar && (AEvent->type() == QEvent::Resize || AEvent->type() == QEvent::LayoutRequest ||
                                     AEvent->type() == QEvent::Show))
            Place();
        // Returns false, so the toolbar still handles the event itself.
        return false;
    }

private:
    QPointer<QWidget> FToolbar;
    QPointer<QLabel> FLabel;
};

} // namespace

QLabel* SetToolbarTitle(QWidget* AToolbar, const QString& ATitle) {
    // An existing title label is reused, so a second call only changes the text; the keeper is
    // created once, together with the label.
    auto* label = AToolbar->findChild<QLabel*>(QStringLiteral("lblTitle"), Qt::FindDirectChildrenOnly);
    if (!label) {
        label = new QLabel(AToolbar);
        label->setObjectName(QStringLiteral("lblTitle"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(false);
        label->setStyleSheet(QStringLiteral("color: #606060;"));
        // Clicks pass through the label to the toolbar beneath.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        new TToolbarTitleKeeper(AToolbar, label);
    }
    QString title = ATitle;
    // CRLF pairs are replaced first, so each becomes one space; line breaks become spaces because
    // the label does not wrap.
    title.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    label->setText(title);
    label->setAccessibleName(title);
    // Placed now, because a new text arrives without a resize or layout event.
    if (auto* keeper = label->findChild<QObject*>(QStringLiteral("lblTitleKeeper"), Qt::FindDirectChildrenOnly))
        static_cast<TToolbarTitleKeeper*>(keeper)->Place();
    label->show();
    label->raise();
    return label;
}

void HideVirtualKeyboard() {
    if (QGuiApplication::instance() && QGuiApplication::inputMethod()->isVisible())
        QGuiApplication::inputMethod()->hide();
}

void StyleShowPasswordButton(QAbstractButton* AButton) {
    AButton->setCheckable(true);
    AButton->setFocusPolicy(Qt::NoFocus);
    AButton->setToolTip(QStringLiteral("Kennwort anzeigen"));
    AButton->setAccessibleName(QStringLiteral("Kennwort anzeigen"));
}

void SetAccessibleNameFromText(QWidget* AWidget) {
    // A name that is already set is kept.
    if (!AWidget->accessibleName().isEmpty())
        return;
    // What shows a text is named by it through Qt and keeps following it; a name fixed here would hide
    // a later value. Only what shows no text gets one: a field its prompt, anything else its hint.
    QString name;
    if (auto* b = qobject_cast<QAbstractButton*>(AWidget)) {
        if (!b->text().isEmpty())
            return;
    } else if (auto* l = qobject_cast<QLabel*>(AWidget)) {
        if (!l->text().isEmpty())
            return;
    } else if (auto* g = qobject_cast<QGroupBox*>(AWidget)) {
        if (!g->title().isEmpty())
            return;
    } else if (auto* e = qobject_cast<QLineEdit*>(AWidget)) {
        name = e->placeholderText();
    }
    if (name.isEmpty())
        name = AWidget->toolTip();
    // The clear button Qt puts into a line edit has neither text nor hint.
    if (name.isEmpty() && qobject_cast<QAbstractButton*>(AWidget) && qobject_cast<QLineEdit*>(AWidget->parentWidget()))
        name = QStringLiteral("Eingabe löschen");
    if (!name.isEmpty())
        AWidget->setAccessibleName(name);
}

void SetAccessibleNamesRecursively(QWidget* ARoot) {
    SetAccessibleNameFromText(ARoot);
    // findChildren searches all descendants, so one call covers the whole tree as it stands at
    // that moment.
    for (QWidget* w : ARoot->findChildren<QWidget*>())
        SetAccessibleNameFromText(w);
}
