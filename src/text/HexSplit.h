#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tintwick {

struct RgbComponents {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const RgbComponents&, const RgbComponents&) = default;
};

// The text less every "#".
std::u16string RemoveHashes(std::u16string_view text);

// Splits a hex box text into red, green and blue: "#" removed, the rest must
// be at most 32767 characters and pass StrictInteger as "&h" + rest; then
// characters 1-2 are red, 3-4 green, 5-6 blue, a lone last digit is read as a
// one-digit number and missing pieces are 0. nullopt when validation fails.
std::optional<RgbComponents> SplitHex(std::u16string_view text);

}  // namespace tintwick
