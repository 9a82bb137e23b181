/*
 * Writes a JSON array of records by hand into a QByteArray. A record's JsonMembers calls are
 * collected as TMember entries. These are put into name order with a permutation computed once per
 * record type, and extra members are merged in by binary search. EndObject prints the members with
 * four-space indentation per level. AppendJsonString encodes UTF-16 to escaped UTF-8 in one pass,
 * and formatted dates are cached by their bits. The calls run in this order: the constructor, then
 * BeginObject, AddText/AddNumber and EndObject for each object, and Finish last.
 */
#include "uCliJsonWriter.h"

#include "uSupport.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <numeric>

namespace {
constexpr char HexDigits[] = "0123456789abcdef";

void AppendNumber(QByteArray& AOut, int AValue) {
    // Sixteen bytes hold any int; the longest, "-2147483648", has 11 characters.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof(digits), AValue).ptr;
    AOut.append(digits, end - digits);
}

bool NameBefore(const char* A, const char* B) { return std::strcmp(A, B) < 0; }
} // namespace

void AppendJsonString(QByteArray& AOut, QStringView AText) {
    // Room for the worst case (six bytes per unit), cut back at the end.
    const qsizetype start = AOut.size();
    AOut.resize(start + 2 + AText.size() * 6);
    // The pointer is taken after the resize; nothing reallocates the buffer until the truncate.
    char* p = AOut.data() + start;
    *p++ = '"';
    const char16_t* s = AText.utf16();
    const char16_t* const end = s + AText.size();
    while (s != end) {
        const char16_t u = *s++;
        if (u < 0x80) {
            if (u >= 0x20 && u != u'"' && u != u'\\') {
                *p++ = char(u);
                continue;
            }
            *p++ = '\\';
            switch (u) {
            case u'"':
                *p++ = '"';
                break;
            case u'\\':
                *p++ = '\\';
                break;
            case u'\b':
                *p++ = 'b';
                break;
            case u'\f':
                *p++ = 'f';
                break;
            case u'\n':
                *p++ = 'n';
                break;
            case u'\r':
                *p++ = 'r';
                break;
            case u'\t':
                *p++ = 't';
                break;
            default:
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = HexDigits[u >> 4];
                *p++ = HexDigits[u & 0xF];
            }
        } else if (u < 0x800) {
            *p++ = char(0xC0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *p++ = char(0xE0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && s != end && QChar::isLowSurrogate(*s)) {
            // A high surrogate followed by a low surrogate is joined into one code point and
            // written as four bytes; for example, D83D DE00 becomes U+1F600, F0 9F 98 80.
            const char32_t c = QChar::surrogateToUcs4(u, *s++);
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            // A surrogate without its partner has no UTF-8 form: escaped, as Qt writes it.
            *p++ = '\\';
            *p++ = 'u';
            for (const int shift : {12, 8, 4, 0})
                *p++ = HexDigits[(u >> shift) & 0xF];
        }
    }
    *p++ = '"';
    // Cuts the reserve back to the bytes actually written.
    AOut.truncate(p - AOut.constData());
}

TCliJsonArrayWriter::TCliJsonArrayWriter(QByteArray& AOut) : FOut(AOut) { FOut += "[\n"; }

TCliJsonArrayWriter::~TCliJsonArrayWriter() = default;

void TCliJsonArrayWriter::Text(const char* AName, const QString& AValue) {
    // Stores a pointer to the record's QString, not a copy, which is why the record must live
    // until EndObject. Numbers and dates are stored by value.
    FMembers.push_back(TMember{AName, TKind::Text, 0, &AValue, {}});
}

void TCliJsonArrayWriter::Number(const char* AName, int AValue) {
    FMembers.push_back(TMember{AName, TKind::Number, AValue, nullptr, {}});
}

void TCliJsonArrayWriter::Date(const char* AName, TDateTime AValue) {
    FMembers.push_back(TMember{AName, TKind::Date, 0, nullptr, AValue});
}

// Returns the indices of the members in name order. stable_sort keeps equal names in listing
// order. quint16 limits a record to 65536 members. The static in BeginObject computes this once
// per record type, so each later call must list the same names in the same order.
std::vector<quint16> TCliJsonArrayWriter::SortedOrder(const std::vector<TMember>& AMembers) {
    std::vector<quint16> order(AMembers.size());
    std::iota(order.begin(), order.end(), quint16(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](quint16 a, quint16 b) { return NameBefore(AMembers[a].Name, AMembers[b].Name); });
    return order;
}

// Copies the collected members into FSorted in the given order.
void TCliJsonArrayWriter::ApplyOrder(const std::vector<quint16>& AOrder) {
    FSorted.clear();
    for (const quint16 i : AOrder)
        FSorted.push_back(FMembers[i]);
}

void TCliJsonArrayWriter::Insert(const TMember& AMember) {
    // Binary search over names by strcmp; FSorted must already be in name order, which ApplyOrder
    // and earlier inserts keep.
    const auto at = std::lower_bound(FSorted.begin(), FSorted.end(), AMember,
                                     [](const TMember& a, const TMember& b) { return NameBefore(a.Name, b.Name); });
    if (at != FSorted.end() && std::strcmp(at->Name, AMember.Name) == 0)
        *at = AMember; // as QJsonObject::insert: the later value replaces the earlier
    else
        FSorted.insert(at, AMember);
}

void TCliJsonArrayWriter::AddText(const char* AName, const QString& AValue) {
    Insert(TMember{AName, TKind::Text, 0, &AValue, {}});
}

void TCliJsonArrayWriter::AddNumber(const char* AName, int AValue) {
    Insert(TMember{AName, TKind::Number, AValue, nullptr, {}});
}

void TCliJsonArrayWriter::WriteDate(TDateTime AValue) {
    // Keys by the 64 bits of the value, so equal dates share one formatted, quoted text and skip
    // the time zone conversion.
    const quint64 key = std::bit_cast<quint64>(AValue.Value());
    auto it = FDates.constFind(key);
    if (it == FDates.constEnd()) {
        QByteArray text;
        AppendJsonString(text, DateTimeToISO8601UTC(AValue));
        it = FDates.insert(key, text);
    }
    FOut += *it;
}

void TCliJsonArrayWriter::EndObject() {
    // Puts a comma before every object but the first; FObjects counts the objects written so far.
    FOut += FObjects++ > 0 ? ",\n    {\n" : "    {\n";
    for (size_t i = 0; i < FSorted.size(); ++i) {
        const TMember& m = FSorted[i];
        FOut += "        \"";
        FOut += m.Name;
        FOut += "\": ";
        switch (m.Kind) {
        case TKind::Text:
            AppendJsonString(FOut, *m.Text);
            break;
        case TKind::Number:
            AppendNumber(FOut, m.Number);
            break;
        case TKind::Date:
            WriteDate(m.Date);
            break;
        }
        // Puts a comma after every member but the last.
        FOut += i + 1 < FSorted.size() ? ",\n" : "\n";
    }
    FOut += "    }";
}

// An empty array gives "[" and "]" on two lines; otherwise the last object is closed by a line
// break before "]".
void TCliJsonArrayWriter::Finish() { FOut += FObjects > 0 ? "\n]\n" : "]\n"; }
