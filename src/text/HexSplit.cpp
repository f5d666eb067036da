/*
 * Turns a hex colour text into three numbers. The whole text is validated first, and only then cut
 * into pairs that are converted one by one, so a bad character anywhere rejects it all.
 */
#include "text/HexSplit.h"

#include <algorithm>

#include "text/StrictInteger.h"
#include "text/TextValue.h"

namespace tintwick {

std::u16string RemoveHashes(std::u16string_view text) {
    std::u16string rest;
    rest.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(rest),
                 [](char16_t c) { return c != u'#'; });
    return rest;
}

std::optional<RgbComponents> SplitHex(std::u16string_view text) {
    const std::u16string s = RemoveHashes(text);
    // The length is a 16-bit count: a longer text cannot be taken apart.
    if (s.size() > 32767) {
        return std::nullopt;
    }
    if (!StrictInteger(u"&h" + s)) {
        return std::nullopt;
    }
    int values[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t start = 2 * i + 1;  // 1-based
        std::u16string_view piece;
        // The start is 1-based, so a size equal to it means one digit is left. For #FF8 the pieces
        // are FF, 8 and an empty one, giving 255, 8 and 0.
        if (s.size() > start) {
            piece = std::u16string_view(s).substr(start - 1, 2);
        } else if (s.size() == start) {
            piece = std::u16string_view(s).substr(start - 1, 1);
        }
        values[i] = static_cast<int>(TextValueSaturating(u"&h" + std::u16string(piece)));
    }
    return RgbComponents{values[0], values[1], values[2]};
}

}  // namespace tintwick
