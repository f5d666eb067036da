#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "automation/ClassFactory.h"
#include "bus/client/BusPeer.h"
#include "bus/protocol/BusConnection.h"

namespace tintwick {

// Shown when the program has no session bus to find the drawing application on.
inline constexpr std::u16string_view kNoSessionBusReason =
    u"no session bus: start Tintwick from a desktop session.";

// Creates the drawing application's objects. The class identifier's
// well-known name on the session bus is resolved to its current owner; when
// that owner offers a direct connection, the factory connects to it once and
// makes every call of that owner's objects over it, else over the bus. When
// nobody owns the name, creation fails as "could not be reached".
//
// The session bus is connected to at the first creation and again after it
// went away (a restarted bus daemon). Without any session bus nothing is
// started in its place: creation fails, saying so. The factory and the
// objects it makes are used on the thread of the application object, whose
// event loop sends the batched releases.
class BusClassFactory : public ClassFactory {
  public:
    explicit BusClassFactory(int timeoutMs = kBusCallTimeoutMs);
    ~BusClassFactory() override;

    HostResult<ObjectRef> createInstance(const Guid& classId, const Guid& interfaceId) override;

    // Whether the last object made is reached over a direct connection.
    bool lastDirect() const { return lastDirect_; }
    // Talk over the bus only, also to a host that offers a direct connection.
    void setDirectAllowed(bool allowed) { directAllowed_ = allowed; }
    // The user a direct connection's far end must run as: this process's own
    // user unless a test says otherwise.
    void setExpectedPeerUser(uid_t uid) { expectedUid_ = uid; }

  private:
    HostResult<std::shared_ptr<BusConnection>> sessionBus();
    // The connection the owner's objects are reached on: its direct one, or
    // the bus when it offers none.
    HostResult<std::shared_ptr<BusConnection>> connectionTo(
        const std::shared_ptr<BusConnection>& bus, const std::string& owner);
    HostResult<std::shared_ptr<BusConnection>> openDirect(const std::shared_ptr<BusConnection>& bus,
                                                          const std::string& owner,
                                                          const std::string& address);

    int timeoutMs_;
    bool directAllowed_ = true;
    uid_t expectedUid_;
    bool lastDirect_ = false;
    std::shared_ptr<BusConnection> session_;
    // The owner last reached directly, and its connection.
    std::string directOwner_;
    std::shared_ptr<BusConnection> direct_;
    // The owner last found to offer no direct connection.
    std::string busOnlyOwner_;
};

}  // namespace tintwick
