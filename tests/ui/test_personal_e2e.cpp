// End to end: a PDF added through the document list to a new category and linked to a meeting through the
// select-document dialog reaches the demo server at the next synchronisation — category, document with its
// content, membership and link.
#include "eListViewUserDocuments.h"
#include "eListViewUserFolders.h"
#include "fDialogSelectUserDocument.h"
#include "uAction.h"
#include "uDemoServerProcess.h"
#include "uRecordingFormActions.h"
#include "uLoggedInCore.h"
#include "uListTestHelpers.h"
#include "uMessageDialogs.h"
#include "ui_test_support.h"
#include "uTestChild.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The rows of a server list whose columns have the given values.
int CountRows(const QJsonObject& AState, const QString& AList, const QList<QPair<QString, QString>>& AColumns) {
    // Each entry of the named list is read as an object; a list the state lacks gives an empty
    // array and so a count of 0.
    int count = 0;
    for (const auto& value : AState.value("lists").toObject().value(AList).toArray()) {
        const QJsonObject row = value.toObject();
        // A row flagged isdeleted starts as a non-match, so deleted rows are never counted,
        // whatever their columns hold.
        bool match = !row.value("isdeleted").toBool();
        for (const auto& c : AColumns)
            match = match && row.value(c.first).toVariant().toString() == c.second;
        count += match ? 1 : 0;
    }
    return count;
}

} // namespace

class TestPersonalEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pdfInACategoryLinkedToAMeetingReachesTheServer();
};

void TestPersonalEndToEnd::pdfInACategoryLinkedToAMeetingReachesTheServer() {
    TDemoServerOptions options;
    options.Scale = QStringLiteral("3,2,1,2000");
    TDemoServerProcess server(options);
    TLoggedInCore core(TLoggedInCoreOptions().ProgramCore().FixedClock());
    TScopedQueuedMessages messages;
    TRecordingFormActions actions;
    TBaseSystem& system = core.Core();
    TInstance instance = system.ActiveInstance();
    // The active instance is pointed at the demo server and saved before the first
    // synchronisation, which then runs against these settings.
    instance.FRISURL = server.BaseUrl();
    instance.FRISUsername = server.User();
    instance.FRISPassword = server.Password();
    system.SaveInstance(instance);
    // Starts the synchronisation and waits up to 120 s until both the sync and the word thread
    // have stopped; it is true only if the wait ended in time and the last sync of the instance
    // did not fail.
    const auto sync = [&] {
        system.SynchronizeInstanceByID(instance.FID);
        // Finished threads are freed later (deferred deletion); running is what counts.
        return UiTest::ProcessUntil([&] { return !system.SyncThreadRunning() && !system.WordThreadRunning(); },
                                    120000) &&
               !system.LastSyncFailed(instance.FID);
    };
    // On failure the core's collected status lines become the test message.
    QVERIFY2(sync(), qPrintable(core.Statuses.join('\n')));
    const QJsonArray meetings = server.State().value("lists").toObject().value("meetings").toArray();
    QVERIFY(!meetings.isEmpty());
    // The first meeting in the server's meeting list is the link target used further down.
    const QString meetingID = meetings.first().toObject().value("id").toVariant().toString();

    // The page's two lists; a new category through its input box.
    QWidget window;
    window.resize(800, 500);
    new QHBoxLayout(&window);
    auto* documents = new TUserDocumentListViewFrame(&window);
    auto* folders = new TUserFolderListViewFrame(&window);
    folders->Setup(&window, &actions, {TListViewOption::lvoEnabledMenu});
    documents->Setup(&window, &actions, {TListViewOption::lvoEnabledMenu});
    // A folder selection drives the document list, and document changes are reported back to the
    // folder list.
    folders->SelectObjectEvents().Add(documents, &TUserDocumentListViewFrame::OnUserFolderSelect);
    documents->UserDocumentsChangeEvents().Add(folders, &TUserFolderListViewFrame::OnUserDocumentsChange);
    window.show();
    folders->Load();
    documents->Load();
    // The queued answer is taken by the input box that the add action opens: OK with the new
    // category's name.
    messages->SetNextInput(TModalResult::mrOk, QStringLiteral("Haushalt 2025"));
    Child<TAction>(*folders, "actUserFolderAdd")->trigger();
    QVERIFY(UiTest::ProcessUntil([&] { return Lines(*folders).contains("Haushalt 2025"); }, 5000));
    // Finds the row by its text and gives -1 if it is absent; the wait just above makes sure it is
    // present.
    const int folderRow = [&] {
        for (int r = 0; r < folders->Model().Count(); ++r)
            if (folders->Model().Line(r).Text == QLatin1String("Haushalt 2025"))
                return r;
        return -1;
    }();
    const QString folderID = folders->Model().Line(folderRow).Identity.ObjectID;
    // Selecting the new category makes it the folder the next saved document goes into.
    folders->ClickLine(folderRow);

    // A PDF into the category.
    QTemporaryDir files;
    // A minimal PDF header and end marker; the same bytes are hashed at the end to prove the
    // server got them unchanged.
    const QByteArray content = QByteArrayLiteral("%PDF-1.4\n% Haushaltsplan Entwurf\n%%EOF\n");
    const QString file = files.filePath("Haushaltsplan Entwurf.pdf");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    documents->SaveNewUserDocumentDesktop(file);
    QVERIFY(UiTest::ProcessUntil([&] { return Lines(*documents).contains("Haushaltsplan Entwurf"); }, 5000));
    // After saving, the new document is the selected line, so its ID is read from the selection.
    const QString docID = documents->SelectedObject().ObjectID;

    // Linked to the meeting as the meeting view's "Benutzer-Dokument verknüpfen" does it.
    {
        TfrmDialogSelectUserDocument dialog(nullptr, &actions, QStringLiteral("Benutzer-Dokument auswählen"));
        // The link target has no second object, so "-1" and otNONE fill that part.
        dialog.AddUserDocumentLinkForObject({meetingID, TObjectType::otMeeting, "-1", TObjectType::otNONE});
        dialog.show();
        TUserFolderListViewFrame* folderList = Frame<TUserFolderListViewFrame>(dialog, "layoutFolders");
        // The dialog has its own folder and document lists; the category has to be selected first
        // so that the document appears in the second list.
        folderList->ClickLine(folderList->Model().FindObject(TObjectType::otUserFolder, folderID));
        TUserDocumentListViewFrame* documentList = Frame<TUserDocumentListViewFrame>(dialog, "layoutDocuments");
        documentList->ClickLine(documentList->Model().FindObject(TObjectType::otUserDocument, docID));
        Child<QPushButton>(dialog, "btnDone")->click();
        // Accepting the dialog stores the link; the dialog's scope ends before the second
        // synchronisation.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // The second synchronisation sends the category, document, membership and link to the server.
    QVERIFY2(sync(), qPrintable(core.Statuses.join('\n')));
    const QJsonObject state = server.State();
    // Each of the four lists must hold exactly one non-deleted row, so duplicates fail as surely
    // as missing rows.
    QCOMPARE(CountRows(state, "users/f", {{"id", folderID}, {"name", "Haushalt 2025"}}), 1);
    QCOMPARE(CountRows(state, "users/d", {{"id", docID}, {"name", "Haushaltsplan Entwurf"}, {"fileext", ".pdf"}}), 1);
    QCOMPARE(CountRows(state, "users/fd", {{"folderid", folderID}, {"documentid", docID}}), 1);
    QCOMPARE(CountRows(state, "users/dl", {{"documentid", docID}, {"objectid", meetingID}}), 1);
    // The server keeps a SHA-256 of the uploaded content; it must equal the lowercase hex hash of
    // the bytes written to the file.
    QCOMPARE(state.value("userdocumentdata").toObject().value(docID).toObject().value("sha256").toString(),
             QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
}

QTEST_MAIN(TestPersonalEndToEnd)
#include "test_personal_e2e.moc"
