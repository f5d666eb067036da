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
// `object` is asked for interfaceId first (QueryHostInterface). `arguments`
// are in the order of the member's parameters. The value the member gives,
// if any, is returned (VT_EMPTY for none); the caller owns it.
HostResult<VARIANT> CallTypedMember(IUnknown* object, const Guid& interfaceId,
                                    std::u16string_view role, std::span<VARIANT> arguments);

// Asks `object` for one of the host's interfaces: under its own identifier
// first and, where the object does not know that one (E_NOINTERFACE), under
// the identifier the host's type library publishes. `answered` is the
// identifier the object took. The first refusal's code is returned when
// both are refused.
HRESULT QueryHostInterface(IUnknown* object, const Guid& interfaceId,
                           Microsoft::WRL::ComPtr<IUnknown>& out, Guid* answered = nullptr);

// A member of an interface's type information, its base interfaces
// included: the function description of `name` with one of the invocation
// kinds (a mask of INVOKE_FUNC, INVOKE_PROPERTYGET, ...).
struct TypedMember {
    MEMBERID memberId = MEMBERID_NIL;
    INVOKEKIND kind = INVOKE_FUNC;
    // The arguments it takes; the value it gives is not one of them.
    short parameterCount = 0;
};
bool FindTypedMember(ITypeInfo& typeInfo, std::u16string_view name, int kinds, TypedMember& found);

// The interface's own type information from the type library registered for
// it, as the vtable description (the dual interface's TKIND_INTERFACE half).
Microsoft::WRL::ComPtr<ITypeInfo> InterfaceTypeInfo(const Guid& interfaceId);

// Conversions between the core's identifiers and COM's.
GUID ToComGuid(const Guid& guid);
Guid FromComGuid(const GUID& guid);

}  // namespace tintwick
