/*
 * Steps through a host's collection, one call for each item, and hands objects among the items on
 * as proxies of the same peer. The host's enumerator is released when this one is destroyed.
 */
#include "bus/client/BusEnumeratorProxy.h"

#include <utility>

#include "bus/client/BusObjectProxy.h"
#include "bus/protocol/BusNames.h"

namespace tintwick {

BusEnumeratorProxy::BusEnumeratorProxy(std::shared_ptr<const BusPeer> peer, std::string path)
    : peer_(std::move(peer)), path_(std::move(path)) {}

BusEnumeratorProxy::~BusEnumeratorProxy() {
    peer_->release(path_);
}

HostResult<std::optional<Variant>> BusEnumeratorProxy::Next() {
    const char* member = "Next";
    HostResult<BusMessage> reply =
        peer_->call(peer_->newCall(path_, bus::kObjectInterface, member), member, "bv");
    TINTWICK_RETURN_IF_FAILED(reply);
    bool more = false;
    // The flag has to be read before the value, since a message is read in the order of its
    // signature.
    reply.value().readBool(more);
    // Decoded also at the end, so that an object sent along is released.
    HostResult<Variant> item = BusObjectProxy::FromReplyValue(peer_, reply.value(), member);
    TINTWICK_RETURN_IF_FAILED(item);
    if (!more) {
        return std::optional<Variant>();
    }
    return std::optional<Variant>(std::move(item).value());
}

}  // namespace tintwick
