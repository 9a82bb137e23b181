// The OpenSSL wrapper against published test vectors (RFC 4231 for HMAC, NIST SP 800-38A for AES,
// the widely published PBKDF2-HMAC-SHA-256 vectors for "password"/"salt").

#include "uCryptSupport.h"
#include "uEncryptionSupport.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace CryptSupport;

namespace {

std::vector<std::uint8_t> Hex(const char* aHex) {
    const QByteArray bytes = QByteArray::fromHex(aHex);
    return {bytes.begin(), bytes.end()};
}

TEST(CryptSupport, HmacMatchesRfc4231) {
    const std::string key = "Jefe";
    const std::string data = "what do ya want for nothing?";
    const auto* k = reinterpret_cast<const std::uint8_t*>(key.data());
    std::vector<std::uint8_t> out(64);

    THmac sha256(THmac::THash::Sha256, k, key.size());
    sha256.Update(data.data(), 10); // in pieces: the state runs on
    sha256.Update(data.data() + 10, data.size() - 10);
    sha256.Final(out.data(), 32);
    out.resize(32);
    EXPECT_EQ(out, Hex("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));

    out.assign(64, 0);
    THmac sha512(THmac::THash::Sha512, k, key.size());
    sha512.Update(data.data(), data.size());
    sha512.Final(out.data(), 64);
    EXPECT_EQ(out, Hex("164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
                       "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737"));

    std::vector<std::uint8_t> tag(16);
    HmacSha256Tag(k, key.size(), data.data(), data.size(), tag.data());
    EXPECT_EQ(tag, Hex("5bdcc146bf60754e6a042426089575c7"));
}

TEST(CryptSupport, PreparedHmacKeyMatchesTheLibraryMacForAnyKeyLength) {
    // RFC 4231 case 6: a key longer than the block is hashed first.
    const std::vector<std::uint8_t> longKey(131, 0xaa);
    const std::string message = "Test Using Larger Than Block-Size Key - Hash Key First";
    std::vector<std::uint8_t> tag(16);
    THmacSha256Key(longKey.data(), longKey.size()).Tag(message.data(), message.size(), tag.data());
    EXPECT_EQ(tag, Hex("60e431591ee0b67f0d8a26aacbf5b77f"));

    // Around the block size, against OpenSSL's own HMAC; one prepared key serves several messages.
    const std::string messages[] = {"", "Sitzung", std::string(200, 'x')};
    for (std::size_t keyLen : {0, 1, 16, 32, 63, 64, 65, 131}) {
        std::vector<std::uint8_t> key(keyLen + 1); // never a null pointer, also for the empty key
        for (std::size_t i = 0; i < keyLen; ++i)
            key[i] = std::uint8_t(i * 7 + 1);
        const THmacSha256Key prepared(key.data(), keyLen);
        for (const std::string& m : messages) {
            std::vector<std::uint8_t> expected(32);
            THmac mac(THmac::THash::Sha256, key.data(), keyLen);
            mac.Update(m.data(), m.size());
            mac.Final(expected.data(), expected.size());
            expected.resize(16);
            prepared.Tag(m.data(), m.size(), tag.data());
            EXPECT_EQ(tag, expected) << keyLen << " " << m.size();
        }
    }
}

TEST(CryptSupport, Pbkdf2MatchesKnownVectors) {
    const std::uint8_t salt[] = {'s', 'a', 'l', 't'};
    const std::pair<std::uint32_t, const char*> cases[] = {
        {1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
    };
    for (const auto& [iterations, expected] : cases) {
        std::vector<std::uint8_t> out(32);
        Pbkdf2Sha256("password", salt, sizeof salt, iterations, out.data(), out.size());
        EXPECT_EQ(out, Hex(expected)) << iterations;
    }
}

TEST(CryptSupport, AesCtrCarriesTheCounterAcrossUpdates) {
    // SP 800-38A F.5.1; the counter block ends in FF, so the second block carries into the next byte.
    const auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    const auto counter = Hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
    const auto plain = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    std::vector<std::uint8_t> out(plain.size() + AesBlockSize);
    TAes ctr(TAes::TMode::Ctr128, true, key.data(), counter.data());
    std::size_t n = ctr.Update(plain.data(), 7, out.data());
    n += ctr.Update(plain.data() + 7, plain.size() - 7, out.data() + n);
    out.resize(n);
    EXPECT_EQ(out, Hex("874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"));
}

TEST(CryptSupport, AesCbcWithAndWithoutPadding) {
    const auto iv = Hex("000102030405060708090a0b0c0d0e0f");
    const auto plain = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    std::vector<std::uint8_t> out(plain.size() + AesBlockSize);

    // SP 800-38A F.2.5 (AES-256), no padding: the output has the input's length.
    const auto key256 = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    TAes wrap(TAes::TMode::Cbc256NoPadding, true, key256.data(), iv.data());
    const std::size_t n = wrap.Update(plain.data(), plain.size(), out.data());
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + long(n)),
              Hex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"));
}

// Texts: SP 800-38A F.2.1 / F.2.2 (AES-128-CBC) plus PKCS#7, for every length around the blocks, against
// the library's own CBC mode with padding; one key object serves one text after the other, also after a
// failed one, and several threads at once.
TEST(CryptSupport, TextCbcMatchesTheStandardAndTheLibrary) {
    const auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    const auto iv = Hex("000102030405060708090a0b0c0d0e0f");
    const auto plain = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    const TAesCbcText text(key.data());
    std::vector<std::uint8_t> out(plain.size() + AesBlockSize);
    ASSERT_EQ(text.Encrypt(iv.data(), plain.data(), plain.size(), out.data()), 48u); // a whole block of padding
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 32),
              Hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"));

    const auto libraryCbc = [&](const std::vector<std::uint8_t>& aKey, const std::vector<std::uint8_t>& aPlain) {
        std::vector<std::uint8_t> result(aPlain.size() + AesBlockSize);
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int a = 0, b = 0;
        EVP_EncryptInit_ex2(ctx, EVP_aes_128_cbc(), aKey.data(), iv.data(), nullptr);
        EVP_EncryptUpdate(ctx, result.data(), &a, aPlain.data(), int(aPlain.size()));
        EVP_EncryptFinal_ex(ctx, result.data() + a, &b);
        EVP_CIPHER_CTX_free(ctx);
        result.resize(std::size_t(a) + std::size_t(b));
        return result;
    };
    for (std::size_t length = 0; length <= 50; ++length) {
        std::vector<std::uint8_t> message(length);
        for (std::size_t i = 0; i < length; ++i)
            message[i] = std::uint8_t(i * 13 + length);
        std::vector<std::uint8_t> sealed(length + AesBlockSize);
        sealed.resize(text.Encrypt(iv.data(), message.data(), length, sealed.data()));
        EXPECT_EQ(sealed, libraryCbc(key, message)) << length;
        std::vector<std::uint8_t> back(sealed.size());
        const long size = text.Decrypt(iv.data(), sealed.data(), sealed.size(), back.data());
        ASSERT_EQ(size, long(length));
        back.resize(std::size_t(size));
        EXPECT_EQ(back, message) << length;
    }

    // Broken padding (the last block's final byte 0x7d without the padding block; a padding byte of 0 or
    // above 16; an inconsistent padding run), an empty or partial input: refused; the next text is fine.
    std::vector<std::uint8_t> back(64);
    EXPECT_EQ(text.Decrypt(iv.data(), out.data(), 16, back.data()), -1);
    EXPECT_EQ(text.Decrypt(iv.data(), out.data(), 0, back.data()), -1);
    EXPECT_EQ(text.Decrypt(iv.data(), out.data(), 20, back.data()), -1);
    for (const std::uint8_t last : {std::uint8_t(0), std::uint8_t(17)}) {
        std::vector<std::uint8_t> padded(16, 3);
        padded[15] = last;
        std::vector<std::uint8_t> sealed(32);
        text.Encrypt(iv.data(), padded.data(), 16, sealed.data());            // sealed[16..31]: the padding block
        std::vector<std::uint8_t> first(sealed.begin(), sealed.begin() + 16); // ends in the wrong byte
        EXPECT_EQ(text.Decrypt(iv.data(), first.data(), 16, back.data()), -1) << int(last);
    }
    std::vector<std::uint8_t> uneven(16, 4);
    uneven[12] = 9; // "... 9 4 4 4" claims four bytes of padding 4, one of which is not
    std::vector<std::uint8_t> sealed(32);
    text.Encrypt(iv.data(), uneven.data(), 16, sealed.data());
    EXPECT_EQ(text.Decrypt(iv.data(), sealed.data(), 16, back.data()), -1);
    uneven[12] = 4;
    text.Encrypt(iv.data(), uneven.data(), 16, sealed.data());
    EXPECT_EQ(text.Decrypt(iv.data(), sealed.data(), 16, back.data()), 12);
    EXPECT_EQ(text.Decrypt(iv.data(), out.data(), 48, back.data()), 32);

    // Two keys used in turn on each thread, four threads at once: every text sealed under its own key.
    const auto otherKey = Hex("000102030405060708090a0b0c0d0e0f");
    const TAesCbcText other(otherKey.data());
    std::vector<std::uint8_t> messages[40];
    std::vector<std::uint8_t> expected[2][40];
    for (std::size_t i = 0; i < 40; ++i) {
        messages[i].assign(i, std::uint8_t(i + 1));
        expected[0][i] = libraryCbc(key, messages[i]);
        expected[1][i] = libraryCbc(otherKey, messages[i]);
    }
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    threads.reserve(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i) {
                const int which = (i + t) % 2;
                const TAesCbcText& k = which == 0 ? text : other;
                const std::vector<std::uint8_t>& m = messages[i % 40];
                std::vector<std::uint8_t> c(m.size() + AesBlockSize), p(m.size() + AesBlockSize);
                c.resize(k.Encrypt(iv.data(), m.data(), m.size(), c.data()));
                const long size = k.Decrypt(iv.data(), c.data(), c.size(), p.data());
                p.resize(size < 0 ? 0 : std::size_t(size));
                failures += c != expected[which][i % 40] || size != long(m.size()) || p != m;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(CryptSupport, Base64DecodingReadsLikeQtsDefaultDecoding) {
    // Valid texts of every length, then any bytes: padding in the middle, blanks, bytes above 127.
    std::vector<QByteArray> inputs;
    QByteArray data;
    for (int n = 0; n < 70; ++n) {
        inputs.push_back(data.toBase64());
        data.append(char(n * 37 + 11));
    }
    std::uint32_t state = 12345;
    const auto next = [&] { return state = state * 1103515245u + 12345u; };
    const QByteArray alphabet = "ABCXYZabcxyz0189+/=-_ \r\n\t.*\xc3\xa4\xff\x80";
    for (int round = 0; round < 2000; ++round) {
        QByteArray text;
        for (int k = int(next() >> 16) % 40; k > 0; --k)
            text.append(round % 2 ? alphabet[qsizetype(next() >> 16) % alphabet.size()] : char(next() >> 16));
        inputs.push_back(text);
    }
    for (const QByteArray& input : inputs) {
        std::vector<std::uint8_t> out(std::size_t(input.size()) * 3 / 4 + 1);
        const std::size_t size = DecodeBase64(input, out.data());
        const QByteArray expected = QByteArray::fromBase64(input);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(size)), expected)
            << input.toHex().constData();
    }
}

TEST(CryptSupport, WipeZeroesAndRandomBytesDiffer) {
    std::vector<std::uint8_t> a(32), b(32);
    RandomBytes(a.data(), a.size());
    RandomBytes(b.data(), b.size());
    EXPECT_NE(a, b);
    EXPECT_FALSE(SameBytes(a.data(), b.data(), a.size()));
    EXPECT_TRUE(SameBytes(a.data(), a.data(), a.size()));
    Wipe(a.data(), a.size());
    EXPECT_EQ(a, std::vector<std::uint8_t>(32, 0));
}

// Small draws come from a reserve per thread: across several refills no draw repeats another or is
// wiped (zero) memory, large draws bypass it, and a forked child never continues its parent's reserve.
TEST(CryptSupport, RandomBytesNeverRepeatAcrossRefillsOrForks) {
    std::set<std::vector<std::uint8_t>> seen;
    for (std::size_t size : {64u, 16u, 64u, 250u, 1u, 64u, 5000u}) {
        for (int i = 0; i < 40; ++i) {
            std::vector<std::uint8_t> draw(size);
            RandomBytes(draw.data(), draw.size());
            if (size >= 16) {
                EXPECT_NE(draw, std::vector<std::uint8_t>(size, 0)) << size;
                EXPECT_TRUE(seen.insert(draw).second) << size;
            }
        }
    }

    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::uint8_t draw[64];
        RandomBytes(draw, sizeof draw);
        _exit(write(channel[1], draw, sizeof draw) == ssize_t(sizeof draw) ? 0 : 1);
    }
    std::vector<std::uint8_t> parent(64), fromChild(64);
    RandomBytes(parent.data(), parent.size());
    ASSERT_EQ(read(channel[0], fromChild.data(), fromChild.size()), ssize_t(fromChild.size()));
    int status = 0;
    waitpid(child, &status, 0);
    close(channel[0]);
    close(channel[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(parent, fromChild);
}

} // namespace
