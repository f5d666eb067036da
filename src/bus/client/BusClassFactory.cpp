#include "bus/client/BusClassFactory.h"
#include "bus/protocol/SessionBusExists.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "automation/HostReasons.h"
#include "bus/client/BusObjectProxy.h"
#include "bus/client/BusReply.h"
#include "bus/protocol/BusDirectSocket.h"
#include "bus/protocol/BusNames.h"

namespace tintwick {
namespace {

constexpr char kBusName[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";

HostFailure CreationFailure(std::u16string reason, bool gone) {
    return HostFailure{
        {u"class factory", u"CreateObject", Route::Creation}, std::move(reason), gone};
}

HostFailure Unreachable() {
    return CreationFailure(std::u16string(kUnreachableReason), true);
}

// One call to the bus daemon itself, whose reply must come from it.
bool AskBus(BusConnection& bus, const char* member, const std::string& name, const char* signature,
            int timeoutMs, BusMessage* reply) {
    BusMessage ask = bus.newCall(kBusName, kBusPath, kBusName, member);
    return ask && ask.addText(name) && bus.call(ask, timeoutMs, reply) >= 0 && reply->isReturn() &&
           reply->sender() == kBusName && reply->signature() == signature;
}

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
        session_.reset();
    }
    if (!SessionBusExists()) {
        return CreationFailure(std::u16string(kNoSessionBusReason), false);
    }
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        return Unreachable();
    }
    session_ = std::make_shared<BusConnection>(bus, false);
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
    if (!AskBus(*bus, "GetConnectionUnixProcessID", owner, "u", timeoutMs_, &reply) ||
        sd_bus_message_read_basic(reply.get(), 'u', &ownerPid) <= 0) {
        return Unreachable();
    }
    const int fd = ConnectDirect(*endpoint);
    if (fd < 0) {
        return Unreachable();
    }
    const std::optional<PeerCredentials> peer = PeerCredentialsOf(fd);
    if (!peer || peer->uid != expectedUid_) {
        close(fd);
        return CreationFailure(
            u"the drawing application's direct connection belongs to another user.", false);
    }
    if (std::uint32_t(peer->pid) != ownerPid) {
        close(fd);
        return CreationFailure(
            u"the drawing application's direct connection is served by another program.", false);
    }
    sd_bus* direct = nullptr;
    if (sd_bus_new(&direct) < 0) {
        close(fd);
        return Unreachable();
    }
    if (sd_bus_set_fd(direct, fd, fd) < 0 || sd_bus_start(direct) < 0) {
        // The bus owns the socket from sd_bus_set_fd on.
        sd_bus_unref(direct);
        return Unreachable();
    }
    return std::make_shared<BusConnection>(direct, true);
}

HostResult<std::shared_ptr<BusConnection>> BusClassFactory::connectionTo(
    const std::shared_ptr<BusConnection>& bus, const std::string& owner) {
    if (!directAllowed_ || owner == busOnlyOwner_) {
        return bus;
    }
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
    if (!AskBus(*bus.value(), "GetNameOwner", BusServiceName(classId), "s", timeoutMs_, &owned) ||
        !owned.readText(owner) || !owner.starts_with(':')) {
        return Unreachable();
    }
    HostResult<std::shared_ptr<BusConnection>> connection = connectionTo(bus.value(), owner);
    TINTWICK_RETURN_IF_FAILED(connection);
    lastDirect_ = connection.value()->direct();
    auto peer =
        std::make_shared<const BusPeer>(connection.value(), lastDirect_ ? "" : owner, timeoutMs_);

    const char* member = "CreateInstance";
    BusMessage call = peer->newCall(BusClassPath(classId), bus::kFactoryInterface, member);
    if (call) {
        call.addText(ToUtf8(GuidText(interfaceId)));
    }
    HostResult<BusMessage> reply = peer->call(call, member, "o", Route::Creation);
    if (!reply) {
        HostFailure failure = std::move(reply).failure();
        failure.step = {u"class factory", u"CreateObject", Route::Creation};
        return failure;
    }
    std::string path;
    reply.value().readPath(path);
    HostResult<std::shared_ptr<BusObjectProxy>> proxy =
        BusObjectProxy::FromReplyPath(peer, std::move(path), member, Route::Creation);
    if (!proxy) {
        HostFailure failure = std::move(proxy).failure();
        failure.step = {u"class factory", u"CreateObject", Route::Creation};
        return failure;
    }
    return ObjectRef(std::move(proxy).value());
}

}  // namespace tintwick
