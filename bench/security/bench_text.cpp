// Encrypted database texts: EncryptString and DecryptString of a typical 40-character German value, and
// one cipher shared by two threads. Reading a list decrypts one text per encrypted column and row, so
// this per-call time bounds how fast lists load. Run with --benchmark_repetitions=9 on a busy machine
// and quote the medians.

#include "uEncryptionSupport.h"

#include <benchmark/benchmark.h>

namespace {

const QString& TypicalText() {
    static const QString text = QStringLiteral("Sitzung des Ausschusses für Bürgerfragen");
    return text;
}

// Keyed in main, before any timed thread starts.
TCipherData& KeyedCipher() {
    static TCipherData cipher(1048576);
    return cipher;
}

void EncryptString(benchmark::State& aState) {
    const TCipherData& cipher = KeyedCipher();
    for (auto _ : aState)
        benchmark::DoNotOptimize(cipher.EncryptString(TypicalText()));
}

void DecryptString(benchmark::State& aState) {
    const TCipherData& cipher = KeyedCipher();
    const QString encrypted = cipher.EncryptString(TypicalText());
    for (auto _ : aState)
        benchmark::DoNotOptimize(cipher.DecryptString(encrypted));
}

} // namespace

BENCHMARK(EncryptString);
BENCHMARK(DecryptString);
BENCHMARK(DecryptString)->Threads(2)->UseRealTime();

int main(int argc, char** argv) {
    KeyedCipher().NewGlobalHeader(QStringLiteral("Kennwort für Messungen"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
