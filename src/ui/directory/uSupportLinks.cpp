/*
 * Builds "mailto:" and "tel:" URLs from percent-encoded parts and hands them to
 * QDesktopServices::openUrl. The bool it returns is the whole result.
 */
#include "uSupportLinks.h"

#include <QDesktopServices>

namespace {

// Everything but unreserved characters is encoded; "@" stays readable in addresses and "+" in numbers.
QByteArray Encoded(const QString& AText, const QByteArray& AKeep = QByteArray()) {
    return QUrl::toPercentEncoding(AText, AKeep);
}

} // namespace

QUrl BuildMailURL(const QString& ARecipient, const QString& ASubject, const QString& ABody) {
    const QByteArray text =
        "mailto:" + Encoded(ARecipient, "@") + "?subject=" + Encoded(ASubject) + "&body=" + Encoded(ABody);
    // StrictMode parses the already encoded bytes as they are, without tolerant corrections.
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

QUrl BuildPhoneURL(const QString& ANumber) {
    // The number is encoded apart from "+", so spaces and other characters become %-escapes.
    return QUrl::fromEncoded("tel:" + Encoded(ANumber, "+"), QUrl::StrictMode);
}

bool SendMail(const QString& ARecipient, const QString& ASubject, const QString& ABody) {
    return QDesktopServices::openUrl(BuildMailURL(ARecipient, ASubject, ABody));
}

bool CallPhone(const QString& ANumber) { return QDesktopServices::openUrl(BuildPhoneURL(ANumber)); }
