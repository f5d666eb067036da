/*
 * Finds the process that serves a class and asks it for a new object, returned as a proxy. A
 * creation connects to the session bus, resolves the class's name to its owner, picks the direct
 * connection or the bus for that owner, and only then sends CreateInstance. The connections and
 * the owner's last answer are kept between creations, so a second object of the same owner usually
 * skips the setup. Each step's failure is returned as it stands; a failed direct connection does
 * not fall back to the bus.
 */
#include "bus/client/BusClassFactory.h"
#include "bus/protocol/SessionBusExists.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>

#include "automation/HostReasons.h"
#include "bus/client/BusObjectProxy.h"
#include "bus/client/BusReleaseQueue.h"
#include "bus/client/BusReply.h"
#include "bus/client/BusSocketHolder.h"
#include "bus/protocol/BusDirectSocket.h"
#include "bus/protocol/BusNames.h"

namespace tintwick {
namespace {

constexpr char kBusName[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";

HostFailure CreationFailure(std::u16string reason, bool gone) {
    return HostFailure{std::move(reason), gone};
}

HostFailure Unreachable() {
    return CreationFailure(std::u16string(kUnreachableReason), true);
}

// One call to the bus daemon itself, whose reply must come from it.
bool AskBus(BusConnection& bus, const char* member, const std::string& name, const char* signature,
            int timeoutMs, BusMessage* reply) {
    // A result of 0 or more from call only says that a reply came, and that may be an error, hence
    // isReturn. The daemon stamps the sender on messages it routes, so the comparison rules out
    // answers from other clients. The signature check lets callers read the value without checking
    // its type again.
    BusMessage ask = bus.newCall(kBusName, kBusPath, kBusName, member);
    return ask && ask.addText(name) && bus.call(ask, timeoutMs, reply) >= 0 && reply->isReturn() &&
           reply->sender() == kBusName && reply->signature() == signature;
}

HostFailure ServedByAnother() {
    return CreationFailure(
        u"the drawing application's direct connection is served by another program.", false);
}

// Runs a started connection's greeting (the authentication) to its end, at
// most until `deadline`; sd-bus alone would wait for its own 90 seconds.
bool AwaitGreeting(sd_bus* bus, std::chrono::steady_clock::time_point deadline) {
    // Each round asks whether the greeting is over (positive is ready, negative is failed), then
    // lets sd-bus do one piece of work. Only when there was nothing to do does it sleep, for at
    // most the time left.
    for (;;) {
        int r = sd_bus_is_ready(bus);
        if (r != 0) {
            return r > 0;
        }
        r = sd_bus_process(bus, nullptr);
        if (r < 0) {
            return false;
        }
        if (r > 0) {
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // A signal may cut the wait short. That is no failure: the next round works out the
        // remaining time afresh, so interruptions do not extend the deadline.
        r = sd_bus_wait(bus, std::uint64_t(left.count()));
        if (r < 0 && r != -EINTR) {
            return false;
        }
    }
}

// These errors mean that the peer is there but does not know the call. Others, such as a missing
// service or a timeout, say nothing about what the host offers and must not be taken for a
// refusal.
bool IsAbsentMember(std::string_view errorName) {
    return errorName == "org.freedesktop.DBus.Error.UnknownMethod" ||
           errorName == "org.freedesktop.DBus.Error.UnknownObject" ||
           errorName == "org.freedesktop.DBus.Error.UnknownInterface";
}

}  // namespace

BusClassFactory::BusClassFactory(int timeoutMs) : timeoutMs_(timeoutMs), expectedUid_(getuid()) {}

BusClassFactory::~BusClassFactory() = default;

HostResult<std::shared_ptr<BusConnection>> BusClassFactory::sessionBus() {
    if (session_) {
        // A bus daemon that went away is noticed here, and the bus connected
        // to again.
        session_->drain();
        if (session_->isOpen()) {
            return session_;
        }
        // This drops only the factory's reference. Proxies made earlier hold the old connection
        // through their BusPeer, and they go on seeing it as closed.
        session_.reset();
    }
    // Asked before connecting, so that a desktop without a bus gets its own message instead of the
    // general "could not be reached".
    if (!SessionBusExists()) {
        return CreationFailure(std::u16string(kNoSessionBusReason), false);
    }
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        return Unreachable();
    }
    session_ = std::make_shared<BusConnection>(bus, false);
    BusReleaseQueue::releaseLateReplies(session_);
    return session_;
}

HostResult<std::shared_ptr<BusConnection>> BusClassFactory::openDirect(
    const std::shared_ptr<BusConnection>& bus, const std::string& owner,
    const std::string& address) {
    const std::optional<DirectEndpoint> endpoint = ParseDirectAddress(address);
    if (!endpoint) {
        return CreationFailure(
            u"the drawing application offered a direct connection that is not a local socket.",
            false);
    }
    // The process that owns the name, which alone may serve its objects.
    BusMessage reply;
    std::uint32_t ownerPid = 0;
    // The process id comes from the bus daemon and not from the host's reply, so it can be held
    // against the socket the host named.
    if (!AskBus(*bus, "GetConnectionUnixProcessID", owner, "u", timeoutMs_, &reply) ||
        sd_bus_message_read_basic(reply.get(), 'u', &ownerPid) <= 0) {
        return Unreachable();
    }
    // Done before connecting, so that a socket the owner does not hold is never talked to.
    if (!HoldsListeningSocket(pid_t(ownerPid), *endpoint)) {
        return ServedByAnother();
    }
    // Connecting and the greeting that follows share one call's time: a
    // socket with no room for the client, or a peer that takes it and says
    // nothing, must not hold the window for longer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    const int fd = ConnectDirect(*endpoint, timeoutMs_);
    if (fd < 0) {
        return Unreachable();
    }
    const std::optional<PeerCredentials> peer = PeerCredentialsOf(fd);
    // Until sd_bus_set_fd takes the descriptor, each early return has to close it here.
    if (!peer || peer->uid != expectedUid_) {
        close(fd);
        return CreationFailure(
            u"the drawing application's direct connection belongs to another user.", false);
    }
    // The check above looked at who holds the listening socket; this one looks at the far end of
    // the connection actually made, which has to be the same process.
    if (std::uint32_t(peer->pid) != ownerPid) {
        close(fd);
        return ServedByAnother();
    }
    sd_bus* direct = nullptr;
    if (sd_bus_new(&direct) < 0) {
        close(fd);
        return Unreachable();
    }
    // The greeting gets what connecting left over: with a limit of 1000 ms and 300 ms spent on the
    // connection, about 700 ms remain.
    if (sd_bus_set_fd(direct, fd, fd) < 0 || sd_bus_start(direct) < 0 ||
        !AwaitGreeting(direct, deadline)) {
        // The bus owns the socket from sd_bus_set_fd on.
        sd_bus_close_unref(direct);
        return Unreachable();
    }
    auto connection = std::make_shared<BusConnection>(direct, true);
    BusReleaseQueue::releaseLateReplies(connection);
    return connection;
}

HostResult<std::shared_ptr<BusConnection>> BusClassFactory::connectionTo(
    const std::shared_ptr<BusConnection>& bus, const std::string& owner) {
    if (!directAllowed_ || owner == busOnlyOwner_) {
        return bus;
    }
    // One direct connection is kept. It is used again only for the same owner and while open; a
    // host that restarted has a new unique name and is asked anew.
    if (direct_ && directOwner_ == owner && direct_->isOpen()) {
        return direct_;
    }
    direct_.reset();
    directOwner_.clear();
    BusMessage ask = bus->newCall(owner, bus::kRootPath, bus::kHostInterface, "DirectAddress");
    BusMessage reply;
    if (bus->call(ask, timeoutMs_, &reply) < 0) {
        return Unreachable();
    }
    // The sender must be the owner itself, because the answer is remembered: later creations for
    // this owner go straight to the bus without asking.
    if (reply.isError() && IsAbsentMember(reply.errorName()) && reply.sender() == owner) {
        // A host that serves over the bus only.
        busOnlyOwner_ = owner;
        return bus;
    }
    BusReplyCheck check = CheckBusReply(reply, owner, "s", "DirectAddress");
    if (check.kind != BusReplyCheck::Kind::Ok) {
        return CreationFailure(std::move(check.reason),
                               check.kind == BusReplyCheck::Kind::HostGone);
    }
    std::string address;
    reply.readText(address);
    HostResult<std::shared_ptr<BusConnection>> opened = openDirect(bus, owner, address);
    // Only a success is stored. After a failure the next creation asks for the address again.
    if (opened) {
        direct_ = opened.value();
        directOwner_ = owner;
    }
    return opened;
}

HostResult<ObjectRef> BusClassFactory::createInstance(const Guid& classId,
                                                      const Guid& interfaceId) {
    HostResult<std::shared_ptr<BusConnection>> bus = sessionBus();
    TINTWICK_RETURN_IF_FAILED(bus);
    // Who owns the class's name right now.
    BusMessage owned;
    std::string owner;
    // The owner of a name is a unique name, which starts with a colon, as in ":1.42". An error
    // reply, which the daemon gives when nobody owns the name, ends here too.
    if (!AskBus(*bus.value(), "GetNameOwner", BusServiceName(classId), "s", timeoutMs_, &owned) ||
        !owned.readText(owner) || !owner.starts_with(':')) {
        return Unreachable();
    }
    HostResult<std::shared_ptr<BusConnection>> connection = connectionTo(bus.value(), owner);
    TINTWICK_RETURN_IF_FAILED(connection);
    // A direct connection has no bus daemon to route by name, so its peer gets an empty name.
    lastDirect_ = connection.value()->direct();
    auto peer =
        std::make_shared<const BusPeer>(connection.value(), lastDirect_ ? "" : owner, timeoutMs_);

    const char* member = "CreateInstance";
    BusMessage call = peer->newCall(BusClassPath(classId), bus::kFactoryInterface, member);
    // An empty message is passed on as it is; BusPeer::call turns it into a failure that names the
    // member.
    if (call) {
        call.addText(ToUtf8(GuidText(interfaceId)));
    }
    HostResult<BusMessage> reply = peer->call(call, member, "o");
    TINTWICK_RETURN_IF_FAILED(reply);
    std::string path;
    reply.value().readPath(path);
    HostResult<std::shared_ptr<BusObjectProxy>> proxy =
        BusObjectProxy::FromReplyPath(peer, std::move(path), member);
    TINTWICK_RETURN_IF_FAILED(proxy);
    return ObjectRef(std::move(proxy).value());
}

}  // namespace tintwick
