#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "automation/Guid.h"

namespace tintwick {

// The names of the protocol between Tintwick and the drawing application.
// The protocol itself is described in docs/bus-protocol.md.

namespace bus {

inline constexpr char kFactoryInterface[] = "org.tintwick.ClassFactory";
inline constexpr char kObjectInterface[] = "org.tintwick.Object";
inline constexpr char kHostInterface[] = "org.tintwick.Host";
inline constexpr char kRootPath[] = "/org/tintwick";
inline constexpr char kObjectPathPrefix[] = "/org/tintwick/Object/";

inline constexpr char kErrorFailed[] = "org.tintwick.Error.Failed";
inline constexpr char kErrorHostGone[] = "org.tintwick.Error.HostGone";

}  // namespace bus

// The well-known bus name of a class of the drawing application.
std::string BusServiceName(const Guid& classId);
// The path of the object that creates objects of the class.
std::string BusClassPath(const Guid& classId);
// The D-Bus interface that carries a typed interface's operations.
std::string BusInterfaceName(const Guid& interfaceId);
// The typed interface a D-Bus interface name stands for, if it is one of ours.
std::optional<Guid> InterfaceOfBusName(std::string_view busInterface);

}  // namespace tintwick
