#include <xcb/xcb.h>

#include <cstdlib>

#include "window/DisplayName.h"
#include "window/DisplayProbe.h"

namespace tintwick {

DisplayProbe::DisplayProbe() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        m_problem = "cannot open display (DISPLAY is not set)";
        return;
    }
    // Asking for the screen number makes xcb check that the server has
    // that screen: ":0.5" reaches the server of ":0" even when it has one
    // screen only, and the toolkit would then abort.
    int screen = 0;
    m_connection = xcb_connect(nullptr, &screen);
    const int error = xcb_connection_has_error(m_connection);
    if (error == XCB_CONN_CLOSED_INVALID_SCREEN) {
        m_problem = "cannot open display " + PrintableDisplayName(name) +
                    ": the X server has no screen " + std::to_string(screen);
    } else if (error != 0) {
        m_problem = "cannot open display " + PrintableDisplayName(name);
    }
}

DisplayProbe::~DisplayProbe() {
    if (m_connection != nullptr) {
        xcb_disconnect(m_connection);
    }
}

}  // namespace tintwick
