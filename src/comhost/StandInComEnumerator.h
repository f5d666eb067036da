#pragma once

#include <oaidl.h>

#include <memory>

#include "automation/HostObject.h"
#include "comhost/ComReferences.h"

namespace tintwick::comhost {

// The stand-in selection's enumerator as IEnumVARIANT: each shape once, as
// an IDispatch. It cannot be reset or cloned, like the core's.
class StandInComEnumerator final : public IEnumVARIANT {
  public:
    explicit StandInComEnumerator(std::shared_ptr<Enumerator> items);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override;

  private:
    ~StandInComEnumerator();

    ComReferences references_;
    std::shared_ptr<Enumerator> items_;
};

}  // namespace tintwick::comhost
