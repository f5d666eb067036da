#include "comhost/StandInControl.h"

#include <oleauto.h>

#include <string>

#include "Scenarios.h"
#include "comhost/StandInServer.h"
#include "text/WideText.h"

namespace tintwick::comhost {
namespace {

// SysStringLen reads the length stored with the BSTR, so embedded nulls survive and a null BSTR
// counts as length 0.
std::u16string Text(BSTR text) {
    return FromWide(text, SysStringLen(text));
}

}  // namespace

StandInControl::StandInControl() {
    StandInServer::instance().objectCreated();
}

// Balances the constructor's count. If this was the last object and no lock is held, the server
// withdraws its classes and posts the quit message from here.
StandInControl::~StandInControl() {
    StandInServer::instance().objectDestroyed();
}

HRESULT StandInControl::QueryInterface(REFIID iid, void** out) {
    // The same pointer answers all three identifiers, so a client comparing IUnknown pointers sees
    // one object. The reference added here belongs to the caller.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_ITwStandInControl) {
        AddRef();
        *out = static_cast<ITwStandInControl*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG StandInControl::AddRef() {
    return references_.add();
}

ULONG StandInControl::Release() {
    return references_.release([this] { delete this; });
}

HRESULT StandInControl::GetTypeInfoCount(UINT* count) {
    *count = 1;
    return S_OK;
}

// Index 0 is the one that exists, matching the count of 1. DISP_E_BADINDEX also comes back for
// index 0 when no type library is loaded, as typeInfo gives null then.
HRESULT StandInControl::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    *info = index == 0 ? StandInServer::instance().typeInfo(IID_ITwStandInControl) : nullptr;
    return *info != nullptr ? S_OK : DISP_E_BADINDEX;
}

HRESULT StandInControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    return StandInServer::instance().idsOfNames(IID_ITwStandInControl, names, count, ids);
}

HRESULT StandInControl::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                               UINT*) {
    // The tests call the control through its vtable only.
    return E_NOTIMPL;
}

HRESULT StandInControl::LoadScenario(BSTR name, VARIANT_BOOL* known) {
    StandInServer& server = StandInServer::instance();
    // Comes before the name is looked up, so an unknown scenario still closes what was open; the
    // caller learns of it from `known`, not from the HRESULT.
    server.closeDocuments();
    std::string narrow;
    for (char16_t c : Text(name)) {
        // Each UTF-16 unit outside ASCII becomes one '?', so "é1" is looked up as "?1".
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    }
    const bool built = test::BuildScenario(*server.host(), narrow);
    *known = built ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT StandInControl::Describe(BSTR* lines) {
    const std::string text = test::DescribeShapes(*StandInServer::instance().host());
    // Each char becomes one wchar_t, so the BSTR is as long as the text in bytes. The caller frees
    // it.
    const std::wstring wide(text.begin(), text.end());
    *lines = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *lines != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT StandInControl::FailOn(BSTR member, LONG nth, BSTR reason) {
    StandInServer::instance().failOn(Text(member), nth, Text(reason));
    return S_OK;
}

HRESULT StandInControl::ExitOn(BSTR member, LONG nth) {
    StandInServer::instance().exitOn(Text(member), nth);
    return S_OK;
}

HRESULT StandInControl::get_LiveObjects(LONG* count) {
    *count = static_cast<LONG>(StandInServer::instance().host()->liveObjectCount());
    // Counts the host's own live objects, not the COM objects by which StandInServer decides when
    // to quit.
    return S_OK;
}

HRESULT StandInControl::CloseAll() {
    StandInServer::instance().closeDocuments();
    return S_OK;
}

}  // namespace tintwick::comhost
