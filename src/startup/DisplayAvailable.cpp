/*
 * Decides from environment variables whether a window can be shown, except on Windows, where the
 * answer is fixed.
 */
#include "startup/DisplayAvailable.h"

#include <cstdlib>
#include <string_view>

namespace tintwick {

bool DisplayAvailable() {
#ifdef _WIN32
    return true;  // the desktop is always there
#else
    const char* platformVariable = std::getenv("QT_QPA_PLATFORM");
    const std::string_view platform = platformVariable ? platformVariable : "";
    // Matching prefixes also catches variants such as wayland-egl. An empty setting counts as
    // unset and falls through to the display variables.
    if (!platform.empty() && !platform.starts_with("xcb") && !platform.starts_with("wayland")) {
        return true;  // offscreen, vnc, ...: no display server needed
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
#endif
}

}  // namespace tintwick
