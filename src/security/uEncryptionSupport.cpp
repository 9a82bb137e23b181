#include "uEncryptionSupport.h"

#include "uCryptSupport.h"

#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cstring>

using namespace CryptSupport;

namespace {

constexpr char Magic[3] = {'O', 'z', 'k'};
constexpr std::uint8_t HeaderVersion = 0;
// Headers are written with exponent 20 at most; a larger one in a stored header can only come from damage
// or tampering and would stall the login for hours (2^31 iterations), so it is refused.
constexpr std::uint8_t MaxIterationExponent = TCipherData::DefaultIterationExponent;
std::atomic<int> WrittenIterationExponent{TCipherData::DefaultIterationExponent};
constexpr std::size_t SaltSize = 32;
constexpr std::size_t TagSize = 16;
constexpr std::size_t ContentKeySize = 16;
// Labels of the content keys derived from the KEK; fixed for every installation.
constexpr char CekLabel[] = "CEK";
constexpr char CakLabel[] = "CAK";

QString ErrorMessage() { return QStringLiteral("Error Message"); }
QString UnknownFormat() { return QStringLiteral("Unknown format"); }
QString UnsupportedVersion() { return QStringLiteral("Unsupported version"); }
QString DecryptionFailed() { return QStringLiteral("Decryption failed"); }
QString NoKeys() { return QStringLiteral("Der Schlüssel ist nicht geladen."); }

// 64-byte key of a header: HMAC-SHA-512 keyed with PBKDF2(password, salt) over the salt (header bytes
// 0-31); iterations 2^(byte 4 mod 32).
void DeriveHeaderKey(const QString& aPassword, const std::uint8_t* aSalt, TKeyBuffer<64>& aKey) {
    QByteArray password = aPassword.toUtf8();
    TKeyBuffer<32> stretched;
    Pbkdf2Sha256(password, aSalt, SaltSize, std::uint32_t(1) << (aSalt[4] % 32), stretched.data(), stretched.size());
    Wipe(password.data(), std::size_t(password.size()));
    THmac mac(THmac::THash::Sha512, stretched.data(), stretched.size());
    mac.Update(aSalt, SaltSize);
    mac.Final(aKey.data(), aKey.size());
}

// The KEK wrapping of the header: zero IV.
constexpr std::uint8_t HeaderWrapIv[AesBlockSize] = {};

int HexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

// The text keys, each set up once. Their key bytes live only inside the library contexts, which cleanse
// them when freed.
struct TCipherData::TContentKeys {
    TContentKeys(const std::uint8_t* aCEK, const std::uint8_t* aCAK) : Text(aCEK), Mac(aCAK, ContentKeySize) {}

    TAesCbcText Text;
    THmacSha256Key Mac;
};

TCipherData::TCipherData(int aStreamBlockSize) : fStreamBlockSize(aStreamBlockSize) {
    // A block size of 0 would make the file loops read nothing forever.
    if (aStreamBlockSize <= 0 || aStreamBlockSize % int(AesBlockSize) != 0)
        throw ECipherError(ErrorMessage());
}

TCipherData::~TCipherData() { WipeKeys(); }

void TCipherData::WipeKeys() {
    Wipe(fKEK.data(), fKEK.size());
    std::shared_ptr<const TContentKeys> old;
    {
        std::lock_guard guard(fContentKeysLock);
        old.swap(fContentKeys);
    }
    fHasKeys = false;
}

void TCipherData::RequireKeys() const { TAVOLIND_ASSERT(fHasKeys, NoKeys()); }

std::shared_ptr<const TCipherData::TContentKeys> TCipherData::ContentKeys() const {
    std::shared_ptr<const TContentKeys> keys;
    {
        std::lock_guard guard(fContentKeysLock);
        keys = fContentKeys;
    }
    TAVOLIND_ASSERT(keys != nullptr, NoKeys());
    return keys;
}

void TCipherData::SetKEK(const std::array<std::uint8_t, 32>& aKEK) {
    TKeyBuffer<ContentKeySize> cek;
    TKeyBuffer<ContentKeySize> cak;
    HmacSha256Tag(aKEK.data(), aKEK.size(), CekLabel, 3, cek.data());
    HmacSha256Tag(aKEK.data(), aKEK.size(), CakLabel, 3, cak.data());
    auto keys = std::make_shared<const TContentKeys>(cek.data(), cak.data());
    fKEK = aKEK;
    // The previous set is freed (and cleansed) by whichever holder lets go of it last, outside the lock.
    {
        std::lock_guard guard(fContentKeysLock);
        keys.swap(fContentKeys);
    }
    fHasKeys = true;
}

QByteArray TCipherData::MakeGlobalHeader(const QString& aPassword, const std::uint8_t* aKEK) {
    std::uint8_t header[GlobalHeaderSize] = {};
    header[0] = HeaderVersion;
    std::memcpy(header + 1, Magic, 3);
    header[4] = std::uint8_t(WrittenIterationExponent.load(std::memory_order_relaxed));
    RandomBytes(header + 5, SaltSize - 5);
    TKeyBuffer<64> derived;
    DeriveHeaderKey(aPassword, header, derived);
    WrapKey32(true, derived.data(), HeaderWrapIv, aKEK, header + 32);
    HmacSha256Tag(derived.data() + 32, 32, header, 64, header + 64);
    return QByteArray(reinterpret_cast<const char*>(header), GlobalHeaderSize);
}

QByteArray TCipherData::NewGlobalHeader(const QString& aPassword) {
    TKeyBuffer<32> kek;
    RandomBytes(kek.data(), kek.size());
    QByteArray header = MakeGlobalHeader(aPassword, kek.data());
    SetKEK(kek.Bytes);
    return header;
}

bool TCipherData::DecryptGlobalHeader(const QString& aPassword, const QByteArray& aGlobalHeader) {
    if (aGlobalHeader.size() < GlobalHeaderSize)
        throw ECipherError(ErrorMessage());
    const auto* header = reinterpret_cast<const std::uint8_t*>(aGlobalHeader.constData());
    if (std::memcmp(header + 1, Magic, 3) != 0)
        throw ECipherError(UnknownFormat());
    if (header[0] != HeaderVersion || header[4] % 32 > MaxIterationExponent)
        throw ECipherError(UnsupportedVersion());

    TKeyBuffer<64> derived;
    DeriveHeaderKey(aPassword, header, derived);
    std::uint8_t tag[TagSize];
    HmacSha256Tag(derived.data() + 32, 32, header, 64, tag);
    if (!SameBytes(tag, header + 64, TagSize))
        return false;

    TKeyBuffer<32> kek;
    WrapKey32(false, derived.data(), HeaderWrapIv, header + 32, kek.data());
    SetKEK(kek.Bytes);
    return true;
}

QByteArray TCipherData::ChangePassword(const QString& aNewPassword) const {
    RequireKeys();
    return MakeGlobalHeader(aNewPassword, fKEK.data());
}

bool TCipherData::HeaderNeedsStrengthening(const QByteArray& aGlobalHeader) {
    if (aGlobalHeader.size() < GlobalHeaderSize || std::memcmp(aGlobalHeader.constData() + 1, Magic, 3) != 0 ||
        aGlobalHeader[0] != char(HeaderVersion))
        return false;
    return std::uint8_t(aGlobalHeader[4]) % 32 < WrittenIterationExponent.load(std::memory_order_relaxed);
}

void TCipherData::SetWrittenIterationExponentForTests(int aExponent) {
    TAVOLIND_ASSERT(aExponent >= 1 && aExponent <= DefaultIterationExponent, QStringLiteral("Iterationsexponent"));
    WrittenIterationExponent.store(aExponent, std::memory_order_relaxed);
}

QString TCipherData::EncryptString(const QString& aValue) const {
    const std::shared_ptr<const TContentKeys> keys = ContentKeys();
    const QByteArray plain = aValue.toUtf8();
    const std::size_t plainSize = std::size_t(plain.size());
    // IV + ciphertext (at most one block of padding) + tag.
    QByteArray result(qsizetype(AesBlockSize + plainSize + AesBlockSize + TagSize), Qt::Uninitialized);
    auto* out = reinterpret_cast<std::uint8_t*>(result.data());
    RandomBytes(out, AesBlockSize);
    const std::size_t size =
        AesBlockSize + keys->Text.Encrypt(out, reinterpret_cast<const std::uint8_t*>(plain.constData()), plainSize,
                                          out + AesBlockSize);
    keys->Mac.Tag(out, size, out + size);
    result.truncate(qsizetype(size) + TagSize);
    return QString::fromLatin1(result.toBase64());
}

QString TCipherData::DecryptString(const QString& aValue) const {
    // Characters outside Latin-1 become '?', which the decoding skips like every character outside the
    // Base64 alphabet.
    return DecryptStringBytes(aValue.toLatin1());
}

QString TCipherData::DecryptStringBytes(QByteArrayView aValue) const {
    const std::shared_ptr<const TContentKeys> keys = ContentKeys();
    // Stored names and texts are short: both buffers on the stack for them.
    QVarLengthArray<std::uint8_t, 512> data(aValue.size() * 3 / 4 + 1);
    const std::size_t size = DecodeBase64(aValue, data.data());
    // IV, at least one cipher block, tag; the cipher part in whole blocks.
    if (size < AesBlockSize + AesBlockSize + TagSize || (size - TagSize) % AesBlockSize != 0)
        throw ECipherError(DecryptionFailed());
    const std::uint8_t* in = data.data();
    const std::size_t bodySize = size - TagSize;
    std::uint8_t tag[TagSize];
    keys->Mac.Tag(in, bodySize, tag);
    if (!SameBytes(tag, in + bodySize, TagSize))
        throw ECipherError(DecryptionFailed());

    QVarLengthArray<std::uint8_t, 512> plain(static_cast<qsizetype>(bodySize));
    std::uint8_t* out = plain.data();
    const long plainSize = keys->Text.Decrypt(in, in + AesBlockSize, bodySize - AesBlockSize, out);
    if (plainSize < 0)
        throw ECipherError(DecryptionFailed());
    return QString::fromUtf8(reinterpret_cast<const char*>(out), qsizetype(plainSize));
}

QString TCipherData::TBytesToHex(const QByteArray& aBytes) { return QString::fromLatin1(aBytes.toHex().toUpper()); }

QByteArray TCipherData::HexToTBytes(const QString& aString) {
    QByteArray result;
    result.reserve(aString.size() / 2 + 1);
    int pending = -1;
    for (QChar c : aString) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            continue;
        if (pending < 0) {
            pending = digit;
        } else {
            result.append(char(pending * 16 + digit));
            pending = -1;
        }
    }
    if (pending >= 0)
        result.append(char(pending));
    return result;
}
