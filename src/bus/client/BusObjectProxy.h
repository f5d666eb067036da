#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "automation/HostOperations.h"
#include "bus/client/BusPeer.h"
#include "bus/protocol/BusValue.h"

namespace tintwick {

// A host object on the far side of the bus. It implements every typed
// interface; the host refuses the operations its object does not answer.
// Each operation is one synchronous call; destroying the proxy releases the
// host's reference without waiting.
class BusObjectProxy final : public EveryHostInterface {
  public:
    BusObjectProxy(std::shared_ptr<const BusPeer> peer, std::string path);
    ~BusObjectProxy() override;
    BusObjectProxy(const BusObjectProxy&) = delete;
    BusObjectProxy& operator=(const BusObjectProxy&) = delete;

    const BusPeer& peer() const { return *peer_; }
    const std::string& path() const { return path_; }

    // The object a reply names, as a new proxy of the same peer.
    static HostResult<std::shared_ptr<BusObjectProxy>> FromReplyPath(
        const std::shared_ptr<const BusPeer>& peer, std::string path, std::string_view member);
    // The v a reply carries next, objects turned into new proxies of the peer.
    static HostResult<Variant> FromReplyValue(const std::shared_ptr<const BusPeer>& peer,
                                              BusMessage& reply, std::string_view member);

    // HostObject
    HostResult<ObjectRef> queryInterface(const Guid& interfaceId) override;
    HostResult<Variant> invoke(std::u16string_view member, std::span<Argument> arguments) override;
    HostResult<std::shared_ptr<Enumerator>> newEnum() override;

    // Every typed operation of HostOperations.h, as one call each.
    TINTWICK_HOST_OPERATIONS(TINTWICK_DECLARE_HOST_OPERATION)

  private:
    // One typed operation: its arguments sent, its reply read as the table
    // says.
    template <auto Method, class... Arguments>
    OperationResult<Method> perform(Arguments&... arguments);

    std::shared_ptr<const BusPeer> peer_;
    std::string path_;
};

}  // namespace tintwick
