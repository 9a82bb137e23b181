#pragma once
// Joins the text lines of a page into its page text: lines separated by '\n', except that a line ending
// in a hyphen after a letter and followed by a line that starts with a lower-case letter is joined
// without the hyphen ("Haushalts-" + "plan" -> "Haushaltsplan"; "Nord-" + "Süd" keeps both). The text is
// cut at a maximum length (a hostile page must not fill the memory).
// Pure; any thread; no errors.

#include <QString>

class TPageTextLines {
public:
    explicit TPageTextLines(qsizetype AMaxLength) : FMax(AMaxLength) {}
    // Appends one line (without its line break).
    void AddLine(QStringView ALine);
    // Ends a block: the next line never joins the last one.
    void EndBlock() { FJoinNext = false; }
    bool Full() const { return FText.size() >= FMax; }
    QString Take() { return std::move(FText); }

private:
    QString FText;
    qsizetype FMax;
    bool FJoinNext = false; // the text ends in a line-end hyphen that may join the next line
};
