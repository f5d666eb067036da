#pragma once

#include <oaidl.h>
#include <wrl/client.h>

#include <span>
#include <string_view>

#include "automation/Guid.h"
#include "automation/HostResult.h"

namespace tintwick {

// A typed operation of one of the host's interfaces, called through the
// host's own type information: the interface's ITypeInfo (from the type
// library the host registered for it) gives the function description of the
// member that carries the role, and ITypeInfo::Invoke calls it on the
// interface pointer. No header of the drawing application is needed.
//
// `object` is asked for interfaceId first. `arguments` are in the order of
// the member's parameters. The value the member gives, if any, is returned
// (VT_EMPTY for none); the caller owns it.
HostResult<VARIANT> CallTypedMember(IUnknown* object, const Guid& interfaceId,
                                    std::u16string_view role, std::span<VARIANT> arguments);

// The interface's own type information from the type library registered for
// it, as the vtable description (the dual interface's TKIND_INTERFACE half).
Microsoft::WRL::ComPtr<ITypeInfo> InterfaceTypeInfo(const Guid& interfaceId);

// Conversions between the core's identifiers and COM's.
GUID ToComGuid(const Guid& guid);
Guid FromComGuid(const GUID& guid);

}  // namespace tintwick
