/*
 * Answers calls made on an automation object by interface or by member name, and builds the
 * failures they end in. queryInterface and invoke ask reachable() first, so a lost host is
 * reported before the identifier or member is looked at; invoke then hands over to the derived
 * class's invokeMember.
 */
#include "automation/RoleObject.h"

#include "automation/HostReasons.h"

namespace tintwick {

HostResult<ObjectRef> RoleObject::queryInterface(const Guid& interfaceId) {
    if (!reachable()) {
        return gone(u"QueryInterface", Route::Query);
    }
    if (interfaceId == interfaceId_) {
        // Shares this same object, which must already be owned by a shared_ptr: shared_from_this
        // throws otherwise.
        return ObjectRef(shared_from_this());
    }
    return fail(u"QueryInterface", Route::Query, NoInterfaceReason(interfaceId, role_));
}

HostResult<Variant> RoleObject::invoke(std::u16string_view member, std::span<Argument> arguments) {
    if (!reachable()) {
        return gone(member, Route::ByName);
    }
    return invokeMember(member, arguments);
}

HostResult<std::shared_ptr<Enumerator>> RoleObject::newEnum() {
    return fail(u"NewEnum", Route::Enumeration,
                u"the " + std::u16string(role_) + u" is not a collection.");
}

HostFailure RoleObject::unknownMember(std::u16string_view member) const {
    return fail(member, Route::ByName,
                u"the drawing application does not know the member \"" + std::u16string(member) +
                    u"\" of the " + std::u16string(role_) + u".");
}

HostFailure RoleObject::noArgument(std::u16string_view member) const {
    return fail(member, Route::ByName, u"\"" + std::u16string(member) + u"\" takes no argument.");
}

HostFailure RoleObject::fail(std::u16string_view operation, Route route,
                             std::u16string reason) const {
    return HostFailure{
        {std::u16string(role_), std::u16string(operation), route}, std::move(reason), false};
}

// Unlike fail, sets the last field to true, which marks the host as lost rather than the call as
// refused.
HostFailure RoleObject::gone(std::u16string_view operation, Route route) const {
    return HostFailure{{std::u16string(role_), std::u16string(operation), route},
                       std::u16string(goneReason()),
                       true};
}

}  // namespace tintwick
