/*
 * Checks the path and file helpers against temporary folders, with environment variables set for
 * each scope through TScopedEnv. It covers the data folder chosen from arguments, XDG_DATA_HOME
 * and HOME; the program folder and the folder of shipped files; and the private temporary folder
 * with its mode, link and owner checks. It also covers the mapping of stored backslash names to
 * disk paths, deletion by mask, zero-overwriting before deletion or replacement, unique file
 * names, write probes and file name cleanup. Each TScopedEnv restores its variable when its scope
 * ends, in reverse order of creation.
 */
#include "support_test_helpers.h"
#include "uFileWiper.h"
#include "uShippedFiles.h"
#include "uSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const QString& APath) {
    struct stat st {};
    // Gives the path's own permission bits, including the special bits, without following a link,
    // or 0 when lstat fails, so a missing path never equals 0700.
    return ::lstat(QFile::encodeName(APath).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Error messages show file names in double quotes.
QString Quoted(const QString& APath) { return QStringLiteral("\"%1\"").arg(APath); }

} // namespace

TEST(GetLocalDataDir, FirstArgumentSelectsWorkingFolderExactly) {
    QTemporaryDir home;
    const TScopedEnv xdg("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const QString xdgBase = home.path() + "/Ozk/Tavolind/";
    const QString cwd = QDir::currentPath() + "/";
    struct Case {
        QStringList args;
        QString expected;
    };
    // Only a second argument of exactly "localdata" or "-localdata", in lower case, selects the
    // current folder. Another case, a double dash, a later position or no arguments at all fall
    // back to the data home folder.
    const Case cases[] = {
        {{"tavolind", "localdata"}, cwd},
        {{"tavolind", "-localdata"}, cwd},
        {{"tavolind", "LocalData"}, xdgBase},
        {{"tavolind", "--localdata"}, xdgBase},
        {{"tavolind", "x", "localdata"}, xdgBase},
        {{"tavolind"}, xdgBase},
        {{}, xdgBase},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLocalDataDir(c.args), c.expected) << c.args.join(' ').toStdString();
}

TEST(GetLocalDataDir, FallsBackToHomeAndIgnoresRelativeXdg) {
    QTemporaryDir home;
    const TScopedEnv homeEnv("HOME", QFile::encodeName(home.path()));
    {
        const TScopedEnv xdg("XDG_DATA_HOME", QByteArray());
        // An unset XDG_DATA_HOME and a relative one both fall back to HOME/.local/share.
        EXPECT_EQ(GetLocalDataDir({"tavolind"}), home.path() + "/.local/share/Ozk/Tavolind/");
    }
    {
        const TScopedEnv xdg("XDG_DATA_HOME", "relative/share");
        EXPECT_EQ(GetLocalDataDir({"tavolind"}), home.path() + "/.local/share/Ozk/Tavolind/");
    }
    // The inner scopes have already restored XDG_DATA_HOME, so it is unset again here. With
    // neither variable set, the result is an empty string.
    const TScopedEnv xdg("XDG_DATA_HOME", QByteArray());
    const TScopedEnv noHome("HOME", QByteArray());
    EXPECT_EQ(GetLocalDataDir({"tavolind"}), QString());
}

TEST(GetAppDir, IsTheFolderOfTheProgram) {
    const QString dir = GetAppDir();
    ASSERT_TRUE(dir.endsWith('/'));
    EXPECT_TRUE(QFileInfo::exists(dir + "test_base_support"));
    // Files in the program folder and below are inside it. A ".." that leaves the folder, a
    // sibling folder whose name starts with the same text, and unrelated absolute paths are not; a
    // bare string prefix test would accept the sibling.
    EXPECT_TRUE(IsInAppDir(dir + "Hilfe.pdf"));
    EXPECT_TRUE(IsInAppDir(dir + "StartUp/x.png"));
    EXPECT_FALSE(IsInAppDir(dir + "../elsewhere.pdf"));
    EXPECT_FALSE(IsInAppDir(dir.chopped(1) + "-other/Hilfe.pdf"));
    EXPECT_FALSE(IsInAppDir("/etc/passwd"));
}

// Programs in bin/ find the shipped files in share/tavolind/ beside it; a folder without that layout (the
// build tree, a program folder that holds everything) keeps them itself.
TEST(GetShippedFilesDir, InstalledLayoutElseTheProgramFolder) {
    QTemporaryDir root;
    const QString bin = root.path() + "/usr/bin";
    ASSERT_TRUE(QDir().mkpath(bin));
    // With or without a trailing slash on the argument, every result here ends with one.
    EXPECT_EQ(GetShippedFilesDir(bin), bin + "/");
    EXPECT_EQ(GetShippedFilesDir(bin + "/"), bin + "/");
    ASSERT_TRUE(QDir().mkpath(root.path() + "/usr/share/tavolind"));
    EXPECT_EQ(GetShippedFilesDir(bin), root.path() + "/usr/share/tavolind/");
    EXPECT_EQ(GetShippedFilesDir(bin + "/"), root.path() + "/usr/share/tavolind/");
    // A file of that name is no folder of shipped files.
    const QString other = root.path() + "/opt/bin";
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(QDir().mkpath(root.path() + "/opt/share"));
    // A plain file in place of share/tavolind does not count, so the program folder is used.
    QFile file(root.path() + "/opt/share/tavolind");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(GetShippedFilesDir(other), other + "/");
}

class TempDirTest : public ::testing::Test {
protected:
    QTemporaryDir FRuntime;
    // Declared after FRuntime, so the variable is set once the folder exists, and it is restored
    // before the folder is removed.
    TScopedEnv FEnv{"XDG_RUNTIME_DIR", QFile::encodeName(FRuntime.path())};
    QString Folder() const { return FRuntime.path() + "/Tavolind"; }

    // Passes only when GetTempDir throws EInOutError whose message names both the reason and the
    // folder; returning normally adds a failure, and any other exception type escapes and fails
    // the test.
    void ExpectRefused(const char* AReason) {
        try {
            GetTempDir();
            ADD_FAILURE() << "GetTempDir accepted an unsafe folder";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(AReason))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(Folder())) << e.Message().toStdString();
        }
    }
};

TEST_F(TempDirTest, CreatesAPrivateFolderAndNarrowsAWideOne) {
    // The first call creates the folder with mode 0700; a later call on a folder widened to 0755
    // narrows it back instead of refusing it.
    EXPECT_EQ(GetTempDir(), Folder() + "/");
    EXPECT_EQ(ModeOf(Folder()), 0700u);
    ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0755), 0);
    EXPECT_EQ(GetTempDir(), Folder() + "/");
    EXPECT_EQ(ModeOf(Folder()), 0700u);
}

TEST_F(TempDirTest, RefusesSymbolicLinkFileAndForeignOwner) {
    QTemporaryDir elsewhere;
    // A link in place of the folder is refused even though its target is a folder; removing the
    // link leaves the target untouched.
    ASSERT_TRUE(QFile::link(elsewhere.path(), Folder()));
    ExpectRefused("symbolische Verknüpfung");
    ASSERT_TRUE(QFile::remove(Folder()));

    WriteFile(Folder(), "x");
    ExpectRefused("kein Ordner");
    ASSERT_TRUE(QFile::remove(Folder()));

    // Changing a folder's owner needs root; GTEST_SKIP ends the test here after the link and file
    // cases have been checked.
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing a folder's owner needs root";
    ASSERT_TRUE(QDir().mkdir(Folder()));
    ASSERT_EQ(::chown(QFile::encodeName(Folder()).constData(), 65534, 65534), 0);
    ExpectRefused("anderen Benutzer");
}

TEST_F(TempDirTest, WithoutRuntimeFolderUsesTmpdirWithUid) {
    const TScopedEnv noRuntime("XDG_RUNTIME_DIR", QByteArray());
    const TScopedEnv tmp("TMPDIR", QFile::encodeName(FRuntime.path()));
    // Without XDG_RUNTIME_DIR, the folder lies under TMPDIR with '-' and the effective user ID
    // appended to its name; the mode check uses the path without the trailing slash.
    const QString expected = FRuntime.path() + QStringLiteral("/Tavolind-%1/").arg(::geteuid());
    EXPECT_EQ(GetTempDir(), expected);
    EXPECT_EQ(ModeOf(expected.chopped(1)), 0700u);
}

TEST(InternalNameToDiskPath, ConvertsBackslashesAndRejectsEscapes) {
    // Stored names use backslashes; they are joined to the base with a single slash whether or not
    // the base ends with one.
    EXPECT_EQ(InternalNameToDiskPath("/data/3", "c5\\m12\\docm7"), "/data/3/c5/m12/docm7");
    EXPECT_EQ(InternalNameToDiskPath("/data/3/", "Wordlist.txt"), "/data/3/Wordlist.txt");
    // Rejected: an empty name, any ".." or "." component, a leading separator, an empty component
    // from a doubled backslash, and forward slashes that climb out of the base.
    for (const QString bad :
         {"", "..\\x", "c5\\..\\..\\x", "\\etc\\passwd", "/etc/passwd", "c5\\\\x", "c5\\.\\x", "c5/../../x"})
        EXPECT_THROW(InternalNameToDiskPath("/data/3", bad), EInOutError) << bad.toStdString();
    // An embedded NUL character is rejected too.
    EXPECT_THROW(InternalNameToDiskPath("/data/3", QString("a") + QChar(0) + "b"), EInOutError);
}

class FolderTest : public ::testing::Test {
protected:
    QTemporaryDir FDir;
    QString Path(const QString& ARelative) const { return FDir.path() + "/" + ARelative; }
    void Touch(const QString& ARelative) { WriteFile(Path(ARelative), "data"); }
    bool Exists(const QString& ARelative) const {
        // isSymLink also counts a link whose target is missing as present.
        return QFileInfo(Path(ARelative)).exists() || QFileInfo(Path(ARelative)).isSymLink();
    }
};

TEST_F(FolderTest, DeleteFilesInFolderHonoursTheMask) {
    QTemporaryDir outside;
    WriteFile(outside.path() + "/keep.txt", "keep");
    QDir(FDir.path()).mkpath("filedir");
    QDir(FDir.path()).mkpath("other");
    for (const char* f : {"file.pdf", "FILE2.txt", "x.pdf", "filedir/a.txt", "filedir/file9", "other/file3"})
        Touch(f);
    ASSERT_TRUE(QFile::link(outside.path(), Path("filelink")));

    // The mask is matched in every folder level; with false the top folder itself is kept, while
    // true (in the next test) removes it as well.
    DeleteFilesInFolder(FDir.path(), "file*", false);

    EXPECT_FALSE(Exists("file.pdf"));
    EXPECT_FALSE(Exists("FILE2.txt")); // masks match regardless of case
    EXPECT_TRUE(Exists("x.pdf"));
    EXPECT_FALSE(Exists("filedir/file9"));
    EXPECT_TRUE(Exists("filedir/a.txt")); // the mask also applies inside, so the subfolder stays
    EXPECT_TRUE(Exists("other/file3"));   // not matching: not entered
    EXPECT_FALSE(Exists("filelink"));     // the link is removed, its target untouched
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(FDir.path()));
}

TEST_F(FolderTest, DeleteFilesInFolderExtensionMaskAndWholeFolder) {
    for (const char* f : {"file", "file1.pdf", "filex.tmp", "x.pdf"})
        Touch(f);
    // "file*.*" also matches "file", which has no dot.
    DeleteFilesInFolder(FDir.path(), "file*.*", false);
    EXPECT_FALSE(Exists("file"));
    EXPECT_FALSE(Exists("file1.pdf"));
    EXPECT_FALSE(Exists("filex.tmp"));
    EXPECT_TRUE(Exists("x.pdf"));

    QDir(FDir.path()).mkpath("sub/deeper");
    Touch(".hidden");
    Touch("sub/deeper/y");
    // A hidden file and nested subfolders do not stop "*" with true from removing the whole
    // folder.
    DeleteFilesInFolder(FDir.path(), "*", true);
    EXPECT_FALSE(QFileInfo::exists(FDir.path()));
}

TEST_F(FolderTest, WipeFileOverwritesWithZerosInPlace) {
    const QByteArray content(40000, '\xAB'); // not a multiple of the chunk size
    Touch("secret.pdf");
    WriteFile(Path("secret.pdf"), content);
    WipeFile(Path("secret.pdf"));
    // The file keeps its size and holds only zeros; an empty file is accepted without error.
    EXPECT_EQ(ReadFile(Path("secret.pdf")), QByteArray(content.size(), '\0'));

    WriteFile(Path("empty"), QByteArray());
    EXPECT_NO_THROW(WipeFile(Path("empty")));
}

TEST_F(FolderTest, WipeFileErrors) {
    try {
        WipeFile(Path("missing.pdf"));
        ADD_FAILURE() << "no error for a missing file";
    } catch (const EInOutError& e) {
        // A missing file gives an error naming the quoted path.
        EXPECT_EQ(e.Message(), QStringLiteral("Datei %1 nicht gefunden.").arg(Quoted(Path("missing.pdf"))));
    }
    // A link planted in place of a working copy must not redirect the zeros.
    WriteFile(Path("target"), "precious");
    ASSERT_TRUE(QFile::link(Path("target"), Path("link")));
    // WipeFile refuses a symbolic link with EInOutError, and the link's target keeps its content.
    EXPECT_THROW(WipeFile(Path("link")), EInOutError);
    EXPECT_EQ(ReadFile(Path("target")), "precious");
}

// The name goes before the content is wiped (a crash must not leave a zeroed file under it); a second name
// (hard link) shows that the content was still overwritten.
TEST_F(FolderTest, WipeAndDeleteFile) {
    WriteFile(Path("a.pdf"), "secret");
    // The second name shares the content of a.pdf, so it shows whether that content was zeroed.
    ASSERT_EQ(::link(QFile::encodeName(Path("a.pdf")).constData(), QFile::encodeName(Path("second")).constData()), 0);
    WipeAndDeleteFile(Path("a.pdf"));
    EXPECT_FALSE(Exists("a.pdf"));
    EXPECT_EQ(ReadFile(Path("second")), QByteArray(6, '\0'));
    // A second call on the name that is already gone does not throw.
    EXPECT_NO_THROW(WipeAndDeleteFile(Path("a.pdf")));
}

// A second name (hard link) of the replaced file shows what became of the old content: zeros, while
// the target name holds the new content at once.
TEST_F(FolderTest, FileWiperReplacesInOneStepAndWipesTheOldContent) {
    // Returns true when the hard link was created.
    const auto hardLink = [this](const char* AFrom, const char* ATo) {
        return ::link(QFile::encodeName(Path(AFrom)).constData(), QFile::encodeName(Path(ATo)).constData()) == 0;
    };
    WriteFile(Path("v.pdf"), "alte Fassung");
    ASSERT_TRUE(hardLink("v.pdf", "v-old"));
    WriteFile(Path("v.pdf.new"), "neue Fassung");
    WriteFile(Path("x.pdf"), "alt");
    ASSERT_TRUE(hardLink("x.pdf", "x-old"));
    WriteFile(Path("x.pdf.new"), "neu");
    {
        TFileWiper wiper;
        // The new file takes the target name at once; the old content, still reachable through
        // v-old, is zeroed only later, so WaitIdle must come before that check.
        wiper.Replace(Path("v.pdf.new"), Path("v.pdf"));
        EXPECT_EQ(ReadFile(Path("v.pdf")), "neue Fassung");
        EXPECT_FALSE(Exists("v.pdf.new"));
        wiper.WaitIdle();
        EXPECT_EQ(ReadFile(Path("v-old")), QByteArray(12, '\0'));

        WriteFile(Path("w.pdf.new"), "erste"); // nothing to replace: a plain rename
        wiper.Replace(Path("w.pdf.new"), Path("w.pdf"));
        EXPECT_EQ(ReadFile(Path("w.pdf")), "erste");
        try {
            // A missing new file throws with the target's name in the message and leaves the
            // existing target as it was.
            wiper.Replace(Path("missing.new"), Path("w.pdf"));
            ADD_FAILURE() << "no error for a missing new file";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Datei %1 konnte nicht geschrieben werden.").arg(Quoted(Path("w.pdf"))));
        }
        EXPECT_EQ(ReadFile(Path("w.pdf")), "erste");

        wiper.Replace(Path("x.pdf.new"), Path("x.pdf")); // left queued for the destructor
    }
    // The wiper's destructor has finished the queued wipe: x-old is zeroed and x.pdf holds the new
    // content.
    EXPECT_EQ(ReadFile(Path("x.pdf")), "neu");
    EXPECT_EQ(ReadFile(Path("x-old")), QByteArray(3, '\0'));
}

TEST_F(FolderTest, GetUniqueFileNameCountsFromTwo) {
    // A free name comes back unchanged. Otherwise a number from 2 upwards goes before the last
    // extension: with a.pdf and a2.pdf taken, the result is a3.pdf. A dot in the folder name does
    // not count, and only the last extension moves ("b.tar2.gz").
    EXPECT_EQ(GetUniqueFileName(Path("a.pdf")), Path("a.pdf"));
    Touch("a.pdf");
    Touch("a2.pdf");
    EXPECT_EQ(GetUniqueFileName(Path("a.pdf")), Path("a3.pdf"));
    QDir(FDir.path()).mkpath("x.d");
    Touch("x.d/readme");
    EXPECT_EQ(GetUniqueFileName(Path("x.d/readme")), Path("x.d/readme2"));
    Touch("b.tar.gz");
    EXPECT_EQ(GetUniqueFileName(Path("b.tar.gz")), Path("b.tar2.gz"));
}

TEST_F(FolderTest, HasWriteAccessProbesWithoutLeavingFiles) {
    // Probing a folder, with or without a trailing slash, leaves no probe file behind. Probing a
    // new name in an existing folder succeeds without creating it, and a missing parent folder
    // gives false.
    EXPECT_TRUE(HasWriteAccess(FDir.path()));
    EXPECT_TRUE(HasWriteAccess(FDir.path() + "/"));
    EXPECT_FALSE(Exists("chk.tmp"));
    EXPECT_TRUE(HasWriteAccess(Path("new.pdf")));
    EXPECT_FALSE(Exists("new.pdf"));
    EXPECT_FALSE(HasWriteAccess(Path("missing/sub")));
    EXPECT_FALSE(HasWriteAccess("/proc")); // refused even for root
}

TEST(FileNames, RemoveInvalidCharsAndStripExtension) {
    EXPECT_EQ(RemoveInvalidFileNameChars("Sitzung 12.03.2021"), "Sitzung 12.03.2021");
    // Slashes, backslashes, colon, asterisk, question mark, quote, angle brackets, bar, tab and
    // newline are removed, while dots, spaces, dashes and non-ASCII letters stay.
    EXPECT_EQ(RemoveInvalidFileNameChars("a/b\\c:d*e?f\"g<h>i|j\tk\nl"), "abcdefghijkl");
    EXPECT_EQ(RemoveInvalidFileNameChars(QString::fromUtf8("Ärger – Übersicht")),
              QString::fromUtf8("Ärger – Übersicht"));
    struct Case {
        const char* path;
        const char* expected;
    };
    // Only the part after the last '/' or '\' counts, and it is cut at its last dot: a.b.pdf gives
    // a.b, and a dot in a folder name is ignored. A name that starts with a dot, and a path ending
    // in a separator, give empty text.
    const Case cases[] = {{"/x/y/a.b.pdf", "a.b"}, {"c5\\m12\\docm7.pdf", "docm7"},
                          {"/x.y/z", "z"},         {"plain", "plain"},
                          {"/x/.hidden", ""},      {"/x/y/", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(FileNameWithoutExt(c.path), c.expected) << c.path;
}

TEST(FileNames, NewGUIDTextIsUpperCaseWithoutBraces) {
    // Upper-case hex digits in groups of 8-4-4-4-12 without braces; two calls must differ.
    static const QRegularExpression form("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    const QString a = NewGUIDText();
    const QString b = NewGUIDText();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}

TEST(GetResourceAsString, DecodesUtf8AndReportsMissingAsEmpty) {
    // A name without ":/" is looked up among the resources as well. The byte order mark is
    // dropped, so the text starts with "--", and a missing resource gives an empty string.
    EXPECT_EQ(GetResourceAsString("test/resource_utf8_bom.sql"),
              QString::fromUtf8("-- Prüfung\nCREATE TABLE t (x);\n"));
    EXPECT_EQ(GetResourceAsString(":/test/resource_utf8_bom.sql").left(3), "-- ");
    EXPECT_EQ(GetResourceAsString("test/missing.sql"), QString());
}
