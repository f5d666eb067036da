#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "window/DisplayProbe.h"

namespace tintwick {
namespace {

// The display's name as the message shows it: control characters escaped,
// so that the message stays one line whatever the variable holds.
std::string Printable(std::string_view name) {
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

DisplayProbe::DisplayProbe() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        m_problem = "cannot open display (DISPLAY is not set)";
        return;
    }
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection) != 0) {
        m_problem = "cannot open display " + Printable(name);
    }
}

DisplayProbe::~DisplayProbe() {
    if (m_connection != nullptr) {
        xcb_disconnect(m_connection);
    }
}

}  // namespace tintwick
