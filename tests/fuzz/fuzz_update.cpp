// Feeds an untrusted update description ("update.txt" from the download server) to its reader, the
// hand-over copy written from it and the version comparison that decides about the download.

#include "uFuzzSupport.h"
#include "uSupport.h"
#include "uUpdateThread.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteFuzzSeed(QStringLiteral("update"),
                  "version=2.1.0.7\r\nurl=https://download.example.de/tavolind\r\nfile=tavolind-2.1.0.7.run\r\n"
                  "hinweis=Neue Suche\r\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    TUpdateDescription description;
    try {
        description = TUpdateDescription::Parse(FuzzBytes(aData, aSize));
    } catch (const Exception&) {
        return 0; // "Ungültige Update-Datei": the expected outcome for malformed descriptions
    }
    CompareVersions(description.Version, QStringLiteral("1.0.0.1"));
    // The hand-over copy is read again at the next start: with its address added back it must be the
    // same description (an exception here ends the run as a finding).
    const TUpdateDescription copy =
        TUpdateDescription::Parse(description.WithoutUrl() + "url=" + description.Url.toUtf8() + '\n');
    if (copy.Version != description.Version || copy.File != description.File || copy.Url != description.Url)
        std::abort();
    return 0;
}
