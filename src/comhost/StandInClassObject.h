#pragma once

#include <unknwn.h>

namespace tintwick::comhost {

// The class object COM asks for new objects of one of the server's classes.
class StandInClassObject final : public IClassFactory {
  public:
    // Makes a new object of the class, AddRef'd once, or null.
    using Maker = IUnknown* (*)();
    explicit StandInClassObject(Maker make) : make_(make) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

  private:
    Maker make_;
};

}  // namespace tintwick::comhost
