#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "bus/protocol/BusMessage.h"

namespace tintwick {

// An object path as it crosses the bus.
struct BusObjectPath {
    std::string path;
    bool operator==(const BusObjectPath&) const = default;
};

// A value as it crosses the bus inside a v. Objects are still paths here:
// each side turns them into its own objects (the host into the objects it
// handed out, the client into proxies).
using BusValue =
    std::variant<std::monostate, bool, std::int32_t, double, std::u16string, BusObjectPath>;

// Appends the value as a v. False when it cannot be sent (a text with NUL).
bool AppendBusValue(BusMessage& message, const BusValue& value);
// Reads the v at the message's current position; nullopt for anything but a
// v holding one of the protocol's types (another integer width, a
// container, a byte other than 0). The v is read past either way when it
// is a v.
std::optional<BusValue> ReadBusValue(BusMessage& message);

// Whether a path is one the host hands out for its objects.
bool IsBusObjectPath(std::string_view path);

}  // namespace tintwick
