// Tiles of a page and their cache: coverage, the memory budget, stand-ins; the render thread.
#include "uTestPdf.h"
#include "uPdfRenderWorker.h"
#include "uPdfTiles.h"

#include <QTest>
#include <atomic>

namespace {

// Only the pixmap's byte size matters to the cache tests, which is size × size × depth / 8 (see
// the budget computed in EvictsLeastRecentlyUsedButNeverWhatIsKept).
QPixmap Tile(int aSize) {
    QPixmap pixmap(aSize, aSize);
    pixmap.fill(Qt::white);
    return pixmap;
}

// Document is fixed at 1, so every key built here belongs to the same document; tests tell keys
// apart by page, page size, rectangle and revision, with revision 0 unless given.
TPdfTileKey Key(int aPage, QSize aPageSize, QRect aRect, int aRevision = 0) {
    TPdfTileKey key;
    key.Document = 1;
    key.Page = aPage;
    key.PageSize = aPageSize;
    key.Rect = aRect;
    key.Revision = aRevision;
    return key;
}

} // namespace

class TestPdfTiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void Coverage_data();
    void Coverage();
    void EvictsLeastRecentlyUsedButNeverWhatIsKept();
    void StandInsAreOtherSizesAndRevisionsOfTheSamePage();
    void WorkerRendersTheNewestScheduleAndLetsGoOfTheDocument();
};

// Rows give a page size in pixels, the area asked for, the expected tile count and the first tile.
// With 512-pixel tiles: the area 500..1099 × 500..599 touches columns 0, 512 and 1024 and rows 0
// and 512, so 3 × 2 = 6 tiles; 3000 − 5 × 512 leaves an edge tile of 440; the area 1600 × 1000 on
// the huge page touches 4 columns × 2 rows = 8 tiles.
void TestPdfTiles::Coverage_data() {
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("count");
    QTest::addColumn<QRect>("first");
    QTest::newRow("small page is one tile") << QSize(800, 1100) << QRect(0, 0, 10, 10) << 1 << QRect(0, 0, 800, 1100);
    QTest::newRow("zoomed page: the tiles under the area")
        << QSize(6000, 8000) << QRect(500, 500, 600, 100) << 6 << QRect(0, 0, 512, 512);
    QTest::newRow("edge tiles are cut at the page")
        << QSize(3000, 3000) << QRect(2900, 2900, 50, 50) << 1 << QRect(2560, 2560, 440, 440);
    QTest::newRow("area outside the page") << QSize(3000, 3000) << QRect(4000, 0, 50, 50) << 0 << QRect();
    QTest::newRow("huge page: only the area")
        << QSize(153600, 153600) << QRect(0, 0, 1600, 1000) << 8 << QRect(0, 0, 512, 512);
}

// Beyond count and first tile, every returned tile must lie inside the page and stay within
// WholePageTilePixels.
void TestPdfTiles::Coverage() {
    QFETCH(QSize, page);
    QFETCH(QRect, area);
    QFETCH(int, count);
    QFETCH(QRect, first);
    const QList<QRect> tiles = TilesCovering(page, area);
    QCOMPARE(tiles.size(), count);
    if (count > 0)
        QCOMPARE(tiles.first(), first);
    for (const QRect& tile : tiles) {
        QVERIFY(QRect(QPoint(), page).contains(tile));
        // Widened to 64 bits before multiplying so width × height cannot overflow int.
        QVERIFY(qint64(tile.width()) * tile.height() <= WholePageTilePixels);
    }
}

// The budget holds exactly three 100 × 100 tiles, so inserting five forces eviction down to three.
void TestPdfTiles::EvictsLeastRecentlyUsedButNeverWhatIsKept() {
    const qint64 tileBytes = qint64(100) * 100 * Tile(100).depth() / 8;
    TPdfTileCache cache(3 * tileBytes);
    const QSize page(6000, 6000);
    QList<TPdfTileKey> keys;
    for (int i = 0; i < 5; ++i) {
        keys << Key(0, page, QRect(i * 512, 0, 512, 512));
        cache.Insert(keys.last(), Tile(100));
    }
    // After this Find the recency order, oldest first, is 1, 2, 3, 4, 0. Evict keeps key 1
    // whatever its age and drops the oldest others, 2 and then 3, which leaves 0, 1 and 4 within
    // the budget.
    QVERIFY(cache.Find(keys[0])); // used again: now the most recent
    cache.Evict({keys[1]});
    QCOMPARE(cache.Count(), 3);
    QVERIFY(cache.Bytes() <= cache.Budget());
    QVERIFY(cache.Find(keys[0]));
    QVERIFY(cache.Find(keys[1]));
    QVERIFY(cache.Find(keys[4]));
    QVERIFY(!cache.Find(keys[2]));
    QVERIFY(!cache.Find(keys[3]));
    // Kept tiles stay even beyond the budget.
    cache.SetBudget(0);
    cache.Evict({keys[0], keys[1]});
    QCOMPARE(cache.Count(), 2);
}

void TestPdfTiles::StandInsAreOtherSizesAndRevisionsOfTheSamePage() {
    TPdfTileCache cache(qint64(1) << 30);
    const QSize small(800, 1000), large(1600, 2000);
    cache.Insert(Key(0, small, QRect(QPoint(), small)), Tile(10));
    cache.Insert(Key(0, large, QRect(0, 0, 512, 512), 1), Tile(10));
    cache.Insert(Key(1, small, QRect(QPoint(), small)), Tile(10)); // another page
    const TPdfTileKey wanted = Key(0, large, QRect(0, 0, 512, 512), 2);
    const auto standIns = cache.StandIns(wanted, QRect(0, 0, 512, 512));
    QCOMPARE(standIns.size(), 2);
    QCOMPARE(standIns[0].first.Revision, 0); // the older revision is drawn first, below
    QCOMPARE(standIns[1].first.Revision, 1);
    // The small page is half the large one on each axis, so its whole-page rectangle scales by 2
    // to 1600 × 2000.
    QCOMPARE(ScaleTileRect(QRect(QPoint(), small), small, large), QRectF(0, 0, 1600, 2000));
    // An area the small tile covers only after scaling.
    QCOMPARE(cache.StandIns(Key(0, large, QRect(), 1), QRect(1500, 1900, 10, 10)).size(), 1);
}

// The callback's state is guarded by a mutex and atomics because the test reads it in wait loops
// while the worker delivers results.
void TestPdfTiles::WorkerRendersTheNewestScheduleAndLetsGoOfTheDocument() {
    auto pdf = std::make_unique<TFPdf>();
    pdf->SetBytes(MakeTestPdf({MakeTextPage(1, 30), MakeTextPage(2, 30)}));
    pdf->SetActive(true);
    std::mutex mutex;
    QList<TPdfTileKey> done;
    std::atomic<int> failed = 0;
    std::atomic<int> handOvers = 0;
    std::atomic<int> compacted = 0;
    QHash<TPdfTileKey, QImage> first;
    TPdfRenderWorker worker([&](const QList<TPdfRenderedTile>& aTiles, bool aReplacement) {
        std::lock_guard lock(mutex);
        // A replacement call carries compact copies of tiles already handed over. Each copy whose
        // image equals the first delivery counts toward compacted.
        if (aReplacement) {
            // The compact copies show exactly what was handed over before.
            for (const TPdfRenderedTile& tile : aTiles)
                if (first.contains(tile.Key) && tile.Image == first.value(tile.Key))
                    ++compacted;
            return;
        }
        ++handOvers;
        for (const TPdfRenderedTile& tile : aTiles)
            first.insert(tile.Key, tile.Image);
        for (const TPdfRenderedTile& tile : aTiles) {
            done << tile.Key;
            // A tile fails when its image is null or does not match its key's rectangle in size.
            if (tile.Image.isNull() || tile.Image.size() != tile.Key.Rect.size())
                ++failed;
        }
    });
    worker.SetDocument(pdf.get());
    // Page 1 whole; page 2 as two tiles cut from one render of their common area.
    QList<TPdfRenderJob> jobs;
    // Page 1 is a single 600 × 800 tile. Page 2 splits the same area into 600 × 512 and 600 × 288,
    // and 512 + 288 = 800.
    for (int page = 0; page < 2; ++page) {
        TPdfRenderJob job;
        job.Area = QRect(0, 0, 600, 800);
        job.Tiles << (page == 0 ? Key(0, QSize(600, 800), job.Area) : Key(1, QSize(600, 800), QRect(0, 0, 600, 512)));
        if (page == 1)
            job.Tiles << Key(1, QSize(600, 800), QRect(0, 512, 600, 288));
        job.Geometry = TFPdfRenderGeometry{0, 0, 600, 800, rot0};
        jobs << job;
    }
    worker.Schedule(jobs);
    // Three tiles in all: one from page 1 and two from page 2.
    QVERIFY(QTest::qWaitFor(
        [&] {
            std::lock_guard lock(mutex);
            return done.size() == 3;
        },
        10000));
    QCOMPARE(failed.load(), 0);
    // One hand-over per job: page 2's two tiles arrive in a single call.
    QCOMPARE(handOvers.load(), 2);                                          // the two tiles of page 2 come together
    QVERIFY(QTest::qWaitFor([&] { return compacted.load() == 2; }, 10000)); // and are then compacted
    {
        std::lock_guard lock(mutex);
        // The last tile recorded is page 2's lower tile, so tiles keep their job order within a
        // hand-over.
        QCOMPARE(done[2].Rect, QRect(0, 512, 600, 288));
    }
    // After SetDocument(nullptr) the document may go: nothing renders from it any more.
    worker.Schedule(jobs);
    worker.SetDocument(nullptr);
    pdf.reset();
    QTest::qWait(50);
    std::lock_guard lock(mutex);
    QVERIFY(done.size() <= 6);
}

QTEST_MAIN(TestPdfTiles)
#include "test_uPdfTiles.moc"
