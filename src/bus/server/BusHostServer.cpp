/*
 * Serves the objects of a class factory to D-Bus clients, over the session bus and over direct
 * sockets, and keeps track of who holds what. Messages of both kinds of connection arrive in
 * handle(), which routes them by path to the root, a class object or an exported object; typed
 * calls then run through a table of generated functions. Two maps share the bookkeeping: exports_
 * from path to entry, paths_ from client to its objects' paths, changed together by exportFor(),
 * release() and dropClient(). start() connects first; when the bus goes, sessionLost() drops its
 * clients and a timer leads to reconnect().
 */
#include "bus/server/BusHostServer.h"

#include <systemd/sd-id128.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "automation/HostIdentifiers.h"
#include "automation/HostInterfaces.h"
#include "automation/HostOperations.h"
#include "bus/protocol/BusNames.h"
#include "bus/protocol/BusNodeDescription.h"
#include "bus/protocol/BusValue.h"
#include "bus/server/BusDirectListener.h"
#include "bus/server/BusServerConnection.h"

namespace tintwick {
namespace {

constexpr char kUnknownObject[] = "org.freedesktop.DBus.Error.UnknownObject";
constexpr char kUnknownMethod[] = "org.freedesktop.DBus.Error.UnknownMethod";
constexpr char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr char kAccessDenied[] = "org.freedesktop.DBus.Error.AccessDenied";

constexpr std::u16string_view kForeignObject = kForeignObjectReason;

constexpr char kBusName[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";

// The pause before connecting to the session bus again after it went away:
// doubled after each attempt that finds no bus, up to the last.
constexpr int kFirstReconnectMs = 200;
constexpr int kLastReconnectMs = 5000;

// The inner nodes above the class objects and the objects.
constexpr std::string_view kClassesPath = "/org/tintwick/Class";
constexpr std::string_view kObjectsPath = "/org/tintwick/Object";

// The classes the server creates objects of, each at its path.
struct ClassObject {
    Guid classId;
    std::string path;
};
// Built on the first call and kept for the rest of the process, so views into the paths stay
// valid. The name requests, the routing and the introspection loop over this one list, so a class
// added here appears in all three.
const std::array<ClassObject, 2>& ClassObjects() {
    static const std::array<ClassObject, 2> kServed = {
        ClassObject{kApplicationClass, BusClassPath(kApplicationClass)},
        ClassObject{kColorClass, BusClassPath(kColorClass)}};
    return kServed;
}

HostFailure Refusal(std::u16string reason) {
    return HostFailure{std::move(reason)};
}

// Compares the whole signature, with the empty default standing for no arguments: Release without
// arguments does not match Release with "ao". Once this has matched, the handler can read the
// arguments in that order without meeting another type.
bool Is(const BusMessage& call, const char* member, const char* signature = "") {
    return call.member() == member && call.signature() == signature;
}

std::optional<Guid> GuidArgument(BusMessage& call) {
    std::string text;
    if (!call.readText(text)) {
        return std::nullopt;
    }
    return ParseGuid(FromUtf8(text));
}

// --- replies ---------------------------------------------------------------------

void Send(BusMessage& reply) {
    // A null bus makes sd-bus use the one the message belongs to, so a reply goes back over the
    // connection its call came from, be it the session bus or a direct one.
    if (reply) {
        sd_bus_send(nullptr, reply.get(), nullptr);
    }
}

void ReplyError(BusMessage& call, const char* name, std::string_view text) {
    if (!call.expectsReply()) {
        return;
    }
    sd_bus_message* reply = nullptr;
    // A string_view need not end in a null character, which "%s" needs. The text is passed as a
    // value and not as the format, so a percent sign in a failure reason comes out unchanged.
    const std::string copy(text);
    if (sd_bus_message_new_method_errorf(call.get(), &reply, name, "%s", copy.c_str()) >= 0) {
        BusMessage message(reply);
        Send(message);
    }
}

// A host that has gone gets an error name of its own, so a client can tell it from an ordinary
// failure without reading the text. An empty reason is replaced, so the error carries some text.
void ReplyFailure(BusMessage& call, const HostFailure& failure) {
    ReplyError(call, failure.hostGone ? bus::kErrorHostGone : bus::kErrorFailed,
               failure.reason.empty() ? ToUtf8(kNoReasonGiven) : ToUtf8(failure.reason));
}

void ReplyUnknown(BusMessage& call) {
    ReplyError(call, kUnknownMethod, "no such member or wrong arguments.");
}

// A reply to be filled; empty when the caller wants none.
BusMessage NewReply(BusMessage& call) {
    sd_bus_message* reply = nullptr;
    if (!call.expectsReply() || sd_bus_message_new_method_return(call.get(), &reply) < 0) {
        return BusMessage();
    }
    return BusMessage(reply);
}

// Sends a filled reply, or a failure when the values would not go in.
void SendBuilt(BusMessage& call, BusMessage& reply, bool built) {
    // Checked before `built`, because callers pass `reply && ...`: for a caller that wants no
    // answer `built` is false although no value failed.
    if (!reply) {
        return;
    }
    // A partly filled reply is dropped here and a fresh error message takes its place, so the
    // client sees no half answer.
    if (!built) {
        ReplyFailure(call, Refusal(u"the drawing application gave a value that cannot be sent."));
        return;
    }
    Send(reply);
}

void Reply(BusMessage& call) {
    BusMessage reply = NewReply(call);
    Send(reply);
}

void ReplyInt(BusMessage& call, std::int32_t value) {
    BusMessage reply = NewReply(call);
    SendBuilt(call, reply, reply && reply.addInt(value));
}

void ReplyPath(BusMessage& call, const std::string& path) {
    BusMessage reply = NewReply(call);
    SendBuilt(call, reply, reply && reply.addPath(path));
}

void ReplyText(BusMessage& call, const std::string& text) {
    BusMessage reply = NewReply(call);
    SendBuilt(call, reply, reply && reply.addText(text));
}

bool IsIntrospect(const BusMessage& call) {
    return call.interface() == bus::kIntrospectableInterface && Is(call, "Introspect");
}

}  // namespace

// Only stores what it is given; no bus is touched before start(). An empty liveObjects is allowed,
// and Diagnostics then reports -1.
BusHostServer::BusHostServer(std::shared_ptr<ClassFactory> factory,
                             std::function<std::int64_t()> liveObjects, BusServerOptions options,
                             QObject* parent)
    : QObject(parent),
      factory_(std::move(factory)),
      liveObjects_(std::move(liveObjects)),
      options_(options),
      reconnectDelayMs_(kFirstReconnectMs) {}

BusHostServer::~BusHostServer() {
    // The watch carries `this` as its user data, so it goes first. Unref accepts null, which is
    // the state before start() and between two sessions.
    sd_bus_slot_unref(ownerWatch_);
    // The connections go before the objects, and the objects before the
    // model they are views of.
    delete listener_;
    // Session and direct connections are both created as children of this object, so this finds
    // them all, including those still waiting for their deleteLater().
    for (BusServerConnection* connection : findChildren<BusServerConnection*>()) {
        delete connection;
    }
    exports_.clear();
    paths_.clear();
}

// Unlike reconnect(), this waits for the bus's answers. The names come last, so a client that
// finds them meets a server whose watch and listener are already in place. A failure returns at
// once and leaves what the earlier steps set up.
bool BusHostServer::start(QString* error) {
    const auto fail = [error](const QString& text) {
        if (error) {
            *error = text;
        }
        return false;
    };
    if (!session_) {
        sd_bus* bus = nullptr;
        const int r = sd_bus_open_user(&bus);
        if (r < 0) {
            return fail(QStringLiteral("not connected to the session bus: ") +
                        QString::fromLocal8Bit(strerror(-r)));
        }
        attachSession(bus);
        // Clients that leave are noticed from the first call on: the watch
        // is in place before any name can be asked for.
        const int watched = sd_bus_match_signal(bus, &ownerWatch_, kBusName, kBusPath, kBusName,
                                                "NameOwnerChanged", &ownerChanged, this);
        if (watched < 0) {
            return fail(QStringLiteral("cannot watch the clients on the bus: ") +
                        QString::fromLocal8Bit(strerror(-watched)));
        }
    }
    if (options_.offerDirect && !listener_) {
        auto* listener = new BusDirectListener([this](int fd) { serve(fd); }, this);
        if (options_.allowedUser) {
            listener->setAllowedUser(*options_.allowedUser);
        }
        QString why;
        if (!listener->listen(options_.abstractSocket, &why)) {
            delete listener;
            return fail(QStringLiteral("cannot offer a direct connection: ") + why);
        }
        // Stored only once listening has worked: a non-null listener_ is what makes the root
        // object offer DirectAddress and gives directAddress() something to return.
        listener_ = listener;
    }
    for (const ClassObject& served : ClassObjects()) {
        const std::string name = BusServiceName(served.classId);
        // With flags 0 the request neither takes the name from an owner nor queues for it, so a
        // name in use comes back at once as -EEXIST.
        const int r = sd_bus_request_name(session_->get(), name.c_str(), 0);
        if (r == -EEXIST) {
            return fail(QStringLiteral("the name %1 is already owned by another program.")
                            .arg(QString::fromStdString(name)));
        }
        if (r < 0) {
            return fail(
                QStringLiteral("the bus refused the name %1: %2")
                    .arg(QString::fromStdString(name), QString::fromLocal8Bit(strerror(-r))));
        }
    }
    namesPending_ = 0;
    // The waiting calls above may have read other messages into sd-bus's own queue, for which the
    // socket does not become readable again, so the connection is pumped once by hand.
    session_->pump();
    return true;
}

// --- the session bus coming and going --------------------------------------------

int BusHostServer::ownerChanged(sd_bus_message* message, void* userdata, sd_bus_error*) {
    // The signal carries a name, its old owner and its new one. For example ":1.42", ":1.42", ""
    // drops the client ":1.42", while a well-known name that loses its owner fails the test for
    // ':' and changes nothing. The read is tested first, since the pointers are set only when it
    // succeeds.
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) >= 0 && name[0] == ':' &&
        newOwner[0] == '\0') {
        // A unique name losing its owner is a client leaving the bus.
        static_cast<BusHostServer*>(userdata)->dropClient(name);
    }
    return 0;
}

void BusHostServer::attachSession(sd_bus* bus) {
    // The empty client name marks this as the session connection: handle() then takes the sender
    // of each message as the client, as many clients share this one connection.
    auto* connection = new BusServerConnection(
        bus, std::string(),
        [this](BusServerConnection& from, BusMessage& call) { return handle(from, call); }, this);
    session_ = connection;
    connect(connection, &BusServerConnection::closed, this, [this, connection] {
        // A connection given up by abandonSession() may still report its closing later, when
        // session_ is already null or a newer connection. Without this test that would tear down
        // the new session.
        if (connection == session_) {
            sessionLost();
        }
        connection->deleteLater();
    });
}

void BusHostServer::sessionLost() {
    // Asked before session_ and namesPending_ are reset below.
    const bool hadNames = ownsNames();
    sd_bus_slot_unref(ownerWatch_);
    ownerWatch_ = nullptr;
    // Deleted by whoever noticed the loss, once its call has returned.
    session_ = nullptr;
    namesPending_ = 0;
    // Every bus client left with the bus; a new bus hands their unique
    // names out again, to others. Direct clients stay.
    std::vector<std::string> gone;
    // The names are collected first because dropClient() erases from paths_, which would upset a
    // loop running over it. Direct clients are called "direct-" and a number, so the test for ':'
    // passes them by.
    for (const auto& [client, held] : paths_) {
        if (client.starts_with(':')) {
            gone.push_back(client);
        }
    }
    for (const std::string& client : gone) {
        dropClient(client);
    }
    // The delay starts over only after a session that had its names. A bus that accepts the
    // connection but refuses the names therefore keeps meeting longer waits instead of a new
    // attempt every 200 ms.
    if (hadNames) {
        reconnectDelayMs_ = kFirstReconnectMs;
    }
    scheduleReconnect();
}

void BusHostServer::scheduleReconnect() {
    if (!reconnectTimer_) {
        reconnectTimer_ = new QTimer(this);
        reconnectTimer_->setSingleShot(true);
        connect(reconnectTimer_, &QTimer::timeout, this, &BusHostServer::reconnect);
    }
    // A wait already running is neither restarted nor lengthened, so several reports of one loss
    // count as one.
    if (reconnectTimer_->isActive()) {
        return;
    }
    reconnectTimer_->start(reconnectDelayMs_);
    // The wait just started used the old value, and this one is for the next attempt: 200, 400,
    // 800, 1600, 3200, then 5000, as 6400 is cut to the limit, and 5000 from there on.
    reconnectDelayMs_ = std::min(reconnectDelayMs_ * 2, kLastReconnectMs);
}

void BusHostServer::reconnect() {
    // start() may have connected while the timer was running; a second session would then replace
    // the first.
    if (session_) {
        return;
    }
    // Connecting does not wait for the bus: the socket connects at once or
    // fails, and the bus's greeting and answers are read as they come.
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        scheduleReconnect();
        return;
    }
    attachSession(bus);
    // The watch goes first, so that it is in place before any client can
    // find the names; the bus handles one connection's calls in order.
    bool asked = sd_bus_match_signal_async(bus, &ownerWatch_, kBusName, kBusPath, kBusName,
                                           "NameOwnerChanged", &ownerChanged, nullptr, this) >= 0;
    namesPending_ = 0;
    for (const ClassObject& served : ClassObjects()) {
        const std::string name = BusServiceName(served.classId);
        // After the first request that cannot be queued nothing more is sent. The counter still
        // goes up, which does no harm, as abandonSession() sets it back to 0.
        asked = asked &&
                sd_bus_request_name_async(bus, nullptr, name.c_str(), 0, &nameAnswered, this) >= 0;
        // Answers are handled only when the bus is processed, so both requests are counted before
        // the first answer can lower the number.
        ++namesPending_;
    }
    if (!asked) {
        abandonSession();
        return;
    }
    session_->pump();
}

int BusHostServer::nameAnswered(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    auto& self = *static_cast<BusHostServer*>(userdata);
    if (!self.session_ || sd_bus_message_get_bus(reply) != self.session_->get()) {
        return 0;  // an answer on a connection given up meanwhile
    }
    // 1: the name is ours now; 4: it was already. Anything else (another
    // program has it, the bus refused) means trying again later, without
    // keeping a name of the two.
    std::uint32_t result = 0;
    if (sd_bus_message_is_method_error(reply, nullptr) ||
        sd_bus_message_read(reply, "u", &result) < 0 || (result != 1 && result != 4)) {
        // This runs inside sd-bus's processing of the very connection to be given up, so that
        // waits for the event loop. If both names are refused, two of these are queued: the first
        // clears session_, and the second finds it null or on another bus and does nothing.
        QTimer::singleShot(0, &self, [&self, bus = self.session_->get()] {
            if (self.session_ && self.session_->get() == bus) {
                self.abandonSession();
            }
        });
        return 0;
    }
    // Only the last good answer resets the delay. One name gained while the other is refused still
    // ends in abandonSession(), and the next wait stays long.
    if (--self.namesPending_ == 0) {
        self.reconnectDelayMs_ = kFirstReconnectMs;
    }
    return 0;
}

// Needs a session; both callers have made sure of one. The pointer is kept because sessionLost()
// clears session_, and the watch is removed there while its connection still exists.
void BusHostServer::abandonSession() {
    BusServerConnection* connection = session_;
    sessionLost();
    // Closing the connection gives back whatever name it holds.
    connection->deleteLater();
}

// Counts paths, not references: an object held by two clients counts twice, one handed to the same
// client twice counts once, and open enumerators are included.
std::int64_t BusHostServer::exportedObjectCount() const {
    return static_cast<std::int64_t>(exports_.size());
}

std::string BusHostServer::directAddress() const {
    return listener_ ? listener_->address() : std::string();
}

int BusHostServer::refusedClientCount() const {
    return listener_ ? listener_->refusedCount() : 0;
}

// Does nothing here. handle() calls it ahead of the routing for each call at or below the root,
// with the member and, for an Invoke, the name being invoked.
void BusHostServer::aboutToHandle(std::string_view, std::string_view) {}

// Turns an accepted socket into the server end of a D-Bus connection without a bus in between. The
// fd belongs to this function from the start, so when no bus object can be made to take it, it is
// closed here.
void BusHostServer::serve(int fd) {
    sd_bus* bus = nullptr;
    sd_id128_t id{};
    if (sd_bus_new(&bus) < 0) {
        close(fd);
        return;
    }
    // The fd, the server role and its random id must be set before sd_bus_start(), as sd-bus
    // refuses such settings on a started bus.
    if (sd_bus_set_fd(bus, fd, fd) < 0 || sd_id128_randomize(&id) < 0 ||
        sd_bus_set_server(bus, 1, id) < 0 || sd_bus_start(bus) < 0) {
        sd_bus_unref(bus);
        return;
    }
    // The counter gives each direct connection a name of its own. It has no leading ':', so it
    // cannot equal a unique bus name and sessionLost() leaves its objects alone.
    const std::string client = "direct-" + std::to_string(nextDirectClient_++);
    auto* connection = new BusServerConnection(
        bus, client,
        [this](BusServerConnection& from, BusMessage& call) { return handle(from, call); }, this);
    // Both ends of the socket are gone for good here, so everything the client held is freed,
    // whatever its reference counts. The connection is deleted later because it is the one
    // emitting the signal.
    connect(connection, &BusServerConnection::closed, this, [this, connection] {
        dropClient(connection->client());
        connection->deleteLater();
    });
}

// --- dispatch -------------------------------------------------------------------

bool BusHostServer::handle(BusServerConnection& from, BusMessage& call) {
    // True means the call has been dealt with, false leaves it to sd-bus. The order matters: peer
    // calls and introspection are taken before the path decides, since they apply to many paths.
    const std::string_view path = call.path();
    if (!path.starts_with(bus::kRootPath)) {
        // Above the root only the way down is described; sd-bus answers the
        // rest.
        if (IsIntrospect(call) && (path == "/" || path == "/org")) {
            BusNodeDescription node;
            node.addChild(path == "/" ? "org" : "tintwick");
            ReplyText(call, node.xml());
            return true;
        }
        return false;
    }
    // On a direct connection the connection is the client, whatever a
    // message says of its sender.
    const std::string client = from.client().empty() ? std::string(call.sender()) : from.client();
    std::string invoked;
    // The name is read ahead for aboutToHandle() only. The rewind puts the message back to its
    // start, where handleInvoke() expects it; without it the name would be missing there.
    if (call.member() == "Invoke") {
        call.readText(invoked);
        call.rewind();
    }
    aboutToHandle(call.member(), invoked);
    if (call.interface() == bus::kPeerInterface) {
        return false;  // sd-bus answers it on every path
    }
    if (IsIntrospect(call)) {
        // No description comes back for an unknown path or another client's object. The call then
        // falls through to the checks below and gets the same error as any other call there.
        if (const std::optional<std::string> xml = introspection(path, client)) {
            ReplyText(call, *xml);
            return true;
        }
    }
    if (path == bus::kRootPath) {
        handleRoot(call, client);
        return true;
    }
    for (const ClassObject& served : ClassObjects()) {
        if (path == served.path) {
            handleClass(call, client, served.classId);
            return true;
        }
    }
    // A copy of its own, not the key inside the map: release() is handed this string and goes on
    // safely after the entry and its key are erased.
    const std::string key(path);
    const auto found = exports_.find(key);
    if (found == exports_.end()) {
        ReplyError(call, kUnknownObject, "no such object.");
        return true;
    }
    // Paths are plain running numbers, so naming one proves nothing; the client recorded in the
    // entry decides.
    if (found->second.client != client) {
        ReplyError(call, kAccessDenied, "the object belongs to another client.");
        return true;
    }
    handleObject(call, client, key, found->second);
    return true;
}

void BusHostServer::handleRoot(BusMessage& call, const std::string& client) {
    // Gives back many objects in one call. Each mention of a path drops one reference, so a path
    // listed twice loses two. Paths that are unknown or held by others are passed over, and the
    // reply is the same empty one.
    if (call.interface() == bus::kObjectInterface && Is(call, "Release", "ao")) {
        std::vector<std::string> paths;
        if (call.enter('a', "o")) {
            std::string path;
            while (call.readPath(path)) {
                paths.push_back(path);
            }
            call.exit();
        }
        for (const std::string& path : paths) {
            // A client releases only what it holds itself.
            const auto found = exports_.find(path);
            if (found != exports_.end() && found->second.client == client) {
                release(path);
            }
        }
        Reply(call);
        return;
    }
    if (call.interface() == bus::kHostInterface && Is(call, "DirectAddress") && listener_) {
        ReplyText(call, listener_->address());
        return;
    }
    ReplyUnknown(call);
}

void BusHostServer::handleClass(BusMessage& call, const std::string& client, const Guid& classId) {
    if (call.interface() != bus::kFactoryInterface) {
        ReplyError(call, kUnknownMethod, "no such interface.");
        return;
    }
    if (Is(call, "CreateInstance", "s")) {
        const std::optional<Guid> interfaceId = GuidArgument(call);
        if (!interfaceId) {
            ReplyError(call, kInvalidArgs, "not an interface identifier.");
            return;
        }
        HostResult<ObjectRef> created = factory_->createInstance(classId, *interfaceId);
        if (!created) {
            ReplyFailure(call, created.failure());
            return;
        }
        // A call can succeed and still bring no object. That is answered as a failure, because an
        // export without an object would look like an enumerator's entry with nothing in it.
        if (!created.value()) {
            ReplyFailure(call, Refusal(std::u16string(kNoObjectReason)));
            return;
        }
        ReplyPath(call, exportObject(client, created.value()));
        return;
    }
    if (Is(call, "Ping")) {
        Reply(call);
        return;
    }
    if (Is(call, "Diagnostics")) {
        // The two values go through C variable arguments, so they must be exactly 64 bits wide, as
        // "xx" says. The second covers the exports of all clients, not just the caller's.
        const std::int64_t live = liveObjects_ ? liveObjects_() : -1;
        const std::int64_t exported = exportedObjectCount();
        BusMessage reply = NewReply(call);
        SendBuilt(call, reply,
                  reply && sd_bus_message_append(reply.get(), "xx", live, exported) >= 0);
        return;
    }
    ReplyUnknown(call);
}

void BusHostServer::handleObject(BusMessage& call, const std::string& client,
                                 const std::string& path, Export& entry) {
    if (call.interface() == bus::kObjectInterface) {
        handleGeneric(call, client, path, entry);
        return;
    }
    const std::optional<Guid> interfaceId = InterfaceOfBusName(call.interface());
    // An enumerator's entry has no object, so every typed interface is refused on it and only the
    // generic one is left.
    if (!interfaceId || !entry.object) {
        ReplyError(call, kUnknownMethod, "no such interface.");
        return;
    }
    // A copy: the call may hand out or free objects, and with them this entry.
    const ObjectRef object = entry.object;
    handleTyped(call, client, *interfaceId, object);
}

namespace {

// A value of the model as it goes on the bus: objects are handed to the
// client as paths of its own.
template <class ExportFn>
BusValue ToBusValue(const Variant& v, ExportFn&& exportObject) {
    BusValue value;
    // Each object sent adds a reference for the client, through exportObject(). A null object
    // reference is neither exported nor copied: the visit below skips its type, and the value
    // stays as it was constructed.
    if (const ObjectRef held = ObjectIn(v)) {
        value = BusObjectPath{exportObject(held)};
    } else {
        std::visit(
            [&value](const auto& item) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(item)>, ObjectRef>) {
                    value = item;
                }
            },
            v);
    }
    return value;
}

}  // namespace

void BusHostServer::handleGeneric(BusMessage& call, const std::string& client,
                                  const std::string& path, Export& entry) {
    if (Is(call, "Release")) {
        // May destroy `entry`, which is why nothing below touches it before returning.
        release(path);
        Reply(call);
        return;
    }
    const auto exportHere = [&](const ObjectRef& object) { return exportObject(client, object); };
    if (entry.enumerator) {
        if (Is(call, "Next")) {
            // The copy keeps the enumerator alive through Next(), even if the entry is freed
            // meanwhile. The same holds for the copy of the object further down.
            const std::shared_ptr<Enumerator> enumerator = entry.enumerator;
            HostResult<std::optional<Variant>> next = enumerator->Next();
            if (!next) {
                ReplyFailure(call, next.failure());
                return;
            }
            // The end is told by the flag: the reply is then false with an empty value, so it has
            // two parts in either case.
            const bool more = next.value().has_value();
            const BusValue value = more ? ToBusValue(*next.value(), exportHere) : BusValue();
            BusMessage reply = NewReply(call);
            SendBuilt(call, reply, reply && reply.addBool(more) && AppendBusValue(reply, value));
            return;
        }
        ReplyUnknown(call);
        return;
    }
    const ObjectRef object = entry.object;
    if (Is(call, "QueryInterface", "s")) {
        const std::optional<Guid> interfaceId = GuidArgument(call);
        if (!interfaceId) {
            ReplyError(call, kInvalidArgs, "not an interface identifier.");
            return;
        }
        HostResult<ObjectRef> answer = object->queryInterface(*interfaceId);
        if (!answer) {
            ReplyFailure(call, answer.failure());
            return;
        }
        if (!answer.value()) {
            ReplyFailure(call, Refusal(std::u16string(kNoObjectReason)));
            return;
        }
        // If the object answers with itself, the client gets the path it already has, with one
        // more reference to give back.
        ReplyPath(call, exportObject(client, answer.value()));
        return;
    }
    if (Is(call, "Invoke", "sa(bv)")) {
        handleInvoke(call, client, object);
        return;
    }
    if (Is(call, "NewEnum")) {
        HostResult<std::shared_ptr<Enumerator>> opened = object->newEnum();
        if (!opened) {
            ReplyFailure(call, opened.failure());
            return;
        }
        if (!opened.value()) {
            ReplyFailure(call, Refusal(u"the drawing application gave no enumerator."));
            return;
        }
        const std::shared_ptr<Enumerator> enumerator = opened.value();
        // The enumerator's address serves as the key and the object stays null. A set enumerator
        // is what handleGeneric() and introspection() go by to tell the two kinds of entry apart.
        ReplyPath(call, exportFor(client, enumerator.get(), nullptr, enumerator));
        return;
    }
    ReplyUnknown(call);
}

void BusHostServer::handleInvoke(BusMessage& call, const std::string& client,
                                 const ObjectRef& object) {
    std::string memberText;
    call.readText(memberText);
    const std::u16string member = FromUtf8(memberText);

    std::vector<Argument> arguments;
    bool wellFormed = call.enter('a', "(bv)");
    // Runs as long as another struct follows in the array. A failure before or while reading a
    // value returns from inside the loop; the check after it catches an array that cannot be
    // entered or a struct that cannot be left.
    while (wellFormed && call.peek() == 'r') {
        Argument taken;
        bool byReference = false;
        wellFormed = call.enter('r', "bv") && call.readBool(byReference);
        const std::optional<BusValue> value = wellFormed ? ReadBusValue(call) : std::nullopt;
        wellFormed = wellFormed && call.exit();
        if (!value) {
            ReplyError(call, kInvalidArgs, "an argument is not of a known type.");
            return;
        }
        taken.byReference = byReference;
        if (const auto* path = std::get_if<BusObjectPath>(&*value)) {
            // Only objects this client holds can be named: never a path of
            // another client, never anything else on this host.
            taken.value = ownObject(client, path->path);
            // Null also for an enumerator's path, even one of the client's own, since its entry
            // holds no object: enumerators cannot be passed as arguments.
            if (!ObjectIn(taken.value)) {
                ReplyFailure(call, Refusal(std::u16string(kForeignObject)));
                return;
            }
        } else {
            std::visit(
                [&taken](const auto& v) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, BusObjectPath>) {
                        taken.value = v;
                    }
                },
                *value);
        }
        arguments.push_back(std::move(taken));
    }
    if (!wellFormed) {
        ReplyError(call, kInvalidArgs, "the arguments are malformed.");
        return;
    }
    // By-reference arguments are read back from this same vector after the call, so what the
    // object writes into them reaches the client.
    HostResult<Variant> result = object->invoke(member, arguments);
    if (!result) {
        ReplyFailure(call, result.failure());
        return;
    }
    const auto exportHere = [&](const ObjectRef& held) { return exportObject(client, held); };
    BusMessage reply = NewReply(call);
    // The reply is the result followed by an array holding only the by-reference arguments, in
    // call order: of three arguments with the second and third by reference, the array has two.
    // With no reply wanted, the && stops before ToBusValue(), so no reference is counted for a
    // path the client would not see.
    bool built = reply && AppendBusValue(reply, ToBusValue(result.value(), exportHere)) &&
                 reply.open('a', "v");
    for (const Argument& argument : arguments) {
        if (argument.byReference) {
            built = built && AppendBusValue(reply, ToBusValue(argument.value, exportHere));
        }
    }
    built = built && reply.close();
    SendBuilt(call, reply, built);
}

namespace {

// A typed call as an operation of the table sees it: the message, and the
// client's objects by path.
struct TypedCall {
    // Holds a reference to the message and closures over locals of handleTyped(), so it must not
    // outlive that call.
    BusMessage& message;
    std::function<std::string(const ObjectRef&)> exportObject;
    std::function<ObjectRef(const std::string&)> ownObject;
};

// An argument as read from the call; an object argument keeps the object
// alive for the call.
template <class Parameter>
struct Taken {
    std::remove_cvref_t<Parameter> value{};
    // Succeeds without looking at the read, because handleTyped() has compared the signature with
    // the operation's before any argument is taken.
    bool read(TypedCall& call) {
        if constexpr (std::is_same_v<decltype(value), bool>) {
            call.message.readBool(value);
        } else {
            call.message.readInt(value);
        }
        return true;
    }
    Parameter pass() { return value; }
};
template <class Interface>
struct Taken<Interface&> {
    ObjectRef held;
    Interface* typed = nullptr;
    // False for a path that is not one of the client's objects of the
    // parameter's interface.
    bool read(TypedCall& call) {
        std::string path;
        call.message.readPath(path);
        held = call.ownObject(path);
        // A dynamic_cast of null gives null, so an unknown path, another client's object, an
        // enumerator and an object of the wrong interface all fail in the same way.
        typed = dynamic_cast<Interface*>(held.get());
        return typed != nullptr;
    }
    Interface& pass() { return *typed; }
};

void ReplyResult(TypedCall& call, const HostStatus& status) {
    if (!status) {
        ReplyFailure(call.message, status.failure());
    } else {
        Reply(call.message);
    }
}

// The overloads are picked by the operation's return type, so an operation with a new kind of
// result needs one more of them.
void ReplyResult(TypedCall& call, const HostResult<std::int32_t>& result) {
    if (!result) {
        ReplyFailure(call.message, result.failure());
    } else {
        ReplyInt(call.message, result.value());
    }
}

template <class T>
void ReplyResult(TypedCall& call, const HostResult<std::shared_ptr<T>>& result) {
    if (!result) {
        ReplyFailure(call.message, result.failure());
    } else if (!result.value()) {
        ReplyFailure(call.message, Refusal(std::u16string(kNoObjectReason)));
    } else {
        ReplyPath(call.message, call.exportObject(result.value()));
    }
}

template <class Method>
struct Serving;
template <class I, class R, class... P>
struct Serving<R (I::*)(P...)> {
    // Reads the arguments, runs the operation on `object` (which answers I)
    // and replies with what it gave.
    template <R (I::*Method)(P...)>
    static void serve(TypedCall& call, HostObject& object) {
        std::tuple<Taken<P>...> taken;
        // The fold reads from left to right, the order of the arguments in the message, and stops
        // at the first that fails, before the operation has run. Without parameters it is true.
        const bool own = std::apply([&](auto&... each) { return (each.read(call) && ...); }, taken);
        if (!own) {
            return ReplyFailure(call.message, Refusal(std::u16string(kForeignObject)));
        }
        // The reference form throws when the object lacks the interface; handleTyped() has asked
        // answeredBy() before coming here. `taken` lives until the reply is made, so the arguments
        // stay alive throughout the operation.
        auto& typed = dynamic_cast<I&>(object);
        ReplyResult(call, std::apply([&](auto&... each) { return (typed.*Method)(each.pass()...); },
                                     taken));
    }
};

using Server = void (*)(TypedCall&, HostObject&);
// Makes one function per operation, with the method fixed as a template argument, so the table
// holds plain function pointers. The trailing comma separates the entries.
#define TINTWICK_SERVE_OPERATION(Interface, Operation, ...) \
    &Serving<decltype(&Interface::Operation)>::serve<&Interface::Operation>,
// Each operation's server, in the order of kHostOperations.
constexpr Server kServers[] = {TINTWICK_HOST_OPERATIONS(TINTWICK_SERVE_OPERATION)};
#undef TINTWICK_SERVE_OPERATION
// Compares only the lengths. handleTyped() uses one index for both tables, so the order has to
// agree as well.
static_assert(std::size(kServers) == std::size(kHostOperations));

}  // namespace

void BusHostServer::handleTyped(BusMessage& call, const std::string& client,
                                const Guid& interfaceId, const ObjectRef& object) {
    bool answered = false;
    for (std::size_t i = 0; i < std::size(kHostOperations); ++i) {
        const HostOperation& operation = kHostOperations[i];
        if (operation.interfaceId != interfaceId) {
            continue;
        }
        // Asked once, at the interface's first operation in the table. An object without the
        // interface gets a failure that says so, while a wrong member or signature on one that has
        // it ends in the unknown-method error below.
        if (!answered && !operation.answeredBy(*object)) {
            ReplyFailure(call, Refusal(NoInterfaceReason(interfaceId)));
            return;
        }
        answered = true;
        if (call.member() == operation.name && call.signature() == operation.arguments) {
            TypedCall typed{call, [&](const ObjectRef& held) { return exportObject(client, held); },
                            [&](const std::string& path) { return ownObject(client, path); }};
            // Name and signature both match here, which is what lets the generated function read
            // its arguments unchecked.
            kServers[i](typed, *object);
            return;
        }
    }
    ReplyUnknown(call);
}

// --- introspection ---------------------------------------------------------------

std::optional<std::string> BusHostServer::introspection(std::string_view path,
                                                        const std::string& client) const {
    BusNodeDescription node;
    if (path == bus::kRootPath) {
        node.addInterface(bus::kObjectInterface, bus::kRootObjectMethods);
        if (listener_) {
            node.addInterface(bus::kHostInterface, bus::kHostMethods);
        }
        node.addChild("Class");
        node.addChild("Object");
    } else if (path == kClassesPath) {
        for (const ClassObject& served : ClassObjects()) {
            // Cuts off the parent path and the slash after it, leaving the last part as the
            // child's name.
            node.addChild(std::string_view(served.path).substr(kClassesPath.size() + 1));
        }
    } else if (std::ranges::any_of(ClassObjects(), [&](const ClassObject& served) {
                   return path == served.path;
               })) {
        node.addInterface(bus::kFactoryInterface, bus::kFactoryMethods);
    } else if (path == kObjectsPath) {
        // Only the client's own objects: it may call no other.
        std::vector<std::uint64_t> numbers;
        if (const auto held = paths_.find(client); held != paths_.end()) {
            for (const auto& [key, objectPath] : held->second) {
                // Relies on exportFor() building each path as a prefix and a decimal number.
                // Sorting as numbers puts 2 before 10, which sorting as text would not.
                numbers.push_back(std::stoull(objectPath.substr(kObjectsPath.size() + 1)));
            }
        }
        std::sort(numbers.begin(), numbers.end());
        for (const std::uint64_t number : numbers) {
            node.addChild(std::to_string(number));
        }
    } else {
        const auto found = exports_.find(std::string(path));
        if (found == exports_.end() || found->second.client != client) {
            return std::nullopt;  // refused as any other call on it
        }
        const Export& entry = found->second;
        if (entry.enumerator) {
            node.addInterface(bus::kObjectInterface, bus::kEnumeratorMethods);
        } else {
            node.addInterface(bus::kObjectInterface, bus::kObjectMethods);
            // The typed interfaces the object answers; the others it refuses.
            for (const Guid& interfaceId : kHostInterfaceIds) {
                // The result is used without a null check, so each identifier in kHostInterfaceIds
                // needs at least one operation in the table.
                if (FindHostOperation(interfaceId)->answeredBy(*entry.object)) {
                    node.addTypedInterface(interfaceId);
                }
            }
        }
    }
    return node.xml();
}

// --- references -------------------------------------------------------------------

std::string BusHostServer::exportFor(const std::string& client, const void* key, ObjectRef object,
                                     std::shared_ptr<Enumerator> enumerator) {
    std::unordered_map<const void*, std::string>& held = paths_[client];
    const auto known = held.find(key);
    if (known != held.end()) {
        // A client sees one path per object. An object handed to it twice has one entry with 2
        // references, and the client must release it twice before it is freed.
        ++exports_[known->second].references;
        return known->second;
    }
    // The number only counts up, so a path a client kept after its release does not come to mean a
    // newer object.
    std::string path = bus::kObjectPathPrefix + std::to_string(nextPath_++);
    Export entry;
    entry.client = client;
    // A bare address is enough as a key because the entry also holds the object or enumerator:
    // while it exists, nothing else can be created at that address.
    entry.key = key;
    entry.object = std::move(object);
    entry.enumerator = std::move(enumerator);
    entry.references = 1;
    exports_.emplace(path, std::move(entry));
    held.emplace(key, path);
    return path;
}

// Callers rule out null beforehand; otherwise every missing object would share the null address as
// its key.
std::string BusHostServer::exportObject(const std::string& client, const ObjectRef& object) {
    return exportFor(client, static_cast<const HostObject*>(object.get()), object, nullptr);
}

void BusHostServer::release(const std::string& path) {
    const auto found = exports_.find(path);
    // An unknown path is ignored. The count is lowered as part of the test, so with 2 references
    // the first call leaves 1 and returns, and the second reaches 0 and goes on to free the entry.
    if (found == exports_.end() || --found->second.references > 0) {
        return;
    }
    const auto held = paths_.find(found->second.client);
    if (held != paths_.end()) {
        held->second.erase(found->second.key);
        // A client left with nothing is removed, so paths_ lists only clients that hold something.
        if (held->second.empty()) {
            paths_.erase(held);
        }
    }
    // Moved out first: freeing a host object must not run inside the map.
    Export gone = std::move(found->second);
    exports_.erase(found);
}

void BusHostServer::dropClient(const std::string& client) {
    const auto held = paths_.find(client);
    if (held == paths_.end()) {
        return;
    }
    // Collects the entries so that their objects are freed only on return, when both maps have
    // already forgotten them. Freeing inside the loop could lead back into maps that are half
    // changed.
    std::vector<Export> gone;
    for (const auto& [key, path] : held->second) {
        const auto found = exports_.find(path);
        if (found != exports_.end()) {
            gone.push_back(std::move(found->second));
            exports_.erase(found);
        }
    }
    paths_.erase(held);
}

// Null means the client may not use the path as an object: it is unknown, held by someone else or
// an enumerator. The reference returned keeps the object alive even if its entry goes.
ObjectRef BusHostServer::ownObject(const std::string& client, const std::string& path) const {
    const auto found = exports_.find(path);
    if (found == exports_.end() || found->second.client != client) {
        return nullptr;
    }
    return found->second.object;
}

}  // namespace tintwick
