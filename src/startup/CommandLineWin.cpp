/*
 * Supplies the command-line text and program name on Windows from the process's full command line,
 * falling back to the module's path when the first token is empty.
 */
#include <windows.h>

#include <string>

#include "startup/CommandLine.h"
#include "text/WideText.h"

namespace tintwick {
namespace {

std::u16string FullCommandLine() {
    return FromWide(GetCommandLineW());
}

std::u16string ModuleFileName() {
    // The path may be longer than MAX_PATH; grow the buffer until it fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 8; ++attempt) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        // A path that does not fit returns the full buffer size, so only a smaller length is
        // complete. Eight attempts double the buffer from 260 to 33280 characters.
        if (length < buffer.size()) {
            return FromWide(buffer.data(), length);
        }
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

}  // namespace

std::u16string ProcessCommandLine(int, const char* const*) {
    // The view points into a temporary string, so it must be copied before this statement ends.
    return std::u16string(ArgumentsAfterProgramName(FullCommandLine()));
}

std::u16string ExecutableName(int, const char* const*) {
    std::u16string path(ProgramNameToken(FullCommandLine()));
    if (path.empty()) {
        path = ModuleFileName();
    }
    return ProgramBaseName(path, true);
}

}  // namespace tintwick
