#pragma once

#include <oaidl.h>
#include <wrl/client.h>

#include "automation/HostObject.h"

namespace tintwick {

// The selection's standard enumerator over COM: one item per Next.
class ComEnumerator final : public Enumerator {
  public:
    explicit ComEnumerator(Microsoft::WRL::ComPtr<IEnumVARIANT> enumerator)
        : enumerator_(std::move(enumerator)) {}

    HostResult<std::optional<Variant>> Next() override;

  private:
    Microsoft::WRL::ComPtr<IEnumVARIANT> enumerator_;
};

}  // namespace tintwick
