// The directory page's two lists (offscreen): groups in print order, the persons of the chosen entry with
// their details, calling and mailing through the choice dialog, and what reaches the desktop.
#include "eListViewBaseData.h"
#include "eListViewPersons.h"
#include "eMainFrame.h"
#include "fDialogSelectPhoneEmail.h"
#include "fTavolindMain.h"
#include "uAction.h"
#include "uDatabase.h"
#include "uListTestHelpers.h"
#include "uMessageDialogs.h"
#include "uLoggedInCore.h"
#include "uRecordingFormActions.h"
#include "ui_test_support.h"
#include "uTestChild.h"

#include <QDesktopServices>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Builds a person with the same text as display name and surname; every other field keeps its
// default, so a person with no further fields set has no numbers, addresses or roles.
TPerson Person(const QString& AID, const QString& AName, const QString& ASalutation) {
    TPerson p;
    p.FID = AID;
    p.FDisplayName = AName;
    p.FSurname = AName;
    p.FSalutationType = ASalutation;
    return p;
}

// A small directory: two committees (print orders "10" and "9"), a function, a party, three persons.
void FillDirectory(TDBData& ADB) {
    // The expected order in groupsInPrintOrder puts Werkausschuss (print order "10") before
    // Bauausschuss ("9"), the reverse of an ascending numeric order.
    ADB.SaveCommittee(TCommittee::Create(QStringLiteral("c9"), QStringLiteral("Bauausschuss"), QString(),
                                         QStringLiteral("9"), QString(), QString(), QString(), QString()));
    // The two IDs at the end name Anna and Bert as deputies; personsOfTheChosenEntry expects "2.
    // Vertreterin" for Anna ("Frau") and "3. Vertreter" for Bert ("Herr").
    ADB.SaveCommittee(TCommittee::Create(QStringLiteral("c10"), QStringLiteral("Werkausschuss"), QString(),
                                         QStringLiteral("10"), QString(), QString(), QStringLiteral("anna"),
                                         QStringLiteral("bert")));
    ADB.SaveFunction(TFunction::Create(QStringLiteral("f1"), QStringLiteral("Mitglied"), QString(), QString(),
                                       QStringLiteral("Mitglied"), QStringLiteral("Mitglied")));
    ADB.SaveParty(TParty::Create(QStringLiteral("p1"), QStringLiteral("Bürgerliste"), QString(), QString(), QString(),
                                 QString(), QString(), QString()));
    TPerson anna = Person(QStringLiteral("anna"), QStringLiteral("Anna Alt"), QStringLiteral("Frau"));
    anna.FStreet = QStringLiteral("Marktplatz 1");
    anna.FCity = QStringLiteral("Musterstadt");
    // The only number Anna has; callWithOnlyTheFourthNumber expects it alone in the choice dialog,
    // on the fourth radio button.
    anna.FMobile2 = QStringLiteral("0170 4444");
    // The address carries "?", "=", "&" and "/", which mailIsEncoded expects percent-encoded
    // inside the address part of the mailto URL.
    anna.FEmail1 = QStringLiteral("anna@example.de?subject=x&attach=/etc/passwd");
    TPerson bert = Person(QStringLiteral("bert"), QStringLiteral("Bert Berg"), QStringLiteral("Herr"));
    TPerson carl = Person(QStringLiteral("carl"), QStringLiteral("Carl Clou"), QStringLiteral("Herr"));
    for (const TPerson& p : {anna, bert, carl})
        ADB.SavePerson(p);
    // Only Anna's committee link names a function and a party, so only her line in c10 shows
    // "Mitglied, Bürgerliste" before her deputy role.
    ADB.SavePersonCommitteeLink(TPersonCommitteeLink::Create(QStringLiteral("anna"), QStringLiteral("c10"),
                                                             QStringLiteral("f1"), QStringLiteral("p1")));
    ADB.SavePersonCommitteeLink(
        TPersonCommitteeLink::Create(QStringLiteral("bert"), QStringLiteral("c10"), QString(), QString()));
    ADB.SavePersonCommitteeLink(
        TPersonCommitteeLink::Create(QStringLiteral("carl"), QStringLiteral("c9"), QString(), QString()));
    // These separate links are what list Anna under the function f1 and the party p1, and they
    // give those groups their counts of one.
    ADB.SavePersonFunctionLink(TPersonFunctionLink::Create(QStringLiteral("anna"), QStringLiteral("f1")));
    ADB.SavePersonPartyLink(TPersonPartyLink::Create(QStringLiteral("anna"), QStringLiteral("p1")));
}

// The directory page as the main frame builds it.
struct TDirectoryPage {
    // Records what the frames ask of their form: the tests read its Calls and StatusLines.
    TRecordingFormActions Actions;
    QWidget Window;
    TBaseDataListViewFrame* Left;
    TPersonListViewFrame* Right;
    TDirectoryPage() {
        Window.resize(1000, 700);
        Right = new TPersonListViewFrame(&Window);
        Left = new TBaseDataListViewFrame(&Window);
        // The left list gets no options; the right one only selects on a click and keeps its menu
        // enabled, as the main frame's page does.
        Left->Setup(&Window, &Actions, {});
        Right->Setup(&Window, &Actions, {TListViewOption::lvoSelectItemOnly, TListViewOption::lvoEnabledMenu});
        // Wiring in both directions: a selection on the left fills the right list through
        // OnBaseDataSelect, and a change of persons on the right reaches the left through
        // OnBaseDataChange.
        Left->SelectObjectEvents().Add(Right, &TPersonListViewFrame::OnBaseDataSelect);
        Right->PersonsChangeEvents().Add(Left, &TBaseDataListViewFrame::OnBaseDataChange);
        Left->setGeometry(0, 0, 400, 700);
        Right->setGeometry(400, 0, 600, 700);
        Window.show();
    }
    // Finds the line of the object in the left model and clicks it, which runs the wiring above
    // and reloads the right list.
    void Select(TObjectType AType, const QString& AID) { Left->ClickLine(Left->Model().FindObject(AType, AID)); }
    void SelectPerson(const QString& AID) {
        // Sets the person directly without a click; the second ID and type stay "-1" and otNONE,
        // as in the other selections of this file.
        Right->SetSelection({AID, TObjectType::otPerson, QStringLiteral("-1"), TObjectType::otNONE});
    }
};

// Answers the next choice dialog: records its visible values and checked button, then runs AAnswer.
struct TChoice {
    // Values of the visible radio buttons, in button order.
    QStringList Visible;
    // One-based number of the checked button; stays -1 when none is checked.
    int Checked = -1;
    QString Title;
};
// The choice is read after Execute returns, so the dialog must be answered while the action runs:
// a timer polls every 20 ms for the active dialog and presses "done" when ADone is true, otherwise
// "cancel".
void AnswerNextChoice(TChoice& AChoice, bool ADone) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, &AChoice, ADone] {
        // Any other active dialog, or one not yet visible, just waits for the next tick.
        auto* dialog = qobject_cast<TfrmDialogSelectPhoneEmail*>(TfrmDialogBasic::ActiveDialog());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the dialog is read, so each call answers exactly one dialog.
        timer->stop();
        timer->deleteLater();
        AChoice.Title = dialog->windowTitle();
        const QRadioButton* buttons[] = {
            Child<QRadioButton>(*dialog, "RadioButton1"), Child<QRadioButton>(*dialog, "RadioButton2"),
            Child<QRadioButton>(*dialog, "RadioButton3"), Child<QRadioButton>(*dialog, "RadioButton4")};
        // Buttons 1 to 4 map to indices 0 to 3, so Checked = i + 1; for example, a check on
        // RadioButton4 gives 4.
        for (int i = 0; i < 4; ++i) {
            if (buttons[i]->isVisible())
                AChoice.Visible << buttons[i]->property("value").toString();
            if (buttons[i]->isChecked())
                AChoice.Checked = i + 1;
        }
        (ADone ? Child<QAction>(*dialog, "actButtonDone") : Child<QAction>(*dialog, "actButtonCancel"))->trigger();
    });
    timer->start();
}

// Stands in for the desktop: QDesktopServices::setUrlHandler invokes the slot named "open" with
// the URL, and the tests compare the collected URLs.
class TLinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;
public Q_SLOTS:
    void open(const QUrl& AUrl) { Urls.append(AUrl); }
};

} // namespace

class TestPersonLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void groupsInPrintOrder();
    void personsOfTheChosenEntry();
    void otherSelectionsLeaveThePersonsAlone();
    void callWithOnlyTheFourthNumber();
    void mailIsEncoded();
    void withoutNumbersOrAddresses();
    void refusedHandOverIsLogged();
    void directoryPageOfTheMainWindow();
};

void TestPersonLists::groupsInPrintOrder() {
    {
        // The inner block ends the first core and page before the second, empty core is built.
        TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
        FillDirectory(test.SideDB());
        TDirectoryPage page;
        page.Left->Load();
        QCOMPARE(Lines(*page.Left), QStringList({"# Gremien (2)", "Werkausschuss", "Bauausschuss", "# Funktionen (1)",
                                                 "Mitglied", "# Fraktionen (1)", "Bürgerliste"}));
        QCOMPARE(page.Left->Model().Line(1).ImageIndex, 81);
        QCOMPARE(page.Left->Model().Line(1).Detail, QStringLiteral("2 Personen"));
    }
    // Without any directory data every group says so.
    TLoggedInCore empty(TLoggedInCoreOptions().ProgramCore());
    TDirectoryPage emptyPage;
    emptyPage.Left->Load();
    // Each group shows only its "Keine" heading, and the right list stays empty because nothing is
    // chosen.
    QCOMPARE(Lines(*emptyPage.Left), QStringList({"# Keine Gremien", "# Keine Funktionen", "# Keine Fraktionen"}));
    QCOMPARE(Lines(*emptyPage.Right), QStringList());
}

void TestPersonLists::personsOfTheChosenEntry() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    FillDirectory(test.SideDB());
    TDirectoryPage page;
    page.Left->Load();
    // Selecting on the left sets the right list's context to the chosen committee.
    page.Select(TObjectType::otCommittee, QStringLiteral("c10"));
    QCOMPARE(page.Right->ContextObjectID(), QStringLiteral("c10"));
    QCOMPARE(Lines(*page.Right), QStringList({"# Personen (2)", "Anna Alt", "Bert Berg"}));
    const TListViewLine& anna = page.Right->Model().Line(1);
    QCOMPARE(anna.ImageIndex, 84);
    QCOMPARE(anna.Identity.ObjectType, TObjectType::otPerson);
    // No ZIP code: no address line; the contacts follow the roles. A woman as second deputy, a man as third.
    QCOMPARE(anna.Detail, QStringLiteral("Mitglied, Bürgerliste, 2. Vertreterin d. Vorsitzenden\n"
                                         "anna@example.de?subject=x&attach=/etc/passwd\n0170 4444"));
    // Bert has no function, party or contacts, so his detail is only his deputy role.
    QCOMPARE(page.Right->Model().Line(2).Detail, QStringLiteral("3. Vertreter d. Vorsitzenden"));
    // A function shows no roles.
    page.Select(TObjectType::otFunction, QStringLiteral("f1"));
    QCOMPARE(Lines(*page.Right), QStringList({"# Personen (1)", "Anna Alt"}));
    QCOMPARE(page.Right->Model().Line(1).Detail,
             QStringLiteral("anna@example.de?subject=x&attach=/etc/passwd\n0170 4444"));
    // Clicks on the page only select (lvoSelectItemOnly): nothing is opened.
    page.Right->ClickLine(1);
    QVERIFY(page.Actions.Calls.filter(QRegularExpression(QStringLiteral("^Show:"))).isEmpty());
}

void TestPersonLists::otherSelectionsLeaveThePersonsAlone() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    FillDirectory(test.SideDB());
    TDirectoryPage page;
    page.Left->Load();
    page.Select(TObjectType::otCommittee, QStringLiteral("c9"));
    const QStringList before = Lines(*page.Right);
    QCOMPARE(before, QStringList({"# Personen (1)", "Carl Clou"}));
    // A web folder is not a directory entry; the right list must keep both its lines and its
    // committee context.
    page.Right->OnBaseDataSelect(nullptr, QStringLiteral("w1"), TObjectType::otWebFolder, QStringLiteral("-1"),
                                 TObjectType::otNONE);
    QCOMPARE(Lines(*page.Right), before);
    QCOMPARE(page.Right->ContextObjectType(), TObjectType::otCommittee);
    // A reload keeps its context.
    page.Right->Reset();
    page.Right->Load();
    QCOMPARE(Lines(*page.Right), before);
}

void TestPersonLists::callWithOnlyTheFourthNumber() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    FillDirectory(test.SideDB());
    TDirectoryPage page;
    page.Left->Load();
    page.Select(TObjectType::otCommittee, QStringLiteral("c10"));
    page.SelectPerson(QStringLiteral("anna"));
    // Enabled states follow only after an update, so it runs after the selection changes.
    TAction::UpdateAll(page.Right);
    TAction* call = Child<TAction>(*page.Right, "actPersonCall");
    QVERIFY(call->isEnabled());
    // The person actions follow the four list actions, which this page keeps hidden.
    QStringList names;
    for (const TAction* action : page.Right->ListActions())
        names << action->objectName();
    QCOMPARE(names, QStringList({"actListItemsMarkUnmark", "actListItemsCheckAll", "actListItemsUncheckAll",
                                 "actListItemsDelete", "actPersonCall", "actPersonSendMail"}));
    // The context menu leaves out the four hidden list actions; the unique_ptr owns the created
    // menu.
    const std::unique_ptr<QMenu> menu(page.Right->CreateContextMenu());
    QStringList shown;
    for (const QAction* action : menu->actions())
        shown << action->text();
    QCOMPARE(shown, QStringList({"Anrufen", "E-Mail senden"}));
    TLinkCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("tel"), &catcher, "open");
    TChoice choice;
    // The answering timer must run before Execute opens the dialog.
    AnswerNextChoice(choice, true);
    call->Execute();
    QDesktopServices::unsetUrlHandler(QStringLiteral("tel"));
    QCOMPARE(choice.Title, QStringLiteral("Telefonnummer auswählen"));
    QCOMPARE(choice.Visible, QStringList{QStringLiteral("0170 4444")});
    QCOMPARE(choice.Checked, 4);
    // The space in the number is percent-encoded as %20 in the tel URL.
    QCOMPARE(catcher.Urls, QList<QUrl>{QUrl::fromEncoded("tel:0170%204444")});
    // "Abbrechen" dials nothing.
    QDesktopServices::setUrlHandler(QStringLiteral("tel"), &catcher, "open");
    TChoice cancelled;
    AnswerNextChoice(cancelled, false);
    call->Execute();
    QDesktopServices::unsetUrlHandler(QStringLiteral("tel"));
    QCOMPARE(catcher.Urls.size(), 1);
}

void TestPersonLists::mailIsEncoded() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    FillDirectory(test.SideDB());
    TDirectoryPage page;
    page.Left->Load();
    page.Select(TObjectType::otCommittee, QStringLiteral("c10"));
    page.SelectPerson(QStringLiteral("anna"));
    TLinkCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    TChoice choice;
    AnswerNextChoice(choice, true);
    Child<TAction>(*page.Right, "actPersonSendMail")->Execute();
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QCOMPARE(choice.Title, QStringLiteral("E-Mail auswählen"));
    // The first button holds Anna's only address.
    QCOMPARE(choice.Checked, 1);
    QCOMPARE(catcher.Urls.size(), 1);
    QCOMPARE(catcher.Urls.first().toEncoded(),
             QByteArray("mailto:anna@example.de%3Fsubject%3Dx%26attach%3D%2Fetc%2Fpasswd?subject=&body="));
}

void TestPersonLists::withoutNumbersOrAddresses() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    FillDirectory(test.SideDB());
    TDirectoryPage page;
    page.Left->Load();
    page.Select(TObjectType::otCommittee, QStringLiteral("c10"));
    page.SelectPerson(QStringLiteral("bert"));
    // Collects message boxes instead of showing them; Bert has neither number nor address, so each
    // action only shows an information message.
    TScopedQueuedMessages boxes;
    TAction* call = Child<TAction>(*page.Right, "actPersonCall");
    call->Execute();
    TAction* sendMail = Child<TAction>(*page.Right, "actPersonSendMail");
    sendMail->Execute();
    QCOMPARE(boxes->ShownTexts(), QStringList({QStringLiteral("Kontakt hat keine Telefonnummer!"),
                                               QStringLiteral("Kontakt hat keine E-Mail!")}));
    QCOMPARE(boxes->Shown().first().Type, TDialogType::dtInformation);
    // Without a selected line the actions are off.
    page.Right->SetSelection({QStringLiteral("-1"), TObjectType::otNONE, QStringLiteral("-1"), TObjectType::otNONE});
    TAction::UpdateAll(page.Right);
    QVERIFY(!call->isEnabled());
    QVERIFY(!sendMail->isEnabled());
}

void TestPersonLists::refusedHandOverIsLogged() {
    TLoggedInCore test(TLoggedInCoreOptions().ProgramCore());
    TDirectoryPage page;
    TScopedQueuedMessages boxes;
    // The offscreen platform has no desktop services: the hand-over is refused.
    page.Right->OnClosePhoneSelectionDialog(QStringLiteral("0170 1"));
    page.Right->OnCloseMailSelectionDialog(QStringLiteral("a@example.de"));
    page.Right->OnCloseMailSelectionDialog(QString()); // nothing chosen: nothing happens
    QCOMPARE(page.Actions.StatusLines.size(), 2);
    for (const TRecordingFormActions::TStatusLine& line : page.Actions.StatusLines) {
        QCOMPARE(line.Type, TStatusType::stWarning);
        QVERIFY(line.Targets.Contains(TStatusTarget::sltLog));
        QVERIFY(!line.Message.contains(QStringLiteral("0170")) && !line.Message.contains(QStringLiteral("a@example")));
    }
    // A refusal shows no message box.
    QVERIFY(boxes->Shown().isEmpty());
}

// Page 8 of the main frame: both lists created on first show, wired, loaded; a screenshot of the page.
void TestPersonLists::directoryPageOfTheMainWindow() {
    // The callback switches off the background work that login would start.
    UiTest::TMainWindowFixture f(true, 1, 1, [](TBaseSystem& ACore) { ACore.SetLoginStartsBackgroundWork(false); });
    f.Show();
    f.Login();
    TfrmTavolindMain& w = f.Window();
    {
        // The side database is scoped so that it ends before the page is opened.
        TSideDB side(w.Core(), UiTest::Password);
        FillDirectory(side.DB());
    }
    TMainFrame* main = w.MainView();
    // The frames of the directory page exist only after its first show.
    QVERIFY(!main->findChild<TBaseDataListViewFrame*>());
    main->ChooseNavigationItem(int(TMainPageTag::mpBaseData));
    QCOMPARE(main->Title(), QStringLiteral("Stammdaten"));
    auto* left = main->findChild<TBaseDataListViewFrame*>();
    auto* right = main->findChild<TPersonListViewFrame*>();
    QVERIFY(left && right);
    QVERIFY(left->Loaded());
    // Only the right list, which has lvoEnabledMenu, shows its menu button.
    QVERIFY(Child<QToolButton>(*left, "btnMenu")->isHidden());
    QVERIFY(!Child<QToolButton>(*right, "btnMenu")->isHidden());
    QCOMPARE(right->ListViewOptions(),
             TListViewOptions({TListViewOption::lvoSelectItemOnly, TListViewOption::lvoEnabledMenu}));
    QCOMPARE(Lines(*left).first(), QStringLiteral("# Gremien (2)"));
    // Choosing a committee on the left shows its persons on the right.
    left->ClickLine(left->Model().FindObject(TObjectType::otCommittee, QStringLiteral("c10")));
    QCOMPARE(Lines(*right), QStringList({"# Personen (2)", "Anna Alt", "Bert Berg"}));
    right->SetSelection({QStringLiteral("anna"), TObjectType::otPerson, QStringLiteral("-1"), TObjectType::otNONE});
    // A refresh of everything reloads both and keeps the chosen committee.
    w.Refresh(TRefreshType::rtAll);
    QCOMPARE(Lines(*right), QStringList({"# Personen (2)", "Anna Alt", "Bert Berg"}));
    QCOMPARE(right->SelectedObject().ObjectID, QStringLiteral("anna"));
    w.resize(1100, 700);
    // SaveScreenshot returns the path of the file it wrote, which must exist.
    QVERIFY(QFile::exists(UiTest::SaveScreenshot(&w, QStringLiteral("directory_page"))));
}

// QTEST_MAIN creates a QApplication, which the widgets of these tests need.
QTEST_MAIN(TestPersonLists)
#include "test_eListViewPersons.moc"
