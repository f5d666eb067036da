#pragma once

#include <memory>

#include "automation/ClassFactory.h"

namespace tintwick {

class ComObjectProxy;

// Creates the drawing application's objects with CoCreateInstance in its own
// process (a local server), asking for the interface at once: under its own
// identifier and, where the object does not know that one, under the one the
// host's type library publishes. Where the application class is not registered, the class the
// host's ProgID names is created instead; where the colour class is not
// registered, the application makes the colour (its CreateColor method),
// since the host publishes no colour class. A class that cannot be created
// either way, or a server that cannot be started, counts as a drawing
// application that could not be reached. COM must be initialised on the
// calling thread (ComSession).
class ComClassFactory : public ClassFactory {
  public:
    HostResult<ObjectRef> createInstance(const Guid& classId, const Guid& interfaceId) override;

  private:
    HostResult<ObjectRef> colorFromApplication(const Guid& interfaceId);

    // The application last created, while its caller holds it: the factory
    // never keeps the host's objects alive itself.
    std::weak_ptr<ComObjectProxy> application_;
};

}  // namespace tintwick
