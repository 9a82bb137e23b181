/*
 * Converts between UTF-16 text and Windows-1252 bytes. Characters below 0x80 and in 0xA0..0xFF
 * keep their value as the byte; the 32 bytes 0x80..0x9F go through the High table in both
 * directions. ByteOf does the reverse lookup by linear search and is shared by IsWindows1252Char
 * and AppendWindows1252.
 */
#include "uCodepage1252.h"

#include <array>

namespace {
// 0x80..0x9F; the undefined bytes map to the C1 control of the same value.
constexpr std::array<char16_t, 32> High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of a character, or -1.
int ByteOf(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < int(High.size()); ++i)
        if (High[i] == c)
            return 0x80 + i;
    return -1;
}
} // namespace

bool IsWindows1252Char(QChar AChar) { return ByteOf(AChar.unicode()) >= 0; }

QByteArray EncodeWindows1252(QStringView AText) {
    QByteArray result;
    AppendWindows1252(result, AText);
    return result;
}

void AppendWindows1252(QByteArray& ATarget, QStringView AText) {
    const qsizetype offset = ATarget.size();
    // One byte per UTF-16 unit is the most the output can need; a surrogate pair takes two units
    // but writes one byte, so the excess is cut off at the end.
    ATarget.resize(offset + AText.size());
    char* out = ATarget.data() + offset;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (c.unicode() < 0x80) { // nearly every character
            *out++ = char(c.unicode());
            continue;
        }
        // A surrogate pair is one character: one '?'.
        if (c.isHighSurrogate() && i + 1 < AText.size() && AText[i + 1].isLowSurrogate())
            ++i;
        // For a surrogate pair c is still the high surrogate, which ByteOf maps to -1, so the pair
        // becomes one '?'.
        const int b = ByteOf(c.unicode());
        *out++ = char(b < 0 ? '?' : b);
    }
    ATarget.truncate(out - ATarget.constData());
}

QString DecodeWindows1252(QByteArrayView ABytes) {
    // Every byte yields exactly one character, so the string is sized up front and filled in
    // place.
    QString result(ABytes.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (const char ch : ABytes) {
        const auto b = static_cast<unsigned char>(ch);
        *out++ = QChar(b >= 0x80 && b <= 0x9F ? High[b - 0x80] : char16_t(b));
    }
    return result;
}
