// The version workflow of the meeting view against a real core on a test data folder, with a file viewer
// that drives the PDF engine directly (no display): which versions appear, when a version is created,
// replaced or deleted, and what happens to broken input.
#include "uLoggedInCore.h"
#include "uFPdf.h"
#include "uFileViewerIntf.h"
#include "uFileViewerSource.h"
#include "uPdfVersionWorkflow.h"
#include "uSupport.h"
#include "uTestFiles.h"
#include "uTestPdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

// Runs the PDF version workflow through gtest cases that share one logged-in core per suite but
// build a fresh engine-backed viewer and workflow for each test, whose view callbacks only record
// visibility flags, errors and questions into fixture fields. Each test stores documents through
// the core, opens them with Open, changes notes through the viewer's AddNote and RemoveNote, and
// then switches document or version so that the workflow decides whether to save, replace or
// delete a version. The outcome is checked against the core's stored version list. The core's
// clock reads a fixture field that is advanced one minute per store and per open, so later saves
// get later dates unless a test sets the clock back. PrintTo lets gtest show QString values in
// failure messages.
inline void PrintTo(const QString& AText, std::ostream* AOut) { *AOut << AText.toStdString(); }

namespace {

// Creates the Qt application once, on first call, and keeps it for the whole process; argc and
// argv are static because QCoreApplication requires them to stay valid for its lifetime.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test_ui_meetingformversions";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Builds the one kind of note the viewer adds: a printable text note with a fixed rectangle and
// color, where only the contents vary.
TFPdfAnnotation TextNote(const QString& AContents) {
    TFPdfAnnotation a;
    a.Subtype = anText;
    a.Flags = afPrint | afNoZoom | afNoRotate;
    a.HasColor = true;
    a.Color = 0xFFFFFF00;
    a.Rectangle = {100, 700, 120, 680};
    a.ContentsText = AContents;
    return a;
}

// The file viewer as the workflow sees it, on the engine alone. Change tracking follows the view control:
// notes created and removed again leave the document unchanged.
class TEngineFileViewer : public IFileViewer {
public:
    // Keeps the core by reference, so the core must outlive the viewer; the fixture's core lives
    // for the whole suite.
    explicit TEngineFileViewer(TBaseSystem& ACore) : FCore(ACore) {}

    // Closing first resets the change counters and the annotation mode, so a freshly loaded
    // version always starts unmodified. The source is either bytes in memory or a file on disk,
    // and in both cases FFullname is taken from the source, which is what FileLoaded tests.
    void LoadFile(const TPDFVersion& APDFVersion, const QString& AFileDesc) override {
        CloseFile(false);
        const TStoredFileContent source = FileViewerSource(FCore, APDFVersion);
        auto pdf = std::make_unique<TFPdf>();
        if (source.InMemory)
            pdf->SetBytes(source.Content);
        else
            pdf->SetFileName(source.Fullname);
        pdf->SetActive(true);
        FPdf = std::move(pdf);
        FFullname = source.Fullname;
        FFileDesc = AFileDesc;
        FVersion = APDFVersion;
        ++Loads;
    }
    void CloseFile(bool) override {
        FPdf.reset();
        FFullname.clear();
        FFileDesc.clear();
        FVersion = TPDFVersion();
        // A closed viewer reports the ID "-1", the same ID the version list uses for the original.
        FVersion.FID = FVersion.FObjectID = QStringLiteral("-1");
        FNew = 0;
        FUpdated = false;
        FAnnotationMode = false;
    }
    bool FileLoaded() const override { return !FFullname.isEmpty(); }
    QString Fullname() const override { return FFullname; }
    QString FileDesc() const override { return FFileDesc; }
    TPDFVersion PDFVersion() const override { return FVersion; }
    // True while more notes were added here than removed again, or once any note that came with
    // the file was removed. Example: AddNote followed by RemoveNote(…, true) leaves FNew at 0, so
    // nothing counts as changed.
    bool Modified() const override { return FUpdated || FNew != 0; }
    // Looks at every page and returns false when no document is loaded.
    bool HasAnnotation() const override {
        for (int p = 0; FPdf && p < FPdf->PageCount(); ++p)
            if (FPdf->AnnotationCount(p) > 0)
                return true;
        return false;
    }
    bool AnnotationAllowed() const override {
        // Signals an unloaded viewer with an exception rather than a false result.
        if (!FPdf)
            throw Exception(QStringLiteral("Kein PDF-Dokument geladen."));
        return true;
    }
    bool AnnotationMode() const override { return FAnnotationMode; }
    void SetAnnotationMode(bool AValue) override { FAnnotationMode = AValue; }
    bool AnnotationListVisible() const override { return FListVisible; }
    void SetAnnotationListVisible(bool AValue) override { FListVisible = AValue; }
    QByteArray DocumentContent() const override { return FPdf->SaveToBytes(); }
    // Only resets the counters; the engine document keeps its notes.
    void MarkSaved() override {
        FNew = 0;
        FUpdated = false;
    }

    // What the user does in the window.
    void AddNote(int APage, const QString& AText) {
        FPdf->AddAnnotation(APage, TextNote(AText));
        ++FNew;
    }
    // The engine cannot tell which notes are new, so the caller states whether the note was added
    // in this session. Removing such a note undoes its count, and removing any other note marks
    // the document as updated.
    void RemoveNote(int APage, int AIndex, bool ACreatedHere) {
        FPdf->DeleteAnnotation(APage, AIndex);
        if (ACreatedHere)
            --FNew;
        else
            FUpdated = true;
    }
    // Counts only the first two pages, which is all the test documents have; -1 means nothing is
    // loaded.
    int Notes() const { return FPdf ? FPdf->AnnotationCount(0) + FPdf->AnnotationCount(1) : -1; }
    int Loads = 0;

private:
    TBaseSystem& FCore;
    std::unique_ptr<TFPdf> FPdf;
    QString FFullname;
    QString FFileDesc;
    TPDFVersion FVersion;
    int FNew = 0;
    bool FUpdated = false;
    bool FAnnotationMode = false;
    bool FListVisible = false;
};

class MeetingFormVersionsTest : public ::testing::Test {
protected:
    // The application is created before the core, and the single core with its data folder is
    // shared by every test of the suite.
    static void SetUpTestSuite() {
        App();
        Harness = new TLoggedInCore(TLoggedInCoreOptions().OwnProgramDir());
        Core = &Harness->Core();
    }
    // Core points into the harness, so it is cleared before the harness is deleted.
    static void TearDownTestSuite() {
        Core = nullptr;
        delete Harness;
    }

    void SetUp() override {
        TTestPage placeholder;
        placeholder.Lines = {QStringLiteral("Keine Vorschau")};
        // Written anew before every test because one test deletes the placeholder.
        WriteAll(Core->ProgramDir() + QStringLiteral("FileNotViewable.pdf"), MakeTestPdf({placeholder}));
        // The lambda reads FNow at every call, so Tick moves the core's time. TearDown swaps it
        // for the real clock so that the core never calls into a destroyed fixture.
        Core->SetClock([this] { return FNow; });
        FViewer = std::make_unique<TEngineFileViewer>(*Core);
        TPdfVersionWorkflow::TView view;
        view.SetVersionToolbarVisible = [this](bool AValue) { FToolbarVisible = AValue; };
        view.SetShareButtonVisible = [this](bool AValue) { FShareVisible = AValue; };
        view.SetAnnotationModeEnabled = [this](bool AValue) { FAnnModeEnabled = AValue; };
        view.ShowError = [this](const QString& AText) { FErrors << AText; };
        // Records each question and answers it with FAnswerYes, which lets a test decline a
        // deletion.
        view.ConfirmYesNo = [this](const QString& AText) {
            FQuestions << AText;
            return FAnswerYes;
        };
        // FFlow is declared after FViewer, so it is destroyed before the viewer it was given.
        FFlow = std::make_unique<TPdfVersionWorkflow>(*Core, *FViewer, view);
    }
    void TearDown() override {
        Core->SetClock([] { return TDateTime::Now(); });
    }

    // A two-page personal document stored like a downloaded one; AAnnots: raw annotations of page 1.
    TUserDocument StorePdf(const QString& AName, const QByteArray& AAnnots = {}) {
        // Page one shows the name and page two shows the name followed by " 2", so the two pages
        // and the different documents have distinguishable content.
        TTestPage first, second;
        first.Lines = {AName};
        first.AnnotsValue = AAnnots;
        second.Lines = {AName + QStringLiteral(" 2")};
        return StoreFile(AName + QStringLiteral(".pdf"), MakeTestPdf({first, second}));
    }
    TUserDocument StoreFile(const QString& AFileName, const QByteArray& AContent) {
        // The plain copy is written to the harness folder only for the import and is removed
        // again, so that only the stored copy is left.
        const QString plain = QDir(Harness->Folder()).filePath(AFileName);
        WriteAll(plain, AContent);
        TUserDocument doc = Core->SaveNewUserDocument(plain);
        QFile::remove(plain);
        Tick();
        return doc;
    }
    void Tick() { FNow = FNow.AddMinutes(1); }
    // Ticking first gives any version that is saved while switching a later date than everything
    // saved before.
    bool Open(const TUserDocument& ADoc) {
        Tick();
        return FFlow->LoadLastPDFVersion(ADoc.FID, TObjectType::otUserDocument, ADoc.FName);
    }
    QStringList VersionIDs() const {
        QStringList ids;
        for (const auto& e : FFlow->Versions())
            ids << e.ID;
        return ids;
    }
    // Counts the versions the core has stored. Unlike Versions(), this count never includes the
    // original entry.
    int StoredVersions(const TUserDocument& ADoc) const {
        TPDFVersionList list;
        Core->GetPDFVersionList(list, ADoc.FID, TObjectType::otUserDocument);
        return list.size();
    }

    static inline TLoggedInCore* Harness = nullptr;
    static inline TBaseSystem* Core = nullptr;
    TDateTime FNow = TDateTime::EncodeDateTime(2025, 4, 1, 8, 0, 0);
    std::unique_ptr<TEngineFileViewer> FViewer;
    std::unique_ptr<TPdfVersionWorkflow> FFlow;
    bool FToolbarVisible = false;
    bool FShareVisible = false;
    bool FAnnModeEnabled = false;
    bool FAnswerYes = true;
    QStringList FErrors;
    QStringList FQuestions;
};

// A raw /Annots array for page one, so the stored original already carries one note of its own.
const QByteArray OwnNote =
    "[ << /Type /Annot /Subtype /Text /Rect [ 100 700 120 720 ] /Contents (vom Server) /F 4 >> ]";

TEST_F(MeetingFormVersionsTest, ANeverAnnotatedDocumentListsOnlyItsOriginal) {
    const TUserDocument doc = StorePdf(QStringLiteral("Haushalt"));
    ASSERT_TRUE(Open(doc)) << FErrors.join(u'\n').toStdString();
    // A document without versions lists only the original entry "-1", and that entry is selected.
    EXPECT_EQ(VersionIDs(), QStringList{QStringLiteral("-1")});
    EXPECT_EQ(FFlow->SelectedVersion(), 0);
    EXPECT_TRUE(FFlow->Versions()[0].Text.startsWith(QStringLiteral("Original (")));
    EXPECT_FALSE(FFlow->DeleteVersionEnabled());
    EXPECT_TRUE(FToolbarVisible);
    EXPECT_TRUE(FShareVisible);
    EXPECT_TRUE(FAnnModeEnabled);
    EXPECT_EQ(FViewer->FileDesc(), QStringLiteral("Haushalt"));
    EXPECT_EQ(FFlow->ContextSelectedItem().ObjectID, doc.FID);
}

// Annotating the original creates exactly one version; annotating that version replaces it (newer date);
// removing its last note deletes it; the original itself is never deleted.
TEST_F(MeetingFormVersionsTest, VersionLifecycleAcrossDocumentSwitches) {
    const TUserDocument doc = StorePdf(QStringLiteral("Bebauungsplan"));
    const TUserDocument other = StorePdf(QStringLiteral("Anlage"));
    ASSERT_TRUE(Open(doc));
    // Page index 1 is the second page; the note stays pending until the document is left.
    FViewer->AddNote(1, QStringLiteral("Seite zwei prüfen"));
    // Leaving a modified original is what saves the first version.
    ASSERT_TRUE(Open(other)) << FErrors.join(u'\n').toStdString();
    EXPECT_EQ(StoredVersions(doc), 1);

    ASSERT_TRUE(Open(doc));
    // The new version is listed first and the original second, and the version is the one loaded.
    ASSERT_EQ(FFlow->Versions().size(), 2);
    const QString versionID = FFlow->Versions()[0].ID;
    EXPECT_NE(versionID, QStringLiteral("-1"));
    EXPECT_TRUE(FFlow->Versions()[0].Text.startsWith(QStringLiteral("Version (")));
    EXPECT_EQ(FViewer->PDFVersion().FID, versionID);
    EXPECT_EQ(FViewer->Notes(), 1); // the note travelled with the version
    EXPECT_TRUE(FFlow->DeleteVersionEnabled());
    // Kept in order to show that the next save replaces this version and gives it a later date
    // rather than adding another one.
    const TDateTime firstDate = Core->GetPDFVersion(versionID).FLastChangeDateTime;

    FViewer->AddNote(0, QStringLiteral("noch eine"));
    ASSERT_TRUE(Open(other));
    EXPECT_EQ(StoredVersions(doc), 1);
    EXPECT_GT(Core->GetPDFVersion(versionID).FLastChangeDateTime, firstDate);

    ASSERT_TRUE(Open(doc));
    EXPECT_EQ(FViewer->Notes(), 2);
    // Both notes came with the stored version, so they are removed with ACreatedHere false. This
    // leaves zero notes, and the next switch deletes the version.
    FViewer->RemoveNote(0, 0, false);
    FViewer->RemoveNote(1, 0, false);
    ASSERT_TRUE(Open(other));
    EXPECT_EQ(StoredVersions(doc), 0);
    ASSERT_TRUE(Open(doc));
    EXPECT_EQ(VersionIDs(), QStringList{QStringLiteral("-1")});
}

TEST_F(MeetingFormVersionsTest, RemovingTheOriginalsOwnNotesSavesANewVersion) {
    const TUserDocument doc = StorePdf(QStringLiteral("Satzung"), OwnNote);
    const TUserDocument other = StorePdf(QStringLiteral("Anlage"));
    ASSERT_TRUE(Open(doc));
    EXPECT_EQ(FViewer->Notes(), 1);
    // Removing a note that came with the file marks the document as updated, so leaving it stores
    // a version with no notes.
    FViewer->RemoveNote(0, 0, false);
    ASSERT_TRUE(Open(other));
    ASSERT_TRUE(Open(doc));
    ASSERT_EQ(FFlow->Versions().size(), 2);
    EXPECT_EQ(FViewer->Notes(), 0);
    // The original still has its note.
    FFlow->SelectVersion(1);
    EXPECT_EQ(FViewer->PDFVersion().FID, QStringLiteral("-1"));
    EXPECT_EQ(FViewer->Notes(), 1);
}

TEST_F(MeetingFormVersionsTest, CreatingAndDeletingANoteSavesNothing) {
    const TUserDocument doc = StorePdf(QStringLiteral("Protokoll"));
    ASSERT_TRUE(Open(doc));
    FViewer->AddNote(0, QStringLiteral("kurz"));
    // The note was added and removed again in this session, so Modified is false and closing
    // stores nothing.
    FViewer->RemoveNote(0, 0, true);
    FFlow->ClearFileView();
    EXPECT_EQ(StoredVersions(doc), 0);
    EXPECT_FALSE(FViewer->FileLoaded());
}

// Logout saves a pending version first; a password reset closes the document without saving.
TEST_F(MeetingFormVersionsTest, LeavingForLogoutSavesAndForResetDoesNot) {
    // With Save true the pending note becomes one version, and with false it is dropped. Each case
    // stores its own document, so the counts do not add up.
    const struct {
        bool Save;
        int Expected;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        const TUserDocument doc = StorePdf(QStringLiteral("Antrag"));
        ASSERT_TRUE(Open(doc));
        FViewer->AddNote(0, QStringLiteral("offen"));
        FFlow->ClearFileView(c.Save);
        EXPECT_EQ(StoredVersions(doc), c.Expected) << c.Save;
        EXPECT_FALSE(FViewer->FileLoaded());
    }
}

TEST_F(MeetingFormVersionsTest, OtherFileTypesShowThePlaceholderWithoutVersionToolbar) {
    // A file that is not a PDF opens as the placeholder, without version toolbar or annotation
    // mode but with the share button.
    const TUserDocument word = StoreFile(QStringLiteral("Stellungnahme.docx"), "PK\x03\x04 kein PDF");
    ASSERT_TRUE(Open(word)) << FErrors.join(u'\n').toStdString();
    EXPECT_EQ(FViewer->Fullname(), Core->ProgramDir() + QStringLiteral("FileNotViewable.pdf"));
    EXPECT_FALSE(FToolbarVisible);
    EXPECT_FALSE(FFlow->PdfAnnoToolbarVisible());
    EXPECT_FALSE(FViewer->AnnotationMode());
    EXPECT_TRUE(FShareVisible);

    // A static file of the program: neither version toolbar nor share button.
    ASSERT_TRUE(
        FFlow->LoadStaticFile(Core->ProgramDir() + QStringLiteral("FileNotViewable.pdf"), QStringLiteral("Hilfe")));
    EXPECT_FALSE(FToolbarVisible);
    EXPECT_FALSE(FShareVisible);

    // The placeholder missing: an error, nothing loaded.
    QFile::remove(Core->ProgramDir() + QStringLiteral("FileNotViewable.pdf"));
    // Without the placeholder, opening fails with one file-not-present error that names the
    // placeholder's path.
    EXPECT_FALSE(Open(word));
    EXPECT_EQ(FErrors.value(0),
              Texts::DateiNichtVorhanden.arg(Core->ProgramDir() + QStringLiteral("FileNotViewable.pdf")));
    EXPECT_FALSE(FViewer->FileLoaded());
}

// Sorted by date, the original is not always the last entry: the delete action follows the entry's ID.
TEST_F(MeetingFormVersionsTest, DeleteIsOfferedExactlyForRealVersions) {
    const TUserDocument doc = StorePdf(QStringLiteral("Vorlage"));
    const TDateTime older = FNow.AddMinutes(-600);
    // Passing "-1" as the version ID stores a new version of the document.
    const TPDFVersion version = Core->SavePDFVersionFromBytes(
        MakeTestPdf({TTestPage{}}), QStringLiteral("-1"), doc.FInternalFilename, doc.FID, TObjectType::otUserDocument);
    // Replaced at a time before the original's: the version sorts last.
    Core->SetClock([older] { return older; });
    // Replacing the version while the clock is 600 minutes behind gives it an earlier date than
    // the original, so it sorts after the original.
    Core->SavePDFVersionFromBytes(MakeTestPdf({TTestPage{}}), version.FID, version.FInternalFilename, doc.FID,
                                  TObjectType::otUserDocument);
    Core->SetClock([this] { return FNow; });
    ASSERT_TRUE(Open(doc));
    ASSERT_EQ(VersionIDs(), (QStringList{QStringLiteral("-1"), version.FID}));
    // The original is selected here even though it is not the last entry, and delete stays
    // disabled because its ID is "-1".
    EXPECT_FALSE(FFlow->DeleteVersionEnabled());
    ASSERT_TRUE(FFlow->SelectVersion(1));
    EXPECT_EQ(FFlow->SelectedVersion(), 1);
    EXPECT_TRUE(FFlow->DeleteVersionEnabled());

    FAnswerYes = false;
    // A declined confirmation keeps the version and returns false; the expected question text
    // shows that exactly one question was asked.
    EXPECT_FALSE(FFlow->DeleteSelectedVersion());
    EXPECT_EQ(StoredVersions(doc), 1);
    EXPECT_EQ(FQuestions, QStringList{QStringLiteral("Soll die Version wirklich gelöscht werden?")});
    FAnswerYes = true;
    ASSERT_TRUE(FFlow->DeleteSelectedVersion());
    EXPECT_EQ(StoredVersions(doc), 0);
    EXPECT_EQ(VersionIDs(), QStringList{QStringLiteral("-1")});
    // After the deletion, the viewer falls back to the original.
    EXPECT_EQ(FViewer->PDFVersion().FID, QStringLiteral("-1"));
}

// Deleting the annotated version on screen deletes it for good (its pending notes are not saved back),
// and after choosing an entry the box shows the version on screen, not the newest one.
TEST_F(MeetingFormVersionsTest, BoxFollowsTheVersionShownAndDeletionSticks) {
    const TUserDocument doc = StorePdf(QStringLiteral("Beschluss"));
    ASSERT_TRUE(Open(doc));
    FViewer->AddNote(0, QStringLiteral("erste"));
    ASSERT_TRUE(Open(StorePdf(QStringLiteral("Anlage"))));
    ASSERT_TRUE(Open(doc));
    // Annotating the version and choosing the original saves the version and shows the original.
    FViewer->AddNote(0, QStringLiteral("zweite"));
    // Index 1 is the original here. Choosing it first saves the pending note into the version and
    // then shows the original.
    ASSERT_TRUE(FFlow->SelectVersion(1));
    EXPECT_EQ(FViewer->PDFVersion().FID, QStringLiteral("-1"));
    EXPECT_EQ(FFlow->Versions()[FFlow->SelectedVersion()].ID, QStringLiteral("-1"));
    // The original annotated, then another entry chosen: a second version appears, the chosen one is shown.
    FViewer->AddNote(0, QStringLiteral("dritte"));
    // The first entry is still the earlier version, and the save of the annotated original must
    // not change which entry ends up selected.
    const QString first = VersionIDs().value(0);
    const int index = VersionIDs().indexOf(first);
    ASSERT_TRUE(FFlow->SelectVersion(index));
    // The original's pending note became a second version, while the chosen earlier version is the
    // one shown.
    EXPECT_EQ(StoredVersions(doc), 2);
    EXPECT_EQ(FViewer->PDFVersion().FID, first);
    EXPECT_EQ(FFlow->Versions()[FFlow->SelectedVersion()].ID, first);

    FViewer->AddNote(0, QStringLiteral("ungespeichert"));
    // The note just added is not saved back, and deleting leaves only the version made from the
    // original's note.
    ASSERT_TRUE(FFlow->DeleteSelectedVersion());
    EXPECT_EQ(StoredVersions(doc), 1);
    EXPECT_FALSE(VersionIDs().contains(first));
}

// Broken input: every failure is one error message, the area stays empty, and no plain text is left.
TEST_F(MeetingFormVersionsTest, BrokenDocumentsGiveAnErrorAndLeaveNothingBehind) {
    const TUserDocument damaged = StorePdf(QStringLiteral("Beschädigt"));
    const QString stored = InternalNameToDiskPath(Core->GetActiveInstanceDir(), damaged.FInternalFilename);
    QByteArray bytes = ReadAll(stored);
    // Toggles one bit near the end of the stored file. The expected error names the decryption of
    // that stored path.
    bytes[bytes.size() - 20] = char(bytes[bytes.size() - 20] ^ 0x20);
    WriteAll(stored, bytes);
    const TUserDocument noPdf = StoreFile(QStringLiteral("Falsch.pdf"), "Dies ist kein PDF, nur Text.");
    QByteArray encrypted;
    {
        const QString plain = QDir(Harness->Folder()).filePath(QStringLiteral("plain.pdf"));
        const QString locked = QDir(Harness->Folder()).filePath(QStringLiteral("locked.pdf"));
        WriteAll(plain, MakeTestPdf({TTestPage{}}));
        // Encrypts a one-page PDF with a password via the qpdf tool; the test stops if the tool
        // does not exit with 0.
        ASSERT_EQ(RunTool(QStringLiteral("qpdf"),
                          {QStringLiteral("--encrypt"), QStringLiteral("geheim"), QStringLiteral("geheim"),
                           QStringLiteral("256"), QStringLiteral("--"), plain, locked}),
                  0);
        encrypted = ReadAll(locked);
        // Both helper files are removed, so only the stored encrypted copy remains.
        QFile::remove(plain);
        QFile::remove(locked);
    }
    const TUserDocument withPassword = StoreFile(QStringLiteral("Passwort.pdf"), encrypted);
    const struct {
        TUserDocument Doc;
        QString ErrorStart;
    } cases[] = {
        {damaged, QStringLiteral("Die Datei \"%1\" konnte nicht entschlüsselt werden.").arg(stored)},
        {noPdf, QString()},
        {withPassword, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Doc.FName.toStdString());
        FErrors.clear();
        EXPECT_FALSE(Open(c.Doc));
        ASSERT_EQ(FErrors.size(), 1);
        // Each broken document gives exactly one error, the viewer stays empty and the share
        // button stays hidden.
        EXPECT_TRUE(FErrors[0].startsWith(c.ErrorStart)) << FErrors[0].toStdString();
        EXPECT_FALSE(FViewer->FileLoaded());
        EXPECT_FALSE(FShareVisible);
    }
    // No file, hidden or not, may be left in any subdirectory of the temp folder after the
    // failures. gtest only evaluates it.next() in the message when the expectation fails.
    QDirIterator it(GetTempDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext()) << it.next().toStdString();
}

// A failed save keeps the document shown and modified, and a later save stores it.
TEST_F(MeetingFormVersionsTest, AFailedSaveLosesNothing) {
    const TUserDocument doc = StorePdf(QStringLiteral("Gutachten"));
    ASSERT_TRUE(Open(doc));
    FViewer->AddNote(0, QStringLiteral("erste"));
    ASSERT_TRUE(Open(StorePdf(QStringLiteral("Anlage"))));
    ASSERT_TRUE(Open(doc));
    const TPDFVersion version = Core->GetPDFVersion(FViewer->PDFVersion().FID);
    // A directory at the replacement's path makes writing the new file impossible.
    const QString blocker =
        InternalNameToDiskPath(Core->GetActiveInstanceDir(), version.FInternalFilename) + QStringLiteral(".new");
    ASSERT_TRUE(QDir().mkpath(blocker)); // the replacement cannot be written
    FViewer->AddNote(0, QStringLiteral("wichtig"));
    // Reopening must first save the pending note; that save fails, so the open fails with a single
    // error. The viewer keeps the document, its changes and both notes.
    EXPECT_FALSE(Open(doc));
    EXPECT_EQ(FErrors.size(), 1);
    EXPECT_TRUE(FViewer->FileLoaded());
    EXPECT_TRUE(FViewer->Modified());
    EXPECT_EQ(FViewer->Notes(), 2);
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    // With the blocker gone, closing with the default saves the pending note, and reopening shows
    // both notes.
    FFlow->ClearFileView();
    ASSERT_TRUE(Open(doc));
    EXPECT_EQ(FViewer->Notes(), 2);
}

} // namespace
