#include "bus/protocol/BusConnection.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace tintwick {
namespace {

// How long a reply is looked for before the calling thread sleeps.
constexpr std::chrono::microseconds kWatchOn{50};
// Calls given up on that are remembered at most; a host that never answers
// them must not make the list grow without end.
constexpr std::size_t kMaxAbandoned = 1024;

}  // namespace
int BusReplyCatcher::Catch(sd_bus_message* message, void* userdata, sd_bus_error*) {
    static_cast<BusReplyCatcher*>(userdata)->reply = sd_bus_message_ref(message);
    return 1;
}

BusConnection::BusConnection(sd_bus* bus, bool direct) : bus_(bus), direct_(direct) {
    // A reply whose call is no longer waited for matches no call and comes
    // to the filters.
    sd_bus_add_filter(bus_, &lateSlot_, &BusConnection::catchLate, this);
}

BusConnection::~BusConnection() {
    sd_bus_slot_unref(lateSlot_);
    // Whatever is still queued (releases, say) goes out if the socket takes it.
    sd_bus_flush_close_unref(bus_);
}

void BusConnection::onLateReply(std::function<void(BusMessage&)> handler) {
    lateHandler_ = std::move(handler);
}

int BusConnection::catchLate(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto& self = *static_cast<BusConnection*>(userdata);
    std::uint64_t cookie = 0;
    if (self.abandoned_.empty() || sd_bus_message_get_reply_cookie(message, &cookie) < 0) {
        return 0;
    }
    const auto at = std::find(self.abandoned_.begin(), self.abandoned_.end(), cookie);
    if (at == self.abandoned_.end()) {
        return 0;
    }
    self.abandoned_.erase(at);
    BusMessage reply(sd_bus_message_ref(message));
    if (reply.isReturn() && self.lateHandler_) {
        self.lateHandler_(reply);
    }
    return 1;
}

bool BusConnection::isOpen() const {
    return sd_bus_is_open(bus_) > 0;
}

BusMessage BusConnection::newCall(const std::string& destination, const char* path,
                                  const char* interface, const char* member) const {
    sd_bus_message* message = nullptr;
    if (sd_bus_message_new_method_call(bus_, &message,
                                       destination.empty() ? nullptr : destination.c_str(), path,
                                       interface, member) < 0) {
        return BusMessage();
    }
    if (!direct_) {
        // A unique name is never started on demand.
        sd_bus_message_set_auto_start(message, 0);
    }
    return BusMessage(message);
}

int BusConnection::call(const BusMessage& call, int timeoutMs, BusMessage* reply) {
    if (!call) {
        return -EINVAL;
    }
    const std::uint64_t timeout = std::uint64_t(timeoutMs) * 1000;
    // The reply is taken as a whole message, errors included, so that its
    // sender can be checked like that of any other reply.
    BusReplyCatcher pending;
    sd_bus_slot* slot = nullptr;
    int r = sd_bus_call_async(bus_, &slot, call.get(), &BusReplyCatcher::Catch, &pending, timeout);
    if (r < 0) {
        return r;
    }
    // A host that is at work answers within microseconds: the socket is
    // read again for a moment before the thread sleeps, which spares the
    // wake-up. Then it waits, at the latest until the reply's deadline,
    // when sd-bus makes up the NoReply. sd-bus keeps that deadline only
    // once the connection is up; while it still authenticates, only its own
    // far longer limit applies, so the call's deadline is kept here too.
    const auto start = std::chrono::steady_clock::now();
    const auto watchUntil = start + kWatchOn;
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    while (!pending.reply) {
        r = sd_bus_process(bus_, nullptr);
        if (r < 0) {
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (r > 0 || now < watchUntil) {
            continue;
        }
        if (now >= deadline) {
            sd_bus_message_new_method_errorf(call.get(), &pending.reply, SD_BUS_ERROR_NO_REPLY,
                                             "Method call timed out");
            break;
        }
        r = sd_bus_wait(
            bus_,
            std::uint64_t(
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count()));
        if (r < 0 && r != -EINTR) {
            break;
        }
    }
    sd_bus_slot_unref(slot);
    BusMessage answer(pending.reply);
    // No reply in time (sd-bus's own NoReply, or none at all) while the
    // connection lasts: the real one may still come.
    if ((!answer ||
         sd_bus_error_has_name(sd_bus_message_get_error(answer.get()), SD_BUS_ERROR_NO_REPLY)) &&
        isOpen()) {
        std::uint64_t cookie = 0;
        if (sd_bus_message_get_cookie(call.get(), &cookie) >= 0) {
            if (abandoned_.size() == kMaxAbandoned) {
                abandoned_.pop_front();
            }
            abandoned_.push_back(cookie);
        }
    }
    if (!answer) {
        return r < 0 ? r : -EIO;
    }
    *reply = std::move(answer);
    return 0;
}

bool BusConnection::send(const BusMessage& message) {
    return message && sd_bus_send(bus_, message.get(), nullptr) >= 0;
}

void BusConnection::drain() {
    while (sd_bus_process(bus_, nullptr) > 0) {
    }
}

}  // namespace tintwick
