/*
 * Calls a host member by its role, using the type information the host registered. CallTypedMember
 * maps interface and role to a member name and kind, asks the object for the interface, and loads
 * the description of whichever identifier the object accepted. Searching that description by name
 * and kind yields the member id, declared kind and parameter count that the call needs. A step
 * that fails ends the call with a HostFailure, which keeps a lost connection apart from a plain
 * refusal.
 */
#include "com/ComTypedCall.h"

#include <oleauto.h>

#include <map>
#include <optional>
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
    // The null test matters because GetDocumentation can succeed without giving a name; -1 has b
    // measured up to its terminator.
    return b != nullptr && CompareStringOrdinal(wide.c_str(), static_cast<int>(wide.size()), b, -1,
                                                TRUE) == CSTR_EQUAL;
}

// The invocation kinds a member of the table may be declared with: a read
// is a property get or a method without arguments, as the host declares it.
int InvokeKindsOf(const HostMember& member) {
    // The read flag is tested before the kind, so a row listed as PropertyGet also matches a host
    // function declared as a plain method.
    if (member.read) {
        return INVOKE_PROPERTYGET | INVOKE_FUNC;
    }
    switch (member.kind) {
        case MemberKind::PropertyGet:
            return INVOKE_PROPERTYGET;
        case MemberKind::PropertyPut:
            return INVOKE_PROPERTYPUT;
        case MemberKind::Method:
            break;
    }
    return INVOKE_FUNC;
}

// The registry names the type library that describes an interface:
// Interface\{iid}\TypeLib holds its identifier and the version to load.
ComPtr<ITypeLib> RegisteredTypeLib(const GUID& iid) {
    LPOLESTR text = nullptr;
    if (FAILED(StringFromIID(iid, &text))) {
        return nullptr;
    }
    // StringFromIID writes the braces itself, and its buffer is copied into the key before it is
    // freed.
    const std::wstring key = L"Interface\\" + std::wstring(text) + L"\\TypeLib";
    CoTaskMemFree(text);
    wchar_t library[64] = {};
    LONG size = sizeof(library);
    if (RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), library, &size) != ERROR_SUCCESS) {
        return nullptr;
    }
    wchar_t version[32] = {};
    DWORD versionSize = sizeof(version);
    // Version 1.0 is assumed when the key has no Version value.
    unsigned major = 1;
    unsigned minor = 0;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), L"Version", RRF_RT_REG_SZ, nullptr, version,
                     &versionSize) == ERROR_SUCCESS) {
        wchar_t* end = nullptr;
        // Both halves are hexadecimal: "e.0" gives major 14 and minor 0. Without a point the minor
        // number stays 0.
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

// Base interfaces are followed this deep at most: a type library whose
// interfaces inherit in a circle cannot hang the lookup.
constexpr int kMaxInterfaceDepth = 16;

// Looks through the interface's own functions first, then through its bases depth first, and stops
// at the first match, so a member declared again hides the inherited one. The result is written
// only on a match.
bool FindInInterface(ITypeInfo& typeInfo, std::u16string_view name, int kinds, TypedMember& found,
                     int depth) {
    TYPEATTR* attributes = nullptr;
    if (depth > kMaxInterfaceDepth || FAILED(typeInfo.GetTypeAttr(&attributes))) {
        return false;
    }
    // The counts are copied out because the attributes may not be read after ReleaseTypeAttr.
    const WORD count = attributes->cFuncs;
    const WORD bases = attributes->cImplTypes;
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
        // The name alone is not enough: the get and put halves of a property such as Visible share
        // one name and one member id, and only the invocation kind tells them apart.
        const bool match = named && (function->invkind & kinds) != 0;
        if (match) {
            found.memberId = function->memid;
            found.kind = function->invkind;
            found.parameterCount = 0;
            for (SHORT p = 0; p < function->cParams; ++p) {
                // In a vtable description the return value is listed as a trailing parameter. A
                // getter with just that one has cParams 1 but counts as taking 0 arguments; one
                // that also takes an index counts as 1.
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
    // An interface inherits the members of the one it derives from.
    for (UINT i = 0; i < bases; ++i) {
        HREFTYPE base = 0;
        ComPtr<ITypeInfo> baseInfo;
        // A base that cannot be resolved is passed over like one without the member, so the search
        // goes on.
        if (SUCCEEDED(typeInfo.GetRefTypeOfImplType(i, &base)) &&
            SUCCEEDED(typeInfo.GetRefTypeInfo(base, &baseInfo)) &&
            FindInInterface(*baseInfo.Get(), name, kinds, found, depth + 1)) {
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

bool FindTypedMember(ITypeInfo& typeInfo, std::u16string_view name, int kinds, TypedMember& found) {
    return FindInInterface(typeInfo, name, kinds, found, 0);
}

HRESULT QueryHostInterface(IUnknown* object, const Guid& interfaceId, ComPtr<IUnknown>& out,
                           Guid* answered) {
    out.Reset();
    // A success code with a null pointer is treated as a refusal and reported as E_NOINTERFACE, so
    // a caller that sees success can rely on the pointer.
    const HRESULT first = object->QueryInterface(ToComGuid(interfaceId),
                                                 reinterpret_cast<void**>(out.GetAddressOf()));
    if (SUCCEEDED(first) && out) {
        if (answered != nullptr) {
            *answered = interfaceId;
        }
        return first;
    }
    const std::optional<Guid> published = PublishedInterfaceOf(interfaceId);
    // Only E_NOINTERFACE leads to the second attempt. Another failure, such as a broken
    // connection, says nothing about which identifier the object knows and is returned as it is.
    if (first != E_NOINTERFACE || !published) {
        return FAILED(first) ? first : E_NOINTERFACE;
    }
    const HRESULT second =
        object->QueryInterface(ToComGuid(*published), reinterpret_cast<void**>(out.GetAddressOf()));
    if (FAILED(second) || !out) {
        // A broken connection says more than the first refusal.
        return IsHostGone(second) ? second : first;
    }
    if (answered != nullptr) {
        *answered = *published;
    }
    return second;
}

ComPtr<ITypeInfo> InterfaceTypeInfo(const Guid& interfaceId) {
    // Loaded once per interface for the program's life, like the host's
    // application object.
    static std::map<Guid, ComPtr<ITypeInfo>> cache;
    // Only complete lookups are stored, so an interface that could not be loaded is looked up in
    // the registry again on the next call.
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
        // Index -1 asks a dispinterface for its dual partner. A pure dispinterface has none, so
        // the lookup ends here with null.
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
            u"no member of the drawing application carries \"" + std::u16string(role) + u"\".",
            false};
    }
    ComPtr<IUnknown> typed;
    Guid answered = interfaceId;
    // The identifier the object accepted may differ from the one asked for, and the type
    // information must describe the pointer that is really called.
    if (HRESULT hr = QueryHostInterface(object, interfaceId, typed, &answered); FAILED(hr)) {
        if (IsHostGone(hr)) {
            return ComFailure(role, hr);
        }
        return HostFailure{NoInterfaceReason(interfaceId, u"object", HresultText(hr)), false};
    }
    // The type information of the interface the object answered.
    ComPtr<ITypeInfo> typeInfo = InterfaceTypeInfo(answered);
    if (!typeInfo) {
        return HostFailure{u"the drawing application has registered no type information for " +
                               GuidText(answered) + u".",
                           false};
    }
    TypedMember function;
    // The count must match exactly, optional parameters included: a member declared with three
    // parameters cannot be called with two, and the caller has to pass a value for each.
    if (!FindTypedMember(*typeInfo.Get(), member->name, InvokeKindsOf(*member), function) ||
        function.parameterCount != static_cast<short>(arguments.size())) {
        return HostFailure{u"the drawing application's type information has no member \"" +
                               std::u16string(member->name) + u"\" of that kind.",
                           false};
    }
    // Dispatch arguments go last to first.
    std::vector<VARIANTARG> reversed(arguments.rbegin(), arguments.rend());
    DISPID putId = DISPID_PROPERTYPUT;
    // The reversed vector holds plain bitwise copies, so strings and object references in the
    // arguments still belong to the caller and are not released here.
    DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // A property put must name its new value with DISPID_PROPERTYPUT. The value is the caller's
    // last argument, so after the reversal it stands at index 0, where the single named argument
    // is expected.
    if (member->kind == MemberKind::PropertyPut) {
        parameters.rgdispidNamedArgs = &putId;
        parameters.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT badArgument = 0;
    // The kind passed is the one found in the type information, not the search mask. For a read
    // the mask holds two kinds, and the call needs the one the host declared.
    const HRESULT hr =
        typeInfo->Invoke(typed.Get(), function.memberId, static_cast<WORD>(function.kind),
                         &parameters, &result, &exception, &badArgument);
    if (SUCCEEDED(hr)) {
        return result;
    }
    // On success the result goes to the caller uncleared, along with the duty to clear it; on
    // failure anything left in it is released here.
    VariantClear(&result);
    return InvokeFailure(member->name, hr, exception);
}

}  // namespace tintwick
