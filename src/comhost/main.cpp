// tintwick-comhost: the stand-in drawing application as a COM local server,
// for the tests of Tintwick's COM client. "/RegServer" registers its classes
// and its type library (embedded as a resource), "/UnregServer" removes them;
// started by COM ("-Embedding") it serves until its last object is released.
#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <string>

#include "StandInHost.h"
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

// The buffer holds the longest path Windows allows, 32767 characters and a terminator. The call
// returns the length without the terminator; on failure that is 0 and the path comes back empty.
std::wstring ModulePath() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return path;
}

// A GUID in braces takes 38 characters and a terminator, which fits the 64.
std::wstring GuidString(REFGUID guid) {
    wchar_t text[64] = {};
    StringFromGUID2(guid, text, 64);
    return text;
}

struct ServedClass {
    const CLSID* classId;
    const wchar_t* name;
    StandInClassObject::Maker make;
};

// Each application object gets the server's one drawing host, so two clients work on the same
// documents.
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

// Serve pairs entry i with factory i, so a new class needs the same position in both lists, and
// the count of 3 there must grow with them.
const ServedClass kClasses[] = {
    {&CLSID_Application, L"Tintwick stand-in drawing application", MakeApplication},
    {&CLSID_Color, L"Tintwick stand-in color", MakeColor},
    {&CLSID_StandInControl, L"Tintwick stand-in control", MakeControl},
};

// Sets the key's default value and creates the key if needed. The size is in bytes and includes
// the terminator: a two-letter text gives 6.
bool SetKey(const std::wstring& key, const std::wstring& value) {
    return RegSetValueW(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Stops at the first failure with exit code 1. Class keys written before it stay until Unregister
// removes them.
int Register() {
    const std::wstring path = ModulePath();
    for (const ServedClass& served : kClasses) {
        const std::wstring key = L"CLSID\\" + GuidString(*served.classId);
        // COM runs this value as a command line, so the quotes keep a path with spaces in one
        // piece.
        if (!SetKey(key, served.name) || !SetKey(key + L"\\LocalServer32", L"\"" + path + L"\"")) {
            return 1;
        }
    }
    ITypeLib* typeLib = nullptr;
    // Without a resource number this registers the first library in the program, the one for the
    // server's own identifiers.
    if (FAILED(LoadTypeLibEx(path.c_str(), REGKIND_REGISTER, &typeLib))) {
        return 1;
    }
    typeLib->Release();
    return 0;
}

int Unregister() {
    for (const ServedClass& served : kClasses) {
        // The result is ignored, so keys that are already gone do not matter and unregistering
        // twice still returns 0.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + GuidString(*served.classId)).c_str());
    }
    // The type library was registered under this program's own architecture.
    UnRegisterTypeLib(LIBID_TintwickStandInHost, 1, 0, LOCALE_NEUTRAL,
                      sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32);
    return 0;
}

// The type library is loaded before the classes are registered, because objects answer by-name
// calls from it as soon as a client holds one. In this apartment COM delivers incoming calls
// through the message loop, so the loop has to keep running for clients to get replies.
int Serve() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return 1;
    }
    if (!StandInServer::instance().loadTypeLibrary(ModulePath())) {
        CoUninitialize();
        return 1;
    }
    // Static, so that the class objects outlive this function's locals; COM holds pointers to them
    // while the classes are registered.
    static StandInClassObject factories[] = {StandInClassObject(MakeApplication),
                                             StandInClassObject(MakeColor),
                                             StandInClassObject(MakeControl)};
    DWORD cookies[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (FAILED(CoRegisterClassObject(*kClasses[i].classId, &factories[i], CLSCTX_LOCAL_SERVER,
                                         REGCLS_MULTIPLEUSE, &cookies[i]))) {
            CoUninitialize();
            return 1;
        }
    }
    // Done before the loop starts, so that the first idle check can already revoke the classes.
    StandInServer::instance().setClassCookies({cookies[0], cookies[1], cookies[2]});
    // A timer without a window sends its WM_TIMER to the thread with a null window handle. It
    // repeats, so every 60 seconds a server with no object and no lock ends, even if no client
    // ever came.
    SetTimer(nullptr, 0, kIdleMilliseconds, nullptr);
    MSG msg;
    // GetMessageW gives 0 for the quit message and -1 for an error; both end the loop.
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

// The first known switch wins and its result becomes the exit code. Other arguments, such as the
// one COM passes when it starts the server, are skipped and lead to Serve.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::u16string arguments = tintwick::ProcessCommandLine(0, nullptr);
    for (const std::u16string& argument : tintwick::SplitArguments(arguments, 16)) {
        if (argument == u"/RegServer" || argument == u"-RegServer") {
            return Register();
        }
        if (argument == u"/UnregServer" || argument == u"-UnregServer") {
            return Unregister();
        }
    }
    return Serve();
}
