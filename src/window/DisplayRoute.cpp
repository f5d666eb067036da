#include "window/DisplayRoute.h"

#include <cstdlib>
#include <string_view>

namespace tintwick {
namespace {

std::string_view Value(const char* variable) {
    return variable != nullptr ? variable : "";
}

}  // namespace

DisplayRoute ChooseDisplayRoute(const char* platformVariable, const char* x11Variable,
                                const char* waylandVariable) {
    const std::string_view platform = Value(platformVariable);
    const bool x11 = !Value(x11Variable).empty();
    const bool wayland = !Value(waylandVariable).empty();
    if (platform.empty()) {
        if (x11) {
            return DisplayRoute::kPreferX11;
        }
        return wayland ? DisplayRoute::kWayland : DisplayRoute::kNone;
    }
    // "xcb" may carry options ("xcb:..."); a list ("wayland;xcb") is the
    // user's own order and left to the toolkit.
    if (platform.starts_with("xcb")) {
        return DisplayRoute::kX11;
    }
    if (platform.starts_with("wayland")) {
        if (!x11 && !wayland) {
            return DisplayRoute::kNone;
        }
        return platform.find(';') == std::string_view::npos ? DisplayRoute::kWayland
                                                            : DisplayRoute::kToolkit;
    }
    return DisplayRoute::kToolkit;  // offscreen, vnc, ...: no display server needed
}

DisplayRoute ChooseDisplayRoute() {
    return ChooseDisplayRoute(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                              std::getenv("WAYLAND_DISPLAY"));
}

}  // namespace tintwick
