/*
 * Adds trimmed lines to the page text, cut at FMax. Whether a line joins the one before is decided
 * when that earlier line is added.
 */
#include "uPdfTextLines.h"

namespace {
bool IsHyphen(QChar c) { return c == u'-' || c == QChar(0x00AD) || c == QChar(0x2010); }
} // namespace

void TPageTextLines::AddLine(QStringView ALine) {
    while (!ALine.isEmpty() && ALine.back().isSpace())
        ALine.chop(1);
    while (!ALine.isEmpty() && ALine.front().isSpace())
        ALine = ALine.mid(1);
    if (ALine.isEmpty() || Full())
        return;
    // The hyphen is the last character, so chopping one removes it.
    if (FJoinNext && ALine.front().isLower())
        FText.chop(1); // the hyphen; the word goes on in this line
    else if (!FText.isEmpty())
        FText.append(u'\n');
    FText.append(ALine.left(FMax - FText.size()));
    const qsizetype n = FText.size();
    FJoinNext = n >= 2 && IsHyphen(FText.at(n - 1)) && FText.at(n - 2).isLetter();
}
