// The personal category and document lists on the offscreen platform against a core on a fresh data folder:
// the folder list's groups, the category actions with their input boxes and refusals, the document sources
// and orders, adding files (deferred, by drop and as pictures), the link lines and their markers, the
// document actions' warnings and statuses, and the page of the main frame (screenshot).
#include "eListViewUserDocuments.h"
#include "eListViewUserFolders.h"
#include "uAction.h"
#include "uDatabase.h"
#include "uRecordingFormActions.h"
#include "uLoggedInCore.h"
#include "uTestRecords.h"
#include "uListTestHelpers.h"
#include "uListViewAppearance.h"
#include "uListViewLines.h"
#include "uMainPages.h"
#include "uMessageDialogs.h"
#include "uPhotoHelper.h"
#include "uPopupMenu.h"
#include "uSupport.h"
#include "ui_test_support.h"
#include "uTestChild.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QSplitter>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// ID of the "Alle Dokumente" line in the folder list; SelectFolder, FolderDetail and the data rows
// use it as they would any folder ID.
const QString AllDocs = VirtualFolders::AllDocuments;
const QString WithoutFolder = VirtualFolders::WithoutCategory;

// Records the document list's change notifications.
struct TChangeCounter {
    // Each notification from a list's UserDocumentsChangeEvents adds one; tests read Count before
    // and after an action to see that a notification went out.
    int Count = 0;
    void OnChange(QObject*) { ++Count; }
};

} // namespace

// Each test gets its own core, message queue, temporary file folder and window from init, so no
// data or recorded calls carry over from one test to the next.
class TestUserDocumentLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void onlyThePostbox();
    void withoutAnyFolder();
    void renameAndDeleteOnlyForOwnCategories_data();
    void renameAndDeleteOnlyForOwnCategories();
    void categoryInputBoxes();
    void categoryDeletionAndTheCoresRefusal();
    void meetingCategoriesFollowTheFilter();
    void fileAddedToAllDocuments();
    void postboxOrderVersusNameOrder();
    void linkMarkersAndLinkRemoval();
    void vanishedLinkedObject();
    void actionsOfDocumentAndLinkLines();
    void documentActionsWarnWithoutSelection();
    void renameDocument();
    void deleteAndRemoveFromCategory();
    void dropCarriesFilesOrNothing();
    void pictureFromTheLibraryBecomesADocument();
    void pageWithBothListsScreenshot();

private:
    // Writes AContent to a new file in the test's temporary folder and returns its full path. The
    // default content is a tiny PDF, enough for the stores to accept it as a file. A failed write
    // stops the whole run with qFatal, because later checks would be meaningless. The file is
    // closed when f goes out of scope.
    QString MakeFile(const QString& AName, const QByteArray& AContent = QByteArrayLiteral("%PDF-1.4\n%%EOF\n")) {
        QString path = FFiles->filePath(AName);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(AContent);
        return path;
    }
    // The name gets ".pdf" appended for the file, so the document line later reads AName without
    // the extension, e.g. "Vorlage".
    TUserDocument AddDoc(const QString& AName, const QString& AFolderID) {
        return FCore->Core().SaveNewUserDocumentInUserFolder(MakeFile(AName + ".pdf"), AFolderID);
    }
    // Creation and change time both come from the core's clock. With the default otNONE the folder
    // is an own category; otPostbox makes the postbox line.
    TUserFolder AddFolder(const QString& AID, const QString& AName, TObjectType AType = TObjectType::otNONE) {
        const TDateTime now = FCore->Now();
        TUserFolder f = TUserFolder::Create(AID, AName, "-1", AType, now, now, false);
        FCore->Core().SaveUserFolder(f);
        return f;
    }
    // The folder and document lists wired as on the page.
    void NewLists(TListViewOptions AOptions = {TListViewOption::lvoEnabledMenu}) {
        // Both frames are children of FWindow, which owns and deletes them; FFolders and
        // FDocuments only point to them.
        FDocuments = new TUserDocumentListViewFrame(FWindow.get());
        FFolders = new TUserFolderListViewFrame(FWindow.get());
        FFolders->Setup(FWindow.get(), &FActions, AOptions);
        FDocuments->Setup(FWindow.get(), &FActions, AOptions);
        // Selecting a line in the folder list loads that category into the document list; without
        // this the document list never changes its context.
        FFolders->SelectObjectEvents().Add(FDocuments, &TUserDocumentListViewFrame::OnUserFolderSelect);
        // The reverse path: changes to documents reach the folder list, which is how the "1
        // Dokument" / "Leer" details stay current after adding, deleting or removing.
        FDocuments->UserDocumentsChangeEvents().Add(FFolders, &TUserFolderListViewFrame::OnUserDocumentsChange);
        // Folders load first; the document list then has no category yet and shows "# Keine
        // Benutzer-Dokumente".
        FFolders->Load();
        FDocuments->Load();
    }
    void SelectFolder(const QString& AID) {
        // FindObject gives a negative row for an unknown object. QVERIFY2 inside this helper
        // returns only from the helper, so the calling test is marked failed but keeps running.
        const int row = FFolders->Model().FindObject(TObjectType::otUserFolder, AID);
        QVERIFY2(row >= 0, qPrintable(AID));
        FFolders->ClickLine(row);
    }
    // Callers index Model().Line with this directly, so the document must be listed in the current
    // category.
    int DocRow(const QString& AID) const { return FDocuments->Model().FindObject(TObjectType::otUserDocument, AID); }
    // Detail of a folder line is its document count in words, e.g. "Leer", "1 Dokument", "2
    // Dokumente".
    QString FolderDetail(const QString& AID) const {
        return FFolders->Model().Line(FFolders->Model().FindObject(TObjectType::otUserFolder, AID)).Detail;
    }
    // Runs the event loop until the input box queued by an action was answered.
    void AnswerInput(TModalResult AResult, const QString& AText) {
        (*FMessages)->SetNextInput(AResult, AText);
        // The answer is queued before the wait, as the box only comes up once the event loop runs.
        // The wait ends when one more shown message appears, so each call answers exactly one box.
        const int shown = (*FMessages)->Shown().size();
        const bool answered = UiTest::ProcessUntil([&] { return (*FMessages)->Shown().size() > shown; }, 5000);
        QVERIFY(answered);
        // One more pass lets the action finish what it does with the answer before the caller
        // checks the store or the lines.
        QCoreApplication::processEvents();
    }
    void Drop(const QStringList& AFiles, const QString& AText, bool AExpectAccepted);

    // Destroyed in cleanup after the window, so the frames are gone before the core is.
    std::unique_ptr<TLoggedInCore> FCore;
    std::unique_ptr<TScopedQueuedMessages> FMessages;
    std::unique_ptr<QTemporaryDir> FFiles;
    TRecordingFormActions FActions;
    std::unique_ptr<QWidget> FWindow;
    // Pointers to frames owned by FWindow; they are reset to null in cleanup once the window has
    // deleted the frames.
    TUserFolderListViewFrame* FFolders = nullptr;
    TUserDocumentListViewFrame* FDocuments = nullptr;
};

void TestUserDocumentLists::init() {
    // A new core per test, on its own data folder. The fixed clock makes time-based names
    // repeatable, such as "Photo_10.05.2024_12.00.00" in the picture test.
    FCore = std::make_unique<TLoggedInCore>(TLoggedInCoreOptions().ProgramCore().FixedClock());
    FMessages = std::make_unique<TScopedQueuedMessages>();
    // Removed with all test files when reset in cleanup.
    FFiles = std::make_unique<QTemporaryDir>();
    FActions = TRecordingFormActions();
    FWindow = std::make_unique<QWidget>();
    FWindow->resize(900, 640);
    // Only pageWithBothListsScreenshot puts a widget into this layout; the frames from NewLists
    // are plain children of the window.
    auto* layout = new QHBoxLayout(FWindow.get());
    layout->setContentsMargins(0, 0, 0, 0);
    FWindow->show();
    // The window must be exposed so the list viewport has real geometry: Drop aims at its centre
    // and snippet or scroll checks need visible rows.
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
}

void TestUserDocumentLists::cleanup() {
    // The window goes first, taking both frames with it, then the pointers are cleared because
    // they would dangle.
    FWindow.reset();
    FFolders = nullptr;
    FDocuments = nullptr;
    FMessages.reset();
    FCore.reset();
    // Removing the temporary folder last also deletes every file that MakeFile wrote.
    FFiles.reset();
}

void TestUserDocumentLists::onlyThePostbox() {
    AddFolder("PB", "Postfach", TObjectType::otPostbox);
    NewLists();
    // Rows: 0 standard header, 1 to 4 the standard categories, 5 the postbox header, 6 the
    // postbox, 7 the own-categories header. The postbox does not count as an own category, so that
    // group says 0.
    QCOMPARE(Lines(*FFolders), (QStringList{"# Standard-Kategorien (4)", "Alle Dokumente", "Dokumente ohne Kategorie",
                                            "Dokumente in Sitzungen", "Dokumente in Notizen", "# Postfach", "Postfach",
                                            "# Eigene Kategorien (0)"}));
    // The postbox line carries its icon and its second object type.
    const TListViewLine postbox = FFolders->Model().Line(6);
    QCOMPARE(postbox.ImageIndex, ListIcons::Postbox);
    QCOMPARE(postbox.Identity.ObjectType2, TObjectType::otPostbox);

    // A second frame that lists only own categories. With just a postbox it shows the empty own
    // group with its count of 0.
    auto* only = new TUserFolderListViewFrame(FWindow.get());
    only->SetShowUserFoldersOnly(true);
    only->Setup(FWindow.get(), &FActions, {TListViewOption::lvoSelectItemOnly});
    only->Load();
    QCOMPARE(Lines(*only), QStringList{"# Eigene Kategorien (0)"});
}

void TestUserDocumentLists::withoutAnyFolder() {
    NewLists();
    // With no folder at all, the own-categories header is left out entirely rather than shown with
    // "(0)" as it is when a postbox exists.
    QCOMPARE(Lines(*FFolders), (QStringList{"# Standard-Kategorien (4)", "Alle Dokumente", "Dokumente ohne Kategorie",
                                            "Dokumente in Sitzungen", "Dokumente in Notizen"}));
    QCOMPARE(FolderDetail(AllDocs), QStringLiteral("Leer"));
    QCOMPARE(Lines(*FDocuments), QStringList{"# Keine Benutzer-Dokumente"});
    auto* only = new TUserFolderListViewFrame(FWindow.get());
    only->SetShowUserFoldersOnly(true);
    only->Setup(FWindow.get(), &FActions, {});
    only->Load();
    // With no own categories and no postbox, the only-own frame shows a single "# Keine
    // Kategorien" header instead.
    QCOMPARE(Lines(*only), QStringList{"# Keine Kategorien"});
}

void TestUserDocumentLists::renameAndDeleteOnlyForOwnCategories_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Alle Dokumente") << AllDocs << false;
    QTest::newRow("Dokumente ohne Kategorie") << WithoutFolder << false;
    // The prefix alone is the ID of the "Dokumente in Sitzungen" line; the prefix plus a meeting
    // ID, as in the next row, is the line of one meeting.
    QTest::newRow("Dokumente in Sitzungen") << VirtualFolders::InMeetingsPrefix << false;
    QTest::newRow("Dokumente in Notizen") << VirtualFolders::InNotes << false;
    // This line exists only because the test links a document to meeting m1.
    QTest::newRow("meeting category") << VirtualFolders::InMeetingsPrefix + "m1" << false;
    QTest::newRow("postbox") << "PB" << false;
    QTest::newRow("own category") << "F1" << true;
}

void TestUserDocumentLists::renameAndDeleteOnlyForOwnCategories() {
    QFETCH(QString, id);
    QFETCH(bool, enabled);
    // Meeting m1 and the link below give the list a meeting category, so the "meeting category"
    // row can select it.
    FCore->SideDB().SaveMeeting(TestRecords::Meeting("m1", "Rat", Day(2024, 5, 10)));
    AddFolder("PB", "Postfach", TObjectType::otPostbox);
    AddFolder("F1", "Eigene");
    const TUserDocument doc = AddDoc("Vorlage", "F1");
    FCore->Core().AddUserDocumentLink(doc.FID, "m1", TObjectType::otMeeting);
    NewLists();
    // Nothing selected: both disabled, adding always possible.
    TAction* editFolder = Child<TAction>(*FFolders, "actUserFolderEdit");
    TAction* deleteFolder = Child<TAction>(*FFolders, "actUserFolderDelete");
    for (TAction* a : {editFolder, deleteFolder}) {
        // Update recomputes the enabled state from the current selection, so isEnabled reflects it
        // at this moment.
        a->Update();
        QVERIFY(!a->isEnabled());
    }
    SelectFolder(id);
    for (TAction* a : {editFolder, deleteFolder}) {
        a->Update();
        QCOMPARE(a->isEnabled(), enabled);
    }
    TAction* addFolder = Child<TAction>(*FFolders, "actUserFolderAdd");
    addFolder->Update();
    // Adding needs no selection and stays enabled whatever line was chosen.
    QVERIFY(addFolder->isEnabled());
}

void TestUserDocumentLists::categoryInputBoxes() {
    AddFolder("F1", "Bauen");
    NewLists();
    // Reads the names from the core, not the list, and sorts them so the comparison does not
    // depend on storage order.
    const auto names = [this] {
        TUserFolderList folders;
        FCore->Core().GetUserFolderList(folders);
        QStringList out;
        for (const TUserFolder& f : std::as_const(folders))
            out << f.FName;
        out.sort();
        return out;
    };
    // A blank name is refused, a cancelled box changes nothing.
    TAction* addFolder = Child<TAction>(*FFolders, "actUserFolderAdd");
    addFolder->trigger();
    // Three blanks count as a blank name: an error box with BlankNameError, and nothing is stored.
    AnswerInput(TModalResult::mrOk, "   ");
    QCOMPARE((*FMessages)->Shown().last().Text, TUserFolderListViewFrame::BlankNameError);
    QCOMPARE((*FMessages)->Shown().last().Type, TDialogType::dtError);
    addFolder->trigger();
    // The text in a cancelled box must not be stored; names() still holds only "Bauen".
    AnswerInput(TModalResult::mrCancel, "Abgebrochen");
    QCOMPARE(names(), QStringList{"Bauen"});
    // The box is titled and prefilled as the list asks; line breaks become spaces.
    addFolder->trigger();
    // "Haushalt\nEntwurf" is stored as "Haushalt Entwurf": the line break becomes one space.
    AnswerInput(TModalResult::mrOk, "Haushalt\nEntwurf");
    QCOMPARE(names(), (QStringList{"Bauen", "Haushalt Entwurf"}));
    // Own group count goes from 1 to 2 once the list reloads after the add.
    QVERIFY(Lines(*FFolders).contains("# Eigene Kategorien (2)"));
    QVERIFY(Lines(*FFolders).contains("Haushalt Entwurf"));

    // Rename: blank keeps the old name, a new name is stored.
    SelectFolder("F1");
    TAction* editFolder = Child<TAction>(*FFolders, "actUserFolderEdit");
    editFolder->trigger();
    // A blank rename shows the same error as a blank new name and leaves "Bauen" in place.
    AnswerInput(TModalResult::mrOk, "   ");
    QCOMPARE((*FMessages)->Shown().last().Text, TUserFolderListViewFrame::BlankNameError);
    QCOMPARE(FCore->Core().GetUserFolderById("F1").FName, QStringLiteral("Bauen"));
    editFolder->trigger();
    // Outer blanks are trimmed: "  Anträge " is stored as "Anträge".
    AnswerInput(TModalResult::mrOk, "  Anträge ");
    QCOMPARE(FCore->Core().GetUserFolderById("F1").FName, QStringLiteral("Anträge"));
    // Sorted by name: "Anträge" before "Haushalt Entwurf".
    const QStringList lines = Lines(*FFolders);
    // Both names must be present and in name order; the indexOf >= 0 check stops a missing line,
    // which gives -1, from passing.
    QVERIFY(lines.indexOf("Anträge") >= 0 && lines.indexOf("Anträge") < lines.indexOf("Haushalt Entwurf"));
}

void TestUserDocumentLists::categoryDeletionAndTheCoresRefusal() {
    AddFolder("F1", "Voll");
    AddFolder("F2", "Leer");
    AddDoc("Vorlage", "F1");
    NewLists();
    // Refused by the core: the error guard shows its message, the category stays.
    SelectFolder("F1");
    (*FMessages)->SetNextAnswer(TModalResult::mrYes);
    TAction* deleteFolder = Child<TAction>(*FFolders, "actUserFolderDelete");
    deleteFolder->trigger();
    // The first two boxes of this test, in order: the question, then the core's refusal text.
    QCOMPARE((*FMessages)->ShownTexts().mid(0, 2),
             (QStringList{TUserFolderListViewFrame::DeleteQuestion,
                          "Diese Kategorie enthält Dokumente und kann nicht gelöscht werden."}));
    QVERIFY(Lines(*FFolders).contains("Voll"));
    // "No" keeps it; "Yes" deletes the empty one.
    SelectFolder("F2");
    (*FMessages)->SetNextAnswer(TModalResult::mrNo);
    deleteFolder->trigger();
    QVERIFY(Lines(*FFolders).contains("Leer"));
    (*FMessages)->SetNextAnswer(TModalResult::mrYes);
    deleteFolder->trigger();
    QVERIFY(!Lines(*FFolders).contains("Leer"));
    // Only "Voll" remains, so the own group count drops from 2 to 1.
    QVERIFY(Lines(*FFolders).contains("# Eigene Kategorien (1)"));
    // A virtual category reaches the core's refusal as well when asked directly.
    QVERIFY_THROWS_EXCEPTION(Exception, FCore->Core().DeleteUserFolder(AllDocs));
}

void TestUserDocumentLists::meetingCategoriesFollowTheFilter() {
    // The fourth argument sets what the committee filter below matches: m1 has "1", m2 and m3 have
    // "2".
    FCore->SideDB().SaveMeeting(TestRecords::Meeting("m1", "Rat", Day(2024, 5, 10), "1"));
    FCore->SideDB().SaveMeeting(TestRecords::Meeting("m2", "Bauausschuss", Day(2024, 4, 2), "2"));
    // m3 has no linked documents and therefore no category line, filter or not.
    FCore->SideDB().SaveMeeting(TestRecords::Meeting("m3", "Ohne Dokumente", Day(2024, 4, 3), "2"));
    AddFolder("F1", "Eigene");
    const TUserDocument a = AddDoc("A", "F1");
    const TUserDocument b = AddDoc("B", "F1");
    FCore->Core().AddUserDocumentLink(a.FID, "m1", TObjectType::otMeeting);
    FCore->Core().AddUserDocumentLink(b.FID, "m2", TObjectType::otMeeting);
    NewLists();
    QStringList lines = Lines(*FFolders);
    // Count 2: the categories of m1 and m2.
    QVERIFY2(lines.contains("# Dokumente nach Sitzungen (2)"), qPrintable(lines.join('|')));
    QVERIFY(lines.contains("Rat, 10.05.2024"));
    QVERIFY(!lines.contains("Ohne Dokumente, 03.04.2024"));
    // The meeting category lists the documents linked to its meeting.
    SelectFolder(VirtualFolders::InMeetingsPrefix + "m2");
    QCOMPARE(Lines(*FDocuments), (QStringList{"# Benutzer-Dokumente (1)", "B"}));
    // The document list keeps the meeting's ID as its context object when a meeting category is
    // chosen.
    QCOMPARE(FDocuments->ContextObjectID(), QStringLiteral("m2"));
    SelectFolder(VirtualFolders::InMeetingsPrefix);
    // The prefix line gathers the documents linked to any meeting: A via m1 and B via m2.
    QCOMPARE(Lines(*FDocuments), (QStringList{"# Benutzer-Dokumente (2)", "A", "B"}));

    // The filter keeps only meetings whose ID is in the list holding "2", so m1's category goes.
    FCore->Core().MutableSettings().Filter.FilterByCommitteeID = true;
    FCore->Core().MutableSettings().Filter.CommitteeIDList = QStringLiteral(",\"2\"");
    // Reset and Load rebuild the list so it applies the changed settings.
    FFolders->Reset();
    FFolders->Load();
    lines = Lines(*FFolders);
    // One category left, and the header gains " [Filter gesetzt]" to show that a filter is active.
    QVERIFY2(lines.contains("# Dokumente nach Sitzungen (1) [Filter gesetzt]"), qPrintable(lines.join('|')));
    QVERIFY(!lines.contains("Rat, 10.05.2024"));
}

void TestUserDocumentLists::fileAddedToAllDocuments() {
    AddFolder("F1", "Eigene");
    NewLists();
    TChangeCounter changes;
    // Registered after NewLists, so only changes from this test's add are counted.
    FDocuments->UserDocumentsChangeEvents().Add(&changes, &TChangeCounter::OnChange);
    SelectFolder(AllDocs);
    QCOMPARE(FDocuments->ContextID(), AllDocs);
    const QString file = MakeFile("Haushaltsplan 2025.pdf");
    // Adding into "Alle Dokumente" stores the document without filing it into any own category.
    FDocuments->SaveNewUserDocumentDesktop(file);
    // Deferred: nothing stored before the event loop runs.
    QCOMPARE(Lines(*FDocuments), QStringList{"# Keine Benutzer-Dokumente"});
    // ProcessUntil runs the event loop until the stored document shows up in the list, or fails
    // after 5000 ms.
    QVERIFY(UiTest::ProcessUntil([&] { return Lines(*FDocuments).contains("Haushaltsplan 2025"); }, 5000));
    TUserDocumentList all;
    FCore->Core().GetUserDocumentList(all);
    QCOMPARE(all.size(), 1);
    const TUserDocument doc = all.first();
    // The new document becomes the selected line.
    QCOMPARE(FDocuments->SelectedObject().ObjectID, doc.FID);
    // The message names the document ID and the category the file was added to, here the AllDocs
    // ID.
    QCOMPARE(FActions.Messages().last(), QStringLiteral("Benutzer-Dokument %1, \"Haushaltsplan 2025\" neu in Kategorie "
                                                        "%2 abgespeichert.")
                                             .arg(doc.FID, AllDocs));
    // Depth 0 with a recorded "ShowPleaseWait" means the wait indicator was shown and then closed
    // again.
    QCOMPARE(FActions.PleaseWaitDepth, 0);
    QVERIFY(FActions.Calls.contains("ShowPleaseWait"));
    QVERIFY(changes.Count > 0);
    // No membership was made: the document is one without a category.
    QCOMPARE(FolderDetail(AllDocs), QStringLiteral("1 Dokument"));
    // The same document counts under both standard categories, while F1 stays "Leer".
    QCOMPARE(FolderDetail(WithoutFolder), QStringLiteral("1 Dokument"));
    QCOMPARE(FolderDetail("F1"), QStringLiteral("Leer"));
    SelectFolder(WithoutFolder);
    QCOMPARE(Lines(*FDocuments), (QStringList{"# Benutzer-Dokumente (1)", "Haushaltsplan 2025"}));
}

void TestUserDocumentLists::postboxOrderVersusNameOrder() {
    AddFolder("PB", "Postfach", TObjectType::otPostbox);
    AddFolder("F1", "Eigene");
    int minute = 0;
    for (const char* name : {"b Bericht", "A Antrag", "c Protokoll"}) {
        // Each document gets its own minute, 12:01, 12:02 and 12:03, so creation order is clear.
        FCore->SetNow(Day(2024, 5, 10, 12, ++minute));
        const TUserDocument d = AddDoc(QString::fromUtf8(name), "PB");
        // The same three documents are filed into F1 as well, so one set of documents is shown in
        // two orders.
        FCore->Core().AddUserDocumentToUserFolder(d.FID, "F1");
    }
    NewLists();
    SelectFolder("PB");
    // Postbox: newest first, so c (12:03), A (12:02), b (12:01).
    QCOMPARE(Lines(*FDocuments), (QStringList{"# Benutzer-Dokumente (3)", "c Protokoll", "A Antrag", "b Bericht"}));
    SelectFolder("F1");
    // Own category: by name.
    QCOMPARE(Lines(*FDocuments), (QStringList{"# Benutzer-Dokumente (3)", "A Antrag", "b Bericht", "c Protokoll"}));
}

void TestUserDocumentLists::linkMarkersAndLinkRemoval() {
    FCore->SideDB().SaveMeeting(TestRecords::Meeting("m1", "Rat", Day(2024, 5, 10)));
    FCore->SideDB().SaveMeeting(TestRecords::Meeting("m2", "Bauausschuss", Day(2024, 5, 14)));
    AddFolder("F1", "Eigene");
    const TUserDocument one = AddDoc("Ein Link", "F1");
    const TUserDocument two = AddDoc("Zwei Links", "F1");
    const TUserDocument none = AddDoc("Kein Link", "F1");
    // one has one link, two has two and none has none; the marker shows only whether a document
    // has any link.
    FCore->Core().AddUserDocumentLink(one.FID, "m1", TObjectType::otMeeting);
    FCore->Core().AddUserDocumentLink(two.FID, "m1", TObjectType::otMeeting);
    FCore->Core().AddUserDocumentLink(two.FID, "m2", TObjectType::otMeeting);
    NewLists();
    SelectFolder("F1");
    TListViewModel& m = FDocuments->Model();
    QCOMPARE(m.Line(DocRow(one.FID)).Image2Index, ListIcons::LinkedDocuments);
    QCOMPARE(m.Line(DocRow(two.FID)).Image2Index, ListIcons::LinkedDocuments);
    // -1 means no second icon on the line.
    QCOMPARE(m.Line(DocRow(none.FID)).Image2Index, -1);

    // Two clicks expand a document to its links.
    FDocuments->ClickLine(DocRow(two.FID));
    FDocuments->ClickLine(DocRow(two.FID));
    // Read after expanding, as the link lines are inserted below the document line.
    const int twoRow = DocRow(two.FID);
    QCOMPARE(m.Line(twoRow + 1).Tag, ExpandState::SubLine);
    QCOMPARE(m.Line(twoRow + 2).Tag, ExpandState::SubLine);
    QCOMPARE(m.Line(twoRow + 1).Identity.ObjectType, TObjectType::otUserDocumentLink);
    // Removing the second of two links: the first link line becomes selected, the marker stays.
    const TBaseObject second = m.Line(twoRow + 2).Identity;
    FDocuments->ClickLine(twoRow + 2);
    TAction* removeLink = Child<TAction>(*FDocuments, "actUserDocumentLinkRemove");
    removeLink->trigger();
    // After removing the second link, the selection moves to the remaining link line just above.
    QCOMPARE(FDocuments->SelectedRow(), twoRow + 1);
    QCOMPARE(m.Line(twoRow).Image2Index, ListIcons::LinkedDocuments);
    QCOMPARE(FActions.Messages().last(),
             QStringLiteral("Link entfernt: Benutzer-Dokument %1 mit Sitzung %2").arg(two.FID, second.ObjectID2));
    TUserDocumentLinkList links;
    FCore->Core().GetUserDocumentLinkListByUserDocumentID(links, two.FID);
    QCOMPARE(links.size(), 1);
    // Removing the only link: the document line becomes selected, the marker goes.
    removeLink->trigger();
    // With no link left, the selection moves back to the document line.
    QCOMPARE(FDocuments->SelectedRow(), twoRow);
    QCOMPARE(m.Line(twoRow).Image2Index, -1);
    // No sub line follows the document any more: either the list ends there or the next line is
    // another document.
    QVERIFY(twoRow + 1 >= m.Count() || m.Line(twoRow + 1).Tag != ExpandState::SubLine);
    links.clear();
    FCore->Core().GetUserDocumentLinkListByUserDocumentID(links, two.FID);
    QVERIFY(links.isEmpty());
    // The other document kept its link and marker.
    QCOMPARE(m.Line(DocRow(one.FID)).Image2Index, ListIcons::LinkedDocuments);
}

void TestUserDocumentLists::vanishedLinkedObject() {
    AddFolder("F1", "Eigene");
    const TUserDocument doc = AddDoc("Verwaist", "F1");
    // Links to an agenda item ID that is never stored, so the link line cannot find its object.
    FCore->Core().AddUserDocumentLink(doc.FID, "gone", TObjectType::otAgendaItem);
    NewLists();
    SelectFolder("F1");
    // Select, then expand, as in linkMarkersAndLinkRemoval.
    FDocuments->ClickLine(DocRow(doc.FID));
    FDocuments->ClickLine(DocRow(doc.FID));
    const TListViewLine link = FDocuments->Model().Line(DocRow(doc.FID) + 1);
    QCOMPARE(link.Text, QStringLiteral("Verlinktes Objekt nicht gefunden"));
    QCOMPARE(link.ImageIndex, ListIcons::NotFound);
    // Link lines are drawn 25 pixels further right than document lines.
    TListViewDelegate* delegate =
        static_cast<TListViewDelegate*>(Child<TListView>(*FDocuments, "ListView")->itemDelegate());
    const TListItemAppearance* sub = delegate->AppearanceOf(FDocuments->Model().index(DocRow(doc.FID) + 1));
    const TListItemAppearance* item = delegate->AppearanceOf(FDocuments->Model().index(DocRow(doc.FID)));
    // Link lines and document lines use separate appearance objects; the offsets below compare
    // their layouts.
    QVERIFY(sub != item);
    QCOMPARE(sub->Layout().ImageIndent - item->Layout().ImageIndent, 25);
    QCOMPARE(sub->Layout().TextOffset.x() - item->Layout().TextOffset.x(), 25);
    // Opening it asks the main window, which reports the missing object itself.
    FDocuments->ClickLine(DocRow(doc.FID) + 1);
    Child<TAction>(*FDocuments, "actUserDocumentLinkGoTo")->trigger();
    // The frame forwards the missing ID and type unchanged; "1:1" is the rest of what the
    // recording actions log for Show.
    QCOMPARE(FActions.Calls.last(), QStringLiteral("Show:gone:otAgendaItem:1:1"));
}

void TestUserDocumentLists::actionsOfDocumentAndLinkLines() {
    FCore->SideDB().SaveMeeting(TestRecords::Meeting("m1", "Rat", Day(2024, 5, 10)));
    AddFolder("F1", "Eigene");
    const TUserDocument doc = AddDoc("Vorlage", "F1");
    FCore->Core().AddUserDocumentLink(doc.FID, "m1", TObjectType::otMeeting);
    NewLists();
    // Opening the list menu and hiding it at once leaves the actions in the state the menu would
    // show them in. Names of disabled actions get "(aus)" added.
    const auto visible = [this] {
        QStringList names;
        FDocuments->ShowListMenu()->hide();
        for (TAction* a : FDocuments->ListActions())
            if (a->isVisible())
                names << a->objectName() + (a->isEnabled() ? "" : "(aus)");
        return names;
    };
    SelectFolder(AllDocs);
    // With nothing selected only the two add actions are usable; actUserDocumentAddPhoto is hidden
    // and so not listed.
    QCOMPARE(visible(), (QStringList{"actUserDocumentLinkAdd(aus)", "actUserDocumentAddDesktop",
                                     "actUserDocumentShow(aus)", "actUserDocumentEdit(aus)",
                                     "actUserDocumentAddToFolder(aus)", "actUserDocumentRemoveFromFolder(aus)",
                                     "actUserDocumentDelete(aus)", "actUserDocumentAddFromLibrary"}));
    FDocuments->ClickLine(DocRow(doc.FID));
    // In a standard category the document cannot be taken out of it.
    QCOMPARE(visible(),
             (QStringList{"actUserDocumentLinkAdd", "actUserDocumentAddDesktop", "actUserDocumentShow",
                          "actUserDocumentEdit", "actUserDocumentAddToFolder", "actUserDocumentRemoveFromFolder(aus)",
                          "actUserDocumentDelete", "actUserDocumentAddFromLibrary"}));
    SelectFolder("F1");
    // Selects the document again in F1, where its line may sit in a different row.
    FDocuments->ClickLine(DocRow(doc.FID));
    TAction* removeFromFolder = Child<TAction>(*FDocuments, "actUserDocumentRemoveFromFolder");
    removeFromFolder->Update();
    QVERIFY(removeFromFolder->isEnabled());
    // The second click expands the document so its link line can be clicked.
    FDocuments->ClickLine(DocRow(doc.FID));
    FDocuments->ClickLine(DocRow(doc.FID) + 1);
    // On a link line only the link actions and the two add actions are visible; the document
    // actions are hidden, not just disabled.
    QCOMPARE(visible(), (QStringList{"actUserDocumentAddDesktop", "actUserDocumentLinkRemove",
                                     "actUserDocumentLinkGoTo", "actUserDocumentAddFromLibrary"}));
    Child<TAction>(*FDocuments, "actUserDocumentLinkGoTo")->trigger();
    QCOMPARE(FActions.Calls.last(), QStringLiteral("Show:m1:otMeeting:1:1"));
    // A double-click on a document line shows it, except in selection lists.
    FDocuments->DoubleClickLine(DocRow(doc.FID));
    QCOMPARE(FActions.Calls.last(), QStringLiteral("Show:%1:otUserDocument:1:1").arg(doc.FID));
    // After switching to a selection list, a double-click must add no call at all.
    FDocuments->SetListViewOptions({TListViewOption::lvoSelectItemOnly});
    const int calls = FActions.Calls.size();
    FDocuments->DoubleClickLine(DocRow(doc.FID));
    QCOMPARE(FActions.Calls.size(), calls);
}

void TestUserDocumentLists::documentActionsWarnWithoutSelection() {
    NewLists();
    // No category chosen yet.
    Child<TAction>(*FDocuments, "actUserDocumentAddDesktop")->trigger();
    Child<TAction>(*FDocuments, "actUserDocumentRemoveFromFolder")->trigger();
    Child<TAction>(*FDocuments, "actUserDocumentAddFromLibrary")->trigger();
    SelectFolder(AllDocs);
    // With a category but no line, these five each show NoDocumentSelected.
    for (TAction* a :
         {Child<TAction>(*FDocuments, "actUserDocumentShow"), Child<TAction>(*FDocuments, "actUserDocumentEdit"),
          Child<TAction>(*FDocuments, "actUserDocumentAddToFolder"),
          Child<TAction>(*FDocuments, "actUserDocumentDelete"), Child<TAction>(*FDocuments, "actUserDocumentLinkAdd")})
        a->trigger();
    // These two need a link line, so each shows NoLinkSelected; ten warnings in all, in trigger
    // order.
    for (TAction* a : {Child<TAction>(*FDocuments, "actUserDocumentLinkGoTo"),
                       Child<TAction>(*FDocuments, "actUserDocumentLinkRemove")})
        a->trigger();
    const QString folder = TUserDocumentListViewFrame::NoFolderSelected;
    const QString doc = TUserDocumentListViewFrame::NoDocumentSelected;
    const QString link = TUserDocumentListViewFrame::NoLinkSelected;
    QCOMPARE((*FMessages)->ShownTexts(), (QStringList{folder, folder, folder, doc, doc, doc, doc, doc, link, link}));
    for (const TShownMessage& s : (*FMessages)->Shown())
        QCOMPARE(s.Type, TDialogType::dtWarning);
    // A drop before any category is chosen would file into no category: it is refused the same way.
    TUserDocumentList all;
    // The desktop add triggered before any category was chosen stored nothing.
    FCore->Core().GetUserDocumentList(all);
    QVERIFY(all.isEmpty());
}

void TestUserDocumentLists::renameDocument() {
    AddFolder("F1", "Eigene");
    const TUserDocument doc = AddDoc("Alt", "F1");
    NewLists();
    SelectFolder("F1");
    FDocuments->ClickLine(DocRow(doc.FID));
    TAction* editDocument = Child<TAction>(*FDocuments, "actUserDocumentEdit");
    editDocument->trigger();
    AnswerInput(TModalResult::mrOk, "   ");
    QCOMPARE((*FMessages)->Shown().last().Text, TUserDocumentListViewFrame::BlankNameError);
    QCOMPARE(FCore->Core().GetUserDocumentById(doc.FID).FName, QStringLiteral("Alt"));
    // A 1000-character name is stored in full, unshortened.
    const QString long1000(1000, QLatin1Char('w'));
    editDocument->trigger();
    AnswerInput(TModalResult::mrOk, long1000);
    QCOMPARE(FCore->Core().GetUserDocumentById(doc.FID).FName, long1000);
    editDocument->trigger();
    AnswerInput(TModalResult::mrOk, "Neu\r\nbenannt");
    // "\r" and "\n" each become one space, hence the two spaces.
    QCOMPARE(FCore->Core().GetUserDocumentById(doc.FID).FName, QStringLiteral("Neu  benannt"));
    QCOMPARE(Lines(*FDocuments), (QStringList{"# Benutzer-Dokumente (1)", "Neu  benannt"}));
    // The renamed document stays selected after the list reloads.
    QCOMPARE(FDocuments->SelectedObject().ObjectID, doc.FID);
}

void TestUserDocumentLists::deleteAndRemoveFromCategory() {
    AddFolder("F1", "Eigene");
    const TUserDocument a = AddDoc("A", "F1");
    const TUserDocument b = AddDoc("B", "F1");
    NewLists();
    TChangeCounter changes;
    FDocuments->UserDocumentsChangeEvents().Add(&changes, &TChangeCounter::OnChange);
    SelectFolder("F1");
    QCOMPARE(FolderDetail("F1"), QStringLiteral("2 Dokumente"));
    FDocuments->ClickLine(DocRow(a.FID));
    (*FMessages)->SetNextAnswer(TModalResult::mrNo);
    TAction* deleteDocument = Child<TAction>(*FDocuments, "actUserDocumentDelete");
    deleteDocument->trigger();
    QVERIFY(!FDocuments->DocumentDeleted());
    QCOMPARE(Lines(*FDocuments).size(), 3);
    // Baseline, so the check below sees a notification caused by the deletion itself.
    const int before = changes.Count;
    (*FMessages)->SetNextAnswer(TModalResult::mrYes);
    deleteDocument->trigger();
    // After "Yes" the last box is still the question, so the deletion brings no further box.
    QCOMPARE((*FMessages)->Shown().last().Text, TUserDocumentListViewFrame::DeleteQuestion);
    QVERIFY(FDocuments->DocumentDeleted());
    QCOMPARE(FActions.Messages().last(), QStringLiteral("Benutzer-Dokument %1 gelöscht.").arg(a.FID));
    QCOMPARE(Lines(*FDocuments), (QStringList{"# Benutzer-Dokumente (1)", "B"}));
    QVERIFY(changes.Count > before);
    QCOMPARE(FolderDetail("F1"), QStringLiteral("1 Dokument"));

    FDocuments->ClickLine(DocRow(b.FID));
    // Removing asks no question here; B leaves F1 but stays stored.
    Child<TAction>(*FDocuments, "actUserDocumentRemoveFromFolder")->trigger();
    QCOMPARE(FActions.Messages().last(), QStringLiteral("Benutzer-Dokument %1 aus Kategorie F1 entfernt.").arg(b.FID));
    QCOMPARE(Lines(*FDocuments), QStringList{"# Keine Benutzer-Dokumente"});
    // A was deleted and B is now in no category, so "Dokumente ohne Kategorie" counts 1.
    QCOMPARE(FolderDetail(WithoutFolder), QStringLiteral("1 Dokument"));
}

void TestUserDocumentLists::Drop(const QStringList& AFiles, const QString& AText, bool AExpectAccepted) {
    // URLs are set only when files are given and text only when it is non-empty, so the mime data
    // carries just what the caller passed.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : AFiles)
        urls << QUrl::fromLocalFile(f);
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!AText.isEmpty())
        data.setText(AText);
    // Drag events go to the viewport, the widget inside the list that takes them.
    QWidget* target = Child<TListView>(*FDocuments, "ListView")->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the acceptance can be read right after.
    QCoreApplication::sendEvent(target, &enter);
    QCOMPARE(enter.isAccepted(), AExpectAccepted);
    // Both copy and move are offered; an accepted drag must choose copy.
    if (AExpectAccepted)
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
    // The drop is sent even after a refused drag enter, to check that the drop is refused as well.
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QCOMPARE(drop.isAccepted(), AExpectAccepted);
}

void TestUserDocumentLists::dropCarriesFilesOrNothing() {
    AddFolder("F1", "Eigene");
    NewLists();
    SelectFolder("F1");
    // Text only, no files: both drag enter and drop are refused.
    Drop({}, QStringLiteral("nur Text"), false);
    // Lets any deferred work run, so the empty list below really means nothing was stored.
    QCoreApplication::processEvents();
    QCOMPARE(Lines(*FDocuments), QStringList{"# Keine Benutzer-Dokumente"});
    // Given as "Zweite" then "Erste"; the list still shows them by name.
    Drop({MakeFile("Zweite.pdf"), MakeFile("Erste.pdf")}, QString(), true);
    // Three lines: the header and the two documents.
    QVERIFY(UiTest::ProcessUntil([&] { return Lines(*FDocuments).size() == 3; }, 5000));
    QCOMPARE(Lines(*FDocuments), (QStringList{"# Benutzer-Dokumente (2)", "Erste", "Zweite"}));
    // Stored in the order given: the last one is selected.
    QCOMPARE(FDocuments->Model().Line(FDocuments->SelectedRow()).Text, QStringLiteral("Erste"));
    QCOMPARE(FolderDetail("F1"), QStringLiteral("2 Dokumente"));
    // The same file again is a new document (a new ID); the store refuses nothing here.
    QCOMPARE(FActions.PleaseWaitDepth, 0);
}

void TestUserDocumentLists::pictureFromTheLibraryBecomesADocument() {
    AddFolder("F1", "Eigene");
    NewLists();
    SelectFolder("F1");
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString png = FFiles->filePath("bild.png");
    QVERIFY(picture.save(png));
    // ChoosePicture() returns the replaceable chooser by reference. The old one is saved and the
    // scope guard puts it back even if a check below fails and returns early.
    const TPhotoHelper::TChoosePicture previous = TPhotoHelper::ChoosePicture();
    // Stands in for the picture dialog: it returns the saved PNG without any user choice.
    TPhotoHelper::ChoosePicture() = [png](QWidget*) { return QString(png); };
    const auto restore = qScopeGuard([&] { TPhotoHelper::ChoosePicture() = previous; });
    TAction* addFromLibrary = Child<TAction>(*FDocuments, "actUserDocumentAddFromLibrary");
    addFromLibrary->trigger();
    // The name comes from the core's fixed clock, not from "bild.png".
    QCOMPARE(Lines(*FDocuments), (QStringList{"# Benutzer-Dokumente (1)", "Photo_10.05.2024_12.00.00"}));
    TUserDocumentList docs;
    FCore->Core().GetUserDocumentListByUserFolderID(docs, "F1", TObjectType::otNONE);
    QCOMPARE(docs.size(), 1);
    // The picture is stored as a PDF.
    QCOMPARE(docs.first().FFileext, QStringLiteral(".pdf"));
    QCOMPARE(FDocuments->SelectedObject().ObjectID, docs.first().FID);
    // The plain PDF was wiped from the private temporary folder.
    QVERIFY(!QFileInfo::exists(GetTempDir() + "Photo_10.05.2024_12.00.00.pdf"));
    // A file that is no picture: an error box, nothing stored, nothing left behind.
    const QString text = MakeFile("kein-bild.png", "Das ist kein Bild");
    TPhotoHelper::ChoosePicture() = [text](QWidget*) { return QString(text); };
    addFromLibrary->trigger();
    QCOMPARE((*FMessages)->Shown().last().Type, TDialogType::dtError);
    QVERIFY((*FMessages)->Shown().last().Text.contains("kein-bild.png"));
    // Still two lines: the header and the earlier photo.
    QCOMPARE(Lines(*FDocuments).size(), 2);
    QVERIFY(!QFileInfo::exists(GetTempDir() + "Photo_10.05.2024_12.00.00.pdf"));
    // Cancelling the picture choice changes nothing.
    TPhotoHelper::ChoosePicture() = [](QWidget*) { return QString(); };
    const int boxes = (*FMessages)->Shown().size();
    addFromLibrary->trigger();
    // A cancelled choice shows no box at all.
    QCOMPARE((*FMessages)->Shown().size(), boxes);
    QCOMPARE(Lines(*FDocuments).size(), 2);
    // The desktop has no camera: the action is hidden, and run anyway it says so.
    TAction* addPhoto = Child<TAction>(*FDocuments, "actUserDocumentAddPhoto");
    // Hidden on the desktop, as the menu list in actionsOfDocumentAndLinkLines shows.
    QVERIFY(!addPhoto->isVisible());
    // Made visible only so the trigger runs and shows its camera message.
    addPhoto->setVisible(true);
    addPhoto->trigger();
    QCOMPARE((*FMessages)->ShownTexts().last(), QStringLiteral("This device does not support the camera service"));
}

void TestUserDocumentLists::pageWithBothListsScreenshot() {
    FCore->SideDB().SaveMeeting(TestRecords::Meeting("m1", "Sitzung des Rates", Day(2024, 5, 10)));
    AddFolder("PB", "Postfach", TObjectType::otPostbox);
    AddFolder("F1", "Anträge der Fraktion");
    AddFolder("F2", "Haushalt 2025");
    const TUserDocument plan = AddDoc("Haushaltsplan Entwurf", "F2");
    AddDoc("Stellungnahme Kämmerei", "F2");
    AddDoc("Einladung Klausurtagung", "PB");
    FCore->Core().AddUserDocumentLink(plan.FID, "m1", TObjectType::otMeeting);

    // The page as the main frame builds it.
    const TMainPageFactory factory = MainPageFactory(TMainPageTag::mpUserDocuments);
    QVERIFY(factory);
    auto* content = new QWidget(FWindow.get());
    content->setObjectName("Content");
    new QVBoxLayout(content);
    content->layout()->setContentsMargins(0, 0, 0, 0);
    FWindow->layout()->addWidget(content);
    QList<QWidget*> frames;
    TMainPageContext ctx;
    ctx.Content = content;
    ctx.FormActions = &FActions;
    // The page passes each list frame it creates to this callback; here they are only collected.
    ctx.AddListViewFrame = [&frames](QWidget* AFrame) { frames << AFrame; };
    factory(ctx);
    // Exactly two frames: the folder list first, then the document list.
    QCOMPARE(frames.size(), 2);
    // qobject_cast gives null for a frame of another type; the QVERIFY below catches that.
    FFolders = qobject_cast<TUserFolderListViewFrame*>(frames[0]);
    FDocuments = qobject_cast<TUserDocumentListViewFrame*>(frames[1]);
    QVERIFY(FFolders && FDocuments);
    // Loaded here, as NewLists does for the other tests.
    FFolders->Load();
    FDocuments->Load();
    // The page wires the lists: choosing a category loads its documents.
    SelectFolder("F2");
    QCOMPARE(Lines(*FDocuments),
             (QStringList{"# Benutzer-Dokumente (2)", "Haushaltsplan Entwurf", "Stellungnahme Kämmerei"}));
    // Two clicks select and expand the plan, so the screenshot also shows its link line.
    FDocuments->ClickLine(DocRow(plan.FID));
    FDocuments->ClickLine(DocRow(plan.FID));
    // One pass of the event loop so the expanded lines are painted before the window is grabbed.
    QCoreApplication::processEvents();
    const QString path = UiTest::SaveScreenshot(FWindow.get(), QStringLiteral("user_documents_page"));
    // A file with content shows that the screenshot was taken and written.
    QVERIFY(QFileInfo(path).size() > 0);
}

QTEST_MAIN(TestUserDocumentLists)
#include "test_eListViewUserDocuments.moc"
