#pragma once
// Memory the benchmarks touch before timing: on these virtual machines the first touch of a page costs
// about 2 s per GiB of system time, which a run that grows into fresh memory would measure instead of itself.

#include <QCoreApplication>
#include <QFile>

// Writes and deletes AGiB GiB in /dev/shm, so that what runs next finds memory the machine touched before.
inline bool TouchMemory(int AGiB) {
    QFile file(QStringLiteral("/dev/shm/tavolind_bench_touch_%1").arg(QCoreApplication::applicationPid()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(64 << 20, '\x5a');
    bool ok = true;
    for (int i = 0; ok && i < AGiB * 16; ++i)
        ok = file.write(block) == block.size();
    file.close();
    file.remove();
    return ok;
}
