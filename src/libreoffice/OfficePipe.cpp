#include "libreoffice/OfficePipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <com/sun/star/io/IOException.hpp>

#include "officeextension/ExtensionNames.h"

namespace tintwick {
namespace {

using Clock = std::chrono::steady_clock;

// The longest wait of a read while an answer is due: the deadline is looked
// at again after it, so that an answer that came clears it in time.
constexpr int kAnswerSliceMs = 100;

}  // namespace

std::string OfficePipe::PathOf(const std::string& name) {
    return OfficePipePath(name);
}

OfficePipe::Outcome OfficePipe::Open(const std::string& name, uid_t owner,
                                     Clock::time_point deadline, rtl::Reference<OfficePipe>* pipe) {
    pipe->clear();
    const std::string path = PathOf(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return Outcome::Failed;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) {
        return Outcome::Failed;
    }
    // A listener whose queue is full refuses at once instead of holding the
    // caller in connect(): it is asked again until the deadline.
    for (;;) {
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            break;
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (error == EAGAIN && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        ::close(socket);
        return error == EAGAIN ? Outcome::NoAnswer
               : error == ENOENT || error == ECONNREFUSED || error == ENOTSOCK
                   ? Outcome::NotListening
                   : Outcome::Failed;
    }
    // The credentials of the process that listens, as the kernel knows them:
    // whoever made the file, it is the peer of this very socket that counts.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) {
        ::close(socket);
        return Outcome::Failed;
    }
    if (peer.uid != owner) {
        ::close(socket);
        return Outcome::Foreign;
    }
    // Writes block; reads wait in poll() so that they can be bounded.
    fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) & ~O_NONBLOCK);
    *pipe = new OfficePipe(socket, name);
    return Outcome::Connected;
}

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
std::atomic<std::uint64_t> OfficePipe::roundTrips_{0};

OfficePipe::OfficePipe(int socket, const std::string& name)
    : socket_(socket), description_(OUString::createFromAscii(("pipe,name=" + name).c_str())) {}

OfficePipe::~OfficePipe() {
    ::close(socket_);
}

void OfficePipe::expectAnswerBy(Clock::time_point deadline) {
    deadline_.store(deadline.time_since_epoch().count());
    awaiting_.store(true);
}

void OfficePipe::answered() {
    awaiting_.store(false);
}

void OfficePipe::end() {
    ended_.store(true);
    // Wakes a read or write waiting on another thread; the descriptor itself
    // stays until the last reference goes, so that it cannot be reused meanwhile.
    shutdown(socket_, SHUT_RDWR);
}

void OfficePipe::close() {
    end();
}

bool OfficePipe::waitReadable() {
    for (;;) {
        if (ended_.load()) {
            return false;
        }
        int timeout = -1;
        if (awaiting_.load()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                Clock::time_point(Clock::duration(deadline_.load())) - Clock::now());
            if (left.count() <= 0) {
                timedOut_.store(true);
                end();
                return false;
            }
            timeout = int(std::min<std::int64_t>(left.count(), kAnswerSliceMs));
        }
        pollfd wanted{socket_, POLLIN, 0};
        const int ready = poll(&wanted, 1, timeout);
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            end();
            return false;
        }
    }
}

sal_Int32 SAL_CALL OfficePipe::read(css::uno::Sequence<sal_Int8>& bytes, sal_Int32 count) {
    if (count < 0) {
        throw css::io::IOException("a negative count of bytes to read");
    }
    if (bytes.getLength() != count) {
        bytes.realloc(count);
    }
    sal_Int32 done = 0;
    while (done < count && waitReadable()) {
        const ssize_t n = recv(socket_, bytes.getArray() + done, std::size_t(count - done), 0);
        if (n > 0) {
            tally(bytes.getConstArray() + done, std::size_t(n));
            done += sal_Int32(n);
        } else if (n == 0 || errno != EINTR) {
            end();
        }
    }
    // A short read is the end of the stream, as UNO's bridge takes it.
    return done;
}

// A block is its body's size and its count of messages (32 bits each, most
// significant byte first), then the body. LibreOffice sends one message per
// block; the first byte of a message is its header's flags, and an answer is
// the one kind with a long header (0x80) that is not a request (0x40).
void OfficePipe::tally(const sal_Int8* bytes, std::size_t count) {
    while (count > 0) {
        if (headerBytes_ < sizeof header_) {
            const std::size_t take = std::min(count, sizeof header_ - headerBytes_);
            std::memcpy(header_ + headerBytes_, bytes, take);
            headerBytes_ += take;
            bytes += take;
            count -= take;
            if (headerBytes_ == sizeof header_) {
                bodySize_ = std::uint32_t(header_[0]) << 24 | std::uint32_t(header_[1]) << 16 |
                            std::uint32_t(header_[2]) << 8 | std::uint32_t(header_[3]);
                bodyLeft_ = bodySize_;
                headerBytes_ = bodySize_ == 0 ? 0 : headerBytes_;
            }
            continue;
        }
        if (bodyLeft_ == bodySize_ && (static_cast<unsigned char>(bytes[0]) & 0xC0) == 0x80) {
            roundTrips_.fetch_add(1);
        }
        const std::size_t take = std::min<std::size_t>(count, bodyLeft_);
        bodyLeft_ -= std::uint32_t(take);
        bytes += take;
        count -= take;
        if (bodyLeft_ == 0) {
            headerBytes_ = 0;
        }
    }
}

void SAL_CALL OfficePipe::write(const css::uno::Sequence<sal_Int8>& bytes) {
    const sal_Int8* next = bytes.getConstArray();
    std::size_t left = std::size_t(bytes.getLength());
    while (left > 0) {
        if (ended_.load()) {
            throw css::io::IOException("the pipe to LibreOffice is closed");
        }
        const ssize_t n = send(socket_, next, left, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            end();
            throw css::io::IOException("the pipe to LibreOffice broke");
        }
        next += n;
        left -= std::size_t(n);
    }
}

}  // namespace tintwick
