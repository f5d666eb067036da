// The hex-splitting rule: it passes exactly when StrictInteger accepts
// "&h" + the text less "#" (and that rest is at most 32767 long), and then
// gives the values of the characters 1-2, 3-4 and 5-6.
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "text/HexSplit.h"
#include "text/HexText.h"
#include "text/StrictInteger.h"

namespace {

using tintwick::RgbComponents;
using tintwick::SplitHex;

std::u16string Pair(int component) {
    std::u16string digits = tintwick::HexText(static_cast<std::uint32_t>(component));
    return digits.size() == 1 ? u"0" + digits : digits;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The 16-bit length count, where "#" characters do not count.
    const std::u16string longest(32767, u'0');
    FUZZ_CHECK(SplitHex(longest) == (RgbComponents{0, 0, 0}));
    FUZZ_CHECK(!SplitHex(longest + u"0"));
    FUZZ_CHECK(SplitHex(u"#" + longest) == (RgbComponents{0, 0, 0}));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = tintwick::fuzz::FuzzText(data, size);
    const std::optional<RgbComponents> split = SplitHex(text);

    std::u16string rest;
    for (char16_t c : text) {
        if (c != u'#') {
            rest += c;
        }
    }
    const bool valid = rest.size() <= 32767 && tintwick::StrictInteger(u"&h" + rest).has_value();
    FUZZ_CHECK(split.has_value() == valid);
    if (!split) {
        return 0;
    }
    const int values[3] = {split->red, split->green, split->blue};
    for (std::size_t i = 0; i < 3; ++i) {
        FUZZ_CHECK(values[i] >= 0 && values[i] <= 255);
        int expected = 0;
        if (2 * i < rest.size()) {
            for (char16_t c : std::u16string_view(rest).substr(2 * i, 2)) {
                expected = expected * 16 + tintwick::fuzz::HexDigitValue(c);
            }
        }
        FUZZ_CHECK(values[i] == expected);
    }
    // A "#" anywhere changes nothing.
    std::u16string hashed = text;
    hashed.insert(size == 0 ? 0 : data[0] % (hashed.size() + 1), u"#");
    FUZZ_CHECK(SplitHex(hashed) == split);
    // The six-digit text of the components splits back into them.
    FUZZ_CHECK(SplitHex(Pair(split->red) + Pair(split->green) + Pair(split->blue)) == split);
    return 0;
}
