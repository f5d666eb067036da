#pragma once

#include <unknwn.h>
#include <wrl/client.h>

#include "automation/HostOperations.h"

namespace tintwick {

// A host object in the drawing application's process, reached over COM. It
// implements every typed interface: each typed operation asks the object for
// its interface and calls the member through the host's type information,
// so the object refuses what it does not answer. By-name calls go through
// its IDispatch, the enumeration through _NewEnum and IEnumVARIANT.
// Destroying the proxy releases the host's object.
class ComObjectProxy final : public EveryHostInterface {
  public:
    explicit ComObjectProxy(Microsoft::WRL::ComPtr<IUnknown> object);

    IUnknown* object() const { return object_.Get(); }

    // HostObject
    HostResult<ObjectRef> queryInterface(const Guid& interfaceId) override;
    HostResult<Variant> invoke(std::u16string_view member, std::span<Argument> arguments) override;
    HostResult<std::shared_ptr<Enumerator>> newEnum() override;

    // Every typed operation of HostOperations.h, each through the host's
    // type information.
    TINTWICK_HOST_OPERATIONS(TINTWICK_DECLARE_HOST_OPERATION)

  private:
    template <auto Method, class... Arguments>
    OperationResult<Method> perform(Arguments&... arguments);

    Microsoft::WRL::ComPtr<IUnknown> object_;
};

}  // namespace tintwick
