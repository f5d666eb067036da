#include "bus/server/BusServerConnection.h"

#include <poll.h>
#include <time.h>

#include <QSocketNotifier>
#include <QTimer>
#include <utility>

namespace tintwick {
namespace {

// Messages handled in one go before the event loop gets a turn again, so
// that a client that keeps sending cannot starve the window.
constexpr int kBurst = 64;
// How long the socket is watched for the next call after one was handled.
constexpr std::uint64_t kWatchOnMicroseconds = 50;

std::uint64_t NowMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1000000u + std::uint64_t(now.tv_nsec) / 1000u;
}

}  // namespace

BusServerConnection::BusServerConnection(sd_bus* bus, std::string client, Handler handler,
                                         QObject* parent)
    : QObject(parent), bus_(bus), client_(std::move(client)), handler_(std::move(handler)) {
    sd_bus_add_filter(bus_, &filterSlot_, &BusServerConnection::filter, this);
    const int fd = sd_bus_get_fd(bus_);
    if (fd >= 0) {
        readable_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(readable_, &QSocketNotifier::activated, this, &BusServerConnection::pump);
        writable_ = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        writable_->setEnabled(false);
        connect(writable_, &QSocketNotifier::activated, this, &BusServerConnection::pump);
    }
    deadline_ = new QTimer(this);
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, &BusServerConnection::pump);
    // Whatever came before the notifiers existed.
    QTimer::singleShot(0, this, &BusServerConnection::pump);
}

BusServerConnection::~BusServerConnection() {
    sd_bus_slot_unref(filterSlot_);
    // No flush: every reply was written when it was sent unless the peer
    // stopped reading, and waiting for such a peer, or for one that never
    // finishes authenticating, would hold the host up as long as it likes.
    sd_bus_close_unref(bus_);
}

bool BusServerConnection::isOpen() const {
    return sd_bus_is_open(bus_) > 0;
}

int BusServerConnection::filter(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto& self = *static_cast<BusServerConnection*>(userdata);
    std::uint8_t type = 0;
    if (sd_bus_message_get_type(message, &type) < 0 || type != SD_BUS_MESSAGE_METHOD_CALL) {
        return 0;
    }
    BusMessage call(sd_bus_message_ref(message));
    return self.handler_(self, call) ? 1 : 0;
}

void BusServerConnection::pump() {
    // After a call, the client's next one usually follows within a few
    // microseconds (an exchange is a long run of calls, each sent once the
    // last is answered): the socket is watched a moment longer before the
    // event loop sleeps, which spares a wake-up per call.
    int handled = 0;
    std::uint64_t idleSince = 0;
    for (;;) {
        const int r = sd_bus_process(bus_, nullptr);
        if (r < 0) {
            break;
        }
        if (r > 0) {
            idleSince = 0;
            if (++handled == kBurst) {
                QTimer::singleShot(0, this, &BusServerConnection::pump);
                break;
            }
            continue;
        }
        const std::uint64_t now = NowMicroseconds();
        if (idleSince == 0) {
            idleSince = now;
        }
        if (handled == 0 || now - idleSince >= kWatchOnMicroseconds) {
            break;
        }
    }
    watch();
}

void BusServerConnection::watch() {
    if (!isOpen()) {
        if (readable_) {
            readable_->setEnabled(false);
            writable_->setEnabled(false);
        }
        deadline_->stop();
        if (!closedSent_) {
            closedSent_ = true;
            QTimer::singleShot(0, this, &BusServerConnection::closed);
        }
        return;
    }
    const int events = sd_bus_get_events(bus_);
    if (writable_) {
        writable_->setEnabled(events > 0 && (events & POLLOUT));
    }
    std::uint64_t until = 0;
    if (sd_bus_get_timeout(bus_, &until) > 0 && until != UINT64_MAX) {
        const std::uint64_t now = NowMicroseconds();
        const std::uint64_t waitMs = until > now ? (until - now + 999) / 1000 : 0;
        deadline_->start(int(std::min<std::uint64_t>(waitMs, std::uint64_t{24} * 3600 * 1000)));
    } else {
        deadline_->stop();
    }
}

}  // namespace tintwick
