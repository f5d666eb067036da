#include "com/HostMemberNames.h"

#include <array>
#include <iterator>

namespace tintwick {
namespace {

// The drawing application's own member names for the operations the
// exchange takes, as the operation table gives them. Each role is looked up
// by its interface, since the same name (Type) means different things on
// different interfaces.
constexpr auto kMembers = [] {
    std::array<HostMember, std::size(kHostOperations)> members{};
    for (std::size_t i = 0; i < members.size(); ++i) {
        const HostOperation& operation = kHostOperations[i];
        members[i] = {operation.role, operation.interfaceId, operation.hostMember, operation.kind};
    }
    return members;
}();

}  // namespace

std::optional<HostMember> FindHostMember(const Guid& interfaceId, std::u16string_view role) {
    for (const HostMember& member : kMembers) {
        if (member.interfaceId == interfaceId && member.role == role) {
            return member;
        }
    }
    return std::nullopt;
}

const HostMember* HostMemberTable::begin() const {
    return kMembers.data();
}

const HostMember* HostMemberTable::end() const {
    return kMembers.data() + kMembers.size();
}

HostMemberTable AllHostMembers() {
    return {};
}

}  // namespace tintwick
