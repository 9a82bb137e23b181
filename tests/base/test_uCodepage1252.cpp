// Windows-1252: the typographic bytes 0x80-0x9F, the undefined ones, round trips and unmappable text.
#include "uCodepage1252.h"

#include <gtest/gtest.h>

TEST(Codepage1252, TypographicRangeAndRoundTrip) {
    // Each pair is a byte and the character it must decode to and encode from: typographic bytes,
    // undefined bytes that map to the control character with the same number, and letters above
    // and below that range.
    const std::pair<unsigned char, char16_t> cases[] = {
        {0x80, u'€'},   {0x84, u'„'},   {0x8A, u'Š'},   {0x93, u'“'}, {0x96, u'–'}, {0x9F, u'Ÿ'},
        {0x81, 0x0081}, {0x8D, 0x008D}, {0x9D, 0x009D}, {0xC4, u'Ä'}, {0xDF, u'ß'}, {0x41, u'A'},
    };
    for (const auto& [byte, ch] : cases) {
        EXPECT_EQ(DecodeWindows1252(QByteArray(1, char(byte))), QString(QChar(ch))) << int(byte);
        EXPECT_EQ(EncodeWindows1252(QString(QChar(ch))), QByteArray(1, char(byte))) << int(byte);
    }
    // All 256 bytes must survive decoding and re-encoding, which needs every byte, the undefined
    // ones included, to decode to a distinct character.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(EncodeWindows1252(DecodeWindows1252(all)), all);
}

TEST(Codepage1252, UnmappableCharactersBecomeOneQuestionMark) {
    // U+0100 is outside the code page, and U+1F600 takes two UTF-16 units (a surrogate pair); each
    // still becomes a single '?'.
    EXPECT_EQ(EncodeWindows1252(QStringLiteral("a\u0100b\U0001F600c")), QByteArray("a?b?c"));
    EXPECT_FALSE(IsWindows1252Char(QChar(0x0100)));
    EXPECT_TRUE(IsWindows1252Char(QChar(0x20AC)));
}
