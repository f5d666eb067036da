#pragma once

#include <cstdint>
#include <string>

namespace tintwick {

// Decimal digits of a number, a leading minus sign when it is negative, no
// leading zeros, blanks, separators or decimal point.
std::u16string DecimalText(std::int32_t number);

// A double that holds a whole number is written like an integer (255.0 gives
// "255"). Callers pass whole numbers; any other value gets its shortest
// round-trip text so that nothing is lost.
std::u16string DecimalText(double number);

}  // namespace tintwick
