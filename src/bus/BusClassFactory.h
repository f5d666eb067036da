#pragma once

#include <QDBusConnection>

#include "bus/BusPeer.h"
#include "host/ClassFactory.h"

namespace tintwick {

// Creates the drawing application's objects over the session bus: the class
// identifier's well-known name is resolved to its current owner, which is
// asked for a new object. When nobody owns the name, or there is no bus,
// creation fails as "could not be reached". The factory and the objects it
// makes are used on the thread of the application object, whose event loop
// sends the batched releases.
class BusClassFactory : public ClassFactory {
  public:
    explicit BusClassFactory(QDBusConnection connection = QDBusConnection::sessionBus(),
                             int timeoutMs = kBusCallTimeoutMs);

    HostResult<ObjectRef> createInstance(const Guid& classId, const Guid& interfaceId) override;

  private:
    QDBusConnection connection_;
    int timeoutMs_;
};

}  // namespace tintwick
