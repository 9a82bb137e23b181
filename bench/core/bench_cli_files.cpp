// bench_cli_files [WORK_FOLDER [MIB]]  (default /tmp, 512)
// A personal document of MIB MiB stored ("userdoc add") and read back ("export") through tavolind-cli,
// against the openssl pair on the same file: `openssl enc -aes-128-ctr` into a file beside it, then
// `openssl dgst -sha256 -hmac`, one after the other (the same primitives in two passes). Every command is a
// process of its own; the best of three runs counts. The login of a command (its key derivation) is
// measured with `list userdocuments` and subtracted. Prints absolute times and rates of both sides, the
// ratio (target: each >= 1.5 x the pair) and the peak memory of the command (target <= 64 MiB). Exits 1
// when a command fails, the exported file differs or a target is missed.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

namespace {

constexpr double MiB = 1048576.0;
constexpr int Rounds = 3;

struct TRun {
    double Seconds = 0;
    double PeakMiB = 0; // resident peak of the process
    QByteArray Out;     // standard output
};

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// Runs AProgram with AArguments (standard output captured, standard error passed on); fails the benchmark
// when it does not exit with 0.
TRun RunProcess(const QString& AProgram, const QStringList& AArguments) {
    std::vector<QByteArray> storage{AProgram.toLocal8Bit()};
    for (const QString& argument : AArguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    argv.reserve(storage.size() + 1);
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    TRun run;
    const double start = Now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        run.Out.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.Seconds = Now() - start;
    run.PeakMiB = usage.ru_maxrss / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s %s\n", qPrintable(AProgram), qPrintable(AArguments.join(u' ')));
        std::exit(1);
    }
    return run;
}

// The best time (and the largest peak) of Rounds runs.
TRun Best(const std::function<TRun()>& ARun) {
    TRun best;
    best.Seconds = 1e30;
    for (int i = 0; i < Rounds; ++i) {
        const TRun run = ARun();
        best.PeakMiB = std::max(best.PeakMiB, run.PeakMiB);
        if (run.Seconds < best.Seconds) {
            best.Seconds = run.Seconds;
            best.Out = run.Out;
        }
    }
    return best;
}

void MakeFile(const QString& APath, qint64 ASize) {
    QFile file(APath);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(APath));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(42);
    for (qint64 written = 0; written < ASize; written += chunk.size()) {
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        file.write(chunk);
    }
}

QByteArray FileHash(const QString& APath) {
    QFile file(APath);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result();
}

} // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString workRoot = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    const qint64 size = qint64(argc > 2 ? std::atoi(argv[2]) : 512) * qint64(MiB);
    QTemporaryDir work(workRoot + QStringLiteral("/bench_cli_files-XXXXXX"));
    if (!work.isValid())
        qFatal("cannot create a folder in %s", qPrintable(workRoot));
    const QString cli = QStringLiteral(TAVOLIND_CLI);
    const QString source = work.filePath(QStringLiteral("source.bin"));
    const QString exported = work.filePath(QStringLiteral("exported.bin"));
    const QStringList dataDir{QStringLiteral("--data-dir"), work.filePath(QStringLiteral("base"))};
    MakeFile(source, size);
    std::printf("file: %.0f MiB of random bytes in %s\n", size / MiB, qPrintable(work.path()));

    qputenv("TAVOLIND_PASSWORD", "Bench-Passwort-2026!");
    qputenv("TAVOLIND_SERVER_PASSWORD", "bench");
    RunProcess(cli, dataDir + QStringList{QStringLiteral("init")});
    RunProcess(cli, dataDir + QStringList{QStringLiteral("instance"), QStringLiteral("add"), QStringLiteral("--name"),
                                          QStringLiteral("Bench"), QStringLiteral("--url"),
                                          QStringLiteral("http://127.0.0.1:9"), QStringLiteral("--user"),
                                          QStringLiteral("bench")});

    // The reference first, at its own speed.
    const QString key = QStringLiteral("000102030405060708090a0b0c0d0e0f");
    const TRun enc = Best([&] {
        return RunProcess(QStringLiteral("openssl"),
                          {QStringLiteral("enc"), QStringLiteral("-aes-128-ctr"), QStringLiteral("-K"), key,
                           QStringLiteral("-iv"), key, QStringLiteral("-in"), source, QStringLiteral("-out"),
                           work.filePath(QStringLiteral("openssl.bin"))});
    });
    QFile::remove(work.filePath(QStringLiteral("openssl.bin")));
    const TRun dgst = Best([&] {
        return RunProcess(QStringLiteral("openssl"),
                          {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-hmac"), key, source});
    });
    const double pair = enc.Seconds + dgst.Seconds;
    std::printf("openssl pair: enc %.3f s + dgst %.3f s = %.3f s -> %.0f MiB/s\n", enc.Seconds, dgst.Seconds, pair,
                size / MiB / pair);

    const TRun login = Best([&] {
        return RunProcess(cli, dataDir + QStringList{QStringLiteral("list"), QStringLiteral("userdocuments")});
    });
    std::printf("login (list userdocuments): %.3f s, peak %.1f MiB\n", login.Seconds, login.PeakMiB);

    const TRun add = Best([&] {
        return RunProcess(cli, dataDir + QStringList{QStringLiteral("userdoc"), QStringLiteral("add"), source});
    });
    const QString id = QString::fromUtf8(add.Out).trimmed();
    const TRun exportRun = Best([&] {
        return RunProcess(
            cli, dataDir + QStringList{QStringLiteral("export"), QStringLiteral("otUserDocument"), id, exported});
    });
    const bool same = FileHash(exported) == FileHash(source);

    bool ok = same;
    for (const auto& [name, run] : {std::pair{"userdoc add", add}, std::pair{"export", exportRun}}) {
        const double seconds = std::max(run.Seconds - login.Seconds, 1e-6);
        const double ratio = pair / seconds;
        std::printf("%s: %.3f s, %.3f s without the login -> %.0f MiB/s = %.2f x the openssl pair (target >= 1.5); "
                    "peak %.1f MiB (target <= 64)\n",
                    name, run.Seconds, seconds, size / MiB / seconds, ratio, run.PeakMiB);
        ok = ok && ratio >= 1.5 && run.PeakMiB <= 64;
    }
    if (!same)
        std::printf("export: the exported file differs from the source\n");
    return ok ? 0 : 1;
}
