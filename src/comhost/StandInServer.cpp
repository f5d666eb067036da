#include "comhost/StandInServer.h"

#include <oleauto.h>

#include <optional>
#include <vector>

#include "automation/HostIdentifiers.h"
#include "com/ComTypedCall.h"
#include "text/WideText.h"

namespace tintwick::comhost {

StandInServer& StandInServer::instance() {
    static StandInServer server;
    return server;
}

void StandInServer::closeDocuments() {
    for (DocumentId id : host_->documentIds()) {
        host_->closeDocument(id);
    }
}

// An identifier without a published counterpart comes back unchanged, even when the server answers
// under the published ones.
IID StandInServer::interfaceId(REFIID ownId) const {
    if (identifiers_ == Identifiers::Published) {
        if (const std::optional<Guid> published = PublishedInterfaceOf(FromComGuid(ownId))) {
            return ToComGuid(*published);
        }
    }
    return ownId;
}

// LoadTypeLibEx takes a trailing number as the resource to read and the first type library without
// one. For C:\a.exe the published library is therefore C:\a.exe\2.
std::wstring StandInServer::TypeLibraryResource(const std::wstring& path, Identifiers identifiers) {
    return identifiers == Identifiers::Published ? path + L"\\2" : path;
}

bool StandInServer::loadTypeLibrary(const std::wstring& path) {
    return SUCCEEDED(
        LoadTypeLibEx(TypeLibraryResource(path, identifiers_).c_str(), REGKIND_NONE, &typeLib_));
}

// The reference that GetTypeInfoOfGuid adds passes to the caller, who must release it.
ITypeInfo* StandInServer::typeInfo(REFIID ownId) {
    ITypeInfo* info = nullptr;
    if (typeLib_ == nullptr || FAILED(typeLib_->GetTypeInfoOfGuid(interfaceId(ownId), &info))) {
        return nullptr;
    }
    return info;
}

HRESULT StandInServer::idsOfNames(REFIID ownId, LPOLESTR* names, UINT count, DISPID* ids) {
    ITypeInfo* info = typeInfo(ownId);
    if (info == nullptr) {
        return E_FAIL;
    }
    const HRESULT hr = DispGetIDsOfNames(info, names, count, ids);
    info->Release();
    return hr;
}

bool StandInServer::passGate(std::u16string_view member, std::u16string& reason) {
    for (Fault& fault : faults_) {
        // The count rises only for a matching member, since || stops at a true left half. With nth
        // 3, calls one and two leave `seen` at 1 and 2 and pass, the third is stopped, and later
        // ones pass again. A fault that fires ends the loop before the faults behind it count the
        // call, so nth 1 and then nth 2 on one member hit calls 1 and 3.
        if (fault.member != member || ++fault.seen != fault.nth) {
            continue;
        }
        if (fault.exit) {
            // As if the process were killed: no reply, nothing cleaned up.
            TerminateProcess(GetCurrentProcess(), 3);
        }
        reason = fault.reason;
        return false;
    }
    return true;
}

void StandInServer::failOn(std::u16string member, long nth, std::u16string reason) {
    faults_.push_back({std::move(member), nth, std::move(reason), false, 0});
}

void StandInServer::exitOn(std::u16string member, long nth) {
    faults_.push_back({std::move(member), nth, {}, true, 0});
}

void StandInServer::objectCreated() {
    ++objects_;
}

void StandInServer::objectDestroyed() {
    --objects_;
    quitIfIdle();
}

void StandInServer::lockServer(bool lock) {
    locks_ += lock ? 1 : -1;
    quitIfIdle();
}

void StandInServer::quitIfIdle() {
    if (objects_ <= 0 && locks_ <= 0) {
        for (DWORD cookie : cookies_) {
            CoRevokeClassObject(cookie);
        }
        // Keeps a second idle check, such as the one after the message loop, from revoking the
        // same registrations again.
        cookies_.clear();
        PostQuitMessage(0);
    }
}

// Leaves an error object on the thread, from which the client can read the reason behind the
// E_FAIL. If that object cannot be made, the code is still E_FAIL, just without a text.
HRESULT ReportFailure(const std::u16string& reason, REFIID interfaceId) {
    ICreateErrorInfo* create = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&create))) {
        const std::wstring text = ToWide(reason);
        create->SetDescription(const_cast<wchar_t*>(text.c_str()));
        create->SetSource(const_cast<wchar_t*>(L"Tintwick stand-in drawing application"));
        // Mapped, so that the error names the interface under the identifier the client asked for.
        create->SetGUID(StandInServer::instance().interfaceId(interfaceId));
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
            // SetErrorInfo takes its own reference, so both local ones are released.
            SetErrorInfo(0, info);
            info->Release();
        }
        create->Release();
    }
    return E_FAIL;
}

}  // namespace tintwick::comhost
