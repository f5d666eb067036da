#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tintwick {

// Strict conversion of a text to a 32-bit signed integer. Two forms only:
//  - decimal digits with an optional leading minus sign;
//  - "&h" (either case) and hexadecimal digits whose value fits 32 bits,
//    eight digits with the top bit set giving the two's-complement negative.
//    "&h" with no digit reads as 0.
// No blanks anywhere, no plus sign. Anything else fails (nullopt).
std::optional<std::int32_t> StrictInteger(std::u16string_view text);

}  // namespace tintwick
