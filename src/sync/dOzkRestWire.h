#pragma once
// The wire format of the RIS REST interface: credential encoding, date-times, the pure-ASCII JSON bodies
// and the committee-date text. Pure functions; thread-safe.

#include "uDateTime.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringConverter>
#include <QStringList>

namespace OzkWire {

// Longest text of a write-body member marked as cut (name, file extension, object ID).
inline constexpr int MaxBodyTextLength = 255;

// Base64 (MIME alphabet, no line breaks) of the bytes of AInput in AEncoding.
QString EncBase64(const QString& AInput, QStringConverter::Encoding AEncoding);

// A local date-time as wire text: milliseconds dropped, shifted to UTC, "yyyy-MM-ddTHH:mm:ss.000Z".
QString DateTimeToWire(const TDateTime& AValue);
// Wire text to local date-time: a leading "1899-" or "1900-" reads as "1980-"; no zone designator
// means UTC; milliseconds dropped. Errors: EConvertError when the text is not an ISO 8601 date-time.
TDateTime WireToDateTime(const QString& AText);

// The object IDs and date-times of the "/users/info" answer (lines "ID=yyyy-MM-dd HH:mm:ss", UTC).
// Empty lines are skipped. Errors: EConvertError for a line without "=" or with a malformed date.
QList<QPair<QString, TDateTime>> ParseCommitteeDates(const QByteArray& AText);

// A JSON object written member by member in the order of the calls, as pure ASCII: '"', '\\' and '/'
// escaped, \b \t \n \f \r for their control characters, \uXXXX (upper-case hex of the UTF-16 code
// unit) for every other character below 32 or above 127.
class TAsciiJsonWriter {
public:
    void AddString(const QString& AName, const QString& AValue);
    void AddBoolean(const QString& AName, bool AValue);
    QByteArray ToJson() const { return FText + '}'; }

    // A JSON array of strings, same escaping.
    static QByteArray StringArray(const QStringList& AValues);
    // One JSON string literal with its quotes.
    static QByteArray Quote(const QString& AValue);

private:
    void AddName(const QString& AName);
    QByteArray FText = "{";
};

} // namespace OzkWire
