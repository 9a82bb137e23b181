#pragma once
// Replacing a stored file without a moment in which it is missing, and without waiting for the old
// content's wipe. The new state is renamed over the old one in one step (a crash leaves one of them
// whole); the old content stays reachable through a descriptor opened before, and a thread of its own
// overwrites it with zeros and flushes it while the caller goes on; closing the descriptor frees the
// space. Failures of a wipe are logged. The destructor finishes what is queued, then joins.

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class TFileWiper {
public:
    TFileWiper() = default;
    ~TFileWiper();
    TFileWiper(const TFileWiper&) = delete;
    TFileWiper& operator=(const TFileWiper&) = delete;

    // Renames ANewFile over ATarget; the old ATarget, if there was one, is wiped afterwards. Raises
    // EInOutError "Datei "<target>" konnte nicht geschrieben werden." when the rename fails (ATarget
    // stays as it was).
    void Replace(const QString& ANewFile, const QString& ATarget);
    // Returns when every old file handed over so far is wiped and closed.
    void WaitIdle();

private:
    struct TItem {
        int Fd;
        QString Name;
    };
    void Run();
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    std::deque<TItem> FQueue;
    bool FBusy = false;
    bool FStop = false;
    std::thread FThread; // started with the first wipe
};
