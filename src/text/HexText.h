#pragma once

#include <cstdint>
#include <string>

namespace tintwick {

// Uppercase hexadecimal digits without leading zeros: 0 gives "0", 255 "FF".
std::u16string HexText(std::uint32_t number);

}  // namespace tintwick
