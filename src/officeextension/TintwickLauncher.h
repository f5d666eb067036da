#pragma once

#include <optional>
#include <string>

namespace tintwick {

// Starts the bridge and Tintwick from inside the office, or brings the
// Tintwick that runs to the front. The programs are found in a folder fixed
// at build time (the build tree's, then the installed one), never through
// PATH or a shell, and run as children of init: the office keeps no child
// to wait for, and they outlive it.
class TintwickLauncher {
  public:
    // Where the programs are, both of them; nullopt when in no folder that
    // only root or this user can write to.
    static std::optional<std::string> ProgramFolder();

    // The office window's place on the screen, in pixels.
    struct Area {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // Starts the bridge on the pipe (it ends at once when one runs) and
    // raises Tintwick's window, or starts Tintwick beside `office`. Blocks
    // for a moment only: it is run on a thread of its own.
    static void Open(const std::string& folder, const std::string& pipe, const Area& office);
};

}  // namespace tintwick
