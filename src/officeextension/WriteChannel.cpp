/*
 * Runs the listening end of a local socket on a detached thread. Open() makes the token, the name
 * and the listener, then starts run(), which accepts one peer, answers its changes in turn through
 * the handler and closes both descriptors. The WriteChannel and the thread own one Shared
 * together, so either may end first. close() only sets a flag and shuts the connection down;
 * closing it is left to the thread.
 */
#include "officeextension/WriteChannel.h"

#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>

#include "bus/protocol/BusDirectSocket.h"

namespace tintwick {
namespace {

using Clock = std::chrono::steady_clock;
using writechannel::kChangeBytes;
using writechannel::Token;

// How long the bridge has to connect and prove itself after it was told the
// name: it does so at once.
constexpr std::chrono::seconds kConnectTime{3};

bool Random(void* bytes, std::size_t count) {
    auto* at = static_cast<std::uint8_t*>(bytes);
    while (count > 0) {
        // getrandom may deliver less than asked, so the loop goes on from where it stopped; an
        // error gives up.
        const ssize_t got = getrandom(at, count, 0);
        if (got <= 0) {
            return false;
        }
        at += got;
        count -= std::size_t(got);
    }
    return true;
}

// Reads exactly `count` bytes before `deadline`; false on a hang-up, an
// error or the deadline.
bool ReadBy(int socket, void* bytes, std::size_t count, Clock::time_point deadline) {
    auto* at = static_cast<std::uint8_t*>(bytes);
    while (count > 0) {
        // Worked out anew in each round, so that a peer sending byte by byte cannot stretch the
        // deadline: with 1.2 of 3 seconds gone, poll waits at most 1800 ms.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd wanted{socket, POLLIN, 0};
        // The test for zero comes first because poll takes a negative timeout as "wait for ever".
        if (left.count() <= 0 || poll(&wanted, 1, int(left.count())) <= 0) {
            return false;
        }
        const ssize_t got = recv(socket, at, count, 0);
        if (got <= 0) {
            return false;
        }
        at += got;
        count -= std::size_t(got);
    }
    return true;
}

// Gathers the differences of all bytes instead of stopping at the first, so the time taken does
// not tell where they differ. 0x41 against 0x43 leaves 0x02 set, and no later byte clears it.
bool SameBytes(const Token& a, const Token& b) {
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= std::uint8_t(a[i] ^ b[i]);
    }
    return difference == 0;
}

bool OfThisUser(int socket) {
    const std::optional<PeerCredentials> peer = PeerCredentialsOf(socket);
    return peer && peer->uid == getuid();
}

}  // namespace

struct WriteChannel::Shared {
    // Once the thread runs, it alone writes the descriptors and so may read them without the lock;
    // close() reads `connection` under it.
    std::mutex mutex;
    int listener = -1;
    // -1 again as soon as it is closed, so that close() cannot shut down a number the process has
    // since given to something else.
    int connection = -1;
    std::atomic<bool> closing{false};
    Handler handler;
    Token token{};

    // The connection of the bridge that proves itself first; -1 when none
    // came in time or the channel was closed meanwhile.
    int accept() {
        // One deadline covers both the wait and the token: a peer that connects after 2.5 seconds
        // has half a second left to send it.
        const Clock::time_point deadline = Clock::now() + kConnectTime;
        while (!closing.load() && Clock::now() < deadline) {
            // In slices, so that close() is seen soon.
            pollfd wanted{listener, POLLIN, 0};
            if (poll(&wanted, 1, 100) <= 0) {
                continue;
            }
            const int socket = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket < 0) {
                continue;
            }
            Token offered{};
            // The user is checked first, as that needs no waiting. A peer that fails a check is
            // closed and the loop waits for another.
            if (OfThisUser(socket) && ReadBy(socket, offered.data(), offered.size(), deadline) &&
                SameBytes(offered, token)) {
                return socket;
            }
            ::close(socket);
        }
        return -1;
    }

    void serve() {
        for (;;) {
            std::array<std::uint8_t, kChangeBytes> bytes{};
            // Waits for a whole message of 4 * 4 + 2 + 4 * 4 = 34 bytes; less means a hang-up, an
            // error or the shutdown from close().
            if (recv(connection, bytes.data(), bytes.size(), MSG_WAITALL) !=
                ssize_t(bytes.size())) {
                return;
            }
            const std::optional<writechannel::Change> change = writechannel::DecodeChange(bytes);
            if (!change) {
                return;
            }
            const std::string answer = writechannel::Encode(handler(*change));
            // Without MSG_NOSIGNAL, writing to a peer that has hung up would raise SIGPIPE, which
            // by default ends the whole process.
            if (send(connection, answer.data(), answer.size(), MSG_NOSIGNAL) !=
                ssize_t(answer.size())) {
                return;
            }
        }
    }

    void run() {
        const int socket = accept();
        {
            const std::lock_guard lock(mutex);
            ::close(listener);
            listener = -1;
            connection = socket;
            // close() may have run before `connection` was set and found nothing to shut down. Its
            // flag makes up for that here, and recv() in serve() then returns at once.
            if (closing.load() && connection >= 0) {
                shutdown(connection, SHUT_RDWR);
            }
        }
        if (socket >= 0) {
            serve();
        }
        const std::lock_guard lock(mutex);
        if (connection >= 0) {
            ::close(connection);
            connection = -1;
        }
        // What the handler holds (LibreOffice's objects) goes with the thread.
        handler = nullptr;
    }
};

std::unique_ptr<WriteChannel> WriteChannel::Open(Handler handler) {
    auto shared = std::make_shared<Shared>();
    shared->handler = std::move(handler);
    std::uint8_t nameBytes[16];
    if (!Random(shared->token.data(), shared->token.size()) ||
        !Random(nameBytes, sizeof nameBytes)) {
        return nullptr;
    }
    std::string name = "tintwick-write-";
    for (const std::uint8_t byte : nameBytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        // High half first: 0x3F becomes "3f". The 16 bytes give 32 digits, 47 characters with the
        // prefix.
        name += kDigits[byte >> 4];
        name += kDigits[byte & 0xF];
    }
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        return nullptr;
    }
    const std::optional<DirectEndpoint> endpoint = MakeDirectEndpoint(name, true);
    if (!endpoint ||
        bind(listener, reinterpret_cast<const sockaddr*>(&endpoint->socket), endpoint->length) !=
            0 ||
        listen(listener, 1) != 0) {
        ::close(listener);
        return nullptr;
    }
    shared->listener = listener;
    // Copied beforehand: reading it through `shared` in the call that also moves `shared` away
    // would depend on the order in which the arguments are evaluated.
    const Token token = shared->token;
    // Detached: closing must not wait for a change that waits for
    // LibreOffice's own lock, which the closing thread may hold.
    std::thread([shared] { shared->run(); }).detach();
    return std::unique_ptr<WriteChannel>(
        new WriteChannel(std::move(shared), std::move(name), token));
}

WriteChannel::WriteChannel(std::shared_ptr<Shared> shared, std::string name,
                           writechannel::Token token)
    : shared_(std::move(shared)), name_(std::move(name)), token_(token) {}

WriteChannel::~WriteChannel() {
    close();
}

void WriteChannel::close() {
    // The flag is set before the lock is taken, so whichever of close() and run() gets the mutex
    // second sees what the other did. A second call, as from the destructor, does no harm.
    shared_->closing.store(true);
    const std::lock_guard lock(shared_->mutex);
    if (shared_->connection >= 0) {
        shutdown(shared_->connection, SHUT_RDWR);
    }
}

}  // namespace tintwick
