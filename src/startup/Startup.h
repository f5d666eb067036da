#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "startup/StartupWindow.h"

namespace tintwick {

inline constexpr std::int32_t kMaxStartupArguments = 256;
inline constexpr std::u16string_view kUsageTitle = u"Command Line Options";

// The usage message's text, ten lines joined with "\r\n", the last naming the
// executable in its example.
std::u16string UsageMessageText(std::u16string_view executableName);

// The main window's Load handler: titles the window, makes it topmost, then
// applies the options of the first 256 arguments of commandLine in order:
//  - "/x=v", "/y=v": the left or top edge becomes the value of v in pixels
//    times the twips-per-pixel factor. A value too large for a double is
//    taken as an infinity and the window limits the position, as it does for
//    every position its window system cannot take;
//  - "/layout=v": ApplyLayout with v rounded half to even; a value outside
//    the 16-bit range or too large for a double chooses layout 1;
//  - "/ontop=v": ToggleOnTop when v reads as exactly 0.
// Keys are matched after lower-casing (ASCII letters). Any other key, the
// empty one included, and a known key without "=" and value, shows the usage
// message and closes the window; no later argument is looked at.
// Returns whether the window is to be shown.
bool RunLoad(StartupWindow& window, std::u16string_view appTitle, std::u16string_view commandLine,
             std::u16string_view executableName);

}  // namespace tintwick
