#include "officeextension/TintwickLauncher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tintwick {
namespace {

constexpr char kBridge[] = "tintwick-libreoffice";
constexpr char kTintwick[] = "tintwick";
// Tintwick's window in its default layout, frame included, near enough to
// keep it on the screen.
constexpr int kTintwickWidth = 270;

// Whether a file or folder may be trusted to run from: only root or this
// user can have put it there or changed it.
bool Trusted(const std::string& path, bool folder) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 ||
        (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))) {
        return false;
    }
    return (info.st_uid == 0 || info.st_uid == getuid()) &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Runs the program with these arguments as a grandchild that init adopts.
// Between fork and exec only async-signal-safe calls: the office has threads.
bool Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        // execv takes char* for C's sake and writes nothing through it.
        argv.push_back(
            const_cast<char*>(argument.c_str()));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        setsid();
        const pid_t grandchild = fork();
        if (grandchild != 0) {
            _exit(grandchild < 0 ? 1 : 0);
        }
        // What the office blocks or ignores is not the programs' business.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        for (int signal = 1; signal < NSIG; ++signal) {
            sigaction(signal, &standard, nullptr);
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
        }
        // The office's own files and sockets, the pipe's listener among them,
        // must not live on in the programs.
        close_range(3, ~0U, 0);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct XcbFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, XcbFree>;

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

XcbReply<xcb_get_property_reply_t> Property(xcb_connection_t* x, xcb_window_t window,
                                            xcb_atom_t name, xcb_atom_t type) {
    return XcbReply<xcb_get_property_reply_t>(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, name, type, 0, 1024), nullptr));
}

// Tintwick's window on this display, run by this user; 0 when there is none.
xcb_window_t FindTintwick(xcb_connection_t* x, xcb_window_t root) {
    const xcb_atom_t clients = Atom(x, "_NET_CLIENT_LIST");
    const xcb_atom_t pidAtom = Atom(x, "_NET_WM_PID");
    const auto list = Property(x, root, clients, XCB_ATOM_WINDOW);
    if (!list || list->format != 32) {
        return 0;
    }
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    for (int i = 0; i < count; ++i) {
        const auto wmClass = Property(x, windows[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        if (!wmClass) {
            continue;
        }
        // "instance\0class\0": the program's name comes first.
        const auto* text = static_cast<const char*>(xcb_get_property_value(wmClass.get()));
        const std::string instance(
            text, strnlen(text, std::size_t(xcb_get_property_value_length(wmClass.get()))));
        if (instance != kTintwick) {
            continue;
        }
        const auto pid = Property(x, windows[i], pidAtom, XCB_ATOM_CARDINAL);
        if (!pid || pid->format != 32 || xcb_get_property_value_length(pid.get()) != 4) {
            continue;
        }
        struct stat process {};
        const std::string path =
            "/proc/" +
            std::to_string(*static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get())));
        if (stat(path.c_str(), &process) == 0 && process.st_uid == getuid()) {
            return windows[i];
        }
    }
    return 0;
}

// Asks the window manager to bring the window to the front, as a pager or a
// task bar does, which it honours even while another program has the focus.
void Raise(xcb_connection_t* x, xcb_window_t root, xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(x, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 2;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(x);
}

xcb_window_t ActiveWindow(xcb_connection_t* x, xcb_window_t root) {
    const auto active = Property(x, root, Atom(x, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (!active || active->format != 32 || xcb_get_property_value_length(active.get()) != 4) {
        return 0;
    }
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(active.get()));
}

}  // namespace

std::optional<std::string> TintwickLauncher::ProgramFolder() {
    for (const char* folder : {TINTWICK_BUILD_PROGRAMS, TINTWICK_INSTALLED_PROGRAMS}) {
        const std::string path(folder);
        if (!path.empty() && Trusted(path, true) && Trusted(path + "/" + kBridge, false) &&
            Trusted(path + "/" + kTintwick, false) &&
            access((path + "/" + kBridge).c_str(), X_OK) == 0 &&
            access((path + "/" + kTintwick).c_str(), X_OK) == 0) {
            return path;
        }
    }
    return std::nullopt;
}

void TintwickLauncher::Open(const std::string& folder, const std::string& pipe,
                            const Area& office) {
    static std::mutex opening;
    const std::lock_guard lock(opening);
    Spawn({folder + "/" + kBridge, "--pipe", pipe});
    // Without an X display (a Wayland session without XWayland) there is no
    // window to look for, and Tintwick finds its own way to the screen.
    xcb_connection_t* x = std::getenv("DISPLAY") ? xcb_connect(nullptr, nullptr) : nullptr;
    if (x && xcb_connection_has_error(x)) {
        xcb_disconnect(x);
        x = nullptr;
    }
    std::vector<std::string> tintwick = {folder + "/" + kTintwick};
    if (x) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        if (const xcb_window_t running = FindTintwick(x, screen->root); running != 0) {
            // The office gives the focus back to its own window as its menu
            // closes, which may come after the raise: asked again until it
            // holds, for a bounded time.
            int held = 0;
            for (int i = 0; i < 40 && held < 10; ++i) {
                if (ActiveWindow(x, screen->root) == running) {
                    ++held;
                } else {
                    held = 0;
                    Raise(x, screen->root, running);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            xcb_disconnect(x);
            return;
        }
        // Beside the office's window on its right; where the screen ends
        // first, over the office window's right edge.
        const int right = office.x + office.width;
        const int left = right + kTintwickWidth <= screen->width_in_pixels
                             ? right
                             : std::max(0, screen->width_in_pixels - kTintwickWidth);
        tintwick.push_back("/x=" + std::to_string(left));
        tintwick.push_back("/y=" + std::to_string(std::max(0, office.y)));
    }
    if (Spawn(tintwick) && x) {
        // Until its window is there, a second click would start another:
        // the next Open waits for this one.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        for (int i = 0; i < 100 && FindTintwick(x, root) == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (x) {
        xcb_disconnect(x);
    }
}

}  // namespace tintwick
