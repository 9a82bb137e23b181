/*
 * Converts between the client's wire forms and Qt types: UTC date-times with millisecond text,
 * UTF-16LE byte strings, Base64 credentials nested inside a basic authentication header, and
 * compact JSON. DecodeBasicAuth peels two Base64 layers. First it decodes the header value, then
 * it splits that at the first colon and passes each half to DecodeCredential, which turns it back
 * from UTF-16LE.
 */
#include "uDemoWire.h"

#include <QJsonDocument>
#include <QTimeZone>

QString WireDateTime(const QDateTime &AUtc)
{
  QDateTime Utc = AUtc.toUTC();
  // Dropping the milliseconds makes the written ".zzz" always "000"; for example, 12:30:05.789 is
  // sent as 12:30:05.000Z.
  Utc.setTime(QTime(Utc.time().hour(), Utc.time().minute(), Utc.time().second()));
  return Utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

std::optional<QDateTime> ParseWireDateTime(const QString &AText)
{
  QDateTime Value = QDateTime::fromString(AText, Qt::ISODateWithMs);
  if (!Value.isValid())
    return std::nullopt;
  // Without a zone designator Qt reads local time; the wire means UTC.
  if (Value.timeSpec() == Qt::LocalTime)
    Value = QDateTime(Value.date(), Value.time(), QTimeZone::utc());
  // Values with an explicit offset are shifted, so 14:00+02:00 becomes 12:00 UTC.
  return Value.toUTC();
}

QByteArray ToUtf16LE(const QString &AText)
{
  QByteArray Bytes;
  // Each UTF-16 code unit becomes two bytes, low byte first; a surrogate pair passes through as
  // two units.
  Bytes.reserve(AText.size() * 2);
  for (QChar C : AText) {
    Bytes.append(char(C.unicode() & 0xFF));
    Bytes.append(char(C.unicode() >> 8));
  }
  return Bytes;
}

QString FromUtf16LE(const QByteArray &ABytes)
{
  QString Text;
  Text.reserve(ABytes.size() / 2);
  // An odd trailing byte is ignored, so 5 bytes give 2 characters.
  for (qsizetype I = 0; I + 1 < ABytes.size(); I += 2)
    Text.append(QChar(char16_t(quint8(ABytes[I]) | (quint8(ABytes[I + 1]) << 8))));
  return Text;
}

QByteArray EncodeCredential(const QString &AText)
{
  return ToUtf16LE(AText).toBase64();
}

static bool DecodeCredential(const QByteArray &ABase64, QString &AText)
{
  auto Decoded = QByteArray::fromBase64Encoding(ABase64, QByteArray::AbortOnBase64DecodingErrors);
  // An odd byte count cannot be UTF-16LE, so it is refused here rather than silently cut short by
  // FromUtf16LE.
  if (!Decoded || Decoded.decoded.size() % 2 != 0)
    return false;
  AText = FromUtf16LE(Decoded.decoded);
  return true;
}

bool DecodeBasicAuth(const QByteArray &AHeader, QString &AUser, QString &APassword)
{
  static const QByteArray Prefix = "Basic ";
  // The scheme is matched case-sensitively and with exactly one space after it.
  if (!AHeader.startsWith(Prefix))
    return false;
  auto Outer =
      QByteArray::fromBase64Encoding(AHeader.mid(Prefix.size()).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  if (!Outer)
    return false;
  // Base64 never contains ':', so the first colon separates the two halves.
  const qsizetype Colon = Outer.decoded.indexOf(':');
  if (Colon < 0)
    return false;
  // The user half is decoded first; if it fails, APassword is left untouched.
  return DecodeCredential(Outer.decoded.left(Colon), AUser) &&
         DecodeCredential(Outer.decoded.mid(Colon + 1), APassword);
}

QByteArray JsonText(const QJsonArray &AArray)
{
  return QJsonDocument(AArray).toJson(QJsonDocument::Compact);
}

QByteArray JsonText(const QJsonObject &AObject)
{
  return QJsonDocument(AObject).toJson(QJsonDocument::Compact);
}
