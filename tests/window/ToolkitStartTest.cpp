#include "window/ToolkitStart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "UnusedDisplay.h"

namespace tintwick {
namespace {

// The toolkit's command line and the start-up problem for each way the
// environment can name a display. No X server answers the display named
// here, so every X11 route must report it instead of starting the toolkit.
struct Case {
    const char* name;
    const char* platform;  // QT_QPA_PLATFORM; null: unset
    bool x11;              // DISPLAY names the unused display
    const char* wayland;   // WAYLAND_DISPLAY; null: unset
    bool choosesX11;       // "-platform xcb" is handed to the toolkit
    std::string problem;   // "@" stands for the display's name
};

void Set(const char* variable, const char* value) {
    if (value != nullptr) {
        setenv(variable, value, 1);
    } else {
        unsetenv(variable);
    }
}

TEST(ToolkitStartTest, ChoosesTheDisplayAndReportsOneThatCannotBeOpened) {
    const std::string display = test::UnusedDisplay();
    const std::string none = "no display found (DISPLAY and WAYLAND_DISPLAY are not set)";
    const std::string closed = "cannot open display @";
    const Case cases[] = {
        {"X11 only", nullptr, true, nullptr, true, closed},
        {"X11 beside Wayland is still X11", nullptr, true, "wayland-0", true, closed},
        {"Wayland only: the toolkit's choice", nullptr, false, "wayland-0", false, ""},
        {"nothing named", nullptr, false, nullptr, false, none},
        {"empty values count as unset", "", false, "", false, none},
        {"the user's xcb is probed, not replaced", "xcb", true, nullptr, false, closed},
        {"xcb with options", "xcb:foo", true, "wayland-0", false, closed},
        {"xcb without DISPLAY", "xcb", false, "wayland-0", false,
         "cannot open display (DISPLAY is not set)"},
        {"the user's wayland", "wayland", true, "wayland-0", false, ""},
        {"the user's own order", "wayland;xcb", true, "wayland-0", false, ""},
        {"wayland with nothing named", "wayland", false, nullptr, false, none},
        {"offscreen needs no server", "offscreen", false, nullptr, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set("QT_QPA_PLATFORM", c.platform);
        Set("DISPLAY", c.x11 ? display.c_str() : nullptr);
        Set("WAYLAND_DISPLAY", c.wayland);
        ToolkitStart start("/usr/bin/prog", "fallback");

        std::vector<std::string> argv(start.argv(), start.argv() + start.argc());
        EXPECT_EQ(start.argv()[start.argc()], nullptr);
        std::vector<std::string> expected{"/usr/bin/prog"};
        if (c.choosesX11) {
            expected.insert(expected.end(), {"-platform", "xcb"});
        }
        EXPECT_EQ(argv, expected);
        std::string problem = c.problem;
        if (const auto at = problem.find('@'); at != std::string::npos) {
            problem.replace(at, 1, display);
        }
        EXPECT_EQ(start.problem(), problem);
    }
}

TEST(ToolkitStartTest, AMissingProgramNameAndAnOddDisplayName) {
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", "two\nlines\x7f", 1);
    ToolkitStart start(nullptr, "fallback");
    EXPECT_STREQ(start.argv()[0], "fallback");
    EXPECT_EQ(start.problem(), "cannot open display two\\x0Alines\\x7F");
}

}  // namespace
}  // namespace tintwick
