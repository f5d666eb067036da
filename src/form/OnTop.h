#pragma once

#include <cstdint>
#include <string_view>

// Puts a top-level window into the window manager's topmost band or takes it
// out again, keeping its position and size. The handle is the window's native
// handle (QWidget::winId()); 0 stands for no window and does nothing. The
// window manager's answer is not awaited: a refused request changes nothing
// and is not reported.
//
// On X11 this is the EWMH state _NET_WM_STATE_ABOVE, and it may be called
// before the window is first shown. On Windows it is the topmost z-order band.
// Elsewhere (the Wayland platform, the offscreen platform) it does nothing,
// since those platforms offer clients no such request.
//
// Kept free of toolkit headers so the Windows implementation builds on
// <windows.h> alone.

namespace tintwick {

void SetOnTop(std::uintptr_t handle);
void ClearOnTop(std::uintptr_t handle);

// The options menu's always-on-top item flipped: the window manager is
// asked first, and the item's check mark follows. Returns the new mark.
inline bool ToggledOnTop(bool checked, std::uintptr_t handle) {
    if (checked) {
        ClearOnTop(handle);
    } else {
        SetOnTop(handle);
    }
    return !checked;
}

// Whether the toolkit platform named `platform` (Qt's platform name) lets a
// program keep its window above the others. A Wayland compositor offers its
// clients no such request, so there the item says so instead of showing a
// check mark while nothing is on top. The offscreen platform of the tests
// keeps the item as on a real window system.
constexpr bool OnTopAvailable(std::string_view platform) {
    return !platform.starts_with("wayland");
}

// The options menu item's tooltip where OnTopAvailable is false.
inline constexpr std::u16string_view kOnTopUnavailableReason =
    u"Wayland does not let programs keep a window above the others.";

}  // namespace tintwick
