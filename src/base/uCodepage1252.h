#pragma once
// Windows-1252, the fixed "ANSI code page" of word files and the word list (exchanged with the server).
// Bytes 0x80-0x9F carry the typographic characters (€, „, “, Š, Ÿ ...); the five bytes Windows leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value and back, as Windows does.
// Pure functions; any thread; no errors.

#include <QByteArray>
#include <QString>
#include <QStringView>

// Characters without a Windows-1252 byte become '?'.
QByteArray EncodeWindows1252(QStringView AText);
// The same, appended to ATarget.
void AppendWindows1252(QByteArray& ATarget, QStringView AText);
QString DecodeWindows1252(QByteArrayView ABytes);
// Whether the character has a Windows-1252 byte.
bool IsWindows1252Char(QChar AChar);
