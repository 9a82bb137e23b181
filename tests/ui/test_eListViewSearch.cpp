// The search results: groups with counts in their order, the messages of Enter, search as you type, and a
// keystroke cancelling a running search.
#include "eListViewSearch.h"
#include "uDatabase.h"
#include "uRecordingFormActions.h"
#include "uLoggedInCore.h"
#include "uTestRecords.h"
#include "uListTestHelpers.h"
#include "uMainPages.h"
#include "uMessageDialogs.h"
#include "uPageTextFile.h"
#include "uTestChild.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QVBoxLayout>
#include <QtTest>

// A main window that opens documents at their hits: records the search each hit was opened with.
class TSearchHitFormActions : public TRecordingFormActions, public ISearchHitActions {
public:
    QStringList Hits; // "<id>:<type>:<text>:<and>:<page>"
    bool ShowSearchHit(const QString& AObjectID, TObjectType AObjectType, const QString& ASearchText, bool AAndSearch,
                       int APage) override {
        Hits << QStringLiteral("%1:%2:%3:%4:%5")
                    .arg(AObjectID, EnumName(AObjectType), ASearchText)
                    .arg(int(AAndSearch))
                    .arg(APage);
        return ShowObjectIfExists(AObjectID, AObjectType, true, true);
    }
};

class TestListViewSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { FCore = std::make_unique<TLoggedInCore>(TLoggedInCoreOptions().ProgramCore().FixedClock()); }
    void cleanupTestCase() { FCore.reset(); }
    void init() {
        FCore->ClearData();
        FMessages = std::make_unique<TScopedQueuedMessages>();
        FActions = TRecordingFormActions();
        FWindow = std::make_unique<QWidget>();
        FWindow->resize(640, 720);
        new QVBoxLayout(FWindow.get());
        FWindow->show();
    }
    void cleanup() {
        FWindow.reset();
        FMessages.reset();
    }

    void blankTexts_data();
    void blankTexts();
    void searchGroupsAndMessages();
    void searchAsYouTypeShowsCountsFirst();
    void snippetsForTheLinesInView();
    void typingCancelsARunningBroadSearch_data();
    void typingCancelsARunningBroadSearch();
    void hitOpensWithTheSearchedText();
    void documentHitOpensAtItsSnippetsPage();

private:
    // Runs the event loop until the frame's search is done.
    static void WaitForSearch(const TSearchListViewFrame& AFrame) {
        QVERIFY(QTest::qWaitFor([&] { return !AFrame.Searching(); }, 10000));
    }
    template <typename TFrame> TFrame* NewFrame(TListViewOptions AOptions = {}) {
        auto* frame = new TFrame(FWindow.get());
        frame->Setup(FWindow.get(), &FActions, AOptions);
        return frame;
    }

    std::unique_ptr<TLoggedInCore> FCore;
    std::unique_ptr<TScopedQueuedMessages> FMessages;
    TRecordingFormActions FActions;
    std::unique_ptr<QWidget> FWindow;
};

void TestListViewSearch::blankTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blank");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("blanks") << "   " << true;
    QTest::newRow("tabs, line breaks, control characters") << " \t\r\n\x01\x1f " << true;
    QTest::newRow("no-break space and zero-width space") << QStringLiteral("\u00a0\u200b") << true;
    QTest::newRow("a word between blanks") << "  Rat  " << false;
    QTest::newRow("right-to-left text") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd") << false;
}

void TestListViewSearch::blankTexts() {
    QFETCH(QString, text);
    QFETCH(bool, blank);
    QCOMPARE(TSearchListViewFrame::IsBlankSearchText(text), blank);
}

void TestListViewSearch::searchGroupsAndMessages() {
    TDBData& db = FCore->SideDB();
    db.SaveMeeting(TestRecords::Meeting("m1", "Haushaltsberatung", Day(2024, 5, 20)));
    db.SaveAgendaItem(TestRecords::AgendaItem("a1", "m1", "Haushalt 2025", "3"));
    db.SaveAgendaItem(TestRecords::AgendaItem("a2", "m1", "Haushaltssatzung", "4"));
    db.SaveAgendaItem(TestRecords::AgendaItem("a3", "m1", "Straßenbau", "5"));
    FCore->AddWords("m1", TObjectType::otMeeting, "Haushaltsberatung Rat");
    FCore->AddWords("a1", TObjectType::otAgendaItem, "Haushalt 2025");
    FCore->AddWords("a2", TObjectType::otAgendaItem, "Haushaltssatzung");
    FCore->AddWords("a3", TObjectType::otAgendaItem, "Straßenbau Kanal");
    FCore->Restart();

    auto* frame = NewFrame<TSearchListViewFrame>();
    // The search runs in the background: the list says so at once, the window is not blocked.
    frame->DoSearch(QStringLiteral("Kanal"), true);
    QCOMPARE(Lines(*frame), QStringList{QStringLiteral("# Suche läuft …")});
    QVERIFY(frame->Searching());
    WaitForSearch(*frame);
    QCOMPARE(Lines(*frame), (QStringList{"# TOPs (1)", "Straßenbau"}));
    QVERIFY((*FMessages)->ShownTexts().isEmpty());
    QVERIFY(!FActions.Calls.contains(QStringLiteral("ShowPleaseWait")));

    frame->DoSearch(QStringLiteral("haushalt"), false);
    WaitForSearch(*frame);
    QCOMPARE(Lines(*frame).first(), QStringLiteral("# Sitzungen (1)"));
    QCOMPARE(Lines(*frame).at(2), QStringLiteral("# TOPs (2)"));

    // Blanks and control characters: a warning, the results stay.
    frame->DoSearch(QStringLiteral(" \t\x01 "), true);
    QCOMPARE((*FMessages)->ShownTexts().last(), TSearchListViewFrame::EmptyTextWarning);
    QCOMPARE(frame->Model().Count(), 5);

    frame->DoSearch(QStringLiteral("xyz"), true);
    WaitForSearch(*frame);
    QCOMPARE(frame->Model().Count(), 0);
    QCOMPARE((*FMessages)->ShownTexts().last(), QStringLiteral("Die Suche nach \"xyz\" hat keine Treffer erzielt."));

    // A hit that vanished since the search: a warning, the list stays.
    frame->DoSearch(QStringLiteral("Kanal"), true);
    WaitForSearch(*frame);
    FActions.MissingObjects << QStringLiteral("a3");
    frame->ClickLine(1);
    QCOMPARE((*FMessages)->ShownTexts().last(),
             QStringLiteral("Es wurde kein Eintrag vom Typ TOP mit ID=a3 in der Datenbank gefunden! Der Eintrag wurde "
                            "möglicherweise während der Synchronisierung gelöscht. Bitte führen Sie eine erneute Suche "
                            "aus, um die Ergebnisliste zu aktualisieren."));
    QCOMPARE(Lines(*frame), (QStringList{"# TOPs (1)", "Straßenbau"}));
    // A refresh keeps the results.
    frame->Reset();
    frame->Load();
    QCOMPARE(frame->Model().Count(), 2);
}

void TestListViewSearch::searchAsYouTypeShowsCountsFirst() {
    TDBData& db = FCore->SideDB();
    db.SaveMeeting(TestRecords::Meeting("m1", "Rat", Day(2024, 5, 20)));
    const int count = TSearchListViewFrame::SliceSize + 30;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0'));
        db.SaveAgendaItem(TestRecords::AgendaItem(id, "m1", "Radweg " + id, QString::number(i + 1)));
        FCore->AddWords(id, TObjectType::otAgendaItem, "Radweg");
    }
    FCore->AddWords("m1", TObjectType::otMeeting, "Rat Sitzung");
    FCore->Restart();

    auto* frame = NewFrame<TSearchListViewFrame>();
    frame->SearchAsYouType(QStringLiteral("r"), true); // too short: nothing happens
    frame->SearchAsYouType(QStringLiteral("radw"), true);
    QVERIFY(QTest::qWaitFor([&] { return Lines(*frame).value(0).startsWith(QLatin1String("# TOPs")); }, 5000));
    // The header carries the whole count at once; the lines follow in slices.
    QCOMPARE(frame->Model().Line(0).Text, QStringLiteral("TOPs (%1)").arg(count));
    QVERIFY(frame->Model().DataCount() <= TSearchListViewFrame::SliceSize);
    QVERIFY(QTest::qWaitFor([&] { return !frame->Searching(); }, 5000));
    QCOMPARE(frame->Model().DataCount(), count);

    // A new keystroke cancels the running search before its next slice.
    frame->SearchAsYouType(QStringLiteral("radweg"), true);
    QVERIFY(QTest::qWaitFor([&] { return frame->Searching(); }, 5000));
    frame->SearchAsYouType(QStringLiteral("rat"), true);
    QVERIFY(!frame->Searching());
    QVERIFY(QTest::qWaitFor([&] { return Lines(*frame).value(0) == QLatin1String("# Sitzungen (1)"); }, 5000));
    WaitForSearch(*frame);
    QCOMPARE(Lines(*frame), (QStringList{"# Sitzungen (1)", "Rat"}));
    QVERIFY((*FMessages)->ShownTexts().isEmpty()); // typing never opens a box
}

void TestListViewSearch::typingCancelsARunningBroadSearch_data() {
    QTest::addColumn<int>("typeAfter");
    QTest::newRow("before anything of the search arrived") << 0;
    QTest::newRow("after the counts") << 1;
    QTest::newRow("after the first lines") << 2;
}

void TestListViewSearch::typingCancelsARunningBroadSearch() {
    QFETCH(int, typeAfter);
    TDBData& db = FCore->SideDB();
    db.SaveMeeting(TestRecords::Meeting("m1", "Rat", Day(2024, 5, 20)));
    FCore->AddWords("m1", TObjectType::otMeeting, "Rat Sitzung");
    // A broad result: its lines come in several slices after the first one.
    const int count = TSearchListViewFrame::SliceSize + 2 * TSearchListViewFrame::FurtherSliceSize;
    db.ExecuteSQL(QStringLiteral("begin"));
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
        db.SaveAgendaItem(TestRecords::AgendaItem(id, "m1", "Radweg " + id, QString::number(i + 1)));
        FCore->AddWords(id, TObjectType::otAgendaItem, "Radweg");
    }
    db.ExecuteSQL(QStringLiteral("commit"));
    FCore->Restart();

    auto* frame = NewFrame<TSearchListViewFrame>();
    // Every line that reaches the list once the key is pressed.
    bool typed = false;
    QStringList linesAfterKey;
    connect(&frame->Model(), &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex&, int AFirst, int ALast) {
        for (int r = AFirst; typed && r <= ALast; ++r)
            linesAfterKey.append(frame->Model().Line(r).Text);
    });
    // One pass of the event loop at a time, so the key comes between two steps of the search.
    const auto stepUntil = [](const std::function<bool()>& ACondition) {
        QDeadlineTimer deadline(10000);
        while (!ACondition() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        return ACondition();
    };

    frame->DoSearch(QStringLiteral("radweg"), true); // Enter: the broad search
    if (typeAfter >= 1)
        QVERIFY(stepUntil([&] { return Lines(*frame).value(0) == QStringLiteral("# TOPs (%1)").arg(count); }));
    if (typeAfter >= 2)
        QVERIFY(stepUntil([&] { return frame->Model().DataCount() > 0; }));
    QVERIFY(frame->Searching()); // the key comes while the search runs
    QVERIFY(frame->Model().DataCount() < count);
    typed = true;
    frame->SearchAsYouType(QStringLiteral("rat"), true);
    QVERIFY(!frame->Searching());

    // Only the newer result, and nothing of the older one comes after it.
    QVERIFY(
        stepUntil([&] { return !frame->Searching() && Lines(*frame).value(0) == QLatin1String("# Sitzungen (1)"); }));
    QTest::qWait(200);
    QCOMPARE(Lines(*frame), (QStringList{"# Sitzungen (1)", "Rat"}));
    for (const QString& line : std::as_const(linesAfterKey))
        QVERIFY2(!line.startsWith(QLatin1String("Radweg")), qPrintable(line));
    QVERIFY((*FMessages)->ShownTexts().isEmpty()); // the cancelled Enter search says nothing either
}

// A hit is opened with the text and mode of the search that listed it, also after that search has ended
// and while a newer one is only typed.
void TestListViewSearch::hitOpensWithTheSearchedText() {
    TDBData& db = FCore->SideDB();
    db.SaveMeeting(TestRecords::Meeting("m1", "Haushaltsberatung", Day(2024, 5, 20)));
    db.SaveAgendaItem(TestRecords::AgendaItem("a3", "m1", "Straßenbau", "5"));
    FCore->AddWords("a3", TObjectType::otAgendaItem, "Straßenbau Kanal");
    FCore->Restart();
    TSearchHitFormActions actions;
    auto* frame = new TSearchListViewFrame(FWindow.get());
    frame->Setup(FWindow.get(), &actions, {});
    frame->DoSearch(QStringLiteral("kanal bau"), false);
    WaitForSearch(*frame);
    frame->ClickLine(1);
    QCOMPARE(actions.Hits, QStringList{QStringLiteral("a3:otAgendaItem:kanal bau:0:0")});
    QVERIFY(actions.Calls.contains(QStringLiteral("Show:a3:otAgendaItem:1:1")));
    // Typing a new text (before its pause ends) leaves the list and its search as they are.
    frame->SearchAsYouType(QStringLiteral("Rathaus"), true);
    frame->ClickLine(1);
    QCOMPARE(actions.Hits.last(), QStringLiteral("a3:otAgendaItem:kanal bau:0:0"));
    delete frame; // before the actions it points to
}

// A document line whose snippet named a page opens the document looked through from that page on.
void TestListViewSearch::documentHitOpensAtItsSnippetsPage() {
    TDBData& db = FCore->SideDB();
    db.SaveMeeting(TestRecords::Meeting("m1", "Bauausschuss", Day(2024, 5, 20)));
    db.SaveMeetingDocument(TMeetingDocument::Create(
        QStringLiteral("d1"), QStringLiteral("Niederschrift"), QStringLiteral("1"), QStringLiteral("m1"), 0,
        QStringLiteral(".pdf"), QStringLiteral("md1"), TDateTime(), TDateTime(), TSyncState::ssSuccessful));
    FCore->AddWords("d1", TObjectType::otMeetingDocument, "Kanalsanierung");
    TPageTexts texts;
    texts.PageCount = 5;
    texts.Pages = {{4, QStringLiteral("Die Kanalsanierung beginnt im Herbst.")}};
    WritePageTextFile(
        FCore->SideCipher(), db.GetInstanceDir(),
        PageTextFilename(GetMeetingDocumentFilename(QStringLiteral("1"), QStringLiteral("m1"), QStringLiteral("d1"))),
        texts);
    FCore->Restart();
    TSearchHitFormActions actions;
    auto* frame = new TSearchListViewFrame(FWindow.get());
    frame->Setup(FWindow.get(), &actions, {});
    frame->DoSearch(QStringLiteral("kanalsan"), false);
    WaitForSearch(*frame);
    QVERIFY(QTest::qWaitFor([&] { return frame->Model().Line(1).Detail.contains(QStringLiteral("S. 4")); }, 5000));
    frame->ClickLine(1);
    QCOMPARE(actions.Hits, QStringList{QStringLiteral("d1:otMeetingDocument:kanalsan:0:4")});
    delete frame; // before the actions it points to
}

// Lines of agenda items whose text holds the hit show page and snippet below their detail, but only the
// lines that came into view were looked at; scrolling brings the others' snippets.
void TestListViewSearch::snippetsForTheLinesInView() {
    TDBData& db = FCore->SideDB();
    db.SaveMeeting(TestRecords::Meeting("m1", "Bauausschuss", Day(2024, 5, 20)));
    for (int i = 1; i <= 60; ++i) {
        const QString id = QStringLiteral("a%1").arg(i);
        db.SaveAgendaItem(TestRecords::AgendaItem(id, "m1", QStringLiteral("Kanalbau %1").arg(i), QString::number(i)));
        FCore->AddWords(id, TObjectType::otAgendaItem, QStringLiteral("Kanalbau"));
        TPageTexts texts;
        texts.PageCount = 3;
        texts.Pages = {{2, QStringLiteral("Der Kanalbau in der Hauptstraße, Abschnitt %1, beginnt im Juni.").arg(i)}};
        const QString client = TestRecords::AgendaItem(id, "m1", "", "1").FClientID;
        WritePageTextFile(FCore->SideCipher(), db.GetInstanceDir(),
                          PageTextFilename(GetAgendaItemFilename(client, QStringLiteral("m1"), id)), texts);
    }
    FCore->Restart();

    auto* frame = NewFrame<TSearchListViewFrame>();
    frame->DoSearch(QStringLiteral("kanalbau"), false);
    WaitForSearch(*frame);
    QCOMPARE(frame->Model().Count(), 61);
    const auto detail = [&](int ARow) { return frame->Model().Line(ARow).Detail; };
    const QString first = QStringLiteral("S. 2: Der «Kanalbau» in der Hauptstraße, Abschnitt 1, beginnt im Juni.");
    QVERIFY(QTest::qWaitFor([&] { return detail(1).endsWith(first); }, 5000));
    QVERIFY2(detail(1).contains(u'\n'), qPrintable(detail(1))); // below the agenda item's own detail
    QTest::qWait(100);
    QVERIFY(!detail(60).contains(QStringLiteral("S. 2"))); // far below: never looked at

    Child<TListView>(*frame, "ListView")->scrollToBottom();
    QVERIFY(QTest::qWaitFor([&] { return detail(60).contains(QStringLiteral("Abschnitt 60,")); }, 5000));
}

QTEST_MAIN(TestListViewSearch)
#include "test_eListViewSearch.moc"
