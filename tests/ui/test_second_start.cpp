// A second start of the real program on the same base folder asks the first to raise its window and
// ends at once; a start on another base folder is a program of its own.

#include "uProgramEntry.h"
#include "ui_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestSecondStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void SecondProcessRaisesTheFirstAndEnds();
};

void TestSecondStart::SecondProcessRaisesTheFirstAndEnds() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = dir.filePath(QStringLiteral("base"));
    QVERIFY(QDir().mkpath(base));
    // The first program's guard, in this process.
    TSingleInstance first(base);
    QVERIFY(!first.IsAnotherInstanceRunning());
    int raised = 0;
    QVERIFY(first.Listen([&] { ++raised; }));

    // The second: the real program, "localdata" in the same folder.
    QProcess second;
    second.setWorkingDirectory(base);
    second.setProgram(QStringLiteral(TAVOLIND_BINARY_DIR "/app/tavolind"));
    second.setArguments({QStringLiteral("localdata")});
    QElapsedTimer clock;
    clock.start();
    second.start();
    QVERIFY(UiTest::ProcessUntil([&] { return second.state() == QProcess::NotRunning; }, 30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(raised, 1);
    // It never created anything in the folder of the running program.
    QVERIFY(!QFileInfo::exists(base + QStringLiteral("/data/meta.s3db")));
    qInfo("second start ended after %lld ms", clock.elapsed());
}

QTEST_GUILESS_MAIN(TestSecondStart)
#include "test_second_start.moc"
