// Encrypted files: an 80-byte file header (tag, wrapped per-file keys, counter block, version, magic)
// followed by the AES-128-CTR ciphertext. Content is read in chunks of fStreamBlockSize bytes and run
// through CTR and HMAC in cache-sized blocks, in place where the direction allows, so every byte is
// touched once while it is in cache. Targets are written under a unique name beside them and renamed
// into place at the end.

#include "uEncryptionSupport.h"

#include "uCryptSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

using namespace CryptSupport;

// A new file with a unique name beside its target ("<target>.<process>-<n>.part", its folder created
// when missing), open for writing; removed when freed unless renamed into place. I/O failures raise
// EInOutError.
class TPartFile : public QFile {
public:
    explicit TPartFile(const QString& aTarget);
    ~TPartFile() override;
    const QString& Name() const { return FName; }
    // Closes the file and renames it over aTarget (atomically replacing it); with aSyncFolder the folder
    // entry is made durable.
    void RenameInto(const QString& aTarget, bool aSyncFolder);

    // For a file that is synced at the end: every WritebackStep bytes the disk is asked to start on what
    // is written, so the final sync waits only for the last piece. (Not for files that are not synced: on
    // a busy disk the request throttles the writer, and replacing a file whose pages are still being
    // written waits for them.)
    void StartWritebackEarly() { FWritebackEarly = true; }

protected:
    qint64 writeData(const char* aData, qint64 aLength) override;

private:
    QString FName;
    qint64 FUnstarted = 0; // bytes written since the last write-back start
    bool FWritebackEarly = false;
    bool FRenamed = false;
};

namespace {

constexpr std::size_t FileHeaderSize = 80;
constexpr std::size_t TagSize = 16;
constexpr std::size_t WrapIvOffset = 16;
constexpr std::size_t KeysOffset = 32; // data key 32-47, authentication key 48-63
constexpr std::size_t CounterOffset = 64;
constexpr std::size_t VersionOffset = 76;
constexpr char Magic[3] = {'O', 'z', 'k'};
// CTR and HMAC run over blocks of this size one after the other, so the second pass finds the block
// still in the first-level caches; the writer collects this much ciphertext per write call.
constexpr std::size_t CacheBlock = std::size_t(64) * 1024;
constexpr std::size_t WriteBlock = std::size_t(256) * 1024;
constexpr qint64 WritebackStep = qint64(8) * 1024 * 1024;

[[noreturn]] void RaiseIo(const QString& aText, const QIODevice& aDevice, const QString& aName) {
    throw EInOutError(aText.arg(aName, aDevice.errorString()));
}

QString NameOf(const QIODevice& aDevice) {
    if (auto* part = dynamic_cast<const TPartFile*>(&aDevice))
        return QDir::toNativeSeparators(part->Name());
    if (auto* file = qobject_cast<const QFileDevice*>(&aDevice))
        return QDir::toNativeSeparators(file->fileName());
    return QStringLiteral("Datenstrom");
}

// Reads until aSize bytes or the end of the data; returns the bytes read.
qint64 ReadChunk(QIODevice& aIn, std::uint8_t* aBuffer, qint64 aSize) {
    qint64 total = 0;
    while (total < aSize) {
        const qint64 n = aIn.read(reinterpret_cast<char*>(aBuffer) + total, aSize - total);
        if (n < 0)
            RaiseIo(QStringLiteral("\"%1\" konnte nicht gelesen werden: %2"), aIn, NameOf(aIn));
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

void WriteAll(QIODevice& aOut, const std::uint8_t* aData, qint64 aSize) {
    if (aOut.write(reinterpret_cast<const char*>(aData), aSize) != aSize)
        RaiseIo(QStringLiteral("\"%1\" konnte nicht geschrieben werden: %2"), aOut, NameOf(aOut));
}

void OpenSource(QFile& aFile) {
    if (!aFile.open(QIODevice::ReadOnly))
        RaiseIo(QStringLiteral("Die Datei \"%1\" konnte nicht geöffnet werden: %2"), aFile,
                QDir::toNativeSeparators(aFile.fileName()));
}

bool IsExistingFile(const QString& aFullname) { return QFileInfo::exists(aFullname); }

void SyncToDisk(QFile& aFile, const QString& aName) {
    if (!aFile.flush() || ::fsync(aFile.handle()) != 0)
        throw EInOutError(QStringLiteral("Die Datei \"%1\" konnte nicht auf den Datenträger geschrieben werden.")
                              .arg(QDir::toNativeSeparators(aName)));
}

// Part file names differ by process and by a counter; a name left by an earlier process is skipped.
std::atomic<std::uint32_t> PartCounter{0};

} // namespace

TPartFile::TPartFile(const QString& aTarget) {
    // One exclusive create, the folder only when it is missing: a download creates two files per object,
    // so this is on the hot path (a temporary-file class costs a link and several lookups more).
    static const QString process = QString::number(::getpid(), 36) + u'-';
    const QString prefix = aTarget + u'.' + process;
    for (bool folderMade = false;;) {
        FName =
            prefix + QString::number(PartCounter.fetch_add(1, std::memory_order_relaxed), 36) + QStringLiteral(".part");
        const int fd = ::open(QFile::encodeName(FName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (!open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                ::unlink(QFile::encodeName(FName).constData());
                RaiseIo(QStringLiteral("Die Datei \"%1\" konnte nicht angelegt werden: %2"), *this,
                        QDir::toNativeSeparators(aTarget));
            }
            return;
        }
        if (errno == EEXIST)
            continue;
        if (errno == ENOENT && !folderMade) {
            const QString folder = QFileInfo(aTarget).absolutePath();
            if (!QDir().mkpath(folder))
                throw EInOutError(QStringLiteral("Der Ordner \"%1\" konnte nicht angelegt werden.")
                                      .arg(QDir::toNativeSeparators(folder)));
            folderMade = true;
            continue;
        }
        throw EInOutError(QStringLiteral("Die Datei \"%1\" konnte nicht angelegt werden: %2")
                              .arg(QDir::toNativeSeparators(aTarget), QString::fromLocal8Bit(std::strerror(errno))));
    }
}

TPartFile::~TPartFile() {
    if (!FRenamed) {
        close();
        ::unlink(QFile::encodeName(FName).constData());
    }
}

// The writing process of a ".part" name, or 0 when the name is not one of ours.
static qint64 PartFileProcess(const QString& aFileName) {
    static const QString suffix = QStringLiteral(".part");
    if (!aFileName.endsWith(suffix))
        return 0;
    const QString stem = aFileName.chopped(suffix.size());
    const qsizetype dot = stem.lastIndexOf(u'.');
    if (dot <= 0)
        return 0;
    const QString unique = stem.mid(dot + 1);
    const qsizetype dash = unique.indexOf(u'-');
    bool ok = false;
    const qint64 process = unique.left(dash).toLongLong(&ok, 36);
    if (dash <= 0 || !ok || process <= 0)
        return 0;
    [[maybe_unused]] const qulonglong counter = unique.mid(dash + 1).toULongLong(&ok, 36);
    return ok ? process : 0;
}

QStringList RemoveStalePartFiles(const QString& aFolder) {
    QStringList removed;
    QDirIterator it(aFolder, {QStringLiteral("*.part")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        const qint64 process = PartFileProcess(it.fileName());
        // A running writer (this process or another one on the same folder) still owns its file; a process
        // that reuses the number of a dead one only delays the removal to a later run.
        if (process == 0 || process == ::getpid() || ::kill(pid_t(process), 0) == 0 || errno != ESRCH)
            continue;
        if (::unlink(QFile::encodeName(name).constData()) == 0)
            removed.append(name);
    }
    return removed;
}

qint64 TPartFile::writeData(const char* aData, qint64 aLength) {
    const qint64 n = QFile::writeData(aData, aLength);
    if (FWritebackEarly && n > 0 && (FUnstarted += n) >= WritebackStep) {
        ::sync_file_range(handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
        FUnstarted = 0;
    }
    return n;
}

void TPartFile::RenameInto(const QString& aTarget, bool aSyncFolder) {
    close();
    if (std::rename(QFile::encodeName(FName).constData(), QFile::encodeName(aTarget).constData()) != 0)
        throw EInOutError(QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden: %2")
                              .arg(QDir::toNativeSeparators(aTarget), QString::fromLocal8Bit(std::strerror(errno))));
    FRenamed = true;
    if (aSyncFolder) {
        const int folder =
            ::open(QFile::encodeName(QFileInfo(aTarget).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
}

namespace {

// Large files run through three threads in a ring of cache-sized slots: the calling thread reads, a
// helper runs the MAC (SHA-256, the slow half of the cipher) and a second helper writes (the page-cache
// copy costs as much as the MAC). CTR (fast) runs where the direction allows: after reading when
// encrypting, before writing when decrypting (the MAC must see the ciphertext). On two cores the system
// spreads the three steps over both.
constexpr qint64 PipelineMinSize = qint64(1024) * 1024;
constexpr std::size_t PipelineSlotSize = std::size_t(256) * 1024;
constexpr std::size_t PipelineSlots = 8;

using TSlotStep = std::function<void(std::uint8_t*, std::size_t)>;

// aProduce fills a slot on the calling thread (at most the capacity; fewer bytes end the data); aMac and
// then aFinish take each filled slot on their own threads; every step sees the slots in file order. An
// exception in any step ends all three and is raised here (the calling thread's first).
void RunPipeline(std::size_t aSlotSize, const std::function<std::size_t(std::uint8_t*, std::size_t)>& aProduce,
                 const TSlotStep& aMac, const TSlotStep& aFinish) {
    std::array<std::unique_ptr<std::uint8_t[]>, PipelineSlots> slots;
    std::array<std::size_t, PipelineSlots> sizes{};
    for (auto& slot : slots)
        slot.reset(new std::uint8_t[aSlotSize]);
    std::mutex lock;
    std::condition_variable changed;
    // Slots through each step so far: produced, through the MAC, finished (a slot is count % PipelineSlots).
    std::array<std::size_t, 3> done{};
    bool ended = false, failed = false;
    std::exception_ptr callerError;
    std::array<std::exception_ptr, 3> helperErrors;
    const auto runStep = [&](std::size_t aStep, const TSlotStep& aWork) {
        try {
            for (;;) {
                std::size_t index;
                {
                    std::unique_lock guard(lock);
                    changed.wait(guard, [&] {
                        return failed || done[aStep] < done[aStep - 1] || (ended && done[aStep] == done[0]);
                    });
                    if (failed || done[aStep] == done[aStep - 1])
                        return;
                    index = done[aStep] % PipelineSlots;
                }
                aWork(slots[index].get(), sizes[index]);
                {
                    std::lock_guard guard(lock);
                    ++done[aStep];
                }
                changed.notify_all();
            }
        } catch (...) {
            std::lock_guard guard(lock);
            helperErrors[aStep] = std::current_exception();
            failed = true;
            changed.notify_all();
        }
    };
    std::thread mac(runStep, 1, std::cref(aMac));
    std::thread finish(runStep, 2, std::cref(aFinish));
    try {
        for (std::size_t n = aSlotSize; n == aSlotSize;) {
            std::size_t index;
            {
                std::unique_lock guard(lock);
                changed.wait(guard, [&] { return failed || done[0] - done[2] < PipelineSlots; });
                if (failed)
                    break;
                index = done[0] % PipelineSlots;
            }
            n = aProduce(slots[index].get(), aSlotSize);
            if (n == 0)
                break;
            {
                std::lock_guard guard(lock);
                sizes[index] = n;
                ++done[0];
            }
            changed.notify_all();
        }
    } catch (...) {
        callerError = std::current_exception();
    }
    {
        std::lock_guard guard(lock);
        ended = true;
        failed = failed || callerError;
    }
    changed.notify_all();
    mac.join();
    finish.join();
    if (callerError)
        std::rethrow_exception(callerError);
    for (const std::exception_ptr& error : helperErrors)
        if (error)
            std::rethrow_exception(error);
}

// CTR over aData in place, in cache blocks.
void CtrInPlace(TAes& aCtr, std::uint8_t* aData, std::size_t aSize) {
    for (std::size_t done = 0; done < aSize;) {
        const std::size_t m = std::min(CacheBlock, aSize - done);
        aCtr.Update(aData + done, m, aData + done);
        done += m;
    }
}

// Authenticates and decrypts aData in place, a cache block at a time: each block goes into the MAC as
// ciphertext, then CTR decrypts it while it is still in cache.
void MacThenDecryptInPlace(THmac& aMac, TAes& aCtr, std::uint8_t* aData, std::size_t aSize) {
    for (std::size_t done = 0; done < aSize;) {
        const std::size_t m = std::min(CacheBlock, aSize - done);
        aMac.Update(aData + done, m);
        aCtr.Update(aData + done, m, aData + done);
        done += m;
    }
}

// Decrypts and authenticates chunk by chunk: each cache block goes into the MAC as ciphertext, then is
// decrypted in place. Stops after the first short chunk. Large files go through the pipeline.
void DecryptChunks(QIODevice& aIn, QIODevice& aOut, int aBlockSize, TAes& aCtr, THmac& aMac, bool aPipelined) {
    if (aPipelined) {
        // The MAC reads each slot as ciphertext; CTR then decrypts it in place before it is written.
        RunPipeline(
            std::min(PipelineSlotSize, std::size_t(aBlockSize)),
            [&](std::uint8_t* aSlot, std::size_t aCapacity) {
                return std::size_t(ReadChunk(aIn, aSlot, qint64(aCapacity)));
            },
            [&](std::uint8_t* aSlot, std::size_t aSize) { aMac.Update(aSlot, aSize); },
            [&](std::uint8_t* aSlot, std::size_t aSize) {
                CtrInPlace(aCtr, aSlot, aSize);
                WriteAll(aOut, aSlot, qint64(aSize));
            });
        return;
    }
    // Left uninitialised: only what is read is used (clearing a whole chunk per small file costs).
    const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[std::size_t(aBlockSize) + AesBlockSize]);
    for (;;) {
        const qint64 n = ReadChunk(aIn, buffer.get(), aBlockSize);
        MacThenDecryptInPlace(aMac, aCtr, buffer.get(), std::size_t(n));
        if (n > 0)
            WriteAll(aOut, buffer.get(), n);
        if (n < aBlockSize)
            break;
    }
}

} // namespace

// ---- writing ------------------------------------------------------------------------------------------

struct TEncryptedFileWriter::TState {
    TKeyBuffer<FileHeaderSize> Header;
    TKeyBuffer<32> FileKeys; // data key, authentication key
    std::unique_ptr<TAes> Ctr;
    std::unique_ptr<THmac> Mac;
};

namespace {

// Ciphertext on its way to a file: one block per thread, reused by every writer of the thread (a block
// per writer would be new memory for each file, and each of its pages a fault).
std::uint8_t* ThreadWriteBlock() {
    thread_local std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[WriteBlock + AesBlockSize]);
    return block.get();
}

} // namespace

TEncryptedFileWriter::TEncryptedFileWriter(const TCipherData& ACipher, const QString& AKey, const QString& ATarget)
    : FState(std::make_unique<TState>()), FTarget(ATarget) {
    ACipher.RequireKeys();
    TState& s = *FState;
    // Bytes 16-79 random; 76-79 version and magic, so the counter block ends with them.
    RandomBytes(s.Header.data() + WrapIvOffset, FileHeaderSize - WrapIvOffset);
    s.Header.Bytes[VersionOffset] = 0;
    std::memcpy(s.Header.data() + VersionOffset + 1, Magic, 3);
    std::memcpy(s.FileKeys.data(), s.Header.data() + KeysOffset, s.FileKeys.size());
    s.Ctr = std::make_unique<TAes>(TAes::TMode::Ctr128, true, s.FileKeys.data(), s.Header.data() + CounterOffset);
    WrapKey32(true, ACipher.fKEK.data(), s.Header.data() + WrapIvOffset, s.Header.data() + KeysOffset,
              s.Header.data() + KeysOffset);
    s.Mac = std::make_unique<THmac>(THmac::THash::Sha256, s.FileKeys.data() + 16, 16);
    s.Mac->Update(AKey.toUtf8());
    s.Mac->Update(s.Header.data() + WrapIvOffset, FileHeaderSize - WrapIvOffset);

    FPart = std::make_unique<TPartFile>(ATarget);
    WriteAll(*FPart, s.Header.data(), FileHeaderSize); // bytes 0-15: placeholder for the tag
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// An uncommitted ".part" file is removed with its TPartFile.
TEncryptedFileWriter::~TEncryptedFileWriter() = default;

QString TEncryptedFileWriter::PartFileName() const { return FPart->Name(); }

qint64 TEncryptedFileWriter::writeData(const char* AData, qint64 ALength) {
    // After a failed write the content on disk no longer matches the MAC: the writer takes nothing more.
    if (FFinished || FFailed)
        return -1;
    TState& s = *FState;
    std::uint8_t* out = ThreadWriteBlock();
    const auto* in = reinterpret_cast<const std::uint8_t*>(AData);
    for (qint64 done = 0; done < ALength;) {
        // CTR then MAC per cache block, while it is in cache; written in blocks of up to WriteBlock.
        std::size_t filled = 0;
        while (filled < WriteBlock && done < ALength) {
            const std::size_t m = std::min({CacheBlock, WriteBlock - filled, std::size_t(ALength - done)});
            s.Ctr->Update(in + done, m, out + filled);
            s.Mac->Update(out + filled, m);
            filled += m;
            done += qint64(m);
        }
        if (FPart->write(reinterpret_cast<const char*>(out), qint64(filled)) != qint64(filled)) {
            setErrorString(FPart->errorString());
            FFailed = true;
            return -1;
        }
    }
    FContentSize += ALength;
    return ALength;
}

void TEncryptedFileWriter::Finish(bool ASyncToDisk) {
    if (FFinished)
        return;
    const QString name = QDir::toNativeSeparators(FTarget);
    if (FFailed)
        throw EInOutError(
            QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2").arg(name, errorString()));
    std::uint8_t fullTag[32];
    FState->Mac->Final(fullTag, sizeof fullTag);
    if (!FPart->seek(0))
        RaiseIo(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2"), *FPart, name);
    WriteAll(*FPart, fullTag, TagSize);
    if (ASyncToDisk)
        SyncToDisk(*FPart, FTarget);
    else if (!FPart->flush())
        RaiseIo(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2"), *FPart, name);
    FPart->close();
    QIODevice::close();
    FState.reset(); // the file keys are no longer needed
    FFinished = true;
    FSynced = ASyncToDisk;
}

void TEncryptedFileWriter::Commit() {
    Finish(false);
    FPart->RenameInto(FTarget, FSynced);
    FCommitted = true;
}

std::unique_ptr<TEncryptedFileWriter> TCipherData::NewFileWriter(const QString& AKey,
                                                                 const QString& AFullnameEncryptedTo) const {
    return std::unique_ptr<TEncryptedFileWriter>(new TEncryptedFileWriter(*this, AKey, AFullnameEncryptedTo));
}

void TCipherData::EncryptStreamToFile(const QString& AKey, QIODevice& AStream,
                                      const QString& AFullnameEncryptedTo) const {
    RequireKeys();
    TAVOLIND_ASSERT(AStream.isReadable(), QStringLiteral("Der Datenstrom ist nicht lesbar."));
    if (!AStream.isSequential() && !AStream.seek(0))
        RaiseIo(QStringLiteral("\"%1\" konnte nicht gelesen werden: %2"), AStream, NameOf(AStream));
    const std::unique_ptr<TEncryptedFileWriter> writer = NewFileWriter(AKey, AFullnameEncryptedTo);
    writer->FPart->StartWritebackEarly(); // synced at the end
    if (!AStream.isSequential() && AStream.size() >= PipelineMinSize) {
        // Large sources: read and CTR here, the MAC and the writing on helpers (straight into the ".part"
        // file, past the writer's own write path).
        TEncryptedFileWriter::TState& s = *writer->FState;
        RunPipeline(
            std::min(PipelineSlotSize, std::size_t(fStreamBlockSize)),
            [&](std::uint8_t* aSlot, std::size_t aCapacity) {
                const std::size_t n = std::size_t(ReadChunk(AStream, aSlot, qint64(aCapacity)));
                CtrInPlace(*s.Ctr, aSlot, n);
                return n;
            },
            [&](std::uint8_t* aSlot, std::size_t aSize) { s.Mac->Update(aSlot, aSize); },
            [&](std::uint8_t* aSlot, std::size_t aSize) {
                QFile& part = *writer->FPart;
                if (part.write(reinterpret_cast<const char*>(aSlot), qint64(aSize)) != qint64(aSize))
                    throw EInOutError(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                                          .arg(QDir::toNativeSeparators(AFullnameEncryptedTo), part.errorString()));
                writer->FContentSize += qint64(aSize);
            });
        writer->Finish(true);
        writer->Commit();
        return;
    }
    const std::unique_ptr<std::uint8_t[]> chunk(new std::uint8_t[std::size_t(fStreamBlockSize)]); // see DecryptChunks
    for (;;) {
        const qint64 n = ReadChunk(AStream, chunk.get(), fStreamBlockSize);
        if (n > 0 && writer->write(reinterpret_cast<const char*>(chunk.get()), n) != n)
            throw EInOutError(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                                  .arg(QDir::toNativeSeparators(AFullnameEncryptedTo), writer->errorString()));
        if (n < fStreamBlockSize)
            break;
    }
    writer->Finish(true);
    writer->Commit();
}

bool TCipherData::EncryptFile(const QString& AKey, const QString& AFullnameFrom,
                              const QString& AFullnameEncryptedTo) const {
    RequireKeys();
    if (!IsExistingFile(AFullnameFrom))
        return false;
    QFile source(AFullnameFrom);
    OpenSource(source);
    EncryptStreamToFile(AKey, source, AFullnameEncryptedTo);
    return true;
}

// ---- reading ------------------------------------------------------------------------------------------

namespace {

// The reading side of one encrypted file: its header read and checked, the file keys unwrapped, the MAC
// and the CTR state ready for the content. Errors: ECipherError "Unknown format" for a short or foreign
// header.
class TFileDecryption {
public:
    TFileDecryption(const std::array<std::uint8_t, 32>& aKEK, const QString& aKey, QIODevice& aIn) {
        if (ReadChunk(aIn, FHeader, FileHeaderSize) < qint64(FileHeaderSize) || FHeader[VersionOffset] != 0 ||
            std::memcmp(FHeader + VersionOffset + 1, Magic, 3) != 0)
            throw ECipherError(QStringLiteral("Unknown format"));
        TKeyBuffer<32> fileKeys; // data key, authentication key
        WrapKey32(false, aKEK.data(), FHeader + WrapIvOffset, FHeader + KeysOffset, fileKeys.data());
        FMac.emplace(THmac::THash::Sha256, fileKeys.data() + 16, 16);
        FMac->Update(aKey.toUtf8());
        FMac->Update(FHeader + WrapIvOffset, FileHeaderSize - WrapIvOffset);
        FCtr.emplace(TAes::TMode::Ctr128, false, fileKeys.data(), FHeader + CounterOffset);
    }
    THmac& Mac() { return *FMac; }
    TAes& Ctr() { return *FCtr; }
    // Whether the content given to the MAC is the one the file's tag was made for.
    bool Authentic() {
        std::uint8_t fullTag[32];
        FMac->Final(fullTag, sizeof fullTag);
        return SameBytes(fullTag, FHeader, TagSize);
    }

private:
    std::uint8_t FHeader[FileHeaderSize];
    std::optional<THmac> FMac;
    std::optional<TAes> FCtr;
};

// Decrypts an encrypted file (open for reading) into aOut; true when the tag matches. The plaintext is
// written in any case.
bool DecryptStream(const std::array<std::uint8_t, 32>& aKEK, int aBlockSize, const QString& aKey, QIODevice& aIn,
                   QIODevice& aOut, bool aPipelined = false) {
    TFileDecryption file(aKEK, aKey, aIn);
    DecryptChunks(aIn, aOut, aBlockSize, file.Ctr(), file.Mac(), aPipelined);
    return file.Authentic();
}

} // namespace

bool TCipherData::DecryptFile(const QString& AKey, const QString& AFullnameEncryptedFrom,
                              const QString& AFullnameTo) const {
    RequireKeys();
    if (!IsExistingFile(AFullnameEncryptedFrom))
        return false;
    QFile source(AFullnameEncryptedFrom);
    OpenSource(source);
    TPartFile target(AFullnameTo);
    const bool authentic =
        DecryptStream(fKEK, fStreamBlockSize, AKey, source, target, source.size() >= PipelineMinSize);
    if (!target.flush())
        RaiseIo(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2"), target,
                QDir::toNativeSeparators(AFullnameTo));
    target.RenameInto(AFullnameTo, false);
    return authentic;
}

bool TCipherData::DecryptFileIfAuthentic(const QString& AKey, const QString& AFullnameEncryptedFrom,
                                         const QString& AFullnameTo) const {
    RequireKeys();
    if (!IsExistingFile(AFullnameEncryptedFrom))
        return false;
    QFile source(AFullnameEncryptedFrom);
    OpenSource(source);
    TPartFile target(AFullnameTo);
    if (!DecryptStream(fKEK, fStreamBlockSize, AKey, source, target, source.size() >= PipelineMinSize))
        return false; // the unauthenticated plain text goes with the ".part" file
    if (!target.flush())
        RaiseIo(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2"), target,
                QDir::toNativeSeparators(AFullnameTo));
    target.RenameInto(AFullnameTo, false);
    return true;
}

bool TCipherData::DecryptFileToBytes(const QString& AKey, const QString& AFullnameEncryptedFrom,
                                     QByteArray& AContent) const {
    RequireKeys();
    AContent.clear();
    if (!IsExistingFile(AFullnameEncryptedFrom))
        return false;
    QFile source(AFullnameEncryptedFrom);
    OpenSource(source);
    TFileDecryption file(fKEK, AKey, source);
    // The ciphertext is read straight into the result and decrypted there.
    const qint64 expected = std::max<qint64>(0, source.size() - qint64(FileHeaderSize));
    AContent.resize(expected);
    auto* content = reinterpret_cast<std::uint8_t*>(AContent.data());
    qint64 total = 0;
    while (total < expected) {
        const qint64 n = ReadChunk(source, content + total, std::min<qint64>(fStreamBlockSize, expected - total));
        MacThenDecryptInPlace(file.Mac(), file.Ctr(), content + total, std::size_t(n));
        total += n;
        if (n == 0)
            break; // the file shrank while it was read: the tag tells
    }
    AContent.truncate(total);
    return file.Authentic() && source.atEnd();
}

bool TCipherData::DecryptFileToStream(const QString& AKey, const QString& AFullnameEncryptedFrom,
                                      QIODevice& AStream) const {
    RequireKeys();
    TAVOLIND_ASSERT(AStream.isWritable(), QStringLiteral("Der Datenstrom ist nicht beschreibbar."));
    if (!IsExistingFile(AFullnameEncryptedFrom))
        return false;
    QFile source(AFullnameEncryptedFrom);
    OpenSource(source);
    return DecryptStream(fKEK, fStreamBlockSize, AKey, source, AStream);
}
