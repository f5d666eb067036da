#include "libreoffice/BridgeStartLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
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
    file_ =
        open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file_ < 0) {
        *error =
            QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (flock(file_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            *error = QStringLiteral("cannot lock %1: %2")
                         .arg(path, QString::fromLocal8Bit(strerror(errno)));
            release();
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            *error =
                QStringLiteral("another tintwick-libreoffice is still starting on the pipe %1.")
                    .arg(QString::fromStdString(pipeName));
            release();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void BridgeStartLock::release() {
    if (file_ >= 0) {
        close(file_);
        file_ = -1;
    }
}

}  // namespace tintwick
