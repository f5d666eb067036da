#pragma once

#include <filesystem>
#include <string>

namespace tintwick::test {

// An X display name that no server answers: neither its socket nor its lock
// file exists. Servers started for the tests take the lowest free numbers,
// so the search starts far above them.
inline std::string UnusedDisplay() {
    for (int number = 47000;; ++number) {
        const std::string n = std::to_string(number);
        std::error_code error;
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + n, error) &&
            !std::filesystem::exists("/tmp/.X" + n + "-lock", error)) {
            return ":" + n;
        }
    }
}

}  // namespace tintwick::test
