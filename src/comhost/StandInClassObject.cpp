/*
 * Makes new COM objects by calling the maker function it was given, and passes server locks on to
 * the one StandInServer. AddRef and Release answer fixed numbers, so QueryInterface hands out this
 * object without counting.
 */
#include "comhost/StandInClassObject.h"

#include "comhost/StandInServer.h"

namespace tintwick::comhost {

HRESULT StandInClassObject::QueryInterface(REFIID iid, void** out) {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *out = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT StandInClassObject::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    *out = nullptr;
    if (outer != nullptr) {
        return CLASS_E_NOAGGREGATION;
    }
    IUnknown* object = make_();
    if (object == nullptr) {
        return E_NOINTERFACE;
    }
    const HRESULT hr = object->QueryInterface(iid, out);
    // Gives up the maker's reference: after a successful query the caller holds its own.
    object->Release();
    return hr;
}

HRESULT StandInClassObject::LockServer(BOOL lock) {
    StandInServer::instance().lockServer(lock != FALSE);
    return S_OK;
}

}  // namespace tintwick::comhost
