// The index builder run of the word-index thread: the walk over the instance folder, prefixes, per-file
// errors, stop requests, "INDEXSTATE" and when word files are deleted.
#include "WordIndexTestSupport.h"

// The cases check three things: the longer prefixes "docai" and "docm" win over "doc", an
// uppercase "M" is not a meeting, and "m3.wl.wl" still yields meeting "3". Files with any other
// prefix or no prefix ("x3.wl", "Wordlist.txt") are rejected.
TEST(WordFileObject, PrefixesAreTestedInOrderAndCaseSensitively) {
    struct TCase {
        const char* File;
        bool Known;
        TObjectType Type;
        const char* ID;
    };
    const TCase cases[] = {
        {"docai7.wl", true, TObjectType::otAgendaItemDocument, "7"},
        {"docm7.wl", true, TObjectType::otMeetingDocument, "7"},
        {"doc7.wl", true, TObjectType::otWebDocument, "7"},
        {"ai12.wl", true, TObjectType::otAgendaItem, "12"},
        {"m3.wl", true, TObjectType::otMeeting, "3"},
        {"nABC-1.wl", true, TObjectType::otNote, "ABC-1"},
        {"usrdocX.wl", true, TObjectType::otUserDocument, "X"},
        {"m3.wl.wl", true, TObjectType::otMeeting, "3"},
        {"M3.wl", false, TObjectType::otNONE, ""},
        {"x3.wl", false, TObjectType::otNONE, ""},
        {"Wordlist.txt", false, TObjectType::otNONE, ""},
    };
    for (const TCase& c : cases) {
        TObjectType type = TObjectType::otNONE;
        QString id;
        EXPECT_EQ(WordFileObject(QLatin1String(c.File), type, id), c.Known) << c.File;
        // Type and ID are checked only for known files; the test makes no claim about what the
        // function leaves in them on rejection.
        if (c.Known) {
            EXPECT_EQ(type, c.Type) << c.File;
            EXPECT_EQ(id, QLatin1String(c.ID)) << c.File;
        }
    }
}

class WordIndexBuilderTest : public WordIndexTest {};

// The three objects are stored before their word files are written, one of them two folders deep,
// so the walk must descend into subfolders.
TEST_F(WordIndexBuilderTest, IndexesEveryFolderAndDeletesTheIndexedFiles) {
    TMeeting meeting;
    meeting.FID = QStringLiteral("5");
    FDB->SaveMeeting(meeting);
    TAgendaItem item;
    item.FID = QStringLiteral("9");
    FDB->SaveAgendaItem(item);
    TWebDocument doc;
    doc.FID = QStringLiteral("4");
    FDB->SaveWebDocument(doc);
    // The synchronisation's key name is the relative path: the integrity result is ignored.
    WriteWordFile(QStringLiteral("c1\\m5\\m5"), QStringLiteral("Haushalt\n") + WordFileMarker + "\nSitzung Rat");
    WriteWordFile(QStringLiteral("c1\\m5\\ai\\ai9"), QStringLiteral("Schulweg"));
    WriteWordFile(QStringLiteral("c1\\doc4"), QStringLiteral("Bebauungsplan"));
    ASSERT_TRUE(RunBuilder(-1, 2));
    EXPECT_EQ(FProcessed, 3);
    // The meeting file gives three mapped IDs (Haushalt, Sitzung, Rat), so the marker line adds no
    // word of its own.
    EXPECT_EQ(MappedIDs(QStringLiteral("5"), TObjectType::otMeeting).size(), 3);
    EXPECT_EQ(MappedIDs(QStringLiteral("9"), TObjectType::otAgendaItem).size(), 1);
    EXPECT_EQ(MappedIDs(QStringLiteral("4"), TObjectType::otWebDocument).size(), 1);
    // A successful run removes each file it has indexed.
    for (const char* f : {"c1\\m5\\m5", "c1\\m5\\ai\\ai9", "c1\\doc4"})
        EXPECT_FALSE(WordFileExists(QLatin1String(f))) << f;
    // "2" marks a complete run; a stopped or failed run leaves "1".
    EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("INDEXSTATE"), QString()), QStringLiteral("2"));
    const QStringList info = Messages(TStatusType::stInfo);
    // Only the start and end messages are info; the end message holds a run duration that varies,
    // so only its prefix is compared.
    ASSERT_EQ(info.size(), 2);
    EXPECT_EQ(info[0], QStringLiteral("Index 1 gestartet..."));
    EXPECT_TRUE(info[1].startsWith(QStringLiteral("Index 1 beendet, Objekte: 3, Dauer: "))) << info[1].toStdString();
    // The saved list matches the one in memory.
    TDBData reopened(QStringLiteral("1"), FDir.path(), &TestCipher());
    EXPECT_EQ(reopened.GetWordListEntries(), FDB->GetWordListEntries());
}

TEST_F(WordIndexBuilderTest, UnknownPrefixIsAWarningAndTheFileStays) {
    WriteWordFile(QStringLiteral("x12"), QStringLiteral("Wort"));
    WriteWordFile(QStringLiteral("m1"), QStringLiteral("Wort"));
    ASSERT_TRUE(RunBuilder());
    // Only m1 counts; x12 is skipped with a warning that names its full path and is left on disk.
    EXPECT_EQ(FProcessed, 1);
    EXPECT_TRUE(WordFileExists(QStringLiteral("x12")));
    EXPECT_EQ(Messages(TStatusType::stWarning),
              QStringList{QStringLiteral("Index-Fehler: %1x12.wl: Ungültiger Typ").arg(InstanceDir())});
}

// A word file that is no encrypted file can never be read; kept, it failed every later run (a kill during
// the wipe after indexing left the file full of zeros). It is deleted with a warning, the walk goes on and
// the run succeeds.
TEST_F(WordIndexBuilderTest, AWordFileThatIsNoEncryptedFileIsDiscardedWithAWarning) {
    // A real encrypted word file supplies the size for the zero case and the bytes for the
    // truncated header; it also adds a second, readable file to each run.
    WriteWordFile(QStringLiteral("docm9"), QStringLiteral("Wort"));
    QFile encrypted(InstanceDir() + QStringLiteral("docm9.wl"));
    ASSERT_TRUE(encrypted.open(QIODevice::ReadOnly));
    const QByteArray whole = encrypted.readAll();
    encrypted.close();
    const struct {
        const char* Case;
        QByteArray Content;
    } cases[] = {
        {"zeros, as an interrupted wipe leaves them", QByteArray(whole.size(), '\0')},
        {"foreign text", QByteArray("kein verschluesselter Inhalt")},
        {"header cut short", whole.left(40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        QFile broken(InstanceDir() + QStringLiteral("docm3.wl"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(c.Content);
        broken.close();
        // m1 and docm9 are written again on every round because the run before deleted them.
        WriteWordFile(QStringLiteral("m1"), QStringLiteral("Wort"));
        ASSERT_TRUE(RunBuilder());
        EXPECT_EQ(FProcessed, 2); // m1 and docm9
        EXPECT_FALSE(broken.exists());
        EXPECT_TRUE(Messages(TStatusType::stError).isEmpty());
        const QStringList warnings = Messages(TStatusType::stWarning);
        ASSERT_EQ(warnings.size(), 1);
        // The broken file costs one warning and no error, and the run still reaches state "2".
        EXPECT_EQ(
            warnings[0],
            QStringLiteral("Index: %1docm3.wl: unlesbare Wortdatei verworfen (Unknown format)").arg(InstanceDir()));
        EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("INDEXSTATE"), QString()), QStringLiteral("2"));
        // A second run with no files left must stay silent, which shows the broken file was
        // removed rather than skipped.
        ASSERT_TRUE(RunBuilder());
        EXPECT_TRUE(Messages(TStatusType::stWarning).isEmpty());
        WriteWordFile(QStringLiteral("docm9"), QStringLiteral("Wort"));
    }
}

TEST_F(WordIndexBuilderTest, AStoppedRunKeepsIndexStateOneAndTheRemainingFiles) {
    for (int i = 1; i <= 4; ++i)
        WriteWordFile(QStringLiteral("m%1").arg(i), QStringLiteral("Wort%1").arg(i));
    ASSERT_TRUE(RunBuilder(2));
    EXPECT_EQ(FProcessed, 2);
    // Only the count of remaining files is checked, because the test does not fix which two files
    // the walk visits first.
    int remaining = 0;
    for (int i = 1; i <= 4; ++i)
        remaining += WordFileExists(QStringLiteral("m%1").arg(i)) ? 1 : 0;
    EXPECT_EQ(remaining, 2);
    EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("INDEXSTATE"), QString()), QStringLiteral("1"));
    // The words of the indexed files were saved with the stop.
    TDBData reopened(QStringLiteral("1"), FDir.path(), &TestCipher());
    // Wort1 to Wort4 are distinct words, so two entries means exactly the two indexed files were
    // saved before the stop.
    EXPECT_EQ(reopened.GetWordListEntries().size(), 2);
    // The next run indexes the rest.
    ASSERT_TRUE(RunBuilder());
    EXPECT_EQ(FProcessed, 2);
    EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("INDEXSTATE"), QString()), QStringLiteral("2"));
}

TEST_F(WordIndexBuilderTest, AFailingWordListSaveEndsTheRunWithAnErrorAndKeepsTheFiles) {
    WriteWordFile(QStringLiteral("m1"), QStringLiteral("Wort"));
    // A folder where the word list file belongs makes saving it fail.
    ASSERT_TRUE(QDir().mkpath(InstanceDir() + QStringLiteral("Wordlist.txt/x")));
    // The failed save makes the run return false; the word file stays on disk and the state stays
    // "1", so the next run can index it again.
    EXPECT_FALSE(RunBuilder());
    EXPECT_TRUE(WordFileExists(QStringLiteral("m1")));
    EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("INDEXSTATE"), QString()), QStringLiteral("1"));
    EXPECT_EQ(Messages(TStatusType::stError).size(), 1);
    // The end message is still sent, with the count of objects reached before the failure.
    EXPECT_TRUE(Messages(TStatusType::stInfo).last().startsWith(QStringLiteral("Index 1 beendet, Objekte: 1")));
}
