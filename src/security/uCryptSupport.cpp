// The HMAC of short texts runs on the library's plain SHA-256 structures (copied by value per text), which
// OpenSSL 3 declares deprecated; 1.1.1 is the API level of this file.
#define OPENSSL_API_COMPAT 10101

#include "uCryptSupport.h"

#include "uEncryptionSupport.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <string_view>

#include <pthread.h>

namespace CryptSupport {

namespace {

[[noreturn]] void Fail() {
    // Library failures are not expected with valid arguments; the generic text is the system's own.
    throw ECipherError(QStringLiteral("Error Message"));
}

// Algorithms are fetched once per process; fetched objects are immutable and shared by all threads.
EVP_MAC* HmacAlgorithm() {
    static EVP_MAC* mac = EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr);
    if (!mac)
        Fail();
    return mac;
}

constexpr std::size_t Sha256BlockSize = 64;

const EVP_CIPHER* CipherAlgorithm(TAes::TMode aMode) {
    static EVP_CIPHER* cbc256 = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    static EVP_CIPHER* ctr128 = EVP_CIPHER_fetch(nullptr, "AES-128-CTR", nullptr);
    static EVP_CIPHER* ecb128 = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
    const EVP_CIPHER* result = nullptr;
    switch (aMode) {
    case TAes::TMode::Cbc256NoPadding:
        result = cbc256;
        break;
    case TAes::TMode::Ctr128:
        result = ctr128;
        break;
    case TAes::TMode::Ecb128:
        result = ecb128;
        break;
    }
    if (!result)
        Fail();
    return result;
}

} // namespace

void Wipe(void* p, std::size_t n) {
    volatile std::uint8_t* bytes = static_cast<volatile std::uint8_t*>(p);
    for (std::uint8_t pattern : {std::uint8_t(0xFF), std::uint8_t(0xAA), std::uint8_t(0x55)})
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = pattern;
    OPENSSL_cleanse(p, n);
}

namespace {

void GeneratorBytes(std::uint8_t* aOut, std::size_t aCount) {
    if (aCount > std::size_t(std::numeric_limits<int>::max()) || RAND_bytes(aOut, int(aCount)) != 1)
        Fail();
}

// How many times a process made by fork has started from this one's memory (counted in the child): a
// reserve filled before the last fork is never used. A getpid call per draw cost a system call each
// (several per downloaded object).
std::atomic<unsigned> Forks{0};

unsigned ForkCount() {
    static const bool registered = [] {
        return pthread_atfork(nullptr, nullptr, [] { Forks.fetch_add(1, std::memory_order_relaxed); }) == 0;
    }();
    if (!registered)
        Fail();
    return Forks.load(std::memory_order_relaxed);
}

} // namespace

std::size_t DecodeBase64(QByteArrayView aText, std::uint8_t* aOut) {
    static constexpr std::array<int, 256> Values = [] {
        constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::array<int, 256> v{};
        v.fill(-1);
        for (std::size_t i = 0; i < Alphabet.size(); ++i)
            v[std::uint8_t(Alphabet[i])] = int(i);
        return v;
    }();
    std::uint32_t bits = 0;
    int count = 0;
    std::size_t size = 0;
    const char* const data = aText.data();
    const std::size_t length = std::size_t(aText.size());
    for (std::size_t i = 0; i < length; ++i) {
        // Four characters of the alphabet at a group boundary (all of a stored text but its padding) make
        // three bytes at once.
        if (count == 0 && i + 4 <= length) {
            const int a = Values[std::uint8_t(data[i])], b = Values[std::uint8_t(data[i + 1])],
                      c = Values[std::uint8_t(data[i + 2])], d = Values[std::uint8_t(data[i + 3])];
            if ((a | b | c | d) >= 0) {
                const std::uint32_t group =
                    std::uint32_t(a) << 18 | std::uint32_t(b) << 12 | std::uint32_t(c) << 6 | std::uint32_t(d);
                aOut[size++] = std::uint8_t(group >> 16);
                aOut[size++] = std::uint8_t(group >> 8);
                aOut[size++] = std::uint8_t(group);
                i += 3;
                continue;
            }
        }
        const int value = Values[std::uint8_t(data[i])];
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

void RandomBytes(std::uint8_t* aOut, std::size_t aCount) {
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
    thread_local unsigned filledAfterFork = 0;
    const unsigned forks = ForkCount();
    if (left < aCount || filledAfterFork != forks) {
        GeneratorBytes(reserve.data(), ReserveSize);
        left = ReserveSize;
        filledAfterFork = forks;
    }
    std::uint8_t* from = reserve.data() + (ReserveSize - left);
    std::copy_n(from, aCount, aOut);
    OPENSSL_cleanse(from, aCount);
    left -= aCount;
}

void Pbkdf2Sha256(const QByteArray& aPassword, const std::uint8_t* aSalt, std::size_t aSaltLen,
                  std::uint32_t aIterations, std::uint8_t* aOut, std::size_t aOutLen) {
    if (aIterations > std::uint32_t(std::numeric_limits<int>::max()) ||
        PKCS5_PBKDF2_HMAC(aPassword.constData(), int(aPassword.size()), aSalt, int(aSaltLen), int(aIterations),
                          EVP_sha256(), int(aOutLen), aOut) != 1)
        Fail();
}

bool SameBytes(const void* a, const void* b, std::size_t n) { return CRYPTO_memcmp(a, b, n) == 0; }

THmac::THmac(THash aHash, const std::uint8_t* aKey, std::size_t aKeyLen) : FCtx(EVP_MAC_CTX_new(HmacAlgorithm())) {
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

THmac::~THmac() { EVP_MAC_CTX_free(FCtx); }

void THmac::Update(const void* aData, std::size_t aLen) {
    if (aLen > 0 && EVP_MAC_update(FCtx, static_cast<const unsigned char*>(aData), aLen) != 1)
        Fail();
}

void THmac::Final(std::uint8_t* aOut, std::size_t aOutSize) {
    std::size_t written = 0;
    if (EVP_MAC_final(FCtx, aOut, &written, aOutSize) != 1)
        Fail();
}

struct THmacSha256Key::TStates {
    SHA256_CTX Inner;
    SHA256_CTX Outer;
    ~TStates() { OPENSSL_cleanse(this, sizeof *this); }
};

THmacSha256Key::THmacSha256Key(const std::uint8_t* aKey, std::size_t aKeyLen) : FStates(std::make_unique<TStates>()) {
    // RFC 2104: a key longer than the block is hashed first, a shorter one padded with zeros.
    TKeyBuffer<Sha256BlockSize> block;
    if (aKeyLen > block.size())
        SHA256(aKey, aKeyLen, block.data());
    else
        std::copy_n(aKey, aKeyLen, block.data());
    for (auto& byte : block.Bytes)
        byte ^= 0x36;
    bool ok = SHA256_Init(&FStates->Inner) == 1 && SHA256_Update(&FStates->Inner, block.data(), block.size()) == 1;
    for (auto& byte : block.Bytes)
        byte ^= 0x36 ^ 0x5C;
    ok = ok && SHA256_Init(&FStates->Outer) == 1 && SHA256_Update(&FStates->Outer, block.data(), block.size()) == 1;
    if (!ok)
        Fail();
}

THmacSha256Key::~THmacSha256Key() = default;

void THmacSha256Key::Tag(const void* aData, std::size_t aLen, std::uint8_t aTag[16]) const {
    struct TWork {
        SHA256_CTX Ctx;
        std::uint8_t Hash[SHA256_DIGEST_LENGTH];
        ~TWork() { OPENSSL_cleanse(this, sizeof *this); }
    } work;
    work.Ctx = FStates->Inner;
    bool ok = SHA256_Update(&work.Ctx, aData, aLen) == 1 && SHA256_Final(work.Hash, &work.Ctx) == 1;
    work.Ctx = FStates->Outer;
    ok = ok && SHA256_Update(&work.Ctx, work.Hash, sizeof work.Hash) == 1 && SHA256_Final(work.Hash, &work.Ctx) == 1;
    if (!ok)
        Fail();
    std::copy_n(work.Hash, 16, aTag);
}

void HmacSha256Tag(const std::uint8_t* aKey, std::size_t aKeyLen, const void* aData, std::size_t aLen,
                   std::uint8_t aTag[16]) {
    THmacSha256Key(aKey, aKeyLen).Tag(aData, aLen, aTag);
}

TAes::TAes(TMode aMode, bool aEncrypt, const std::uint8_t* aKey, const std::uint8_t aIv[16])
    : FCtx(EVP_CIPHER_CTX_new()) {
    if (!FCtx)
        Fail();
    if (EVP_CipherInit_ex2(FCtx, CipherAlgorithm(aMode), aKey, aMode == TMode::Ecb128 ? nullptr : aIv, aEncrypt ? 1 : 0,
                           nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(FCtx, 0) != 1) {
        EVP_CIPHER_CTX_free(FCtx);
        Fail();
    }
}

TAes::TAes() : FCtx(EVP_CIPHER_CTX_new()) {
    if (!FCtx)
        Fail();
}

TAes::~TAes() {
    // Frees and cleanses the key schedule.
    EVP_CIPHER_CTX_free(FCtx);
}

std::size_t TAes::Update(const std::uint8_t* aIn, std::size_t aLen, std::uint8_t* aOut) {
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

namespace {
std::atomic<std::uint64_t> NextTextKeyGeneration{1};

void XorBlock(std::uint8_t* aInOut, const std::uint8_t* aOther) {
    for (std::size_t i = 0; i < AesBlockSize; ++i)
        aInOut[i] ^= aOther[i];
}
} // namespace

struct TAesCbcText::TThreadCopy {
    std::uint64_t Generation = 0;
    TAes Encrypt;
    TAes Decrypt;
};

TAesCbcText::TAesCbcText(const std::uint8_t aKey[16])
    : FEncrypt(TAes::TMode::Ecb128, true, aKey, nullptr), FDecrypt(TAes::TMode::Ecb128, false, aKey, nullptr),
      FGeneration(NextTextKeyGeneration.fetch_add(1)) {}

TAesCbcText::TThreadCopy& TAesCbcText::ThreadCopy() const {
    thread_local TThreadCopy copy;
    if (copy.Generation != FGeneration) {
        // Copies the key schedule and settings; the previous ones are freed and cleansed.
        if (EVP_CIPHER_CTX_copy(copy.Encrypt.FCtx, FEncrypt.FCtx) != 1 ||
            EVP_CIPHER_CTX_copy(copy.Decrypt.FCtx, FDecrypt.FCtx) != 1) {
            copy.Generation = 0;
            Fail();
        }
        copy.Generation = FGeneration;
    }
    return copy;
}

std::size_t TAesCbcText::Encrypt(const std::uint8_t aIv[16], const std::uint8_t* aIn, std::size_t aLen,
                                 std::uint8_t* aOut) const {
    TAes& aes = ThreadCopy().Encrypt;
    const std::size_t size = (aLen / AesBlockSize + 1) * AesBlockSize;
    const std::uint8_t pad = std::uint8_t(size - aLen);
    const std::uint8_t* previous = aIv;
    TKeyBuffer<AesBlockSize> block;
    for (std::size_t at = 0; at < size; at += AesBlockSize) {
        const std::size_t take = at + AesBlockSize <= aLen ? AesBlockSize : aLen > at ? aLen - at : 0;
        std::copy_n(aIn + at, take, block.data());
        std::fill(block.data() + take, block.data() + AesBlockSize, pad);
        XorBlock(block.data(), previous);
        aes.Update(block.data(), AesBlockSize, aOut + at);
        previous = aOut + at;
    }
    return size;
}

long TAesCbcText::Decrypt(const std::uint8_t aIv[16], const std::uint8_t* aIn, std::size_t aLen,
                          std::uint8_t* aOut) const {
    if (aLen == 0 || aLen % AesBlockSize != 0)
        return -1;
    ThreadCopy().Decrypt.Update(aIn, aLen, aOut);
    XorBlock(aOut, aIv);
    for (std::size_t at = AesBlockSize; at < aLen; at += AesBlockSize)
        XorBlock(aOut + at, aIn + at - AesBlockSize);
    // The tag was checked before, so the padding's check need not hide where it fails.
    const std::uint8_t pad = aOut[aLen - 1];
    if (pad == 0 || pad > AesBlockSize)
        return -1;
    for (std::size_t i = aLen - pad; i < aLen; ++i)
        if (aOut[i] != pad)
            return -1;
    return long(aLen - pad);
}

void WrapKey32(bool aEncrypt, const std::uint8_t* aKey, const std::uint8_t aIv[16], const std::uint8_t* aIn,
               std::uint8_t* aOut) {
    TKeyBuffer<32 + AesBlockSize> buffer;
    TAes aes(TAes::TMode::Cbc256NoPadding, aEncrypt, aKey, aIv);
    aes.Update(aIn, 32, buffer.data());
    std::copy_n(buffer.data(), 32, aOut);
}

} // namespace CryptSupport
