#pragma once

#include <QString>
#include <chrono>
#include <string>

namespace tintwick {

// Held by a bridge from the moment it looks whether its bus names are free
// until it owns them. Bridges started at once on the same pipe would each
// find the names free and LibreOffice missing, and each start LibreOffice
// with a new drawing; with the lock the later one finds the names taken.
// The kernel lets go of the lock when the process ends, however it ends; the
// file is removed when the lock is let go of.
class BridgeStartLock {
  public:
    BridgeStartLock() = default;
    ~BridgeStartLock() { release(); }
    BridgeStartLock(const BridgeStartLock&) = delete;
    BridgeStartLock& operator=(const BridgeStartLock&) = delete;

    // Waits at most `timeout` for another bridge on the pipe to finish its
    // start; false, with the reason in *error, when it does not. Where no
    // lock file can be made the bridge goes on without one.
    bool acquire(const std::string& pipeName, std::chrono::milliseconds timeout, QString* error);
    void release();

  private:
    int file_ = -1;
    std::string path_;
};

}  // namespace tintwick
