#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include "window/FrameExtents.h"

#include <xcb/xcb.h>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>
#include "window/XcbSupport.h"

namespace tintwick {

namespace {

// No window manager draws a border this wide; a property claiming one is
// not believed.
constexpr std::uint32_t kMaxExtent = 4096;
constexpr std::uint32_t kMaxSupportedAtoms = 4096;
// How often the answer is looked for while waiting. Each look is one round
// trip; the toolkit's own connection is shared, so its events are left to it
// and the property is read instead of watched.
constexpr auto kPollInterval = std::chrono::microseconds(200);

struct Atoms {
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
    xcb_atom_t requestFrameExtents = XCB_ATOM_NONE;
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t supportingWmCheck = XCB_ATOM_NONE;
};

std::optional<xcb_window_t> WindowOf(std::uintptr_t handle) {
    if (handle == 0 || handle > std::numeric_limits<xcb_window_t>::max()) {
        return std::nullopt;
    }
    return static_cast<xcb_window_t>(handle);
}

bool InternAtoms(xcb_connection_t* connection, Atoms& atoms) {
    return xcb::InternAtoms(connection, {{"_NET_FRAME_EXTENTS", &atoms.frameExtents},
                                         {"_NET_REQUEST_FRAME_EXTENTS", &atoms.requestFrameExtents},
                                         {"_NET_SUPPORTED", &atoms.supported},
                                         {"_NET_SUPPORTING_WM_CHECK", &atoms.supportingWmCheck}});
}

xcb_get_property_cookie_t AskProperty(xcb_connection_t* connection, xcb_window_t window,
                                      xcb_atom_t property, xcb_atom_t type, std::uint32_t length) {
    return xcb_get_property(connection, 0, window, property, type, 0, length);
}

// The 32-bit values of a property of the given type; empty when the window
// or the property does not exist or has another form.
std::vector<std::uint32_t> Values(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                                  xcb_atom_t type) {
    const auto reply = xcb::Fetch(xcb_get_property_reply, connection, cookie);
    if (reply == nullptr || reply->format != 32 || reply->type != type) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

std::optional<FrameExtents> ReadExtents(xcb_connection_t* connection, xcb_window_t window,
                                        const Atoms& atoms) {
    const std::vector<std::uint32_t> values = Values(
        connection, AskProperty(connection, window, atoms.frameExtents, XCB_ATOM_CARDINAL, 4),
        XCB_ATOM_CARDINAL);
    if (values.size() != 4 ||
        std::any_of(values.begin(), values.end(), [](std::uint32_t v) { return v > kMaxExtent; })) {
        return std::nullopt;
    }
    return FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]),
                        static_cast<int>(values[2]), static_cast<int>(values[3])};
}

struct WindowManager {
    bool reportsExtents = false;   // sets _NET_FRAME_EXTENTS on the windows it manages
    bool answersRequests = false;  // answers _NET_REQUEST_FRAME_EXTENTS
};

// What the running window manager says it supports. A window manager is
// believed to run only while its check window exists and names itself: a
// root property left behind by one that has exited promises nothing.
WindowManager AskWindowManager(xcb_connection_t* connection, xcb_window_t root,
                               const Atoms& atoms) {
    const auto checkCookie =
        AskProperty(connection, root, atoms.supportingWmCheck, XCB_ATOM_WINDOW, 1);
    const auto supportedCookie =
        AskProperty(connection, root, atoms.supported, XCB_ATOM_ATOM, kMaxSupportedAtoms);
    const std::vector<std::uint32_t> check = Values(connection, checkCookie, XCB_ATOM_WINDOW);
    const std::vector<std::uint32_t> supported = Values(connection, supportedCookie, XCB_ATOM_ATOM);
    if (check.empty()) {
        return {};
    }
    const std::vector<std::uint32_t> self = Values(
        connection, AskProperty(connection, check[0], atoms.supportingWmCheck, XCB_ATOM_WINDOW, 1),
        XCB_ATOM_WINDOW);
    if (self.empty() || self[0] != check[0]) {
        return {};
    }
    const auto lists = [&supported](xcb_atom_t atom) {
        return std::find(supported.begin(), supported.end(), atom) != supported.end();
    };
    WindowManager wm;
    wm.answersRequests = lists(atoms.requestFrameExtents);
    wm.reportsExtents = wm.answersRequests || lists(atoms.frameExtents);
    return wm;
}

void RequestExtents(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root,
                    const Atoms& atoms) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms.requestFrameExtents;
    xcb::Discard(connection, xcb_send_event_checked(connection, 0, root,
                                                    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                                        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                                    reinterpret_cast<const char*>(&message)));
}

}  // namespace

std::optional<FrameExtents> CurrentFrameExtents(std::uintptr_t handle) {
    xcb_connection_t* connection = xcb::ToolkitConnection();
    const std::optional<xcb_window_t> window = WindowOf(handle);
    Atoms atoms;
    if (connection == nullptr || !window || !InternAtoms(connection, atoms)) {
        return std::nullopt;
    }
    return ReadExtents(connection, *window, atoms);
}

FrameEstimate EstimateFrameExtents(std::uintptr_t handle, std::chrono::milliseconds wait) {
    const auto start = std::chrono::steady_clock::now();
    xcb_connection_t* connection = xcb::ToolkitConnection();
    const std::optional<xcb_window_t> window = WindowOf(handle);
    if (connection == nullptr || !window) {
        return {};
    }
    // The geometry also tells whether the handle names a window, and on
    // which root; it travels together with the atoms.
    const auto geometryCookie = xcb_get_geometry(connection, *window);
    Atoms atoms;
    const bool interned = InternAtoms(connection, atoms);
    const auto geometry = xcb::Fetch(xcb_get_geometry_reply, connection, geometryCookie);
    if (geometry == nullptr || !interned) {
        return {};
    }

    const WindowManager wm = AskWindowManager(connection, geometry->root, atoms);
    FrameEstimate estimate;
    if (!wm.reportsExtents) {
        return estimate;
    }
    estimate.status = FrameEstimate::Status::Later;
    if (!wm.answersRequests) {
        return estimate;
    }

    // Extents left from an earlier showing would pass for the answer; they
    // are dropped first so that only the window manager's new answer counts.
    xcb::Discard(connection, xcb_delete_property_checked(connection, *window, atoms.frameExtents));
    RequestExtents(connection, *window, geometry->root, atoms);
    xcb_flush(connection);
    const auto deadline = start + wait;
    for (;;) {
        if (const std::optional<FrameExtents> extents = ReadExtents(connection, *window, atoms)) {
            estimate.status = FrameEstimate::Status::Known;
            estimate.extents = *extents;
            return estimate;
        }
        if (xcb_connection_has_error(connection) != 0 ||
            std::chrono::steady_clock::now() >= deadline) {
            return estimate;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace tintwick
