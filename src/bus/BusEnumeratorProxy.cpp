/*
 * Walks a remote enumerator with one bus call for each item, and gives its path back through the
 * peer on destruction. Next has three outcomes: a failure, an item, or an empty optional at the
 * end.
 */
#include "bus/BusEnumeratorProxy.h"

#include <QDBusVariant>
#include <utility>

#include "bus/BusNames.h"
#include "bus/BusObjectProxy.h"

namespace tintwick {

BusEnumeratorProxy::BusEnumeratorProxy(std::shared_ptr<const BusPeer> peer, QString path)
    : peer_(std::move(peer)), path_(std::move(path)) {}

BusEnumeratorProxy::~BusEnumeratorProxy() {
    peer_->release(path_);
}

HostResult<std::optional<Variant>> BusEnumeratorProxy::Next() {
    const QString member = QStringLiteral("Next");
    HostResult<QDBusMessage> reply =
        peer_->call(path_, QLatin1String(bus::kObjectInterface), member, {}, QStringLiteral("bv"),
                    Route::Enumeration);
    if (!reply) {
        return std::move(reply).failure();
    }
    const QVariantList replied = reply.value().arguments();
    // Decoded also at the end, so that an object sent along is released.
    HostResult<Variant> item = BusObjectProxy::FromReplyValue(
        peer_, replied.value(1).value<QDBusVariant>().variant(), member, Route::Enumeration);
    // Checked before the flag, so a value that cannot be decoded is a failure even when the flag
    // says the end was reached.
    if (!item) {
        return std::move(item).failure();
    }
    if (!replied.value(0).toBool()) {
        return std::optional<Variant>();
    }
    return std::optional<Variant>(std::move(item).value());
}

}  // namespace tintwick
