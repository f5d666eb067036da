#pragma once

#include <memory>

#include "automation/ClassFactory.h"
#include "standin/DrawingHost.h"

namespace tintwick {

// Creates the stand-in host's application and colour objects. It holds the
// host weakly: once the host is gone, creation fails as "could not be
// reached", and objects made before fail as "gone away".
class StandInClassFactory : public ClassFactory {
  public:
    StandInClassFactory() = default;
    explicit StandInClassFactory(std::weak_ptr<DrawingHost> host) : host_(std::move(host)) {}

    // Points the factory at another host, as when the application is started anew.
    void attach(std::weak_ptr<DrawingHost> host) { host_ = std::move(host); }

    HostResult<ObjectRef> createInstance(const Guid& classId, const Guid& interfaceId) override;

  private:
    std::weak_ptr<DrawingHost> host_;
};

}  // namespace tintwick
