#include <windows.h>

#include <string>

#include "automation/DeferredClassFactory.h"
#include "com/ComClassFactory.h"
#include "com/ComSession.h"
#include "startup/CommandLine.h"
#include "startup/Startup.h"
#include "win32/MainWindow.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The command line comes from GetCommandLineW, less the program's name.
    const std::u16string commandLine = tintwick::ProcessCommandLine(0, nullptr);
    const std::u16string executableName = tintwick::ExecutableName(0, nullptr);

    // COM for the drawing application; the connection is made when a Get or
    // Set button is first pressed. Both outlive the window.
    tintwick::ComSession com;
    tintwick::DeferredClassFactory drawingApplication(
        [] { return std::make_unique<tintwick::ComClassFactory>(); });

    tintwick::win32::MainWindow window;
    if (window.handle() == nullptr) {
        return 1;
    }
    window.setClassFactory(drawingApplication);
    if (!tintwick::RunLoad(window, u"" TINTWICK_APP_TITLE, commandLine, executableName)) {
        return 0;
    }
    window.show();
    return window.runMessageLoop();
}
