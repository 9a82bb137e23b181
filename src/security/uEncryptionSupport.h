#pragma once
// TCipherData: the app password's encryption header, encrypted texts (database columns) and encrypted
// files. One instance (the core's) is shared by all threads without a lock: every operation keeps its
// working state local and only reads the key fields. Only NewGlobalHeader and DecryptGlobalHeader write
// the keys; callers make sure no other thread uses the cipher meanwhile. The text keys are prepared once
// per key change (cipher and MAC set up, read-only afterwards) and swapped under a short lock, so a text
// operation running during a key change still finishes with one consistent, live key set.

#include "uErrors.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

class TPartFile;
class TEncryptedFileWriter;

// A malformed header, file or text. Its message is one of the system's fixed texts:
// "Error Message", "Unknown format", "Unsupported version", "Decryption failed".
class ECipherError : public Exception {
public:
    using Exception::Exception;
};

class TCipherData {
public:
    static constexpr int GlobalHeaderSize = 80;
    // Iteration exponent of the headers this program writes: 2^20 PBKDF2-HMAC-SHA-256 iterations. Stored
    // headers carry their own exponent (byte 4), so older ones still open; the login rewrites them.
    static constexpr int DefaultIterationExponent = 20;

    // aStreamBlockSize: chunk size of the file operations (1048576 in this system).
    // Errors: ECipherError "Error Message" unless it is a positive multiple of 16.
    explicit TCipherData(int aStreamBlockSize);
    // Overwrites all key material before release.
    ~TCipherData();
    TCipherData(const TCipherData&) = delete;
    TCipherData& operator=(const TCipherData&) = delete;

    int StreamBlockSize() const { return fStreamBlockSize; }
    // True once NewGlobalHeader or a successful DecryptGlobalHeader has set the keys.
    bool HasKeys() const { return fHasKeys; }

    // A new 80-byte header with a new random KEK under aPassword; sets KEK, CEK and CAK.
    // Slow (password derivation). Writes the keys: no concurrent use. Errors: ECipherError on RNG failure.
    QByteArray NewGlobalHeader(const QString& aPassword);
    // True and keys set when aPassword opens aGlobalHeader; false when the tag does not match (keys kept).
    // Slow. Writes the keys: no concurrent use. Errors: ECipherError "Error Message" (shorter than 80
    // bytes), "Unknown format" (magic), "Unsupported version" (version byte or iteration exponent).
    bool DecryptGlobalHeader(const QString& aPassword, const QByteArray& aGlobalHeader);
    // A new header wrapping the current KEK under aNewPassword (new salt); keys unchanged.
    // Slow. Errors: EAssertionFailed without keys.
    QByteArray ChangePassword(const QString& aNewPassword) const;
    // True when aGlobalHeader is a header of this format written with fewer iterations than the headers
    // written now: the caller that has just opened it rewrites it with ChangePassword (same password).
    static bool HeaderNeedsStrengthening(const QByteArray& aGlobalHeader);
    // Exponent of the headers written from now on, process-wide. For test programs only, which make
    // thousands of headers and would spend minutes in the derivation: the product never calls it, and a
    // value outside 1..DefaultIterationExponent is refused (EAssertionFailed).
    static void SetWrittenIterationExponentForTests(int aExponent);

    // Encrypted text (Base64) of aValue. Thread-safe. Errors: EAssertionFailed without keys.
    QString EncryptString(const QString& aValue) const;
    // Plain text of an encrypted text; characters outside the Base64 alphabet are ignored.
    // Thread-safe. Errors: ECipherError "Decryption failed" (tag, length or padding); EAssertionFailed
    // without keys.
    QString DecryptString(const QString& aValue) const;
    // The same for the encrypted text's bytes as stored (ASCII, or UTF-8 whose other bytes are ignored), so
    // a stored value need not become a QString first.
    QString DecryptStringBytes(QByteArrayView aValue) const;

    // Uppercase hexadecimal, two digits per byte, no separators.
    static QString TBytesToHex(const QByteArray& aBytes);
    // Case-insensitive; other characters are skipped; a trailing single digit becomes a byte of its value.
    static QByteArray HexToTBytes(const QString& aString);
    // Strength of a password from 0 (worthless) to 1 (very good). Thread-safe, no keys needed.
    static double PassphraseQuality(const QString& Password);

    // The file operations need the keys (EAssertionFailed otherwise) and are thread-safe. AKey is the
    // associated text that binds the file to its record. Encrypted files are written under a temporary
    // name in the target folder and renamed at the end; target folders are created as needed.
    // I/O failures raise EInOutError; a foreign or truncated encrypted file raises ECipherError
    // "Unknown format".

    // Encrypted files that hold user data (EncryptFile, EncryptStreamToFile) reach the disk before the call
    // returns; plain copies (DecryptFile*) are not synced, they can always be made again.

    // False if AFullnameFrom does not exist; otherwise encrypts it into AFullnameEncryptedTo, true.
    bool EncryptFile(const QString& AKey, const QString& AFullnameFrom, const QString& AFullnameEncryptedTo) const;
    // False if the source does not exist; otherwise writes the content to AFullnameTo (also when the tag
    // does not match) and returns whether the tag matched.
    bool DecryptFile(const QString& AKey, const QString& AFullnameEncryptedFrom, const QString& AFullnameTo) const;
    // As DecryptFile, but AFullnameTo is written only when the tag matches; otherwise nothing is left and
    // the result is false. Also false if the source does not exist.
    bool DecryptFileIfAuthentic(const QString& AKey, const QString& AFullnameEncryptedFrom,
                                const QString& AFullnameTo) const;
    // As DecryptFile, but writes the content into AStream (open for writing, not owned) at its position.
    bool DecryptFileToStream(const QString& AKey, const QString& AFullnameEncryptedFrom, QIODevice& AStream) const;
    // As DecryptFile, but the content replaces AContent (empty for a missing file). The array is sized
    // once and decrypted in place: no second copy of the plain text is left in freed memory, which the
    // caller wipes when it is done, as it does on a false result.
    bool DecryptFileToBytes(const QString& AKey, const QString& AFullnameEncryptedFrom, QByteArray& AContent) const;
    // Encrypts the whole of AStream (open for reading, not owned; read from position 0 unless sequential)
    // into AFullnameEncryptedTo.
    void EncryptStreamToFile(const QString& AKey, QIODevice& AStream, const QString& AFullnameEncryptedTo) const;
    // A new encrypted file for AFullnameEncryptedTo, written in one pass as its content arrives (see
    // TEncryptedFileWriter). Errors: EInOutError when the folder or the ".part" file cannot be created.
    std::unique_ptr<TEncryptedFileWriter> NewFileWriter(const QString& AKey, const QString& AFullnameEncryptedTo) const;

private:
    friend class TEncryptedFileWriter;
    struct TContentKeys;

    void RequireKeys() const;
    std::shared_ptr<const TContentKeys> ContentKeys() const;
    void SetKEK(const std::array<std::uint8_t, 32>& aKEK);
    static QByteArray MakeGlobalHeader(const QString& aPassword, const std::uint8_t* aKEK);
    void WipeKeys();

    int fStreamBlockSize;
    std::array<std::uint8_t, 32> fKEK{};
    // CEK and CAK, held only inside their prepared cipher and MAC. A mutex, not std::atomic<shared_ptr>:
    // libstdc++ 12 unlocks that one with a relaxed store after reading the pointer, so a later store is not
    // ordered after the read (a data race by the language's rules, reported by ThreadSanitizer).
    mutable std::mutex fContentKeysLock;
    std::shared_ptr<const TContentKeys> fContentKeys;
    bool fHasKeys = false;
};

// Deletes the ".part" files below aFolder whose writing process no longer runs (left by a crash or a kill
// during a write) and returns their names. For folders of encrypted files: the files are deleted, not wiped. Files of
// this process and of running processes stay; so do ".part" names that no writer of ours makes.
QStringList RemoveStalePartFiles(const QString& aFolder);

// An encrypted file written in one pass: every write is encrypted and authenticated in cache-sized
// blocks straight into a ".part" file beside the target (no plain copy on disk); Finish writes the tag,
// Commit renames the file over the target. Until then the target is untouched, and a writer freed
// without Commit deletes its ".part" file. Write failures (a full disk) make write() fail with
// errorString(); Finish and Commit raise EInOutError.
// Thread: one thread at a time; the cipher must outlive the writer and keep its keys.
class TEncryptedFileWriter : public QIODevice {
public:
    ~TEncryptedFileWriter() override;

    bool isSequential() const override { return true; }
    // Content bytes written so far.
    qint64 ContentSize() const { return FContentSize; }
    QString PartFileName() const;
    QString TargetFileName() const { return FTarget; }
    // Writes the tag and closes the file; with ASyncToDisk the file reaches the disk first (user data).
    void Finish(bool ASyncToDisk);
    // Finishes (without syncing) if not done yet, then renames the ".part" file over the target; after a
    // synced Finish the folder entry is synced too.
    void Commit();

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* AData, qint64 ALength) override;

private:
    friend class TCipherData;
    struct TState;
    TEncryptedFileWriter(const TCipherData& ACipher, const QString& AKey, const QString& ATarget);

    std::unique_ptr<TState> FState;
    std::unique_ptr<TPartFile> FPart;
    QString FTarget;
    qint64 FContentSize = 0;
    bool FFinished = false;
    bool FFailed = false; // a write failed: the file is incomplete
    bool FSynced = false;
    bool FCommitted = false;
};
