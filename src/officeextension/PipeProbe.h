#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string>

namespace tintwick {

// What is at the path of a named pipe, found out without a byte sent.
enum class PipeState { Missing, Stale, Listening, Foreign };

inline PipeState ProbePipe(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return PipeState::Missing;
    }
    if (!S_ISSOCK(info.st_mode) || info.st_uid != getuid()) {
        return PipeState::Foreign;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return PipeState::Foreign;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) {
        return PipeState::Foreign;
    }
    const int outcome = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    close(probe);
    // A listener too busy to take one more still listens.
    if (outcome == 0 || error == EAGAIN) {
        return PipeState::Listening;
    }
    return error == ECONNREFUSED ? PipeState::Stale : PipeState::Foreign;
}

}  // namespace tintwick
