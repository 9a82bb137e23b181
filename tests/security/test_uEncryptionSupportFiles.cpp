// Encrypted files of TCipherData.

#include "CipherTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// 2^20 bytes, used both as a block size and to build file sizes around chunk limits.
constexpr int MiB = 1048576;
// Associated text passed to every file operation. A file decrypts only with the same text, as
// AnotherAssociatedTextOrKeyFails checks.
const QString Key = QStringLiteral("c5\\m12\\docm7");

// Each test gets its own QTemporaryDir, removed with the fixture, so names such as "plain", "enc"
// and "out" can be reused freely within and across tests.
class EncryptedFile : public ::testing::Test {
protected:
    QString Path(const QString& aName) const { return FDir.filePath(aName); }

    // A failed open is reported through EXPECT_TRUE, but the test goes on and the number of bytes
    // written is not checked. Returns the full path.
    QString Write(const QString& aName, const QByteArray& aContent) const {
        QFile file(Path(aName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(aContent);
        return file.fileName();
    }

    // Returns empty bytes when the file cannot be opened, so a missing file compares equal to an
    // empty one.
    static QByteArray Read(const QString& aPath) {
        QFile file(aPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Deterministic content. The i/251 term adds one every 251 bytes, so the pattern does not
    // simply repeat every 256 bytes. Worked examples: byte 1 is 31, and byte 251 is (7781+1) &
    // 0xFF = 102.
    static QByteArray Content(qsizetype aSize) {
        QByteArray content(aSize, Qt::Uninitialized);
        for (qsizetype i = 0; i < aSize; ++i)
            content[i] = char((i * 31 + i / 251) & 0xFF);
        return content;
    }

    // Encrypts aContent with AKey; returns the encrypted file's path.
    QString Encrypt(const TCipherData& aCipher, const QByteArray& aContent, const QString& aKey = Key) const {
        const QString plain = Write(QStringLiteral("plain"), aContent);
        EXPECT_TRUE(aCipher.EncryptFile(aKey, plain, Path(QStringLiteral("enc"))));
        return Path(QStringLiteral("enc"));
    }

    // Lists only file names in the top folder, without subfolders or dot entries.
    QStringList Entries() const { return QDir(FDir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    QTemporaryDir FDir;
};

TEST_F(EncryptedFile, ReferenceFileDecrypts) {
    const QString encrypted = Write(QStringLiteral("ref.ozk"), ReadReferenceFile(QStringLiteral("reference_file.ozk")));
    const QByteArray expected = ReadReferenceFile(QStringLiteral("reference_file.plain"));
    // The same reference file decrypts with block sizes 16, 48 and 1 MiB, so the block size only
    // sets how much is processed at a time.
    for (int blockSize : {16, 48, MiB}) {
        EXPECT_TRUE(ReferenceCipher(blockSize).DecryptFile(Key, encrypted, Path(QStringLiteral("out")))) << blockSize;
        EXPECT_EQ(Read(Path(QStringLiteral("out"))), expected) << blockSize;
    }
}

TEST_F(EncryptedFile, RoundTripsAcrossChunkBoundaries) {
    // Sizes around the chunk size: empty, one short chunk, exactly two chunks (the third read is
    // empty), and one byte more.
    // From 1 MiB on, files run through two threads in 256 KiB slots.
    for (qsizetype size : {0, 1, 15, 16, 17, MiB - 1, MiB, 2 * MiB, 2 * MiB + 1, 5 * MiB + 4097}) {
        const QByteArray content = Content(size);
        const QString encrypted = Encrypt(ReferenceCipher(), content);
        const QByteArray stored = Read(encrypted);
        // An encrypted file is the 80-byte header followed by ciphertext exactly as long as the
        // content, with no padding; a 17-byte file becomes 97 bytes. Bytes 76 to 79 hold a fixed
        // marker.
        ASSERT_EQ(stored.size(), 80 + size) << size;
        EXPECT_EQ(stored.mid(76, 4), QByteArray("\x00Ozk", 4));
        // The comparison needs at least 16 content bytes, so smaller sizes skip it.
        if (size >= 16) {
            EXPECT_NE(stored.mid(80, 16), content.left(16)) << size;
        }
        EXPECT_TRUE(ReferenceCipher().DecryptFile(Key, encrypted, Path(QStringLiteral("out")))) << size;
        EXPECT_EQ(Read(Path(QStringLiteral("out"))), content) << size;
        // Into memory, in place: read in chunks of the block size (48: not a multiple of the cache block).
        for (int blockSize : {48, MiB}) {
            // The buffer is filled beforehand to show that DecryptFileToBytes replaces old content
            // instead of appending to it.
            QByteArray bytes("alter Inhalt");
            EXPECT_TRUE(ReferenceCipher(blockSize).DecryptFileToBytes(Key, encrypted, bytes)) << size;
            EXPECT_TRUE(bytes == content) << size << " " << blockSize;
        }
    }
}

// A file encrypted with one block size decrypts with another, in both directions.
TEST_F(EncryptedFile, ChunkSizeIsNotPartOfTheFormat) {
    const QByteArray content = Content(1000);
    EXPECT_TRUE(
        ReferenceCipher(MiB).DecryptFile(Key, Encrypt(ReferenceCipher(16), content), Path(QStringLiteral("a"))));
    EXPECT_EQ(Read(Path(QStringLiteral("a"))), content);
    EXPECT_TRUE(
        ReferenceCipher(16).DecryptFile(Key, Encrypt(ReferenceCipher(MiB), content), Path(QStringLiteral("b"))));
    EXPECT_EQ(Read(Path(QStringLiteral("b"))), content);
}

TEST_F(EncryptedFile, ChangedBytesFailAuthenticationButTheContentIsWritten) {
    const QByteArray content = Content(100);
    const QByteArray good = Read(Encrypt(ReferenceCipher(16), content));
    struct Case {
        const char* name;
        QByteArray file;
    };
    // Returns a copy of the good file with the lowest bit of one byte toggled.
    auto flipped = [&](int aOffset) {
        QByteArray file = good;
        file[aOffset] = char(file[aOffset] ^ 0x01);
        return file;
    };
    // The case names label the header region at each offset. Offsets 80 and 179 are the first and
    // last content bytes of the 100-byte content, and truncation or one appended byte change the
    // length.
    const Case cases[] = {
        {"tag", flipped(0)},           {"wrap iv", flipped(20)},      {"data key", flipped(40)},
        {"auth key", flipped(56)},     {"counter", flipped(70)},      {"content start", flipped(80)},
        {"content end", flipped(179)}, {"truncated", good.left(179)}, {"appended", good + 'x'},
    };
    for (const Case& c : cases) {
        const QString encrypted = Write(QStringLiteral("tampered"), c.file);
        EXPECT_FALSE(ReferenceCipher(16).DecryptFile(Key, encrypted, Path(QStringLiteral("out")))) << c.name;
        // Even when authentication fails, the decrypted output is written at the ciphertext's
        // length, the file size minus 80; for the truncated file that is 99 bytes.
        EXPECT_EQ(Read(Path(QStringLiteral("out"))).size(), c.file.size() - 80) << c.name;
        QByteArray bytes;
        EXPECT_FALSE(ReferenceCipher(16).DecryptFileToBytes(Key, encrypted, bytes)) << c.name;
        EXPECT_EQ(bytes.size(), c.file.size() - 80) << c.name;
    }
    // Content bytes decrypt independently of each other (counter mode).
    const QString encrypted = Write(QStringLiteral("tampered"), flipped(90));
    EXPECT_FALSE(ReferenceCipher(16).DecryptFile(Key, encrypted, Path(QStringLiteral("out"))));
    const QByteArray out = Read(Path(QStringLiteral("out")));
    EXPECT_EQ(out.left(10), content.left(10));
    EXPECT_EQ(out.mid(11), content.mid(11));
}

// Large files run through the three-thread pipeline: the MAC must see every slot's ciphertext (before
// CTR decrypts it in place), and a change anywhere fails the tag while the other bytes decrypt.
TEST_F(EncryptedFile, ChangedBytesInALargeFileFailAuthentication) {
    const TCipherData& cipher = ReferenceCipher();
    const QByteArray content = Content(3 * MiB + 12345);
    const QByteArray good = Read(Encrypt(cipher, content));
    // The three offsets are the first content byte, a byte inside the second MiB and the very last
    // byte, so changes in different slots of the large file are each caught.
    for (qsizetype offset : {qsizetype(80), qsizetype(80 + MiB + 7), good.size() - 1}) {
        QByteArray file = good;
        file[offset] = char(file[offset] ^ 0x40);
        const QString encrypted = Write(QStringLiteral("tampered"), file);
        EXPECT_FALSE(cipher.DecryptFile(Key, encrypted, Path(QStringLiteral("out")))) << offset;
        QByteArray expected = content;
        // A flipped ciphertext bit flips the same bit of the plaintext at offset minus 80.
        expected[offset - 80] = char(expected[offset - 80] ^ 0x40);
        EXPECT_TRUE(Read(Path(QStringLiteral("out"))) == expected) << offset;
        // DecryptFileIfAuthentic, by contrast, leaves no target at all when the tag fails.
        EXPECT_FALSE(cipher.DecryptFileIfAuthentic(Key, encrypted, Path(QStringLiteral("export")))) << offset;
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("export")))) << offset;
    }
    EXPECT_TRUE(
        cipher.DecryptFileIfAuthentic(Key, Write(QStringLiteral("good"), good), Path(QStringLiteral("export"))));
    EXPECT_TRUE(Read(Path(QStringLiteral("export"))) == content);
    // Neither the failed nor the successful runs leave a ".part" file behind.
    EXPECT_EQ(Entries().filter(QStringLiteral(".part")), QStringList());
}

TEST_F(EncryptedFile, AnotherAssociatedTextOrKeyFails) {
    // The associated text includes a non-ASCII character. A one-character change, an empty text or
    // another cipher's keys all return false rather than throwing.
    const QString encrypted = Encrypt(ReferenceCipher(), Content(500), QStringLiteral("c5\\m12\\docm7ä"));
    EXPECT_TRUE(ReferenceCipher().DecryptFile(QStringLiteral("c5\\m12\\docm7ä"), encrypted, Path(QStringLiteral("o"))));
    EXPECT_FALSE(
        ReferenceCipher().DecryptFile(QStringLiteral("c5\\m12\\docm8ä"), encrypted, Path(QStringLiteral("o"))));
    EXPECT_FALSE(ReferenceCipher().DecryptFile(QString(), encrypted, Path(QStringLiteral("o"))));

    TCipherData other(MiB);
    other.NewGlobalHeader(QStringLiteral("anderes"));
    EXPECT_FALSE(other.DecryptFile(QStringLiteral("c5\\m12\\docm7ä"), encrypted, Path(QStringLiteral("o"))));
}

TEST_F(EncryptedFile, ForeignOrTruncatedHeadersAreUnknownFormat) {
    const QByteArray good = Read(Encrypt(ReferenceCipher(), Content(10)));
    QByteArray version = good;
    // Byte 76 is the first marker byte and byte 79 the last, so each change alone makes the header
    // foreign. A PDF-like file is foreign from its first byte.
    version[76] = 1;
    QByteArray magic = good;
    magic[79] = 'K';
    const QByteArray inputs[] = {QByteArray(), good.left(79), version, magic, QByteArray("%PDF-1.7\n") + Content(200)};
    // The target is written beforehand so the test can check that a rejected source never touches
    // it.
    Write(QStringLiteral("out"), "vorher");
    for (const QByteArray& input : inputs) {
        const QString encrypted = Write(QStringLiteral("foreign"), input);
        // An unknown format throws ECipherError with "Unknown format", whereas failed
        // authentication only returns false.
        try {
            ReferenceCipher().DecryptFile(Key, encrypted, Path(QStringLiteral("out")));
            ADD_FAILURE() << "no error for " << input.size() << " bytes";
        } catch (const ECipherError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Unknown format"));
        }
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_THROW(ReferenceCipher().DecryptFileToStream(Key, encrypted, buffer), ECipherError);
        QByteArray bytes;
        EXPECT_THROW(ReferenceCipher().DecryptFileToBytes(Key, encrypted, bytes), ECipherError);
        // The existing target is untouched and no temporary file is left behind.
        EXPECT_EQ(Read(Path(QStringLiteral("out"))), QByteArray("vorher"));
        // "enc" and "plain" come from the Encrypt call above, and "foreign" and "out" from this
        // test. No temporary file is expected beyond these.
        EXPECT_EQ(Entries(), QStringList({QStringLiteral("enc"), QStringLiteral("foreign"), QStringLiteral("out"),
                                          QStringLiteral("plain")}));
    }
}

TEST_F(EncryptedFile, MissingSourcesGiveFalse) {
    const QString missing = Path(QStringLiteral("fehlt"));
    const TCipherData& cipher = ReferenceCipher();
    // A missing source gives false instead of an exception, for every variant.
    EXPECT_FALSE(cipher.EncryptFile(Key, missing, Path(QStringLiteral("enc"))));
    EXPECT_FALSE(cipher.DecryptFile(Key, missing, Path(QStringLiteral("out"))));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(cipher.DecryptFileToStream(Key, missing, buffer));
    QByteArray bytes("alter Inhalt");
    EXPECT_FALSE(cipher.DecryptFileToBytes(Key, missing, bytes));
    // DecryptFileToBytes clears the buffer even though it fails.
    EXPECT_TRUE(bytes.isEmpty());
    // Nothing was written beforehand, so an empty folder shows that no target or temporary file
    // was created.
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_F(EncryptedFile, TargetFoldersAreCreatedAndTargetsReplaced) {
    const QByteArray content = Content(300);
    const QString plain = Write(QStringLiteral("plain"), content);
    const QString target = Path(QStringLiteral("c5/m12/ai/docm7"));
    // Missing folders on the target path are created. A second run replaces the target and leaves
    // only "docm7" beside it.
    ASSERT_TRUE(ReferenceCipher().EncryptFile(Key, plain, target));
    ASSERT_TRUE(ReferenceCipher().EncryptFile(Key, plain, target)); // replaces
    EXPECT_EQ(QDir(Path(QStringLiteral("c5/m12/ai"))).entryList(QDir::Files), QStringList({QStringLiteral("docm7")}));
    ASSERT_TRUE(ReferenceCipher().DecryptFile(Key, target, Path(QStringLiteral("tmp/x/file.pdf"))));
    EXPECT_EQ(Read(Path(QStringLiteral("tmp/x/file.pdf"))), content);
}

TEST_F(EncryptedFile, UnwritableTargetRaisesInOutError) {
    const QString plain = Write(QStringLiteral("plain"), Content(10));
    // A folder below a plain file cannot be created.
    EXPECT_THROW(ReferenceCipher().EncryptFile(Key, plain, Path(QStringLiteral("plain/sub/enc"))), EInOutError);
    const QString encrypted = Encrypt(ReferenceCipher(), Content(10));
    EXPECT_THROW(ReferenceCipher().DecryptFile(Key, encrypted, Path(QStringLiteral("plain/out"))), EInOutError);
}

TEST_F(EncryptedFile, StreamsAreReadFromTheStartAndWrittenAtTheirPosition) {
    const QByteArray content = Content(5000);
    QBuffer source;
    source.setData(content);
    source.open(QIODevice::ReadOnly);
    // Although the source is positioned at 1234, the full content is encrypted, so the stream is
    // read from its start.
    source.seek(1234);
    ReferenceCipher(16).EncryptStreamToFile(Key, source, Path(QStringLiteral("enc")));

    QByteArray decrypted("Anfang:");
    QBuffer target(&decrypted);
    // Opened in Append mode, the target keeps its prefix, and the decrypted content follows it.
    target.open(QIODevice::WriteOnly | QIODevice::Append);
    EXPECT_TRUE(ReferenceCipher().DecryptFileToStream(Key, Path(QStringLiteral("enc")), target));
    EXPECT_EQ(decrypted, QByteArray("Anfang:") + content);
}

TEST_F(EncryptedFile, OneCipherServesManyThreads) {
    const TCipherData& cipher = ReferenceCipher(64);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                const QByteArray content = Content(1000 + t * 100 + i);
                QBuffer source;
                source.setData(content);
                source.open(QIODevice::ReadOnly);
                const QString name = Path(QStringLiteral("t%1_%2").arg(t).arg(i));
                const QString key = QStringLiteral("key%1").arg(t);
                cipher.EncryptStreamToFile(key, source, name);
                QBuffer out;
                out.open(QIODevice::WriteOnly);
                if (!cipher.DecryptFileToStream(key, name, out) || out.data() != content)
                    ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace

// The one-pass writer: content written in pieces of any size gives the same file as EncryptFile, and
// nothing reaches the target before Commit.
TEST_F(EncryptedFile, WriterEncryptsInOnePassAndCommitsByRename) {
    const TCipherData& cipher = ReferenceCipher();
    const QByteArray content = Content(3 * MiB + 5);
    const QString target = Path(QStringLiteral("sub/target"));
    {
        const auto writer = cipher.NewFileWriter(Key, target);
        // Piece sizes follow 1, 10, 37, 118, ... (times 3 plus 7), so pieces grow and cross chunk
        // borders. The final piece is cut to what remains, and write must report that shorter
        // count.
        for (qsizetype done = 0, piece = 1; done < content.size(); done += piece, piece = piece * 3 + 7)
            ASSERT_EQ(writer->write(content.mid(done, piece)), qMin(piece, content.size() - done));
        EXPECT_EQ(writer->ContentSize(), content.size());
        // Before Commit the target does not exist; content goes to a ".part" file named after the
        // target.
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_TRUE(writer->PartFileName().startsWith(target + QStringLiteral(".")));
        EXPECT_TRUE(writer->PartFileName().endsWith(QStringLiteral(".part")));
        writer->Commit();
    }
    EXPECT_TRUE(cipher.DecryptFile(Key, target, Path(QStringLiteral("out"))));
    EXPECT_EQ(Read(Path(QStringLiteral("out"))), content);
    // After Commit only the target remains, so the ".part" file was renamed rather than copied.
    EXPECT_EQ(QDir(Path(QStringLiteral("sub"))).entryList(QDir::Files), QStringList{QStringLiteral("target")});

    // A writer given up before Commit leaves the old file as it was and no ".part" file.
    const QByteArray before = Read(target);
    {
        const auto writer = cipher.NewFileWriter(Key, target);
        writer->write(Content(1000));
        // Finish(false) abandons the writer and removes its ".part" file without touching the
        // existing target.
        writer->Finish(false);
    }
    EXPECT_EQ(Read(target), before);
    EXPECT_EQ(QDir(Path(QStringLiteral("sub"))).entryList(QDir::Files), QStringList{QStringLiteral("target")});
}

// A full disk while the ".part" file grows: the write fails with the system's reason, nothing is left
// beside the old file, which stays intact. (The file size limit of the process stands in for the disk.)
TEST_F(EncryptedFile, FullDiskDuringAWriteKeepsTheOldFile) {
    // The disk fills (RLIMIT_FSIZE stands in for it) while a writer takes pieces, while a large file is
    // encrypted and while one is decrypted (both of these on two threads): a clear error, the old target
    // as it was, no ".part" file.
    const TCipherData& cipher = ReferenceCipher();
    // More than 3 MiB, well above the 512 KiB file size limit set below.
    const QByteArray large = Content(3 * MiB + 5);
    const QString source = Write(QStringLiteral("large"), large);
    const QString encrypted = Path(QStringLiteral("large.enc"));
    ASSERT_TRUE(cipher.EncryptFile(Key, source, encrypted));
    struct Case {
        const char* name;
        QString target;
        std::function<void(const QString&)> write; // raises EInOutError or leaves a failed write behind
    };
    const Case cases[] = {
        {"writer", Path(QStringLiteral("w.enc")),
         [&](const QString& aTarget) {
             const auto writer = cipher.NewFileWriter(Key, aTarget);
             // 32 pieces of 64 KiB make 2 MiB, beyond the limit. The loop stops at the first short
             // write, and Commit is then expected to raise.
             const QByteArray piece = Content(qsizetype(64) * 1024);
             for (int i = 0; i < 32; ++i)
                 if (writer->write(piece) != piece.size())
                     break;
             writer->Commit();
         }},
        {"encrypt file", Path(QStringLiteral("e.enc")),
         [&](const QString& aTarget) { cipher.EncryptFile(Key, source, aTarget); }},
        {"decrypt file", Path(QStringLiteral("d.plain")),
         [&](const QString& aTarget) { cipher.DecryptFileIfAuthentic(Key, encrypted, aTarget); }},
    };
    for (const Case& c : cases) {
        const QByteArray before = Content(1000);
        // Each target first holds known content, which must still be there after the failed write.
        Write(QFileInfo(c.target).fileName(), before);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // With SIGXFSZ ignored, exceeding the limit makes the write fail with an error instead of
        // ending the process.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // The limit of 512 KiB applies to files this process writes, which includes the ".part"
        // files and decrypted targets.
        limited.rlim_cur = rlim_t(512) * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        QString error;
        try {
            c.write(c.target);
        } catch (const EInOutError& e) {
            error = e.Message();
        }
        // The limit and signal handler are restored before any expectation, so the checks and
        // later cases run without the limit.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        // The error message must name the target in native separators.
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(c.target))) << c.name << ": " << error.toStdString();
        EXPECT_EQ(Read(c.target), before) << c.name;
        EXPECT_EQ(Entries().filter(QStringLiteral(".part")), QStringList()) << c.name;
    }
}

// Export: the target appears only when the file authenticates; otherwise nothing is left.
TEST_F(EncryptedFile, DecryptIfAuthenticWritesOnlyAuthenticContent) {
    const TCipherData& cipher = ReferenceCipher();
    const QByteArray content = Content(2 * MiB + 3);
    const QString encrypted = Encrypt(cipher, content);
    EXPECT_TRUE(cipher.DecryptFileIfAuthentic(Key, encrypted, Path(QStringLiteral("export/out.pdf"))));
    EXPECT_EQ(Read(Path(QStringLiteral("export/out.pdf"))), content);
    // A wrong associated text returns false and creates no file in the export folder.
    EXPECT_FALSE(cipher.DecryptFileIfAuthentic(QStringLiteral("c5\\m12\\docm8"), encrypted,
                                               Path(QStringLiteral("export/other.pdf"))));
    EXPECT_EQ(QDir(Path(QStringLiteral("export"))).entryList(QDir::Files), QStringList{QStringLiteral("out.pdf")});
    // A missing source returns false as well.
    EXPECT_FALSE(cipher.DecryptFileIfAuthentic(Key, Path(QStringLiteral("missing")), Path(QStringLiteral("export/x"))));
}

// A ".part" file whose writer was killed stays behind; the next complete run deletes it. A writer that
// still runs (this process, another one on the same folder) keeps its file, and so does a name that no
// writer of ours makes.
TEST_F(EncryptedFile, StalePartFilesOfEndedProcessesAreRemoved) {
    // The child exits at once and is reaped, so its process id names a process that has ended.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // Builds a ".part" name: target, '.', process id in base 36, '-', counter in base 36, ".part".
    // For example, process 12345 and counter 35 give "docm7.9ix-z.part".
    const auto name = [](const QString& aTarget, qint64 aProcess, int aCounter) {
        return aTarget + u'.' + QString::number(aProcess, 36) + u'-' + QString::number(aCounter, 36) + ".part";
    };
    ASSERT_TRUE(QDir(FDir.path()).mkpath(QStringLiteral("c1/m2")));
    // One stale file sits in the top folder and one in a subfolder, so the search must reach
    // subfolders.
    const QStringList stale{Path(name(QStringLiteral("docm7"), child, 0)),
                            Path(name(QStringLiteral("c1/m2/docai9.wl"), child, 35))};
    // Files of this process and of its parent, which are both running, must stay. So must names
    // that do not match the pattern and the plain target.
    const QStringList kept{name(QStringLiteral("docm7"), ::getpid(), 1),
                           name(QStringLiteral("docm8"), ::getppid(), 2),
                           QStringLiteral("Logo.png.part"),
                           QStringLiteral("docm7.abc.part"),
                           QStringLiteral("docm7-1.part"),
                           QStringLiteral("docm7")};
    for (const QString& file : stale)
        ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    for (const QString& file : kept)
        Write(file, "x");

    // The paths of removed files are sorted before comparing, so the test does not depend on the
    // order in which they are found.
    QStringList removed = RemoveStalePartFiles(FDir.path());
    removed.sort();
    QStringList expected = stale;
    expected.sort();
    EXPECT_EQ(removed, expected);
    for (const QString& file : stale)
        EXPECT_FALSE(QFileInfo::exists(file));
    for (const QString& file : kept)
        EXPECT_TRUE(QFileInfo::exists(Path(file))) << Text(file);
}
