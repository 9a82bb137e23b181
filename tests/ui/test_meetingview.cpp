// The meeting view end to end: a data folder synchronised from the demo server with tavolind-cli, the
// real main window logged in through its login screen, a meeting opened from the meeting list, the tree
// with its groups, an agenda item's document, notes written and deleted through the note tab, personal
// documents dropped onto the tree and unlinked again, and ShowObjectIfExists for every object type,
// including vanished objects. Screenshots of the meta view, the document view with navigation and the
// note tab go to the test's output folder.

#include "eListViewMeeting.h"
#include "eListViewMeetingObjects.h"
#include "eListViewNote.h"
#include "eMainFrame.h"
#include "uAction.h"
#include "uBaseSystem.h"
#include "uDemoServerProcess.h"
#include "uFileViewer.h"
#include "uListViewLines.h"
#include "uMeetingForm.h"
#include "uMeetingTree.h"
#include "uSupport.h"
#include "ui_test_support.h"
#include "uCliTestRun.h"
#include "uTestChild.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>

using namespace UiTest;

namespace {

// Builds the bytes of a one-page PDF with the given title on a line starting with "%%", which PDF
// readers skip as a comment. Each title therefore gives a file with different bytes but the same
// page, for example "A" and "B" for the two proposals dropped below. The content starts with
// "%PDF", which the last check of the drop test looks for.
QByteArray SmallPdf(const QString& ATitle) {
    // A minimal valid one-page PDF (content is not looked at here).
    return QStringLiteral(
               "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>"
               "endobj\n3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n%% %1\ntrailer<</Root 1 0 "
               "R>>\n%%EOF\n")
        .arg(ATitle)
        .toLatin1();
}

// Writes the bytes into the test's temporary folder under the given name and returns the full
// path. An empty QByteArray gives an empty file on disk, as "leer.pdf" needs. The file is closed
// when the QFile goes out of scope at the end of the function.
QString WriteFile(const QTemporaryDir& ADir, const QString& AName, const QByteArray& AContent) {
    QString path = ADir.filePath(AName);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(AContent);
    return path;
}

// Imitates dragging local files from outside onto one line of the meeting tree. The events go to
// the list's viewport, where a real drag would arrive. The drag-enter must be accepted as a copy
// before the drop is sent, as in a real drag.
void DropOnRow(TMeetingObjectsListViewFrame* AFrame, int ARow, const QStringList& AFiles) {
    QList<QUrl> urls;
    for (const QString& f : AFiles)
        urls.append(QUrl::fromLocalFile(f));
    QMimeData mime;
    mime.setUrls(urls);
    TListView* list = Child<TListView>(*AFrame, "ListView");
    // Aims at the centre of the row's visual rectangle, so the drop position maps back to that row
    // and not to a neighbour.
    const QPoint pos = list->visualRect(AFrame->Model().index(ARow)).center();
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
}

// Counts the personal documents linked to one object. The drop tests compare this count before and
// after each step, so they do not depend on how many links the demo data already has.
int LinkedCount(TBaseSystem& ACore, const QString& AObjectID, TObjectType AType) {
    TUserDocumentList docs;
    ACore.GetUserDocumentListByObject(docs, AObjectID, AType);
    return docs.size();
}

} // namespace

// The slots run in the order they are declared, and later ones build on earlier ones. The note
// written in noteWrittenAndTabLeft is the text clearedNoteIsDeletedAndThreeNotesWrap expects, and
// the dropped documents are the links removingALinkSelectsTheParent removes.
class TestMeetingView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void openMeetingFromTheMeetingList();
    void agendaItemShowsItsDocument();
    void noteWrittenAndTabLeft();
    void clearedNoteIsDeletedAndThreeNotesWrap();
    void droppedFilesAreLinkedToTheAgendaItem();
    void removingALinkSelectsTheParent();
    void showObjectIfExists_data();
    void showObjectIfExists();
    void vanishedObjects();
    void keyboardAndAccessibleNames();

private:
    // Every accessor goes through the fixture, so none of them may be called before initTestCase
    // has created it.
    TBaseSystem& Core() { return FFixture->Window().Core(); }
    // Looked up anew on each call. The form only exists once a meeting object has been shown, and
    // before that this returns null.
    TMeetingForm* Form() { return FFixture->Window().findChild<TMeetingForm*>(); }
    TMeetingObjectsListViewFrame* Tree() { return Form()->ObjectsFrame(); }
    // The messages logged since the last ClearLog, without "I:" and the time stamp ("dd.mm.yyyy hh:nn:ss ").
    QStringList Logged() {
        QStringList l;
        for (const QString& line : FFixture->Window().StatusLog().Lines())
            l.append(line.left(2) + line.mid(22));
        return l;
    }
    void ClearLog() { FFixture->Window().StatusLog().Clear(); }
    // Returns -1 when the object has no line. Rows shift whenever the tree is rebuilt or expanded,
    // so callers look them up again instead of keeping old numbers.
    int RowOf(TObjectType AType, const QString& AID) { return Tree()->Model().FindObject(AType, AID); }

    std::unique_ptr<TDemoServerProcess> FServer;
    std::unique_ptr<TMainWindowFixture> FFixture;
    // Holds the files dropped in the drop tests. It is removed together with the test object.
    QTemporaryDir FFiles;
    TMeeting FMeeting; // the upcoming meeting of the demo data (notes, a linked personal document)
    TAgendaItem FItem; // its first public agenda item with documents, without notes and versions
    // The first document of FItem. After a second click on FItem it appears directly below it as a
    // sub-line.
    TAgendaItemDocument FItemDocument;
};

// Prepares one data folder for every slot: tavolind-cli creates it, adds the demo server as an
// instance and synchronises. Only then is the window logged in, so it starts on already
// synchronised data.
void TestMeetingView::initTestCase() {
    // The demo server is started before the fixture and before the cli calls, because "instance
    // add" and "sync" need its address.
    FServer = std::make_unique<TDemoServerProcess>();
    FFixture = std::make_unique<TMainWindowFixture>(false);
    const QString base = FFixture->BaseDir();
    QVERIFY(RunCli(base, Password, {QStringLiteral("init")}));
    // The server password is passed as a separate argument to RunCli, not inside the argument
    // list.
    QVERIFY(RunCli(base, Password,
                   {QStringLiteral("instance"), QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("Demo"),
                    QStringLiteral("--url"), FServer->BaseUrl(), QStringLiteral("--user"), FServer->User()},
                   FServer->Password()));
    QVERIFY(RunCli(base, Password, {QStringLiteral("sync")}));

    // Logged in through the window's login screen.
    FFixture->Show();
    FFixture->Login();
    QVERIFY(ProcessUntil([this] { return Core().AppState() == TAppState::asLoggedIn; }));
    // A fixed window size makes the screenshots and the row rectangles used for drops the same
    // from run to run.
    FFixture->Window().resize(1024, 748);

    // The meeting with the demo's meeting note.
    TNoteList notes;
    Core().GetNoteList(notes);
    // FMeeting is overwritten for each meeting note, so the meeting of the last meeting note in
    // the list is the one used.
    for (const TNote& n : std::as_const(notes))
        if (n.FObjectType == TObjectType::otMeeting)
            FMeeting = Core().GetMeetingById(n.FObjectID);
    QVERIFY(!FMeeting.FID.isEmpty());
    TAgendaItemList items;
    Core().GetAgendaItemListByMeetingIdAndVisibility(items, FMeeting.FID, true);
    // Only public agenda items are looked at, so FItem always sits in the "Öffentlich" group of
    // the tree.
    for (const TAgendaItem& a : std::as_const(items)) {
        TAgendaItemDocumentList docs;
        Core().GetAgendaItemDocumentListByAgendaItemId(docs, a.FID);
        TNoteList itemNotes;
        Core().GetNoteListByObject(itemNotes, a.FID, TObjectType::otAgendaItem);
        TPDFVersionList versions;
        Core().GetPDFVersionList(versions, a.FID, TObjectType::otAgendaItem);
        // One without notes and versions of its own, so its markers start empty.
        if (!docs.isEmpty() && itemNotes.isEmpty() && versions.isEmpty() && FItem.FID.isEmpty()) {
            FItem = a;
            FItemDocument = docs.first();
        }
    }
    QVERIFY(!FItem.FID.isEmpty());
}

// The window and its core are destroyed before the demo server is stopped.
void TestMeetingView::cleanupTestCase() {
    FFixture.reset();
    FServer.reset();
}

// Opens the meeting the way a user does, by a click in the meeting list, and checks the first
// state of the meeting view: the meta view, the log line, the details and the tree.
void TestMeetingView::openMeetingFromTheMeetingList() {
    TMeetingListViewFrame* list = ShowMeetingList(FFixture->Window());
    QVERIFY(list);
    const int row = list->Model().FindObject(TObjectType::otMeeting, FMeeting.FID);
    QVERIFY2(row >= 0, qPrintable(LineTexts(*list).join(u'|')));
    // The log is cleared just before the click, so the Logged() check below only sees messages
    // caused by this click.
    ClearLog();
    list->ClickLine(row);

    TMeetingForm* form = Form();
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->ContextMeetingID(), FMeeting.FID);
    QVERIFY(form->NaviListVisible());
    QVERIFY(form->MetaViewShown());
    QCOMPARE(form->ViewCaption(), QStringLiteral("Sitzung"));
    QCOMPARE(form->MetaCaption(), FMeeting.FName);
    QVERIFY2(Logged().contains(QStringLiteral("I:") +
                               (QStringLiteral("Sitzung: [%1] %2 %3")
                                    .arg(FMeeting.FID, FMeeting.FName, FormatDateText(FMeeting.FMeetingDate)))),
             qPrintable(Logged().join(u'|')));

    // Details: the demo's free text, red and bold, after the place.
    QStringList captions;
    for (const TMeetingDetailRow& r : form->MetaRows())
        captions.append(r.Caption);
    QVERIFY(captions.contains(QStringLiteral("Hinweis")));
    // The demo's note row "Hinweis" must come directly after "Sitzungsort". If the place is at
    // index 4, the note must be at index 5.
    QCOMPARE(captions.indexOf(QStringLiteral("Hinweis")), captions.indexOf(QStringLiteral("Sitzungsort")) + 1);
    // One "MetaCaption" label must exist for each detail row. A leftover label from an earlier
    // meeting would make the counts differ.
    QCOMPARE(Child<QWidget>(*form, "lvMeetingMeta")->findChildren<QLabel*>(QStringLiteral("MetaCaption")).size(),
             captions.size());

    // The tree: header, meeting line (selected), the groups in the parts' order.
    TAgendaItemList publicItems, nonPublicItems;
    Core().GetAgendaItemListByMeetingIdAndVisibility(publicItems, FMeeting.FID, true);
    Core().GetAgendaItemListByMeetingIdAndVisibility(nonPublicItems, FMeeting.FID, false);
    // Expected lines, for example with 3 public and 2 non-public items: "# Sitzungsdaten", the
    // meeting line, "# Öffentlich (3)", three item names, "# Nichtöffentlich (2)", two item names.
    QStringList expected{QStringLiteral("# Sitzungsdaten"),
                         FMeeting.FName + QStringLiteral(", ") + FormatDateText(FMeeting.FMeetingDate),
                         QStringLiteral("# Öffentlich (%1)").arg(publicItems.size())};
    for (const TAgendaItem& a : std::as_const(publicItems))
        expected.append(a.FName);
    // The non-public header only appears when there is at least one non-public item. No empty
    // "(0)" group is expected.
    if (!nonPublicItems.isEmpty()) {
        expected.append(QStringLiteral("# Nichtöffentlich (%1)").arg(nonPublicItems.size()));
        for (const TAgendaItem& a : std::as_const(nonPublicItems))
            expected.append(a.FName);
    }
    QCOMPARE(LineTexts(*Tree()), expected);
    QCOMPARE(Tree()->SelectedObject().ObjectID, FMeeting.FID);
    // The demo's meeting note shows as a marker on the meeting line.
    QCOMPARE(Tree()->Model().Line(1).Image2Index, ListIcons::Note);
    QCOMPARE(form->NoteName(), QStringLiteral("Vorbesprechung"));
    QApplication::processEvents();
    SaveScreenshot(&FFixture->Window(), QStringLiteral("meeting_meta"));
}

// The first click on an agenda item only selects it and shows its PDF, while the second click
// expands it. The tree must not be rebuilt by either click.
void TestMeetingView::agendaItemShowsItsDocument() {
    TMeetingForm* form = Form();
    const int row = RowOf(TObjectType::otAgendaItem, FItem.FID);
    QVERIFY(row >= 0);
    ClearLog();
    Tree()->ClickLine(row);
    QCOMPARE(form->ViewCaption(), FItem.FName);
    QVERIFY(!form->MetaViewShown());
    // The PDF layout replaces the meta view, so exactly one of the two shows for the selected
    // line.
    QVERIFY(Child<QWidget>(*form, "layoutPdfView")->isVisible());
    QVERIFY(form->FileView()->FileLoaded());
    QCOMPARE(form->FileView()->FileDesc(), FItem.FName);
    QVERIFY2(Logged().contains(QStringLiteral("I:") + (QStringLiteral("TOP: [%1] %2").arg(FItem.FID, FItem.FName))),
             qPrintable(Logged().join(u'|')));
    QCOMPARE(form->ContextSelectedItem().ObjectID, FItem.FID);
    // The note tab can be switched to as soon as an agenda item is the context item.
    QVERIFY(Child<TAction>(*form, "actSwitchNoteTab")->isEnabled());
    // The tree was not rebuilt: the line is the same, now selected.
    QCOMPARE(Tree()->SelectedObject().ObjectID, FItem.FID);

    // A second click expands it: documents indented below.
    Tree()->ClickLine(row);
    const int docRow = RowOf(TObjectType::otAgendaItemDocument, FItemDocument.FID);
    // The first document sits directly below its agenda item. With the item at row 7, the document
    // is at row 8.
    QCOMPARE(docRow, row + 1);
    QCOMPARE(Tree()->Model().Line(docRow).Tag, ExpandState::SubLine);
    // ObjectID2 of a sub-line holds the parent agenda item, and the drop tests rely on this to
    // link files to the parent.
    QCOMPARE(Tree()->Model().Line(docRow).Identity.ObjectID2, FItem.FID);
    // Its document opens with a click (the tree stays).
    ClearLog();
    Tree()->ClickLine(docRow);
    QCOMPARE(form->ViewCaption(), FItemDocument.FName);
    QVERIFY2(Logged().contains(QStringLiteral("I:") +
                               (QStringLiteral("TOP-Dokument: [%1] %2").arg(FItemDocument.FID, FItemDocument.FName))),
             qPrintable(Logged().join(u'|')));
    // Opening a document keeps the tree as it was: the document is still at the same row.
    QCOMPARE(RowOf(TObjectType::otAgendaItemDocument, FItemDocument.FID), docRow);

    // One more click on the agenda item line comes before the screenshot. Its effect on expansion
    // is not checked here.
    Tree()->ClickLine(row);
    QApplication::processEvents();
    SaveScreenshot(&FFixture->Window(), QStringLiteral("meeting_document"));
}

// Writes the first note of FItem through the note tab. The note is stored when the tab is left,
// not as keys are typed.
void TestMeetingView::noteWrittenAndTabLeft() {
    TMeetingForm* form = Form();
    // The note list exists (page "Notizen"), so its refresh can be seen.
    FFixture->Window().ShowMainFrame();
    // The notes page is opened once, so its list frame exists and findChild below can find it to
    // check the refresh.
    FFixture->Window().MainView()->ChooseNavigationItem(int(TMainPageTag::mpNotes));
    auto* notesList = FFixture->Window().findChild<TNoteListViewFrame*>();
    QVERIFY(notesList);
    QVERIFY(FFixture->Window().ShowObjectIfExists(FItem.FID, TObjectType::otAgendaItem, true, true));
    const int row = RowOf(TObjectType::otAgendaItem, FItem.FID);
    // -1 means no marker. FItem was chosen without notes and versions, so the marker starts empty
    // here.
    QCOMPARE(Tree()->Model().Line(row).Image2Index, -1);

    Child<TAction>(*form, "actSwitchNoteTab")->Execute();
    QVERIFY(!form->MainTabActive());
    // The switch button names the other tab: "Sitzung" while the note tab shows, "Notiz" while the
    // meeting tab shows.
    QCOMPARE(Child<QToolButton>(*form, "btnNoteTabSwitch")->text(), QStringLiteral("Sitzung"));
    QCOMPARE(form->NoteTitle(), QStringLiteral("Notiz"));
    // With a single note of the object there is nothing to step through, so the previous and next
    // buttons stay hidden.
    QVERIFY(!form->PrevNextNoteButtonsVisible());
    QCOMPARE(form->NoteName(), FItem.FName);
    QPlainTextEdit* note = Child<QPlainTextEdit>(*form, "meNote");
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("Nach dem Zeitplan fragen."));
    QApplication::processEvents();
    SaveScreenshot(&FFixture->Window(), QStringLiteral("meeting_note"));

    // Leaving the tab stores the note, shows the marker and refreshes the note list.
    QVERIFY(form->GoBack());
    QVERIFY(form->MainTabActive());
    QCOMPARE(Child<QToolButton>(*form, "btnNoteTabSwitch")->text(), QStringLiteral("Notiz"));
    TNoteList notes;
    Core().GetNoteListByObject(notes, FItem.FID, TObjectType::otAgendaItem);
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes[0].FNote, QStringLiteral("Nach dem Zeitplan fragen."));
    QCOMPARE(notes[0].FName, FItem.FName);
    // Either marker is accepted: a note alone or notes together with versions.
    QVERIFY(Tree()->Model().Line(row).Image2Index == ListIcons::Note ||
            Tree()->Model().Line(row).Image2Index == ListIcons::NotesAndVersions);
    QVERIFY(notesList->Model().FindObject(TObjectType::otNote, notes[0].FID) >= 0);
    // Nothing left to go back to inside the view.
    QVERIFY(!form->GoBack());
}

// Builds on the note from noteWrittenAndTabLeft. Clearing its text deletes it, an untouched empty
// note is never stored, and stepping through three notes wraps around at both ends.
void TestMeetingView::clearedNoteIsDeletedAndThreeNotesWrap() {
    TMeetingForm* form = Form();
    QVERIFY(FFixture->Window().ShowObjectIfExists(FItem.FID, TObjectType::otAgendaItem, true, true));
    form->ShowNoteTab();
    QCOMPARE(form->NoteText(), QStringLiteral("Nach dem Zeitplan fragen."));
    Child<QPlainTextEdit>(*form, "meNote")->clear();
    // Switching back to the meeting tab with empty text deletes the stored note instead of saving
    // an empty one.
    form->ShowMeetingTab();
    TNoteList notes;
    Core().GetNoteListByObject(notes, FItem.FID, TObjectType::otAgendaItem);
    QVERIFY(notes.isEmpty());
    QCOMPARE(Tree()->Model().Line(RowOf(TObjectType::otAgendaItem, FItem.FID)).Image2Index, -1);
    // A prepared note left empty is not stored.
    form->ShowNoteTab();
    form->ShowMeetingTab();
    Core().GetNoteListByObject(notes, FItem.FID, TObjectType::otAgendaItem);
    QVERIFY(notes.isEmpty());

    // Three notes: "next" from the third shows the first.
    for (int i = 1; i <= 3; ++i)
        Core().SaveNote(TNote::Create(NewGUIDText(), QStringLiteral("N%1").arg(i), FItem.FID, TObjectType::otAgendaItem,
                                      FItem.FClientID, Core().Now().AddMinutes(i), Core().Now().AddMinutes(i),
                                      QStringLiteral("Text %1").arg(i), false));
    Core().GetNoteListByObject(notes, FItem.FID, TObjectType::otAgendaItem);
    QCOMPARE(notes.size(), 3);
    // Showing a note directly opens the note tab at its position among the object's notes, here
    // "3/3".
    QVERIFY(FFixture->Window().ShowObjectIfExists(notes[2].FID, TObjectType::otNote, true, true));
    QVERIFY(!form->MainTabActive());
    QCOMPARE(form->NoteTitle(), QStringLiteral("Notiz 3/3"));
    QVERIFY(form->PrevNextNoteButtonsVisible());
    // "Next" from the last of three notes wraps to 1/3, and "previous" from the first wraps back
    // to 3/3.
    Child<TAction>(*form, "actNextNote")->Execute();
    QCOMPARE(form->NoteTitle(), QStringLiteral("Notiz 1/3"));
    QCOMPARE(form->NoteText(), notes[0].FNote);
    Child<TAction>(*form, "actPrevNote")->Execute();
    QCOMPARE(form->NoteTitle(), QStringLiteral("Notiz 3/3"));

    // Sharing the note saves it first and hands its text over as "notiz.txt" content (nothing on disk).
    Child<QPlainTextEdit>(*form, "meNote")->setPlainText(QStringLiteral("Geteilt: äöü"));
    TShareFileInfo info;
    form->RequestNoteFileInfo(info);
    QVERIFY(info.HasContent);
    QCOMPARE(info.Fullname, QStringLiteral("notiz.txt"));
    QCOMPARE(info.FileDesc, QStringLiteral("Notiz N3"));
    // Content is UTF-8, so the umlauts must come back unchanged after fromUtf8.
    QCOMPARE(QString::fromUtf8(info.Content), QStringLiteral("Geteilt: äöü"));
    QCOMPARE(Core().GetNoteById(notes[2].FID).FNote, QStringLiteral("Geteilt: äöü"));
    form->ShowMeetingTab();
    // The three notes are removed again, so FItem has no notes when the later slots run.
    for (const TNote& n : std::as_const(notes))
        Core().DeleteNote(n.FID);
}

// Drops on the agenda item line and on its document line link to the agenda item. The files are
// stored one by one, and faulty entries are gathered into one message box.
void TestMeetingView::droppedFilesAreLinkedToTheAgendaItem() {
    TMeetingForm* form = Form();
    QVERIFY(FFixture->Window().ShowObjectIfExists(FItem.FID, TObjectType::otAgendaItem, true, true));
    const int before = LinkedCount(Core(), FItem.FID, TObjectType::otAgendaItem);
    const QString a = WriteFile(FFiles, QStringLiteral("Antrag A.pdf"), SmallPdf(QStringLiteral("A")));
    const QString b = WriteFile(FFiles, QStringLiteral("Antrag B.pdf"), SmallPdf(QStringLiteral("B")));
    // The row is looked up before each drop because every drop rebuilds the tree.
    int row = RowOf(TObjectType::otAgendaItem, FItem.FID);
    ClearLog();
    DropOnRow(Tree(), row, {a, b});
    QCOMPARE(LinkedCount(Core(), FItem.FID, TObjectType::otAgendaItem), before + 2);
    // The store message names the meeting's ID as the category, and the filter makes sure it is
    // logged exactly once for "Antrag B".
    QVERIFY(
        Logged().filter(QStringLiteral("\"Antrag B\" neu in Kategorie %1 abgespeichert.").arg(FMeeting.FID)).size() ==
        1);
    // No override cursor is left set once the drop is done.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The tree was rebuilt with the agenda item still selected and open.
    QCOMPARE(Tree()->SelectedObject().ObjectID, FItem.FID);

    // Dropped on one of its documents: linked to the agenda item as well.
    const int docRow = RowOf(TObjectType::otAgendaItemDocument, FItemDocument.FID);
    QVERIFY(docRow > 0);
    // The same two files are stored again, so dropping a file twice gives two more links instead
    // of being refused as a duplicate.
    DropOnRow(Tree(), docRow, {a, b});
    QCOMPARE(LinkedCount(Core(), FItem.FID, TObjectType::otAgendaItem), before + 4);
    // The document line itself gets no links: a drop there goes to its parent agenda item.
    QCOMPARE(LinkedCount(Core(), FItemDocument.FID, TObjectType::otAgendaItemDocument), 0);

    // Fifty files at once: all stored.
    QStringList many;
    for (int i = 0; i < 50; ++i)
        many.append(WriteFile(FFiles, QStringLiteral("Stapel %1.pdf").arg(i), SmallPdf(QString::number(i))));
    row = RowOf(TObjectType::otAgendaItem, FItem.FID);
    // DropFiles returns the number of files it stored. With 50 files the total rises from before+4
    // to before+54.
    QCOMPARE(Tree()->DropFiles(many, row), 50);
    QCOMPARE(LinkedCount(Core(), FItem.FID, TObjectType::otAgendaItem), before + 54);

    // A folder is skipped, an empty and a missing file are reported in one box, the good one is stored.
    FFixture->Messages().Clear();
    const QString empty = WriteFile(FFiles, QStringLiteral("leer.pdf"), QByteArray());
    const QString missing = FFiles.filePath(QStringLiteral("fehlt.pdf"));
    QDir(FFiles.path()).mkdir(QStringLiteral("Ordner"));
    row = RowOf(TObjectType::otAgendaItem, FItem.FID);
    // Of the four entries, only "a" is stored again, so the total goes from before+54 to
    // before+55. The folder is skipped silently, while the empty and the missing file are named
    // together in a single message box.
    DropOnRow(Tree(), row, {FFiles.filePath(QStringLiteral("Ordner")), empty, missing, a});
    QCOMPARE(LinkedCount(Core(), FItem.FID, TObjectType::otAgendaItem), before + 55);
    const QStringList boxes = FFixture->Messages().ShownTexts();
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].contains(QStringLiteral("leer.pdf")));
    QVERIFY(boxes[0].contains(QStringLiteral("fehlt.pdf")));
    QVERIFY(!boxes[0].contains(QStringLiteral("Ordner")));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The new documents are readable as stored.
    TUserDocumentList docs;
    Core().GetUserDocumentListByObject(docs, FItem.FID, TObjectType::otAgendaItem);
    // The last list entry is expected to be one of the new files, and its stored content starts
    // like the PDFs written above.
    QVERIFY(Core().ReadInternalFile(docs.last().FInternalFilename).Content.startsWith("%PDF"));
    Q_UNUSED(form);
}

// Removes the link of one personal document of FItem. The selection then moves to the parent
// agenda item, which stays expanded. Without a suitable selection, both link actions warn instead.
void TestMeetingView::removingALinkSelectsTheParent() {
    QVERIFY(FFixture->Window().ShowObjectIfExists(FItem.FID, TObjectType::otAgendaItem, true, true));
    TUserDocumentList docs;
    Core().GetUserDocumentListByObject(docs, FItem.FID, TObjectType::otAgendaItem);
    QVERIFY(!docs.isEmpty());
    const int docRow = RowOf(TObjectType::otUserDocument, docs.first().FID);
    QVERIFY(docRow > 0);
    // The selection is set directly from the line's identity, so no click is needed and no
    // document is opened.
    Tree()->SetSelection(Tree()->Model().Line(docRow).Identity);
    TAction* removeLink = Child<TAction>(*Tree(), "actUserDocumentLinkRemove");
    // Update recomputes the enabled state from the new selection. Without it, isEnabled would
    // reflect an earlier selection.
    removeLink->Update();
    QVERIFY(removeLink->isEnabled());
    ClearLog();
    removeLink->Execute();
    // docs holds the count before the removal, so for example 55 links become 54.
    QCOMPARE(LinkedCount(Core(), FItem.FID, TObjectType::otAgendaItem), docs.size() - 1);
    QVERIFY2(Logged().contains(QStringLiteral("I:") +
                               (QStringLiteral("Link entfernt: Benutzer-Dokument %1 mit %2 %3")
                                    .arg(docs.first().FID, ObjectTypeCaption(TObjectType::otAgendaItem), FItem.FID))),
             qPrintable(Logged().join(u'|')));
    QCOMPARE(Tree()->SelectedObject().ObjectID, FItem.FID);
    QCOMPARE(Tree()->Model().Line(Tree()->SelectedRow()).Tag, ExpandState::Expanded);
    QCOMPARE(Form()->ContextSelectedItem().ObjectID, FItem.FID);

    // Nothing suitable selected: the warnings.
    FFixture->Messages().Clear();
    // An identity with "-1" and otNONE matches no line, so neither a document link nor a meeting
    // or agenda item is selected.
    Tree()->SetSelection(
        TBaseObject{QStringLiteral("-1"), TObjectType::otNONE, QStringLiteral("-1"), TObjectType::otNONE});
    Tree()->RemoveSelectedLink();
    QCOMPARE(Tree()->AddFiles({QStringLiteral("/nicht/da.pdf")}), 0);
    // The two warnings are expected in call order: RemoveSelectedLink first, then AddFiles, which
    // also returns 0 stored files.
    QCOMPARE(FFixture->Messages().ShownTexts(),
             (QStringList{TMeetingObjectsListViewFrame::NoDocumentLinkSelected,
                          TMeetingObjectsListViewFrame::NoMeetingOrAgendaItemSelected}));
}

// One row per object type. The "navigation" column is the expected visibility of the navigation
// column: hidden for web and personal documents, shown for objects of the meeting.
void TestMeetingView::showObjectIfExists_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("navigation");
    QTest::newRow("meeting") << int(TObjectType::otMeeting) << true;
    QTest::newRow("agenda item") << int(TObjectType::otAgendaItem) << true;
    QTest::newRow("meeting document") << int(TObjectType::otMeetingDocument) << true;
    QTest::newRow("agenda item document") << int(TObjectType::otAgendaItemDocument) << true;
    QTest::newRow("web document") << int(TObjectType::otWebDocument) << false;
    QTest::newRow("personal document") << int(TObjectType::otUserDocument) << false;
    QTest::newRow("note") << int(TObjectType::otNote) << true;
}

// For each type, the test picks an existing object from the demo data and shows it directly. It
// then checks the caption, the log line, the loaded file and the tab.
void TestMeetingView::showObjectIfExists() {
    QFETCH(int, type);
    QFETCH(bool, navigation);
    const auto t = TObjectType(type);
    QString id, caption, status;
    switch (t) {
    case TObjectType::otMeeting:
        id = FMeeting.FID;
        caption = QStringLiteral("Sitzung");
        status = QStringLiteral("Sitzung: [%1] %2 %3").arg(id, FMeeting.FName, FormatDateText(FMeeting.FMeetingDate));
        break;
    case TObjectType::otAgendaItem:
        id = FItem.FID;
        caption = FItem.FName;
        status = QStringLiteral("TOP: [%1] %2").arg(id, caption);
        break;
    case TObjectType::otMeetingDocument: {
        TMeetingDocumentList docs;
        Core().GetMeetingDocumentListByMeetingId(docs, FMeeting.FID);
        QVERIFY(!docs.isEmpty());
        id = docs.first().FID;
        caption = docs.first().FName;
        status = QStringLiteral("Sitzungsdokument: [%1] %2").arg(id, caption);
        break;
    }
    case TObjectType::otAgendaItemDocument:
        id = FItemDocument.FID;
        caption = FItemDocument.FName;
        status = QStringLiteral("TOP-Dokument: [%1] %2").arg(id, caption);
        break;
    case TObjectType::otWebDocument: {
        TWebDocumentList docs;
        Core().GetWebDocumentList(docs);
        QVERIFY(!docs.isEmpty());
        id = docs.first().FID;
        caption = docs.first().FName;
        status = QStringLiteral("Dokument: [%1] %2").arg(id, caption);
        break;
    }
    case TObjectType::otUserDocument: {
        TUserDocumentList docs;
        Core().GetUserDocumentListByObject(docs, FMeeting.FID, TObjectType::otMeeting);
        QVERIFY(!docs.isEmpty());
        id = docs.first().FID;
        caption = docs.first().FName;
        status = QStringLiteral("Benutzer-Dokument: [%1] %2").arg(id, caption);
        break;
    }
    // A meeting note is shown in the meeting's context, so caption and log line are the meeting's,
    // not the note's.
    case TObjectType::otNote: {
        TNoteList notes;
        Core().GetNoteListByObject(notes, FMeeting.FID, TObjectType::otMeeting);
        QVERIFY(!notes.isEmpty());
        id = notes.first().FID;
        caption = QStringLiteral("Sitzung");
        status = QStringLiteral("Sitzung: [%1] %2 %3")
                     .arg(FMeeting.FID, FMeeting.FName, FormatDateText(FMeeting.FMeetingDate));
        break;
    }
    default:
        QFAIL("type");
    }
    // Message boxes and log are cleared, so the checks below only see what this call produced.
    FFixture->Messages().Clear();
    ClearLog();
    QVERIFY(FFixture->Window().ShowObjectIfExists(id, t, true, true));
    TMeetingForm* form = Form();
    QVERIFY(form->isVisible());
    QCOMPARE(form->NaviListVisible(), navigation);
    QCOMPARE(form->ViewCaption(), caption);
    QVERIFY2(Logged().contains(QStringLiteral("I:") + (status)), qPrintable(Logged().join(u'|')));
    QVERIFY(FFixture->Messages().ShownTexts().isEmpty());
    // Meetings and notes have no file of their own. Every other type must have its file loaded,
    // with the caption as its description.
    if (t != TObjectType::otMeeting && t != TObjectType::otNote) {
        QVERIFY(form->FileView()->FileLoaded());
        QCOMPARE(form->FileView()->FileDesc(), caption);
    }
    if (t == TObjectType::otNote) {
        QVERIFY(!form->MainTabActive());
        QCOMPARE(form->NoteName(), QStringLiteral("Vorbesprechung"));
        // The meeting tab is restored so the next data row starts from the main tab.
        form->ShowMeetingTab();
    } else {
        QVERIFY(form->MainTabActive());
    }
    // Objects of the meeting come with the tree showing the meeting and the object selected.
    if (navigation) {
        QCOMPARE(Tree()->ContextID(), FMeeting.FID);
        // A note has no line of its own in the tree, so the selection is only compared for the
        // other types.
        if (t != TObjectType::otNote)
            QCOMPARE(Tree()->SelectedObject().ObjectID, id);
    }
}

void TestMeetingView::vanishedObjects() {
    TMeetingForm* form = Form();
    for (TObjectType t : {TObjectType::otMeeting, TObjectType::otAgendaItem, TObjectType::otMeetingDocument,
                          TObjectType::otAgendaItemDocument, TObjectType::otWebDocument, TObjectType::otUserDocument,
                          TObjectType::otNote}) {
        FFixture->Messages().Clear();
        QVERIFY(!FFixture->Window().ShowObjectIfExists(QStringLiteral("999999999"), t, true, true));
        QCOMPARE(form->ViewCaption(), QStringLiteral("Fehler"));
        QVERIFY(form->FileView()->Fullname().endsWith(QStringLiteral("FileNotFound.pdf")));
        QVERIFY(FFixture->Messages().ShownTexts().isEmpty());
    }
    // A note whose object vanished: the warning, then the note itself on the note tab.
    const QString noteID = NewGUIDText();
    // The note points to an agenda item ID that does not exist, so its object is missing while the
    // note itself is stored.
    Core().SaveNote(TNote::Create(noteID, QStringLiteral("Verwaist"), QStringLiteral("999999999"),
                                  TObjectType::otAgendaItem, FItem.FClientID, Core().Now(), Core().Now(),
                                  QStringLiteral("noch da"), false));
    FFixture->Messages().Clear();
    // An orphaned note still counts as found: one warning box, then the note is shown on the note
    // tab.
    QVERIFY(FFixture->Window().ShowObjectIfExists(noteID, TObjectType::otNote, true, true));
    QCOMPARE(FFixture->Messages().ShownTexts(), QStringList{Texts::NotizObjektNichtGefunden});
    QVERIFY(!form->MainTabActive());
    QCOMPARE(form->NoteText(), QStringLiteral("noch da"));
    QCOMPARE(form->NoteName(), QStringLiteral("Verwaist"));
    form->ShowMeetingTab();
    Core().DeleteNote(noteID);

    // A meeting removed while shown: "Keine Sitzung", no error.
    FFixture->Messages().Clear();
    // Loading a missing meeting empties the tree to one header line and sets the context ID to
    // "-1" without a message box.
    form->LoadMeeting(QStringLiteral("999999999"));
    QCOMPARE(LineTexts(*Tree()), QStringList{QStringLiteral("# Keine Sitzung")});
    QCOMPARE(Tree()->ContextID(), QStringLiteral("-1"));
    QCOMPARE(form->MetaCaption(), MeetingTree::KeineSitzung);
    QVERIFY(FFixture->Messages().ShownTexts().isEmpty());
}

// Checks accessible names on both tabs and the navigation buttons, then the keyboard paths: Enter
// on the meeting line, and Alt+Left twice.
void TestMeetingView::keyboardAndAccessibleNames() {
    QVERIFY(FFixture->Window().ShowObjectIfExists(FItem.FID, TObjectType::otAgendaItem, true, true));
    TMeetingForm* form = Form();
    // No label, button or line of the meeting view and its PDF window hides its value behind its name.
    QVERIFY(form->FileView()->FileLoaded());
    QVERIFY2(AccessibleNameFaults(&FFixture->Window()).isEmpty(),
             qPrintable(AccessibleNameFaults(&FFixture->Window()).join(u'\n')));
    Child<TAction>(*form, "actSwitchNoteTab")->Execute();
    QVERIFY2(AccessibleNameFaults(&FFixture->Window()).isEmpty(),
             qPrintable(AccessibleNameFaults(&FFixture->Window()).join(u'\n')));
    // The second switch returns to the meeting tab, so the button and tree checks below run on the
    // main tab.
    Child<TAction>(*form, "actSwitchNoteTab")->Execute();
    // Every button of the view carries its hint as accessible name.
    for (QToolButton* b : form->findChildren<QToolButton*>())
        QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName()));
    QToolButton* hideList = Child<QToolButton>(*form, "FHideListButton");
    QToolButton* showList = Child<QToolButton>(*form, "FShowListButton");
    QCOMPARE(hideList->accessibleName(), QStringLiteral("Navigation ausblenden"));
    QCOMPARE(showList->accessibleName(), QStringLiteral("Navigation einblenden"));
    // Hiding and showing the navigation column.
    hideList->click();
    QVERIFY(!form->NaviListVisible());
    QVERIFY(showList->isVisible());
    showList->click();
    QVERIFY(form->NaviListVisible());
    QVERIFY(!showList->isVisible());

    // Enter on the meeting line opens the meeting's details.
    const int row = RowOf(TObjectType::otMeeting, FMeeting.FID);
    TListView* list = Child<TListView>(*Tree(), "ListView");
    list->setFocus();
    list->setCurrentIndex(Tree()->Model().index(row));
    // Return on the current meeting line opens the meta view, just like a click.
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(form->MetaViewShown());
    QCOMPARE(form->ViewCaption(), QStringLiteral("Sitzung"));
    // Alt+Left is "Zurück": from the note tab back to the tree, then out of the view.
    form->ShowNoteTab();
    // Window shortcuts only fire while the window is active, so it is activated and awaited before
    // the key presses.
    FFixture->Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&FFixture->Window()));
    QTest::keyClick(&FFixture->Window(), Qt::Key_Left, Qt::AltModifier);
    QVERIFY(form->MainTabActive());
    QVERIFY(form->isVisible());
    // The second Alt+Left, now on the meeting tab, leaves the view and brings back the main frame.
    QTest::keyClick(&FFixture->Window(), Qt::Key_Left, Qt::AltModifier);
    QVERIFY(!form->isVisible());
    QVERIFY(FFixture->Window().MainView()->isVisible());
}

QTEST_MAIN(TestMeetingView)
#include "test_meetingview.moc"
