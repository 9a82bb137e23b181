#include "uSyncThreadStats.h"

#include "uErrors.h"

#include <limits>

void TStats::AddDownloaded(bool ACountAsFile, std::int64_t ABytes) {
    DownloadedBytes += ABytes;
    if (ACountAsFile && ABytes > 0)
        ++DownloadedFiles;
}

void TStats::AddUploaded(bool ACountAsFile, std::int64_t ABytes) {
    UploadedBytes += ABytes;
    if (ACountAsFile && ABytes > 0)
        ++UploadedFiles;
}

namespace {
void Increment(std::int32_t& ACounter) {
    TAVOLIND_ASSERT(ACounter < std::numeric_limits<std::int32_t>::max(), "TUpdateStats: Zählerüberlauf");
    ++ACounter;
}
} // namespace

void TUpdateStats::IncDownloaded() {
    Increment(Downloaded);
    Increment(Total);
}

void TUpdateStats::IncUploaded() {
    Increment(Uploaded);
    Increment(Total);
}

void TUpdateStats::IncDeletedLocal() {
    Increment(DeletedLocal);
    Increment(Total);
}

void TUpdateStats::IncDeletedWeb() {
    Increment(DeletedWeb);
    Increment(Total);
}

void TUpdateStats::IncUnchanged() { Increment(Total); }

QString TUpdateStats::AsString() const {
    QString result = QStringLiteral("gesamt: %1").arg(Total);
    const auto add = [&result](std::int32_t count, const char* label) {
        if (count > 0)
            result += QStringLiteral(", %1: %2").arg(QString::fromUtf8(label)).arg(count);
    };
    add(Downloaded, "lokal aktualisiert");
    add(Uploaded, "im Web aktualisiert");
    add(DeletedLocal, "lokal gelöscht");
    add(DeletedWeb, "im Web gelöscht");
    return result;
}
