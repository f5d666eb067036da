/*
 * Carries changes to the extension over a local socket, in strict turns of one request and one
 * answer. Connect() checks the peer's user and then sends the token, which must precede the first
 * change. send() numbers each change and accepts only an answer bearing that number. The first
 * failed exchange closes the socket for good, and later sends return nothing at once.
 */
#include "libreoffice/OfficeWriteChannel.h"

#include <sys/socket.h>
#include <unistd.h>

#include "bus/protocol/BusDirectSocket.h"

namespace tintwick {

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
std::atomic<std::uint64_t> OfficeWriteChannel::roundTrips_{0};

namespace {

// The extension listens before it names the channel: a connect waits only
// while its one-place queue is full, as a connect to a stranger's might.
constexpr int kConnectMs = 3000;

// One send() may take only part of the buffer: if 60 of 100 bytes go, the loop carries on with the
// other 40. MSG_NOSIGNAL turns a hung-up peer into an error result instead of a SIGPIPE that could
// end the process.
bool SendAll(int socket, const void* bytes, std::size_t count) {
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t sent = send(socket, at, count, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        at += sent;
        count -= std::size_t(sent);
    }
    return true;
}

// MSG_WAITALL waits for the full count, so a shorter result, such as 5 of 8 bytes after a hang-up,
// is a failure.
bool ReceiveAll(int socket, void* bytes, std::size_t count) {
    return count == 0 || recv(socket, bytes, count, MSG_WAITALL) == ssize_t(count);
}

}  // namespace

std::unique_ptr<OfficeWriteChannel> OfficeWriteChannel::Connect(const std::string& name,
                                                                const writechannel::Token& token) {
    const std::optional<DirectEndpoint> endpoint = MakeDirectEndpoint(name, true);
    if (!endpoint) {
        return nullptr;
    }
    const int socket = ConnectDirect(*endpoint, kConnectMs);
    if (socket < 0) {
        return nullptr;
    }
    // The channel owns the socket from here, so the failing return below closes it through the
    // destructor.
    std::unique_ptr<OfficeWriteChannel> channel(new OfficeWriteChannel(socket));
    // Any user may bind a name in the abstract namespace: only a process of
    // this one is handed the document's changes.
    const std::optional<PeerCredentials> peer = PeerCredentialsOf(socket);
    if (!peer || peer->uid != getuid() || !SendAll(socket, token.data(), token.size())) {
        return nullptr;
    }
    return channel;
}

OfficeWriteChannel::~OfficeWriteChannel() {
    if (socket_ >= 0) {
        close(socket_);
    }
}

std::optional<writechannel::Answer> OfficeWriteChannel::send(writechannel::Change change) {
    if (socket_ < 0) {
        return std::nullopt;
    }
    // Numbers start at 1 and rise by one per change on this channel.
    change.sequence = ++sequence_;
    const auto bytes = writechannel::Encode(change);
    std::array<std::uint8_t, writechannel::kAnswerHeadBytes> head{};
    std::size_t reasonBytes = 0;
    std::optional<writechannel::Answer> answer;
    if (SendAll(socket_, bytes.data(), bytes.size()) &&
        ReceiveAll(socket_, head.data(), head.size())) {
        answer = writechannel::DecodeAnswerHead(head, &reasonBytes);
    }
    // The head gives the length of the reason that follows. The round trip counts only once that
    // text has arrived whole.
    if (answer && answer->sequence == change.sequence) {
        answer->reason.resize(reasonBytes);
        if (ReceiveAll(socket_, answer->reason.data(), reasonBytes)) {
            ++roundTrips_;
            return answer;
        }
    }
    // After a failure, unread bytes could be taken for the next answer, so the stream is not used
    // again. The -1 also keeps the destructor from closing the descriptor twice.
    close(socket_);
    socket_ = -1;
    return std::nullopt;
}

}  // namespace tintwick
