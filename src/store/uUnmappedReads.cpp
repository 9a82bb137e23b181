/*
 * Reads the connection's mmap_size on construction and sets it to 0 if it was positive; the
 * destructor writes the saved size back only in that case.
 */
#include "uUnmappedReads.h"

TUnmappedReads::TUnmappedReads(TSQLiteDatabase& ADB) : FDB(ADB) {
    FDB.Query(QStringLiteral("PRAGMA mmap_size"), {}, [&](const TSQLiteRow& r) { FMapSize = r.Int(0); });
    if (FMapSize > 0)
        FDB.Query(QStringLiteral("PRAGMA mmap_size=0"), {}, [](const TSQLiteRow&) {});
}

TUnmappedReads::~TUnmappedReads() {
    if (FMapSize <= 0)
        return;
    try {
        FDB.Query(QStringLiteral("PRAGMA mmap_size=%1").arg(FMapSize), {}, [](const TSQLiteRow&) {});
    } catch (...) {
        // Reads go on without the map: slower, never wrong.
    }
}
