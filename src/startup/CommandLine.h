#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tintwick {

// Cuts a command-line text into arguments. Only tab, space and the double
// quote are special: a quote flips the in-quotes state and is dropped, tabs
// and spaces outside quotes separate arguments. Element 0 of the result is
// always empty and is not an argument; elements 1..n are the arguments
// (n <= maxArgs, a negative maxArgs counting as 0). Scanning stops as soon as
// one more argument would begin. No argument is empty or holds a quote.
std::vector<std::u16string> SplitArguments(std::u16string_view commandLine, std::int32_t maxArgs);

// Joins arguments with single spaces so that SplitArguments gives back every
// argument that holds no double quote: an argument with a tab or a space is
// put in double quotes; an empty argument adds nothing, since the splitter
// never yields one. Quotes inside an argument are kept and act as quotes.
std::u16string JoinArguments(std::span<const std::u16string> arguments);

// The program's own name as the first token of a full command line: quoted
// (up to the closing quote, or the end when it is never closed) or up to the
// first blank or tab. The quotes are not part of the result.
std::u16string_view ProgramNameToken(std::u16string_view fullCommandLine);

// The full command line less its first token and the blanks and tabs after it.
std::u16string_view ArgumentsAfterProgramName(std::u16string_view fullCommandLine);

// The file name of a path without its folder and without its extension (the
// part from the last full stop, unless the name starts with it). Backslashes
// separate folders only where the platform says so.
std::u16string ProgramBaseName(std::u16string_view path, bool backslashSeparatesFolders);

// Platform layer (CommandLinePosix.cpp or CommandLineWin.cpp).
//
// The process's command-line text after the program's own name. POSIX: built
// from argv[1..] with JoinArguments, the bytes read as UTF-8 (invalid bytes
// become U+FFFD). Windows: GetCommandLineW less the program's name; argc and
// argv are not used there. Read it before anything may rewrite argv (the Qt
// application object removes the options it consumes).
std::u16string ProcessCommandLine(int argc, const char* const* argv);

// The running executable's file name without folder and extension, as it was
// started (POSIX: argv[0]; Windows: the command line's first token, or the
// module's file name when that is empty).
std::u16string ExecutableName(int argc, const char* const* argv);

}  // namespace tintwick
