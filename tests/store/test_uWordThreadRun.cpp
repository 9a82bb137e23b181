// TWordThread as the core drives it: construction check, a run with its status messages to the log, and a
// stop requested before the start (the core starts a stopped thread so that it runs to its end).
#include "WordIndexTestSupport.h"
#include "uSettings.h"
#include "uTestPdf.h"
#include "uWordThread.h"

class WordThreadTest : public WordIndexTest {
protected:
    std::unique_ptr<TWordThread> MakeThread() {
        TInstance inst;
        inst.FID = QStringLiteral("1");
        auto thread = std::make_unique<TWordThread>(inst, FDB.get(), TSettings(), &TestCipher());
        thread->SetOnStatusEvent([this](const QString& AMessage, TStatusType AType, TStatusTargets ATargets) {
            FStatus.append({AMessage, AType});
            FTargets.append(ATargets);
        });
        return thread;
    }
    QList<TStatusTargets> FTargets;
};

TEST_F(WordThreadTest, RunIndexesTheWaitingFilesAndReportsToTheLog) {
    WriteWordFile(QStringLiteral("n1"), QStringLiteral("Haushalt"));
    auto thread = MakeThread();
    thread->start();
    thread->WaitFor();
    EXPECT_FALSE(thread->ErrorOnExecute());
    EXPECT_EQ(thread->ProcessedCount(), 1);
    EXPECT_FALSE(WordFileExists(QStringLiteral("n1")));
    EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("INDEXSTATE"), QString()), QStringLiteral("2"));
    ASSERT_EQ(FStatus.size(), 2);
    EXPECT_EQ(FStatus[0].Message, QStringLiteral("Index 1 gestartet..."));
    for (const TStatusTargets& t : FTargets)
        EXPECT_EQ(t, StatusTargetsLogOnly);
}

TEST_F(WordThreadTest, StoppedBeforeItsStartItLeavesEverythingAsItWas) {
    FDB->SetMetaFieldValue(QStringLiteral("INDEXSTATE"), 1);
    WriteWordFile(QStringLiteral("n1"), QStringLiteral("Haushalt"));
    auto thread = MakeThread();
    thread->StopThread(false);
    thread->start();
    thread->WaitFor();
    EXPECT_FALSE(thread->ErrorOnExecute());
    EXPECT_EQ(thread->ProcessedCount(), 0);
    EXPECT_TRUE(WordFileExists(QStringLiteral("n1")));
    EXPECT_EQ(FDB->GetMetaFieldValue(QStringLiteral("INDEXSTATE"), QString()), QStringLiteral("1"));
    EXPECT_TRUE(FStatus.isEmpty());
}

TEST_F(WordThreadTest, TheInstanceMustBeTheDatabasesInstance) {
    TInstance other;
    other.FID = QStringLiteral("2");
    try {
        TWordThread thread(other, FDB.get(), TSettings(), &TestCipher());
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("TWordThread.Create: FInst.ID <> FDataSQL.InstanceID: 2<>1")))
            << e.Message().toStdString();
    }
}

// After the word files, the run reads the text of the stored PDFs (the real extraction): progress to the
// status bar, start and end to the log, and the personal document is found by a word of its page 2.
TEST_F(WordThreadTest, AfterTheWordFilesTheRunReadsThePdfTexts) {
    TTestPage cover, page2;
    cover.Lines = {QStringLiteral("Antrag")};
    page2.Lines = {QStringLiteral("Die Fraktion beantragt einen Zebrastreifen.")};
    QByteArray pdf = MakeTestPdf({cover, page2});
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::ReadOnly);
    const QString file = GetUserDocumentFilename(QStringLiteral("3"));
    TestCipher().EncryptStreamToFile(file, buffer, InternalNameToDiskPath(InstanceDir(), file));
    FDB->SaveUserDocument(TUserDocument::Create(QStringLiteral("3"), QStringLiteral("Antrag"), QStringLiteral(".pdf"),
                                                file, DT(2026, 12, 1), DT(2026, 12, 1), TDateTime(), false, QString()));
    auto thread = MakeThread();
    thread->start();
    thread->WaitFor();
    EXPECT_FALSE(thread->ErrorOnExecute());
    QStringList log, bar;
    for (qsizetype i = 0; i < FStatus.size(); ++i)
        (FTargets[i] == StatusTargetsLogOnly ? log : bar).append(FStatus[i].Message);
    // Progress is coalesced on its way (a newer one replaces one not yet delivered): the last one counts.
    ASSERT_FALSE(bar.isEmpty());
    EXPECT_EQ(bar.last(), QStringLiteral("Volltext: 1 von 1 Dokumenten"));
    EXPECT_TRUE(log.contains(QStringLiteral("Volltext 1 gestartet..."))) << log.join(u'|').toStdString();
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("Volltext 1 beendet, Dokumente: 1, Dauer: ")));
    // Antrag (from the name and the PDF, once), die, fraktion, beantragt, einen, zebrastreifen.
    EXPECT_EQ(MappedIDs(QStringLiteral("3"), TObjectType::otUserDocument).size(), 6);
    EXPECT_NE(FDB->PerformFulltextSearch(QStringLiteral("zebrastreifen"), false), QString());
}
