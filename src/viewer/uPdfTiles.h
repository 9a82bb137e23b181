#pragma once
// Tiles of a rendered page (after Okular's tile manager): which device rectangles cover an area of a
// page placed at a given size, and a cache of their pixmaps under a memory budget with least recently
// used eviction. Pixmaps of an older size or content revision of the same page stand in while the
// current tiles render. GUI thread only.

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QSize>

// Identity of one tile image: what was rendered (document load, page, size, rotation, options,
// content revision) and which device rectangle of the placed page it holds.
struct TPdfTileKey {
    quint64 Document = 0; // changes on every load; tiles of another load never show
    int Page = -1;
    QSize PageSize; // the whole placed page in device pixels
    int Rotation = 0;
    quint32 Options = 0;
    int Revision = 0; // changes when the page's content (its annotations) changes
    QRect Rect;       // device pixels, inside QRect(QPoint(), PageSize)
    bool operator==(const TPdfTileKey&) const = default;
    // Same page as drawn before, so its image may stand in, scaled, for a missing tile.
    bool SamePageAs(const TPdfTileKey& aOther) const {
        return Document == aOther.Document && Page == aOther.Page && Rotation == aOther.Rotation &&
               Options == aOther.Options;
    }
};
size_t qHash(const TPdfTileKey& aKey, size_t aSeed = 0);

// A page up to this many device pixels is one tile; larger pages are cut into TileSize squares (the
// visible ones are rendered together, so a page turn renders only what shows).
inline constexpr qint64 WholePageTilePixels = qint64(1024) * 1024;
inline constexpr int TileSize = 512;

// The tile rectangles of a page of aPageSize device pixels that intersect aArea, row by row.
QList<QRect> TilesCovering(const QSize& aPageSize, const QRect& aArea);

class TPdfTileCache {
public:
    explicit TPdfTileCache(qint64 aBudgetBytes) : FBudget(aBudgetBytes) {}

    // The pixmap of exactly this key, or null; a hit counts as a use.
    const QPixmap* Find(const TPdfTileKey& aKey);
    void Insert(const TPdfTileKey& aKey, const QPixmap& aPixmap);
    // Drops least recently used tiles until the budget holds; tiles in aKeep are never dropped.
    void Evict(const QList<TPdfTileKey>& aKeep);
    void Clear();

    // Cached tiles of the same page as aKey but of another size or revision whose area, scaled to
    // aKey's page size, intersects aArea (device pixels at aKey's size); the caller draws them scaled.
    QList<QPair<TPdfTileKey, QPixmap>> StandIns(const TPdfTileKey& aKey, const QRect& aArea) const;

    qint64 Bytes() const { return FBytes; }
    int Count() const { return int(FTiles.size()); }
    qint64 Budget() const { return FBudget; }
    void SetBudget(qint64 aBudgetBytes) { FBudget = aBudgetBytes; }

private:
    struct TEntry {
        QPixmap Pixmap;
        quint64 LastUse = 0;
    };
    static qint64 BytesOf(const QPixmap& aPixmap);
    QHash<TPdfTileKey, TEntry> FTiles;
    qint64 FBudget;
    qint64 FBytes = 0;
    quint64 FClock = 0;
};

// aRect (device pixels of a page placed at aFrom) scaled to the page placed at aTo.
QRectF ScaleTileRect(const QRect& aRect, const QSize& aFrom, const QSize& aTo);
