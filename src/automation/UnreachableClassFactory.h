#pragma once

#include "automation/ClassFactory.h"
#include "automation/HostReasons.h"

namespace tintwick {

// The factory for a platform with no way to the drawing application: every
// creation fails, saying so in plain words.
class UnreachableClassFactory : public ClassFactory {
  public:
    HostResult<ObjectRef> createInstance(const Guid& classId, const Guid& interfaceId) override;
};

}  // namespace tintwick
