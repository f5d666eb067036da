#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "bus/protocol/BusMessage.h"

namespace tintwick {

// Catches the reply to a call sent with sd_bus_call_async as a whole
// message, errors included; `reply` holds one reference once it came.
struct BusReplyCatcher {
    sd_bus_message* reply = nullptr;
    static int Catch(sd_bus_message* message, void* userdata, sd_bus_error* error);
};

// One sd-bus connection, to the session bus or straight to a peer. Calls
// block in the calling thread, without any thread of their own, and run no
// event loop: nothing of the window runs nested inside a call.
class BusConnection {
  public:
    // Takes over the reference `bus` carries; `direct` for a peer-to-peer
    // connection, which has no bus daemon, no destinations and no senders.
    BusConnection(sd_bus* bus, bool direct);
    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    sd_bus* get() const { return bus_; }
    bool direct() const { return direct_; }
    // False once the other end has gone; such a connection never comes back.
    bool isOpen() const;

    // A method call to `destination` (empty on a direct connection).
    BusMessage newCall(const std::string& destination, const char* path, const char* interface,
                       const char* member) const;
    // Sends `call` and waits at most `timeoutMs` for its reply. The reply
    // can be an error, also one made here: NoReply when the time ran out or
    // the connection ended. A negative errno when the call could not even
    // be sent.
    int call(const BusMessage& call, int timeoutMs, BusMessage* reply);
    // Sends without waiting for anything.
    bool send(const BusMessage& message);
    // Handles whatever has arrived meanwhile (the bus's own signals, say),
    // without waiting; notices a connection that has ended.
    void drain();

    // A call whose time ran out may still be answered; each such late reply
    // (not an error) goes to `handler` when it is read, by a later call or
    // by drain(), so that whatever the reply hands over can be given back.
    void onLateReply(std::function<void(BusMessage& reply)> handler);
    // Whether a call whose time ran out may still be answered.
    bool awaitsLateReply() const { return !abandoned_.empty(); }

  private:
    static int catchLate(sd_bus_message* message, void* userdata, sd_bus_error* error);

    sd_bus* bus_;
    bool direct_;
    sd_bus_slot* lateSlot_ = nullptr;
    std::function<void(BusMessage&)> lateHandler_;
    // The serial numbers of the calls given up on, oldest first.
    std::deque<std::uint64_t> abandoned_;
};

}  // namespace tintwick
