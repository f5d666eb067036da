#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "automation/HostObject.h"

namespace tintwick {

// What the automation objects of a host have in common: each answers one
// interface, is known in failures by its role ("fill", "document"), refuses
// by-name members it does not have and fails as "gone away" once its host is.
class RoleObject : public virtual HostObject, public std::enable_shared_from_this<RoleObject> {
  public:
    HostResult<ObjectRef> queryInterface(const Guid& interfaceId) override;
    HostResult<Variant> invoke(std::u16string_view member, std::span<Argument> arguments) override;
    HostResult<std::shared_ptr<Enumerator>> newEnum() override;

  protected:
    RoleObject(const Guid& interfaceId, std::u16string_view role)
        : interfaceId_(interfaceId), role_(role) {}

    // Whether the host is still there, and the words for when it is not.
    virtual bool reachable() const = 0;
    virtual std::u16string_view goneReason() const = 0;

    // The by-name members of this object; the base knows none.
    virtual HostResult<Variant> invokeMember(std::u16string_view member, std::span<Argument>) {
        return unknownMember(member);
    }

    HostFailure unknownMember(std::u16string_view member) const;
    HostFailure noArgument(std::u16string_view member) const;
    HostFailure fail(std::u16string_view operation, Route route, std::u16string reason) const;
    HostFailure gone(std::u16string_view operation, Route route) const;

  private:
    Guid interfaceId_;
    std::u16string_view role_;
};

}  // namespace tintwick
