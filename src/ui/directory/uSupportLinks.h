#pragma once
// Mail and phone links handed to the desktop (the user's mail program and telephony application).
// Recipient, subject, body and number are percent-encoded, so a stored address containing "?" or "&"
// cannot add header fields (such as an attachment) to the message.
// Thread: the user-interface thread (QDesktopServices). Errors: none; the result says whether the
// desktop accepted the link.

#include <QString>
#include <QUrl>

// "mailto:" + recipient + "?subject=" + subject + "&body=" + body, each part encoded.
QUrl BuildMailURL(const QString& ARecipient, const QString& ASubject, const QString& ABody);
// "tel:" + number, encoded.
QUrl BuildPhoneURL(const QString& ANumber);

// Opens the link with the desktop's handler; false when it was refused.
bool SendMail(const QString& ARecipient, const QString& ASubject, const QString& ABody);
bool CallPhone(const QString& ANumber);
