/*
 * Turns a class identifier into a proxy for a new remote object with two bus calls. The first asks
 * the bus which connection owns the class's name; the second asks that owner for an instance and
 * gets an object path back. The path becomes a BusObjectProxy on the BusPeer made here, and a
 * failure on the way is reported as a failed creation.
 */
#include "bus/BusClassFactory.h"

#include <QDBusObjectPath>
#include <string>
#include <utility>

#include "bus/BusNames.h"
#include "bus/BusObjectProxy.h"
#include "bus/BusReply.h"
#include "bus/BusValue.h"
#include "host/UnreachableClassFactory.h"

namespace tintwick {
namespace {

HostFailure CreationFailure(std::u16string reason, bool gone) {
    return HostFailure{
        {u"class factory", u"CreateObject", Route::Creation}, std::move(reason), gone};
}

}  // namespace

BusClassFactory::BusClassFactory(QDBusConnection connection, int timeoutMs)
    : connection_(std::move(connection)), timeoutMs_(timeoutMs) {
    RegisterBusTypes();
}

HostResult<ObjectRef> BusClassFactory::createInstance(const Guid& classId,
                                                      const Guid& interfaceId) {
    if (!connection_.isConnected()) {
        return CreationFailure(std::u16string(kUnreachableReason), true);
    }
    // Who owns the class's name right now.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    ask << BusServiceName(classId);
    const QDBusMessage owner = connection_.call(ask, QDBus::Block, timeoutMs_);
    // Accepts just a reply from the bus itself holding one string that is a unique name, such as
    // ":1.42". An error, which is what an unowned name gives, or a timeout counts as unreachable.
    if (owner.type() != QDBusMessage::ReplyMessage ||
        owner.service() != QLatin1String("org.freedesktop.DBus") ||
        owner.signature() != QLatin1String("s") ||
        !owner.arguments().value(0).toString().startsWith(QLatin1Char(':'))) {
        return CreationFailure(std::u16string(kUnreachableReason), true);
    }
    // The peer gets the unique name, not the well-known one, so later calls stay with this process
    // even if the class's name changes hands.
    auto peer = std::make_shared<const BusPeer>(connection_, owner.arguments().value(0).toString(),
                                                timeoutMs_);

    const QString member = QStringLiteral("CreateInstance");
    HostResult<QDBusMessage> reply = peer->call(
        BusClassPath(classId), QLatin1String(bus::kFactoryInterface), member,
        {QString::fromStdU16String(GuidText(interfaceId))}, QStringLiteral("o"), Route::Creation);
    if (!reply) {
        HostFailure failure = std::move(reply).failure();
        // Replaces the step recorded further down, so that the caller sees the creation it asked
        // for.
        failure.step = {u"class factory", u"CreateObject", Route::Creation};
        return failure;
    }
    const QString path = reply.value().arguments().value(0).value<QDBusObjectPath>().path();
    HostResult<std::shared_ptr<BusObjectProxy>> proxy =
        BusObjectProxy::FromReplyPath(peer, path, member, Route::Creation);
    if (!proxy) {
        HostFailure failure = std::move(proxy).failure();
        failure.step = {u"class factory", u"CreateObject", Route::Creation};
        return failure;
    }
    return ObjectRef(std::move(proxy).value());
}

}  // namespace tintwick
