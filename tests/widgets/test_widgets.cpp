// The shared widgets: message boxes through the replaceable presenter, the dialog base, the pop-up menu,
// the icon list, the toolbar title, the error guard and the password input.

#include "dResources.h"
#include "fDialogBasic.h"
#include "uAction.h"
#include "uBaseSystem.h"
#include "uControlMover.h"
#include "uFormSupport.h"
#include "uMessageDialogs.h"
#include "uPasswordEdit.h"
#include "uPopupMenu.h"
#include "uTestChild.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TestWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void MessageDialogsRunTheProcedureOfTheAnswer_data();
    void MessageDialogsRunTheProcedureOfTheAnswer();
    void UnansweredBoxesGetTheSafeDefault();
    void InputBoxIsAsynchronous();
    void GuardShowsExceptionsAsErrorBoxes();
    void DialogBasicShowRunsInitAndReportsTheResult();
    void DialogCloseCallbackGetsResultAndObject();
    void MenuShowsDisabledActionsGreyedAndRunsEnabledOnesLater();
    void MenuWidthFollowsTheWidestLine();
    void IconListHasEightyFiveValidPictures();
    void ToolbarTitleIsCentredAndOneLine();
    void WaitCursorNests();
    void PasswordEditTogglesMaskAndClears();
    void ControlMoverIsInertWithoutKeyboardAndSlidesWithOne();
};

void TestWidgets::MessageDialogsRunTheProcedureOfTheAnswer_data() {
    QTest::addColumn<int>("kind"); // 0 ConfirmYesNo, 1 ConfirmOkCancel
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("yes") << 0 << int(TModalResult::mrYes) << "yes";
    QTest::newRow("no") << 0 << int(TModalResult::mrNo) << "no";
    // Cancelling a yes/no box runs the "no" procedure.
    QTest::newRow("yes/no cancelled counts as no") << 0 << int(TModalResult::mrCancel) << "no";
    QTest::newRow("ok") << 1 << int(TModalResult::mrOk) << "ok";
    QTest::newRow("cancel") << 1 << int(TModalResult::mrCancel) << "cancel";
}

void TestWidgets::MessageDialogsRunTheProcedureOfTheAnswer() {
    QFETCH(int, kind);
    QFETCH(int, answer);
    QFETCH(QString, expected);
    // The scoped queue records each box, and SetNextAnswer decides how the next box is answered.
    // Because of this, the confirm calls below have already run a procedure when they return.
    TScopedQueuedMessages boxes;
    boxes->SetNextAnswer(TModalResult(answer));
    QString ran;
    if (kind == 0)
        TMessageDialogs::ConfirmYesNo(
            QStringLiteral("Frage?"), TDialogType::dtConfirmation, [&] { ran = QStringLiteral("no"); },
            [&] { ran = QStringLiteral("yes"); });
    else
        TMessageDialogs::ConfirmOkCancel(
            QStringLiteral("Frage?"), TDialogType::dtWarning, [&] { ran = QStringLiteral("cancel"); },
            [&] { ran = QStringLiteral("ok"); });
    QCOMPARE(ran, expected);
    // Exactly one box is recorded, carrying the question text and the button set that matches the
    // kind.
    QCOMPARE(boxes->Shown().size(), 1);
    QCOMPARE(boxes->Shown().first().Text, QStringLiteral("Frage?"));
    QCOMPARE(boxes->Shown().first().Buttons, kind == 0 ? TDialogButtons::dbYesNo : TDialogButtons::dbOKCancel);
}

void TestWidgets::UnansweredBoxesGetTheSafeDefault() {
    TScopedQueuedMessages boxes;
    bool yes = false;
    // No answer is queued, so the yes/no box takes its default of "no". A null "no" procedure is
    // accepted, and the yes lambda never runs.
    TMessageDialogs::ConfirmYesNo(QStringLiteral("Alles löschen?"), TDialogType::dtWarning, nullptr,
                                  [&] { yes = true; });
    QVERIFY(!yes);
    TModalResult custom = TModalResult::mrNone;
    // A box with only an OK button answers mrOk by default.
    TMessageDialogs::Custom(
        QStringLiteral("x"), TDialogType::dtInformation, [&](TModalResult r) { custom = r; }, TDialogButtons::dbOK);
    QCOMPARE(custom, TModalResult::mrOk);
    TMessageDialogs::Error(QStringLiteral("kaputt"));
    TMessageDialogs::Warn(QStringLiteral("achtung"));
    TMessageDialogs::Info(QStringLiteral("hinweis"));
    // Entries 2 to 4 are checked because entries 0 and 1 are the yes/no box and the custom box
    // above.
    QCOMPARE(boxes->Shown().at(2).Type, TDialogType::dtError);
    QCOMPARE(boxes->Shown().at(3).Type, TDialogType::dtWarning);
    QCOMPARE(boxes->Shown().at(4).Type, TDialogType::dtInformation);
    QCOMPARE(boxes->ShownTexts().mid(2), (QStringList{"kaputt", "achtung", "hinweis"}));
}

void TestWidgets::InputBoxIsAsynchronous() {
    TScopedQueuedMessages boxes;
    boxes->SetNextInput(TModalResult::mrOk, QStringLiteral("Neue Kategorie"));
    QStringList values;
    TModalResult result = TModalResult::mrNone;
    TMessageDialogs::InputBox(
        QStringLiteral("Kategorie"), QStringLiteral("Name"),
        [&](TModalResult r, const QStringList& v) {
            result = r;
            values = v;
        },
        QStringLiteral("Vorgabe"));
    QCOMPARE(result, TModalResult::mrNone); // not yet: the caller's handler returns first
    // QTRY_COMPARE spins the event loop until the queued callback has delivered the OK result and
    // the typed text.
    QTRY_COMPARE(result, TModalResult::mrOk);
    QCOMPARE(values, QStringList{QStringLiteral("Neue Kategorie")});
}

void TestWidgets::GuardShowsExceptionsAsErrorBoxes() {
    TScopedQueuedMessages boxes;
    // GuardedRun returns false when the callable throws, whether it throws the project's Exception
    // or a std exception, and it shows the message as a box. It returns true when nothing is
    // thrown.
    QVERIFY(!GuardedRun([] { throw Exception(QStringLiteral("Datei fehlt.")); }));
    QVERIFY(!GuardedRun([] { throw std::runtime_error("low level"); }));
    QVERIFY(GuardedRun([] {}));
    QCOMPARE(boxes->ShownTexts(), (QStringList{"Datei fehlt.", "low level"}));
    // A guarded slot: the exception never reaches Qt.
    QPushButton button;
    // Guarded wraps the slot, so the throw inside the click handler ends as an error box.
    QObject::connect(&button, &QPushButton::clicked, Guarded([](bool) { throw Exception(QStringLiteral("Slot")); }));
    button.click();
    QCOMPARE(boxes->ShownTexts().last(), QStringLiteral("Slot"));
    // An action's execute handler is guarded as well.
    TAction action(QStringLiteral("actX"), QStringLiteral("X"), nullptr);
    action.SetOnExecute([] { throw Exception(QStringLiteral("Aktion")); });
    // Execute reports true for an enabled action even though its handler threw. After disabling,
    // it returns false.
    QVERIFY(action.Execute());
    QCOMPARE(boxes->ShownTexts().last(), QStringLiteral("Aktion"));
    action.setEnabled(false);
    QVERIFY(!action.Execute());
}

namespace {
// Mode gives the init callback something to set that can be read back from inside the running
// dialog.
class TTestDialog : public TfrmDialogBasic {
public:
    using TfrmDialogBasic::TfrmDialogBasic;
    QString Mode;
};
} // namespace

void TestWidgets::DialogBasicShowRunsInitAndReportsTheResult() {
    // Two passes: clicking "Fertig" must yield Accepted, and clicking "Abbrechen" must yield
    // Rejected.
    for (const bool done : {true, false}) {
        QString seenMode, seenTitle, seenToolbarTitle;
        // The zero-delay timer fires once Show has entered its modal loop. ActiveDialog then
        // returns the open dialog, and the lambda inspects it and clicks a button to end it.
        QTimer::singleShot(0, [&] {
            TfrmDialogBasic* d = TfrmDialogBasic::ActiveDialog();
            QVERIFY(d);
            seenMode = static_cast<TTestDialog*>(d)->Mode;
            seenTitle = d->windowTitle();
            seenToolbarTitle = Child<QLabel>(*Child<QWidget>(*d, "toolbarDialog"), "lblTitle")->text();
            QCOMPARE(Child<QPushButton>(*d, "btnDone")->text(), QStringLiteral("Fertig"));
            QCOMPARE(Child<QPushButton>(*d, "btnCancel")->text(), QStringLiteral("Abbrechen"));
            (done ? Child<QPushButton>(*d, "btnDone") : Child<QPushButton>(*d, "btnCancel"))->click();
        });
        // The init lambda must have run before the dialog is shown, since the timer sees Mode as
        // "edit". The title goes both to the window and to the toolbar's lblTitle.
        const int result = TfrmDialogBasic::Show<TTestDialog>(
            nullptr, QStringLiteral("Einstellungen"), [](TTestDialog* d) { d->Mode = QStringLiteral("edit"); },
            nullptr);
        QCOMPARE(result, done ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(seenMode, QStringLiteral("edit"));
        QCOMPARE(seenTitle, QStringLiteral("Einstellungen"));
        QCOMPARE(seenToolbarTitle, QStringLiteral("Einstellungen"));
        // Once Show has returned, no dialog may remain active.
        QCOMPARE(TfrmDialogBasic::ActiveDialog(), nullptr);
    }
}

void TestWidgets::DialogCloseCallbackGetsResultAndObject() {
    TTestDialog dialog(nullptr, nullptr, QStringLiteral("T"));
    int result = -1;
    TBaseObject object;
    // The callback receives the dialog, the result code and the object that was passed along with
    // it here.
    dialog.SetOnCloseDialog(
        [&](TfrmDialogBasic*, int r, const TBaseObject& o) {
            result = r;
            object = o;
        },
        TBaseObject{QStringLiteral("42"), TObjectType::otMeeting, QString(), TObjectType::otNONE});
    // The "please wait" state raises the wait cursor depth to 1. Rejecting the dialog must run the
    // callback and bring the depth back to 0.
    dialog.ShowPleaseWait();
    QCOMPARE(WaitCursorDepth(), 1);
    dialog.reject(); // Escape: like "Abbrechen"
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(object.ObjectID, QStringLiteral("42"));
    QCOMPARE(WaitCursorDepth(), 0); // closing removes the waiting state
}

void TestWidgets::MenuShowsDisabledActionsGreyedAndRunsEnabledOnesLater() {
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    THamburgerMenu menu(&owner);
    TAction enabled(QStringLiteral("actA"), QStringLiteral("Einstellungen ändern"), &owner);
    TAction disabled(QStringLiteral("actB"), QStringLiteral("App sperren"), &owner);
    int runs = 0;
    enabled.SetOnExecute([&] { ++runs; });
    disabled.SetOnExecute([&] { ++runs; });
    // The update handler runs when the menu opens and may change the caption.
    enabled.SetOnUpdate([](TAction* a) { a->setText(QStringLiteral("Synchronisierung abbrechen")); });
    disabled.SetOnUpdate([](TAction* a) { a->setEnabled(false); });
    menu.AddHeader(QStringLiteral("Hauptmenü"));
    menu.AddItem(&enabled);
    menu.AddItem(&disabled);
    menu.ShowMenu();
    QCOMPARE(menu.LineCount(), 3);
    QCOMPARE(menu.LineText(1), QStringLiteral("Synchronisierung abbrechen"));
    QVERIFY(menu.LineEnabled(1));
    QVERIFY(!menu.LineEnabled(2));
    // The disabled line is drawn with the menu's DisabledTextColor.
    QCOMPARE(menu.ListView()->item(2)->foreground().color().rgba(), THamburgerMenu::DisabledTextColor);
    // Clicking a disabled line runs nothing.
    menu.ClickLine(2);
    QCOMPARE(runs, 0);
    menu.ShowMenu();
    menu.ClickLine(1);
    // The click hides the menu at once. The handler runs later from the event loop, so the count
    // is still 0 until QTRY_COMPARE lets events through.
    QVERIFY(!menu.isVisible());
    QCOMPARE(runs, 0); // after the click has been handled
    QTRY_COMPARE(runs, 1);
    menu.Clear();
    QCOMPARE(menu.LineCount(), 0);
}

void TestWidgets::MenuWidthFollowsTheWidestLine() {
    QWidget owner;
    THamburgerMenu menu(&owner);
    menu.AddHeader(QStringLiteral("M"));
    // The width with only a one-letter header serves as the baseline that the long caption must
    // exceed.
    const int narrow = menu.width();
    TAction wide(QStringLiteral("actW"), QStringLiteral("App-Kennwort zurücksetzen / App-Daten löschen"), &owner);
    menu.AddItem(&wide);
    QVERIFY(menu.width() > narrow);
    QVERIFY(menu.height() >= 20);
}

void TestWidgets::IconListHasEightyFiveValidPictures() {
    const TdmResources& r = TdmResources::Instance();
    QCOMPARE(r.Icons().size(), 85);
    for (int i = 0; i < TdmResources::IconCount; ++i) {
        // Resource names are zero-padded to two digits, so index 7 loads :/icons/icon07.svg.
        QSvgRenderer svg(QStringLiteral(":/icons/icon%1.svg").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY2(svg.isValid(), qPrintable(QString::number(i)));
        const QImage image = r.Icon(i).pixmap(16, 16).toImage();
        QVERIFY2(!image.isNull(), qPrintable(QString::number(i)));
        // Something is drawn: not every pixel transparent.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        QVERIFY2(drawn, qPrintable(QString::number(i)));
    }
    // Indexes outside the list give null icons rather than failing.
    QVERIFY(r.Icon(85).isNull());
    QVERIFY(r.Icon(-1).isNull());
    QCOMPARE(TdmResources::ImageIndex(67), 67);
    QVERIFY(!TdmResources::AppIcon().isNull());
}

void TestWidgets::ToolbarTitleIsCentredAndOneLine() {
    QWidget toolbar;
    toolbar.resize(600, 40);
    auto* left = new QPushButton(QStringLiteral("Abbrechen"), &toolbar);
    left->setGeometry(0, 0, 100, 40);
    auto* right = new QPushButton(QStringLiteral("Fertig"), &toolbar);
    right->setGeometry(520, 0, 80, 40);
    toolbar.show();
    // The CRLF line break becomes a single space. The buttons are unequal (100 and 80 px), yet the
    // label must be centred on the toolbar's midpoint at 300 and stay between them.
    QLabel* title = SetToolbarTitle(&toolbar, QStringLiteral("Zeile 1\r\nZeile 2"));
    QCOMPARE(title->text(), QStringLiteral("Zeile 1 Zeile 2"));
    QCOMPARE(title->objectName(), QStringLiteral("lblTitle"));
    QVERIFY(qAbs(title->geometry().center().x() - 300) <= 1);
    QVERIFY(title->geometry().left() >= 100 && title->geometry().right() < 520);
    // A second call reuses the same label instead of adding one.
    QCOMPARE(SetToolbarTitle(&toolbar, QStringLiteral("B")), title); // reused
    toolbar.resize(800, 40);
    // After widening to 800 the label must recentre on 400. QTRY is used because the new layout
    // arrives through events.
    QTRY_VERIFY(qAbs(title->geometry().center().x() - 400) <= 1);
}

// The override cursor stays until there have been as many pops as pushes. A pop at depth 0 leaves
// the depth at 0.
void TestWidgets::WaitCursorNests() {
    QCOMPARE(WaitCursorDepth(), 0);
    PushWaitCursor();
    PushWaitCursor();
    QVERIFY(QApplication::overrideCursor());
    PopWaitCursor();
    QVERIFY(QApplication::overrideCursor());
    PopWaitCursor();
    QVERIFY(!QApplication::overrideCursor());
    PopWaitCursor(); // an extra Hide does not disturb anybody
    QCOMPARE(WaitCursorDepth(), 0);
}

void TestWidgets::PasswordEditTogglesMaskAndClears() {
    TPasswordEdit edit(QStringLiteral("Kennwort eingeben"));
    // The caption given to the constructor becomes the accessible name of the inner edit.
    QCOMPARE(edit.Edit()->accessibleName(), QStringLiteral("Kennwort eingeben"));
    QVERIFY(edit.Masked());
    edit.SetText(QStringLiteral("geheim"));
    // The show button unmasks the text, and the clear button empties it. Reset must restore the
    // mask as well as clear the text.
    edit.ShowButton()->click();
    QVERIFY(!edit.Masked());
    edit.ClearButton()->click();
    QCOMPARE(edit.Text(), QString());
    edit.SetText(QStringLiteral("x"));
    edit.Reset();
    QVERIFY(edit.Masked());
    QVERIFY(edit.Text().isEmpty());
}

void TestWidgets::ControlMoverIsInertWithoutKeyboardAndSlidesWithOne() {
    QWidget form;
    form.resize(400, 400);
    auto* panel = new QFrame(&form);
    panel->setGeometry(0, 0, 400, 400);
    auto* edit = new QLineEdit(panel);
    edit->setGeometry(10, 350, 200, 30);
    TControlMover mover(&form);
    form.show();
    // The edit is focused only after the window is active, so the focus change takes effect.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    QCOMPARE(mover.MovedControl(), nullptr); // no on-screen keyboard: nothing moves
    // A keyboard over the lower half: the panel slides up until the input ends above it.
    mover.KeyboardShown(QRect(form.mapToGlobal(QPoint(0, 200)), QSize(400, 200)));
    QCOMPARE(mover.MovedControl(), panel);
    // The edit's bottom is 350 + 30 = 380. With a 2 px gap above a keyboard top of 200, the panel
    // must rise by 182, to y = -182.
    QTRY_COMPARE(panel->y(), -(380 + 2 - 200));
    mover.KeyboardHidden();
    // When the keyboard is hidden, the panel slides back to 0 and no control counts as moved.
    QTRY_COMPARE(panel->y(), 0);
    QCOMPARE(mover.MovedControl(), nullptr);
}

int main(int argc, char** argv) {
    // A TGuardedApplication is built before the test object and handed to qExec with the
    // command-line arguments.
    TGuardedApplication app(argc, argv);
    TestWidgets test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_widgets.moc"
