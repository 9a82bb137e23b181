#include "uCryptSupport.h"

#include "uEncryptionSupport.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace CryptSupport {

namespace {

[[noreturn]] void Fail()
{
    // Library failures are not expected with valid arguments; the generic text is the system's own.
    throw ECipherError(QStringLiteral("Error Message"));
}

// Algorithms are fetched once per process; fetched objects are immutable and shared by all threads.
EVP_MAC* HmacAlgorithm()
{
    static EVP_MAC* mac = EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr);
    if (!mac)
        Fail();
    return mac;
}

constexpr std::size_t Sha256BlockSize = 64;

const EVP_MD* Sha256Algorithm()
{
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA2-256", nullptr);
    if (!md)
        Fail();
    return md;
}

const EVP_CIPHER* CipherAlgorithm(TAes::TMode aMode)
{
    static EVP_CIPHER* cbc256 = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    static EVP_CIPHER* cbc128 = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    static EVP_CIPHER* ctr128 = EVP_CIPHER_fetch(nullptr, "AES-128-CTR", nullptr);
    const EVP_CIPHER* result = nullptr;
    switch (aMode) {
    case TAes::TMode::Cbc256NoPadding: result = cbc256; break;
    case TAes::TMode::Cbc128Pkcs7: result = cbc128; break;
    case TAes::TMode::Ctr128: result = ctr128; break;
    }
    if (!result)
        Fail();
    return result;
}

} // namespace

void Wipe(void* p, std::size_t n)
{
    volatile std::uint8_t* bytes = static_cast<volatile std::uint8_t*>(p);
    for (std::uint8_t pattern : {std::uint8_t(0xFF), std::uint8_t(0xAA), std::uint8_t(0x55)})
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = pattern;
    OPENSSL_cleanse(p, n);
}

namespace {

void GeneratorBytes(std::uint8_t* aOut, std::size_t aCount)
{
    if (aCount > std::size_t(std::numeric_limits<int>::max()) || RAND_bytes(aOut, int(aCount)) != 1)
        Fail();
}

} // namespace

std::size_t DecodeBase64(QByteArrayView aText, std::uint8_t* aOut)
{
    static constexpr std::array<std::int8_t, 256> Values = [] {
        std::array<std::int8_t, 256> v{};
        v.fill(-1);
        for (int i = 0; i < 26; ++i) {
            v[std::size_t('A' + i)] = std::int8_t(i);
            v[std::size_t('a' + i)] = std::int8_t(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            v[std::size_t('0' + i)] = std::int8_t(52 + i);
        v[std::size_t('+')] = 62;
        v[std::size_t('/')] = 63;
        return v;
    }();
    std::uint32_t bits = 0;
    int count = 0;
    std::size_t size = 0;
    for (const char c : aText) {
        const int value = Values[std::uint8_t(c)];
        if (value < 0)
            continue;
        bits = (bits << 6) | std::uint32_t(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            aOut[size++] = std::uint8_t(bits >> count);
            bits &= (1u << count) - 1;
        }
    }
    return size;
}

void RandomBytes(std::uint8_t* aOut, std::size_t aCount)
{
    // Small requests (a file header's keys and counter, an IV) come from a reserve per thread that one
    // generator call fills: a call costs far more than the few bytes (two files per downloaded object).
    // Bytes handed out are wiped from the reserve, the rest when the thread ends; a process made by
    // fork never uses its parent's reserve.
    constexpr std::size_t ReserveSize = 4096;
    if (aCount > ReserveSize / 16) {
        GeneratorBytes(aOut, aCount);
        return;
    }
    thread_local TKeyBuffer<ReserveSize> reserve;
    thread_local std::size_t left = 0;
    thread_local pid_t owner = 0;
    if (left < aCount || owner != ::getpid()) {
        GeneratorBytes(reserve.data(), ReserveSize);
        left = ReserveSize;
        owner = ::getpid();
    }
    std::uint8_t* from = reserve.data() + (ReserveSize - left);
    std::copy_n(from, aCount, aOut);
    OPENSSL_cleanse(from, aCount);
    left -= aCount;
}

void Pbkdf2Sha256(const QByteArray& aPassword, const std::uint8_t* aSalt, std::size_t aSaltLen,
                  std::uint32_t aIterations, std::uint8_t* aOut, std::size_t aOutLen)
{
    if (aIterations > std::uint32_t(std::numeric_limits<int>::max())
        || PKCS5_PBKDF2_HMAC(aPassword.constData(), int(aPassword.size()), aSalt, int(aSaltLen),
                             int(aIterations), EVP_sha256(), int(aOutLen), aOut) != 1)
        Fail();
}

bool SameBytes(const void* a, const void* b, std::size_t n)
{
    return CRYPTO_memcmp(a, b, n) == 0;
}

THmac::THmac(THash aHash, const std::uint8_t* aKey, std::size_t aKeyLen)
    : FCtx(EVP_MAC_CTX_new(HmacAlgorithm()))
{
    if (!FCtx)
        Fail();
    char digest[8] = "SHA256";
    if (aHash == THash::Sha512)
        std::copy_n("SHA512", 7, digest);
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    if (EVP_MAC_init(FCtx, aKey, aKeyLen, params) != 1) {
        EVP_MAC_CTX_free(FCtx);
        Fail();
    }
}

THmac::~THmac()
{
    EVP_MAC_CTX_free(FCtx);
}

void THmac::Update(const void* aData, std::size_t aLen)
{
    if (aLen > 0 && EVP_MAC_update(FCtx, static_cast<const unsigned char*>(aData), aLen) != 1)
        Fail();
}

void THmac::Final(std::uint8_t* aOut, std::size_t aOutSize)
{
    std::size_t written = 0;
    if (EVP_MAC_final(FCtx, aOut, &written, aOutSize) != 1)
        Fail();
}

THmacSha256Key::THmacSha256Key(const std::uint8_t* aKey, std::size_t aKeyLen)
    : FInner(EVP_MD_CTX_new()), FOuter(EVP_MD_CTX_new())
{
    // RFC 2104: a key longer than the block is hashed first, a shorter one padded with zeros.
    TKeyBuffer<Sha256BlockSize> block;
    unsigned int hashed = 0;
    bool ok = FInner && FOuter;
    if (ok && aKeyLen > block.size())
        ok = EVP_Digest(aKey, aKeyLen, block.data(), &hashed, Sha256Algorithm(), nullptr) == 1;
    else if (ok)
        std::copy_n(aKey, aKeyLen, block.data());
    for (auto& byte : block.Bytes)
        byte ^= 0x36;
    ok = ok && EVP_DigestInit_ex2(FInner, Sha256Algorithm(), nullptr) == 1
         && EVP_DigestUpdate(FInner, block.data(), block.size()) == 1;
    for (auto& byte : block.Bytes)
        byte ^= 0x36 ^ 0x5C;
    ok = ok && EVP_DigestInit_ex2(FOuter, Sha256Algorithm(), nullptr) == 1
         && EVP_DigestUpdate(FOuter, block.data(), block.size()) == 1;
    if (!ok) {
        EVP_MD_CTX_free(FInner);
        EVP_MD_CTX_free(FOuter);
        Fail();
    }
}

THmacSha256Key::~THmacSha256Key()
{
    EVP_MD_CTX_free(FInner);
    EVP_MD_CTX_free(FOuter);
}

void THmacSha256Key::Tag(const void* aData, std::size_t aLen, std::uint8_t aTag[16]) const
{
    TKeyBuffer<32> hash;
    unsigned int written = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok = ctx && EVP_MD_CTX_copy_ex(ctx, FInner) == 1 && EVP_DigestUpdate(ctx, aData, aLen) == 1
                    && EVP_DigestFinal_ex(ctx, hash.data(), &written) == 1 && EVP_MD_CTX_copy_ex(ctx, FOuter) == 1
                    && EVP_DigestUpdate(ctx, hash.data(), hash.size()) == 1
                    && EVP_DigestFinal_ex(ctx, hash.data(), &written) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok)
        Fail();
    std::copy_n(hash.data(), 16, aTag);
}

void HmacSha256Tag(const std::uint8_t* aKey, std::size_t aKeyLen, const void* aData, std::size_t aLen,
                   std::uint8_t aTag[16])
{
    THmacSha256Key(aKey, aKeyLen).Tag(aData, aLen, aTag);
}

TAes::TAes(TMode aMode, bool aEncrypt, const std::uint8_t* aKey, const std::uint8_t aIv[16])
    : FCtx(EVP_CIPHER_CTX_new())
{
    if (!FCtx)
        Fail();
    if (EVP_CipherInit_ex2(FCtx, CipherAlgorithm(aMode), aKey, aIv, aEncrypt ? 1 : 0, nullptr) != 1
        || EVP_CIPHER_CTX_set_padding(FCtx, aMode == TMode::Cbc128Pkcs7 ? 1 : 0) != 1) {
        EVP_CIPHER_CTX_free(FCtx);
        Fail();
    }
}

TAes::TAes(const evp_cipher_ctx_st* aFrom, const std::uint8_t aIv[16]) : FCtx(EVP_CIPHER_CTX_new())
{
    if (!FCtx)
        Fail();
    // The copy carries the key schedule and padding setting; only the IV is set anew (-1 keeps the direction).
    if (EVP_CIPHER_CTX_copy(FCtx, aFrom) != 1 || EVP_CipherInit_ex2(FCtx, nullptr, nullptr, aIv, -1, nullptr) != 1) {
        EVP_CIPHER_CTX_free(FCtx);
        Fail();
    }
}

TAes TAes::Fork(const std::uint8_t aIv[16]) const
{
    return TAes(FCtx, aIv);
}

TAes::~TAes()
{
    // Frees and cleanses the key schedule.
    EVP_CIPHER_CTX_free(FCtx);
}

std::size_t TAes::Update(const std::uint8_t* aIn, std::size_t aLen, std::uint8_t* aOut)
{
    std::size_t total = 0;
    // EVP takes int lengths; feed very large buffers in slices.
    constexpr std::size_t slice = std::size_t(1) << 30;
    while (aLen > 0) {
        const std::size_t n = std::min(aLen, slice);
        int written = 0;
        if (EVP_CipherUpdate(FCtx, aOut + total, &written, aIn, int(n)) != 1)
            Fail();
        total += std::size_t(written);
        aIn += n;
        aLen -= n;
    }
    return total;
}

long TAes::Final(std::uint8_t* aOut)
{
    int written = 0;
    if (EVP_CipherFinal_ex(FCtx, aOut, &written) != 1)
        return -1;
    return written;
}

void WrapKey32(bool aEncrypt, const std::uint8_t* aKey, const std::uint8_t aIv[16], const std::uint8_t* aIn,
               std::uint8_t* aOut)
{
    TKeyBuffer<32 + AesBlockSize> buffer;
    TAes aes(TAes::TMode::Cbc256NoPadding, aEncrypt, aKey, aIv);
    aes.Update(aIn, 32, buffer.data());
    std::copy_n(buffer.data(), 32, aOut);
}

} // namespace CryptSupport
