#pragma once
// The line appearances of the lists, one item delegate each, registered by name:
//   "ExtendedListItem"          normal lines: icon, text above, detail below, markers, accessory
//   "ExtendedListItemShowCheck" lines in marking mode: a check box instead of the accessory
//   "ExtendedListItemDelete"    a line whose deletion is being asked: a delete button
//   "Header"                    header lines: grey text
//   "Footer"                    footer lines: empty space
// TListViewDelegate is the delegate a list view gets; it hands each line to the appearance of its
// purpose and mode. Heights are fitted to the wrapped text and cached per width in the model.
//
// Thread: user-interface thread only.

#include "uListViewModel.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPoint>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;

// The settings of one appearance (pixels; font sizes relative to the view's font unless absolute).
struct TListItemLayout {
    int Height = 50;             // the least height of a line
    QPoint TextOffset{25, 3};    // from the top left
    QPoint DetailOffset{25, -3}; // from the bottom left
    int TextFontDelta = 1;       // points added to the view's font
    int DetailFontDelta = -1;
    qreal TextPointSize = 0; // > 0: absolute size instead of the delta
    qreal DetailPointSize = 0;
    int ImageSize = 16;
    qreal ImageOpacity = 0.75;
    bool ImageTrailing = false;
    int ImageIndent = 0; // moves a leading icon to the right (sub-lines of a tree)
    bool ImageVisible = true;
    bool DetailVisible = true;
    bool AccessoryVisible = true;
    bool DetailColumn = false; // detail in a right-hand column of DetailWidth, vertically centred
    int DetailWidth = 50;
    bool TextCentred = false; // text vertically centred instead of top-aligned
    QColor TextColor;         // invalid: the palette's
};

class TListItemAppearance : public QStyledItemDelegate {
    Q_OBJECT
public:
    TListItemAppearance(const QString& AName, QObject* AParent);

    QString Name() const { return FName; }
    TListItemLayout& Layout() { return FLayout; }
    const TListItemLayout& Layout() const { return FLayout; }

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;

    // The line's height at the view width AWidth: text and detail wrapped, not less than the layout's.
    int FittedHeight(const QFont& AViewFont, const QModelIndex& AIndex, int AWidth) const;
    QFont TextFont(const QFont& AViewFont) const;
    QFont DetailFont(const QFont& AViewFont) const;

    // Where the glyph (check box, delete button) of a line lies; empty without one.
    virtual QRect GlyphRect(const QRect& ALine) const;

protected:
    // The part right of the texts: accessory, check box or delete button.
    virtual void PaintGlyph(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const;
    virtual int GlyphWidth() const;

private:
    QString FName;
    TListItemLayout FLayout;
};

class TExtendedItemObjects : public TListItemAppearance {
    Q_OBJECT
public:
    explicit TExtendedItemObjects(QObject* AParent, const QString& AName = QStringLiteral("ExtendedListItem"));
};

class TExtendedItemObjectsCheck : public TExtendedItemObjects {
    Q_OBJECT
public:
    explicit TExtendedItemObjectsCheck(QObject* AParent);
    QRect GlyphRect(const QRect& ALine) const override;

protected:
    void PaintGlyph(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    int GlyphWidth() const override;
};

class TExtendedItemObjectsDelete : public TExtendedItemObjects {
    Q_OBJECT
public:
    explicit TExtendedItemObjectsDelete(QObject* AParent);
    QRect GlyphRect(const QRect& ALine) const override;
    static QString DeleteButtonText() { return QStringLiteral("Löschen"); }

protected:
    void PaintGlyph(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    int GlyphWidth() const override;
};

class TExtendedListHeaderObjects : public TListItemAppearance {
    Q_OBJECT
public:
    explicit TExtendedListHeaderObjects(QObject* AParent);
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
};

class TListFooterObjects : public TListItemAppearance {
    Q_OBJECT
public:
    explicit TListFooterObjects(QObject* AParent);
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
};

// The registry of appearances by name (filled at start-up with the five above).
namespace ListViewAppearances {
using TFactory = std::function<TListItemAppearance*(QObject* AParent)>;
void Register(const QString& AName, const TFactory& AFactory);
// A new appearance of that name, or nullptr for an unknown name.
TListItemAppearance* Create(const QString& AName, QObject* AParent);
QStringList Names();
} // namespace ListViewAppearances

// The delegate of a list view: each line drawn by the appearance of its purpose and mode.
class TListViewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Height of a line at a width, as the frame fits it (the frame's per-line layout hook).
    using THeightHook = std::function<int(const QModelIndex& AIndex, int AWidth)>;

    explicit TListViewDelegate(QAbstractItemView* AView);

    TListItemAppearance* ItemAppearance() const { return FItem; }
    TListItemAppearance* EditModeItemAppearance() const { return FEditModeItem; }
    TListItemAppearance* DeleteItemAppearance() const { return FDelete; }
    TListItemAppearance* HeaderAppearance() const { return FHeader; }
    TListItemAppearance* FooterAppearance() const { return FFooter; }
    // Replaces an appearance by a registered one (the old one is deleted).
    void SetItemAppearance(const QString& AName);
    void SetEditModeItemAppearance(const QString& AName);
    // An appearance for the sub-lines of expandable lists (tag ExpandState::SubLine); nullptr: FItem.
    // The delegate takes ownership.
    void SetSubLineAppearance(TListItemAppearance* AAppearance);
    TListItemAppearance* SubLineAppearance() const { return FSubLine; }

    // The appearance that draws the line.
    TListItemAppearance* AppearanceOf(const QModelIndex& AIndex) const;
    void SetHeightHook(THeightHook AHook) { FHeightHook = std::move(AHook); }
    // The width lines are laid out at (the view's viewport).
    int LineWidth() const;

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    // Check boxes are toggled by the frame (click, Space), never by the delegate's own hit test.
    bool editorEvent(QEvent* AEvent, QAbstractItemModel* AModel, const QStyleOptionViewItem& AOption,
                     const QModelIndex& AIndex) override;

private:
    QAbstractItemView* FView;
    TListItemAppearance* FItem;
    TListItemAppearance* FEditModeItem;
    TListItemAppearance* FDelete;
    TListItemAppearance* FHeader;
    TListItemAppearance* FFooter;
    TListItemAppearance* FSubLine = nullptr;
    THeightHook FHeightHook;
};
