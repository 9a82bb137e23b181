// The word-object mappings in memory: their background load and how they follow the mapping table.
#include "uDatabase.h"
#include "uDatabaseHelpers.h"
#include "uUnmappedReads.h"

#include <mutex>

namespace {
qint64 DataVersion(TSQLiteDatabase& ADB) {
    qint64 version = 0;
    ADB.Query(QStringLiteral("PRAGMA data_version"), {}, [&](const TSQLiteRow& r) { version = r.Int(0); });
    return version;
}
} // namespace

void TDBData::ChangePostings(const std::function<void(TWordPostings&)>& AChange) {
    const std::lock_guard lock(FPostingsLock);
    ++FPostingsChanges; // a load running now is out of date
    if (!FPostingsLoaded)
        return;
    try {
        AChange(FPostings);
    } catch (...) {
        // Out of memory: the search reads the table until a new load.
        FPostings = TWordPostings();
        FPostingsLoaded = false;
    }
}

void TDBData::DropPostings() {
    const std::lock_guard lock(FPostingsLock);
    ++FPostingsChanges;
    FPostings = TWordPostings();
    FPostingsLoaded = false;
}

bool TDBData::SearchPostingsLoaded() {
    const std::lock_guard lock(FPostingsLock);
    return FPostingsLoaded;
}

qint64 TDBData::SearchPostingsBytes() {
    const std::lock_guard lock(FPostingsLock);
    return qint64(FPostings.Bytes());
}

void TDBData::DropSearchData() {
    const std::lock_guard lock(FPostingsLock);
    ++FPostingsChanges;
    FPostingsWanted = false;
    FPostings = TWordPostings();
    FPostingsLoaded = false;
}

void TDBData::StartPostingsLoad() {
    const std::lock_guard loader(FLoaderLock);
    {
        const std::lock_guard lock(FPostingsLock);
        if (!FPostingsWanted || FPostingsLoaded || FPostingsLoading)
            return;
        FPostingsLoading = true;
    }
    if (FPostingsLoader.joinable())
        FPostingsLoader.join(); // an earlier load that has ended
    FPostingsLoader = std::thread([this] {
        try {
            LoadPostings();
        } catch (...) {
            // A read error, out of memory or the destructor: the search reads the table, and its next
            // call starts a new load.
        }
        const std::lock_guard lock(FPostingsLock);
        FPostingsLoading = false;
    });
}

void TDBData::LoadPostings() {
    quint64 changes = 0;
    qint64 version = 0;
    {
        // The load reads committed rows on a second connection: it starts only when this connection has
        // nothing uncommitted, and counts as current only if no change was made here meanwhile.
        const std::lock_guard statements(FCritSectionSQL);
        if (!InAutocommit())
            return;
        version = DataVersion(*this);
        const std::lock_guard lock(FPostingsLock);
        if (!FPostingsWanted)
            return;
        changes = FPostingsChanges;
    }
    TWordPostings postings;
    bool ordered = true;
    {
        // In word order, as the index on (wordid, objecttype, objectid) holds them: no sort.
        TDBData reader(FInstanceID, GetDatabaseDir(), nullptr);
        const TUnmappedReads unmapped(reader);
        reader.Query(QStringLiteral("select wordid, objecttype, objectid from wordobjectmapping order by wordid"), {},
                     [&](const TSQLiteRow& r) {
                         if (FPostingsAbort)
                             throw Exception(QStringLiteral("Laden abgebrochen"));
                         if (ordered) {
                             const QByteArrayView id = r.Utf8(2);
                             ordered = postings.LoadRow(r.Int(0), int(r.Int(1)), {id.data(), size_t(id.size())});
                         }
                     });
    }
    if (!ordered)
        return;
    postings.FinishLoad();
    const std::lock_guard lock(FPostingsLock);
    if (!FPostingsWanted || FPostingsChanges != changes)
        return;
    FPostings = std::move(postings);
    FPostingsLoaded = true;
    FPostingsDataVersion = version;
}

bool TDBData::PostingsCurrent() {
    const std::lock_guard statements(FCritSectionSQL);
    {
        const std::lock_guard lock(FPostingsLock);
        if (!FPostingsLoaded)
            return false;
    }
    const qint64 version = DataVersion(*this);
    const std::lock_guard lock(FPostingsLock);
    if (FPostingsLoaded && version != FPostingsDataVersion) {
        // Another connection (another program) changed the file: the mappings may be out of date.
        FPostings = TWordPostings();
        FPostingsLoaded = false;
    }
    return FPostingsLoaded;
}
