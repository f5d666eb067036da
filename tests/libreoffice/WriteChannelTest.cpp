// Both ends of the write channel, without LibreOffice: the extension's end
// runs its handler on a thread of its own as it does inside the office, and
// forged peers stand in for either end.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "bus/protocol/BusDirectSocket.h"
#include "libreoffice/OfficeWriteChannel.h"
#include "officeextension/WriteChannel.h"

namespace tintwick {
namespace {

using writechannel::Answer;
using writechannel::Change;
using writechannel::Outcome;

// The sequence number is left alone here: two sends of this same change must still reach the
// handler under different numbers. Shape, member and position all differ, so a mix-up of two of
// them on the way would show.
Change AChange() {
    Change change;
    change.shape = 7;
    change.member = 2;
    change.position = 41;
    change.fill = false;
    change.withStyle = true;
    change.colorBefore = 0x112233;
    change.colorAfter = 0xFA8007;
    change.styleBefore = 0;
    change.styleAfter = 1;
    return change;
}

TEST(WriteChannel, EachChangeIsAnsweredByTheHandlerInTurn) {
    // The handler fills this on the channel's thread. The test reads it only once both answers are
    // in, when the handler has returned from both calls.
    std::vector<Change> seen;
    const auto channel = WriteChannel::Open([&](const Change& change) {
        seen.push_back(change);
        // The change is pushed first, so the size is 1 for the first change, which is written, and
        // 2 for the second, which is refused. The reason starts with a letter of two bytes in
        // UTF-8: 13 characters, 14 bytes, so a length counted in characters would cut it.
        const bool refuse = seen.size() == 2;
        return Answer{change.sequence, refuse ? Outcome::Refused : Outcome::Written,
                      refuse ? "Äpfel refused" : ""};
    });
    ASSERT_NE(channel, nullptr);
    const auto bridge = OfficeWriteChannel::Connect(channel->name(), channel->token());
    ASSERT_NE(bridge, nullptr);
    // The count belongs to the class and not to one connection, so only its growth from here on
    // says anything about these two sends.
    const std::uint64_t tripsBefore = OfficeWriteChannel::RoundTrips();
    const auto first = bridge->send(AChange());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->outcome, Outcome::Written);
    const auto second = bridge->send(AChange());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->outcome, Outcome::Refused);
    EXPECT_EQ(second->reason, "Äpfel refused");
    EXPECT_EQ(OfficeWriteChannel::RoundTrips() - tripsBefore, 2u);
    ASSERT_EQ(seen.size(), 2u);
    const Change sent = AChange();
    for (const Change& change : seen) {
        EXPECT_EQ(change.shape, sent.shape);
        EXPECT_EQ(change.member, sent.member);
        EXPECT_EQ(change.position, sent.position);
        EXPECT_EQ(change.fill, sent.fill);
        EXPECT_EQ(change.withStyle, sent.withStyle);
        EXPECT_EQ(change.colorBefore, sent.colorBefore);
        EXPECT_EQ(change.colorAfter, sent.colorAfter);
        EXPECT_EQ(change.styleBefore, sent.styleBefore);
        EXPECT_EQ(change.styleAfter, sent.styleAfter);
    }
    EXPECT_NE(seen[0].sequence, seen[1].sequence);
}

// A process that does not hold the token is hung up on before the handler
// sees anything of it, and the bridge that holds it is still taken after.
TEST(WriteChannel, OnlyTheTokensHolderIsServed) {
    std::atomic<int> handled{0};
    const auto channel = WriteChannel::Open([&](const Change& change) {
        ++handled;
        return Answer{change.sequence, Outcome::Written, {}};
    });
    ASSERT_NE(channel, nullptr);
    // A single bit of the sixth byte differs, so a comparison of just the first few bytes would
    // take this token for the right one.
    writechannel::Token wrong = channel->token();
    wrong[5] ^= 0x40;
    // Connecting works even with the wrong token, because the other end is the one to judge it.
    // The refusal shows only when the first send gets no answer.
    const auto intruder = OfficeWriteChannel::Connect(channel->name(), wrong);
    ASSERT_NE(intruder, nullptr);
    EXPECT_FALSE(intruder->send(AChange()));
    const auto bridge = OfficeWriteChannel::Connect(channel->name(), channel->token());
    ASSERT_NE(bridge, nullptr);
    EXPECT_TRUE(bridge->send(AChange()));
    // One call in all: the holder's change. The intruder's never got this far.
    EXPECT_EQ(handled.load(), 1);
    // One connection is all the channel takes: its name is gone now.
    EXPECT_EQ(OfficeWriteChannel::Connect(channel->name(), channel->token()), nullptr);
    EXPECT_EQ(OfficeWriteChannel::Connect("tintwick-write-nobody", channel->token()), nullptr);
}

// Closing the extension's end (its reader has gone) hangs up on the bridge,
// and what the handler held is let go with the thread.
TEST(WriteChannel, ClosingHangsUpAndLetsGoOfTheHandler) {
    // The pointer is moved into the handler and the test keeps only a weak one, so it expires
    // exactly when the last copy of the handler is destroyed.
    auto held = std::make_shared<int>(1);
    const std::weak_ptr<int> watched = held;
    auto channel = WriteChannel::Open([held = std::move(held)](const Change& change) {
        return Answer{change.sequence, Outcome::Written, {}};
    });
    ASSERT_NE(channel, nullptr);
    const auto bridge = OfficeWriteChannel::Connect(channel->name(), channel->token());
    ASSERT_NE(bridge, nullptr);
    ASSERT_TRUE(bridge->send(AChange()));
    channel.reset();
    EXPECT_FALSE(bridge->send(AChange()));
    // A second send fails as the first did: a broken channel stays broken.
    EXPECT_FALSE(bridge->send(AChange()));
    // The handler goes with its thread, which may be a moment after reset() returns, so this waits
    // up to two seconds instead of looking once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!watched.expired() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(watched.expired());
}

// A change of another form ends the connection: the handler never sees it.
TEST(WriteChannel, AChangeOfAnotherFormIsHungUpOn) {
    std::atomic<int> handled{0};
    const auto channel = WriteChannel::Open([&](const Change& change) {
        ++handled;
        return Answer{change.sequence, Outcome::Written, {}};
    });
    ASSERT_NE(channel, nullptr);
    // A plain socket is used because the bytes have to be spoiled after encoding, which send() of
    // the bridge's end gives no chance to do.
    const int socket = ConnectDirect(*MakeDirectEndpoint(channel->name(), true), 1000);
    ASSERT_GE(socket, 0);
    // The right token goes first, so that what follows is judged as a change and the hang-up
    // cannot be put down to the token.
    ASSERT_EQ(send(socket, channel->token().data(), channel->token().size(), MSG_NOSIGNAL),
              ssize_t(channel->token().size()));
    auto bytes = writechannel::Encode(AChange());
    // The flag stands for a bool, so 2 is neither of its two values, while the message keeps its
    // proper length.
    bytes[16] = 2;  // the fill flag
    ASSERT_EQ(send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    char answer = 0;
    // Zero from recv means that the peer closed the connection. An answer would give 1, and an
    // error -1.
    EXPECT_EQ(recv(socket, &answer, 1, 0), 0);
    close(socket);
    EXPECT_EQ(handled.load(), 0);
}

// Stands in for the extension: takes the token and the first change, then
// answers with `forge`'s bytes and hangs up.
class ForgedExtension {
  public:
    // The socket is bound and listening before the constructor returns, so a bridge can connect at
    // once and wait in the queue until the thread accepts it. A failure is kept for bound(), as a
    // constructor cannot use ASSERT.
    explicit ForgedExtension(std::function<std::string(const Change&)> forge) {
        // The process number keeps test programs that run at the same time from claiming one name.
        name_ = "tintwick-write-forged-" + std::to_string(getpid());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const DirectEndpoint endpoint = *MakeDirectEndpoint(name_, true);
        bound_ = bind(listener_, reinterpret_cast<const sockaddr*>(&endpoint.socket),
                      endpoint.length) == 0 &&
                 listen(listener_, 1) == 0;
        thread_ = std::thread([this, forge = std::move(forge)] {
            const int socket = accept(listener_, nullptr, nullptr);
            if (socket < 0) {
                return;
            }
            writechannel::Token token{};
            std::array<std::uint8_t, writechannel::kChangeBytes> bytes{};
            // A stream may hand over a message in pieces, so MSG_WAITALL waits for the full count.
            // A shorter result means that the bridge hung up or failed, and then nothing is
            // answered.
            if (recv(socket, token.data(), token.size(), MSG_WAITALL) == ssize_t(token.size()) &&
                recv(socket, bytes.data(), bytes.size(), MSG_WAITALL) == ssize_t(bytes.size())) {
                const std::string answer = forge(*writechannel::DecodeChange(bytes));
                // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE
                // would end the whole test program.
                send(socket, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
            close(socket);
        });
    }
    ~ForgedExtension() {
        // The thread still uses the listener, so it is joined before the close. With a bound
        // listener it ends only after a bridge has connected, so whoever makes this object must
        // connect to it before it is destroyed.
        thread_.join();
        close(listener_);
    }
    ForgedExtension(const ForgedExtension&) = delete;
    ForgedExtension& operator=(const ForgedExtension&) = delete;
    bool bound() const { return bound_; }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
    int listener_ = -1;
    bool bound_ = false;
    std::thread thread_;
};

// Builds an answer's head by hand, so that it can hold values Encode would not produce: the
// sequence in bytes 0 to 3, the outcome in byte 4, the reason's length in bytes 5 and 6. Offset 5
// is not aligned for a 16-bit number, hence memcpy.
std::string Head(std::uint32_t sequence, std::uint8_t outcome, std::uint16_t length) {
    std::string bytes(writechannel::kAnswerHeadBytes, '\0');
    std::memcpy(bytes.data(), &sequence, 4);
    bytes[4] = char(outcome);
    std::memcpy(bytes.data() + 5, &length, 2);
    return bytes;
}

// Whatever comes back that is not the answer to the change sent leaves the
// bridge with a broken channel, never with an answer made up of it.
TEST(WriteChannel, AForgedAnswerBreaksTheChannel) {
    struct Row {
        const char* name;
        std::function<std::string(const Change&)> forge;
    };
    // Each row spoils one thing and leaves the rest in order. The last one promises 10 bytes of
    // reason, sends 3 and hangs up, so the bridge must not wait for the rest or pass "abc" on.
    const Row rows[] = {
        {"nothing", [](const Change&) { return std::string(); }},
        {"half a head", [](const Change&) { return std::string(3, '\0'); }},
        {"another change's answer",
         [](const Change& change) { return Head(change.sequence + 1, 0, 0); }},
        {"an outcome there is none of",
         [](const Change& change) { return Head(change.sequence, 9, 0); }},
        {"a reason longer than any",
         [](const Change& change) {
             // All 1001 bytes really follow, so it is the stated length that must be refused, not
             // a lack of bytes.
             return Head(change.sequence, 3, 1001) + std::string(1001, 'x');
         }},
        {"a reason cut short",
         [](const Change& change) { return Head(change.sequence, 3, 10) + "abc"; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ForgedExtension forged(row.forge);
        ASSERT_TRUE(forged.bound());
        // The forged end reads the token without comparing it, so a default one will do.
        const auto bridge = OfficeWriteChannel::Connect(forged.name(), {});
        ASSERT_NE(bridge, nullptr);
        EXPECT_FALSE(bridge->send(AChange()));
        EXPECT_FALSE(bridge->send(AChange()));
    }
}

TEST(WriteChannelMessages, AnAnswersReasonIsCutToItsLongest) {
    const std::string bytes =
        writechannel::Encode(Answer{3, Outcome::Refused, std::string(5000, 'r')});
    ASSERT_EQ(bytes.size(), writechannel::kAnswerHeadBytes + writechannel::kLongestReason);
    std::array<std::uint8_t, writechannel::kAnswerHeadBytes> head{};
    std::memcpy(head.data(), bytes.data(), head.size());
    // The head carries only the reason's length, which comes back through this pointer. The
    // reason's own bytes follow the head and are not decoded here.
    std::size_t reasonBytes = 0;
    const auto answer = writechannel::DecodeAnswerHead(head, &reasonBytes);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->sequence, 3u);
    EXPECT_EQ(answer->outcome, Outcome::Refused);
    EXPECT_EQ(reasonBytes, writechannel::kLongestReason);
}

}  // namespace
}  // namespace tintwick
