// Program entry: the update installation from "update.txt" with the installer's detached CMS signature
// (a test PKI made with the openssl command), and one running program per base folder.

#include "uInstallerSignature.h"
#include "uProgramEntry.h"
#include "uProcessUntil.h"
#include "uSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <unistd.h>

namespace {

// One QCoreApplication for the whole binary. argc and argv are static so they outlive it, as Qt
// requires.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test_core_programentry";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The ASSERT leaves only this helper on failure. QFile closes on destruction, so the data is on
// disk when the function returns.
void WriteFile(const QString& AName, const QByteArray& AData) {
    QFile f(AName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

// A missing or unreadable file reads as an empty array.
QByteArray ReadFile(const QString& AName) {
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A certificate authority and signers made with the openssl command in a folder.
class TTestPki {
public:
    // Self-signed P-256 authority, valid for two days, with CA basic constraints and the
    // keyCertSign usage. -nodes leaves the keys unencrypted, so the later openssl runs need no
    // passphrase.
    explicit TTestPki(const QString& ADir) : FDir(ADir) {
        Run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
             Path("ca.key"), "-out", Path("ca.pem"), "-subj", "/CN=Tavolind Test CA", "-days", "2", "-addext",
             "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"});
    }
    // A signer certificate named ACommonName (codeSigning unless AUsage says otherwise).
    void AddSigner(const QString& AName, const QString& ACommonName,
                   const QString& AUsage = QStringLiteral("codeSigning")) {
        // Every signer gets digitalSignature plus the extended key usage from AUsage; the "mail"
        // signer uses emailProtection so that its signatures lack code signing.
        WriteFile(Path(AName + ".ext"),
                  QStringLiteral("keyUsage=critical,digitalSignature\nextendedKeyUsage=%1\n").arg(AUsage).toUtf8());
        // Key and request first, then the authority issues the certificate; -CAcreateserial
        // creates the serial file on first use.
        Run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", Path(AName + ".key"),
             "-out", Path(AName + ".csr"), "-subj", "/CN=" + ACommonName});
        Run({"x509", "-req", "-in", Path(AName + ".csr"), "-CA", Path("ca.pem"), "-CAkey", Path("ca.key"),
             "-CAcreateserial", "-out", Path(AName + ".pem"), "-days", "2", "-extfile", Path(AName + ".ext")});
    }
    // Detached signature of AFile into ASig (DER unless APem), by the named signers.
    void Sign(const QString& AFile, const QString& ASig, const QStringList& ASigners, bool APem = false) {
        // -binary signs the bytes exactly as they are. Without -nodetach the signature is
        // detached, so the verifier needs the installer file as well.
        QStringList args{"cms", "-sign", "-binary", "-in", AFile, "-out", ASig, "-outform", APem ? "PEM" : "DER"};
        // Each signer adds its own signer entry to the one CMS structure; the "two signers" case
        // relies on this.
        for (const QString& s : ASigners)
            args << "-signer" << Path(s + ".pem") << "-inkey" << Path(s + ".key");
        Run(args);
    }
    QByteArray CaPem() const { return ReadFile(Path("ca.pem")); }

private:
    QString Path(const QString& AName) const { return FDir + "/" + AName; }
    // Any non-zero openssl exit fails the current test and prints openssl's error output; the
    // ASSERT returns only from Run.
    static void Run(const QStringList& AArgs) {
        QProcess p;
        p.start(QStringLiteral("openssl"), AArgs);
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    QString FDir;
};

// Common name the verifier is told to require. The "good" signers carry it; "other" does not.
const QString Maker = QStringLiteral("Tavolind");

class ProgramEntryTest : public ::testing::Test {
protected:
    // Both authorities are built once for all tests of the suite. Foreign issues a signer with the
    // same name as the good one, so only the trust anchor tells them apart.
    static void SetUpTestSuite() {
        App();
        Pki = new TTestPki(PkiDir.path());
        Pki->AddSigner("good", Maker);
        Pki->AddSigner("other", "Jemand Anderes");
        Pki->AddSigner("mail", Maker, "emailProtection");
        Foreign = new TTestPki(ForeignDir.path());
        Foreign->AddSigner("good", Maker);
    }
    // The static temporary folders are removed at program exit.
    static void TearDownTestSuite() {
        delete Pki;
        delete Foreign;
    }
    // Each test gets its own owner-only runtime folder through XDG_RUNTIME_DIR, so instance
    // sockets stay inside the test folder.
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        qputenv("XDG_RUNTIME_DIR", FDir.filePath("run").toUtf8());
        QDir().mkpath(FDir.filePath("run"));
        QFile::setPermissions(FDir.filePath("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir().mkpath(Base());
        QDir().mkpath(AppDir());
    }
    // Paths end in a slash because callers append file names directly.
    QString Base() const { return FDir.filePath("base") + "/"; }
    QString AppDir() const { return FDir.filePath("app") + "/"; }
    QString Installer() const { return Base() + "TavolindSetup.bin"; }

    // Writes the list and, optionally, a tiny shell-script installer with a valid DER signature by
    // the "good" signer.
    void WriteUpdate(const QByteArray& AList, bool AInstaller = true, bool ASigned = true) {
        WriteFile(Base() + "update.txt", AList);
        if (AInstaller)
            WriteFile(Installer(), "#!/bin/sh\nexit 0\n");
        if (AInstaller && ASigned)
            Pki->Sign(Installer(), Installer() + ".sig", {"good"});
    }

    // Builds options whose callbacks only record: every question receives the fixed AAnswer, and
    // warnings and log lines go into lists.
    TInstallUpdateOptions Options(bool AAnswer) {
        TInstallUpdateOptions o;
        o.BaseDir = Base();
        o.AppDir = AppDir();
        o.AppVersion = "1.0.0.1";
        o.TrustAnchorPem = Pki->CaPem();
        o.MakerName = Maker;
        o.AskYesNo = [this, AAnswer](const QString& AQuestion) {
            Questions.append(AQuestion);
            return AAnswer;
        };
        o.Warn = [this](const QString& AMessage) { Warnings.append(AMessage); };
        o.LogWarning = [this](const QString& AMessage) { LogLines.append(AMessage); };
        // Records the command line and the started file's content at the moment of the start. It
        // reports error 13 and returns StartSucceeds, which lets the failure test check how the
        // error text is built.
        o.Start = [this](const QString& AProgram, const QStringList& AArgs, const QString& AWorkDir, int& AError) {
            Started.append(AProgram + " " + AArgs.join(' ') + " in " + AWorkDir);
            StartedContent = ReadFile(AProgram);
            AError = 13;
            return StartSucceeds;
        };
        return o;
    }
    bool Exists(const QString& AName) const { return QFileInfo::exists(Base() + AName); }

    static inline QTemporaryDir PkiDir, ForeignDir;
    static inline TTestPki* Pki = nullptr;
    static inline TTestPki* Foreign = nullptr;
    QTemporaryDir FDir;
    // Recordings of the callbacks; gtest creates a fresh fixture for each test, so they start
    // empty.
    QStringList Questions, Warnings, LogLines, Started;
    QByteArray StartedContent;
    bool StartSucceeds = true;
};

// ---- update.txt cases: what is asked, what stays ----

struct TListCase {
    const char* Name;
    QByteArray List;
    // Whether an installer and a placeholder signature file are written.
    bool Installer;
    bool ExpectQuestion;
    bool ListStays;
    bool InstallerStays;
};

TEST_F(ProgramEntryTest, UpdateListCases) {
    const TListCase cases[] = {
        {"no list", {}, true, false, false, true},
        {"same version removes both", "version=1.0.0.1\nfile=TavolindSetup.bin\n", true, false, false, false},
        {"older version removes both", "version=0.9\nfile=TavolindSetup.bin\n", true, false, false, false},
        {"newer without installer drops the list", "version=1.0.0.2\nfile=TavolindSetup.bin\n", false, false, false,
         false},
        {"newer asks, declined keeps both", "version=1.0.0.2\r\nfile=TavolindSetup.bin\r\n", true, true, true, true},
        {"lines without = are ignored", "hallo\nversion=2.0\nfile=TavolindSetup.bin", true, true, true, true},
        {"non-numeric version", "version=2.0beta\nfile=TavolindSetup.bin\n", true, false, false, true},
        {"path instead of a name", "version=2.0\nfile=../TavolindSetup.bin\n", true, false, false, true},
        {"backslash path", "version=2.0\nfile=x\\TavolindSetup.bin\n", true, false, false, true},
        {"no file", "version=2.0\n", true, false, false, true},
        {"megabytes", QByteArray(qsizetype{2} * 1024 * 1024, 'v'), true, false, false, true},
    };
    for (const TListCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Files are reset in every iteration, because all cases share one fixture.
        QFile::remove(Base() + "update.txt");
        QFile::remove(Installer());
        QFile::remove(Installer() + ".sig");
        Questions.clear();
        if (!c.List.isEmpty())
            WriteFile(Base() + "update.txt", c.List);
        if (c.Installer) {
            WriteFile(Installer(), "installer");
            WriteFile(Installer() + ".sig", "sig");
        }
        EXPECT_EQ(InstallUpdate(Options(false)), TInstallUpdateResult::iuContinue);
        EXPECT_EQ(!Questions.isEmpty(), c.ExpectQuestion);
        EXPECT_EQ(Exists("update.txt"), c.ListStays);
        EXPECT_EQ(Exists("TavolindSetup.bin"), c.InstallerStays);
        EXPECT_TRUE(Started.isEmpty());
    }
}

// The question must contain the new and the installed version, and a declined update leaves
// update.txt, so the next call asks again.
TEST_F(ProgramEntryTest, QuestionNamesBothVersions) {
    WriteUpdate("version=1.2.0.0\nfile=TavolindSetup.bin\n");
    InstallUpdate(Options(false));
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions.first(), "Es ist die neue Version 1.2.0.0 für die App verfügbar. Aktuell installiert ist die "
                                 "Version 1.0.0.1. Möchten Sie die Software jetzt aktualisieren?");
    // Declined: asked again at the next start.
    InstallUpdate(Options(false));
    EXPECT_EQ(Questions.size(), 2);
}

// An accepted update copies the installer into GetTempDir, starts the copy with "/update" in the
// base folder, and returns iuEndProgram. The copy must equal the original and be executable.
TEST_F(ProgramEntryTest, SignedInstallerRunsFromThePrivateCopy) {
    WriteUpdate("version=1.2\nfile=TavolindSetup.bin\n");
    EXPECT_EQ(InstallUpdate(Options(true)), TInstallUpdateResult::iuEndProgram);
    ASSERT_EQ(Started.size(), 1);
    const QString copy = GetTempDir() + "TavolindSetup.bin";
    EXPECT_EQ(Started.first(), copy + " /update in " + Base());
    EXPECT_EQ(StartedContent, ReadFile(Installer()));
    EXPECT_TRUE(QFileInfo(copy).isExecutable());
    EXPECT_TRUE(LogLines.isEmpty());
}

// A start that fails must throw with the error code and the copy's path, and it must leave the
// list and the installer for the next start.
TEST_F(ProgramEntryTest, FailedStartRaisesAndKeepsTheFiles) {
    WriteUpdate("version=1.2\nfile=TavolindSetup.bin\n");
    StartSucceeds = false;
    try {
        InstallUpdate(Options(true));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString("ErrorCode: 13, File: %1TavolindSetup.bin").arg(GetTempDir()));
    }
    EXPECT_TRUE(Exists("update.txt"));
    EXPECT_TRUE(Exists("TavolindSetup.bin"));
}

// ---- every bad signature: nothing runs, the hand-over goes, the log says why ----

TEST_F(ProgramEntryTest, BadSignaturesAreRefused) {
    const struct {
        const char* Name;
        std::function<void()> Spoil;
        const char* Reason; // part of the logged detail
    } cases[] = {
        {"missing", [&] { QFile::remove(Installer() + ".sig"); }, "Signatur fehlt"},
        {"garbage", [&] { WriteFile(Installer() + ".sig", QByteArray(300, '\x30')); }, "nicht lesbar"},
        {"empty", [&] { WriteFile(Installer() + ".sig", {}); }, "nicht lesbar"},
        {"unknown authority", [&] { Foreign->Sign(Installer(), Installer() + ".sig", {"good"}); }, "ungültig"},
        {"wrong name", [&] { Pki->Sign(Installer(), Installer() + ".sig", {"other"}); }, "ist nicht \"Tavolind\""},
        {"not for code signing", [&] { Pki->Sign(Installer(), Installer() + ".sig", {"mail"}); }, "Codesignatur"},
        {"two signers",
         [&] {
             Pki->Sign(Installer(), Installer() + ".sig", {"good", "other"});
         },
         "genau ein"},
        {"changed after signing", [&] { WriteFile(Installer(), "#!/bin/sh\nrm -rf ~\n"); }, "ungültig"},
        {"signature of something else",
         [&] {
             WriteFile(Base() + "other.bin", "other");
             Pki->Sign(Base() + "other.bin", Installer() + ".sig", {"good"});
         },
         "ungültig"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Started.clear();
        LogLines.clear();
        WriteUpdate("version=1.2\nfile=TavolindSetup.bin\n");
        c.Spoil();
        EXPECT_EQ(InstallUpdate(Options(true)), TInstallUpdateResult::iuContinue);
        EXPECT_TRUE(Started.isEmpty());
        EXPECT_FALSE(Exists("update.txt"));
        EXPECT_FALSE(Exists("TavolindSetup.bin"));
        EXPECT_FALSE(Exists("TavolindSetup.bin.sig"));
        EXPECT_FALSE(QFileInfo::exists(GetTempDir() + "TavolindSetup.bin"));
        ASSERT_EQ(LogLines.size(), 1);
        EXPECT_TRUE(LogLines.first().startsWith(InstallerSignatureInvalidText)) << LogLines.first().toStdString();
        EXPECT_TRUE(LogLines.first().contains(QString::fromUtf8(c.Reason))) << LogLines.first().toStdString();
    }
}

// PEM signatures are accepted as well as DER. With an empty trust anchor, even a valid signature
// raises ESignatureError.
TEST_F(ProgramEntryTest, SignatureMayBePem) {
    WriteFile(Installer(), "content");
    Pki->Sign(Installer(), Installer() + ".sig", {"good"}, true);
    EXPECT_NO_THROW(VerifyInstallerSignature(Installer(), Installer() + ".sig", Pki->CaPem(), Maker));
    EXPECT_THROW(VerifyInstallerSignature(Installer(), Installer() + ".sig", QByteArray(), Maker), ESignatureError);
}

// The write check must probe the program folder, not the base folder. A false result gives exactly
// one warning, no question, and drops update.txt.
TEST_F(ProgramEntryTest, ReadOnlyProgramFolderWarnsOnceAndDropsTheHandOver) {
    WriteUpdate("version=1.2\nfile=TavolindSetup.bin\n");
    TInstallUpdateOptions o = Options(true);
    QString probed;
    o.HasWriteAccess = [&](const QString& AFolder) {
        probed = AFolder;
        return false;
    };
    EXPECT_EQ(InstallUpdate(o), TInstallUpdateResult::iuContinue);
    EXPECT_EQ(probed, AppDir());
    EXPECT_EQ(Warnings, QStringList{UpdateNoWriteAccessText});
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_FALSE(Exists("update.txt"));
}

// ---- one program per base folder ----

TEST_F(ProgramEntryTest, SecondStartRaisesTheFirst) {
    TSingleInstance first(Base());
    ASSERT_FALSE(first.IsAnotherInstanceRunning());
    std::atomic<int> raised{0};
    ASSERT_TRUE(first.Listen([&] { ++raised; }));
    EXPECT_FALSE(QFileInfo(first.SocketName()).absolutePath().isEmpty());

    TSingleInstance second(Base());
    EXPECT_TRUE(second.IsAnotherInstanceRunning());
    std::atomic<bool> answered{false}, done{false};
    std::thread client([&] {
        answered = second.ActivateRunningInstance();
        done = true;
    });
    EXPECT_TRUE(ProcessUntil([&] { return done.load(); }));
    client.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(raised, 1);

    // Another base folder is another program.
    TSingleInstance elsewhere(FDir.filePath("other"));
    EXPECT_FALSE(elsewhere.IsAnotherInstanceRunning());
    EXPECT_NE(elsewhere.SocketName(), first.SocketName());
}

// The socket's folder: in the runtime folder while the path fits a socket address, else a short private
// folder of its own; never inside the private temporary folder, whose files the login deletes.
TEST_F(ProgramEntryTest, SocketFolderIsShortAndPrivate) {
    const QString root = FDir.filePath("short");
    QDir().mkpath(root);
    const QString fallback = root + QStringLiteral("/Tavolind-instance-%1/").arg(::geteuid());
    const QString shortRun = FDir.filePath("run");
    const QString longRun = FDir.filePath(QString(200, u'r'));
    QDir().mkpath(longRun);
    const int name = 25; // "instance-" + 16 hex digits
    struct TCase {
        QString Runtime;
        QString Expected;
    };
    const TCase cases[] = {
        {shortRun, shortRun + "/Tavolind-instance/"},
        {longRun, fallback},
        {QString(), fallback},
        {QStringLiteral("relativ/run"), fallback},
    };
    for (const TCase& c : cases) {
        const QString folder = InstanceSocketFolder(c.Runtime, root, name);
        EXPECT_EQ(folder, c.Expected) << c.Runtime.left(60).toStdString();
        EXPECT_LE(QFile::encodeName(folder).size() + name, MaxInstanceSocketPath);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_EQ((QFileInfo(folder).permissions() & others).toInt(), 0) << folder.toStdString();
    }
    // A short folder that is a link, or not ours, is refused.
    const QString linkRoot = FDir.filePath("linked");
    QDir().mkpath(linkRoot);
    ASSERT_TRUE(
        QFile::link(FDir.filePath("short"), linkRoot + QStringLiteral("/Tavolind-instance-%1").arg(::geteuid())));
    EXPECT_THROW(InstanceSocketFolder(QString(), linkRoot, name), EInOutError);
    if (::geteuid() == 0) {
        const QString foreignRoot = FDir.filePath("foreign");
        const QString foreign = foreignRoot + QStringLiteral("/Tavolind-instance-0");
        QDir().mkpath(foreign);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        EXPECT_THROW(InstanceSocketFolder(QString(), foreignRoot, name), EInOutError);
    }
}

// With a 200-character runtime folder, the socket must still fit the address limit. It must
// survive the emptying of GetTempDir and still accept the second instance.
TEST_F(ProgramEntryTest, SecondStartReachesTheFirstFromADeepRuntimeFolder) {
    const QString deepRun = FDir.filePath(QString(200, u'd'));
    QDir().mkpath(deepRun);
    QFile::setPermissions(deepRun, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", deepRun.toUtf8());
    TSingleInstance first(Base());
    ASSERT_FALSE(first.IsAnotherInstanceRunning());
    std::atomic<int> raised{0};
    ASSERT_TRUE(first.Listen([&] { ++raised; }));
    EXPECT_LE(QFile::encodeName(first.SocketName()).size(), MaxInstanceSocketPath);
    // The login empties the private temporary folder; the socket is elsewhere and stays.
    DeleteFilesInFolder(GetTempDir(), QStringLiteral("*"), false);
    EXPECT_TRUE(QFileInfo::exists(first.SocketName()));

    TSingleInstance second(Base());
    EXPECT_TRUE(second.IsAnotherInstanceRunning());
    std::atomic<bool> answered{false}, done{false};
    std::thread client([&] {
        answered = second.ActivateRunningInstance();
        done = true;
    });
    EXPECT_TRUE(ProcessUntil([&] { return done.load(); }));
    client.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(raised, 1);
}

// processId() is 0 once the process has finished, in which case a large pid is written instead.
// The lock file holds that pid, a name and this host, and the new guard must not treat it as a
// running program.
TEST_F(ProgramEntryTest, StaleLockIsTakenOver) {
    // A lock left by a process that no longer exists.
    QProcess dead;
    dead.start("true");
    ASSERT_TRUE(dead.waitForFinished());
    const qint64 deadPid = dead.processId() ? dead.processId() : 999999;
    WriteFile(Base() + "tavolind.lock", QByteArray::number(deadPid > 0 ? deadPid : 999999) + "\ntavolind\n" +
                                            QSysInfo::machineHostName().toUtf8() + "\n");
    TSingleInstance guard(Base());
    EXPECT_FALSE(guard.IsAnotherInstanceRunning());
    // Without a running first program there is nobody to raise.
    TSingleInstance lonely(FDir.filePath("lonely"));
    EXPECT_FALSE(lonely.ActivateRunningInstance(500));
}

} // namespace
