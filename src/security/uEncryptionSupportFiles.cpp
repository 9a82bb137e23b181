// Encrypted files: an 80-byte file header (tag, wrapped per-file keys, counter block, version, magic)
// followed by the AES-128-CTR ciphertext, processed in chunks of fStreamBlockSize bytes.

#include "uEncryptionSupport.h"

#include "uCryptSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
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

// Opens a temporary file beside aFullname (created with its folder); commit renames it into place.
void OpenTarget(QSaveFile& aFile)
{
    const QString folder = QFileInfo(aFile.fileName()).absolutePath();
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Der Ordner \"%1\" konnte nicht angelegt werden.")
                              .arg(QDir::toNativeSeparators(folder)));
    if (!aFile.open(QIODevice::WriteOnly))
        RaiseIo(QStringLiteral("Die Datei \"%1\" konnte nicht angelegt werden: %2"), aFile,
                QDir::toNativeSeparators(aFile.fileName()));
}

void Commit(QSaveFile& aFile)
{
    if (!aFile.commit())
        RaiseIo(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2"), aFile,
                QDir::toNativeSeparators(aFile.fileName()));
}

bool IsExistingFile(const QString& aFullname)
{
    return QFileInfo::exists(aFullname);
}

// Runs the content through CTR and HMAC chunk by chunk. The ciphertext goes into the MAC: after the
// transformation when encrypting, before it when decrypting. Stops after the first short chunk.
void TransformChunks(QIODevice& aIn, QIODevice& aOut, int aBlockSize, TAes& aCtr, THmac& aMac, bool aEncrypt)
{
    std::vector<std::uint8_t> in(static_cast<std::size_t>(aBlockSize));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(aBlockSize) + AesBlockSize);
    for (;;) {
        const qint64 n = ReadChunk(aIn, in.data(), aBlockSize);
        if (n > 0) {
            if (!aEncrypt)
                aMac.Update(in.data(), std::size_t(n));
            aCtr.Update(in.data(), std::size_t(n), out.data());
            if (aEncrypt)
                aMac.Update(out.data(), std::size_t(n));
            WriteAll(aOut, out.data(), n);
        }
        if (n < aBlockSize)
            break;
    }
}

} // namespace

void TCipherData::EncryptStreamToFile(const QString& AKey, QIODevice& AStream, const QString& AFullnameEncryptedTo) const
{
    RequireKeys();
    TAVOLIND_ASSERT(AStream.isReadable(), QStringLiteral("Der Datenstrom ist nicht lesbar."));
    if (!AStream.isSequential() && !AStream.seek(0))
        RaiseIo(QStringLiteral("\"%1\" konnte nicht gelesen werden: %2"), AStream, NameOf(AStream));

    // Bytes 16-79 random; 76-79 version and magic, so the counter block ends with them.
    TKeyBuffer<FileHeaderSize> header;
    RandomBytes(header.data() + WrapIvOffset, FileHeaderSize - WrapIvOffset);
    header.Bytes[VersionOffset] = 0;
    std::memcpy(header.data() + VersionOffset + 1, Magic, 3);

    TKeyBuffer<32> fileKeys; // data key, authentication key
    std::memcpy(fileKeys.data(), header.data() + KeysOffset, fileKeys.size());
    TAes ctr(TAes::TMode::Ctr128, true, fileKeys.data(), header.data() + CounterOffset);
    WrapKey32(true, fKEK.data(), header.data() + WrapIvOffset, header.data() + KeysOffset, header.data() + KeysOffset);

    THmac mac(THmac::THash::Sha256, fileKeys.data() + 16, 16);
    mac.Update(AKey.toUtf8());
    mac.Update(header.data() + WrapIvOffset, FileHeaderSize - WrapIvOffset);

    QSaveFile target(AFullnameEncryptedTo);
    OpenTarget(target);
    WriteAll(target, header.data(), FileHeaderSize); // bytes 0-15: placeholder for the tag
    TransformChunks(AStream, target, fStreamBlockSize, ctr, mac, true);

    std::uint8_t fullTag[32];
    mac.Final(fullTag, sizeof fullTag);
    if (!target.seek(0))
        RaiseIo(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2"), target,
                QDir::toNativeSeparators(AFullnameEncryptedTo));
    WriteAll(target, fullTag, TagSize);
    Commit(target);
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

namespace {

// Decrypts an encrypted file (open for reading) into aOut; true when the tag matches. The plaintext is
// written in any case. Errors: ECipherError "Unknown format" for a short or foreign header.
bool DecryptStream(const std::array<std::uint8_t, 32>& aKEK, int aBlockSize, const QString& aKey, QIODevice& aIn,
                   QIODevice& aOut)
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
    TransformChunks(aIn, aOut, aBlockSize, ctr, mac, false);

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
    QSaveFile target(AFullnameTo);
    OpenTarget(target);
    const bool authentic = DecryptStream(fKEK, fStreamBlockSize, AKey, source, target);
    Commit(target);
    return authentic;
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
