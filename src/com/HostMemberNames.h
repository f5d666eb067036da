#pragma once

#include <optional>
#include <string_view>

#include "automation/Guid.h"
#include "automation/HostOperations.h"

namespace tintwick {

// One operation of the host's typed interfaces: the role the exchange knows it
// by, the interface it belongs to and the name the drawing application gives
// the member in its type information.
struct HostMember {
    std::u16string_view role;
    Guid interfaceId;
    std::u16string_view name;
    MemberKind kind;
};

// The member that carries a role on an interface, or nullopt for a role the
// table does not know.
std::optional<HostMember> FindHostMember(const Guid& interfaceId, std::u16string_view role);

// Every row, for the stand-in host's type library and the tests.
struct HostMemberTable {
    const HostMember* begin() const;
    const HostMember* end() const;
};
HostMemberTable AllHostMembers();

// The collection's standard enumerator, reached by its dispatch identifier.
inline constexpr long kNewEnumDispatchId = -4;

}  // namespace tintwick
