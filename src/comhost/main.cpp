// tintwick-comhost: the stand-in drawing application as a COM local server,
// for the tests of Tintwick's COM client. "/RegServer" registers its classes
// and its type library (embedded as a resource), "/UnregServer" removes them;
// started by COM ("-Embedding") it serves until its last object is released.
//
// "/RegServer /published" registers it instead as an installation that knows
// only what the drawing application publishes: the application class under a
// class identifier of the stand-in's own, found through the host's ProgID, no
// colour class, and the type library under the published library and
// interface identifiers. Meant for a test prefix: it refuses to overwrite a
// registration of that type library that is not its own.
#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <iterator>
#include <string>
#include <vector>

#include "StandInHost.h"
#include "automation/HostIdentifiers.h"
#include "com/ComTypedCall.h"
#include "comhost/StandInClassObject.h"
#include "comhost/StandInComObject.h"
#include "comhost/StandInControl.h"
#include "comhost/StandInServer.h"
#include "standin/StandInObjects.h"
#include "startup/CommandLine.h"
#include "text/WideText.h"

namespace {

using tintwick::comhost::StandInClassObject;
using tintwick::comhost::StandInComObject;
using tintwick::comhost::StandInServer;

// How long a server nobody talks to stays up.
constexpr UINT kIdleMilliseconds = 60000;

std::wstring ModulePath() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return path;
}

std::wstring GuidString(REFGUID guid) {
    wchar_t text[64] = {};
    StringFromGUID2(guid, text, 64);
    return text;
}

using Identifiers = StandInServer::Identifiers;

// The application class an installation knowing only the published
// identifiers has: the stand-in's own, found by the host's ProgID.
// {B8702669-6431-4A5B-B466-588B59E89374}
constexpr CLSID kPublishedApplicationClass = {
    0xb8702669, 0x6431, 0x4a5b, {0xb4, 0x66, 0x58, 0x8b, 0x59, 0xe8, 0x93, 0x74}};

#ifdef _WIN64
constexpr SYSKIND kSysKind = SYS_WIN64;
#else
constexpr SYSKIND kSysKind = SYS_WIN32;
#endif

struct ServedClass {
    const CLSID* classId;
    const wchar_t* name;
    StandInClassObject::Maker make;
    bool own;        // served under the own identifiers
    bool published;  // served under the published ones
};

IUnknown* MakeApplication() {
    return static_cast<ITwApplication*>(StandInComObject::Create(
        tintwick::MakeStandInApplication(StandInServer::instance().host())));
}

IUnknown* MakeColor() {
    return static_cast<ITwColor*>(
        StandInComObject::Create(tintwick::MakeStandInColor(StandInServer::instance().host())));
}

IUnknown* MakeControl() {
    return new tintwick::comhost::StandInControl();
}

const ServedClass kClasses[] = {
    {&CLSID_Application, L"Tintwick stand-in drawing application", MakeApplication, true, false},
    {&kPublishedApplicationClass, L"Tintwick stand-in drawing application", MakeApplication, false,
     true},
    {&CLSID_Color, L"Tintwick stand-in color", MakeColor, true, false},
    {&CLSID_StandInControl, L"Tintwick stand-in control", MakeControl, true, true},
};

bool Served(const ServedClass& served, Identifiers identifiers) {
    return identifiers == Identifiers::Published ? served.published : served.own;
}

bool SetKey(const std::wstring& key, const std::wstring& value) {
    return RegSetValueW(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

std::wstring ProgId() {
    return tintwick::ToWide(tintwick::kApplicationProgId);
}

// The path the published type library is registered with, or empty.
std::wstring PublishedLibraryPath() {
    BSTR path = nullptr;
    if (FAILED(QueryPathOfRegTypeLib(tintwick::ToComGuid(tintwick::kPublishedTypeLibrary),
                                     tintwick::kPublishedTypeLibraryMajor,
                                     tintwick::kPublishedTypeLibraryMinor, LOCALE_NEUTRAL,
                                     &path))) {
        return {};
    }
    std::wstring text(path, SysStringLen(path));
    SysFreeString(path);
    // Registered paths may carry a trailing NUL.
    while (!text.empty() && text.back() == L'\0') {
        text.pop_back();
    }
    return text;
}

bool OwnsPublishedLibrary(const std::wstring& modulePath) {
    const std::wstring registered = PublishedLibraryPath();
    return registered.empty() ||
           CompareStringOrdinal(
               registered.c_str(), -1,
               StandInServer::TypeLibraryResource(modulePath, Identifiers::Published).c_str(), -1,
               TRUE) == CSTR_EQUAL;
}

int Unregister() {
    for (const ServedClass& served : kClasses) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + GuidString(*served.classId)).c_str());
    }
    UnRegisterTypeLib(LIBID_TintwickStandInHost, 1, 0, LOCALE_NEUTRAL, kSysKind);
    if (PublishedLibraryPath().empty() || OwnsPublishedLibrary(ModulePath())) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, ProgId().c_str());
        UnRegisterTypeLib(tintwick::ToComGuid(tintwick::kPublishedTypeLibrary),
                          tintwick::kPublishedTypeLibraryMajor,
                          tintwick::kPublishedTypeLibraryMinor, LOCALE_NEUTRAL, kSysKind);
    }
    return 0;
}

// One set of identifiers at a time: registering either removes the other.
int Register(Identifiers identifiers) {
    const std::wstring path = ModulePath();
    if (!OwnsPublishedLibrary(path)) {
        return 2;  // the drawing application's own registration: left alone
    }
    Unregister();
    const std::wstring server =
        L"\"" + path + L"\"" + (identifiers == Identifiers::Published ? L" /published" : L"");
    for (const ServedClass& served : kClasses) {
        if (!Served(served, identifiers)) {
            continue;
        }
        const std::wstring key = L"CLSID\\" + GuidString(*served.classId);
        if (!SetKey(key, served.name) || !SetKey(key + L"\\LocalServer32", server)) {
            return 1;
        }
    }
    if (identifiers == Identifiers::Published) {
        const std::wstring key = L"CLSID\\" + GuidString(kPublishedApplicationClass);
        if (!SetKey(key + L"\\ProgID", ProgId()) || !SetKey(ProgId(), kClasses[1].name) ||
            !SetKey(ProgId() + L"\\CLSID", GuidString(kPublishedApplicationClass))) {
            return 1;
        }
    }
    // Registered by hand: LoadTypeLibEx's own registration drops the
    // resource index from the path on wine, and the published library is
    // the second resource.
    const std::wstring library = StandInServer::TypeLibraryResource(path, identifiers);
    ITypeLib* typeLib = nullptr;
    if (FAILED(LoadTypeLibEx(library.c_str(), REGKIND_NONE, &typeLib))) {
        return 1;
    }
    std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
    const HRESULT registered =
        RegisterTypeLib(typeLib, const_cast<wchar_t*>(library.c_str()), folder.data());
    typeLib->Release();
    return SUCCEEDED(registered) ? 0 : 1;
}

int Serve(Identifiers identifiers) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return 1;
    }
    StandInServer::instance().setIdentifiers(identifiers);
    if (!StandInServer::instance().loadTypeLibrary(ModulePath())) {
        CoUninitialize();
        return 1;
    }
    static StandInClassObject factories[] = {
        StandInClassObject(kClasses[0].make), StandInClassObject(kClasses[1].make),
        StandInClassObject(kClasses[2].make), StandInClassObject(kClasses[3].make)};
    std::vector<DWORD> cookies;
    for (std::size_t i = 0; i < std::size(kClasses); ++i) {
        if (!Served(kClasses[i], identifiers)) {
            continue;
        }
        DWORD cookie = 0;
        if (FAILED(CoRegisterClassObject(*kClasses[i].classId, &factories[i], CLSCTX_LOCAL_SERVER,
                                         REGCLS_MULTIPLEUSE, &cookie))) {
            CoUninitialize();
            return 1;
        }
        cookies.push_back(cookie);
    }
    StandInServer::instance().setClassCookies(std::move(cookies));
    SetTimer(nullptr, 0, kIdleMilliseconds, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == nullptr) {
            StandInServer::instance().quitIfIdle();
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    StandInServer::instance().quitIfIdle();
    CoUninitialize();
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::u16string arguments = tintwick::ProcessCommandLine(0, nullptr);
    bool registering = false;
    bool unregistering = false;
    Identifiers identifiers = Identifiers::Own;
    for (const std::u16string& argument : tintwick::SplitArguments(arguments, 16)) {
        registering = registering || argument == u"/RegServer" || argument == u"-RegServer";
        unregistering = unregistering || argument == u"/UnregServer" || argument == u"-UnregServer";
        if (argument == u"/published" || argument == u"-published") {
            identifiers = Identifiers::Published;
        }
    }
    if (unregistering) {
        return Unregister();
    }
    if (registering) {
        return Register(identifiers);
    }
    return Serve(identifiers);
}
