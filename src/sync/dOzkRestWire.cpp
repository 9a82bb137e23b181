/*
 * Implements the wire helpers. Credentials are encoded to Base64 through a chosen text encoding,
 * date-times are converted to and from ISO 8601 text, and the committee-date answer is split into
 * ID and date pairs. The JSON writer builds an object as a byte array that starts with "{" and is
 * closed only by ToJson. Members are appended in call order, and Quote escapes names, values and
 * string arrays alike.
 */
#include "dOzkRestWire.h"

#include "uErrors.h"
#include "uSupport.h"

#include <QStringEncoder>

namespace OzkWire {

QString EncBase64(const QString& AInput, QStringConverter::Encoding AEncoding) {
    QStringEncoder encoder(AEncoding);
    // The encoding decides the bytes, so the same text gives different Base64 in Latin-1 and in
    // UTF-8 whenever it holds a non-ASCII character.
    const QByteArray bytes = encoder.encode(AInput);
    // Base64 output is pure ASCII, so reading it as Latin-1 keeps it unchanged.
    return QString::fromLatin1(bytes.toBase64());
}

QString DateTimeToWire(const TDateTime& AValue) { return DateTimeToISO8601UTC(AValue); }

TDateTime WireToDateTime(const QString& AText) {
    // The server writes "no date" as the zero date of its database; it reads as 1980.
    return ISO8601ToLocalDateTime(FixEarlyDateText(AText.trimmed()));
}

QList<QPair<QString, TDateTime>> ParseCommitteeDates(const QByteArray& AText) {
    QList<QPair<QString, TDateTime>> result;
    QString text = QString::fromUtf8(AText);
    // Line feeds are removed before splitting on carriage returns, so each CRLF-terminated line
    // yields one entry; SkipEmptyParts drops blank lines and the final terminator.
    text.remove(QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Only the first '=' splits, so everything after it, including further '=' characters,
        // belongs to the date part.
        const qsizetype pos = line.indexOf(QLatin1Char('='));
        if (pos < 0)
            throw EConvertError(QStringLiteral("Ungültige Zeile in den Gremiendaten: '%1'").arg(line.left(64)));
        QString date = line.mid(pos + 1);
        // The answer separates date and time with a space; "yyyy-MM-dd HH:mm:ss" becomes
        // "yyyy-MM-ddTHH:mm:ss" for the ISO parser.
        date.replace(QLatin1Char(' '), QLatin1Char('T'));
        result.append({line.left(pos), WireToDateTime(date)});
    }
    return result;
}

QByteArray TAsciiJsonWriter::Quote(const QString& AValue) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // Reserves room for one byte per character plus both quotes; escapes grow the buffer beyond
    // that.
    out.reserve(AValue.size() + 2);
    out += '"';
    for (const QChar ch : AValue) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'"':
            out += "\\\"";
            break;
        case u'\\':
            out += "\\\\";
            break;
        case u'/':
            out += "\\/";
            break;
        // Codes 8, 9, 10, 12 and 13 are backspace, tab, line feed, form feed and carriage return.
        case 8:
            out += "\\b";
            break;
        case 9:
            out += "\\t";
            break;
        case 10:
            out += "\\n";
            break;
        case 12:
            out += "\\f";
            break;
        case 13:
            out += "\\r";
            break;
        default:
            if (c < 32 || c > 127) {
                out += "\\u";
                out += hex[(c >> 12) & 0xF];
                out += hex[(c >> 8) & 0xF];
                out += hex[(c >> 4) & 0xF];
                out += hex[c & 0xF];
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
    return out;
}

void TAsciiJsonWriter::AddName(const QString& AName) {
    // FText starts as "{", so a size above 1 means a member is already written and the next needs
    // a comma.
    if (FText.size() > 1)
        FText += ',';
    FText += Quote(AName);
    FText += ':';
}

void TAsciiJsonWriter::AddString(const QString& AName, const QString& AValue) {
    AddName(AName);
    FText += Quote(AValue);
}

void TAsciiJsonWriter::AddBoolean(const QString& AName, bool AValue) {
    AddName(AName);
    FText += AValue ? "true" : "false";
}

QByteArray TAsciiJsonWriter::StringArray(const QStringList& AValues) {
    QByteArray out = "[";
    for (qsizetype i = 0; i < AValues.size(); ++i) {
        if (i > 0)
            out += ',';
        out += Quote(AValues[i]);
    }
    return out + ']';
}

} // namespace OzkWire
