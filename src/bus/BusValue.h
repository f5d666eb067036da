#pragma once

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace tintwick {

// A value as it crosses the bus inside a v. Objects are still paths here:
// each side turns them into its own objects (the host into the objects it
// handed out, the client into proxies).
using BusValue =
    std::variant<std::monostate, bool, std::int32_t, double, std::u16string, QDBusObjectPath>;

// The contents for a QDBusVariant.
QVariant EncodeBusValue(const BusValue& value);
// The value inside a received v; nullopt for any type outside the protocol
// (another integer width, a container, a byte other than 0, a malformed path).
std::optional<BusValue> DecodeBusValue(const QVariant& contents);

// One argument of Invoke: (b byReference, v value).
struct BusArgument {
    bool byReference = false;
    QDBusVariant value;
};
using BusArgumentList = QList<BusArgument>;

QDBusArgument& operator<<(QDBusArgument& out, const BusArgument& argument);
const QDBusArgument& operator>>(const QDBusArgument& in, BusArgument& argument);

// Registers the protocol's own types with Qt D-Bus; safe to call repeatedly.
void RegisterBusTypes();

// Whether a path is one the host hands out for its objects.
bool IsBusObjectPath(const QString& path);

}  // namespace tintwick

Q_DECLARE_METATYPE(tintwick::BusArgument)
