// Feeds untrusted bytes to the decrypting side of TCipherData: encrypted texts, encryption headers and
// encrypted files. The first byte selects the target; the rest is the input.

#include "uEncryptionSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const QString Password = QStringLiteral("Fuzz-Kennwort");
const QString Key = QStringLiteral("c1\\m2\\docm3");

struct TState {
    TCipherData Cipher{64};
    QByteArray Header;
    QTemporaryDir Dir;
    QString Source;
};

TState& State() {
    static TState state;
    return state;
}

void WriteFile(const QString& aPath, const QByteArray& aData) {
    QFile file(aPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(aData);
}

void WriteSeeds(const QString& aFolder) {
    TState& s = State();
    WriteFile(aFolder + QStringLiteral("/seed-text"),
              '\0' + s.Cipher.EncryptString(QStringLiteral("Größe")).toLatin1());
    // Exponent 0 keeps the header seed fast; the harness clamps it anyway.
    QByteArray header = s.Header;
    header[4] = 0;
    WriteFile(aFolder + QStringLiteral("/seed-header"), '\1' + header);
    QBuffer content;
    content.setData(QByteArray(200, 'x'));
    content.open(QIODevice::ReadOnly);
    const QString encrypted = s.Dir.filePath(QStringLiteral("seed"));
    s.Cipher.EncryptStreamToFile(Key, content, encrypted);
    QFile file(encrypted);
    file.open(QIODevice::ReadOnly);
    WriteFile(aFolder + QStringLiteral("/seed-file"), '\2' + file.readAll());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The set-up header only needs to exist; its derivation is not under test here.
    TCipherData::SetWrittenIterationExponentForTests(1);
    TState& s = State();
    s.Header = s.Cipher.NewGlobalHeader(Password);
    s.Source = s.Dir.filePath(QStringLiteral("input"));
    if (const char* seeds = std::getenv("TAVOLIND_FUZZ_SEEDS"))
        WriteSeeds(QString::fromLocal8Bit(seeds));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    if (aSize == 0)
        return 0;
    TState& s = State();
    QByteArray input(reinterpret_cast<const char*>(aData + 1), qsizetype(aSize - 1));
    try {
        switch (aData[0] % 3) {
        case 0:
            s.Cipher.DecryptString(QString::fromUtf8(input));
            break;
        case 1: {
            // Real headers use exponent 20 (older ones 15); small exponents keep each run fast, larger ones are
            // refused.
            if (input.size() > 4 && (input[4] & 31) <= 20)
                input[4] = char(input[4] & 3);
            TCipherData cipher(16);
            cipher.DecryptGlobalHeader(Password, input);
            break;
        }
        default: {
            WriteFile(s.Source, input);
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            s.Cipher.DecryptFileToStream(Key, s.Source, out);
            QByteArray bytes;
            s.Cipher.DecryptFileToBytes(Key, s.Source, bytes);
            s.Cipher.DecryptFile(Key, s.Source, s.Dir.filePath(QStringLiteral("output")));
            break;
        }
        }
    } catch (const ECipherError&) {
        // The expected outcome for malformed input.
    }
    return 0;
}
