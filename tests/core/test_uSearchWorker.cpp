// The background search: counts, then each group's first slice, then the rest; a new search or a cancel
// keeps every later step of the old one from its callbacks; Stop waits for the worker.
#include "DatabaseTestSupport.h"
#include "uCodepage1252.h"
#include "uProcessUntil.h"
#include "uSearchWorker.h"

#include <QBuffer>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test_core_searchworker";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Short turns of the event loop: the worker's slices arrive as a stream of queued events.
constexpr int TimeoutMs = 20000;
constexpr int StepMs = 5;

// What reached the callbacks, in order: "counted M/A" (meetings/agenda items), "slice <group> <from>+<n>",
// "finished", "failed <message>".
struct TRecorder {
    QStringList Steps;
    qsizetype AgendaItemLines = 0;
    QStringList Names; // of every row delivered
    bool Ended() const {
        return !Steps.isEmpty() && (Steps.last() == QLatin1String("finished") || Steps.last().startsWith("failed"));
    }
    TSearchCallbacks Callbacks() {
        TSearchCallbacks c;
        c.Counted = [this](const TFulltextSearchResult& r) {
            Steps.append(QStringLiteral("counted %1/%2")
                             .arg(r.Count(TObjectType::otMeeting))
                             .arg(r.Count(TObjectType::otAgendaItem)));
        };
        c.Slice = [this](const TSearchSlice& s) {
            Steps.append(QStringLiteral("slice %1 %2+%3").arg(int(s.Group)).arg(s.From).arg(s.Count()));
            for (const TMeeting& m : s.Meetings)
                Names.append(m.FName);
            for (const TAgendaItem& a : s.AgendaItems)
                Names.append(a.FName);
            for (const TAgendaItemDocument& d : s.AgendaItemDocuments)
                Names.append(d.FName + QStringLiteral(" @ ") + s.DocumentAgendaItems.value(d.FAgendaitemid).FName);
            AgendaItemLines += s.AgendaItems.size();
        };
        c.Finished = [this] { Steps.append(QStringLiteral("finished")); };
        c.Failed = [this](const QString& AMessage) { Steps.append(QStringLiteral("failed ") + AMessage); };
        return c;
    }
};

class SearchWorkerTest : public DatabaseTest {
protected:
    void SetUp() override {
        App();
        DatabaseTest::SetUp();
        FDB->ExecuteSQL(QStringLiteral("begin"));
        for (int i = 0; i < ItemCount; ++i) {
            TAgendaItem a;
            a.FID = QStringLiteral("a%1").arg(i, 4, 10, QLatin1Char('0'));
            a.FName = QStringLiteral("Radweg %1").arg(a.FID);
            a.FMeetingID = QStringLiteral("m1");
            a.FNumbering = QString::number(i);
            FDB->SaveAgendaItem(a);
            Index(a.FID, TObjectType::otAgendaItem, QStringLiteral("Radweg"));
        }
        TMeeting m;
        m.FID = QStringLiteral("m1");
        m.FName = QStringLiteral("Ratssitzung");
        FDB->SaveMeeting(m);
        Index(m.FID, TObjectType::otMeeting, QStringLiteral("Rat"));
        TAgendaItemDocument d;
        d.FID = QStringLiteral("d1");
        d.FName = QStringLiteral("Anlage Rat");
        d.FAgendaitemid = QStringLiteral("a0001");
        FDB->SaveAgendaItemDocument(d);
        Index(d.FID, TObjectType::otAgendaItemDocument, QStringLiteral("Rat"));
        FDB->ExecuteSQL(QStringLiteral("commit"));
    }
    void Index(const QString& AID, TObjectType AType, const QString& AText) {
        QByteArray plain = EncodeWindows1252(AText);
        QBuffer buffer(&plain);
        buffer.open(QIODevice::ReadOnly);
        FDB->AddWordsToWordList(buffer, AID, AType);
    }
    static TSearchRequest Request(const QString& AText) {
        TSearchRequest r;
        r.Text = AText;
        r.Groups = {TObjectType::otAgendaItemDocument, TObjectType::otMeeting, TObjectType::otAgendaItem};
        r.FirstSlice = 10;
        r.Slice = 100;
        return r;
    }
    static constexpr int ItemCount = 250;
};

TEST_F(SearchWorkerTest, CountsThenFirstSlicesThenTheRest) {
    TSearchWorker worker;
    TRecorder rec;
    worker.Start(*FDB, Request(QStringLiteral("radweg")), rec.Callbacks());
    EXPECT_TRUE(worker.Running());
    ASSERT_TRUE(ProcessUntil([&] { return rec.Ended(); }, TimeoutMs, StepMs));
    const int items = int(TObjectType::otAgendaItem);
    EXPECT_EQ(rec.Steps,
              (QStringList{"counted 0/250", QStringLiteral("slice %1 0+10").arg(items),
                           QStringLiteral("slice %1 10+100").arg(items), QStringLiteral("slice %1 110+100").arg(items),
                           QStringLiteral("slice %1 210+40").arg(items), "finished"}));
    EXPECT_FALSE(worker.Running());
    // Every row once, in the group's order.
    ASSERT_EQ(rec.Names.size(), ItemCount);
    EXPECT_EQ(rec.Names.first(), QStringLiteral("Radweg a0000"));
    EXPECT_EQ(rec.Names.last(), QStringLiteral("Radweg a0249"));

    // A document's slice carries the agenda item its line names.
    TRecorder rat;
    worker.Start(*FDB, Request(QStringLiteral("rat")), rat.Callbacks());
    ASSERT_TRUE(ProcessUntil([&] { return rat.Ended(); }, TimeoutMs, StepMs));
    EXPECT_EQ(rat.Names, (QStringList{"Anlage Rat @ Radweg a0001", "Ratssitzung"}));
}

TEST_F(SearchWorkerTest, ANewSearchOrACancelEndsTheRunningOne) {
    TSearchWorker worker;
    // Started again from its own count: nothing after the count of the first run reaches its callbacks.
    TRecorder first, second;
    TSearchCallbacks callbacks = first.Callbacks();
    callbacks.Counted = [&](const TFulltextSearchResult&) {
        first.Steps.append(QStringLiteral("counted"));
        worker.Start(*FDB, Request(QStringLiteral("rat")), second.Callbacks());
    };
    worker.Start(*FDB, Request(QStringLiteral("radweg")), callbacks);
    ASSERT_TRUE(ProcessUntil([&] { return second.Ended(); }, TimeoutMs, StepMs));
    EXPECT_EQ(first.Steps, QStringList{"counted"});
    EXPECT_EQ(second.Steps.first(), QStringLiteral("counted 1/0"));
    EXPECT_EQ(second.Steps.last(), QStringLiteral("finished"));

    // Cancelled after its first slice: no further step, and the worker takes the next search.
    TRecorder cancelled;
    callbacks = cancelled.Callbacks();
    callbacks.Slice = [&](const TSearchSlice& s) {
        cancelled.Steps.append(QStringLiteral("slice %1").arg(s.From));
        worker.Cancel();
    };
    worker.Start(*FDB, Request(QStringLiteral("radweg")), callbacks);
    ASSERT_TRUE(ProcessUntil([&] { return !worker.Running(); }, TimeoutMs, StepMs));
    TRecorder after;
    worker.Start(*FDB, Request(QStringLiteral("radweg")), after.Callbacks());
    ASSERT_TRUE(ProcessUntil([&] { return after.Ended(); }, TimeoutMs, StepMs));
    EXPECT_EQ(cancelled.Steps, (QStringList{"counted 0/250", "slice 0"}));
    EXPECT_EQ(after.AgendaItemLines, ItemCount);

    // Two starts without the event loop between them: only the second one is heard of.
    TRecorder replaced, latest;
    worker.Start(*FDB, Request(QStringLiteral("radweg")), replaced.Callbacks());
    worker.Start(*FDB, Request(QStringLiteral("rat")), latest.Callbacks());
    ASSERT_TRUE(ProcessUntil([&] { return latest.Ended(); }, TimeoutMs, StepMs));
    QCoreApplication::processEvents();
    EXPECT_TRUE(replaced.Steps.isEmpty());
    EXPECT_EQ(latest.Steps.first(), QStringLiteral("counted 1/0"));
}

TEST_F(SearchWorkerTest, ErrorsReachFailedAndStopWaits) {
    TSearchWorker worker;
    TRecorder rec;
    // More terms than a search allows.
    QStringList terms;
    for (int i = 0; i <= TDBData::MaxSearchTerms; ++i)
        terms.append(QStringLiteral("w%1").arg(i));
    worker.Start(*FDB, Request(terms.join(u' ')), rec.Callbacks());
    ASSERT_TRUE(ProcessUntil([&] { return rec.Ended(); }, TimeoutMs, StepMs));
    EXPECT_TRUE(rec.Steps.last().startsWith(QStringLiteral("failed Die Suche enthält zu viele Begriffe")))
        << rec.Steps.last().toStdString();
    EXPECT_FALSE(worker.Running());

    // Stop returns once the worker is done with the database, and the steps it left are dropped.
    TRecorder stopped;
    worker.Start(*FDB, Request(QStringLiteral("radweg")), stopped.Callbacks());
    worker.Stop();
    FDB.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(stopped.Steps.isEmpty());
    EXPECT_FALSE(worker.Running());
}

} // namespace
