#include "uFormSupportLists.h"

#include <QAbstractItemView>
#include <QFontMetrics>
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

int WrappedTextHeight(const QFont& AFont, const QString& AText, int AWidth, int AMaxLines) {
    if (AText.isEmpty())
        return 0;
    QTextLayout layout;
    return LayoutWrappedText(layout, AFont, AText, AWidth, AMaxLines) * QFontMetrics(AFont).lineSpacing();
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
