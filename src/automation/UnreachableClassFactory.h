#pragma once

#include "automation/ClassFactory.h"

namespace tintwick {

// The factory for a platform with no way to the drawing application: every
// creation fails, saying so in plain words.
class UnreachableClassFactory : public ClassFactory {
  public:
    HostResult<ObjectRef> createInstance(const Guid& classId, const Guid& interfaceId) override;
};

inline constexpr std::u16string_view kUnreachableReason =
    u"the drawing application could not be reached.";

}  // namespace tintwick
