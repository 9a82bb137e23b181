// The desktop program on an OParl instance: a data folder set up and synchronised from the demo server's
// OParl endpoint with tavolind-cli, the real main window logged in through its login screen, a meeting
// opened from the meeting list with its agenda items, an agenda item's paper shown as PDF, and a note
// written in the note tab that stays on this computer (the next synchronisation sends nothing), and the
// imprint and privacy pages. The meeting view and the document view are saved as screenshots.

#include "eListViewMeeting.h"
#include "eListViewMeetingObjects.h"
#include "eMainFrame.h"
#include "uAction.h"
#include "uBaseSystem.h"
#include "uDemoServerProcess.h"
#include "uFileViewer.h"
#include "uListViewLines.h"
#include "uMeetingForm.h"
#include "uSupport.h"
#include "ui_test_support.h"
#include "uCliTestRun.h"
#include "uTestChild.h"

#include <QApplication>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include <memory>

using namespace UiTest;

namespace {} // namespace

class TestOParlMeetingView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void meetingWithItsAgendaItems();
    void agendaItemShowsItsPaper();
    void noteStaysOnThisComputer();
    void imprintAndPrivacyShowTheOperatorsDetails();

private:
    TBaseSystem& Core() { return FFixture->Window().Core(); }
    TMeetingForm* Form() { return FFixture->Window().findChild<TMeetingForm*>(); }
    TMeetingObjectsListViewFrame* Tree() { return Form()->ObjectsFrame(); }
    int RowOf(TObjectType AType, const QString& AID) { return Tree()->Model().FindObject(AType, AID); }

    std::unique_ptr<TDemoServerProcess> FServer;
    std::unique_ptr<TMainWindowFixture> FFixture;
    TMeeting FMeeting;          // a meeting of the first body with public agenda items
    TAgendaItem FItem;          // its first public agenda item
    TAgendaItemDocument FPaper; // the item's first document: its paper's main file
};

void TestOParlMeetingView::initTestCase() {
    FServer = std::make_unique<TDemoServerProcess>();
    FFixture = std::make_unique<TMainWindowFixture>(false);
    const QString base = FFixture->BaseDir();
    QVERIFY(RunCli(base, Password, {QStringLiteral("init")}));
    QVERIFY(RunCli(base, Password,
                   {QStringLiteral("instance"), QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("Rat"),
                    QStringLiteral("--oparl"), FServer->BaseUrl() + QStringLiteral("/oparl/v1/system"),
                    QStringLiteral("--body"), QStringLiteral("Musterstadt")}));
    QVERIFY(RunCli(base, Password, {QStringLiteral("sync")}));

    FFixture->Show();
    FFixture->Login();
    QVERIFY(ProcessUntil([this] { return Core().AppState() == TAppState::asLoggedIn; }));
    QVERIFY(Core().IsOParlInstance(Core().ActiveInstance()));
    FFixture->Window().resize(1024, 748);

    // The first meeting (by date) whose first public agenda item has documents.
    TMeetingList meetings;
    Core().GetMeetingListByDateRange(meetings, TDateTime::EncodeDate(2000, 1, 1), TDateTime::EncodeDate(2100, 1, 1),
                                     TFilterSettings(), false);
    QVERIFY(!meetings.isEmpty());
    for (const TMeeting& m : std::as_const(meetings)) {
        TAgendaItemList items;
        Core().GetAgendaItemListByMeetingIdAndVisibility(items, m.FID, true);
        if (items.isEmpty())
            continue;
        TAgendaItemDocumentList docs;
        Core().GetAgendaItemDocumentListByAgendaItemId(docs, items.first().FID);
        if (docs.isEmpty())
            continue;
        FMeeting = m;
        FItem = items.first();
        FPaper = docs.first();
        break;
    }
    QVERIFY(!FMeeting.FID.isEmpty());
}

void TestOParlMeetingView::cleanupTestCase() {
    FFixture.reset();
    FServer.reset();
}

void TestOParlMeetingView::meetingWithItsAgendaItems() {
    TMeetingListViewFrame* list = ShowMeetingList(FFixture->Window());
    QVERIFY(list);
    const int row = list->Model().FindObject(TObjectType::otMeeting, FMeeting.FID);
    QVERIFY2(row >= 0, qPrintable(LineTexts(*list).join(u'|')));
    list->ClickLine(row);

    TMeetingForm* form = Form();
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->ContextMeetingID(), FMeeting.FID);
    QVERIFY(form->MetaViewShown());
    QCOMPARE(form->MetaCaption(), FMeeting.FName);
    // The place and the OParl meeting state reach the details.
    QStringList details;
    for (const TMeetingDetailRow& r : form->MetaRows())
        details.append(r.Caption + u'=' + r.Value);
    QVERIFY2(details.contains(QStringLiteral("Sitzungsort=") + FMeeting.FLocationName), qPrintable(details.join(u'|')));
    QVERIFY2(std::any_of(details.cbegin(), details.cend(),
                         [](const QString& ALine) { return ALine.startsWith(QStringLiteral("Sitzungsstatus=")); }),
             qPrintable(details.join(u'|')));

    // The tree: the meeting line, then the agenda items of both parts by their names.
    TAgendaItemList publicItems, nonPublicItems;
    Core().GetAgendaItemListByMeetingIdAndVisibility(publicItems, FMeeting.FID, true);
    Core().GetAgendaItemListByMeetingIdAndVisibility(nonPublicItems, FMeeting.FID, false);
    QStringList expected{QStringLiteral("# Sitzungsdaten"),
                         FMeeting.FName + QStringLiteral(", ") + FormatDateText(FMeeting.FMeetingDate),
                         QStringLiteral("# Öffentlich (%1)").arg(publicItems.size())};
    for (const TAgendaItem& a : std::as_const(publicItems))
        expected.append(a.FName);
    if (!nonPublicItems.isEmpty()) {
        expected.append(QStringLiteral("# Nichtöffentlich (%1)").arg(nonPublicItems.size()));
        for (const TAgendaItem& a : std::as_const(nonPublicItems))
            expected.append(a.FName);
    }
    QApplication::processEvents();
    SaveScreenshot(&FFixture->Window(), QStringLiteral("oparl_meeting_meta"));
    QCOMPARE(LineTexts(*Tree()), expected);
}

void TestOParlMeetingView::agendaItemShowsItsPaper() {
    TMeetingForm* form = Form();
    const int row = RowOf(TObjectType::otAgendaItem, FItem.FID);
    QVERIFY(row >= 0);
    // Opening the item shows its paper's main file, the PDF stored from the OParl file.
    Tree()->ClickLine(row);
    QCOMPARE(form->ViewCaption(), FItem.FName);
    QVERIFY(Child<QWidget>(*form, "layoutPdfView")->isVisible());
    QVERIFY(form->FileView()->FileLoaded());
    QCOMPARE(FItem.FInternalFilename, FPaper.FInternalFilename);
    // Its documents below it; the paper opens by itself, too.
    Tree()->ClickLine(row);
    const int docRow = RowOf(TObjectType::otAgendaItemDocument, FPaper.FID);
    QCOMPARE(docRow, row + 1);
    Tree()->ClickLine(docRow);
    QCOMPARE(form->ViewCaption(), FPaper.FName);
    QVERIFY(form->FileView()->FileLoaded());
    QApplication::processEvents();
    SaveScreenshot(&FFixture->Window(), QStringLiteral("oparl_meeting_document"));
}

void TestOParlMeetingView::noteStaysOnThisComputer() {
    TMeetingForm* form = Form();
    QVERIFY(FFixture->Window().ShowObjectIfExists(FItem.FID, TObjectType::otAgendaItem, true, true));
    Child<TAction>(*form, "actSwitchNoteTab")->Execute();
    QVERIFY(!form->MainTabActive());
    QPlainTextEdit* note = Child<QPlainTextEdit>(*form, "meNote");
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("Im Fraktionstreffen ansprechen."));
    QVERIFY(form->GoBack());
    TNoteList notes;
    Core().GetNoteListByObject(notes, FItem.FID, TObjectType::otAgendaItem);
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes[0].FNote, QStringLiteral("Im Fraktionstreffen ansprechen."));

    // A synchronisation of the instance succeeds, keeps the note and sends nothing: the demo server's
    // notes are those it started with.
    const QJsonArray serverNotes =
        FServer->State().value(QStringLiteral("lists")).toObject().value(QStringLiteral("comments")).toArray();
    const QString instanceID = Core().ActiveInstance().FID;
    FFixture->Window().StatusLog().Clear();
    Core().SynchronizeInstanceByID(instanceID);
    const auto logged = [this](const QString& APart) {
        const QStringList log = FFixture->Window().StatusLog().Lines();
        return std::any_of(log.cbegin(), log.cend(), [&](const QString& ALine) { return ALine.contains(APart); });
    };
    QVERIFY(ProcessUntil(
        [&] { return logged(QStringLiteral("erfolgreich durchgeführt.")) || logged(QStringLiteral("Fehler")); },
        120000));
    QVERIFY2(!logged(QStringLiteral("Fehler")) && logged(QStringLiteral("Upload: 0 Dokumente (0 KB)")),
             qPrintable(FFixture->Window().StatusLog().Lines().join(u'\n')));
    QVERIFY(ProcessUntil([this] { return !Core().SyncThreadRunning() && !Core().WordThreadRunning(); }, 120000));
    Core().GetNoteListByObject(notes, FItem.FID, TObjectType::otAgendaItem);
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes[0].FNote, QStringLiteral("Im Fraktionstreffen ansprechen."));
    QCOMPARE(FServer->State().value(QStringLiteral("lists")).toObject().value(QStringLiteral("comments")).toArray(),
             serverNotes);
}

void TestOParlMeetingView::imprintAndPrivacyShowTheOperatorsDetails() {
    // The window's "Impressum" and "Datenschutz" show these pages (the RIS server's pages on a RIS instance).
    const QString imprint = Core().GetImpressum();
    QVERIFY2(imprint.contains(QStringLiteral("Körperschaft: Stadt Musterstadt")) &&
                 imprint.contains(QStringLiteral("ris@musterstadt.example")),
             qPrintable(imprint));
    const QString privacy = Core().GetPrivacyPolicy();
    QVERIFY2(privacy.contains(QStringLiteral("nur lokal gespeichert")), qPrintable(privacy));
}

QTEST_MAIN(TestOParlMeetingView)
#include "test_oparl_meetingview.moc"
