#include "uFormSupportLists.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHash>
#include <QTextLayout>

namespace ListSupport {

int LayoutWrappedText(QTextLayout& ALayout, const QFont& AFont, const QString& AText, int AWidth, int AMaxLines) {
    // Line breaks of any kind start a new line; each paragraph is wrapped at the width.
    QString text = AText;
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    ALayout.setText(text);
    ALayout.setFont(AFont);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    ALayout.setTextOption(option);
    const qreal lineSpacing = QFontMetricsF(AFont).lineSpacing();
    int lines = 0;
    ALayout.beginLayout();
    while (lines < AMaxLines) {
        QTextLine line = ALayout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(qMax(1, AWidth));
        line.setPosition(QPointF(0, lines * lineSpacing));
        ++lines;
    }
    ALayout.endLayout();
    return lines;
}

namespace {
bool IsDrawnLatin1(QChar AChar) {
    const ushort u = AChar.unicode();
    return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF);
}

// The widest advance of a printable Latin-1 character in the font, plus one pixel for kerning and
// rounding; measured once per font. User-interface thread only.
int WidestLatin1Advance(const QFont& AFont, const QFontMetrics& AMetrics) {
    static QHash<QString, int> widest;
    const QString key = AFont.key();
    const auto it = widest.constFind(key);
    if (it != widest.cend())
        return *it;
    int w = 0;
    for (ushort u = 0x20; u <= 0xFF; ++u)
        if (IsDrawnLatin1(QChar(u)))
            w = qMax(w, AMetrics.horizontalAdvance(QChar(u)));
    widest.insert(key, w + 1);
    return w + 1;
}

// Whether the text certainly fits on one line of AWidth: no line break, only Latin-1 characters the font
// draws itself (a fallback font's glyph may be wider), and not wider even at the widest of them. Spares
// the text layout of most lines of a long list (a search result's 50,000 lines spent seconds in it).
bool FitsOneLine(const QFont& AFont, const QFontMetrics& AMetrics, const QString& AText, int AWidth) {
    if (qint64(AText.size()) * WidestLatin1Advance(AFont, AMetrics) > AWidth)
        return false;
    for (const QChar c : AText)
        if (!IsDrawnLatin1(c))
            return false;
    return true;
}
} // namespace

int WrappedTextHeight(const QFont& AFont, const QString& AText, int AWidth, int AMaxLines) {
    if (AText.isEmpty())
        return 0;
    const QFontMetrics metrics(AFont);
    if (AMaxLines >= 1 && FitsOneLine(AFont, metrics, AText, AWidth))
        return metrics.lineSpacing();
    QTextLayout layout;
    return LayoutWrappedText(layout, AFont, AText, AWidth, AMaxLines) * metrics.lineSpacing();
}

int AvailableTextWidth(int AItemWidth, int AImageWidth, int AAccessoryWidth, bool AAccessoryVisible) {
    return qMax(1, AItemWidth - AImageWidth - (AAccessoryVisible ? AAccessoryWidth : 15));
}

int FittedItemHeight(const QFont& ATextFont, const QString& AText, const QFont& ADetailFont, const QString& ADetail,
                     int AAvailableWidth, int AMinHeight) {
    int h = WrappedTextHeight(ATextFont, AText, AAvailableWidth, MaxTextLines) + 5;
    if (!ADetail.isEmpty())
        h += WrappedTextHeight(ADetailFont, ADetail, AAvailableWidth, MaxDetailLines) + 5;
    return qMax(AMinHeight, h);
}

int ContentHeight(const QAbstractItemView& AView) {
    const QAbstractItemModel* model = AView.model();
    int h = 2 * AView.frameWidth();
    if (!model)
        return h;
    for (int r = 0; r < model->rowCount(); ++r)
        h += AView.sizeHintForRow(r);
    return h;
}

int ListHeightForContent(int AContentHeight, int AParentHeight, int AMinHeight) {
    if (AContentHeight < AMinHeight)
        return AMinHeight;
    if (AParentHeight > 0 && AContentHeight > AParentHeight)
        return AParentHeight;
    return AContentHeight;
}

int WidestItemText(const QAbstractItemView& AView) {
    const QAbstractItemModel* model = AView.model();
    if (!model)
        return 0;
    const QFontMetrics fm(AView.font());
    int widest = 0;
    for (int r = 0; r < model->rowCount(); ++r)
        widest = qMax(widest, fm.horizontalAdvance(model->index(r, 0).data(Qt::DisplayRole).toString()));
    return widest;
}

} // namespace ListSupport
