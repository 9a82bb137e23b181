/*
 * Splits a placed page into device-pixel tiles and caches their pixmaps in a hash keyed by
 * TPdfTileKey, with a byte total and a use clock. Find and Insert stamp entries with the next
 * clock value. Evict, which Insert never calls, drops the lowest stamps outside a keep list until
 * the total fits the budget. StandIns picks images of the same page at another size or revision
 * and orders them for drawing.
 */
#include "uPdfTiles.h"

#include <QHashFunctions>
#include <algorithm>
#include <cstdlib>

// Hashes the rectangle by its origin only; keys that differ just in Rect size share a hash and are
// told apart by operator==.
size_t qHash(const TPdfTileKey& aKey, size_t aSeed) {
    return qHashMulti(aSeed, aKey.Document, aKey.Page, aKey.PageSize.width(), aKey.PageSize.height(), aKey.Rotation,
                      aKey.Options, aKey.Revision, aKey.Rect.x(), aKey.Rect.y());
}

QList<QRect> TilesCovering(const QSize& aPageSize, const QRect& aArea) {
    QList<QRect> tiles;
    const QRect page(QPoint(), aPageSize);
    const QRect area = aArea & page;
    if (area.isEmpty())
        return tiles;
    // Small pages give one tile, the whole page, whatever part is asked for. A 1024x1024 page is
    // exactly at the limit and stays one tile; a 1025x1024 page is cut up.
    if (qint64(aPageSize.width()) * aPageSize.height() <= WholePageTilePixels) {
        tiles.append(page);
        return tiles;
    }
    // Integer division finds the columns and rows the clipped area touches; right() and bottom()
    // are inclusive. Example: x 600..1099 gives columns 1 and 2. On a 2000-wide page the last
    // column starts at 1536 and is clipped to 464 wide.
    const int firstColumn = area.left() / TileSize;
    const int lastColumn = area.right() / TileSize;
    const int firstRow = area.top() / TileSize;
    const int lastRow = area.bottom() / TileSize;
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column)
            tiles.append(QRect(column * TileSize, row * TileSize, TileSize, TileSize) & page);
    return tiles;
}

QRectF ScaleTileRect(const QRect& aRect, const QSize& aFrom, const QSize& aTo) {
    // aFrom needs non-zero sides; DevicePageSize in the view keeps both at least 1.
    const double sx = double(aTo.width()) / aFrom.width();
    const double sy = double(aTo.height()) / aFrom.height();
    return QRectF(aRect.x() * sx, aRect.y() * sy, aRect.width() * sx, aRect.height() * sy);
}

qint64 TPdfTileCache::BytesOf(const QPixmap& aPixmap) {
    // Estimated from the depth: 32 bits gives 4 bytes a pixel, and depths under 8 count as 1.
    return qint64(aPixmap.width()) * aPixmap.height() * std::max(1, aPixmap.depth() / 8);
}

const QPixmap* TPdfTileCache::Find(const TPdfTileKey& aKey) {
    const auto it = FTiles.find(aKey);
    if (it == FTiles.end())
        return nullptr;
    it->LastUse = ++FClock;
    return &it->Pixmap;
}

void TPdfTileCache::Insert(const TPdfTileKey& aKey, const QPixmap& aPixmap) {
    auto it = FTiles.find(aKey);
    if (it != FTiles.end()) {
        // A replaced pixmap's size comes off the total before the new one is added, so FBytes
        // stays the sum over all entries.
        FBytes -= BytesOf(it->Pixmap);
        it->Pixmap = aPixmap;
        it->LastUse = ++FClock;
    } else {
        FTiles.insert(aKey, TEntry{aPixmap, ++FClock});
    }
    FBytes += BytesOf(aPixmap);
}

void TPdfTileCache::Evict(const QList<TPdfTileKey>& aKeep) {
    // Oldest stamps go first, and eviction stops as soon as the total fits. If the kept tiles
    // alone exceed the budget, the total stays above it.
    if (FBytes <= FBudget)
        return;
    QList<QPair<quint64, TPdfTileKey>> candidates;
    for (auto it = FTiles.cbegin(); it != FTiles.cend(); ++it)
        if (!aKeep.contains(it.key()))
            candidates.append({it->LastUse, it.key()});
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& candidate : candidates) {
        if (FBytes <= FBudget)
            break;
        FBytes -= BytesOf(FTiles.value(candidate.second).Pixmap);
        FTiles.remove(candidate.second);
    }
}

void TPdfTileCache::Clear() {
    FTiles.clear();
    FBytes = 0;
}

QList<QPair<TPdfTileKey, QPixmap>> TPdfTileCache::StandIns(const TPdfTileKey& aKey, const QRect& aArea) const {
    QList<QPair<TPdfTileKey, QPixmap>> result;
    for (auto it = FTiles.cbegin(); it != FTiles.cend(); ++it) {
        const TPdfTileKey& k = it.key();
        // Tiles of the requested size and revision are skipped: they are the current set, which
        // Find serves directly.
        if (!k.SamePageAs(aKey) || (k.PageSize == aKey.PageSize && k.Revision == aKey.Revision))
            continue;
        if (ScaleTileRect(k.Rect, k.PageSize, aKey.PageSize).intersects(QRectF(aArea)))
            result.append({k, it->Pixmap});
    }
    // Older revisions first, then the sizes farthest from aKey's, so the closest image ends up on top.
    const auto distance = [&](const TPdfTileKey& k) { return std::abs(k.PageSize.width() - aKey.PageSize.width()); };
    std::sort(result.begin(), result.end(), [&](const auto& a, const auto& b) {
        if (a.first.Revision != b.first.Revision)
            return a.first.Revision < b.first.Revision;
        return distance(a.first) > distance(b.first);
    });
    return result;
}
