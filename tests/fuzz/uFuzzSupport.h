#pragma once
// Shared pieces of the fuzz targets: the seed folder named by TAVOLIND_FUZZ_SEEDS (each target writes
// valid samples of its input there at start, so a run begins from inputs that reach deep), and the fuzz
// input as bytes.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>

// The seed folder, or an empty text when no seeds are wanted.
inline QString FuzzSeedFolder() {
    const char* folder = std::getenv("TAVOLIND_FUZZ_SEEDS");
    return folder ? QString::fromLocal8Bit(folder) : QString();
}

inline void WriteFuzzSeed(const QString& aName, const QByteArray& aContent) {
    const QString folder = FuzzSeedFolder();
    if (folder.isEmpty())
        return;
    QFile file(folder + QStringLiteral("/seed-") + aName);
    if (file.open(QIODevice::WriteOnly))
        file.write(aContent);
}

inline QByteArray FuzzBytes(const std::uint8_t* aData, std::size_t aSize) {
    return QByteArray(reinterpret_cast<const char*>(aData), qsizetype(aSize));
}
