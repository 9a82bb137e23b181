// Encrypted files: an 80-byte file header (tag, wrapped per-file keys, counter block, version, magic)
// followed by the AES-128-CTR ciphertext. Content is read in chunks of fStreamBlockSize bytes and run
// through CTR and HMAC in cache-sized blocks, in place where the direction allows, so every byte is
// touched once while it is in cache. Targets are written under a unique name beside them and renamed
// into place at the end.

#include "uEncryptionSupport.h"

#include "uCryptSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace CryptSupport;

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
constexpr std::size_t CacheBlock = 64 * 1024;
constexpr std::size_t WriteBlock = 256 * 1024;

[[noreturn]] void RaiseIo(const QString& aText, const QIODevice& aDevice, const QString& aName)
{
    throw EInOutError(aText.arg(aName, aDevice.errorString()));
}

QString NameOf(const QIODevice& aDevice)
{
    if (auto* file = qobject_cast<const QFileDevice*>(&aDevice))
        return QDir::toNativeSeparators(file->fileName());
    return QStringLiteral("Datenstrom");
}

// Reads until aSize bytes or the end of the data; returns the bytes read.
qint64 ReadChunk(QIODevice& aIn, std::uint8_t* aBuffer, qint64 aSize)
{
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

void WriteAll(QIODevice& aOut, const std::uint8_t* aData, qint64 aSize)
{
    if (aOut.write(reinterpret_cast<const char*>(aData), aSize) != aSize)
        RaiseIo(QStringLiteral("\"%1\" konnte nicht geschrieben werden: %2"), aOut, NameOf(aOut));
}

void OpenSource(QFile& aFile)
{
    if (!aFile.open(QIODevice::ReadOnly))
        RaiseIo(QStringLiteral("Die Datei \"%1\" konnte nicht geöffnet werden: %2"), aFile,
                QDir::toNativeSeparators(aFile.fileName()));
}

bool IsExistingFile(const QString& aFullname)
{
    return QFileInfo::exists(aFullname);
}

// A new file with a unique name beside aTarget (created with its folder), removed unless renamed.
std::unique_ptr<QTemporaryFile> NewPartFile(const QString& aTarget)
{
    const QString folder = QFileInfo(aTarget).absolutePath();
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Der Ordner \"%1\" konnte nicht angelegt werden.")
                              .arg(QDir::toNativeSeparators(folder)));
    auto part = std::make_unique<QTemporaryFile>(aTarget + QStringLiteral(".XXXXXX.part"));
    if (!part->open())
        RaiseIo(QStringLiteral("Die Datei \"%1\" konnte nicht angelegt werden: %2"), *part,
                QDir::toNativeSeparators(aTarget));
    return part;
}

void SyncToDisk(QFile& aFile)
{
    if (!aFile.flush() || ::fsync(aFile.handle()) != 0)
        throw EInOutError(QStringLiteral("Die Datei \"%1\" konnte nicht auf den Datenträger geschrieben werden.")
                              .arg(QDir::toNativeSeparators(aFile.fileName())));
}

// Renames aPart (named aPartName) over aTarget (replacing it atomically); with aSyncFolder the folder
// entry is made durable.
void RenameInto(QTemporaryFile& aPart, const QString& aPartName, const QString& aTarget, bool aSyncFolder)
{
    aPart.close();
    if (std::rename(QFile::encodeName(aPartName).constData(), QFile::encodeName(aTarget).constData()) != 0)
        throw EInOutError(QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden: %2")
                              .arg(QDir::toNativeSeparators(aTarget), QString::fromLocal8Bit(std::strerror(errno))));
    aPart.setAutoRemove(false); // renamed away
    if (aSyncFolder) {
        const int folder = ::open(QFile::encodeName(QFileInfo(aTarget).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
}

// Large files run through two threads: the calling thread reads and does the first step (CTR when
// encrypting, the MAC when decrypting), a helper thread the second step and the writing, so the two
// passes over the data run on two cores at once. Blocks travel through a small ring of cache-sized slots.
constexpr qint64 PipelineMinSize = 1024 * 1024;
constexpr std::size_t PipelineSlotSize = 256 * 1024;
constexpr std::size_t PipelineSlots = 4;
constexpr qint64 WritebackStep = 8 * 1024 * 1024;

// aProduce fills a slot (at most the capacity; fewer bytes end the data) on the calling thread, aConsume
// takes each filled slot in order on the helper thread. An exception on either side ends both and is
// raised here, the producer's first.
void RunTwoStages(std::size_t aSlotSize, const std::function<std::size_t(std::uint8_t*, std::size_t)>& aProduce,
                  const std::function<void(std::uint8_t*, std::size_t)>& aConsume)
{
    std::array<std::unique_ptr<std::uint8_t[]>, PipelineSlots> slots;
    std::array<std::size_t, PipelineSlots> sizes{};
    for (auto& slot : slots)
        slot.reset(new std::uint8_t[aSlotSize]);
    std::mutex lock;
    std::condition_variable changed;
    std::size_t produced = 0, consumed = 0;
    bool ended = false, failed = false;
    std::exception_ptr producerError, consumerError;
    std::thread helper([&] {
        try {
            for (;;) {
                std::size_t index;
                {
                    std::unique_lock guard(lock);
                    changed.wait(guard, [&] { return consumed < produced || ended || failed; });
                    if (failed || consumed == produced)
                        return;
                    index = consumed % PipelineSlots;
                }
                aConsume(slots[index].get(), sizes[index]);
                {
                    std::lock_guard guard(lock);
                    ++consumed;
                }
                changed.notify_all();
            }
        } catch (...) {
            std::lock_guard guard(lock);
            consumerError = std::current_exception();
            failed = true;
            changed.notify_all();
        }
    });
    try {
        for (std::size_t n = aSlotSize; n == aSlotSize;) {
            std::size_t index;
            {
                std::unique_lock guard(lock);
                changed.wait(guard, [&] { return produced - consumed < PipelineSlots || failed; });
                if (failed)
                    break;
                index = produced % PipelineSlots;
            }
            n = aProduce(slots[index].get(), aSlotSize);
            if (n == 0)
                break;
            {
                std::lock_guard guard(lock);
                sizes[index] = n;
                ++produced;
            }
            changed.notify_all();
        }
    } catch (...) {
        producerError = std::current_exception();
    }
    {
        std::lock_guard guard(lock);
        ended = true;
        failed = failed || producerError;
    }
    changed.notify_all();
    helper.join();
    if (producerError)
        std::rethrow_exception(producerError);
    if (consumerError)
        std::rethrow_exception(consumerError);
}

// CTR over aData in place, in cache blocks.
void CtrInPlace(TAes& aCtr, std::uint8_t* aData, std::size_t aSize)
{
    for (std::size_t done = 0; done < aSize;) {
        const std::size_t m = std::min(CacheBlock, aSize - done);
        aCtr.Update(aData + done, m, aData + done);
        done += m;
    }
}

// Decrypts and authenticates chunk by chunk: each cache block goes into the MAC as ciphertext, then is
// decrypted in place. Stops after the first short chunk. Large files go through two threads.
void DecryptChunks(QIODevice& aIn, QIODevice& aOut, int aBlockSize, TAes& aCtr, THmac& aMac, bool aTwoThreads)
{
    if (aTwoThreads) {
        RunTwoStages(
            std::min(PipelineSlotSize, std::size_t(aBlockSize)),
            [&](std::uint8_t* aSlot, std::size_t aCapacity) {
                const std::size_t n = std::size_t(ReadChunk(aIn, aSlot, qint64(aCapacity)));
                aMac.Update(aSlot, n);
                return n;
            },
            [&](std::uint8_t* aSlot, std::size_t aSize) {
                CtrInPlace(aCtr, aSlot, aSize);
                WriteAll(aOut, aSlot, qint64(aSize));
            });
        return;
    }
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(aBlockSize) + AesBlockSize);
    for (;;) {
        const qint64 n = ReadChunk(aIn, buffer.data(), aBlockSize);
        for (qint64 done = 0; done < n;) {
            const std::size_t m = std::min<std::size_t>(CacheBlock, std::size_t(n - done));
            std::uint8_t* block = buffer.data() + done;
            aMac.Update(block, m);
            aCtr.Update(block, m, block);
            done += qint64(m);
        }
        if (n > 0)
            WriteAll(aOut, buffer.data(), n);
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
    // Ciphertext waiting to be written; left uninitialised (a writer per small file must not clear it).
    std::unique_ptr<std::uint8_t[]> Buffer;
    std::size_t Filled = 0;
};

TEncryptedFileWriter::TEncryptedFileWriter(const TCipherData& ACipher, const QString& AKey, const QString& ATarget)
    : FState(std::make_unique<TState>()), FTarget(ATarget)
{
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
    s.Buffer.reset(new std::uint8_t[WriteBlock]);

    FPart = NewPartFile(ATarget);
    FPartName = FPart->fileName();
    WriteAll(*FPart, s.Header.data(), FileHeaderSize); // bytes 0-15: placeholder for the tag
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// An uncommitted ".part" file is removed with its QTemporaryFile.
TEncryptedFileWriter::~TEncryptedFileWriter() = default;

QString TEncryptedFileWriter::PartFileName() const
{
    return FPartName;
}

bool TEncryptedFileWriter::FlushBuffer()
{
    TState& s = *FState;
    if (s.Filled == 0)
        return true;
    const qint64 n = FPart->write(reinterpret_cast<const char*>(s.Buffer.get()), qint64(s.Filled));
    if (n != qint64(s.Filled)) {
        setErrorString(FPart->errorString());
        return false;
    }
    s.Filled = 0;
    return true;
}

qint64 TEncryptedFileWriter::writeData(const char* AData, qint64 ALength)
{
    if (FFinished)
        return -1;
    TState& s = *FState;
    const auto* in = reinterpret_cast<const std::uint8_t*>(AData);
    for (qint64 done = 0; done < ALength;) {
        if (s.Filled == WriteBlock && !FlushBuffer())
            return -1;
        const std::size_t m = std::min({CacheBlock, WriteBlock - s.Filled, std::size_t(ALength - done)});
        std::uint8_t* out = s.Buffer.get() + s.Filled;
        s.Ctr->Update(in + done, m, out);
        s.Mac->Update(out, m);
        s.Filled += m;
        done += qint64(m);
    }
    FContentSize += ALength;
    return ALength;
}

void TEncryptedFileWriter::Finish(bool ASyncToDisk)
{
    if (FFinished)
        return;
    const QString name = QDir::toNativeSeparators(FTarget);
    if (!FlushBuffer())
        throw EInOutError(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2").arg(name, errorString()));
    std::uint8_t fullTag[32];
    FState->Mac->Final(fullTag, sizeof fullTag);
    if (!FPart->seek(0))
        RaiseIo(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2"), *FPart, name);
    WriteAll(*FPart, fullTag, TagSize);
    if (ASyncToDisk)
        SyncToDisk(*FPart);
    else if (!FPart->flush())
        RaiseIo(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2"), *FPart, name);
    FPart->close();
    QIODevice::close();
    FState.reset(); // the file keys are no longer needed
    FFinished = true;
    FSynced = ASyncToDisk;
}

void TEncryptedFileWriter::Commit()
{
    Finish(false);
    RenameInto(*FPart, FPartName, FTarget, FSynced);
    FCommitted = true;
}

std::unique_ptr<TEncryptedFileWriter> TCipherData::NewFileWriter(const QString& AKey,
                                                                 const QString& AFullnameEncryptedTo) const
{
    return std::unique_ptr<TEncryptedFileWriter>(new TEncryptedFileWriter(*this, AKey, AFullnameEncryptedTo));
}

void TCipherData::EncryptStreamToFile(const QString& AKey, QIODevice& AStream, const QString& AFullnameEncryptedTo) const
{
    RequireKeys();
    TAVOLIND_ASSERT(AStream.isReadable(), QStringLiteral("Der Datenstrom ist nicht lesbar."));
    if (!AStream.isSequential() && !AStream.seek(0))
        RaiseIo(QStringLiteral("\"%1\" konnte nicht gelesen werden: %2"), AStream, NameOf(AStream));
    const std::unique_ptr<TEncryptedFileWriter> writer = NewFileWriter(AKey, AFullnameEncryptedTo);
    if (!AStream.isSequential() && AStream.size() >= PipelineMinSize) {
        // Large sources on two threads: read and CTR here, MAC and write on the helper (straight into the
        // ".part" file; the writer's own buffer stays empty).
        TEncryptedFileWriter::TState& s = *writer->FState;
        qint64 started = 0; // content bytes handed to the disk's write-back
        RunTwoStages(
            std::min(PipelineSlotSize, std::size_t(fStreamBlockSize)),
            [&](std::uint8_t* aSlot, std::size_t aCapacity) {
                const std::size_t n = std::size_t(ReadChunk(AStream, aSlot, qint64(aCapacity)));
                CtrInPlace(*s.Ctr, aSlot, n);
                return n;
            },
            [&](std::uint8_t* aSlot, std::size_t aSize) {
                s.Mac->Update(aSlot, aSize);
                QFile& part = *writer->FPart;
                if (part.write(reinterpret_cast<const char*>(aSlot), qint64(aSize)) != qint64(aSize))
                    throw EInOutError(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                                          .arg(QDir::toNativeSeparators(AFullnameEncryptedTo), part.errorString()));
                writer->FContentSize += qint64(aSize);
                // The file is synced at the end: the disk starts on what is written while the rest is
                // encrypted, so the final sync waits only for the last piece.
                if (writer->FContentSize - started >= WritebackStep && part.flush()) {
                    ::sync_file_range(part.handle(), qint64(FileHeaderSize) + started,
                                      writer->FContentSize - started, SYNC_FILE_RANGE_WRITE);
                    started = writer->FContentSize;
                }
            });
        writer->Finish(true);
        writer->Commit();
        return;
    }
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(fStreamBlockSize));
    for (;;) {
        const qint64 n = ReadChunk(AStream, chunk.data(), fStreamBlockSize);
        if (n > 0 && writer->write(reinterpret_cast<const char*>(chunk.data()), n) != n)
            throw EInOutError(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                                  .arg(QDir::toNativeSeparators(AFullnameEncryptedTo), writer->errorString()));
        if (n < fStreamBlockSize)
            break;
    }
    writer->Finish(true);
    writer->Commit();
}

bool TCipherData::EncryptFile(const QString& AKey, const QString& AFullnameFrom, const QString& AFullnameEncryptedTo) const
{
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

// Decrypts an encrypted file (open for reading) into aOut; true when the tag matches. The plaintext is
// written in any case. Errors: ECipherError "Unknown format" for a short or foreign header.
bool DecryptStream(const std::array<std::uint8_t, 32>& aKEK, int aBlockSize, const QString& aKey, QIODevice& aIn,
                   QIODevice& aOut, bool aTwoThreads = false)
{
    std::uint8_t header[FileHeaderSize];
    if (ReadChunk(aIn, header, FileHeaderSize) < qint64(FileHeaderSize) || header[VersionOffset] != 0
        || std::memcmp(header + VersionOffset + 1, Magic, 3) != 0)
        throw ECipherError(QStringLiteral("Unknown format"));

    TKeyBuffer<32> fileKeys; // data key, authentication key
    WrapKey32(false, aKEK.data(), header + WrapIvOffset, header + KeysOffset, fileKeys.data());
    THmac mac(THmac::THash::Sha256, fileKeys.data() + 16, 16);
    mac.Update(aKey.toUtf8());
    mac.Update(header + WrapIvOffset, FileHeaderSize - WrapIvOffset);
    TAes ctr(TAes::TMode::Ctr128, false, fileKeys.data(), header + CounterOffset);
    DecryptChunks(aIn, aOut, aBlockSize, ctr, mac, aTwoThreads);

    std::uint8_t fullTag[32];
    mac.Final(fullTag, sizeof fullTag);
    return SameBytes(fullTag, header, TagSize);
}

} // namespace

bool TCipherData::DecryptFile(const QString& AKey, const QString& AFullnameEncryptedFrom, const QString& AFullnameTo) const
{
    RequireKeys();
    if (!IsExistingFile(AFullnameEncryptedFrom))
        return false;
    QFile source(AFullnameEncryptedFrom);
    OpenSource(source);
    const std::unique_ptr<QTemporaryFile> target = NewPartFile(AFullnameTo);
    const bool authentic =
        DecryptStream(fKEK, fStreamBlockSize, AKey, source, *target, source.size() >= PipelineMinSize);
    if (!target->flush())
        RaiseIo(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2"), *target,
                QDir::toNativeSeparators(AFullnameTo));
    RenameInto(*target, target->fileName(), AFullnameTo, false);
    return authentic;
}

bool TCipherData::DecryptFileIfAuthentic(const QString& AKey, const QString& AFullnameEncryptedFrom,
                                         const QString& AFullnameTo) const
{
    RequireKeys();
    if (!IsExistingFile(AFullnameEncryptedFrom))
        return false;
    QFile source(AFullnameEncryptedFrom);
    OpenSource(source);
    const std::unique_ptr<QTemporaryFile> target = NewPartFile(AFullnameTo);
    if (!DecryptStream(fKEK, fStreamBlockSize, AKey, source, *target, source.size() >= PipelineMinSize))
        return false; // the unauthenticated plain text goes with the ".part" file
    if (!target->flush())
        RaiseIo(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2"), *target,
                QDir::toNativeSeparators(AFullnameTo));
    RenameInto(*target, target->fileName(), AFullnameTo, false);
    return true;
}

bool TCipherData::DecryptFileToStream(const QString& AKey, const QString& AFullnameEncryptedFrom, QIODevice& AStream) const
{
    RequireKeys();
    TAVOLIND_ASSERT(AStream.isWritable(), QStringLiteral("Der Datenstrom ist nicht beschreibbar."));
    if (!IsExistingFile(AFullnameEncryptedFrom))
        return false;
    QFile source(AFullnameEncryptedFrom);
    OpenSource(source);
    return DecryptStream(fKEK, fStreamBlockSize, AKey, source, AStream);
}
