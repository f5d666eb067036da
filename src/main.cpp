#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>

#include "automation/DeferredClassFactory.h"
#include "bus/client/BusClassFactory.h"
#include "startup/CommandLine.h"
#include "startup/Startup.h"
#include "window/FontConfigurationPreload.h"
#include "window/MainWindow.h"
#include "window/ToolkitStart.h"

int main(int argc, char** argv) {
    // Every argument is the program's own, and an unknown one brings the usage
    // message; the toolkit gets none of them.
    tintwick::ToolkitStart toolkit(argc > 0 ? argv[0] : nullptr, "tintwick");
    if (!toolkit.problem().empty()) {
        std::fprintf(stderr, "tintwick: %s\n", toolkit.problem().c_str());
        return 1;
    }
    // Loaded beside the toolkit's own start, which needs no font.
    tintwick::FontConfigurationPreload fontConfiguration;
    const std::u16string commandLine = tintwick::ProcessCommandLine(argc, argv);
    const std::u16string executableName = tintwick::ExecutableName(argc, argv);
    QApplication app(toolkit.argc(), toolkit.argv());
    // The drawing application is reached over the session bus, connected to
    // when a Get or Set button is first pressed. It outlives the window.
    tintwick::DeferredClassFactory drawingApplication(
        [] { return std::make_unique<tintwick::BusClassFactory>(); });
    fontConfiguration.wait();
    tintwick::qt::MainWindow form;
    form.setClassFactory(drawingApplication);
    // A window that was never shown does not end the event loop when it is
    // closed, so the loop is entered only when the window is shown.
    const bool show = tintwick::RunLoad(form, u"" TINTWICK_APP_TITLE, commandLine, executableName);
    if (!show) {
        return 0;
    }
    form.show();
    return app.exec();
}
