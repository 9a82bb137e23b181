// Stored files read into memory and versions stored from memory: nothing plain reaches the disk, damaged
// or foreign files are refused without leaving content behind, and both storing paths agree.
#include "uLoggedInCore.h"
#include "uDatabase.h"
#include "uPageTextFile.h"
#include "uSupport.h"
#include "uTestFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>
#include <unistd.h>

// Readable failure messages.
inline void PrintTo(const QString& AText, std::ostream* AOut) { *AOut << AText.toStdString(); }

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test_core_basesystem_files";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Every file below a folder, with its content (to prove that no plain copy was written anywhere).
QStringList FilesContaining(const QString& AFolder, const QByteArray& ANeedle) {
    QStringList hits;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (ReadAll(f).contains(ANeedle))
            hits << f;
    }
    return hits;
}

// One logged-in core on a fresh data folder for the whole suite (the key derivation is slow).
class BaseSystemFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        App();
        Harness = new TLoggedInCore(TLoggedInCoreOptions().OwnProgramDir());
        Core = &Harness->Core();
    }
    static void TearDownTestSuite() {
        Core = nullptr;
        delete Harness;
    }

    // A personal document stored from a plain file that is removed again at once.
    static TUserDocument StoreDocument(const QString& AName, const QByteArray& AContent) {
        const QString plain = QDir(Harness->Folder()).filePath(AName);
        WriteAll(plain, AContent);
        TUserDocument doc = Core->SaveNewUserDocument(plain);
        QFile::remove(plain);
        return doc;
    }
    static QString StoredPath(const QString& AInternalFilename) {
        return InternalNameToDiskPath(Core->GetActiveInstanceDir(), AInternalFilename);
    }

    static inline TLoggedInCore* Harness = nullptr;
    static inline TBaseSystem* Core = nullptr;
};

TEST_F(BaseSystemFilesTest, AStoredFileIsReadIntoMemoryOnly) {
    const QByteArray secret = "%PDF-1.4 geheimer Inhalt der Vorlage";
    const TUserDocument doc = StoreDocument(QStringLiteral("vorlage.pdf"), secret);
    const TStoredFileContent read = Core->ReadInternalFile(doc.FInternalFilename);
    EXPECT_TRUE(read.InMemory);
    EXPECT_EQ(read.Content, secret);
    EXPECT_EQ(read.Fullname, StoredPath(doc.FInternalFilename));
    EXPECT_EQ(FilesContaining(Harness->Folder(), "geheimer Inhalt"), QStringList());
}

// Deleting a personal document removes its stored file and the page texts read from it.
TEST_F(BaseSystemFilesTest, ADeletedDocumentLeavesNoTextBehind) {
    const TUserDocument doc = StoreDocument(QStringLiteral("entwurf.pdf"), "%PDF-1.4 Entwurf");
    // What the full-text job writes for it (the content does not matter here).
    const QString pageText = PageTextFilename(GetUserDocumentFilename(doc.FID));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(StoredPath(pageText)).path()));
    WriteAll(StoredPath(pageText), "verschlüsselte Seitentexte");
    Core->DeleteUserDocument(doc.FID);
    EXPECT_FALSE(QFile::exists(StoredPath(doc.FInternalFilename)));
    EXPECT_FALSE(QFile::exists(StoredPath(pageText)));
}

// The page-text files a long search listing looks for are named as the snippet lookup names them; other
// files of the instance folder are not among them.
TEST_F(BaseSystemFilesTest, PageTextFilesAreNamedAsTheSnippetLookupNamesThem) {
    const TUserDocument doc = StoreDocument(QStringLiteral("bericht.pdf"), "%PDF-1.4 Bericht");
    const QString pageText = PageTextFilename(GetUserDocumentFilename(doc.FID));
    EXPECT_FALSE(Core->PageTextFiles().contains(pageText));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(StoredPath(pageText)).path()));
    WriteAll(StoredPath(pageText), "verschlüsselte Seitentexte");
    const QSet<QString> found = Core->PageTextFiles();
    EXPECT_TRUE(found.contains(pageText)) << QStringList(found.values()).join(u' ').toStdString();
    EXPECT_FALSE(found.contains(doc.FInternalFilename));
    Core->DeleteUserDocument(doc.FID);
    EXPECT_FALSE(Core->PageTextFiles().contains(pageText));
}

// A damaged file, a file moved under another record's name and an empty file are all refused, with the
// stored path in the message and no content handed out.
TEST_F(BaseSystemFilesTest, DamagedOrForeignFilesAreRefused) {
    const TUserDocument a = StoreDocument(QStringLiteral("a.pdf"), QByteArray(5000, 'a'));
    const TUserDocument b = StoreDocument(QStringLiteral("b.pdf"), QByteArray(5000, 'b'));
    const TUserDocument c = StoreDocument(QStringLiteral("c.pdf"), QByteArray(5000, 'c'));
    QByteArray damaged = ReadAll(StoredPath(a.FInternalFilename));
    damaged[damaged.size() - 10] = char(damaged[damaged.size() - 10] ^ 0x01);
    WriteAll(StoredPath(a.FInternalFilename), damaged);
    WriteAll(StoredPath(b.FInternalFilename), ReadAll(StoredPath(c.FInternalFilename)));
    WriteAll(StoredPath(c.FInternalFilename), QByteArray());
    for (const TUserDocument& doc : {a, b, c}) {
        SCOPED_TRACE(doc.FName.toStdString());
        try {
            Core->ReadInternalFile(doc.FInternalFilename);
            ADD_FAILURE() << "no error";
        } catch (const EBaseSystem& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Die Datei \"%1\" konnte nicht entschlüsselt werden.")
                                                   .arg(StoredPath(doc.FInternalFilename))))
                << e.what();
        }
    }
}

// Without a stored file the substitute rules apply: a full path, a shipped document, else the
// "not found" document; a name that would leave the instance folder is never read.
TEST_F(BaseSystemFilesTest, NamesWithoutStoredFileGiveTheirSubstitute) {
    const QString program = Core->ProgramDir();
    WriteAll(program + QStringLiteral("Hilfe.pdf"), "%PDF hilfe");
    const QString plain = QDir(Harness->Folder()).filePath(QStringLiteral("statisch.pdf"));
    WriteAll(plain, "%PDF statisch");
    const struct {
        QString Name;
        QString Expected;
    } cases[] = {
        {QStringLiteral("Hilfe"), program + QStringLiteral("Hilfe.pdf")},
        {plain, plain},
        {QStringLiteral("c1\\m1\\fehlt"), program + QStringLiteral("FileNotFound.pdf")},
        {QStringLiteral("..\\..\\meta.s3db"), program + QStringLiteral("FileNotFound.pdf")},
        {QString(), program + QStringLiteral("FileNotFound.pdf")},
    };
    for (const auto& c : cases) {
        const TStoredFileContent read = Core->ReadInternalFile(c.Name);
        EXPECT_FALSE(read.InMemory) << c.Name.toStdString();
        EXPECT_TRUE(read.Content.isEmpty());
        EXPECT_EQ(read.Fullname, c.Expected) << c.Name.toStdString();
    }
}

// A version stored from memory is new for "-1" and replaced in place for its own ID; it reads back
// through both the in-memory and the file-based path, and no plain copy is left on disk.
TEST_F(BaseSystemFilesTest, VersionsFromBytesAreCreatedThenReplaced) {
    TDateTime now = TDateTime::EncodeDateTime(2025, 3, 1, 9, 0, 0);
    Core->SetClock([&now] { return now; });
    const TUserDocument doc = StoreDocument(QStringLiteral("basis.pdf"), "%PDF basis");
    now = now.AddMinutes(1);
    const TPDFVersion first = Core->SavePDFVersionFromBytes(
        "%PDF erste Kommentierung", QStringLiteral("-1"), doc.FInternalFilename, doc.FID, TObjectType::otUserDocument);
    EXPECT_NE(first.FID, QStringLiteral("-1"));
    EXPECT_NE(first.FInternalFilename, doc.FInternalFilename);
    EXPECT_EQ(Core->ReadInternalFile(first.FInternalFilename).Content, QByteArray("%PDF erste Kommentierung"));
    // A second name of the first state's file shows what becomes of it once it is replaced.
    const QString oldState = QDir(Harness->Folder()).filePath(QStringLiteral("erste-fassung"));
    const QByteArray firstStored = ReadAll(StoredPath(first.FInternalFilename));
    ASSERT_EQ(::link(QFile::encodeName(StoredPath(first.FInternalFilename)).constData(),
                     QFile::encodeName(oldState).constData()),
              0);
    now = now.AddMinutes(5);
    const TPDFVersion second = Core->SavePDFVersionFromBytes(
        "%PDF zweite Kommentierung", first.FID, first.FInternalFilename, doc.FID, TObjectType::otUserDocument);
    EXPECT_EQ(second.FID, first.FID);
    EXPECT_EQ(second.FInternalFilename, first.FInternalFilename);
    TPDFVersionList list;
    Core->GetPDFVersionListIncludingBaseObject(list, doc.FID, TObjectType::otUserDocument);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].FID, first.FID);
    EXPECT_EQ(FormatDateTimeText(true, list[0].FLastChangeDateTime), QStringLiteral("01.03.2025 09:06:00"));
    EXPECT_EQ(list[1].FID, QStringLiteral("-1"));
    const QString plain = Core->DecryptInternalFileAndGetFullname(second.FInternalFilename, QStringLiteral(".pdf"));
    EXPECT_EQ(ReadAll(plain), QByteArray("%PDF zweite Kommentierung"));
    WipeAndDeleteFile(plain);
    EXPECT_EQ(FilesContaining(Harness->Folder(), "Kommentierung"), QStringList());
    EXPECT_FALSE(QFile::exists(StoredPath(first.FInternalFilename) + QStringLiteral(".new")));
    // The replaced state is overwritten with zeros in the background.
    QDeadlineTimer deadline(10000);
    while (ReadAll(oldState) != QByteArray(firstStored.size(), '\0') && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_EQ(ReadAll(oldState), QByteArray(firstStored.size(), '\0'));
    QFile::remove(oldState);
    Core->SetClock([] { return TDateTime::Now(); });
}

} // namespace
