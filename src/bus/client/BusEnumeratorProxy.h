#pragma once

#include <memory>
#include <string>

#include "automation/HostObject.h"
#include "bus/client/BusPeer.h"

namespace tintwick {

// A collection's enumerator on the far side of the bus: each Next is one
// call. Destroying it releases the host's enumerator.
class BusEnumeratorProxy final : public Enumerator {
  public:
    BusEnumeratorProxy(std::shared_ptr<const BusPeer> peer, std::string path);
    ~BusEnumeratorProxy() override;
    BusEnumeratorProxy(const BusEnumeratorProxy&) = delete;
    BusEnumeratorProxy& operator=(const BusEnumeratorProxy&) = delete;

    HostResult<std::optional<Variant>> Next() override;

  private:
    std::shared_ptr<const BusPeer> peer_;
    std::string path_;
};

}  // namespace tintwick
