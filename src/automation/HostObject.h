#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "automation/Guid.h"
#include "automation/HostResult.h"

namespace tintwick {

class HostObject;

// A handle on a host object. The last handle going releases the object, so a
// transport to another process releases the remote object there.
using ObjectRef = std::shared_ptr<HostObject>;

// A value crossing the by-name route: empty, boolean, 32-bit integer, double,
// text or object.
using Variant = std::variant<std::monostate, bool, std::int32_t, double, std::u16string, ObjectRef>;

// One argument of a by-name invocation. A by-reference argument may be
// replaced by the host; the caller reads it back after the call.
struct Argument {
    Variant value;
    bool byReference = false;
};

// The collection's standard enumerator: each item once, then nullopt.
class Enumerator {
  public:
    virtual ~Enumerator() = default;
    virtual HostResult<std::optional<Variant>> Next() = 0;
};

// What every host object answers, whatever its interfaces. The typed
// interfaces derive from it (see HostInterfaces.h).
class HostObject {
  public:
    virtual ~HostObject() = default;

    // An object answering interfaceId (it may be this very object), or a
    // failure when the object does not answer that interface.
    virtual HostResult<ObjectRef> queryInterface(const Guid& interfaceId) = 0;

    // The name-based dispatch: the host resolves member and runs it with the
    // arguments; by-reference arguments are written back into `arguments`.
    virtual HostResult<Variant> invoke(std::u16string_view member,
                                       std::span<Argument> arguments) = 0;

    // The standard enumerator, for objects that are collections.
    virtual HostResult<std::shared_ptr<Enumerator>> newEnum() = 0;
};

// The object held by a variant, or null.
inline ObjectRef ObjectIn(const Variant& value) {
    const ObjectRef* object = std::get_if<ObjectRef>(&value);
    return object ? *object : nullptr;
}

}  // namespace tintwick
