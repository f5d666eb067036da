#pragma once

#include <cstdint>
#include <optional>

namespace tintwick {

enum class IntegerRange { Bits32, Bits16 };

// Nearest whole number, a value exactly halfway going to the even neighbour.
// Fails (nullopt) when the result lies outside the signed range, or for a
// value that is not a finite number.
std::optional<std::int32_t> RoundHalfEven(double number, IntegerRange range);

}  // namespace tintwick
