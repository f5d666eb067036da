/*
 * Carries D-Bus calls between two sd-bus connections joined by a socket pair, with no bus daemon
 * between them. exchange() queues a call at the client end and pumps both ends in turn; during
 * that pumping the filter receive() hands the call to the answer function and sends back its
 * reply. The two methods share answer_ and answered_, so one exchange must finish before another
 * starts.
 */
#include "BusLoopback.h"

#include <poll.h>
#include <sys/socket.h>
#include <systemd/sd-id128.h>

#include <cstdio>
#include <cstdlib>

namespace tintwick::test {
namespace {

[[noreturn]] void Fatal(const char* what) {
    std::fprintf(stderr, "bus loopback: %s\n", what);
    std::abort();
}

}  // namespace

BusLoopback::BusLoopback() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) < 0) {
        Fatal("no socket pair");
    }
    sd_bus* client = nullptr;
    sd_id128_t id{};
    // Descriptor and server mode must be set before sd_bus_start, which only begins the handshake;
    // processing both ends completes it later.
    if (sd_bus_new(&server_) < 0 || sd_bus_set_fd(server_, fds[0], fds[0]) < 0 ||
        sd_id128_randomize(&id) < 0 || sd_bus_set_server(server_, 1, id) < 0 ||
        sd_bus_start(server_) < 0 ||
        sd_bus_add_filter(server_, &filter_, &BusLoopback::receive, this) < 0) {
        Fatal("no answering end");
    }
    if (sd_bus_new(&client) < 0 || sd_bus_set_fd(client, fds[1], fds[1]) < 0 ||
        sd_bus_start(client) < 0) {
        Fatal("no client end");
    }
    client_ = std::make_shared<BusConnection>(client, true);
}

BusLoopback::~BusLoopback() {
    client_.reset();
    // The slot holds a reference to the bus, so it must go before the bus can be freed.
    sd_bus_slot_unref(filter_);
    sd_bus_flush_close_unref(server_);
}

BusMessage BusLoopback::newCall(const char* path, const char* interface, const char* member) {
    return client_->newCall({}, path, interface, member);
}

int BusLoopback::receive(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto& self = *static_cast<BusLoopback*>(userdata);
    std::uint8_t type = 0;
    if (sd_bus_message_get_type(message, &type) < 0 || type != SD_BUS_MESSAGE_METHOD_CALL ||
        !self.answer_) {
        return 0;
    }
    BusMessage call(sd_bus_message_ref(message));
    BusMessage reply = (*self.answer_)(call);
    // False for an empty reply or a failed send; the error sent instead still ends the caller's
    // wait, and exchange() then returns nullopt.
    self.answered_ = reply && sd_bus_send(self.server_, reply.get(), nullptr) >= 0;
    if (!self.answered_) {
        // Never leave the caller waiting.
        sd_bus_reply_method_errorf(message, "org.tintwick.Fuzz.NotSent", "reply not built");
    }
    return 1;
}

void BusLoopback::pumpBoth() {
    bool progress = true;
    // Work at one end can create work at the other, so stop only after a pass in which neither
    // made progress.
    while (progress) {
        progress = false;
        while (sd_bus_process(server_, nullptr) > 0) {
            progress = true;
        }
        while (sd_bus_process(client_->get(), nullptr) > 0) {
            progress = true;
        }
    }
}

std::optional<BusMessage> BusLoopback::exchange(const BusMessage& call, const Answer& answer) {
    answer_ = &answer;
    answered_ = false;
    BusReplyCatcher pending;
    sd_bus_slot* slot = nullptr;
    if (sd_bus_call_async(client_->get(), &slot, call.get(), &BusReplyCatcher::Catch, &pending,
                          5000000) < 0) {
        Fatal("call not sent");
    }
    for (int round = 0; !pending.reply && round < 100000; ++round) {
        pumpBoth();
        if (pending.reply) {
            break;
        }
        pollfd both[2] = {{sd_bus_get_fd(server_), POLLIN, 0},
                          {sd_bus_get_fd(client_->get()), POLLIN, 0}};
        const int serverEvents = sd_bus_get_events(server_);
        const int clientEvents = sd_bus_get_events(client_->get());
        // POLLOUT is included while sd-bus has unsent data; zero or an error falls back to waiting
        // for input.
        both[0].events = short(serverEvents > 0 ? serverEvents : POLLIN);
        both[1].events = short(clientEvents > 0 ? clientEvents : POLLIN);
        poll(both, 2, 100);
    }
    // Released before pending goes out of scope, since the callback was given its address.
    sd_bus_slot_unref(slot);
    answer_ = nullptr;
    if (!pending.reply) {
        Fatal("no reply");
    }
    BusMessage reply(pending.reply);
    if (!answered_) {
        return std::nullopt;
    }
    return reply;
}

}  // namespace tintwick::test
