#include "com/ComClassFactory.h"

#include <objbase.h>
#include <wrl/client.h>

#include "automation/HostReasons.h"
#include "com/ComObjectProxy.h"
#include "com/ComResult.h"
#include "com/ComTypedCall.h"

namespace tintwick {
namespace {

bool IsUnreachable(HRESULT hr) {
    return hr == REGDB_E_CLASSNOTREG || hr == CO_E_SERVER_EXEC_FAILURE || hr == CO_E_APPNOTFOUND ||
           hr == CO_E_SERVER_STOPPING || hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
           hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) || IsHostGone(hr);
}

}  // namespace

HostResult<ObjectRef> ComClassFactory::createInstance(const Guid& classId,
                                                      const Guid& interfaceId) {
    Microsoft::WRL::ComPtr<IUnknown> object;
    HRESULT hr = S_OK;
    // A server that is shutting down as the request arrives answers it with
    // a broken call; the next request starts a new server.
    for (int attempt = 0; attempt < 3; ++attempt) {
        hr = CoCreateInstance(ToComGuid(classId), nullptr, CLSCTX_LOCAL_SERVER,
                              ToComGuid(interfaceId),
                              reinterpret_cast<void**>(object.ReleaseAndGetAddressOf()));
        if (!IsHostGone(hr) && hr != CO_E_SERVER_STOPPING) {
            break;
        }
        Sleep(100);
    }
    if (FAILED(hr) || !object) {
        HostFailure failure = ComFailure(u"CreateObject", Route::Creation, hr);
        failure.step.object = u"class factory";
        if (IsUnreachable(hr)) {
            failure.reason = std::u16string(kUnreachableReason);
            failure.hostGone = true;
        }
        return failure;
    }
    return ObjectRef(std::make_shared<ComObjectProxy>(std::move(object)));
}

}  // namespace tintwick
