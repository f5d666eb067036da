#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "automation/ClassFactory.h"

namespace tintwick {

// A class factory made only when the first object is asked of it, so that a
// program that never talks to the drawing application never pays for
// reaching it (a bus connection at start-up, say).
class DeferredClassFactory : public ClassFactory {
  public:
    using Maker = std::function<std::unique_ptr<ClassFactory>()>;
    explicit DeferredClassFactory(Maker make) : make_(std::move(make)) {}

    HostResult<ObjectRef> createInstance(const Guid& classId, const Guid& interfaceId) override {
        if (!factory_) {
            factory_ = make_();
        }
        return factory_->createInstance(classId, interfaceId);
    }

  private:
    Maker make_;
    std::unique_ptr<ClassFactory> factory_;
};

}  // namespace tintwick
