#pragma once

namespace tintwick {

// How the toolkit is to reach the window system, decided from the environment
// before it starts.
//
// Where an X server is named, X11 is preferred even on a Wayland desktop
// (through XWayland): always-on-top and the placement of the window's outer
// edge are window-manager features that Wayland does not offer to a client.
enum class DisplayRoute {
    kNone,       // no display server is named: no window can be shown
    kToolkit,    // the toolkit's own choice: a platform the user named that
                 // is neither X11 nor Wayland alone, or a list of them
    kWayland,    // the toolkit's Wayland platform: a Wayland-only session,
                 // or the user named it
    kX11,        // the user named the X11 platform
    kPreferX11,  // DISPLAY is set and the user named no platform
};

// From the values of QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY; null or
// empty means unset.
DisplayRoute ChooseDisplayRoute(const char* platform, const char* x11Display,
                                const char* waylandDisplay);

// The same from the process's environment.
DisplayRoute ChooseDisplayRoute();

}  // namespace tintwick
