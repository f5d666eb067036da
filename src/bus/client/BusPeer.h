#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "automation/HostResult.h"
#include "bus/protocol/BusConnection.h"
#include "bus/protocol/BusMessage.h"

namespace tintwick {

// Longest wait for one reply from the drawing application. A hung host fails
// the step after this and the window comes back.
inline constexpr int kBusCallTimeoutMs = 3000;

// One drawing application as a client sees it: the connection it is reached
// on and, over the session bus, the unique name that answered for a class.
// Every call goes to that peer only and every reply must come from it; on a
// direct connection the connection itself is the peer.
class BusPeer {
  public:
    BusPeer(std::shared_ptr<BusConnection> connection, std::string uniqueName, int timeoutMs);

    // Empty on a direct connection.
    const std::string& uniqueName() const { return uniqueName_; }
    const std::shared_ptr<BusConnection>& connection() const { return connection_; }
    int timeoutMs() const { return timeoutMs_; }
    // Objects of two peers may be passed to each other only when this holds.
    bool sameAs(const BusPeer& other) const;

    // A call to an object of the peer, to be given its arguments.
    BusMessage newCall(const std::string& path, const char* interface, const char* member) const;
    // One synchronous call. The reply must have `replySignature`; anything
    // else (an error, a timeout, another shape) is the step's failure.
    HostResult<BusMessage> call(const BusMessage& message, std::string_view member,
                                std::string_view replySignature) const;

    // Drops one reference to an object, soon and without waiting for any
    // answer (see BusReleaseQueue).
    void release(const std::string& path) const;

  private:
    // Whether the peer is still there: its connection, or over the bus, its
    // unique name as the bus itself says.
    bool stillThere() const;

    std::shared_ptr<BusConnection> connection_;
    std::string uniqueName_;
    int timeoutMs_;
};

}  // namespace tintwick
