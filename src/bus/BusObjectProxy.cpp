/*
 * Turns each operation on a drawing object into one blocking D-Bus call on the object's path, and
 * turns the reply back into host results. Typed methods go through `call` and its three wrappers,
 * while `queryInterface`, `invoke` and `newEnum` address the generic object interface directly.
 * Object paths in replies become new proxies that share the same `BusPeer`, and each proxy gives
 * back one reference when it is destroyed. Failures travel as `HostResult` values, so a step stops
 * at its first failed call. No object state is cached here, so every getter asks the host again.
 */
#include "bus/BusObjectProxy.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <utility>

#include "bus/BusEnumeratorProxy.h"
#include "bus/BusNames.h"
#include "bus/BusValue.h"

namespace tintwick {
namespace {

// For replies that arrived with the right signature but whose content cannot be used. The final
// false marks the host as still reachable, so only this step fails.
HostFailure Malformed(const QString& member, Route route) {
    return HostFailure{
        {u"", member.toStdU16String(), route},
        u"the drawing application gave a malformed reply to \"" + member.toStdU16String() + u"\".",
        false};
}

// Reported before anything is sent, so the host never sees the call.
HostFailure Foreign(std::u16string_view member, Route route) {
    return HostFailure{{u"", std::u16string(member), route},
                       u"the object does not belong to this drawing application.",
                       false};
}

// The proxy behind an object, when it comes from the same drawing application.
const BusObjectProxy* SamePeerProxy(const HostObject* object, const BusPeer& peer) {
    // The cast gives null both for a null object and for an object of another implementation, so
    // one test covers both cases.
    const auto* proxy = dynamic_cast<const BusObjectProxy*>(object);
    // A path means something only to the process that issued it, and the host hands out paths per
    // client. The same path text under another unique name or connection could stand for a
    // different object, so both must match.
    if (!proxy || !proxy->peer().sameAs(peer)) {
        return nullptr;
    }
    return proxy;
}

}  // namespace

BusObjectProxy::BusObjectProxy(std::shared_ptr<const BusPeer> peer, QString path)
    : peer_(std::move(peer)), path_(std::move(path)) {
    RegisterBusTypes();
}

BusObjectProxy::~BusObjectProxy() {
    // Gives back the one reference that came with the path. The release is queued rather than
    // awaited, so destroying a proxy does not block on the host.
    peer_->release(path_);
}

// Each success makes a new proxy, even for a path already held. The host keeps one path per object
// and client but adds a reference each time it hands it out: fetching the same shape twice gives
// one path, two references and two proxies, and each proxy releases one. Sharing or caching
// proxies by path would upset that balance.
HostResult<std::shared_ptr<BusObjectProxy>> BusObjectProxy::FromReplyPath(
    const std::shared_ptr<const BusPeer>& peer, const QString& path, const QString& member,
    Route route) {
    // The "o" signature proves only that the text is a well-formed D-Bus path, so its form is
    // checked before a proxy is built on it.
    if (!IsBusObjectPath(path)) {
        return Malformed(member, route);
    }
    return std::make_shared<BusObjectProxy>(peer, path);
}

// A value that is an object path becomes a proxy that owns a reference. Decode each reply value
// once only: a second decode would make a second proxy and so one release too many.
HostResult<Variant> BusObjectProxy::FromReplyValue(const std::shared_ptr<const BusPeer>& peer,
                                                   const QVariant& contents, const QString& member,
                                                   Route route) {
    const std::optional<BusValue> value = DecodeBusValue(contents);
    if (!value) {
        return Malformed(member, route);
    }
    // The references are good only for the duration of the `std::visit` below, which is the only
    // use of this struct.
    struct Visitor {
        const std::shared_ptr<const BusPeer>& peer;
        const QString& member;
        Route route;
        HostResult<Variant> operator()(std::monostate) const { return Variant{}; }
        HostResult<Variant> operator()(bool b) const { return Variant(b); }
        HostResult<Variant> operator()(std::int32_t i) const { return Variant(i); }
        HostResult<Variant> operator()(double d) const { return Variant(d); }
        HostResult<Variant> operator()(const std::u16string& s) const { return Variant(s); }
        HostResult<Variant> operator()(const QDBusObjectPath& p) const {
            HostResult<std::shared_ptr<BusObjectProxy>> proxy =
                FromReplyPath(peer, p.path(), member, route);
            if (!proxy) {
                return std::move(proxy).failure();
            }
            return Variant(ObjectRef(std::move(proxy).value()));
        }
    };
    return std::visit(Visitor{peer, member, route}, *value);
}

// One proxy class stands for every typed interface, so the interface is chosen per call by
// `interfaceId` and the path stays the same. Nothing here checks that the object supports it; the
// host's answer decides.
HostResult<QDBusMessage> BusObjectProxy::call(const Guid& interfaceId, const char* member,
                                              const QVariantList& arguments,
                                              const char* replySignature) {
    return peer_->call(path_, BusInterfaceName(interfaceId), QLatin1String(member), arguments,
                       QLatin1String(replySignature), Route::Typed);
}

HostStatus BusObjectProxy::callStatus(const Guid& interfaceId, const char* member,
                                      const QVariantList& arguments) {
    // The empty signature demands a reply without values. A reply that carries even one value is a
    // failure.
    HostResult<QDBusMessage> reply = call(interfaceId, member, arguments, "");
    if (!reply) {
        return std::move(reply).failure();
    }
    return {};
}

HostResult<std::int32_t> BusObjectProxy::callInteger(const Guid& interfaceId, const char* member) {
    HostResult<QDBusMessage> reply = call(interfaceId, member, {}, "i");
    if (!reply) {
        return std::move(reply).failure();
    }
    // The "i" signature was already checked in `BusPeer::call`, so the first argument exists and
    // is a 32-bit integer; the defaults of `value(0)` and `toInt` do not come into play.
    return std::int32_t(reply.value().arguments().value(0).toInt());
}

HostResult<std::shared_ptr<BusObjectProxy>> BusObjectProxy::callObject(const Guid& interfaceId,
                                                                       const char* member) {
    HostResult<QDBusMessage> reply = call(interfaceId, member, {}, "o");
    if (!reply) {
        return std::move(reply).failure();
    }
    const QString path = reply.value().arguments().value(0).value<QDBusObjectPath>().path();
    return FromReplyPath(peer_, path, QLatin1String(member), Route::Typed);
}

// --- HostObject -------------------------------------------------------------

HostResult<ObjectRef> BusObjectProxy::queryInterface(const Guid& interfaceId) {
    // The interface is named by its identifier text and the host answers with a path. The result
    // is a separate proxy with its own reference, so this object and the returned one can be
    // dropped in either order.
    const QString member = QStringLiteral("QueryInterface");
    HostResult<QDBusMessage> reply = peer_->call(
        path_, QLatin1String(bus::kObjectInterface), member,
        {QString::fromStdU16String(GuidText(interfaceId))}, QStringLiteral("o"), Route::Query);
    if (!reply) {
        return std::move(reply).failure();
    }
    const QString path = reply.value().arguments().value(0).value<QDBusObjectPath>().path();
    HostResult<std::shared_ptr<BusObjectProxy>> proxy =
        FromReplyPath(peer_, path, member, Route::Query);
    if (!proxy) {
        return std::move(proxy).failure();
    }
    return ObjectRef(std::move(proxy).value());
}

HostResult<Variant> BusObjectProxy::invoke(std::u16string_view member,
                                           std::span<Argument> arguments) {
    // The length is passed because a string view need not end in a null character.
    const QString memberText = QString::fromUtf16(member.data(), qsizetype(member.size()));
    BusArgumentList sent;
    int byReference = 0;
    for (const Argument& argument : arguments) {
        BusValue value;
        // Objects cannot cross the bus themselves, so they travel as paths. A null object has no
        // path and ends the call as a foreign one.
        if (std::holds_alternative<ObjectRef>(argument.value)) {
            // Only this host's own objects can be named to it.
            const BusObjectProxy* proxy =
                SamePeerProxy(std::get<ObjectRef>(argument.value).get(), *peer_);
            if (!proxy) {
                return Foreign(member, Route::ByName);
            }
            value = QDBusObjectPath(proxy->path());
        } else {
            std::visit(
                [&value](const auto& v) {
                    // `std::visit` compiles this lambda for every alternative, objects included.
                    // The test drops the assignment for that type, which the branch above has
                    // already handled.
                    if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, ObjectRef>) {
                        value = v;
                    }
                },
                argument.value);
        }
        // Each value is wrapped in a variant because all elements of a D-Bus array must have one
        // type, while the arguments may mix numbers, strings and paths. The flag tells the host
        // which ones to send back.
        sent.append(BusArgument{argument.byReference, QDBusVariant(EncodeBusValue(value))});
        byReference += argument.byReference ? 1 : 0;
    }
    const QString name = QStringLiteral("Invoke");
    // The reply is the result as one variant, then an array holding the new values of the
    // by-reference arguments only, in argument order.
    HostResult<QDBusMessage> reply =
        peer_->call(path_, QLatin1String(bus::kObjectInterface), name,
                    {memberText, QVariant::fromValue(sent)}, QStringLiteral("vav"), Route::ByName);
    if (!reply) {
        HostFailure failure = std::move(reply).failure();
        // The bus call was named "Invoke", so the failure is relabelled with the member the caller
        // asked for.
        failure.step.operation = std::u16string(member);
        return failure;
    }
    const QVariantList replied = reply.value().arguments();
    const QDBusVariant result = replied.value(0).value<QDBusVariant>();
    QList<QDBusVariant> returned;
    {
        // The signature is checked, so the array holds variants only.
        const QDBusArgument array = replied.value(1).value<QDBusArgument>();
        array.beginArray();
        while (!array.atEnd()) {
            QDBusVariant item;
            array >> item;
            returned.append(item);
        }
        array.endArray();
    }
    // The write-back loop below indexes `back` without a bounds check and relies on this count.
    // With three arguments of which the first and third are by reference, exactly two values must
    // return.
    if (returned.size() != byReference) {
        return Malformed(memberText, Route::ByName);
    }
    // Decode everything before writing any argument back, so that a bad reply
    // leaves the caller's arguments as they were.
    std::vector<Variant> back;
    for (const QDBusVariant& item : returned) {
        HostResult<Variant> value =
            FromReplyValue(peer_, item.variant(), memberText, Route::ByName);
        if (!value) {
            return std::move(value).failure();
        }
        back.push_back(std::move(value).value());
    }
    // The result is decoded before the write-back as well. If it fails, proxies already made in
    // `back` are destroyed on return and release their references.
    HostResult<Variant> value = FromReplyValue(peer_, result.variant(), memberText, Route::ByName);
    if (!value) {
        return value;
    }
    // `next` advances only on by-reference arguments: with the first and third marked, `back[0]`
    // goes to the first, `back[1]` to the third, and the second keeps its value.
    std::size_t next = 0;
    for (Argument& argument : arguments) {
        if (argument.byReference) {
            argument.value = std::move(back[next++]);
        }
    }
    return value;
}

HostResult<std::shared_ptr<Enumerator>> BusObjectProxy::newEnum() {
    const QString member = QStringLiteral("NewEnum");
    HostResult<QDBusMessage> reply =
        peer_->call(path_, QLatin1String(bus::kObjectInterface), member, {}, QStringLiteral("o"),
                    Route::Enumeration);
    if (!reply) {
        return std::move(reply).failure();
    }
    const QString path = reply.value().arguments().value(0).value<QDBusObjectPath>().path();
    // An enumerator is not a `BusObjectProxy`, so `FromReplyPath` cannot be used and its path
    // check is repeated here.
    if (!IsBusObjectPath(path)) {
        return Malformed(member, Route::Enumeration);
    }
    return std::shared_ptr<Enumerator>(std::make_shared<BusEnumeratorProxy>(peer_, path));
}

// --- typed operations -----------------------------------------------------------

HostStatus BusObjectProxy::StartSwitch(bool on) {
    return callStatus(kApplicationInterface, "StartSwitch", {on});
}

HostResult<ObjectRef> BusObjectProxy::CurrentDocument() {
    HostResult<std::shared_ptr<BusObjectProxy>> object =
        callObject(kApplicationInterface, "CurrentDocument");
    if (!object) {
        return std::move(object).failure();
    }
    return ObjectRef(std::move(object).value());
}

HostResult<std::shared_ptr<ShapeCollectionInterface>> BusObjectProxy::SelectedShapes() {
    HostResult<std::shared_ptr<BusObjectProxy>> object =
        callObject(kDocumentInterface, "SelectedShapes");
    if (!object) {
        return std::move(object).failure();
    }
    // A plain upcast: the proxy implements the collection interface itself, so no further query
    // goes to the host. The other typed getters do the same.
    return std::shared_ptr<ShapeCollectionInterface>(std::move(object).value());
}

HostResult<std::shared_ptr<ShapeInterface>> BusObjectProxy::SelectionShape() {
    HostResult<std::shared_ptr<BusObjectProxy>> object =
        callObject(kDocumentInterface, "SelectionShape");
    if (!object) {
        return std::move(object).failure();
    }
    return std::shared_ptr<ShapeInterface>(std::move(object).value());
}

HostResult<std::int32_t> BusObjectProxy::ShapeCount() {
    return callInteger(kShapeCollectionInterface, "ShapeCount");
}

HostResult<std::shared_ptr<FillInterface>> BusObjectProxy::ShapeFill() {
    HostResult<std::shared_ptr<BusObjectProxy>> object = callObject(kShapeInterface, "ShapeFill");
    if (!object) {
        return std::move(object).failure();
    }
    return std::shared_ptr<FillInterface>(std::move(object).value());
}

HostResult<std::shared_ptr<OutlineInterface>> BusObjectProxy::ShapeOutline() {
    HostResult<std::shared_ptr<BusObjectProxy>> object =
        callObject(kShapeInterface, "ShapeOutline");
    if (!object) {
        return std::move(object).failure();
    }
    return std::shared_ptr<OutlineInterface>(std::move(object).value());
}

HostResult<std::int32_t> BusObjectProxy::FillKind() {
    return callInteger(kFillInterface, "FillKind");
}

HostResult<std::shared_ptr<ColorInterface>> BusObjectProxy::FillColor() {
    HostResult<std::shared_ptr<BusObjectProxy>> object = callObject(kFillInterface, "FillColor");
    if (!object) {
        return std::move(object).failure();
    }
    return std::shared_ptr<ColorInterface>(std::move(object).value());
}

HostResult<std::int32_t> BusObjectProxy::OutlineKind() {
    return callInteger(kOutlineInterface, "OutlineKind");
}

HostResult<std::shared_ptr<ColorInterface>> BusObjectProxy::OutlineColor() {
    HostResult<std::shared_ptr<BusObjectProxy>> object =
        callObject(kOutlineInterface, "OutlineColor");
    if (!object) {
        return std::move(object).failure();
    }
    return std::shared_ptr<ColorInterface>(std::move(object).value());
}

HostResult<std::int32_t> BusObjectProxy::ModelCode() {
    return callInteger(kColorInterface, "ModelCode");
}
HostStatus BusObjectProxy::ToRGB() {
    return callStatus(kColorInterface, "ToRGB");
}
HostStatus BusObjectProxy::SetRGB(std::int32_t red, std::int32_t green, std::int32_t blue) {
    // The components go out as three 32-bit integers with no range check on this side, so 300
    // reaches the host as 300.
    return callStatus(kColorInterface, "SetRGB", {int(red), int(green), int(blue)});
}
// Reading a whole colour takes three separate blocking calls, so the host may change it between
// them.
HostResult<std::int32_t> BusObjectProxy::RedValue() {
    return callInteger(kColorInterface, "RedValue");
}
HostResult<std::int32_t> BusObjectProxy::GreenValue() {
    return callInteger(kColorInterface, "GreenValue");
}
HostResult<std::int32_t> BusObjectProxy::BlueValue() {
    return callInteger(kColorInterface, "BlueValue");
}
HostStatus BusObjectProxy::ToCMYK() {
    return callStatus(kColorInterface, "ToCMYK");
}
HostStatus BusObjectProxy::ToCMY() {
    return callStatus(kColorInterface, "ToCMY");
}
HostStatus BusObjectProxy::ToHSB() {
    return callStatus(kColorInterface, "ToHSB");
}
HostStatus BusObjectProxy::ToHLS() {
    return callStatus(kColorInterface, "ToHLS");
}
HostStatus BusObjectProxy::ToBW() {
    return callStatus(kColorInterface, "ToBW");
}
HostStatus BusObjectProxy::ToGray() {
    return callStatus(kColorInterface, "ToGray");
}
HostStatus BusObjectProxy::ToYIQ() {
    return callStatus(kColorInterface, "ToYIQ");
}
HostStatus BusObjectProxy::ToLab() {
    return callStatus(kColorInterface, "ToLab");
}

HostStatus BusObjectProxy::CopyFrom(ColorInterface& other) {
    // `other` may be any implementation of the interface, so it has to prove to be a proxy of this
    // same peer before its path is sent.
    const BusObjectProxy* proxy = SamePeerProxy(&other, *peer_);
    if (!proxy) {
        return Foreign(u"CopyFrom", Route::Typed);
    }
    return callStatus(kColorInterface, "CopyFrom",
                      {QVariant::fromValue(QDBusObjectPath(proxy->path()))});
}

}  // namespace tintwick
