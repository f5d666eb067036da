#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "startup/CommandLine.h"
#include "startup/Startup.h"
#include "window/Form1.h"

namespace {

// Without any display the toolkit would abort with a trace; say it in one line.
bool DisplayAvailable() {
    const std::string_view platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    if (!platform.empty() && !platform.starts_with("xcb") && !platform.starts_with("wayland")) {
        return true;  // offscreen, vnc, ...: no display server needed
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
    // Read before the toolkit takes the options it knows out of argv: every
    // argument is the program's own, and an unknown one brings the usage message.
    const std::u16string commandLine = tintwick::ProcessCommandLine(argc, argv);
    const std::u16string executableName = tintwick::ExecutableName(argc, argv);
    QApplication app(argc, argv);
    tintwick::Form1 form;
    // A window that was never shown does not end the event loop when it is
    // closed, so the loop is entered only when the window is shown.
    const bool show = tintwick::RunLoad(form, u"" TINTWICK_APP_TITLE, commandLine, executableName);
    if (!show) {
        return 0;
    }
    form.show();
    return app.exec();
}
