/*
 * Turns operations on a remote object into calls through its BusPeer and the replies back into
 * values, with each returned object wrapped in a new proxy. There are two ways in: invoke names
 * its member at run time and carries variants, while the typed operations are generated from a
 * table and share perform. Both refuse objects of another host before sending. A proxy stands for
 * one reference held at the host, which its destructor gives back.
 */
#include "bus/client/BusObjectProxy.h"

#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "bus/client/BusEnumeratorProxy.h"
#include "bus/protocol/BusNames.h"

namespace tintwick {
namespace {

HostFailure Malformed(std::string_view member) {
    return HostFailure{MalformedReplyReason(FromUtf8(member))};
}

HostFailure Foreign() {
    return HostFailure{std::u16string(kForeignObjectReason)};
}

HostFailure Unsendable(std::u16string_view member) {
    return HostFailure{u"an argument of \"" + std::u16string(member) + u"\" cannot be sent."};
}

// The proxy behind an object, when it comes from the same drawing application.
const BusObjectProxy* SamePeerProxy(const HostObject* object, const BusPeer& peer) {
    // A proxy of another host has a path too, and that path could name an unrelated object here.
    // So the type alone is not enough; the peer has to match as well.
    const auto* proxy = dynamic_cast<const BusObjectProxy*>(object);
    if (!proxy || !proxy->peer().sameAs(peer)) {
        return nullptr;
    }
    return proxy;
}

// The path of a reply whose signature was checked to be "o".
std::string PathOf(BusMessage& reply) {
    std::string path;
    reply.readPath(path);
    return path;
}

}  // namespace

BusObjectProxy::BusObjectProxy(std::shared_ptr<const BusPeer> peer, std::string path)
    : peer_(std::move(peer)), path_(std::move(path)) {}

BusObjectProxy::~BusObjectProxy() {
    peer_->release(path_);
}

HostResult<std::shared_ptr<BusObjectProxy>> BusObjectProxy::FromReplyPath(
    const std::shared_ptr<const BusPeer>& peer, std::string path, std::string_view member) {
    // Checked before a proxy exists, because destroying one sends a release for its path. A
    // malformed path must not get that far.
    if (!IsBusObjectPath(path)) {
        return Malformed(member);
    }
    return std::make_shared<BusObjectProxy>(peer, std::move(path));
}

HostResult<Variant> BusObjectProxy::FromReplyValue(const std::shared_ptr<const BusPeer>& peer,
                                                   BusMessage& reply, std::string_view member) {
    std::optional<BusValue> value = ReadBusValue(reply);
    if (!value) {
        return Malformed(member);
    }
    struct Visitor {
        const std::shared_ptr<const BusPeer>& peer;
        std::string_view member;
        HostResult<Variant> operator()(std::monostate) const { return Variant{}; }
        HostResult<Variant> operator()(bool b) const { return Variant(b); }
        HostResult<Variant> operator()(std::int32_t i) const { return Variant(i); }
        HostResult<Variant> operator()(double d) const { return Variant(d); }
        HostResult<Variant> operator()(std::u16string& s) const { return Variant(std::move(s)); }
        HostResult<Variant> operator()(BusObjectPath& p) const {
            HostResult<std::shared_ptr<BusObjectProxy>> proxy =
                FromReplyPath(peer, std::move(p.path), member);
            TINTWICK_RETURN_IF_FAILED(proxy);
            return Variant(ObjectRef(std::move(proxy).value()));
        }
    };
    // The visitor gets the local value as non-const, which lets it move strings and paths out
    // instead of copying them.
    return std::visit(Visitor{peer, member}, *value);
}

// --- HostObject -------------------------------------------------------------

HostResult<ObjectRef> BusObjectProxy::queryInterface(const Guid& interfaceId) {
    const char* member = "QueryInterface";
    BusMessage call = peer_->newCall(path_, bus::kObjectInterface, member);
    if (call) {
        call.addText(ToUtf8(GuidText(interfaceId)));
    }
    HostResult<BusMessage> reply = peer_->call(call, member, "o");
    TINTWICK_RETURN_IF_FAILED(reply);
    HostResult<std::shared_ptr<BusObjectProxy>> proxy =
        FromReplyPath(peer_, PathOf(reply.value()), member);
    TINTWICK_RETURN_IF_FAILED(proxy);
    return ObjectRef(std::move(proxy).value());
}

HostResult<Variant> BusObjectProxy::invoke(std::u16string_view member,
                                           std::span<Argument> arguments) {
    const std::string memberText = ToUtf8(member);
    BusMessage call = peer_->newCall(path_, bus::kObjectInterface, "Invoke");
    // From here on built is false as soon as one step fails, and the && chains then append nothing
    // more. The loop still runs to its end, so an object of another host is reported as such even
    // after an earlier failure.
    bool built = call && call.addText(memberText) && call.open('a', "(bv)");
    std::size_t byReference = 0;
    for (const Argument& argument : arguments) {
        BusValue value;
        if (std::holds_alternative<ObjectRef>(argument.value)) {
            // Only this host's own objects can be named to it.
            const BusObjectProxy* proxy =
                SamePeerProxy(std::get<ObjectRef>(argument.value).get(), *peer_);
            if (!proxy) {
                return Foreign();
            }
            value = BusObjectPath{proxy->path()};
        } else {
            std::visit(
                [&value](const auto& v) {
                    // An object was dealt with above, but visit instantiates this for each
                    // alternative, and BusValue cannot hold an ObjectRef; the constexpr test keeps
                    // that case from being compiled.
                    if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, ObjectRef>) {
                        value = v;
                    }
                },
                argument.value);
        }
        built = built && call.open('r', "bv") && call.addBool(argument.byReference) &&
                AppendBusValue(call, value) && call.close();
        // The count of by-reference arguments is the number of values the reply must bring back.
        byReference += argument.byReference ? 1 : 0;
    }
    built = built && call.close();
    if (!built) {
        return Unsendable(member);
    }
    HostResult<BusMessage> reply = peer_->call(call, memberText, "vav");
    TINTWICK_RETURN_IF_FAILED(reply);
    BusMessage& replied = reply.value();
    // The result first, then the by-reference values; everything is decoded
    // before any argument is written back, so that a bad reply leaves the
    // caller's arguments as they were.
    HostResult<Variant> value = FromReplyValue(peer_, replied, memberText);
    if (!value) {
        return value;
    }
    std::vector<Variant> back;
    if (!replied.enter('a', "v")) {
        return Malformed(memberText);
    }
    while (replied.peek() == 'v') {
        // Refuses a surplus value before decoding it. With two by-reference arguments, a third
        // value in the array ends the call as malformed.
        if (back.size() == byReference) {
            return Malformed(memberText);
        }
        HostResult<Variant> item = FromReplyValue(peer_, replied, memberText);
        TINTWICK_RETURN_IF_FAILED(item);
        back.push_back(std::move(item).value());
    }
    replied.exit();
    // Too few values are as wrong as too many: the loop below takes one for each by-reference
    // argument and would otherwise read past the end.
    if (back.size() != byReference) {
        return Malformed(memberText);
    }
    // Values come back in argument order without the by-value ones. For the flags false, true,
    // true, back[0] goes to the second argument and back[1] to the third.
    std::size_t next = 0;
    for (Argument& argument : arguments) {
        if (argument.byReference) {
            argument.value = std::move(back[next++]);
        }
    }
    return value;
}

HostResult<std::shared_ptr<Enumerator>> BusObjectProxy::newEnum() {
    const char* member = "NewEnum";
    HostResult<BusMessage> reply =
        peer_->call(peer_->newCall(path_, bus::kObjectInterface, member), member, "o");
    TINTWICK_RETURN_IF_FAILED(reply);
    std::string path = PathOf(reply.value());
    // The same check as in FromReplyPath, made here because the path becomes an enumerator, which
    // also releases it when destroyed.
    if (!IsBusObjectPath(path)) {
        return Malformed(member);
    }
    return std::shared_ptr<Enumerator>(
        std::make_shared<BusEnumeratorProxy>(peer_, std::move(path)));
}

// --- typed operations -----------------------------------------------------------

namespace {

// An argument of a typed operation as it goes on the bus: a host object as
// the proxy that names it, null for an object of another host.
template <class T>
requires(!std::is_base_of_v<HostObject, T>) T Sendable(T value, const BusPeer&) {
    // The constraint keeps host objects out of this overload. Without it, a derived interface
    // would match the template better than the HostObject reference below and would not be turned
    // into a proxy.
    return value;
}
const BusObjectProxy* Sendable(HostObject& object, const BusPeer& peer) {
    return SamePeerProxy(&object, peer);
}

// Tells whether a prepared argument is an object of another host. The template below answers for
// plain values, which are never foreign; for a proxy pointer this overload wins as the
// non-template.
bool Foreign(const BusObjectProxy* object) {
    return object == nullptr;
}
template <class T>
bool Foreign(const T&) {
    return false;
}

bool AddArgument(BusMessage& call, bool value) {
    return call.addBool(value);
}
bool AddArgument(BusMessage& call, std::int32_t value) {
    return call.addInt(value);
}
// The pointer must not be null here; perform returns before this point when Sendable gave null.
bool AddArgument(BusMessage& call, const BusObjectProxy* object) {
    return call.addPath(object->path());
}

}  // namespace

template <auto Method, class... Arguments>
OperationResult<Method> BusObjectProxy::perform(Arguments&... arguments) {
    constexpr const HostOperation& operation = HostOperationOf<Method>();
    // The name is a whole literal of the table, so it ends in a NUL.
    const char* member = operation.name.data();
    // Objects become pointers to the caller's proxies, not copies. They stay valid because the
    // arguments outlive this synchronous call.
    const auto sent = std::make_tuple(Sendable(arguments, *peer_)...);
    // Only this host's own objects can be named to it.
    if (std::apply([](const auto&... each) { return (Foreign(each) || ...); }, sent)) {
        // Without an argument, Foreign builds the failure; with one, as in the test above, it
        // checks an argument.
        return Foreign();
    }
    BusMessage call =
        peer_->newCall(path_, BusInterfaceName(operation.interfaceId).c_str(), member);
    // An operation without arguments passes both folds: || over nothing is false, so nothing is
    // foreign, and && over nothing is true, so nothing failed.
    if (call &&
        !std::apply([&](const auto&... each) { return (AddArgument(call, each) && ...); }, sent)) {
        // A half-filled message must not go out. Emptied, it makes BusPeer::call report that the
        // call could not be made.
        call = BusMessage();
    }
    HostResult<BusMessage> reply = peer_->call(call, member, operation.reply);
    TINTWICK_RETURN_IF_FAILED(reply);
    using Result = OperationResult<Method>;
    // The result type picks how the reply is read: no value, one integer, or else an object path.
    // The reads are not checked again, since call has already compared the reply's signature with
    // the table's.
    if constexpr (std::is_same_v<Result, HostStatus>) {
        return {};
    } else if constexpr (std::is_same_v<Result, HostResult<std::int32_t>>) {
        std::int32_t value = 0;
        reply.value().readInt(value);
        return value;
    } else {
        HostResult<std::shared_ptr<BusObjectProxy>> object =
            FromReplyPath(peer_, PathOf(reply.value()), member);
        TINTWICK_RETURN_IF_FAILED(object);
        return Result(std::move(object).value());
    }
}

// The arguments are a member name and parameter lists, which parentheses
// would break.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define TINTWICK_BUS_OPERATION(Interface, Operation, HostMember, Kind, Parameters, Arguments) \
    OperationResult<&Interface::Operation> BusObjectProxy::Operation Parameters {             \
        return perform<&Interface::Operation> Arguments;                                      \
    }
// Defines one member function for each row of the table. A new row needs arguments that Sendable
// and AddArgument accept and one of the result types that perform reads.
TINTWICK_HOST_OPERATIONS(TINTWICK_BUS_OPERATION)
#undef TINTWICK_BUS_OPERATION
// NOLINTEND(bugprone-macro-parentheses)

}  // namespace tintwick
