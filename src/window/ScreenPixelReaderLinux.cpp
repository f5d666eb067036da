#include <QDBusConnection>
#include <QGuiApplication>

#include "bus/protocol/SessionBusExists.h"
#include "form/ScreenPixelReader.h"
#include "form/UnavailablePixelReader.h"
#include "window/PortalPixelReader.h"
#include "window/X11PixelReader.h"

// On X11 the program reads the screen itself; in a Wayland session only the
// desktop's portal may, and only when it runs.

namespace tintwick {
namespace {

// A Wayland session, whichever way the toolkit talks to it: through the X
// server of a Wayland desktop (XWayland) the root window holds only the
// other X programs' windows, not the screen.
bool IsWaylandSession() {
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

std::unique_ptr<ScreenPixelReader> CreateScreenPixelReader() {
    const QString platform = QGuiApplication::platformName();
    const bool x11 = platform == QLatin1String("xcb");
    if (x11 || platform.startsWith(QLatin1String("wayland"))) {
        // Without a session bus there is no portal either, and asking the
        // toolkit's bus library for one would start a bus daemon that
        // outlives the program.
        if ((!x11 || IsWaylandSession()) && SessionBusExists()) {
            QDBusConnection bus = QDBusConnection::sessionBus();
            if (PortalPixelReader::isPresent(bus)) {
                return std::make_unique<PortalPixelReader>(bus);
            }
        }
        if (x11) {
            // Under XWayland without a portal this still sees the X programs.
            if (std::unique_ptr<ScreenPixelReader> reader = CreateX11PixelReader()) {
                return reader;
            }
        } else {
            return std::make_unique<UnavailablePixelReader>(
                u"Picking a color from the screen needs the desktop portal "
                u"(xdg-desktop-portal), which is not running in this session.");
        }
    }
    return std::make_unique<UnavailablePixelReader>(
        std::u16string(UnavailablePixelReader::kNoScreenAccess));
}

}  // namespace tintwick
