#pragma once
// List utilities of the views: a line's height fitted to its wrapped text and detail, a list sized to
// its content, and the widest line text. Thread: user-interface thread only. Errors: none.

#include <QFont>
#include <QString>

class QAbstractItemView;
class QTextLayout;
class QWidget;

namespace ListSupport {

// Lines of text a fitted line shows at most; longer texts are cut there (the whole text stays in the
// tool tip and the accessible text), so a 10,000-character name cannot make a line taller than a screen.
inline constexpr int MaxTextLines = 4;
inline constexpr int MaxDetailLines = 4;

// Lays AText out in AFont wrapped at AWidth (line breaks start new lines), at most AMaxLines lines;
// returns the number of lines. The layout is ready to draw.
int LayoutWrappedText(QTextLayout& ALayout, const QFont& AFont, const QString& AText, int AWidth, int AMaxLines);

// Height of AText wrapped at AWidth, at most AMaxLines lines; 0 for an empty text.
int WrappedTextHeight(const QFont& AFont, const QString& AText, int AWidth, int AMaxLines);

// The width left for text: the item width minus image and accessory, or minus 15 without accessory.
int AvailableTextWidth(int AItemWidth, int AImageWidth, int AAccessoryWidth, bool AAccessoryVisible);

// The wrapped heights of text and detail plus 5 each, but not less than AMinHeight.
int FittedItemHeight(const QFont& ATextFont, const QString& AText, const QFont& ADetailFont, const QString& ADetail,
                     int AAvailableWidth, int AMinHeight);

// Sum of the heights of all lines (headers and footers included) plus the view's frame.
int ContentHeight(const QAbstractItemView& AView);

// The height a list should get inside AParentHeight: its content height, at least AMinHeight, and the
// parent's height when the content would reach below it.
int ListHeightForContent(int AContentHeight, int AParentHeight, int AMinHeight);

// The widest line text of the view in its font (0 for an empty list).
int WidestItemText(const QAbstractItemView& AView);

} // namespace ListSupport
