// Encryption header, encrypted texts and the hexadecimal helpers of TCipherData.

#include "CipherTestSupport.h"
#include "uTestKeyDerivation.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QString MessageOf(const std::function<void()>& aAction) {
    try {
        aAction();
    } catch (const ECipherError& e) {
        return e.Message();
    }
    return QStringLiteral("<kein Fehler>");
}

// Each size in the list is negative, zero or not a multiple of 16 (1048575 is one below 2^20), so
// constructing with it must throw. 16 and 1048576 (2^20) are accepted, and a cipher built with
// either holds no keys until a header is opened or made.
TEST(CipherData, RejectsBlockSizesThatAreNoPositiveMultipleOf16) {
    for (int size : {-16, 0, 1, 15, 17, 1048575})
        EXPECT_EQ(MessageOf([&] { TCipherData cipher(size); }), QStringLiteral("Error Message")) << size;
    EXPECT_EQ(TCipherData(16).StreamBlockSize(), 16);
    EXPECT_FALSE(TCipherData(1048576).HasKeys());
}

// Text operations on a cipher without keys throw EAssertionFailed, a type other than ECipherError,
// so MessageOf would not catch them and they cannot pass for ordinary decryption failures.
TEST(CipherData, OperationsWithoutKeysAreProgrammingErrors) {
    TCipherData cipher(16);
    EXPECT_THROW(cipher.EncryptString(QStringLiteral("x")), EAssertionFailed);
    EXPECT_THROW(cipher.DecryptString(QStringLiteral("x")), EAssertionFailed);
    EXPECT_THROW(cipher.ChangePassword(QStringLiteral("x")), EAssertionFailed);
}

// --- Encryption header -------------------------------------------------------------------------

TEST(GlobalHeader, ReferenceHeaderOpensOnlyWithItsPassword) {
    TCipherData cipher(16);
    // A wrong password makes DecryptGlobalHeader return false and leaves the cipher without keys.
    // Only the test password then opens the reference header and installs the keys.
    EXPECT_FALSE(cipher.DecryptGlobalHeader(QStringLiteral("Kennwort fur Tests"), ReferenceHeader()));
    EXPECT_FALSE(cipher.HasKeys());
    EXPECT_TRUE(cipher.DecryptGlobalHeader(TestPassword(), ReferenceHeader()));
    EXPECT_TRUE(cipher.HasKeys());
    // The reference text was encrypted with the content keys derived from the reference KEK.
    EXPECT_EQ(cipher.DecryptString(QString::fromLatin1(ReadReferenceFile(QStringLiteral("reference_text.txt")))),
              QStringLiteral("Größe 📄 Sitzung am 12.03."));
}

// New and changed headers carry 2^20 iterations; the older 2^15 ones still open and ask to be rewritten.
TEST(GlobalHeader, NewHeaderHasTheStoredLayoutAndOpensInAnotherCipher) {
    const TWrittenIterationExponent product;
    TCipherData writer(16);
    const QByteArray header = writer.NewGlobalHeader(QStringLiteral("Neu-Kennwort"));
    // A new header is exactly GlobalHeaderSize bytes long. The checks below treat its first 5
    // bytes as a prefix shared by every new header, and bytes 5 to 31 as material that differs
    // from one header to the next.
    ASSERT_EQ(header.size(), TCipherData::GlobalHeaderSize);
    EXPECT_EQ(header.left(5), QByteArray("\x00Ozk\x14", 5));
    EXPECT_FALSE(TCipherData::HeaderNeedsStrengthening(header));
    // The older reference header reports that it needs strengthening. A fresh header and one
    // rewritten by ChangePassword do not.
    EXPECT_TRUE(TCipherData::HeaderNeedsStrengthening(ReferenceHeader())); // exponent 15
    const QByteArray changed = ReferenceCipher().ChangePassword(TestPassword());
    EXPECT_EQ(changed.left(5), header.left(5));
    EXPECT_FALSE(TCipherData::HeaderNeedsStrengthening(changed));
    // Empty, 79-byte and all-zero inputs give false instead of throwing, so the check can run on
    // any stored bytes before anything tries to open them.
    for (const QByteArray& malformed : {QByteArray(), header.left(79), QByteArray(80, '\0')})
        EXPECT_FALSE(TCipherData::HeaderNeedsStrengthening(malformed));
    EXPECT_TRUE(writer.HasKeys());

    TCipherData reader(16);
    // The password is compared exactly, so a difference only in letter case fails.
    EXPECT_FALSE(reader.DecryptGlobalHeader(QStringLiteral("neu-kennwort"), header));
    ASSERT_TRUE(reader.DecryptGlobalHeader(QStringLiteral("Neu-Kennwort"), header));
    // Text encrypted by the writer opens in a separate reader, so the header and the password
    // alone are enough to rebuild the text keys.
    EXPECT_EQ(reader.DecryptString(writer.EncryptString(QStringLiteral("Ratsmitglied"))),
              QStringLiteral("Ratsmitglied"));

    // A second header has a new salt and a new KEK.
    TCipherData other(16);
    const QByteArray otherHeader = other.NewGlobalHeader(QStringLiteral("Neu-Kennwort"));
    // Two headers made with the same password still differ in bytes 5 to 31. A reader of the first
    // header cannot decrypt text from the second cipher.
    EXPECT_NE(otherHeader.mid(5, 27), header.mid(5, 27));
    EXPECT_THROW(reader.DecryptString(other.EncryptString(QStringLiteral("x"))), ECipherError);
}

TEST(GlobalHeader, MalformedHeadersRaiseTheirErrors) {
    const QByteArray good = ReferenceHeader();
    // Returns a copy of the good header with the single byte at aOffset set to aValue.
    auto changed = [&](int aOffset, char aValue) {
        QByteArray header = good;
        header[aOffset] = aValue;
        return header;
    };
    struct Case {
        const char* name;
        QByteArray header;
        const char* message;
    };
    // Each case pairs a header that cannot be parsed with the exact message DecryptGlobalHeader
    // must throw. Changes at offsets 0 to 2 give format or version errors, and byte 4 set to 21 or
    // 31 gives "Unsupported version".
    const Case cases[] = {
        {"empty", QByteArray(), "Error Message"},
        {"79 bytes", good.left(79), "Error Message"},
        {"magic", changed(2, 'Z'), "Unknown format"},
        {"magic and version", changed(1, 'o'), "Unknown format"},
        {"version 1", changed(0, 1), "Unsupported version"},
        // 2^31 (or 2^21) iterations would stall the login; never written by this system.
        {"exponent 31", changed(4, 31), "Unsupported version"},
        {"exponent 21", changed(4, 21), "Unsupported version"},
    };
    // A fresh cipher is used per case so that HasKeys shows whether a throwing call installed keys
    // before failing.
    for (const Case& c : cases) {
        TCipherData cipher(16);
        EXPECT_EQ(MessageOf([&] { cipher.DecryptGlobalHeader(TestPassword(), c.header); }),
                  QString::fromLatin1(c.message))
            << c.name;
        EXPECT_FALSE(cipher.HasKeys()) << c.name;
    }
}

// Unlike the cases above, these changes keep the header parseable, so DecryptGlobalHeader returns
// false instead of throwing.
TEST(GlobalHeader, AnyChangedByteFailsVerification) {
    const QByteArray good = ReferenceHeader();
    // Byte 4 is part of the salt: 47 gives the same iteration count (47 mod 32 = 15) but another key.
    const std::pair<int, char> changes[] = {{4, 47}, {4, 14}, {5, 0x55}, {31, 0x10},
                                            {32, 1}, {63, 2}, {64, 3},   {79, 4}};
    // Each pair XORs a non-zero value into one byte, at offsets from 4 up to the last byte, 79.
    // The byte therefore always changes.
    for (auto [offset, value] : changes) {
        QByteArray header = good;
        header[offset] = char(header[offset] ^ value);
        TCipherData cipher(16);
        EXPECT_FALSE(cipher.DecryptGlobalHeader(TestPassword(), header)) << offset;
        EXPECT_FALSE(cipher.HasKeys()) << offset;
    }
    // Extra bytes after the 80 are not part of the header.
    TCipherData cipher(16);
    // Only the first 80 bytes are read as the header, so an appended tail still opens.
    EXPECT_TRUE(cipher.DecryptGlobalHeader(TestPassword(), good + QByteArray("tail")));
}

// A failed verification on a cipher that already has keys returns false but keeps those keys, so
// texts encrypted earlier still decrypt.
TEST(GlobalHeader, FailedVerificationKeepsTheKeys) {
    TCipherData cipher(16);
    const QByteArray header = cipher.NewGlobalHeader(QStringLiteral("eins"));
    const QString stored = cipher.EncryptString(QStringLiteral("Wert"));
    EXPECT_FALSE(cipher.DecryptGlobalHeader(QStringLiteral("zwei"), header));
    EXPECT_EQ(cipher.DecryptString(stored), QStringLiteral("Wert"));
}

// ChangePassword writes a header with new bytes 5 to 31 but keeps the text keys. Texts stored
// under the old password therefore still decrypt, here and in a reader that opens the new header
// with the new password.
TEST(GlobalHeader, ChangedPasswordKeepsTheKeysAndStoredTexts) {
    TCipherData cipher(16);
    const QByteArray oldHeader = cipher.NewGlobalHeader(QStringLiteral("alt"));
    const QString stored = cipher.EncryptString(QStringLiteral("Notiz zur Sitzung"));
    const QByteArray newHeader = cipher.ChangePassword(QStringLiteral("neu ÄÖÜ"));
    EXPECT_NE(newHeader.mid(5, 27), oldHeader.mid(5, 27));
    EXPECT_EQ(cipher.DecryptString(stored), QStringLiteral("Notiz zur Sitzung"));

    TCipherData reader(16);
    EXPECT_FALSE(reader.DecryptGlobalHeader(QStringLiteral("alt"), newHeader));
    ASSERT_TRUE(reader.DecryptGlobalHeader(QStringLiteral("neu ÄÖÜ"), newHeader));
    EXPECT_EQ(reader.DecryptString(stored), QStringLiteral("Notiz zur Sitzung"));
}

// Each opened or newly made header replaces the text keys as a whole. Texts of the previous key
// set then fail with "Decryption failed", and reopening the old header restores them.
TEST(GlobalHeader, AnotherHeaderReplacesTheTextKeys) {
    TCipherData cipher(16);
    ASSERT_TRUE(cipher.DecryptGlobalHeader(TestPassword(), ReferenceHeader()));
    const QString referenceText = QString::fromLatin1(ReadReferenceFile(QStringLiteral("reference_text.txt")));
    const QString referencePlain = cipher.DecryptString(referenceText);

    // NewGlobalHeader on a cipher that already holds keys discards them in favour of new ones.
    const QByteArray newHeader = cipher.NewGlobalHeader(QStringLiteral("neu"));
    EXPECT_EQ(MessageOf([&] { cipher.DecryptString(referenceText); }), QStringLiteral("Decryption failed"));
    const QString stored = cipher.EncryptString(QStringLiteral("unter dem neuen Schlüssel"));
    TCipherData reader(16);
    ASSERT_TRUE(reader.DecryptGlobalHeader(QStringLiteral("neu"), newHeader));
    EXPECT_EQ(reader.DecryptString(stored), QStringLiteral("unter dem neuen Schlüssel"));

    // Back on the reference header: the stored reference text opens again, the other one no longer.
    ASSERT_TRUE(cipher.DecryptGlobalHeader(TestPassword(), ReferenceHeader()));
    EXPECT_EQ(cipher.DecryptString(referenceText), referencePlain);
    EXPECT_EQ(MessageOf([&] { cipher.DecryptString(stored); }), QStringLiteral("Decryption failed"));
}

// The core stops its threads before a key change; should a text operation still overlap one, it must
// neither use a freed key set (the sanitizer build would report it) nor mix two.
TEST(GlobalHeader, TextsDuringAKeyChangeUseEitherTheOldOrTheNewKeysWhole) {
    // first carries the reference keys and second the keys of a fresh header. These are the only
    // two key sets that shared can hold during the switches below.
    const TCipherData& first = ReferenceCipher();
    TCipherData second(16);
    const QByteArray secondHeader = second.NewGlobalHeader(QStringLiteral("zwei"));

    TCipherData shared(16);
    ASSERT_TRUE(shared.DecryptGlobalHeader(TestPassword(), ReferenceHeader()));
    std::atomic<bool> done{false};
    std::vector<QString> stored[2];
    std::vector<std::thread> threads;
    // Two threads encrypt without pause under shared's current keys until done is set. Each
    // appends to its own vector, so the vectors need no lock.
    for (auto* texts : {&stored[0], &stored[1]})
        threads.emplace_back([&shared, &done, texts] {
            while (!done)
                texts->push_back(shared.EncryptString(QStringLiteral("Wert")));
        });
    // The switch to the second header and back gives two key changes while encryption runs. The &&
    // skips the second switch if the first fails, and changed records that failure.
    const bool changed = shared.DecryptGlobalHeader(QStringLiteral("zwei"), secondHeader) &&
                         shared.DecryptGlobalHeader(TestPassword(), ReferenceHeader());
    done = true;
    for (auto& thread : threads)
        thread.join();

    // A text sealed with a mix of both key sets would open under neither.
    const auto opens = [](const TCipherData& aReader, const QString& aText) {
        try {
            return aReader.DecryptString(aText) == QStringLiteral("Wert");
        } catch (const ECipherError&) {
            return false;
        }
    };
    int failures = 0;
    for (const auto& texts : stored)
        for (const QString& text : texts)
            failures += !opens(first, text) && !opens(second, text);
    ASSERT_TRUE(changed);
    EXPECT_EQ(failures, 0);
    // Only stored[0] is checked to be non-empty, so this confirms that at least one thread
    // encrypted at all.
    EXPECT_FALSE(stored[0].empty());
}

// --- Encrypted texts ---------------------------------------------------------------------------

TEST(EncryptedText, RoundTripsAndHasTheStoredLength) {
    const TCipherData& cipher = ReferenceCipher();
    const QString values[] = {QString(),          QStringLiteral("a"), QString(15, u'x'),
                              QString(16, u'y'),  QString(17, u'z'),   QStringLiteral("Größe äöü ß € 📄"),
                              QString(5000, u'ö')};
    for (const QString& value : values) {
        const QString stored = cipher.EncryptString(value);
        // The size check below counts UTF-8 bytes, not QString characters, so "ö" and "📄" count as
        // several bytes.
        const qsizetype utf8 = value.toUtf8().size();
        // IV + padded ciphertext (always at least one padding byte) + tag.
        EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1()).size(), 16 + (utf8 / 16 + 1) * 16 + 16);
        EXPECT_EQ(cipher.DecryptString(stored), value);
    }
    // A new IV every time.
    EXPECT_NE(cipher.EncryptString(QStringLiteral("gleich")), cipher.EncryptString(QStringLiteral("gleich")));
}

TEST(EncryptedText, EveryChangedCharacterFailsDecryption) {
    const TCipherData& cipher = ReferenceCipher();
    const QString stored = cipher.EncryptString(QStringLiteral("Sitzungsprotokoll"));
    // The last character before the padding also carries unused bits; all others carry only data bits.
    const qsizetype last = stored.size() - stored.count(u'=') - 1;
    for (qsizetype i = 0; i < last; ++i) {
        QString tampered = stored;
        // Swapping between 'A' and 'B' always changes the character and keeps it inside the Base64
        // alphabet.
        tampered[i] = tampered[i] == u'A' ? u'B' : u'A';
        EXPECT_EQ(MessageOf([&] { cipher.DecryptString(tampered); }), QStringLiteral("Decryption failed")) << i;
    }
}

TEST(EncryptedText, StrayCharactersInTheBase64AreIgnored) {
    const TCipherData& cipher = ReferenceCipher();
    QString stored = cipher.EncryptString(QStringLiteral("Vorlage"));
    // Inserting from the highest position down means each later insert lands at its offset in the
    // unmodified text.
    stored.insert(40, QStringLiteral("\r\n"));
    stored.insert(20, QStringLiteral(" *.ä"));
    stored.insert(0, QStringLiteral("\t"));
    EXPECT_EQ(cipher.DecryptString(stored), QStringLiteral("Vorlage"));
    // The same text as stored bytes (UTF-8: the ä is two bytes outside the alphabet).
    EXPECT_EQ(cipher.DecryptStringBytes(stored.toUtf8()), QStringLiteral("Vorlage"));
    // Chopping 8 bytes from the end removes real Base64 characters, so the tag no longer matches.
    EXPECT_EQ(MessageOf([&] { cipher.DecryptStringBytes(stored.toUtf8().chopped(8)); }),
              QStringLiteral("Decryption failed"));
}

TEST(EncryptedText, MalformedOrForeignTextsFail) {
    const TCipherData& cipher = ReferenceCipher();
    const QString badPadding = QString::fromLatin1(ReadReferenceFile(QStringLiteral("reference_badpadding.txt")));
    TCipherData other(16);
    other.NewGlobalHeader(QStringLiteral("anderes"));
    const QString inputs[] = {
        QString(),
        QStringLiteral("AAAA"),
        QString::fromLatin1(QByteArray(47, 'x').toBase64()), // one byte short of IV, block and tag
        QString::fromLatin1(QByteArray(49, 'x').toBase64()), // not whole blocks
        QString::fromLatin1(QByteArray(64, 'x').toBase64()),
        QStringLiteral("Klartext, nie verschlüsselt"),
        badPadding, // correct tag, invalid padding byte
        other.EncryptString(QStringLiteral("fremd")),
    };
    // Malformed, foreign and unauthenticated inputs all give the same "Decryption failed" message.
    for (const QString& input : inputs)
        EXPECT_EQ(MessageOf([&] { cipher.DecryptString(input); }), QStringLiteral("Decryption failed")) << Text(input);
}

// Four threads make 300 round trips each through one const cipher with no lock of their own. Any
// mismatch is counted atomically.
TEST(EncryptedText, OneCipherServesManyThreads) {
    const TCipherData& cipher = ReferenceCipher();
    std::vector<std::thread> threads;
    threads.reserve(4);
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const QString value = QStringLiteral("Thread %1 Wert %2").arg(t).arg(i);
                if (cipher.DecryptString(cipher.EncryptString(value)) != value)
                    ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// --- Hexadecimal text --------------------------------------------------------------------------

TEST(HexText, BytesToHexIsUppercaseWithoutSeparators) {
    // Each byte becomes two uppercase hex digits with nothing between them, and an empty input
    // gives an empty string.
    EXPECT_EQ(TCipherData::TBytesToHex(QByteArray("\x00\x0F\xA0\xFF\x5c", 5)), QStringLiteral("000FA0FF5C"));
    EXPECT_EQ(TCipherData::TBytesToHex(QByteArray()), QString());
}

TEST(HexText, HexToBytesIsLenient) {
    // Characters that are not hex digits are skipped and case is ignored. Digits pair up into
    // bytes, and a lone final digit becomes a byte of its own value. For example, in "gÄ1" only
    // "1" remains, giving 0x01.
    const std::pair<const char16_t*, QByteArray> cases[] = {
        {u"000FA0FF", QByteArray("\x00\x0F\xA0\xFF", 4)},
        {u"000fa0Ff", QByteArray("\x00\x0F\xA0\xFF", 4)},
        {u"00 0f:a0-ff\n", QByteArray("\x00\x0F\xA0\xFF", 4)},
        {u"ABC", QByteArray("\xAB\x0C", 2)}, // trailing single digit is a byte of its value
        {u"xAyBz", QByteArray("\xAB", 1)},
        {u"gÄ1", QByteArray("\x01", 1)},
        {u"", QByteArray()},
        {u"Ozk!", QByteArray()},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(TCipherData::HexToTBytes(QString::fromUtf16(text)), bytes) << Text(QString::fromUtf16(text));
    const QByteArray header = ReferenceHeader();
    // An 80-byte header survives the hex round trip unchanged.
    EXPECT_EQ(TCipherData::HexToTBytes(TCipherData::TBytesToHex(header)), header);
}

} // namespace
