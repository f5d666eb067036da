#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tintwick::test {

template <typename T>
using XReply = std::unique_ptr<T, decltype(&std::free)>;

// The X server's view of things through a connection of its own, so every
// answer is a fresh round trip and nothing depends on what the toolkit has
// cached. Tests add the questions they ask.
class XProbe {
  public:
    XProbe() : m_connection(xcb_connect(nullptr, nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~XProbe() { xcb_disconnect(m_connection); }
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    bool ok() const { return xcb_connection_has_error(m_connection) == 0; }

    xcb_atom_t atom(const char* name) {
        auto cookie = xcb_intern_atom(m_connection, 0,
                                      static_cast<std::uint16_t>(std::string(name).size()), name);
        XReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookie, nullptr),
                                              &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // A property of 32-bit values; empty when it is missing or of another format.
    std::vector<std::uint32_t> cardinals(xcb_window_t window, const char* property,
                                         xcb_atom_t type) {
        const xcb_atom_t name = atom(property);
        if (name == XCB_ATOM_NONE) {
            return {};
        }
        auto cookie = xcb_get_property(m_connection, 0, window, name, type, 0, 4096);
        XReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr), &std::free);
        if (!reply || reply->format != 32) {
            return {};
        }
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        return {values, values + xcb_get_property_value_length(reply.get()) / 4};
    }

    bool hasWindowManager() {
        return !cardinals(m_root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty();
    }

  protected:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

}  // namespace tintwick::test
