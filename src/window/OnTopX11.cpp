#include "form/OnTop.h"

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>
#include "window/XcbSupport.h"

namespace tintwick {

namespace {

// EWMH _NET_WM_STATE client message: data[0] action, data[1] first property,
// data[3] source indication.
constexpr std::uint32_t kStateRemove = 0;
constexpr std::uint32_t kStateAdd = 1;
constexpr std::uint32_t kSourceApplication = 1;
// ICCCM WM_STATE: a window the window manager does not (or no longer) manage.
constexpr std::uint32_t kWmStateWithdrawn = 0;
constexpr std::uint32_t kMaxStateAtoms = 1024;

struct Atoms {
    xcb_atom_t netWmState = XCB_ATOM_NONE;
    xcb_atom_t netWmStateAbove = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
};

bool InternAtoms(xcb_connection_t* connection, Atoms& atoms) {
    return xcb::InternAtoms(connection, {{"_NET_WM_STATE", &atoms.netWmState},
                                         {"_NET_WM_STATE_ABOVE", &atoms.netWmStateAbove},
                                         {"WM_STATE", &atoms.wmState}});
}

// True while the window manager manages the window (normal or iconic); then
// only a client message may change its state. `reply` is the window's
// WM_STATE property.
bool IsManaged(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 32 || xcb_get_property_value_length(reply) < 4) {
        return false;
    }
    const auto* state = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    return state[0] != kWmStateWithdrawn;
}

// A window that is not managed yet keeps the state the window manager reads
// when it maps the window. The other atoms in the property, read in `reply`,
// are kept.
void EditStateProperty(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms,
                       const xcb_get_property_reply_t* reply, bool add) {
    std::vector<xcb_atom_t> states;
    if (reply != nullptr && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        states.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }

    const bool present =
        std::find(states.begin(), states.end(), atoms.netWmStateAbove) != states.end();
    if (present == add) {
        return;
    }
    if (add) {
        states.push_back(atoms.netWmStateAbove);
    } else {
        std::erase(states, atoms.netWmStateAbove);
    }
    if (states.empty()) {
        xcb::Discard(connection, xcb_delete_property_checked(connection, window, atoms.netWmState));
    } else {
        xcb::Discard(connection,
                     xcb_change_property_checked(
                         connection, XCB_PROP_MODE_REPLACE, window, atoms.netWmState, XCB_ATOM_ATOM,
                         32, static_cast<std::uint32_t>(states.size()), states.data()));
    }
}

void RequestAbove(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root,
                  const Atoms& atoms, bool add) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms.netWmState;
    message.data.data32[0] = add ? kStateAdd : kStateRemove;
    message.data.data32[1] = atoms.netWmStateAbove;
    message.data.data32[2] = 0;
    message.data.data32[3] = kSourceApplication;
    xcb::Discard(connection, xcb_send_event_checked(connection, 0, root,
                                                    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                                        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                                    reinterpret_cast<const char*>(&message)));
}

void ApplyAbove(std::uintptr_t handle, bool add) {
    if (handle == 0 || handle > std::numeric_limits<xcb_window_t>::max()) {
        return;
    }
    xcb_connection_t* connection = xcb::ToolkitConnection();
    if (connection == nullptr) {
        return;
    }
    const auto window = static_cast<xcb_window_t>(handle);

    // Two round trips, which a start waits for: the geometry (it also tells
    // whether the handle names a window at all, and on which root) with the
    // atoms, then both state properties.
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(connection, window);
    Atoms atoms;
    const bool interned = InternAtoms(connection, atoms);
    const auto geometry = xcb::Fetch(xcb_get_geometry_reply, connection, geometryCookie);
    if (geometry == nullptr || !interned) {
        return;
    }
    const xcb_get_property_cookie_t wmStateCookie =
        xcb_get_property(connection, 0, window, atoms.wmState, atoms.wmState, 0, 1);
    const xcb_get_property_cookie_t netWmStateCookie =
        xcb_get_property(connection, 0, window, atoms.netWmState, XCB_ATOM_ATOM, 0, kMaxStateAtoms);
    const auto wmState = xcb::Fetch(xcb_get_property_reply, connection, wmStateCookie);
    const auto netWmState = xcb::Fetch(xcb_get_property_reply, connection, netWmStateCookie);

    // A window that is not managed (never shown, hidden again, or shown a
    // moment ago and not yet taken over by the window manager) gets the
    // property edited. The client message follows in every case: a window
    // manager ignores it for windows it does not manage, and if it takes the
    // window over between our property edit and the message, the message
    // still reaches it, so neither order of events loses the request.
    if (!IsManaged(wmState.get())) {
        EditStateProperty(connection, window, atoms, netWmState.get(), add);
    }
    RequestAbove(connection, window, geometry->root, atoms, add);
    xcb_flush(connection);
}

}  // namespace

void SetOnTop(std::uintptr_t handle) {
    ApplyAbove(handle, true);
}

void ClearOnTop(std::uintptr_t handle) {
    ApplyAbove(handle, false);
}

}  // namespace tintwick
