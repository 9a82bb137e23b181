/*
 * Paints and sizes list lines. TListItemAppearance lays out an optional image, a marker column for
 * the second and third images, wrapped text and detail, and a trailing glyph, and FittedHeight
 * uses those widths to compute the height. Concrete appearances change the glyph (check box, red
 * delete button) or the layout (header band, empty footer). A registry maps names to factories.
 * TListViewDelegate picks one appearance per line from its purpose, pending deletion, edit mode
 * and sub-line tag, and caches each height per view width in the model.
 */
#include "uListViewAppearance.h"

#include "uFormSupportLists.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMap>
#include <QPainter>
#include <QTextLayout>

#include "dResources.h"

namespace {

// Width reserved for the chevron accessory when it is visible; GlyphWidth returns it.
constexpr int AccessoryWidth = 20;
// Right-hand column for the Image2/Image3 markers, reserved by both FittedHeight and paint.
constexpr int MarkerColumnWidth = 20;
constexpr int ImageLeft = 4;

// An absolute size above zero wins; otherwise base plus delta, at least 4 pt. Example: a 9 pt base
// with delta -2 gives 7 pt; a font without a point size counts as 9 pt.
QFont Sized(const QFont& ABase, qreal AAbsolute, int ADelta) {
    QFont f = ABase;
    const qreal base = ABase.pointSizeF() > 0 ? ABase.pointSizeF() : 9.0;
    f.setPointSizeF(AAbsolute > 0 ? AAbsolute : qMax<qreal>(4.0, base + ADelta));
    return f;
}

// Compact lines keep a column for their markers; other lines get it when they carry a marker.
bool HasMarkerColumn(const QModelIndex& AIndex) {
    // Image indexes below zero mean no marker, the same rule DrawIcon uses to skip drawing.
    return AIndex.data(TListViewModel::CompactRole).toBool() || AIndex.data(TListViewModel::Image2Role).toInt() >= 0 ||
           AIndex.data(TListViewModel::Image3Role).toInt() >= 0;
}

void DrawIcon(QPainter* APainter, int AIconIndex, const QRect& ARect, qreal AOpacity) {
    if (AIconIndex < 0)
        return;
    const QIcon icon = TdmResources::Instance().Icon(AIconIndex);
    if (icon.isNull())
        return;
    // Saving and restoring keeps the changed opacity from affecting later drawing.
    APainter->save();
    APainter->setOpacity(AOpacity);
    icon.paint(APainter, ARect);
    APainter->restore();
}

// Draws AText wrapped into ARect (top-aligned), cut after the lines that fit.
void DrawWrapped(QPainter* APainter, const QFont& AFont, const QString& AText, const QRect& ARect, int AMaxLines,
                 Qt::Alignment AVertical) {
    if (AText.isEmpty())
        return;
    QTextLayout layout;
    // The returned line count times the line spacing gives the block height used for vertical
    // alignment.
    const int lines = ListSupport::LayoutWrappedText(layout, AFont, AText, ARect.width(), AMaxLines);
    const int height = lines * QFontMetrics(AFont).lineSpacing();
    int top = ARect.top();
    // Bottom alignment puts the last line on the rect's bottom: a rect from 20 to 59 with two 15
    // px lines gives top 59 - 30 + 1 = 30. With no vertical flag the text stays at the top.
    if (AVertical & Qt::AlignBottom)
        top = ARect.bottom() - height + 1;
    else if (AVertical & Qt::AlignVCenter)
        top = ARect.top() + (ARect.height() - height) / 2;
    APainter->save();
    // The clip cuts off anything that overflows the rect.
    APainter->setClipRect(ARect);
    layout.draw(APainter, QPointF(ARect.left(), top));
    APainter->restore();
}

} // namespace

// ---- TListItemAppearance ----

TListItemAppearance::TListItemAppearance(const QString& AName, QObject* AParent)
    : QStyledItemDelegate(AParent), FName(AName) {}

QFont TListItemAppearance::TextFont(const QFont& AViewFont) const {
    return Sized(AViewFont, FLayout.TextPointSize, FLayout.TextFontDelta);
}

QFont TListItemAppearance::DetailFont(const QFont& AViewFont) const {
    return Sized(AViewFont, FLayout.DetailPointSize, FLayout.DetailFontDelta);
}

// The base glyph is the accessory chevron; the check and delete appearances override width, rect
// and painting.
int TListItemAppearance::GlyphWidth() const { return FLayout.AccessoryVisible ? AccessoryWidth : 0; }

QRect TListItemAppearance::GlyphRect(const QRect&) const { return {}; }

// Computes the height from the widths paint also uses: the line width less text offset, marker
// column and glyph.
int TListItemAppearance::FittedHeight(const QFont& AViewFont, const QModelIndex& AIndex, int AWidth) const {
    const QString text = AIndex.data(TListViewModel::TextRole).toString();
    const QString detail = FLayout.DetailVisible ? AIndex.data(TListViewModel::DetailRole).toString() : QString();
    const int markers = HasMarkerColumn(AIndex) ? MarkerColumnWidth : 0;
    int width =
        ListSupport::AvailableTextWidth(AWidth, FLayout.TextOffset.x() + markers, GlyphWidth(), GlyphWidth() > 0);
    // With a detail column the detail takes DetailWidth off the text width; e.g. 300 px available
    // and DetailWidth 80 leave 220 px for the text.
    if (FLayout.DetailColumn) {
        width -= FLayout.DetailWidth;
        // Text and detail stand side by side: the taller of the two decides.
        const int h = qMax(ListSupport::WrappedTextHeight(TextFont(AViewFont), text, width, ListSupport::MaxTextLines),
                           ListSupport::WrappedTextHeight(DetailFont(AViewFont), detail, FLayout.DetailWidth,
                                                          ListSupport::MaxDetailLines)) +
                      10;
        // The taller block plus 10 px, but never below the layout's Height; e.g. heights 36 and 15
        // give 46, or Height if that is larger.
        return qMax(FLayout.Height, h);
    }
    return ListSupport::FittedItemHeight(TextFont(AViewFont), text, DetailFont(AViewFont), detail, width,
                                         FLayout.Height);
}

QSize TListItemAppearance::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
    // Uses the view widget's width when the option names one, else the option rect's width.
    const int width = AOption.widget ? AOption.widget->width() : AOption.rect.width();
    return QSize(width, FittedHeight(AOption.font, AIndex, width));
}

void TListItemAppearance::PaintGlyph(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                     const QModelIndex&) const {
    if (!FLayout.AccessoryVisible)
        return;
    // The accessory: a chevron saying "opens something".
    const QRect r(AOption.rect.right() - AccessoryWidth, AOption.rect.top(), AccessoryWidth - 4, AOption.rect.height());
    APainter->save();
    QPen pen(AOption.palette.color(QPalette::Mid), 1.6);
    APainter->setPen(pen);
    APainter->setRenderHint(QPainter::Antialiasing);
    const QPoint c = r.center();
    APainter->drawPolyline(
        QPolygon({QPoint(c.x() - 3, c.y() - 5), QPoint(c.x() + 2, c.y()), QPoint(c.x() - 3, c.y() + 5)}));
    APainter->restore();
}

void TListItemAppearance::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                const QModelIndex& AIndex) const {
    const QRect r = AOption.rect;
    const bool selected = AOption.state & QStyle::State_Selected;
    APainter->save();
    // The selection fill comes first, so separator, icons and text are drawn on top of it.
    if (selected)
        APainter->fillRect(r, AOption.palette.brush(QPalette::Highlight));
    if (AOption.state & QStyle::State_HasFocus) {
        QPen focus(AOption.palette.color(QPalette::Highlight).darker(130));
        focus.setStyle(Qt::DotLine);
        APainter->setPen(focus);
        APainter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    // A thin separator under each line.
    APainter->setPen(AOption.palette.color(QPalette::Midlight));
    APainter->drawLine(r.bottomLeft(), r.bottomRight());

    const int glyph = GlyphWidth();
    const int markers = HasMarkerColumn(AIndex) ? MarkerColumnWidth : 0;
    const int imageSize = FLayout.ImageSize;
    if (FLayout.ImageVisible) {
        // Trailing images stand left of the glyph, leading ones at ImageLeft plus the indent; both
        // are centred vertically.
        const int x =
            FLayout.ImageTrailing ? r.right() - glyph - imageSize - 4 : r.left() + ImageLeft + FLayout.ImageIndent;
        DrawIcon(APainter, AIndex.data(TListViewModel::ImageRole).toInt(),
                 QRect(x, r.top() + (r.height() - imageSize) / 2, imageSize, imageSize), FLayout.ImageOpacity);
    }
    if (markers > 0) {
        // Image2 sits at the top and Image3 at the bottom of the marker column, 3 px in from the
        // edges.
        const int x = r.right() - glyph - MarkerColumnWidth + 2;
        DrawIcon(APainter, AIndex.data(TListViewModel::Image2Role).toInt(), QRect(x, r.top() + 3, 16, 16),
                 FLayout.ImageOpacity);
        DrawIcon(APainter, AIndex.data(TListViewModel::Image3Role).toInt(), QRect(x, r.bottom() - 3 - 16, 16, 16),
                 FLayout.ImageOpacity);
    }

    // A valid layout colour overrides the palette text colour, but on selected lines text and
    // detail both use HighlightedText.
    QColor textColor = FLayout.TextColor.isValid() ? FLayout.TextColor : AOption.palette.color(QPalette::Text);
    QColor detailColor = AOption.palette.color(QPalette::PlaceholderText);
    if (selected) {
        textColor = AOption.palette.color(QPalette::HighlightedText);
        detailColor = textColor;
    }
    const int left = r.left() + FLayout.TextOffset.x();
    // Without a glyph a 15 px right margin is kept instead.
    const int right = r.right() - glyph - markers - (glyph > 0 ? 0 : 15);
    const QString text = AIndex.data(TListViewModel::TextRole).toString();
    const QString detail = FLayout.DetailVisible ? AIndex.data(TListViewModel::DetailRole).toString() : QString();
    if (FLayout.DetailColumn) {
        // The detail column ends at the text area's right edge, shifted by DetailOffset.x; the
        // text gets the rest, up to 4 px before it.
        const QRect detailRect(right - FLayout.DetailWidth + FLayout.DetailOffset.x(), r.top(), FLayout.DetailWidth,
                               r.height());
        APainter->setPen(detailColor);
        DrawWrapped(APainter, DetailFont(AOption.font), detail, detailRect, ListSupport::MaxDetailLines,
                    Qt::AlignVCenter);
        APainter->setPen(textColor);
        DrawWrapped(APainter, TextFont(AOption.font), text,
                    QRect(left, r.top(), detailRect.left() - left - 4, r.height()), ListSupport::MaxTextLines,
                    Qt::AlignVCenter);
    } else {
        // Text and detail share one area; DetailOffset.y lengthens or shortens its bottom.
        const QRect area(left, r.top() + FLayout.TextOffset.y(), right - left,
                         r.height() - FLayout.TextOffset.y() + FLayout.DetailOffset.y());
        APainter->setPen(textColor);
        DrawWrapped(APainter, TextFont(AOption.font), text, area, ListSupport::MaxTextLines,
                    FLayout.TextCentred || detail.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop);
        if (!detail.isEmpty()) {
            APainter->setPen(detailColor);
            // The detail starts below the text's wrapped height and is aligned to the area's
            // bottom.
            const int textHeight =
                ListSupport::WrappedTextHeight(TextFont(AOption.font), text, area.width(), ListSupport::MaxTextLines);
            DrawWrapped(APainter, DetailFont(AOption.font), detail, area.adjusted(0, textHeight, 0, 0),
                        ListSupport::MaxDetailLines, Qt::AlignBottom);
        }
    }
    APainter->restore();
    // The glyph is painted after the restore, so it starts from the painter's original state.
    PaintGlyph(APainter, AOption, AIndex);
}

// ---- the concrete appearances ----

TExtendedItemObjects::TExtendedItemObjects(QObject* AParent, const QString& AName)
    : TListItemAppearance(AName, AParent) {}

TExtendedItemObjectsCheck::TExtendedItemObjectsCheck(QObject* AParent)
    : TExtendedItemObjects(AParent, QStringLiteral("ExtendedListItemShowCheck")) {
    Layout().AccessoryVisible = false;
}

// Room for the 18 px check box plus margins; GlyphRect puts it 24 px from the right, centred
// vertically.
int TExtendedItemObjectsCheck::GlyphWidth() const { return 28; }

QRect TExtendedItemObjectsCheck::GlyphRect(const QRect& ALine) const {
    return QRect(ALine.right() - 24, ALine.top() + (ALine.height() - 18) / 2, 18, 18);
}

void TExtendedItemObjectsCheck::PaintGlyph(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                           const QModelIndex& AIndex) const {
    // Only lines whose purpose is None get a check box.
    if (AIndex.data(TListViewModel::PurposeRole).toInt() != int(TListItemPurpose::None))
        return;
    QStyleOptionButton box;
    box.rect = GlyphRect(AOption.rect);
    box.state = QStyle::State_Enabled |
                (AIndex.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    const QStyle* style = AOption.widget ? AOption.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, APainter, AOption.widget);
}

TExtendedItemObjectsDelete::TExtendedItemObjectsDelete(QObject* AParent)
    : TExtendedItemObjects(AParent, QStringLiteral("ExtendedListItemDelete")) {
    Layout().AccessoryVisible = false;
}

// The delete button reserves 80 px; its rect is 72 px wide and inset 6 px at top and bottom.
int TExtendedItemObjectsDelete::GlyphWidth() const { return 80; }

QRect TExtendedItemObjectsDelete::GlyphRect(const QRect& ALine) const {
    return QRect(ALine.right() - 76, ALine.top() + 6, 72, ALine.height() - 12);
}

void TExtendedItemObjectsDelete::PaintGlyph(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                            const QModelIndex&) const {
    const QRect r = GlyphRect(AOption.rect);
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing);
    APainter->setPen(Qt::NoPen);
    APainter->setBrush(QColor(0xD3, 0x2F, 0x2F));
    APainter->drawRoundedRect(r, 4, 4);
    APainter->setPen(Qt::white);
    APainter->drawText(r, Qt::AlignCenter, DeleteButtonText());
    APainter->restore();
}

void TExtendedListHeaderObjects::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                                       const QModelIndex& AIndex) const {
    // Group headers stand on a light band, never highlighted.
    APainter->fillRect(AOption.rect, AOption.palette.brush(QPalette::AlternateBase));
    QStyleOptionViewItem option = AOption;
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    TListItemAppearance::paint(APainter, option, AIndex);
}

TExtendedListHeaderObjects::TExtendedListHeaderObjects(QObject* AParent)
    : TListItemAppearance(QStringLiteral("Header"), AParent) {
    TListItemLayout& l = Layout();
    // A 24 px minimum height and text 8 px in, with no image, detail or accessory.
    l.Height = 24;
    l.TextOffset = QPoint(8, 0);
    l.TextFontDelta = 0;
    l.ImageTrailing = true;
    l.ImageVisible = false;
    l.DetailVisible = false;
    l.AccessoryVisible = false;
    l.TextCentred = true;
}

TListFooterObjects::TListFooterObjects(QObject* AParent) : TListItemAppearance(QStringLiteral("Footer"), AParent) {
    // A 10 px spacer; its paint draws nothing.
    Layout().Height = 10;
    Layout().AccessoryVisible = false;
    Layout().ImageVisible = false;
}

void TListFooterObjects::paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const {}

// ---- registry ----

namespace ListViewAppearances {

namespace {
QMap<QString, TFactory>& Registry() {
    // Built on first use as a function-local static, so Register can add names or replace the
    // built-in ones.
    static QMap<QString, TFactory> registry = [] {
        QMap<QString, TFactory> r;
        r.insert(QStringLiteral("ExtendedListItem"), [](QObject* p) { return new TExtendedItemObjects(p); });
        r.insert(QStringLiteral("ExtendedListItemShowCheck"),
                 [](QObject* p) { return new TExtendedItemObjectsCheck(p); });
        r.insert(QStringLiteral("ExtendedListItemDelete"),
                 [](QObject* p) { return new TExtendedItemObjectsDelete(p); });
        r.insert(QStringLiteral("Header"), [](QObject* p) { return new TExtendedListHeaderObjects(p); });
        r.insert(QStringLiteral("Footer"), [](QObject* p) { return new TListFooterObjects(p); });
        return r;
    }();
    return registry;
}
} // namespace

// Registering an existing name replaces its factory.
void Register(const QString& AName, const TFactory& AFactory) { Registry().insert(AName, AFactory); }

TListItemAppearance* Create(const QString& AName, QObject* AParent) {
    const auto it = Registry().constFind(AName);
    // Unknown names give nullptr, which SetItemAppearance and SetEditModeItemAppearance treat as
    // "keep the current one".
    return it == Registry().constEnd() ? nullptr : (*it)(AParent);
}

QStringList Names() { return Registry().keys(); }

} // namespace ListViewAppearances

// ---- TListViewDelegate ----

TListViewDelegate::TListViewDelegate(QAbstractItemView* AView)
    : QStyledItemDelegate(AView), FView(AView),
      FItem(ListViewAppearances::Create(QStringLiteral("ExtendedListItem"), this)),
      FEditModeItem(ListViewAppearances::Create(QStringLiteral("ExtendedListItemShowCheck"), this)),
      FDelete(ListViewAppearances::Create(QStringLiteral("ExtendedListItemDelete"), this)),
      FHeader(ListViewAppearances::Create(QStringLiteral("Header"), this)),
      FFooter(ListViewAppearances::Create(QStringLiteral("Footer"), this)) {}

void TListViewDelegate::SetItemAppearance(const QString& AName) {
    // The old appearance is deleted only when the new name produced a replacement.
    if (TListItemAppearance* a = ListViewAppearances::Create(AName, this)) {
        delete FItem;
        FItem = a;
    }
}

void TListViewDelegate::SetEditModeItemAppearance(const QString& AName) {
    if (TListItemAppearance* a = ListViewAppearances::Create(AName, this)) {
        delete FEditModeItem;
        FEditModeItem = a;
    }
}

TListItemAppearance* TListViewDelegate::AppearanceOf(const QModelIndex& AIndex) const {
    // Header and footer purposes take precedence over every other state; a value outside the enum
    // falls through to data-line handling.
    switch (static_cast<TListItemPurpose>(AIndex.data(TListViewModel::PurposeRole).toInt())) {
    case TListItemPurpose::Header:
        return FHeader;
    case TListItemPurpose::Footer:
        return FFooter;
    case TListItemPurpose::None:
        break;
    }
    // Data lines are checked in this order: pending deletion, edit mode, sub-line, then the
    // default item.
    if (AIndex.data(TListViewModel::DeletePendingRole).toBool())
        return FDelete;
    const auto* model = qobject_cast<const TListViewModel*>(AIndex.model());
    if (model && model->EditMode())
        return FEditModeItem;
    // Sub-lines get their own appearance only when one has been set.
    if (FSubLine && AIndex.data(TListViewModel::TagRole).toInt() == ExpandState::SubLine)
        return FSubLine;
    return FItem;
}

void TListViewDelegate::SetSubLineAppearance(TListItemAppearance* AAppearance) {
    // Setting the same pointer is a no-op. Otherwise the old appearance is deleted and the
    // delegate becomes the new one's parent; nullptr just clears it.
    if (FSubLine == AAppearance)
        return;
    delete FSubLine;
    FSubLine = AAppearance;
    if (FSubLine)
        FSubLine->setParent(this);
}

// Lines are as wide as the view's viewport, not the item rect.
int TListViewDelegate::LineWidth() const { return FView->viewport()->width(); }

void TListViewDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                              const QModelIndex& AIndex) const {
    QStyleOptionViewItem option = AOption;
    // initStyleOption fills the option from the index's data before the appearance paints.
    initStyleOption(&option, AIndex);
    AppearanceOf(AIndex)->paint(APainter, option, AIndex);
}

QSize TListViewDelegate::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
    const int width = LineWidth();
    const auto* model = qobject_cast<const TListViewModel*>(AIndex.model());
    // A height cached for the current width is reused; any other width recomputes it and caches
    // the result.
    if (model && AIndex.row() < model->Count()) {
        const TListViewLine& line = model->Line(AIndex.row());
        if (line.CachedWidth == width)
            return QSize(width, line.CachedHeight);
    }
    // A height hook, when set, replaces the appearance's FittedHeight.
    const int height =
        FHeightHook ? FHeightHook(AIndex, width) : AppearanceOf(AIndex)->FittedHeight(AOption.font, AIndex, width);
    if (model)
        model->SetCachedHeight(AIndex.row(), width, height);
    return QSize(width, height);
}

// Returning false leaves every mouse and key event to the view; the delegate does no editing.
bool TListViewDelegate::editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) {
    return false;
}
