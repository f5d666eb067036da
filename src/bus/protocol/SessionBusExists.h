#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace tintwick {

// Whether there is a session bus to connect to at all: the address the
// desktop session gives, or the bus socket of the user's runtime folder.
// Neither means no desktop session; then nothing may be started in its
// place, as some bus libraries do (a bus daemon that outlives the program).
inline bool SessionBusExists() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) {
        return false;
    }
    struct stat about {};
    return stat((std::string(runtime) + "/bus").c_str(), &about) == 0 && S_ISSOCK(about.st_mode);
}

}  // namespace tintwick
