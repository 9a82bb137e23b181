#pragma once
// Counters of a synchronisation run: bytes and files moved in each direction (TStats) and the outcome
// of one user-data phase (TUpdateStats). Plain values; used by one thread.

#include <QString>
#include <cstdint>

struct TStats {
    std::uint32_t DownloadedFiles = 0;
    std::int64_t DownloadedBytes = 0;
    std::uint32_t UploadedFiles = 0;
    std::int64_t UploadedBytes = 0;

    // Adds the bytes; counts one file when ACountAsFile and ABytes > 0.
    void AddDownloaded(bool ACountAsFile, std::int64_t ABytes);
    void AddUploaded(bool ACountAsFile, std::int64_t ABytes);
};

// The counters of one reconciliation phase. Errors: an overflowing counter raises EAssertionFailed.
class TUpdateStats {
public:
    void IncDownloaded();
    void IncUploaded();
    void IncDeletedLocal();
    void IncDeletedWeb();
    void IncUnchanged();

    // Something was stored or removed locally, so open lists must be refreshed.
    bool DataChangedLocally() const { return Downloaded > 0 || DeletedLocal > 0; }
    // "gesamt: 5, lokal aktualisiert: 1, ..." (counters above 0 only).
    QString AsString() const;

    std::int32_t Total = 0;
    std::int32_t Downloaded = 0;
    std::int32_t Uploaded = 0;
    std::int32_t DeletedLocal = 0;
    std::int32_t DeletedWeb = 0;
};
