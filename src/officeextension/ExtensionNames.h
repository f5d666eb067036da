#pragma once

#include <unistd.h>
#include <cstdlib>
#include <string>
#include <string_view>

// What the bridge and the extension it needs in LibreOffice both name: the
// service that makes a Set's undo step, the file users install, and the pipe
// the extension opens in every office of the user.
namespace tintwick {

inline constexpr char kSetUndoActionService[] = "org.tintwick.SetUndoAction";
inline constexpr char kSelectionReaderService[] = "org.tintwick.SelectionReader";
inline constexpr char kControllerLockService[] = "org.tintwick.ControllerLock";
inline constexpr char16_t kExtensionFile[] = u"tintwick.oxt";

// The command of the Tools menu's entry and of the toolbar button.
inline constexpr char kOpenTintwickCommand[] = "org.tintwick.tintwick:Open";

// An office started with this in its environment opens that pipe instead of
// the user's own (an office the bridge starts on a pipe of its own, a test's).
inline constexpr char kOfficePipeVariable[] = "TINTWICK_OFFICE_PIPE";

// The name goes into a connection text ("pipe,name=...;urp;"), where a comma
// or a semicolon would change what is connected to, and into the path of a
// socket, which has room for 64 more characters.
inline constexpr std::size_t kLongestPipeName = 64;
inline bool IsPipeName(std::string_view name) {
    if (name.empty() || name.size() > kLongestPipeName) {
        return false;
    }
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// The pipe of this user's offices: another user's number gives another name,
// and the socket's owner is checked besides.
inline std::string UserPipeName() {
    return "tintwick-" + std::to_string(getuid());
}

// Where LibreOffice's named pipe of that name lives for this user: "OSL_PIPE_",
// the user's number and the name, in the temporary folder.
inline std::string OfficePipePath(const std::string& name) {
    return "/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_" + name;
}

// The pipe an office started in this environment listens on; a name in the
// variable that is no pipe name counts as none.
inline std::string OfficePipeName() {
    const char* named = std::getenv(kOfficePipeVariable);
    return named && IsPipeName(named) ? std::string(named) : UserPipeName();
}

}  // namespace tintwick
