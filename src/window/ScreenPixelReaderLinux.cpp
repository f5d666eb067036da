#include <QDBusConnection>
#include <QGuiApplication>

#include "window/PortalPixelReader.h"
#include "window/ScreenPixelReader.h"
#include "window/UnavailablePixelReader.h"
#include "window/X11PixelReader.h"

// On X11 the program reads the screen itself; in a Wayland session only the
// desktop's portal may, and only when it runs.

namespace tintwick {

std::unique_ptr<ScreenPixelReader> CreateScreenPixelReader() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        if (std::unique_ptr<ScreenPixelReader> reader = CreateX11PixelReader()) {
            return reader;
        }
    } else if (platform.startsWith(QLatin1String("wayland"))) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (PortalPixelReader::isPresent(bus)) {
            return std::make_unique<PortalPixelReader>(bus);
        }
        return std::make_unique<UnavailablePixelReader>(
            u"Picking a color from the screen needs the desktop portal "
            u"(xdg-desktop-portal), which is not running in this session.");
    }
    return std::make_unique<UnavailablePixelReader>(
        std::u16string(UnavailablePixelReader::kNoScreenAccess));
}

}  // namespace tintwick
