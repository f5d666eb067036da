#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <optional>
#include <string>
#include <string_view>

namespace tintwick {

// The local socket of a direct connection, and the D-Bus address text that
// names it: unix:path=FILE or unix:abstract=NAME. Nothing else is ever
// taken from a peer (no other transport, no program to run).
struct DirectEndpoint {
    std::string address;
    sockaddr_un socket{};
    socklen_t length = 0;
    bool abstract = false;
    std::string path;  // the socket's file, or the abstract name
};

// The endpoint an address names; nullopt for anything but a single unix
// path or abstract name (a guid key may come along and is ignored).
std::optional<DirectEndpoint> ParseDirectAddress(std::string_view address);
// The endpoint of a socket file or an abstract name; nullopt when the name
// does not fit a socket address.
std::optional<DirectEndpoint> MakeDirectEndpoint(std::string_view path, bool abstract);

// Who is at the other end of a connected local socket, as the kernel says.
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
};
std::optional<PeerCredentials> PeerCredentialsOf(int fd);

// A connected, blocking, close-on-exec socket; -errno on failure. A listener
// whose queue is full makes a connect wait for room: at most `timeoutMs`,
// then it fails with -EAGAIN.
int ConnectDirect(const DirectEndpoint& endpoint, int timeoutMs);

}  // namespace tintwick
