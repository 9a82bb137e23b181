#pragma once
// The words of a word file (".wl"): word lines up to the marker line, then free text scanned for words;
// and the terms of a search text.
// Pure functions; any thread; no errors.

#include <QString>
#include <QStringList>

// Separates the server's word lines from the free text (object metadata, note text).
inline const QString WordFileMarker = QStringLiteral("{43C7A291-85F5-4863-85C6-41B0FE90177B}");

// The distinct words of a word file's plain text: every non-empty line before the first marker line
// (compared ignoring case) as it is; in the lines after it (all lines without a marker) every match of
// \b[\wäöüÄÖÜß]{2,50}\b and of \b\d{4,50}\b with ASCII \w, \d and \b. Duplicates ignoring case are
// dropped (the first spelling is kept); the result is in case-insensitive order.
QStringList ExtractWords(QStringView AText);

// Splits a text like a delimited text list: ADelimiter and white space (characters up to ' ') separate
// items; an item in double quotes may hold both and loses its quotes ("" inside stands for one quote).
// Empty items are dropped.
QStringList SplitDelimitedText(QStringView AText, QChar ADelimiter);
