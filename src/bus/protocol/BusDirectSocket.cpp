/*
 * Turns a D-Bus address of the unix kind into a socket address and back, connects to it within a
 * time limit, and reads who is at the other end. ParseDirectAddress splits and unescapes the text,
 * then leaves the checks on the name to MakeDirectEndpoint, which also writes the address text
 * anew. ConnectDirect takes the resulting endpoint, and PeerCredentialsOf works on a connected
 * descriptor. Failure is an empty optional, or a negative errno from ConnectDirect.
 */
#include "bus/protocol/BusDirectSocket.h"

#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace tintwick {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A value of a D-Bus address: bytes outside the unescaped set come as %XX.
std::optional<std::string> Unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        // Two characters must follow the percent sign: in "a%2" it is at index 1, and 1 + 2
        // reaches the size 3, so the value is refused.
        if (i + 2 >= value.size()) {
            return std::nullopt;
        }
        const int high = HexDigit(value[i + 1]);
        const int low = HexDigit(value[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "%2f" gives 2 * 16 + 15 = 47, a slash. "%00" gives a NUL, which MakeDirectEndpoint
        // refuses later.
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

std::string Escape(std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : value) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                           (c >= 'A' && c <= 'Z') || c == '-' || c == '_' || c == '/' || c == '.' ||
                           c == '\\' || c == '*';
        if (plain) {
            out += c;
        } else {
            out += '%';
            // The cast matters where char is signed: a byte from 0x80 up would otherwise give a
            // negative index.
            out += kHex[(unsigned char)c >> 4];
            out += kHex[(unsigned char)c & 15];
        }
    }
    return out;
}

}  // namespace

std::optional<DirectEndpoint> MakeDirectEndpoint(std::string_view path, bool abstract) {
    DirectEndpoint endpoint;
    endpoint.abstract = abstract;
    endpoint.path = std::string(path);
    endpoint.socket.sun_family = AF_UNIX;
    // A file name must end in NUL inside sun_path; an abstract one starts
    // after a NUL and ends where the length says.
    const std::size_t room = sizeof(endpoint.socket.sun_path) - 1;
    // A NUL inside a file name would silently shorten it for the kernel, so it is refused for both
    // kinds.
    if (path.empty() || path.size() > room || path.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    if (abstract) {
        std::memcpy(endpoint.socket.sun_path + 1, path.data(), path.size());
        // Every byte within the length belongs to an abstract name, so the length stops right
        // after it: for "abc" the offset of sun_path plus 1 plus 3. Passing the whole structure's
        // size would name another socket.
        endpoint.length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size());
        endpoint.address = "unix:abstract=" + Escape(path);
    } else {
        if (path.front() != '/') {
            return std::nullopt;
        }
        std::memcpy(endpoint.socket.sun_path, path.data(), path.size());
        // Here the extra 1 counts the NUL at the end.
        endpoint.length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        endpoint.address = "unix:path=" + Escape(path);
    }
    return endpoint;
}

std::optional<DirectEndpoint> ParseDirectAddress(std::string_view address) {
    constexpr std::string_view kScheme = "unix:";
    // A semicolon separates alternative addresses; just one address is accepted.
    if (!address.starts_with(kScheme) || address.find(';') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = address.substr(kScheme.size());
    std::optional<std::string> path;
    bool abstract = false;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view pair = rest.substr(0, comma);
        // After the last pair the rest becomes empty and ends the loop, so one trailing comma is
        // accepted, while an empty pair before another fails for want of an equals sign.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view key = pair.substr(0, equals);
        // Unescaping comes after the split, so an escaped comma (%2c) stays part of its value.
        std::optional<std::string> value = Unescape(pair.substr(equals + 1));
        if (!value) {
            return std::nullopt;
        }
        if (key == "path" || key == "abstract") {
            // A second name, of either kind, would leave it open which socket is meant.
            if (path) {
                return std::nullopt;
            }
            path = std::move(value);
            abstract = key == "abstract";
        } else if (key != "guid") {
            return std::nullopt;
        }
    }
    if (!path) {
        return std::nullopt;
    }
    return MakeDirectEndpoint(*path, abstract);
}

std::optional<PeerCredentials> PeerCredentialsOf(int fd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    // The kernel recorded these when the socket was connected or began to listen. A pid of 0 means
    // the process is not visible from this pid namespace.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) < 0 ||
        length != sizeof(credentials) || credentials.pid <= 0) {
        return std::nullopt;
    }
    return PeerCredentials{credentials.pid, credentials.uid};
}

// On success the caller owns the returned descriptor and must close it; on failure it is already
// closed here.
int ConnectDirect(const DirectEndpoint& endpoint, int timeoutMs) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -errno;
    }
    // A local socket's connect waits for room in the listener's queue as
    // long as the socket's send timeout allows, which is for ever unless set.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto sendTimeout = [fd](std::chrono::microseconds wait) {
        const timeval limit{time_t(wait.count() / 1000000), suseconds_t(wait.count() % 1000000)};
        return setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0;
    };
    int r = -1;
    // Reported when the time is up before the first connect, as with a timeout of 0.
    int error = EAGAIN;
    for (;;) {
        // Worked out anew on each round, so that repeated interruptions by signals cannot stretch
        // the total wait.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        // No time left is a zero timeout, which would mean no bound at all.
        if (left.count() <= 0 || !sendTimeout(left)) {
            break;
        }
        r = connect(fd, reinterpret_cast<const sockaddr*>(&endpoint.socket), endpoint.length);
        error = errno;
        if (r == 0 || error != EINTR) {
            break;
        }
    }
    // The limit was meant for connect alone; zero lifts it again, so that later sends on the
    // socket are not bound by it.
    if (r < 0 || !sendTimeout(std::chrono::microseconds(0))) {
        // Saved before close, which may overwrite errno.
        error = r < 0 ? error : errno;
        close(fd);
        return -error;
    }
    return fd;
}

}  // namespace tintwick
