/*
 * Listens on a local socket and hands connections from processes of the same user to a callback.
 * listen() picks a socket file in a private runtime folder or an abstract name, then ties the
 * socket to a QSocketNotifier, so acceptAll runs from the Qt event loop. Success fills fd_ and
 * endpoint_, which the destructor uses to close the socket and remove its file. Call listen() once
 * per object, as it overwrites both.
 */
#include "bus/server/BusDirectListener.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

namespace tintwick {
namespace {

// Sockets left behind by hosts that were killed: each name carries the pid
// of the host that made it.
void RemoveStaleSockets(const std::string& folder) {
    DIR* listing = opendir(folder.c_str());
    if (!listing) {
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        long pid = 0;
        // A pid of 0 or below would make kill() address a process group instead of one process.
        if (std::sscanf(entry->d_name, "host-%ld-", &pid) != 1 || pid <= 0) {
            continue;
        }
        // Signal 0 sends nothing and just tests for the process. EPERM means it exists under
        // another user, so ESRCH alone allows the removal; a reused pid keeps the old file for
        // now.
        if (kill(pid_t(pid), 0) < 0 && errno == ESRCH) {
            unlinkat(dirfd(listing), entry->d_name, 0);
        }
    }
    closedir(listing);
}

// A folder of the runtime folder that belongs to this user and that nobody
// else may enter; made when missing. Empty when there is no such folder.
std::string PrivateFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') {
        return {};
    }
    std::string folder = std::string(runtime) + "/tintwick";
    // An existing entry is fine at this point, since the checks below decide whether it will do.
    if (mkdir(folder.c_str(), 0700) < 0 && errno != EEXIST) {
        return {};
    }
    struct stat about {};
    // lstat does not follow a symbolic link, so a link fails S_ISDIR. Any group or other
    // permission refuses the folder: 0755 & 0077 is 0055, while 0700 gives 0.
    if (lstat(folder.c_str(), &about) < 0 || !S_ISDIR(about.st_mode) || about.st_uid != geteuid() ||
        (about.st_mode & 0077) != 0) {
        return {};
    }
    RemoveStaleSockets(folder);
    return folder;
}

std::string UniqueName() {
    std::random_device random;
    char text[64];
    // The pid has to follow "host-" directly, because RemoveStaleSockets reads it back from there.
    // Even a 20-character pid makes 42 characters, which fit the buffer.
    std::snprintf(text, sizeof text, "host-%ld-%08x%08x", long(getpid()), unsigned(random()),
                  unsigned(random()));
    return text;
}

}  // namespace

BusDirectListener::BusDirectListener(Accepted accepted, QObject* parent)
    : QObject(parent), accepted_(std::move(accepted)), allowedUid_(geteuid()) {}

BusDirectListener::~BusDirectListener() {
    if (fd_ >= 0) {
        close(fd_);
        // An abstract name has no file and disappears with its socket.
        if (!endpoint_.abstract) {
            unlink(endpoint_.path.c_str());
        }
    }
}

bool BusDirectListener::listen(bool abstract, QString* error) {
    const auto fail = [error](const QString& text) {
        if (error) {
            *error = text;
        }
        return false;
    };
    // Empty when an abstract name is asked for and also when no private folder can be had, so
    // `abstract` false may still end in an abstract name.
    const std::string folder = abstract ? std::string() : PrivateFolder();
    std::optional<DirectEndpoint> endpoint =
        folder.empty() ? MakeDirectEndpoint("tintwick/" + UniqueName(), true)
                       : MakeDirectEndpoint(folder + "/" + UniqueName(), false);
    if (!endpoint) {
        // A runtime folder too deep for a socket's name.
        endpoint = MakeDirectEndpoint("tintwick/" + UniqueName(), true);
    }
    if (!endpoint) {
        return fail(QStringLiteral("no name for the direct connection's socket."));
    }
    // Non-blocking, or the accept loop in acceptAll would hang once the queue is empty.
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) {
        return fail(QStringLiteral("cannot make a socket: %1")
                        .arg(QString::fromLocal8Bit(strerror(errno))));
    }
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&endpoint->socket), endpoint->length) < 0 ||
        ::listen(fd_, 16) < 0) {
        // Saved first, since close() may change errno. The -1 afterwards keeps the destructor from
        // closing the descriptor again.
        const int e = errno;
        close(fd_);
        fd_ = -1;
        return fail(QStringLiteral("cannot listen on %1: %2")
                        .arg(QString::fromStdString(endpoint->address),
                             QString::fromLocal8Bit(strerror(e))));
    }
    endpoint_ = std::move(*endpoint);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &BusDirectListener::acceptAll);
    return true;
}

void BusDirectListener::acceptAll() {
    for (;;) {
        // Linux does not pass the listener's flags on to accepted sockets, so they are given
        // again. Any failure ends the round, usually EAGAIN for an empty queue; later connections
        // wait for the next activation.
        const int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            return;
        }
        const std::optional<PeerCredentials> peer = PeerCredentialsOf(fd);
        // A peer whose credentials cannot be read is refused and counted like one of another user.
        if (!peer || peer->uid != allowedUid_) {
            ++refused_;
            close(fd);
            continue;
        }
        // The callback takes over the open, non-blocking descriptor; it is not closed here.
        accepted_(fd);
    }
}

}  // namespace tintwick
