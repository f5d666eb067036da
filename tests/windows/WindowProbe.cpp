// tintwick-probe: reads Tintwick's window from another process for the
// end-to-end test, and holds a document open in the stand-in COM server.
//   state              key=value lines: the controls' texts, checks, focus,
//                      selection, places; an open menu or message box
//   hold SCENARIO S    opens SCENARIO in the stand-in server and keeps it
//                      (and with it the server) for S seconds
//   describe           the stand-in's current shapes, one line each
//   clipboard          the clipboard's text as the program would paste it,
//                      line breaks written as \r and \n
#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <cstdio>
#include <string>

#include "StandInHost.h"
#include "win32/ControlIds.h"

namespace {

// Runs one command and prints the answer as text for the calling process to read. The window's
// state is gathered from outside, through window handles and messages with a time limit, so a hung
// program cannot block the probe for good. The hold and describe commands go through a COM
// interface instead, and wmain initializes COM for those alone. The exit code is 0 when the
// command worked, 1 when it failed and 2 when it was unknown or lacked arguments.
struct Named {
    tintwick::Control control;
    const char* name;
    int id() const { return tintwick::win32::ControlId(control); }
};
// The main window's controls, by the names the end-to-end test reads.
constexpr Named kControls[] = {{tintwick::Control::rgbOption, "optRGB"},
                               {tintwick::Control::componentBox0, "txtC0"},
                               {tintwick::Control::componentBox1, "txtC1"},
                               {tintwick::Control::componentBox2, "txtC2"},
                               {tintwick::Control::hexOption, "optHex"},
                               {tintwick::Control::hexBox, "txtHex"},
                               {tintwick::Control::getFillButton, "cmdGetPaint"},
                               {tintwick::Control::getOutlineButton, "cmdGetPaper"},
                               {tintwick::Control::setFillButton, "cmdSetPaint"},
                               {tintwick::Control::setOutlineButton, "cmdSetPaper"},
                               {tintwick::Control::swatch, "lblColor"},
                               {tintwick::Control::setRowLabel, "Label1"},
                               {tintwick::Control::getRowLabel, "Label2"}};

// Keeps each value on one output line and in plain ASCII. Every UTF-16 unit from 0x80 up becomes
// one question mark, so a character stored as a surrogate pair prints two.
std::string Utf8(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        if (c == L'\r') {
            out += "\\r";
        } else if (c == L'\n') {
            out += "\\n";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += '?';
        }
    }
    return out;
}

// Sends the text messages itself, because GetWindowTextW does not fetch a control's text from
// another process. Each call waits at most two seconds, and a window that does not answer gives an
// empty text.
std::wstring TextOf(HWND hwnd) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length);
    // One more than the length, for the null that WM_GETTEXT writes. The count it returns leaves
    // the null out: a text of 6 characters needs a buffer of 7 and is cut back to 6.
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 2000, &got);
    text.resize(got);
    return text;
}

// Gives 0 when the window does not answer in time, which callers cannot tell from a real answer of
// 0.
LRESULT Ask(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, 2000, &result);
    return static_cast<LRESULT>(result);
}

// Carries the search through EnumWindows: process and cls are the conditions, hwnd receives the
// match. A process of 0 accepts a window of any process.
struct Found {
    DWORD process;
    const wchar_t* cls;
    HWND hwnd;
};

BOOL CALLBACK FindVisible(HWND hwnd, LPARAM data) {
    auto* found = reinterpret_cast<Found*>(data);
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (IsWindowVisible(hwnd) && lstrcmpW(cls, found->cls) == 0 &&
        (found->process == 0 || process == found->process)) {
        found->hwnd = hwnd;
        // FALSE ends the enumeration, so the first match is the one kept.
        return FALSE;
    }
    return TRUE;
}

HWND FindTopLevel(const wchar_t* cls, DWORD process) {
    Found found{process, cls, nullptr};
    EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&found));
    return found.hwnd;
}

BOOL CALLBACK PrintStatic(HWND hwnd, LPARAM) {
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    // Window class names do not depend on case, hence the comparison that ignores it. A static
    // without text prints nothing.
    if (lstrcmpiW(cls, L"Static") == 0) {
        const std::wstring text = TextOf(hwnd);
        if (!text.empty()) {
            std::printf("message_text=%s\n", Utf8(text).c_str());
        }
    }
    return TRUE;
}

int State() {
    HWND main = FindWindowW(L"TintwickMainWindow", nullptr);
    // A usage message comes before the window is shown; look for it alone too.
    HWND message = FindTopLevel(L"#32770", 0);
    // #32770 is the system's dialog class, which message boxes use. The search covers all
    // processes, as there may be no main window yet to take a process from.
    if (message != nullptr) {
        std::printf("message_title=%s\n", Utf8(TextOf(message)).c_str());
        EnumChildWindows(message, PrintStatic, 0);
    }
    // A missing window is an answer and not a failure, so the exit code stays 0.
    if (main == nullptr) {
        std::printf("found=0\n");
        return 0;
    }
    std::printf("found=1\nvisible=%d\ncaption=%s\n", IsWindowVisible(main) ? 1 : 0,
                Utf8(TextOf(main)).c_str());
    RECT client{};
    GetClientRect(main, &client);
    RECT outer{};
    GetWindowRect(main, &outer);
    std::printf("client=%ldx%ld\nwindow=%ld,%ld\ntopmost=%d\n", client.right, client.bottom,
                outer.left, outer.top, (GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0);
    for (const Named& c : kControls) {
        HWND control = GetDlgItem(main, c.id());
        // A control that does not exist leaves its three keys out of the output.
        if (control == nullptr) {
            continue;
        }
        RECT r{};
        GetWindowRect(control, &r);
        POINT origin{r.left, r.top};
        ScreenToClient(main, &origin);
        // The two places use different origins: _at is the control's centre in screen coordinates,
        // _rect its corner in the main window's client area followed by its size. Left 100 and
        // right 149 give a centre of 124, as the division drops the half.
        std::printf("%s=%s\n%s_at=%ld %ld\n%s_rect=%ld,%ld,%ld,%ld\n", c.name,
                    Utf8(TextOf(control)).c_str(), c.name, (r.left + r.right) / 2,
                    (r.top + r.bottom) / 2, c.name, origin.x, origin.y, r.right - r.left,
                    r.bottom - r.top);
    }
    std::printf("rgb=%d\nhexmode=%d\n",
                Ask(GetDlgItem(main, tintwick::win32::ControlId(tintwick::Control::rgbOption)),
                    BM_GETCHECK) == BST_CHECKED,
                Ask(GetDlgItem(main, tintwick::win32::ControlId(tintwick::Control::hexOption)),
                    BM_GETCHECK) == BST_CHECKED);
    GUITHREADINFO gui{};
    // GetGUIThreadInfo fails unless the size is filled in first. It is needed because GetFocus
    // only knows the focus of the calling thread's own queue.
    gui.cbSize = sizeof(gui);
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(main, &process);
    if (GetGUIThreadInfo(thread, &gui) && gui.hwndFocus != nullptr) {
        const int id = GetDlgCtrlID(gui.hwndFocus);
        // Stays when the focus is on a window whose identifier is not in the table.
        const char* name = "other";
        for (const Named& c : kControls) {
            if (c.id() == id) {
                name = c.name;
            }
        }
        // The answer packs the start in the low word and the end in the high word. It is asked of
        // whatever has the focus, so the numbers only mean a selection when that is an edit box.
        const LRESULT selection = Ask(gui.hwndFocus, EM_GETSEL);
        std::printf("focus=%s\nselection=%u,%u\n", name, LOWORD(selection), HIWORD(selection));
    }
    // #32768 is the system's class for menus. Here the process is known, so menus open in other
    // programs are passed over.
    HWND menu = FindTopLevel(L"#32768", process);
    std::printf("menu=%d\n", menu != nullptr ? 1 : 0);
    if (menu != nullptr) {
        RECT r{};
        GetWindowRect(menu, &r);
        std::printf("menu_rect=%ld,%ld,%ld,%ld\n", r.left, r.top, r.right - r.left,
                    r.bottom - r.top);
    }
    return 0;
}

int Clipboard() {
    // Only one window can have the clipboard open at a time, so this fails while another program
    // is using it.
    if (!OpenClipboard(nullptr)) {
        std::printf("clipboard busy\n");
        return 1;
    }
    // The handle remains the clipboard's: it is unlocked after use but never freed, and the text
    // has to be printed before the clipboard is closed.
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto* text = data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (text != nullptr) {
        std::printf("%s\n", Utf8(text).c_str());
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text != nullptr ? 0 : 1;
}

// Makes three attempts with a pause of 200 ms after each failure, then returns null. The caller
// owns the reference and must release it.
ITwStandInControl* Control() {
    ITwStandInControl* control = nullptr;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (SUCCEEDED(CoCreateInstance(CLSID_StandInControl, nullptr, CLSCTX_LOCAL_SERVER,
                                       IID_ITwStandInControl,
                                       reinterpret_cast<void**>(&control)))) {
            return control;
        }
        Sleep(200);
    }
    return nullptr;
}

int Hold(const wchar_t* scenario, int seconds) {
    ITwStandInControl* control = Control();
    if (control == nullptr) {
        std::printf("no stand-in server\n");
        return 1;
    }
    BSTR name = SysAllocString(scenario);
    // Stays false if the call itself fails. The wait below takes place either way, and the exit
    // code then reports the unknown scenario.
    VARIANT_BOOL known = VARIANT_FALSE;
    control->LoadScenario(name, &known);
    SysFreeString(name);
    std::printf(known ? "ready\n" : "unknown scenario\n");
    // Output to a pipe is buffered, so without the flush a reader waiting for this line would get
    // it only when the hold is over.
    std::fflush(stdout);
    // Serves the COM calls into this process meanwhile.
    const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    while (GetTickCount() < end) {
        MSG msg;
        // PeekMessageW returns at once when the queue is empty, so the deadline is checked again
        // after every pause; GetMessageW could block past it.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
        Sleep(50);
    }
    control->Release();
    return known ? 0 : 1;
}

int Describe() {
    ITwStandInControl* control = Control();
    if (control == nullptr) {
        std::printf("no stand-in server\n");
        return 1;
    }
    BSTR lines = nullptr;
    control->Describe(&lines);
    std::printf("%s", Utf8(std::wstring(lines, SysStringLen(lines))).c_str());
    // A string returned through an out parameter belongs to the caller under COM's rules.
    SysFreeString(lines);
    control->Release();
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"state";
    if (command == L"state") {
        return State();
    }
    if (command == L"clipboard") {
        return Clipboard();
    }
    // A single-threaded apartment receives its COM calls through the message queue, which is why
    // Hold has to dispatch messages while it waits.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int result = 2;
    if (command == L"hold" && argc > 3) {
        // _wtoi gives 0 for text that is no number, and the hold then ends right after its first
        // line.
        result = Hold(argv[2], _wtoi(argv[3]));
    } else if (command == L"describe") {
        result = Describe();
    }
    // Hold and Describe have released their interface by now, as they must before COM is shut
    // down.
    CoUninitialize();
    return result;
}
