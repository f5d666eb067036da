/*
 * Turns a class and an interface identifier into a live COM object wrapped in a ComObjectProxy. A
 * request goes through CreateAnswering, which tries up to two interface identifiers, each by way
 * of the retrying Create. An unregistered class leads to a detour for two classes: a colour is
 * then made by an application object, and the application by the class its ProgID names. Both
 * public and private paths share application_, a weak reference that createInstance sets and
 * colorFromApplication reads, so a colour comes from the last application created while somebody
 * still holds it.
 */
#include "com/ComClassFactory.h"

#include <objbase.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <optional>
#include <string>

#include "automation/HostIdentifiers.h"
#include "automation/HostReasons.h"
#include "com/ComObjectProxy.h"
#include "com/ComResult.h"
#include "com/ComTypedCall.h"
#include "com/HostMemberNames.h"
#include "text/WideText.h"

using Microsoft::WRL::ComPtr;

namespace tintwick {
namespace {

// Separates failures to find, start or keep a server from refusals by a running one, such as
// E_NOINTERFACE.
bool IsUnreachable(HRESULT hr) {
    return hr == REGDB_E_CLASSNOTREG || hr == CO_E_SERVER_EXEC_FAILURE || hr == CO_E_APPNOTFOUND ||
           hr == CO_E_SERVER_STOPPING || hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
           hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) || IsHostGone(hr);
}

HostFailure CreationFailure(HRESULT hr) {
    HostFailure failure = ComFailure(u"CreateObject", hr);
    // hostGone is set for a server that never started as well as for one that broke off; other
    // codes keep the reason ComFailure gave.
    if (IsUnreachable(hr)) {
        failure.reason = std::u16string(kUnreachableReason);
        failure.hostGone = true;
    }
    return failure;
}

HRESULT Create(const CLSID& classId, const Guid& interfaceId, ComPtr<IUnknown>& object) {
    HRESULT hr = S_OK;
    // A server that is shutting down as the request arrives answers it with
    // a broken call; the next request starts a new server.
    for (int attempt = 0; attempt < 3; ++attempt) {
        hr = CoCreateInstance(classId, nullptr, CLSCTX_LOCAL_SERVER, ToComGuid(interfaceId),
                              reinterpret_cast<void**>(object.ReleaseAndGetAddressOf()));
        // Any other result, success included, ends the loop at once. Three broken answers in a row
        // block the calling thread for three pauses of 100 ms, and the last code is returned.
        if (!IsHostGone(hr) && hr != CO_E_SERVER_STOPPING) {
            break;
        }
        Sleep(100);
    }
    // Success with a null pointer becomes E_NOINTERFACE, which also sends CreateAnswering on to
    // the published identifier.
    return SUCCEEDED(hr) && !object ? E_NOINTERFACE : hr;
}

// An object of `classId` answering the interface under its own identifier
// or, where the object does not know that one, under the published one.
HRESULT CreateAnswering(const CLSID& classId, const Guid& interfaceId, ComPtr<IUnknown>& object) {
    const HRESULT hr = Create(classId, interfaceId, object);
    const std::optional<Guid> published = PublishedInterfaceOf(interfaceId);
    if (hr != E_NOINTERFACE || !published) {
        return hr;
    }
    const HRESULT second = Create(classId, *published, object);
    // When both identifiers are refused, the first refusal is reported. If the server became
    // unreachable in between, the second code is returned instead, so that CreationFailure can
    // recognise it.
    return FAILED(second) && !IsUnreachable(second) ? hr : second;
}

}  // namespace

HostResult<ObjectRef> ComClassFactory::createInstance(const Guid& classId,
                                                      const Guid& interfaceId) {
    ComPtr<IUnknown> object;
    HRESULT hr = CreateAnswering(ToComGuid(classId), interfaceId, object);
    if (hr == REGDB_E_CLASSNOTREG && classId == kColorClass) {
        return colorFromApplication(interfaceId);
    }
    if (hr == REGDB_E_CLASSNOTREG && classId == kApplicationClass) {
        CLSID named{};
        const std::wstring progId = ToWide(kApplicationProgId);
        // If the ProgID is unknown too, hr keeps REGDB_E_CLASSNOTREG and the failure below counts
        // as unreachable.
        if (SUCCEEDED(CLSIDFromProgID(progId.c_str(), &named))) {
            hr = CreateAnswering(named, interfaceId, object);
        }
    }
    if (FAILED(hr) || !object) {
        return CreationFailure(FAILED(hr) ? hr : E_NOINTERFACE);
    }
    auto proxy = std::make_shared<ComObjectProxy>(std::move(object));
    if (classId == kApplicationClass) {
        application_ = proxy;
    }
    return ObjectRef(std::move(proxy));
}

HostResult<ObjectRef> ComClassFactory::colorFromApplication(const Guid& interfaceId) {
    std::shared_ptr<ComObjectProxy> application = application_.lock();
    if (!application) {
        HostResult<ObjectRef> created = createInstance(kApplicationClass, kApplicationInterface);
        TINTWICK_RETURN_IF_FAILED(created);
        // This must run while `created` is in scope: it holds the only sure reference to the new
        // proxy, and application_ alone would let it expire.
        application = application_.lock();
    }
    const HostMember member = CreateColorMember();
    ComPtr<IDispatch> dispatch;
    if (HRESULT hr = application->object()->QueryInterface(
            IID_IDispatch, reinterpret_cast<void**>(dispatch.GetAddressOf()));
        FAILED(hr)) {
        return ComFailure(member.name, hr);
    }
    // Found by name: other versions of the host may number it otherwise.
    std::wstring name = ToWide(member.name);
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    if (HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        FAILED(hr)) {
        return ComFailure(member.name, hr);
    }
    // CreateColor(ColorString): an empty text asks for the host's default
    // colour, as leaving the argument out does.
    VARIANT text;
    VariantInit(&text);
    V_VT(&text) = VT_BSTR;
    V_BSTR(&text) = SysAllocString(L"");
    DISPPARAMS parameters{&text, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT badArgument = 0;
    const HRESULT hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                        &parameters, &result, &exception, &badArgument);
    VariantClear(&text);
    if (FAILED(hr)) {
        VariantClear(&result);
        return InvokeFailure(member.name, hr, exception);
    }
    IUnknown* made = V_VT(&result) == VT_DISPATCH  ? V_DISPATCH(&result)
                     : V_VT(&result) == VT_UNKNOWN ? V_UNKNOWN(&result)
                                                   : nullptr;
    ComPtr<IUnknown> color;
    // `made` is borrowed from `result`, so the colour has to be queried, and thereby get its own
    // reference, before `result` is cleared.
    const HRESULT answered =
        made != nullptr ? QueryHostInterface(made, interfaceId, color) : E_POINTER;
    VariantClear(&result);
    // From here on `made` is only compared with null, as clearing `result` may have released the
    // object it pointed to.
    if (FAILED(answered)) {
        return made == nullptr
                   ? HostFailure{NoObjectForReason(member.name)}
                   : HostFailure{NoInterfaceReason(interfaceId, u"color", HresultText(answered)),
                                 IsHostGone(answered)};
    }
    return ObjectRef(std::make_shared<ComObjectProxy>(std::move(color)));
}

}  // namespace tintwick
