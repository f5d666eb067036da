#pragma once

#include "automation/ClassFactory.h"

namespace tintwick {

// Creates the drawing application's objects with CoCreateInstance in its own
// process (a local server), asking for the interface at once. A class that is
// not registered, or a server that cannot be started, counts as a drawing
// application that could not be reached. COM must be initialised on the
// calling thread (ComSession).
class ComClassFactory : public ClassFactory {
  public:
    HostResult<ObjectRef> createInstance(const Guid& classId, const Guid& interfaceId) override;
};

}  // namespace tintwick
