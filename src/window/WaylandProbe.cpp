/*
 * Finds out by trying: it connects to the compositor's socket, closes it again, and then looks
 * through the plugin folders for a file name prefix. The two checks run in that order and the
 * first failure is the one told, so a missing compositor is named before a missing plugin. The
 * environment is read afresh on each call.
 */
#include "window/WaylandProbe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "window/DisplayName.h"

namespace tintwick {
namespace {

// getenv gives null for an unset variable, from which no string_view may be built. Unset and empty
// look alike to the callers.
std::string_view Value(const char* variable) {
    return variable != nullptr ? variable : "";
}

// Whether a compositor listens at `path`. A full queue still counts: the
// compositor is there, only busy.
bool Listens(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating null as well, hence >= and the size() + 1 copied
    // below.
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return true;  // not the display's fault; the toolkit may fare better
    }
    // errno is read before close(), which may overwrite it.
    const bool listens =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        errno == EAGAIN || errno == EINPROGRESS;
    close(fd);
    return listens;
}

}  // namespace

std::vector<std::string> PlatformPluginFolders() {
    std::vector<std::string> folders{QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() +
                                     "/platforms"};
    const std::string_view added = Value(std::getenv("QT_PLUGIN_PATH"));
    // Empty pieces are skipped: "/a::/b" adds /a/platforms and /b/platforms, and an empty list
    // adds nothing.
    for (std::size_t start = 0; start <= added.size();) {
        std::size_t end = added.find(':', start);
        if (end == std::string_view::npos) {
            end = added.size();
        }
        if (end > start) {
            folders.push_back(std::string(added.substr(start, end - start)) + "/platforms");
        }
        start = end + 1;
    }
    // Taken as a single folder, neither split at colons nor given "/platforms".
    if (const std::string_view own = Value(std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"));
        !own.empty()) {
        folders.emplace_back(own);
    }
    return folders;
}

bool HasWaylandPlugin(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        // A folder that is missing or cannot be read holds none.
        std::error_code error;
        // The error_code forms report failure without throwing; an error ends this folder and the
        // search moves on to the next.
        for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            if (entry->path().filename().string().starts_with("libqwayland")) {
                return true;
            }
        }
    }
    return false;
}

std::string WaylandProblem() {
    std::string name(Value(std::getenv("WAYLAND_DISPLAY")));
    if (name.empty()) {
        name = "wayland-0";
    }
    const std::string shown = PrintableDisplayName(name);
    // A compositor that started this program may have handed it its
    // connection; then there is no socket to look for.
    if (Value(std::getenv("WAYLAND_SOCKET")).empty()) {
        std::string path = name;
        if (!name.starts_with('/')) {
            const std::string_view runtime = Value(std::getenv("XDG_RUNTIME_DIR"));
            if (runtime.empty()) {
                return "cannot open display " + shown + " (XDG_RUNTIME_DIR is not set)";
            }
            path = std::string(runtime) + "/" + name;
        }
        if (!Listens(path)) {
            return "cannot open display " + shown;
        }
    }
    // Also reached with an inherited connection, which needs the plugin just the same.
    if (!HasWaylandPlugin(PlatformPluginFolders())) {
        return "cannot open display " + shown +
               ": Qt's Wayland support is not installed (Debian package qt6-wayland)";
    }
    return {};
}

}  // namespace tintwick
