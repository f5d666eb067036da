#pragma once

#include "automation/Guid.h"
#include "automation/HostObject.h"

namespace tintwick {

// Creates objects of the host's classes: an object of classId that answers
// interfaceId, or the reason why there is none.
class ClassFactory {
  public:
    virtual ~ClassFactory() = default;
    virtual HostResult<ObjectRef> createInstance(const Guid& classId, const Guid& interfaceId) = 0;
};

}  // namespace tintwick
