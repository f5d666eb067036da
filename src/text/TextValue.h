#pragma once

#include <optional>
#include <string_view>

namespace tintwick {

// Value of the leading number of a text, read the way the classic BASIC Val
// reads it: blanks, tabs and line feeds are skipped anywhere, "&h" / "&o"
// introduce hexadecimal / octal digits, otherwise an optional sign, digits,
// an optional fraction and an optional exponent. Nothing readable gives 0.
// Fails (nullopt) only when the number lies beyond the range of a double.
std::optional<double> TextValue(std::u16string_view text);

// The same reading, but a number beyond the double range comes back as an
// infinity of its sign instead of a failure; for callers that clamp anyway.
double TextValueSaturating(std::u16string_view text);

}  // namespace tintwick
