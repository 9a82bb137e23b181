#include "uFileWiper.h"

#include "uErrors.h"
#include "uSupport.h"

#include <QFile>
#include <QtDebug>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

TFileWiper::~TFileWiper() {
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWake.notify_all();
    if (FThread.joinable())
        FThread.join();
}

void TFileWiper::Replace(const QString& ANewFile, const QString& ATarget) {
    const QByteArray target = QFile::encodeName(ATarget);
    // Opened before the rename: afterwards the name leads to the new content. A link planted in place
    // of the target is not followed (its own file is left alone and the link is replaced).
    const int old = ::open(target.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (::rename(QFile::encodeName(ANewFile).constData(), target.constData()) != 0) {
        if (old >= 0)
            ::close(old);
        throw EInOutError(QStringLiteral("Datei \"%1\" konnte nicht geschrieben werden.").arg(ATarget));
    }
    if (old < 0)
        return;
    {
        std::lock_guard lock(FMutex);
        FQueue.push_back({old, ATarget});
        if (!FThread.joinable())
            FThread = std::thread([this] { Run(); });
    }
    FWake.notify_one();
}

void TFileWiper::WaitIdle() {
    std::unique_lock lock(FMutex);
    FIdle.wait(lock, [this] { return FQueue.empty() && !FBusy; });
}

void TFileWiper::Run() {
    std::unique_lock lock(FMutex);
    for (;;) {
        // A stop still wipes what is queued: the old contents must not stay behind.
        FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
        if (FQueue.empty())
            return;
        const TItem item = FQueue.front();
        FQueue.pop_front();
        FBusy = true;
        lock.unlock();
        try {
            WipeOpenFile(item.Fd, item.Name);
        } catch (const Exception& e) {
            qWarning().noquote() << e.Message();
        }
        ::close(item.Fd);
        lock.lock();
        FBusy = false;
        FIdle.notify_all();
    }
}
