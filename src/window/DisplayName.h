#pragma once

#include <string>
#include <string_view>

namespace tintwick {

// A display's name as a message shows it: control characters escaped, so
// that the message stays one line whatever the environment variable holds.
std::string PrintableDisplayName(std::string_view name);

}  // namespace tintwick
