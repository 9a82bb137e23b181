// The three selection dialogs against a core on a fresh data folder: their lists, the enabling of "Fertig",
// the warnings that keep them open, the membership or link they make with its status and refreshes, the
// double-click as "Fertig", and the flows from the document list's actions (modal runs answered from the
// event loop). Screenshots of the three dialogs.
#include "eListViewMeeting.h"
#include "eListViewNote.h"
#include "eListViewUserDocuments.h"
#include "eListViewUserFolders.h"
#include "eListViewMeetingObjects.h"
#include "fDialogSelectObject.h"
#include "fDialogSelectUserDocument.h"
#include "fDialogSelectUserFolder.h"
#include "uAction.h"
#include "uDatabase.h"
#include "uRecordingFormActions.h"
#include "uLoggedInCore.h"
#include "uTestRecords.h"
#include "uListTestHelpers.h"
#include "uListViewLines.h"
#include "uMessageDialogs.h"
#include "uPhotoHelper.h"
#include "uSupport.h"
#include "ui_test_support.h"
#include "uTestChild.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Counts as ready only when both the "btnDone" button and the "actButtonDone" action are enabled,
// so a dialog that enables just one of them fails the checks.
bool DoneEnabled(const TfrmDialogBasic& ADialog) {
    return Child<QPushButton>(ADialog, "btnDone")->isEnabled() && Child<QAction>(ADialog, "actButtonDone")->isEnabled();
}

// Looks up the row by object type and ID in the frame's model and clicks it. An unknown ID aborts
// the whole run with qFatal instead of clicking row -1, so a wrong ID fails right here rather than
// as a puzzling later mismatch.
void SelectLine(TListViewFrame& AFrame, TObjectType AType, const QString& AID) {
    const int row = AFrame.Model().FindObject(AType, AID);
    if (row < 0)
        qFatal("no line %s", qPrintable(AID));
    AFrame.ClickLine(row);
}

// Runs AStep with the dialog shown by the next modal run (from the event loop, as a user would act).
void WhenShown(const std::function<void(TfrmDialogBasic*)>& AStep) {
    // The zero-delay timer fires only once control reaches the event loop, which is inside the
    // modal run started by the caller's next statement. It then processes events until
    // ActiveDialog is set (5000 is passed as the limit) and hands that dialog to AStep. It must
    // therefore be called before the action that opens the dialog, and each call serves one modal
    // run.
    QTimer::singleShot(0, [AStep] {
        UiTest::ProcessUntil([] { return TfrmDialogBasic::ActiveDialog() != nullptr; }, 5000);
        AStep(TfrmDialogBasic::ActiveDialog());
    });
}

} // namespace

// Qt Test runs every private slot as a test, calling init before and cleanup after each one, so
// every test starts on a new core, message queue and temporary folder.
class TestSelectDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void selectFolderDialog();
    void selectFolderFromTheDocumentList();
    void selectDocumentDialog();
    void selectDocumentCancelAfterADeletion();
    void selectObjectDialogTabs();
    void selectObjectMeetingTab();
    void selectObjectRefusesWithoutDocument();
    void linkFromTheDocumentListShowsAtOnce();
    void meetingTreeHooksOpenTheDialogAndTakePictures();
    void screenshotsOfTheDialogs();

private:
    // Writes a minimal PDF (header and EOF marker only) named after AName into the temporary
    // folder and registers it with SaveNewUserDocumentInUserFolder under AFolderID. It returns the
    // saved record so tests can use its FID. A file that cannot be written aborts the run.
    TUserDocument AddDoc(const QString& AName, const QString& AFolderID) {
        const QString path = FFiles->filePath(AName + ".pdf");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write("%PDF-1.4\n%%EOF\n");
        f.close();
        return FCore->Core().SaveNewUserDocumentInUserFolder(path, AFolderID);
    }
    // Saves a folder with parent "-1" and the fixed clock's time as both of its timestamps. The
    // default type otNONE makes it an own category; the postbox test passes otPostbox instead.
    void AddFolder(const QString& AID, const QString& AName, TObjectType AType = TObjectType::otNONE) {
        const TDateTime now = FCore->Now();
        FCore->Core().SaveUserFolder(TUserFolder::Create(AID, AName, "-1", AType, now, now, false));
    }
    // Every note hangs off meeting "m1", which init saves for each test, so the note tab always
    // has a parent meeting to show.
    void AddNote(const QString& AID, const QString& AText) {
        const TDateTime now = FCore->Now();
        FCore->Core().SaveNote(
            TNote::Create(AID, QString(), "m1", TObjectType::otMeeting, "1", now, now, AText, false));
    }
    // Keeps only the recorded "Refresh:" calls, in the order they were made. Comparing the whole
    // list therefore checks which refreshes happened, their order and that none was repeated.
    QStringList Refreshes() const {
        QStringList out;
        for (const QString& c : FActions.Calls)
            if (c.startsWith("Refresh:"))
                out << c;
        return out;
    }
    // Formats each link of the document as "objectID:typeName", e.g. "m1:otMeeting", in the order
    // the core returns them.
    QStringList LinksOf(const QString& ADocID) {
        TUserDocumentLinkList links;
        FCore->Core().GetUserDocumentLinkListByUserDocumentID(links, ADocID);
        QStringList out;
        for (const TUserDocumentLink& l : std::as_const(links))
            out << l.FObjectID + ":" + EnumName(l.FObjectType);
        return out;
    }
    // Has no direct lookup of a document's folders: it walks every folder, loads its document list
    // (passing the folder's own type) and keeps the IDs of the folders whose list holds ADocID.
    QStringList FoldersOf(const QString& ADocID) {
        TUserFolderList folders;
        FCore->Core().GetUserFolderList(folders);
        QStringList out;
        for (const TUserFolder& f : std::as_const(folders)) {
            TUserDocumentList docs;
            FCore->Core().GetUserDocumentListByUserFolderID(docs, f.FID, f.FObjectType);
            for (const TUserDocument& d : std::as_const(docs))
                if (d.FID == ADocID)
                    out << f.FID;
        }
        return out;
    }

    std::unique_ptr<TLoggedInCore> FCore;
    std::unique_ptr<TScopedQueuedMessages> FMessages;
    std::unique_ptr<QTemporaryDir> FFiles;
    // Records the dialogs' messages and refresh requests. init assigns a new instance, so nothing
    // recorded by one test leaks into the next.
    TRecordingFormActions FActions;
};

void TestSelectDialogs::init() {
    // The fixed clock keeps Now constant, so every record saved by the helpers gets the same
    // timestamps.
    FCore = std::make_unique<TLoggedInCore>(TLoggedInCoreOptions().ProgramCore().FixedClock());
    // While this object lives, message boxes are queued and recorded instead of shown. Tests read
    // ShownTexts and set answers in advance with SetNextAnswer.
    FMessages = std::make_unique<TScopedQueuedMessages>();
    FFiles = std::make_unique<QTemporaryDir>();
    FActions = TRecordingFormActions();
    // Meeting "m1" is the link target of the document dialog and the parent of every note.
    FCore->SideDB().SaveMeeting(TestRecords::Meeting("m1", "Rat", FCore->Now()));
}

void TestSelectDialogs::cleanup() {
    // The temporary folder goes last, after the core that was given the paths of the files inside
    // it.
    FMessages.reset();
    FCore.reset();
    FFiles.reset();
}

void TestSelectDialogs::selectFolderDialog() {
    AddFolder("PB", "Postfach", TObjectType::otPostbox);
    AddFolder("F1", "Bauen");
    AddFolder("F2", "Anträge");
    // Put into the "all documents" folder, the document starts with no own category, which the
    // empty FoldersOf check confirms.
    const TUserDocument doc = AddDoc("Vorlage", VirtualFolders::AllDocuments);
    TfrmDialogSelectUserFolder dialog(nullptr, &FActions, "Kategorie auswählen");
    // Binds the dialog to this document, so accepting a category makes it a member of that
    // category.
    dialog.AddUserFolderForDocument(doc.FID);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kategorie auswählen"));
    // Only the own categories, no postbox; "Fertig" waits for a choice.
    TUserFolderListViewFrame* categoryList = Frame<TUserFolderListViewFrame>(dialog, "layoutMain");
    // The postbox PB is left out, the header counts the two own categories, and the lines are
    // sorted by name, so "Anträge" (F2) comes before "Bauen" (F1).
    QCOMPARE(Lines(*categoryList), (QStringList{"# Eigene Kategorien (2)", "Anträge", "Bauen"}));
    QVERIFY(!DoneEnabled(dialog));
    // Accepting with nothing chosen is refused: the NothingSelected warning is queued, the dialog
    // stays open and no membership is saved.
    dialog.CloseDialog(QDialog::Accepted);
    QCOMPARE((*FMessages)->ShownTexts(), QStringList{TfrmDialogSelectUserFolder::NothingSelected});
    QVERIFY(dialog.isVisible());
    QVERIFY(FoldersOf(doc.FID).isEmpty());

    SelectLine(*categoryList, TObjectType::otUserFolder, "F2");
    QVERIFY(DoneEnabled(dialog));
    // A double-click acts as "Fertig".
    categoryList->DoubleClickLine(categoryList->Model().FindObject(TObjectType::otUserFolder, "F2"));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(FoldersOf(doc.FID), QStringList{"F2"});
    QVERIFY(
        FActions.Messages().contains(QStringLiteral("Benutzer-Dokument %1 zu Kategorie F2 hinzugefügt.").arg(doc.FID)));
    // Exactly one refresh, of the category list; the document list is not asked to refresh.
    QCOMPARE(Refreshes(), QStringList{"Refresh:rtUserFolderList"});
}

void TestSelectDialogs::selectFolderFromTheDocumentList() {
    AddFolder("F1", "Bauen");
    const TUserDocument doc = AddDoc("Vorlage", VirtualFolders::AllDocuments);
    QWidget window;
    // The layout gives the frame a place in the window. With lvoEnabledMenu, the frame's actions,
    // including the add-to-folder action triggered below, are enabled.
    new QVBoxLayout(&window);
    auto* documents = new TUserDocumentListViewFrame(&window);
    documents->Setup(&window, &FActions, {TListViewOption::lvoEnabledMenu});
    // Selecting the "all documents" folder loads the document list, so the new document has a line
    // that SelectLine can find.
    documents->OnUserFolderSelect(nullptr, VirtualFolders::AllDocuments, TObjectType::otUserFolder, "-1",
                                  TObjectType::otNONE);
    SelectLine(*documents, TObjectType::otUserDocument, doc.FID);
    QString title;
    // Registered before the trigger. The trigger runs the category dialog modally; the step picks
    // F1 and clicks "Fertig", which ends the modal run, and only then does the trigger return to
    // the checks below.
    WhenShown([&title](TfrmDialogBasic* ADialog) {
        title = ADialog->windowTitle();
        auto* d = qobject_cast<TfrmDialogSelectUserFolder*>(ADialog);
        SelectLine(*Frame<TUserFolderListViewFrame>(*d, "layoutMain"), TObjectType::otUserFolder, "F1");
        Child<QPushButton>(*d, "btnDone")->click();
    });
    Child<TAction>(*documents, "actUserDocumentAddToFolder")->trigger();
    QCOMPARE(title, QStringLiteral("Kategorie auswählen"));
    QCOMPARE(FoldersOf(doc.FID), QStringList{"F1"});
    QCOMPARE(Refreshes(), QStringList{"Refresh:rtUserFolderList"});
}

void TestSelectDialogs::selectDocumentDialog() {
    AddFolder("F1", "Bauen");
    const TUserDocument a = AddDoc("Antrag", "F1");
    const TUserDocument b = AddDoc("Bericht", "F1");
    // Document b gets a link beforehand, so the test can show that this dialog's document list
    // does not display existing links.
    FCore->Core().AddUserDocumentLink(b.FID, "m1", TObjectType::otMeeting);
    TfrmDialogSelectUserDocument dialog(nullptr, &FActions, "Benutzer-Dokument auswählen");
    // The target is meeting m1 with parent "-1" of type otNONE. Accepting will link the chosen
    // document to it.
    dialog.AddUserDocumentLinkForObject({"m1", TObjectType::otMeeting, "-1", TObjectType::otNONE});
    dialog.show();
    // The category pane on the left keeps a fixed width of 300.
    QCOMPARE(Child<QWidget>(dialog, "layoutFolders")->width(), 300);
    TUserFolderListViewFrame* folderList = Frame<TUserFolderListViewFrame>(dialog, "layoutFolders");
    QVERIFY(Lines(*folderList).contains("Bauen"));
    TUserDocumentListViewFrame* documentList = Frame<TUserDocumentListViewFrame>(dialog, "layoutDocuments");
    // Until a category is chosen, the document pane holds only its empty-state header.
    QCOMPARE(Lines(*documentList), QStringList{"# Keine Benutzer-Dokumente"});
    QVERIFY(!DoneEnabled(dialog));
    dialog.CloseDialog(QDialog::Accepted);
    QCOMPARE((*FMessages)->ShownTexts(), QStringList{TfrmDialogSelectUserDocument::NothingSelected});
    QVERIFY(dialog.isVisible());

    // The category drives the documents; they are shown without their links.
    SelectLine(*folderList, TObjectType::otUserFolder, "F1");
    // Three lines: the header with count 2, then both documents sorted by name.
    QCOMPARE(Lines(*documentList), (QStringList{"# Benutzer-Dokumente (2)", "Antrag", "Bericht"}));
    const TListViewModel& docs = documentList->Model();
    // An Image2Index of -1 means b carries no link marker here, even though it is linked to m1.
    QCOMPARE(docs.Line(docs.FindObject(TObjectType::otUserDocument, b.FID)).Image2Index, -1);
    QVERIFY(!DoneEnabled(dialog));
    SelectLine(*documentList, TObjectType::otUserDocument, a.FID);
    // The model still has three lines after the click, so selecting a document does not add
    // sub-lines for its links.
    QCOMPARE(docs.Count(), 3); // a click does not expand: no links are shown here
    QVERIFY(DoneEnabled(dialog));
    documentList->DoubleClickLine(docs.FindObject(TObjectType::otUserDocument, a.FID));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(LinksOf(a.FID), QStringList{"m1:otMeeting"});
    QVERIFY(FActions.Messages().contains(QStringLiteral("Benutzer-Dokument %1 mit Sitzung m1 verlinkt.").arg(a.FID)));
    // Three refreshes in this order: category list, document list, meeting details.
    QCOMPARE(Refreshes(),
             (QStringList{"Refresh:rtUserFolderList", "Refresh:rtUserDocumentList", "Refresh:rtMeetingDetails"}));
}

void TestSelectDialogs::selectDocumentCancelAfterADeletion() {
    AddFolder("F1", "Bauen");
    const TUserDocument a = AddDoc("Antrag", "F1");
    {
        TfrmDialogSelectUserDocument dialog(nullptr, &FActions, "Benutzer-Dokument auswählen");
        dialog.AddUserDocumentLinkForObject({"m1", TObjectType::otMeeting, "-1", TObjectType::otNONE});
        dialog.show();
        Child<QAction>(dialog, "actButtonCancel")->trigger();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(Refreshes().isEmpty());
    }
    TfrmDialogSelectUserDocument dialog(nullptr, &FActions, "Benutzer-Dokument auswählen");
    dialog.AddUserDocumentLinkForObject({"m1", TObjectType::otMeeting, "-1", TObjectType::otNONE});
    dialog.show();
    TUserFolderListViewFrame* folderList = Frame<TUserFolderListViewFrame>(dialog, "layoutFolders");
    SelectLine(*folderList, TObjectType::otUserFolder, "F1");
    TUserDocumentListViewFrame* documentList = Frame<TUserDocumentListViewFrame>(dialog, "layoutDocuments");
    SelectLine(*documentList, TObjectType::otUserDocument, a.FID);
    (*FMessages)->SetNextAnswer(TModalResult::mrYes);
    Child<TAction>(*documentList, "actUserDocumentDelete")->trigger();
    // The frame records that it deleted a document.
    QVERIFY(documentList->DocumentDeleted());
    // The folder list's counts followed the deletion.
    const TListViewModel& folders = folderList->Model();
    // The category's detail text now reads "Leer", because its only document was deleted while the
    // dialog was open.
    QCOMPARE(folders.Line(folders.FindObject(TObjectType::otUserFolder, "F1")).Detail, QStringLiteral("Leer"));
    Child<QAction>(dialog, "actButtonCancel")->trigger();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Although the dialog was cancelled, the refreshes caused by the deletion are still reported:
    // meeting details, then document list, and no category refresh. The deleted document also left
    // no link behind.
    QCOMPARE(Refreshes(), (QStringList{"Refresh:rtMeetingDetails", "Refresh:rtUserDocumentList"}));
    QVERIFY(LinksOf(a.FID).isEmpty());
}

void TestSelectDialogs::selectObjectDialogTabs() {
    AddFolder("F1", "Bauen");
    AddNote("n1", "Nachfragen");
    const TUserDocument doc = AddDoc("Vorlage", VirtualFolders::AllDocuments);
    QStringList closed;
    TfrmDialogSelectObject dialog(nullptr, &FActions, "Objekt auswählen");
    // The callback records each result it receives. It stays empty while an accept is refused and
    // receives Accepted once on the double-click.
    dialog.AddObjectLinkForUserDocument(
        doc.FID, [&closed](TfrmDialogBasic*, int AResult, const TBaseObject&) { closed << QString::number(AResult); });
    dialog.show();
    QTabWidget* tabs = Child<QTabWidget>(dialog, "TabControl1");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Sitzungen und Tagesordnungspunkte"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Notizen"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Kategorie"));
    // The meeting list is loaded as soon as the dialog is shown, even though nothing has been
    // picked yet.
    QVERIFY(Frame<TMeetingListViewFrame>(dialog, "layoutAIMeetings")->Loaded());
    QVERIFY(!DoneEnabled(dialog));

    // Notes: a choice on another tab does not count.
    tabs->setCurrentWidget(Child<QWidget>(dialog, "tabUserFolders"));
    SelectLine(*Frame<TUserFolderListViewFrame>(dialog, "layoutUserFolders"), TObjectType::otUserFolder,
               VirtualFolders::AllDocuments);
    QVERIFY(DoneEnabled(dialog));
    tabs->setCurrentWidget(Child<QWidget>(dialog, "tabNotes"));
    QVERIFY(!DoneEnabled(dialog));
    // Accepting on the note tab while only the category tab has a choice is refused with
    // NothingSelected, and the callback is not called.
    dialog.CloseDialog(QDialog::Accepted);
    QCOMPARE((*FMessages)->ShownTexts(), QStringList{TfrmDialogSelectObject::NothingSelected});
    QVERIFY(dialog.isVisible());
    QVERIFY(closed.isEmpty());
    TNoteListViewFrame* noteList = Frame<TNoteListViewFrame>(dialog, "layoutNotes");
    SelectLine(*noteList, TObjectType::otNote, "n1");
    QVERIFY(DoneEnabled(dialog));
    // The double-click on the note accepts the dialog, calls the callback once and creates the
    // note link.
    noteList->DoubleClickLine(noteList->Model().FindObject(TObjectType::otNote, "n1"));
    QCOMPARE(closed, QStringList{QString::number(QDialog::Accepted)});
    QCOMPARE(LinksOf(doc.FID), QStringList{"n1:otNote"});
    QVERIFY(FActions.Messages().contains(QStringLiteral("Benutzer-Dokument %1 mit Notiz n1 verlinkt.").arg(doc.FID)));

    // Categories: an own category becomes a membership, a standard category nothing.
    for (const QString& folder : {VirtualFolders::AllDocuments, QStringLiteral("F1")}) {
        TfrmDialogSelectObject again(nullptr, &FActions, "Objekt auswählen");
        again.AddObjectLinkForUserDocument(doc.FID, {});
        again.show();
        Child<QTabWidget>(again, "TabControl1")->setCurrentWidget(Child<QWidget>(again, "tabUserFolders"));
        SelectLine(*Frame<TUserFolderListViewFrame>(again, "layoutUserFolders"), TObjectType::otUserFolder, folder);
        Child<QPushButton>(again, "btnDone")->click();
        QCOMPARE(again.result(), int(QDialog::Accepted));
    }
    QCOMPARE(FoldersOf(doc.FID), QStringList{"F1"});
    QCOMPARE(LinksOf(doc.FID), QStringList{"n1:otNote"});
}

void TestSelectDialogs::selectObjectMeetingTab() {
    // Agenda item a1 of meeting m1 gives the meeting tree a second line besides the meeting
    // itself.
    FCore->SideDB().SaveAgendaItem(TestRecords::AgendaItem("a1", "m1", "Haushaltssatzung", "1"));
    const TUserDocument doc = AddDoc("Vorlage", VirtualFolders::AllDocuments);
    TfrmDialogSelectObject dialog(nullptr, &FActions, "Objekt auswählen");
    dialog.AddObjectLinkForUserDocument(doc.FID, {});
    dialog.show();
    // The meeting tab is the current tab when the dialog opens, and its meeting list keeps a fixed
    // width of 300.
    QCOMPARE(Child<QTabWidget>(dialog, "TabControl1")->currentWidget(), Child<QWidget>(dialog, "tabMeetingObjects"));
    QCOMPARE(Child<QWidget>(dialog, "layoutAIMeetings")->width(), 300);
    QVERIFY(!DoneEnabled(dialog));
    // The meeting on the left drives the tree on the right, which selects the meeting's own line.
    SelectLine(*Frame<TMeetingListViewFrame>(dialog, "layoutAIMeetings"), TObjectType::otMeeting, "m1");
    TMeetingObjectsListViewFrame* treeList = Frame<TMeetingObjectsListViewFrame>(dialog, "layoutAIAgendaItems");
    // Picking the meeting on the left loads the tree and selects the meeting's own line there, so
    // "Fertig" is already enabled before anything in the tree is clicked.
    QCOMPARE(treeList->SelectedObject().ObjectID, QStringLiteral("m1"));
    QVERIFY(DoneEnabled(dialog));
    QVERIFY(treeList->Model().FindObject(TObjectType::otAgendaItem, "a1") >= 0);
    SelectLine(*treeList, TObjectType::otAgendaItem, "a1");
    QVERIFY(DoneEnabled(dialog));
    Child<QPushButton>(dialog, "btnDone")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The link goes to the agenda item chosen in the tree, not to the meeting selected on the
    // left.
    QCOMPARE(LinksOf(doc.FID), QStringList{"a1:otAgendaItem"});
}

// AddObjectLinkForUserDocument is never called, so the dialog has no document. Accepting with a
// chosen note throws EAssertionFailed, and the dialog stays open.
void TestSelectDialogs::selectObjectRefusesWithoutDocument() {
    AddNote("n1", "Nachfragen");
    TfrmDialogSelectObject dialog(nullptr, &FActions, "Objekt auswählen");
    dialog.show();
    Child<QTabWidget>(dialog, "TabControl1")->setCurrentWidget(Child<QWidget>(dialog, "tabNotes"));
    SelectLine(*Frame<TNoteListViewFrame>(dialog, "layoutNotes"), TObjectType::otNote, "n1");
    QVERIFY_THROWS_EXCEPTION(EAssertionFailed, dialog.CloseDialog(QDialog::Accepted));
    QVERIFY(dialog.isVisible());
}

void TestSelectDialogs::linkFromTheDocumentListShowsAtOnce() {
    AddNote("n1", "Nachfragen");
    const TUserDocument doc = AddDoc("Vorlage", VirtualFolders::AllDocuments);
    QWidget window;
    new QVBoxLayout(&window);
    auto* documents = new TUserDocumentListViewFrame(&window);
    documents->Setup(&window, &FActions, {TListViewOption::lvoEnabledMenu});
    int changes = 0;
    // Counts the frame's document-change events through a member-function handler that writes into
    // the local counter.
    struct TCounter {
        int* Count;
        void OnChange(QObject*) { ++*Count; }
    } counter{&changes};
    documents->UserDocumentsChangeEvents().Add(&counter, &TCounter::OnChange);
    documents->OnUserFolderSelect(nullptr, VirtualFolders::AllDocuments, TObjectType::otUserFolder, "-1",
                                  TObjectType::otNONE);
    SelectLine(*documents, TObjectType::otUserDocument, doc.FID);
    // The document's row is kept for the checks after the link is added. At this point the model
    // holds two lines: the header and the document.
    const int row = documents->SelectedRow();
    QCOMPARE(documents->Model().Line(row).Image2Index, -1);
    const int before = changes;
    // Cancelled: nothing changes.
    WhenShown([](TfrmDialogBasic* ADialog) { Child<QPushButton>(*ADialog, "btnCancel")->click(); });
    Child<TAction>(*documents, "actUserDocumentLinkAdd")->trigger();
    QCOMPARE(changes, before);
    QCOMPARE(documents->Model().Count(), 2);
    // The second run picks the note on the note tab and accepts, which adds one link and exactly
    // one change event.
    WhenShown([](TfrmDialogBasic* ADialog) {
        auto* d = qobject_cast<TfrmDialogSelectObject*>(ADialog);
        Child<QTabWidget>(*d, "TabControl1")->setCurrentWidget(Child<QWidget>(*d, "tabNotes"));
        SelectLine(*Frame<TNoteListViewFrame>(*d, "layoutNotes"), TObjectType::otNote, "n1");
        Child<QPushButton>(*d, "btnDone")->click();
    });
    Child<TAction>(*documents, "actUserDocumentLinkAdd")->trigger();
    QCOMPARE(changes, before + 1);
    // Marker and the expanded link line at once.
    QCOMPARE(documents->Model().Line(row).Image2Index, ListIcons::LinkedDocuments);
    QCOMPARE(documents->Model().Line(row).Tag, ExpandState::Expanded);
    QCOMPARE(documents->Model().Line(row + 1).Identity.ObjectType2, TObjectType::otNote);
    QCOMPARE(documents->Model().Line(row + 1).Tag, ExpandState::SubLine);
    QCOMPARE(documents->SelectedRow(), row);
}

void TestSelectDialogs::meetingTreeHooksOpenTheDialogAndTakePictures() {
    const TMeetingObjectsHooks& hooks = MeetingObjectsHooks();
    // All three hooks must be set before any of them is called.
    QVERIFY(hooks.SelectUserDocument && hooks.TakePhoto && hooks.PhotoSourceAvailable);
    // "Benutzer-Dokument verknüpfen" of the meeting tree: the dialog links to the tree's object.
    AddFolder("F1", "Bauen");
    const TUserDocument doc = AddDoc("Antrag", "F1");
    QString title;
    WhenShown([&title, &doc](TfrmDialogBasic* ADialog) {
        title = ADialog->windowTitle();
        auto* d = qobject_cast<TfrmDialogSelectUserDocument*>(ADialog);
        SelectLine(*Frame<TUserFolderListViewFrame>(*d, "layoutFolders"), TObjectType::otUserFolder, "F1");
        SelectLine(*Frame<TUserDocumentListViewFrame>(*d, "layoutDocuments"), TObjectType::otUserDocument, doc.FID);
        Child<QPushButton>(*d, "btnDone")->click();
    });
    // The hook runs the document dialog modally for meeting m1. The step registered above picks F1
    // and the document and accepts, so the link to m1 is saved.
    hooks.SelectUserDocument(nullptr, &FActions, {"m1", TObjectType::otMeeting, "-1", TObjectType::otNONE});
    QCOMPARE(title, QStringLiteral("Benutzer-Dokument auswählen"));
    QCOMPARE(LinksOf(doc.FID), QStringList{"m1:otMeeting"});
    // Pictures: no camera; the library writes the PDF, a cancelled choice writes nothing.
    QVERIFY(!hooks.PhotoSourceAvailable(false));
    QVERIFY(hooks.PhotoSourceAvailable(true));
    // A small gray PNG saved in the temporary folder serves as the picture the library choice
    // returns.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    const QString png = FFiles->filePath("bild.png");
    QVERIFY(picture.save(png));
    // ChoosePicture gives a replaceable chooser. The previous one is kept, and the scope guard
    // puts it back at the end of the test, also when a check returns early.
    const TPhotoHelper::TChoosePicture previous = TPhotoHelper::ChoosePicture();
    const auto restore = qScopeGuard([&] { TPhotoHelper::ChoosePicture() = previous; });
    const QString target = FFiles->filePath("Photo_1.pdf");
    // A chooser that returns an empty path stands for a cancelled choice: TakePhoto returns false
    // and creates no target file.
    TPhotoHelper::ChoosePicture() = [](QWidget*) { return QString(); };
    QVERIFY(!hooks.TakePhoto(nullptr, true, target));
    QVERIFY(!QFileInfo::exists(target));
    // With the PNG path returned, TakePhoto succeeds and writes a target file that is not empty.
    TPhotoHelper::ChoosePicture() = [png](QWidget*) { return QString(png); };
    QVERIFY(hooks.TakePhoto(nullptr, true, target));
    QVERIFY(QFileInfo(target).size() > 0);
}

void TestSelectDialogs::screenshotsOfTheDialogs() {
    AddFolder("F1", "Anträge der Fraktion");
    AddFolder("F2", "Haushalt 2025");
    AddNote("n1", "Rückfrage zur Finanzierung");
    const TUserDocument doc = AddDoc("Haushaltsplan Entwurf", "F2");
    AddDoc("Stellungnahme Kämmerei", "F2");
    {
        TfrmDialogSelectUserFolder dialog(nullptr, &FActions, "Kategorie auswählen");
        // Each dialog is given a fixed size and shows a selected line, so the screenshots are
        // comparable between runs.
        dialog.resize(700, 420);
        dialog.show();
        SelectLine(*Frame<TUserFolderListViewFrame>(dialog, "layoutMain"), TObjectType::otUserFolder, "F2");
        // Waiting until the window is exposed means it has been painted. SaveScreenshot returns
        // the path of the image, and the check requires that file to be non-empty.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(QFileInfo(UiTest::SaveScreenshot(&dialog, "select_user_folder")).size() > 0);
    }
    {
        TfrmDialogSelectUserDocument dialog(nullptr, &FActions, "Benutzer-Dokument auswählen");
        dialog.resize(900, 480);
        dialog.show();
        SelectLine(*Frame<TUserFolderListViewFrame>(dialog, "layoutFolders"), TObjectType::otUserFolder, "F2");
        SelectLine(*Frame<TUserDocumentListViewFrame>(dialog, "layoutDocuments"), TObjectType::otUserDocument, doc.FID);
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(QFileInfo(UiTest::SaveScreenshot(&dialog, "select_user_document")).size() > 0);
    }
    {
        TfrmDialogSelectObject dialog(nullptr, &FActions, "Objekt auswählen");
        dialog.resize(900, 480);
        dialog.show();
        Child<QTabWidget>(dialog, "TabControl1")->setCurrentWidget(Child<QWidget>(dialog, "tabNotes"));
        SelectLine(*Frame<TNoteListViewFrame>(dialog, "layoutNotes"), TObjectType::otNote, "n1");
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(QFileInfo(UiTest::SaveScreenshot(&dialog, "select_object")).size() > 0);
    }
}

QTEST_MAIN(TestSelectDialogs)
#include "test_fDialogSelect.moc"
