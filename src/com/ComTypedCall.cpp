#include "com/ComTypedCall.h"

#include <oleauto.h>

#include <map>
#include <string>
#include <vector>

#include "com/ComResult.h"
#include "com/HostMemberNames.h"
#include "text/WideText.h"

#include "automation/HostReasons.h"

using Microsoft::WRL::ComPtr;

namespace tintwick {
namespace {

bool SameName(std::u16string_view a, const wchar_t* b) {
    // COM member names are matched without regard to case.
    const std::wstring wide = ToWide(a);
    return b != nullptr && CompareStringOrdinal(wide.c_str(), static_cast<int>(wide.size()), b, -1,
                                                TRUE) == CSTR_EQUAL;
}

INVOKEKIND InvokeKindOf(MemberKind kind) {
    switch (kind) {
        case MemberKind::PropertyGet:
            return INVOKE_PROPERTYGET;
        case MemberKind::PropertyPut:
            return INVOKE_PROPERTYPUT;
        case MemberKind::Method:
            break;
    }
    return INVOKE_FUNC;
}

WORD DispatchFlagsOf(MemberKind kind) {
    switch (kind) {
        case MemberKind::PropertyGet:
            return DISPATCH_PROPERTYGET;
        case MemberKind::PropertyPut:
            return DISPATCH_PROPERTYPUT;
        case MemberKind::Method:
            break;
    }
    return DISPATCH_METHOD;
}

// The registry names the type library that describes an interface:
// Interface\{iid}\TypeLib holds its identifier and the version to load.
ComPtr<ITypeLib> RegisteredTypeLib(const GUID& iid) {
    LPOLESTR text = nullptr;
    if (FAILED(StringFromIID(iid, &text))) {
        return nullptr;
    }
    const std::wstring key = L"Interface\\" + std::wstring(text) + L"\\TypeLib";
    CoTaskMemFree(text);
    wchar_t library[64] = {};
    LONG size = sizeof(library);
    if (RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), library, &size) != ERROR_SUCCESS) {
        return nullptr;
    }
    wchar_t version[32] = {};
    DWORD versionSize = sizeof(version);
    unsigned major = 1;
    unsigned minor = 0;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), L"Version", RRF_RT_REG_SZ, nullptr, version,
                     &versionSize) == ERROR_SUCCESS) {
        wchar_t* end = nullptr;
        major = static_cast<unsigned>(std::wcstoul(version, &end, 16));
        if (end != nullptr && *end == L'.') {
            minor = static_cast<unsigned>(std::wcstoul(end + 1, nullptr, 16));
        }
    }
    GUID libraryId{};
    if (FAILED(CLSIDFromString(library, &libraryId))) {
        return nullptr;
    }
    ComPtr<ITypeLib> typeLib;
    if (FAILED(LoadRegTypeLib(libraryId, static_cast<WORD>(major), static_cast<WORD>(minor), 0,
                              &typeLib))) {
        return nullptr;
    }
    return typeLib;
}

struct FoundFunction {
    MEMBERID memberId = MEMBERID_NIL;
    short parameterCount = 0;
};

// The function description of `name` with the wanted invocation kind.
bool FindFunction(ITypeInfo& typeInfo, std::u16string_view name, INVOKEKIND kind,
                  FoundFunction& found) {
    TYPEATTR* attributes = nullptr;
    if (FAILED(typeInfo.GetTypeAttr(&attributes))) {
        return false;
    }
    const WORD count = attributes->cFuncs;
    typeInfo.ReleaseTypeAttr(attributes);
    for (UINT i = 0; i < count; ++i) {
        FUNCDESC* function = nullptr;
        if (FAILED(typeInfo.GetFuncDesc(i, &function))) {
            continue;
        }
        BSTR functionName = nullptr;
        const bool named = SUCCEEDED(typeInfo.GetDocumentation(function->memid, &functionName,
                                                               nullptr, nullptr, nullptr)) &&
                           SameName(name, functionName);
        SysFreeString(functionName);
        const bool match = named && function->invkind == kind;
        if (match) {
            found.memberId = function->memid;
            // The value a member gives comes back as Invoke's result, not
            // as an argument.
            found.parameterCount = 0;
            for (SHORT p = 0; p < function->cParams; ++p) {
                if ((function->lprgelemdescParam[p].paramdesc.wParamFlags & PARAMFLAG_FRETVAL) ==
                    0) {
                    ++found.parameterCount;
                }
            }
        }
        typeInfo.ReleaseFuncDesc(function);
        if (match) {
            return true;
        }
    }
    return false;
}

}  // namespace

GUID ToComGuid(const Guid& guid) {
    GUID out{};
    out.Data1 = guid.data1;
    out.Data2 = guid.data2;
    out.Data3 = guid.data3;
    for (int i = 0; i < 8; ++i) {
        out.Data4[i] = guid.data4[static_cast<std::size_t>(i)];
    }
    return out;
}

Guid FromComGuid(const GUID& guid) {
    Guid out;
    out.data1 = guid.Data1;
    out.data2 = guid.Data2;
    out.data3 = guid.Data3;
    for (int i = 0; i < 8; ++i) {
        out.data4[static_cast<std::size_t>(i)] = guid.Data4[i];
    }
    return out;
}

ComPtr<ITypeInfo> InterfaceTypeInfo(const Guid& interfaceId) {
    // Loaded once per interface for the program's life, like the host's
    // application object.
    static std::map<Guid, ComPtr<ITypeInfo>> cache;
    if (auto it = cache.find(interfaceId); it != cache.end()) {
        return it->second;
    }
    const GUID iid = ToComGuid(interfaceId);
    ComPtr<ITypeLib> typeLib = RegisteredTypeLib(iid);
    if (!typeLib) {
        return nullptr;
    }
    ComPtr<ITypeInfo> typeInfo;
    if (FAILED(typeLib->GetTypeInfoOfGuid(iid, &typeInfo))) {
        return nullptr;
    }
    TYPEATTR* attributes = nullptr;
    if (FAILED(typeInfo->GetTypeAttr(&attributes))) {
        return nullptr;
    }
    const TYPEKIND kind = attributes->typekind;
    typeInfo->ReleaseTypeAttr(attributes);
    if (kind == TKIND_DISPATCH) {
        // A dual interface: its vtable half is the one to call through.
        HREFTYPE vtable = 0;
        ComPtr<ITypeInfo> interfaceInfo;
        if (FAILED(typeInfo->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtable)) ||
            FAILED(typeInfo->GetRefTypeInfo(vtable, &interfaceInfo))) {
            return nullptr;
        }
        typeInfo = interfaceInfo;
    } else if (kind != TKIND_INTERFACE) {
        return nullptr;
    }
    cache.emplace(interfaceId, typeInfo);
    return typeInfo;
}

HostResult<VARIANT> CallTypedMember(IUnknown* object, const Guid& interfaceId,
                                    std::u16string_view role, std::span<VARIANT> arguments) {
    const std::optional<HostMember> member = FindHostMember(interfaceId, role);
    if (!member) {
        return HostFailure{
            {u"", std::u16string(role), Route::Typed},
            u"no member of the drawing application carries \"" + std::u16string(role) + u"\".",
            false};
    }
    ComPtr<IUnknown> typed;
    const GUID iid = ToComGuid(interfaceId);
    if (HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(typed.GetAddressOf()));
        FAILED(hr)) {
        if (IsHostGone(hr)) {
            return ComFailure(role, Route::Typed, hr);
        }
        return HostFailure{{u"", std::u16string(role), Route::Typed},
                           NoInterfaceReason(interfaceId, u"object", HresultText(hr)),
                           false};
    }
    ComPtr<ITypeInfo> typeInfo = InterfaceTypeInfo(interfaceId);
    if (!typeInfo) {
        return HostFailure{{u"", std::u16string(role), Route::Typed},
                           u"the drawing application has registered no type information for " +
                               GuidText(interfaceId) + u".",
                           false};
    }
    FoundFunction function;
    if (!FindFunction(*typeInfo.Get(), member->name, InvokeKindOf(member->kind), function) ||
        function.parameterCount != static_cast<short>(arguments.size())) {
        return HostFailure{{u"", std::u16string(role), Route::Typed},
                           u"the drawing application's type information has no member \"" +
                               std::u16string(member->name) + u"\" of that kind.",
                           false};
    }
    // Dispatch arguments go last to first.
    std::vector<VARIANTARG> reversed(arguments.rbegin(), arguments.rend());
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    if (member->kind == MemberKind::PropertyPut) {
        parameters.rgdispidNamedArgs = &putId;
        parameters.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT badArgument = 0;
    const HRESULT hr =
        typeInfo->Invoke(typed.Get(), function.memberId, DispatchFlagsOf(member->kind), &parameters,
                         &result, &exception, &badArgument);
    if (SUCCEEDED(hr)) {
        return result;
    }
    VariantClear(&result);
    return InvokeFailure(member->name, Route::Typed, hr, exception);
}

}  // namespace tintwick
