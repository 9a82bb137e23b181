// Measures TCipherData file throughput against the physical limit of the same primitives in the
// openssl command (CTR encryption plus HMAC, two passes), the memory of a 1 GiB encryption and the
// time of one login's key derivation. Prints ratios; exits 1 when a target is missed.

#include "uEncryptionSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// One mebibyte, used both as the chunk size and as the unit of the printed figures.
constexpr qint64 MiB = 1048576;
constexpr int Rounds = 3;

// Writes whole 1 MiB chunks until at least aSize bytes are written, so sizes round up to a
// multiple of 1 MiB; the fixed seed gives the same content on every run.
void MakeFile(const QString& aPath, qint64 aSize) {
    QFile file(aPath);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(aPath));
    QByteArray chunk(MiB, Qt::Uninitialized);
    QRandomGenerator random(42);
    random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
    for (qint64 written = 0; written < aSize; written += chunk.size())
        file.write(chunk);
}

// Best wall time in seconds of aRounds runs.
double BestSeconds(const std::function<void()>& aRun, int aRounds = Rounds) {
    // The first run always replaces this start value; keeping the minimum filters out runs slowed
    // by other load.
    double best = 1e30;
    for (int i = 0; i < aRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        aRun();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// Stdout is discarded so the digest line does not mix with the report; the process waits without a
// timeout, and a failed start or a nonzero exit aborts the benchmark.
void RunOpenssl(const QStringList& aArguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("openssl"), aArguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("openssl %s failed", qPrintable(aArguments.join(u' ')));
}

// For a line such as "VmRSS:   40960 kB" the text after the field is trimmed and split, and its
// first word gives 40960; -1 is returned when the file cannot be read or the field is absent.
qint64 StatusKiB(const char* aField) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(aField))
            return line.mid(qsizetype(qstrlen(aField))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// On Linux, writing 5 to clear_refs resets the peak resident size (VmHWM) to the current one; if
// the file cannot be opened, the peak stays that of the whole process.
void ResetPeakRss() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The working folder lies under the first argument, or under /tmp when no argument is given.
    const QString folder = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp"))
                               .filePath(QStringLiteral("tavolind-bench-cipher"));
    QDir().mkpath(folder);
    const QString plain = folder + QStringLiteral("/plain");
    const QString encrypted = folder + QStringLiteral("/encrypted");
    const QString decrypted = folder + QStringLiteral("/decrypted");
    const QString reference = folder + QStringLiteral("/reference");
    const QString key = QStringLiteral("c5\\m12\\docm7");
    bool ok = true;

    // One login: the key derivation of DecryptGlobalHeader.
    TCipherData cipher{int(MiB)};
    // The header is created once, and only its decryption with the same password is timed as the
    // login.
    const QByteArray header = cipher.NewGlobalHeader(QStringLiteral("Benchmark-Kennwort"));
    const double login = BestSeconds([&] { cipher.DecryptGlobalHeader(QStringLiteral("Benchmark-Kennwort"), header); });
    std::printf("login key derivation (2^15 PBKDF2 iterations): %.1f ms\n", login * 1000);

    // Peak resident memory while encrypting 1 GiB in 1 MiB chunks; measured first, before any other
    // file operation has left its buffers in the heap.
    MakeFile(plain, 1024 * MiB);
    // The peak is reset before the baseline is read, so peak minus baseline is the growth during
    // this one encryption; 40960 KiB to 61440 KiB gives +20 MiB.
    ResetPeakRss();
    const qint64 baseline = StatusKiB("VmRSS:");
    cipher.EncryptFile(key, plain, encrypted);
    const qint64 peak = StatusKiB("VmHWM:");
    const double extra = double(peak - baseline) / 1024;
    std::printf("1 GiB encryption: baseline %.1f MiB, peak %.1f MiB, +%.1f MiB (target < 32)%s\n", baseline / 1024.0,
                peak / 1024.0, extra, extra < 32 ? "" : "  MISSED");
    // The baseline check also fails the run when /proc could not be read and StatusKiB returned
    // -1.
    ok = ok && extra < 32 && baseline > 0;
    QFile::remove(encrypted);

    // Throughput on 256 MiB, warm page cache for all contenders.
    const qint64 size = 256 * MiB;
    // Opening for writing truncates the 1 GiB file, which is replaced by 256 MiB.
    MakeFile(plain, size);
    const double encrypt = BestSeconds([&] { cipher.EncryptFile(key, plain, encrypted); });
    // Decryption reads the file written by the last encryption round, so it must run after it.
    const double decrypt = BestSeconds([&] {
        if (!cipher.DecryptFile(key, encrypted, decrypted))
            qFatal("decryption failed");
    });
    const QString hexKey = QStringLiteral("000102030405060708090a0b0c0d0e0f");
    const double opensslEnc = BestSeconds([&] {
        RunOpenssl({QStringLiteral("enc"), QStringLiteral("-aes-128-ctr"), QStringLiteral("-K"), hexKey,
                    QStringLiteral("-iv"), hexKey, QStringLiteral("-in"), plain, QStringLiteral("-out"), reference});
    });
    // The MAC pass reads the file the enc pass wrote, so the two passes run in this order and
    // their best times are added.
    const double opensslMac = BestSeconds([&] {
        RunOpenssl({QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-hmac"),
                    QStringLiteral("0123456789abcdef"), reference});
    });
    const double mb = double(size) / MiB;
    // Throughput if the two passes ran back to back: with enc 0.4 s and dgst 0.6 s on 256 MiB, the
    // limit is 256 MiB/s.
    const double limit = mb / (opensslEnc + opensslMac);
    std::printf("256 MiB: openssl enc %.3f s + dgst %.3f s -> limit %.0f MiB/s\n", opensslEnc, opensslMac, limit);
    for (const auto& [name, seconds] : {std::pair{"encrypt", encrypt}, std::pair{"decrypt", decrypt}}) {
        // An encryption of 1.25 s on 256 MiB gives 204.8 MiB/s, a ratio of 0.80 to that limit,
        // which just meets the target.
        const double ratio = (mb / seconds) / limit;
        std::printf("%s: %.3f s, %.0f MiB/s, ratio to limit %.2f (target >= 0.80)%s\n", name, seconds, mb / seconds,
                    ratio, ratio >= 0.8 ? "" : "  MISSED");
        ok = ok && ratio >= 0.8;
    }
    for (const QString& file : {encrypted, decrypted, reference})
        QFile::remove(file);
    // Also removes the plain file and the folder itself.
    QDir(folder).removeRecursively();
    // The exit code is 1 when any memory or throughput target was missed.
    return ok ? 0 : 1;
}
