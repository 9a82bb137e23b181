#pragma once
// Wire helpers of the demo server: date-times, credentials and JSON bodies as the client speaks them.

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// ISO 8601 in UTC with milliseconds and "Z", the form the client sends and reads. Pure; no errors.
QString WireDateTime(const QDateTime &AUtc);
// Reads an ISO 8601 date-time; a value without zone counts as UTC. Empty optional on malformed text.
std::optional<QDateTime> ParseWireDateTime(const QString &AText);

// One credential as it travels inside basic authentication: Base64 of the UTF-16LE bytes.
QByteArray EncodeCredential(const QString &AText);
// Decodes an "Authorization: Basic ..." header whose two halves are each EncodeCredential'd.
// Returns false on any malformed layer.
bool DecodeBasicAuth(const QByteArray &AHeader, QString &AUser, QString &APassword);

// Text as UTF-16LE bytes (note contents travel this way).
QByteArray ToUtf16LE(const QString &AText);
QString FromUtf16LE(const QByteArray &ABytes);

// Compact JSON text of an array or object (UTF-8).
QByteArray JsonText(const QJsonArray &AArray);
QByteArray JsonText(const QJsonObject &AObject);
