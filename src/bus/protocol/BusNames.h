#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "automation/Guid.h"

namespace tintwick {

// How Tintwick and the drawing application talk over the session bus.
//
// Names. The drawing application owns one well-known name per class it
// creates objects of; whoever owns the name is the drawing application:
//   org.tintwick.Class.C7A000001_8012_4257_B144_A4FA512BA689  application class
//   org.tintwick.Class.C7A000008_8012_4257_B144_A4FA512BA689  colour class
// A client resolves the name to its unique owner (GetNameOwner) once per
// created object and from then on talks to that unique name only. Objects
// from one owner are never handed to another.
//
// Class objects, at ClassPath(class) = /org/tintwick/Class/C<class>,
// interface org.tintwick.ClassFactory:
//   CreateInstance(s interfaceId) -> o   a new object of the class answering
//                                        the braced interface id, or an error
//   Ping() -> ()                         does nothing (the bare round trip)
//   Diagnostics() -> (x, x)              live automation objects of the host,
//                                        objects handed out and not released
//
// The root, /org/tintwick, interface org.tintwick.Object:
//   Release(ao paths)                    drops one reference per path listed;
//                                        paths the caller does not hold are
//                                        passed over
// and interface org.tintwick.Host:
//   DirectAddress() -> s                 where the host also serves this
//                                        protocol on a private socket of its
//                                        own: unix:path=... or
//                                        unix:abstract=...; a host without one
//                                        answers UnknownMethod
//
// The direct connection. A client that got an address connects to it and
// makes every call over it instead of the bus: the same messages without
// destination and sender, answered by the process that owns the names. Both
// ends take the other's credentials from the kernel and refuse a peer of
// another user; the client also refuses a socket that is not served by the
// process that owns the class's name. The connection is the client: when it
// closes, everything it held is released.
//
// Objects, at /org/tintwick/Object/<n>. Each path belongs to the client it was
// handed to; a call on it from any other sender is refused.
//   org.tintwick.Object, on every object:
//     QueryInterface(s interfaceId) -> o        the object standing for that
//                                               interface, or an error
//     Invoke(s member, a(bv) arguments) -> (v result, av byReference)
//                                               by-name dispatch; each argument
//                                               is (byReference, value); the
//                                               by-reference ones come back in
//                                               the reply, in their order
//     NewEnum() -> o                            a collection's enumerator
//     Next() -> (b more, v item)                on an enumerator
//     Release() -> ()                           drops one reference
//   org.tintwick.Interface.I<interface>, one per typed interface, one member
//   per operation (no argument and no result unless given):
//     application  StartSwitch(b), CurrentDocument() -> o
//     document     SelectedShapes() -> o, SelectionShape() -> o
//     collection   ShapeCount() -> i
//     shape        ShapeFill() -> o, ShapeOutline() -> o
//     fill         FillKind() -> i, FillColor() -> o
//     outline      OutlineKind() -> i, OutlineColor() -> o
//     colour       ModelCode() -> i, ToRGB(), SetRGB(iii), RedValue() -> i,
//                  GreenValue() -> i, BlueValue() -> i, ToCMYK(), ToCMY(),
//                  ToHSB(), ToHLS(), ToBW(), ToGray(), ToYIQ(), ToLab(),
//                  CopyFrom(o)
//
// A value inside a v is one of b, i, d, s, o; "nothing" is the byte 0 (y).
// Every object path in a reply is one more reference of the caller to that
// object; the caller releases each path it received once per receipt. When a
// client leaves the bus, everything it held is released.
//
// A failure of the drawing application comes back as the error
// org.tintwick.Error.Failed (or org.tintwick.Error.HostGone) whose message is
// the host's reason in plain words. Calls the host cannot accept get the
// standard errors UnknownObject, UnknownMethod, InvalidArgs or AccessDenied.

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
