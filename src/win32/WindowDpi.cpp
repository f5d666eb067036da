/*
 * Looks up the per-window DPI functions in user32 by name and falls back to the older system-wide
 * ones when a lookup or a call fails.
 */
#include "win32/WindowDpi.h"

namespace tintwick::win32 {
namespace {

constexpr UINT kDefaultDpi = 96;

// A user32 function that may be missing, or null.
template <typename Function>
Function User32Function(const char* name) {
    // Gives a handle without adding a reference, so there is nothing to free.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) {
        return nullptr;
    }
    // The cast goes through the generic procedure type, as GetProcAddress's
    // result must.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

UINT SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

UINT WindowDpi(HWND hwnd) {
    // Windows 10 1607 on.
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    // Looked up on the first call only; a null result is kept as well.
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow != nullptr && hwnd != nullptr) {
        // Gives 0 for an invalid window, which falls through to the system's value.
        const UINT dpi = getDpiForWindow(hwnd);
        if (dpi > 0) {
            return dpi;
        }
    }
    return SystemDpi();
}

void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) {
    // Windows 10 1607 on.
    using AdjustFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = User32Function<AdjustFunction>("AdjustWindowRectExForDpi");
    // FALSE means that the window has no menu bar to make room for.
    if (adjustForDpi != nullptr && adjustForDpi(&rect, style, FALSE, exStyle, dpi)) {
        return;
    }
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

}  // namespace tintwick::win32
