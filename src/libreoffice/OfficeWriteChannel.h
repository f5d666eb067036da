#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "officeextension/WriteChannelMessages.h"

namespace tintwick {

// The bridge's end of a write channel to Tintwick's extension inside
// LibreOffice: one change at a time, each answered before the next goes.
// Like a call over UNO, a change waits as long as LibreOffice takes.
class OfficeWriteChannel {
  public:
    // Connects to the channel of that name and sends the token; null when
    // nothing listens there, or something that does not run as this user.
    static std::unique_ptr<OfficeWriteChannel> Connect(const std::string& name,
                                                       const writechannel::Token& token);
    ~OfficeWriteChannel();
    OfficeWriteChannel(const OfficeWriteChannel&) = delete;
    OfficeWriteChannel& operator=(const OfficeWriteChannel&) = delete;

    // Hands the change over and waits for its answer. None when the channel
    // broke (hung up, or an answer of another form or to another change):
    // it takes nothing more then.
    std::optional<writechannel::Answer> send(writechannel::Change change);

    // The answers received over every channel of this process: each is one
    // round trip to LibreOffice that a caller waited for.
    static std::uint64_t RoundTrips() { return roundTrips_.load(); }

  private:
    explicit OfficeWriteChannel(int socket) : socket_(socket) {}

    int socket_ = -1;
    std::uint32_t sequence_ = 0;
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
    static std::atomic<std::uint64_t> roundTrips_;
};

}  // namespace tintwick
