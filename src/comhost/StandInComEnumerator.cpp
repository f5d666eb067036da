/*
 * Feeds a core enumerator's items to COM callers as wrapped shapes. Next and Skip both pull from
 * the same items_, so each moves the position the other continues from, and nothing moves it back.
 * The object counts itself in StandInServer from construction to destruction.
 */
#include "comhost/StandInComEnumerator.h"

#include <oleauto.h>

#include "comhost/StandInComObject.h"
#include "comhost/StandInServer.h"

namespace tintwick::comhost {

StandInComEnumerator::StandInComEnumerator(std::shared_ptr<Enumerator> items)
    : items_(std::move(items)) {
    StandInServer::instance().objectCreated();
}

StandInComEnumerator::~StandInComEnumerator() {
    // Lets go of the core enumerator before the server is told that this object is gone.
    items_.reset();
    StandInServer::instance().objectDestroyed();
}

HRESULT StandInComEnumerator::QueryInterface(REFIID iid, void** out) {
    if (iid == IID_IUnknown || iid == IID_IEnumVARIANT) {
        AddRef();
        *out = static_cast<IEnumVARIANT*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG StandInComEnumerator::AddRef() {
    return references_.add();
}

ULONG StandInComEnumerator::Release() {
    return references_.release([this] { delete this; });
}

HRESULT StandInComEnumerator::Next(ULONG count, VARIANT* items, ULONG* fetched) {
    ULONG done = 0;
    while (done < count) {
        HostResult<std::optional<Variant>> next = items_->Next();
        if (!next) {
            // A failure part way hands over nothing: with 2 of 5 slots filled, both are cleared
            // and fetched becomes 0.
            for (ULONG i = 0; i < done; ++i) {
                VariantClear(&items[i]);
            }
            if (fetched != nullptr) {
                *fetched = 0;
            }
            return ReportFailure(next.failure().reason, IID_IEnumVARIANT);
        }
        if (!next.value()) {
            break;
        }
        VariantInit(&items[done]);
        IDispatch* shape = nullptr;
        if (SUCCEEDED(StandInComObject::Wrap(ObjectIn(*next.value()), IID_IDispatch,
                                             reinterpret_cast<void**>(&shape)))) {
            V_VT(&items[done]) = VT_DISPATCH;
            V_DISPATCH(&items[done]) = shape;
        }
        ++done;
    }
    if (fetched != nullptr) {
        *fetched = done;
    }
    // With 3 items left, a request for 5 fills 3 and answers S_FALSE.
    return done == count ? S_OK : S_FALSE;
}

HRESULT StandInComEnumerator::Skip(ULONG count) {
    // Items are pulled and dropped; a failure ends the skip just as the end does.
    for (ULONG i = 0; i < count; ++i) {
        HostResult<std::optional<Variant>> next = items_->Next();
        if (!next || !next.value()) {
            return S_FALSE;
        }
    }
    return S_OK;
}

HRESULT StandInComEnumerator::Reset() {
    return E_NOTIMPL;
}

HRESULT StandInComEnumerator::Clone(IEnumVARIANT** copy) {
    *copy = nullptr;
    return E_NOTIMPL;
}

}  // namespace tintwick::comhost
