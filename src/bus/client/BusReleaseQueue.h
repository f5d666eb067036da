#pragma once

#include <memory>
#include <string>

#include "bus/protocol/BusConnection.h"

namespace tintwick {

// Releases of host objects, gathered and sent in batches: one message for
// many objects, sent when the program is back in its event loop (after the
// exchange that used them) or once enough are waiting. A release per message
// would cost the host about as much as a step of the exchange.
class BusReleaseQueue {
  public:
    // Queues one release of `path` at the peer reached on `connection` (at
    // the unique name `uniqueName` over the bus, "" on a direct connection).
    static void add(const std::shared_ptr<BusConnection>& connection, const std::string& uniqueName,
                    const std::string& path);
    // Queues one release of every object path `reply` holds, however deep:
    // each is one more reference the client was handed.
    static void addEveryPathIn(const std::shared_ptr<BusConnection>& connection,
                               const std::string& uniqueName, BusMessage& reply);
    // Has every late reply on `connection` handled so: the objects of a call
    // whose time ran out are given back when its reply comes after all.
    static void releaseLateReplies(const std::shared_ptr<BusConnection>& connection);
    // Reads `connection` from the event loop whenever something arrives on
    // it while a late reply is awaited there, so that the reply's objects go
    // back as soon as it comes and not only at the next exchange.
    static void watchForLateReplies(const std::shared_ptr<BusConnection>& connection);
    // Sends everything queued now, without waiting for any answer.
    static void flush();

    // Releases waiting at most, so that a long exchange keeps the host's
    // count of live objects small.
    static constexpr int kMaxWaiting = 256;
};

}  // namespace tintwick
