#pragma once

#include <span>
#include <string>
#include <string_view>

#include "automation/Guid.h"

namespace tintwick {

// One method of a bus interface as introspection shows it: the signatures of
// its arguments and of its reply, and their names, comma-separated.
struct BusMethod {
    std::string_view name;
    std::string_view in;
    std::string_view inNames;
    std::string_view out = "";
    std::string_view outNames = "";
};

namespace bus {

// The methods of the protocol's own interfaces, per kind of node (see
// docs/bus-protocol.md); the typed interfaces come from the operation table.
extern const std::span<const BusMethod> kFactoryMethods;     // a class object
extern const std::span<const BusMethod> kRootObjectMethods;  // the root, org.tintwick.Object
extern const std::span<const BusMethod> kHostMethods;        // the root, org.tintwick.Host
extern const std::span<const BusMethod> kObjectMethods;      // an object, org.tintwick.Object
extern const std::span<const BusMethod> kEnumeratorMethods;  // an enumerator, the same

inline constexpr char kIntrospectableInterface[] = "org.freedesktop.DBus.Introspectable";
inline constexpr char kPeerInterface[] = "org.freedesktop.DBus.Peer";

}  // namespace bus

// The standard introspection XML of one node, built up interface by
// interface. Every node lists org.freedesktop.DBus.Introspectable and
// org.freedesktop.DBus.Peer, which every path of a server answers.
class BusNodeDescription {
  public:
    BusNodeDescription();

    void addInterface(std::string_view name, std::span<const BusMethod> methods);
    // A typed interface with every operation the table gives it.
    void addTypedInterface(const Guid& interfaceId);
    void addChild(std::string_view name);

    std::string xml() const;

  private:
    std::string interfaces_;
    std::string children_;
};

}  // namespace tintwick
