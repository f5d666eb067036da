#pragma once

// Small helpers for the X11 platform modules, which talk to the X server
// over the toolkit's own xcb connection. Include only where QT_CONFIG(xcb).

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QGuiApplication>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace tintwick::xcb {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The toolkit's connection; none on other platforms (Wayland, offscreen),
// where there is no X server to ask.
inline xcb_connection_t* ToolkitConnection() {
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The reply to a request. Errors are of no interest (a missing reply says
// enough) and are dropped here instead of reaching the toolkit's log.
template <typename ReplyFunction, typename Cookie>
auto Fetch(ReplyFunction replyFunction, xcb_connection_t* connection, Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    auto* reply = replyFunction(connection, cookie, &error);
    std::free(error);
    return Reply<std::remove_pointer_t<decltype(reply)>>(reply);
}

// For requests whose answer, errors included, is ignored.
template <typename Cookie>
void Discard(xcb_connection_t* connection, Cookie cookie) {
    xcb_discard_reply(connection, cookie.sequence);
}

// Looks up every named atom in one round trip; false when any is missing.
inline bool InternAtoms(xcb_connection_t* connection,
                        std::initializer_list<std::pair<const char*, xcb_atom_t*>> atoms) {
    constexpr std::size_t kMaxAtoms = 8;
    xcb_intern_atom_cookie_t cookies[kMaxAtoms];
    std::size_t count = 0;
    for (const auto& [name, target] : atoms) {
        if (count == kMaxAtoms) {
            return false;
        }
        cookies[count++] = xcb_intern_atom(
            connection, 0, static_cast<std::uint16_t>(std::char_traits<char>::length(name)), name);
    }
    bool ok = true;
    std::size_t i = 0;
    for (const auto& [name, target] : atoms) {
        const auto reply = Fetch(xcb_intern_atom_reply, connection, cookies[i++]);
        if (reply == nullptr) {
            ok = false;
        } else {
            *target = reply->atom;
        }
    }
    return ok;
}

}  // namespace tintwick::xcb
