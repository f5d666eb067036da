/*
 * Supplies the command-line text and program name on POSIX systems from argv. The arguments are
 * joined into one text, which SplitArguments can cut again. The name comes from argv[0], or from
 * the kernel's link to the running file when that is missing or empty.
 */
#include <unistd.h>

#include <array>

#include "startup/CommandLine.h"
#include "text/Utf8ToUtf16.h"

namespace tintwick {
namespace {

std::u16string ArgumentText(const char* argument) {
    return argument == nullptr ? std::u16string() : Utf8ToUtf16(argument);
}

// The file the kernel started, for the rare start without an argv[0].
std::u16string RunningExecutablePath() {
    std::array<char, 4096> buffer{};
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path without an error, so a completely filled buffer counts as a
    // failure. It adds no terminating null either, hence the explicit length below.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return {};
    }
    return Utf8ToUtf16(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
}

}  // namespace

std::u16string ProcessCommandLine(int argc, const char* const* argv) {
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc && argv != nullptr; ++i) {
        arguments.push_back(ArgumentText(argv[i]));
    }
    return JoinArguments(arguments);
}

std::u16string ExecutableName(int argc, const char* const* argv) {
    std::u16string path;
    if (argc > 0 && argv != nullptr) {
        path = ArgumentText(argv[0]);
    }
    if (path.empty()) {
        path = RunningExecutablePath();
    }
    // A backslash is an ordinary file name character here.
    return ProgramBaseName(path, false);
}

}  // namespace tintwick
