#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "window/Form1.h"

namespace {

// Without any display the toolkit would abort with a trace; say it in one line.
bool DisplayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0' && std::string_view(platform).substr(0, 3) != "xcb" &&
        std::string_view(platform).substr(0, 7) != "wayland") {
        return true;  // offscreen, vnc, ...: the platform needs no display server
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

int main(int argc, char** argv) {
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "tintwick: no display found (DISPLAY and WAYLAND_DISPLAY are not set)\n");
        return 1;
    }
    QApplication app(argc, argv);
    tintwick::Form1 form;
    form.show();
    return app.exec();
}
