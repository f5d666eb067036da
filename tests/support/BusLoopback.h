#pragma once

#include <systemd/sd-bus.h>

#include <functional>
#include <memory>
#include <optional>

#include "bus/protocol/BusConnection.h"
#include "bus/protocol/BusMessage.h"

namespace tintwick::test {

// Two ends of a direct connection inside this process, over a socket pair:
// the client end as Tintwick opens one, the answering end in server mode as
// a host runs it. What one end sends is marshalled, goes through the socket
// and is parsed at the other end, so both ends see messages exactly as they
// would from another program.
class BusLoopback {
  public:
    // The answering end's reply to a call as it arrived there; an empty
    // message when the reply could not be built.
    using Answer = std::function<BusMessage(BusMessage& call)>;

    // Aborts the process when the connection cannot be made: a test or fuzz
    // target without it would test nothing.
    BusLoopback();
    ~BusLoopback();
    BusLoopback(const BusLoopback&) = delete;
    BusLoopback& operator=(const BusLoopback&) = delete;

    // A call from the client end, to be given its arguments.
    BusMessage newCall(const char* path, const char* interface, const char* member);
    // Sends `call` and returns the reply as the client end received it;
    // nullopt when the answering end could not build one.
    std::optional<BusMessage> exchange(const BusMessage& call, const Answer& answer);

    // The two ends for use apart, each on a thread of its own: the client
    // end for proxies, the answering end for a loop of the caller's.
    const std::shared_ptr<BusConnection>& clientEnd() const { return client_; }
    // How the answering end answers there; null: not at all.
    void answerWith(const Answer* answer) { answer_ = answer; }
    sd_bus* answeringEnd() const { return server_; }

  private:
    static int receive(sd_bus_message* message, void* userdata, sd_bus_error* error);
    void pumpBoth();

    std::shared_ptr<BusConnection> client_;
    sd_bus* server_ = nullptr;
    sd_bus_slot* filter_ = nullptr;
    const Answer* answer_ = nullptr;
    bool answered_ = false;
};

}  // namespace tintwick::test
