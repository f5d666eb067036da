/*
 * Checks how ToolkitStart turns environment variables into the toolkit's argument list and a
 * start-up problem text, empty when there is none. A case sets or unsets the variables, builds a
 * ToolkitStart and compares its results, so the variables must be in place before construction.
 * They belong to the whole process and are not restored, so a value left by one case lasts until
 * later code changes it. WaylandDesk supplies a listening socket and a plugin file on disk, so
 * Wayland cases can succeed without a real compositor.
 */
#include "window/ToolkitStart.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ListeningSocket.h"
#include "UnusedDisplay.h"
#include "window/WaylandProbe.h"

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

// Null removes the variable, while "" leaves it set but empty; the row "empty values count as
// unset" depends on that difference.
void Set(const char* variable, const char* value) {
    if (value != nullptr) {
        // The final 1 overwrites; with 0 the value from the previous row would stay.
        setenv(variable, value, 1);
    } else {
        unsetenv(variable);
    }
}

// A runtime folder with a compositor's socket that takes connections (and
// never speaks: the probe only connects), and a plugin folder with a
// Wayland platform plugin in it, which QT_PLUGIN_PATH names.
class WaylandDesk {
  public:
    // socketPath() reads folder_, so folder_ has to be initialized before compositor_.
    WaylandDesk() : folder_(MakeFolder()), compositor_(socketPath()) {
        std::filesystem::create_directories(folder_ / "plugins/platforms");
        std::ofstream(folder_ / "plugins/platforms/libqwayland-generic.so") << "";
        // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in
        // a constructor.
        EXPECT_TRUE(compositor_.listening());
    }
    ~WaylandDesk() { std::filesystem::remove_all(folder_); }
    std::string runtime() const { return folder_.string(); }
    std::string plugins() const { return (folder_ / "plugins").string(); }
    std::string socketPath() const { return (folder_ / "wayland-test").string(); }

  private:
    static std::filesystem::path MakeFolder() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array; the
        // returned path copies it before the array goes out of scope.
        char pattern[] = "/tmp/tintwick-wayland-XXXXXX";
        return mkdtemp(pattern);
    }

    // Members are initialized in declaration order, so this must stay above compositor_.
    std::filesystem::path folder_;
    test::ListeningSocket compositor_;
};

TEST(ToolkitStartTest, ChoosesTheDisplayAndReportsOneThatCannotBeOpened) {
    const std::string display = test::UnusedDisplay();
    const WaylandDesk desk;
    setenv("XDG_RUNTIME_DIR", desk.runtime().c_str(), 1);
    setenv("QT_PLUGIN_PATH", desk.plugins().c_str(), 1);
    const std::string none = "no display found (DISPLAY and WAYLAND_DISPLAY are not set)";
    const std::string closed = "cannot open display @";
    // choosesX11 is true only where the platform is unset and DISPLAY is set. For "wayland;xcb"
    // neither display answers, yet no problem is expected: a list of platforms is left to the
    // toolkit.
    const Case cases[] = {
        {"X11 only", nullptr, true, nullptr, true, closed},
        {"X11 beside Wayland is still X11", nullptr, true, "wayland-test", true, closed},
        {"Wayland only", nullptr, false, "wayland-test", false, ""},
        {"Wayland only, a compositor that is not there", nullptr, false, "wayland-9", false,
         "cannot open display wayland-9"},
        {"nothing named", nullptr, false, nullptr, false, none},
        {"empty values count as unset", "", false, "", false, none},
        {"the user's xcb is probed, not replaced", "xcb", true, nullptr, false, closed},
        {"xcb with options", "xcb:foo", true, "wayland-test", false, closed},
        {"xcb without DISPLAY", "xcb", false, "wayland-test", false,
         "cannot open display (DISPLAY is not set)"},
        {"the user's wayland", "wayland", true, "wayland-test", false, ""},
        {"the user's wayland, a compositor that is not there", "wayland", true, "wayland-9", false,
         "cannot open display wayland-9"},
        {"the user's own order", "wayland;xcb", true, "wayland-9", false, ""},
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
        // The list ends with a null entry that argc does not count, as main's argv does.
        EXPECT_EQ(start.argv()[start.argc()], nullptr);
        std::vector<std::string> expected{"/usr/bin/prog"};
        if (c.choosesX11) {
            expected.insert(expected.end(), {"-platform", "xcb"});
        }
        EXPECT_EQ(argv, expected);
        std::string problem = c.problem;
        // Rows without "@", such as the one naming wayland-9, are compared unchanged.
        if (const auto at = problem.find('@'); at != std::string::npos) {
            problem.replace(at, 1, display);
        }
        EXPECT_EQ(start.problem(), problem);
    }
}

// The ways a Wayland compositor is named, and the toolkit's Wayland plugin.
TEST(ToolkitStartTest, FindsTheWaylandCompositorAndPlugin) {
    const WaylandDesk desk;
    // libwayland prefers an inherited connection in WAYLAND_SOCKET to WAYLAND_DISPLAY, so it is
    // cleared to let the names below decide.
    unsetenv("WAYLAND_SOCKET");
    setenv("QT_PLUGIN_PATH", desk.plugins().c_str(), 1);
    // Empty texts stand for unset variables.
    const struct {
        const char* name;
        std::string runtime;
        std::string wayland;
        std::string platform;
        std::string x11;
        std::string problem;
    } cases[] = {
        {"an absolute path needs no runtime folder", "", desk.socketPath(), "", "", ""},
        {"a name needs the runtime folder", "", "wayland-test", "", "",
         "cannot open display wayland-test (XDG_RUNTIME_DIR is not set)"},
        {"the user's wayland and no compositor named: the default one", desk.runtime(), "",
         "wayland", ":0", "cannot open display wayland-0"},
        {"a name that is a folder", desk.runtime(), "plugins", "", "",
         "cannot open display plugins"},
    };
    const auto setOrUnset = [](const char* variable, const std::string& value) {
        Set(variable, value.empty() ? nullptr : value.c_str());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setOrUnset("XDG_RUNTIME_DIR", c.runtime);
        setOrUnset("WAYLAND_DISPLAY", c.wayland);
        setOrUnset("QT_QPA_PLATFORM", c.platform);
        setOrUnset("DISPLAY", c.x11);
        EXPECT_EQ(ToolkitStart("prog", "fallback").problem(), c.problem);
    }

    // Without the plugin the compositor is of no use.
    setenv("XDG_RUNTIME_DIR", desk.runtime().c_str(), 1);
    // This socket accepts connections, so the missing plugin is the only reason left for a
    // problem.
    setenv("WAYLAND_DISPLAY", "wayland-test", 1);
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("DISPLAY");
    unsetenv("QT_PLUGIN_PATH");
    // A plugin in one of the remaining folders would make the start succeed, so the message below
    // can be tested only where none is found.
    if (HasWaylandPlugin(PlatformPluginFolders())) {
        GTEST_SKIP() << "Qt's Wayland plugin is installed on this machine";
    }
    EXPECT_EQ(ToolkitStart("prog", "fallback").problem(),
              "cannot open display wayland-test: Qt's Wayland support is not installed (Debian "
              "package qt6-wayland)");
}

// A null program name is replaced by the second argument, and control characters in a display name
// are escaped in the problem text.
TEST(ToolkitStartTest, AMissingProgramNameAndAnOddDisplayName) {
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("WAYLAND_DISPLAY");
    // The newline, code 0x0A, is expected as the four characters \x0A and the delete character as
    // \x7F, which keeps the message on one line.
    setenv("DISPLAY", "two\nlines\x7f", 1);
    ToolkitStart start(nullptr, "fallback");
    EXPECT_STREQ(start.argv()[0], "fallback");
    EXPECT_EQ(start.problem(), "cannot open display two\\x0Alines\\x7F");
}

}  // namespace
}  // namespace tintwick
