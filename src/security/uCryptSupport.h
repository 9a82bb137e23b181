#pragma once
// The crypto primitives behind TCipherData, wrapped around OpenSSL's libcrypto (the only place that
// includes it). Every object keeps its own library state, so objects may be used in parallel threads,
// each object by one thread unless its class says otherwise. Library failures raise ECipherError.

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

struct evp_cipher_ctx_st;
struct evp_mac_ctx_st;

namespace CryptSupport {

constexpr std::size_t AesBlockSize = 16;

// Overwrites n bytes with 0xFF, 0xAA, 0x55 and finally 0x00 in a way the compiler cannot drop.
void Wipe(void* p, std::size_t n);

// Fixed-size key buffer, wiped when it goes out of scope.
template <std::size_t N> class TKeyBuffer {
public:
    TKeyBuffer() { Bytes.fill(0); }
    ~TKeyBuffer() { Wipe(Bytes.data(), N); }
    TKeyBuffer(const TKeyBuffer&) = delete;
    TKeyBuffer& operator=(const TKeyBuffer&) = delete;
    std::uint8_t* data() { return Bytes.data(); }
    const std::uint8_t* data() const { return Bytes.data(); }
    static constexpr std::size_t size() { return N; }

    std::array<std::uint8_t, N> Bytes;
};

// Decodes Base64 as QByteArray::fromBase64 does by default: characters outside the alphabet (padding,
// blanks, any other byte) are skipped. Writes at most aText.size() * 3 / 4 bytes to aOut; returns how many.
// A table lookup per character, three bytes at once for four characters of the alphabet: Qt's comparisons
// were a seventh of reading a long list of encrypted rows.
std::size_t DecodeBase64(QByteArrayView aText, std::uint8_t* aOut);

// Cryptographically secure random bytes (process-wide generator).
void RandomBytes(std::uint8_t* aOut, std::size_t aCount);

// PBKDF2-HMAC-SHA-256.
void Pbkdf2Sha256(const QByteArray& aPassword, const std::uint8_t* aSalt, std::size_t aSaltLen,
                  std::uint32_t aIterations, std::uint8_t* aOut, std::size_t aOutLen);

// Constant-time comparison of n bytes.
bool SameBytes(const void* a, const void* b, std::size_t n);

// Streaming HMAC with SHA-256 or SHA-512.
class THmac {
public:
    enum class THash { Sha256, Sha512 };
    THmac(THash aHash, const std::uint8_t* aKey, std::size_t aKeyLen);
    ~THmac();
    THmac(const THmac&) = delete;
    THmac& operator=(const THmac&) = delete;
    void Update(const void* aData, std::size_t aLen);
    void Update(const QByteArray& aData) { Update(aData.constData(), std::size_t(aData.size())); }
    // Writes the full MAC (32 or 64 bytes) to aOut; the object is finished afterwards.
    void Final(std::uint8_t* aOut, std::size_t aOutSize);

private:
    evp_mac_ctx_st* FCtx = nullptr;
};

// HMAC-SHA-256 with the key set up once: the hash states after the inner and the outer key block are
// kept, and every tag starts from copies of them on the stack (plain structures of the library's SHA-256:
// the library's digest contexts allocate a new state for every copy, which cost as much as hashing a short
// text). Tag only reads the object, so one object serves any number of threads at once. The states are key
// material; they and their copies are cleansed after use.
class THmacSha256Key {
public:
    THmacSha256Key(const std::uint8_t* aKey, std::size_t aKeyLen);
    ~THmacSha256Key();
    THmacSha256Key(const THmacSha256Key&) = delete;
    THmacSha256Key& operator=(const THmacSha256Key&) = delete;
    // The first 16 bytes of the HMAC over one message.
    void Tag(const void* aData, std::size_t aLen, std::uint8_t aTag[16]) const;

private:
    struct TStates;
    std::unique_ptr<TStates> FStates;
};

// First 16 bytes of HMAC-SHA-256 over one message.
void HmacSha256Tag(const std::uint8_t* aKey, std::size_t aKeyLen, const void* aData, std::size_t aLen,
                   std::uint8_t aTag[16]);

// AES as a running transformation: AES-256-CBC without padding (key wrapping), AES-128-CTR (file content)
// or AES-128-ECB (single blocks, for TAesCbcText). Each Update continues the chain or counter.
class TAes {
public:
    enum class TMode { Cbc256NoPadding, Ctr128, Ecb128 };
    // aIv is not read for Ecb128 (may be null).
    TAes(TMode aMode, bool aEncrypt, const std::uint8_t* aKey, const std::uint8_t aIv[16]);
    ~TAes();
    TAes(const TAes&) = delete;
    TAes& operator=(const TAes&) = delete;
    // aOut needs room for aLen bytes (whole blocks for the CBC and ECB modes); returns the bytes written.
    std::size_t Update(const std::uint8_t* aIn, std::size_t aLen, std::uint8_t* aOut);

private:
    friend class TAesCbcText;
    TAes();

    evp_cipher_ctx_st* FCtx = nullptr;
};

// AES-128-CBC with PKCS#7 padding for short texts under one key, set up once. The chaining and the padding
// are done here over the library's block transformation, so a text costs one library call per block
// (encryption) or one in all (decryption), and nothing per text is allocated or set up: with the library's
// CBC mode, setting up the IV and the final block cost more than the AES of a short text. Each thread
// works on its own copy of the key schedule, made at its first text under this key (and again when it
// used another key since); Encrypt and Decrypt only read the object, so threads share it without a lock.
// The copies are cleansed by the library when replaced and when their thread ends.
class TAesCbcText {
public:
    explicit TAesCbcText(const std::uint8_t aKey[16]);
    TAesCbcText(const TAesCbcText&) = delete;
    TAesCbcText& operator=(const TAesCbcText&) = delete;
    // aOut needs room for aLen + 16 bytes; returns the ciphertext's length (aLen rounded up to the next
    // whole block, always at least one byte of padding).
    std::size_t Encrypt(const std::uint8_t aIv[16], const std::uint8_t* aIn, std::size_t aLen,
                        std::uint8_t* aOut) const;
    // aLen must be a multiple of 16; aOut needs aLen bytes. Returns the plain length, or -1 when aLen is
    // no positive multiple of 16 or the padding is not valid.
    long Decrypt(const std::uint8_t aIv[16], const std::uint8_t* aIn, std::size_t aLen, std::uint8_t* aOut) const;

private:
    struct TThreadCopy;
    TThreadCopy& ThreadCopy() const;

    TAes FEncrypt; // the key schedules that threads copy
    TAes FDecrypt;
    const std::uint64_t FGeneration; // tells key sets apart (a later one may have the address of a freed one)
};

// Wraps (aEncrypt) or unwraps 32 bytes of key material with AES-256-CBC without padding; aOut may be aIn.
void WrapKey32(bool aEncrypt, const std::uint8_t* aKey, const std::uint8_t aIv[16], const std::uint8_t* aIn,
               std::uint8_t* aOut);

} // namespace CryptSupport
