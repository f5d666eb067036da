#pragma once

#include <memory>
#include <string>

#include "window/DisplayProbe.h"
#include "window/DisplayRoute.h"

namespace tintwick {

// What the toolkit's application object is started with, decided before it
// exists: the display it is to use (X11 wherever an X server is named and the
// user chose no platform), and whether that display can be opened at all.
//
// The toolkit's command line holds the program's name and, where X11 is
// preferred, the platform option; none of the user's arguments reach it, so
// that one such as "-platformpluginpath DIR" cannot switch on one of its
// options. The object must outlive the application object, which keeps
// references to argc() and argv(); it also holds the connection that probed
// the X server (see DisplayProbe).
class ToolkitStart {
  public:
    // argv0: the program's own argv[0] (may be null); fallbackName stands in
    // for a missing one.
    ToolkitStart(const char* argv0, const char* fallbackName);
    ToolkitStart(const ToolkitStart&) = delete;
    ToolkitStart& operator=(const ToolkitStart&) = delete;

    // Empty when the toolkit can start; otherwise one line saying why no
    // window can be shown, without the program's name.
    const std::string& problem() const { return m_problem; }

    int& argc() { return m_argc; }
    char** argv() { return m_argv; }

  private:
    std::string m_program;
    std::string m_problem;
    std::unique_ptr<DisplayProbe> m_probe;
    char m_platformOption[10] = "-platform";
    char m_platform[4] = "xcb";
    int m_argc = 1;
    char* m_argv[4] = {};
};

}  // namespace tintwick
