// The update description: parsing, validation of the offered file name, the hand-over copy.

#include "uUpdateThread.h"

#include <gtest/gtest.h>

// Parse accepts CRLF as well as LF line ends. WithoutUrl rebuilds the text with LF ends and the
// url line removed.
TEST(UpdateDescription, ParsesLinesWithCRLFAndDropsUrl) {
    const auto d =
        TUpdateDescription::Parse("version=2.1.0.7\r\nurl=https://dl.example/x\r\nfile=Tavolind-Setup.exe\r\n");
    EXPECT_EQ(d.Version, QStringLiteral("2.1.0.7"));
    EXPECT_EQ(d.Url, QStringLiteral("https://dl.example/x"));
    EXPECT_EQ(d.File, QStringLiteral("Tavolind-Setup.exe"));
    EXPECT_EQ(d.WithoutUrl(), QByteArray("version=2.1.0.7\nfile=Tavolind-Setup.exe\n"));
}

// Every kind of rejection throws Exception with one shared message: a missing key, a non-numeric
// version, a file name with path parts or "..", the name update.txt, and empty input.
TEST(UpdateDescription, RejectsIncompleteOrUnsafeDescriptions) {
    const char* invalid[] = {
        "version=2.0.0.0\nurl=https://x\n",                // no file
        "url=https://x\nfile=a.exe\n",                     // no version
        "version=2.0.0.0\nfile=a.exe\n",                   // no url
        "version=2.x\nurl=https://x\nfile=a.exe\n",        // not numeric
        "version=2.0.0.0\nurl=https://x\nfile=../a.exe\n", // path
        "version=2.0.0.0\nurl=https://x\nfile=sub/a.exe\n",
        "version=2.0.0.0\nurl=https://x\nfile=..\n",
        "version=2.0.0.0\nurl=https://x\nfile=update.txt\n", // would overwrite the hand-over file
        "",
    };
    for (const char* text : invalid) {
        try {
            TUpdateDescription::Parse(text);
            // Reached only if Parse accepted text that should have been refused.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Ungültige Update-Datei")) << text;
        }
    }
}
