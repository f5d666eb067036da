#include "libreoffice/BridgeStartLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <thread>

namespace tintwick {

bool BridgeStartLock::acquire(const std::string& pipeName, std::chrono::milliseconds timeout,
                              QString* error) {
    release();
    // The user's own runtime folder, which nobody else may enter; outside a
    // desktop session, where there is none, the user's cache folder.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        QDir().mkpath(folder);
    }
    const QString path = QDir(folder).filePath(
        QStringLiteral("tintwick-libreoffice-%1.lock").arg(QString::fromStdString(pipeName)));
    path_ = QFile::encodeName(path).toStdString();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto unlocked = [this](bool outcome) {
        close(file_);
        file_ = -1;
        path_.clear();
        return outcome;
    };
    for (;;) {
        file_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        // Without a lock file the bridge starts as it would alone: the lock
        // only keeps bridges started at once from starting two offices.
        if (file_ < 0) {
            path_.clear();
            return true;
        }
        while (flock(file_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                return unlocked(true);
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                *error =
                    QStringLiteral("another tintwick-libreoffice is still starting on the pipe %1.")
                        .arg(QString::fromStdString(pipeName));
                return unlocked(false);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The holder before removes the file as it lets go: a lock on a file
        // that is no longer the one at the path locks nobody out.
        struct stat locked {};
        struct stat named {};
        if (fstat(file_, &locked) == 0 && stat(path_.c_str(), &named) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            return true;
        }
        close(file_);
        file_ = -1;
    }
}

void BridgeStartLock::release() {
    if (file_ >= 0) {
        // Removed while still held, so that nothing is left behind.
        unlink(path_.c_str());
        close(file_);
        file_ = -1;
    }
    path_.clear();
}

}  // namespace tintwick
