#pragma once

#include <optional>
#include <string_view>

#include "automation/Guid.h"
#include "automation/HostOperations.h"

namespace tintwick {

// One operation of the host's typed interfaces: the role the exchange knows it
// by, the interface it belongs to and the member that carries it in the
// drawing application's type information, as declared there.
struct HostMember {
    std::u16string_view role;
    Guid interfaceId;
    std::u16string_view name;
    // How the type library declares the member. A read (no argument, a value
    // back) is found whether it is declared as a property get or a method.
    MemberKind kind;
    bool read;
    long dispatchId;
    // The public copy of the type library the row was checked against.
    std::u16string_view checkedAgainst;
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

// Members of the type library that carry no role of the exchange: the
// collection's enumerator and its default Item, and the application's
// CreateColor, which makes a colour where no colour class is registered.
// The role is the member's own name.
HostMember CollectionEnumeratorMember();
HostMember CollectionItemMember();
HostMember CreateColorMember();

// The collection's standard enumerator, reached by its dispatch identifier.
inline constexpr long kNewEnumDispatchId = -4;

}  // namespace tintwick
