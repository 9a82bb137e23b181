/*
 * Checks the general helpers: version comparison, line-break replacement, regular-expression
 * matching, system information read from a cpuinfo-style file, and starting external programs. The
 * ExecuteTest fixture owns a temporary directory and makes it the whole PATH, so the tested code
 * can find only the shell scripts that FakeProgram writes there. Each script first writes its
 * arguments, one per line, into the shared args file and then runs its own body. The tests then
 * compare that file and the reported exit code with what the caller passed in.
 */
#include "support_test_helpers.h"
#include "uSupport.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <cerrno>

TEST(CompareVersions, PartByPartWithMissingPartsAsZero) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"1.2", "1.2.0", 0},       {"1.10", "1.9", 1},          {"2", "10", -1},
        {"1.0.0.1", "1.0.0.1", 0}, {"1.0.0.2", "1.0.0.10", -1}, {"3", "2.99", 1},
        {"1.2.0.0", "1.2", 0},     {"9", "10.0", -1},           {"abc", "abc", 0}, // equal texts are not parsed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareVersions(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
    // A part that is not a number, an empty part between dots, or an empty text must raise
    // EConvertError instead of giving a comparison.
    for (const char* bad : {"1.x", "1..2", "", "1.2-beta"})
        EXPECT_THROW(CompareVersions(bad, "1.0"), EConvertError) << bad;
}

TEST(Texts, ReplaceLineBreaksAndRegEx) {
    // Only "\r\n" and a lone "\n" are replaced; the lone "\r" before d is kept, as the expected
    // text shows.
    EXPECT_EQ(ReplaceLineBreaks("a\r\nb\nc\rd", " "), "a b c\rd");
    EXPECT_EQ(ReplaceLineBreaks("Zeile 1\r\n\r\nZeile 2", "<br>"), "Zeile 1<br><br>Zeile 2");
    // The third argument makes the match case-insensitive, so "welt" finds "Welt" only when it is
    // true.
    EXPECT_TRUE(RegExMatches("Hallo Welt", "welt", true));
    EXPECT_FALSE(RegExMatches("Hallo Welt", "welt", false));
    EXPECT_TRUE(RegExMatches("https://ris.example/api", "^https?://[^/]+", false));
    // An invalid pattern is reported as EConvertError, not as a failed match.
    EXPECT_THROW(RegExMatches("x", "(", false), EConvertError);
}

TEST(SystemInfo, VersionArchitectureAndProcessor) {
    // The application version must consist of exactly four dot-separated numbers.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(GetAppVersion()).hasMatch())
        << GetAppVersion().toStdString();
    if (QSysInfo::currentCpuArchitecture() == "x86_64") {
        EXPECT_EQ(GetPlatformArchitectureText(), "Intel x64 (64 Bit)");
    }

    QTemporaryDir dir;
    const QString cpuinfo = dir.path() + "/cpuinfo";
    // The file has two processor blocks, and only the first "model name" value is returned.
    WriteFile(cpuinfo, "processor\t: 0\nvendor_id\t: GenuineX\nmodel name\t: Example CPU @ 2.00GHz\n\n"
                       "processor\t: 1\nmodel name\t: Second\n");
    EXPECT_EQ(GetProcessorName(cpuinfo), "Example CPU @ 2.00GHz");
    // A file without any "model name" line and a file that does not exist both give an empty name.
    WriteFile(cpuinfo, "processor\t: 0\nBogoMIPS\t: 50.00\n");
    EXPECT_EQ(GetProcessorName(cpuinfo), "");
    EXPECT_EQ(GetProcessorName(dir.path() + "/missing"), "");
}

// Fake helper programs on a private PATH record how they were called.
class ExecuteTest : public ::testing::Test {
protected:
    QTemporaryDir FBin;
    // FPath is declared after FBin, so the directory already exists when its path is put into
    // PATH, because members are initialised in declaration order.
    TScopedEnv FPath{"PATH", QFile::encodeName(FBin.path())};
    QString FArgsFile = FBin.path() + "/args";

    // The script is written with the args file path inside single quotes. The arguments are
    // recorded before ABody runs, so ABody can set the exit code or keep the process alive without
    // losing the record.
    void FakeProgram(const QString& AName, const QString& ABody) {
        const QString path = FBin.path() + "/" + AName;
        WriteFile(path,
                  ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + FArgsFile + "'\n" + ABody + "\n")
                      .toUtf8());
        // Owner read, write and execute permissions are set so that the system can run the script
        // directly.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

TEST_F(ExecuteTest, PrintPassesPrinterAndFileAsArguments) {
    FakeProgram("lp", "exit 3");
    int exitCode = -1;
    // A relative name that starts with "-" and contains shell characters arrives as one argument,
    // prefixed with "./" after "--". It therefore cannot be read as an option. The printer is
    // passed after -d, the verb is matched regardless of case, and the script's exit code 3 is
    // handed back.
    EXPECT_TRUE(ExecuteFileAndWait("-doc; rm x.txt", "PRINT", "Drucker 1", exitCode, 5000));
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(ReadFile(FArgsFile), "-d\nDrucker 1\n--\n./-doc; rm x.txt\n");

    // With an empty printer no -d pair is passed, and an absolute path gets no "./" prefix.
    EXPECT_TRUE(ExecuteFileAndWait("/tmp/a.txt", "print", "", exitCode, 5000));
    EXPECT_EQ(ReadFile(FArgsFile), "--\n/tmp/a.txt\n");
}

TEST_F(ExecuteTest, OpenWithoutWaitStartsDetached) {
    FakeProgram("xdg-open", "exit 0");
    int exitCode = -1;
    // A wait time of 0 starts the program without waiting, and exitCode is set to
    // ExecuteStillActive. The loop then polls the args file for up to 5 s, because the script runs
    // on its own schedule.
    EXPECT_TRUE(ExecuteFileAndWait("/tmp/b.pdf", "open", "", exitCode, 0));
    EXPECT_EQ(exitCode, ExecuteStillActive);
    QElapsedTimer timer;
    timer.start();
    while (ReadFile(FArgsFile).isEmpty() && timer.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_EQ(ReadFile(FArgsFile), "/tmp/b.pdf\n");
}

TEST_F(ExecuteTest, StartFailuresAndTimeout) {
    int exitCode = 0;
    // On a failed start, exitCode carries an errno value: ENOENT when the program is not on the
    // PATH, EINVAL for a verb that is not known.
    EXPECT_FALSE(ExecuteFileAndWait("/tmp/a.txt", "print", "", exitCode, 1000)); // no lp on the PATH
    EXPECT_EQ(exitCode, ENOENT);
    EXPECT_FALSE(ExecuteFileAndWait("/tmp/a.txt", "edit", "", exitCode, 1000));
    EXPECT_EQ(exitCode, EINVAL);

    // The script sleeps for 10 s, so the 200 ms wait runs out. The call must throw
    // EExecuteFileWAIT_TIMEOUT with a message that names the file and the verb.
    FakeProgram("lp", "exec /bin/sleep 10");
    try {
        ExecuteFileAndWait("/tmp/a.txt", "print", "", exitCode, 200);
        ADD_FAILURE() << "no timeout";
    } catch (const EExecuteFileWAIT_TIMEOUT& e) {
        EXPECT_EQ(e.Message(), "ExecuteFileAndWaitShellExecuteEx: Wait Timeout \"/tmp/a.txt\" print");
    }
}
