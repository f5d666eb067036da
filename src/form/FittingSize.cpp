#include "form/FittingSize.h"

#include <algorithm>
#include <limits>

namespace tintwick {
namespace {

constexpr std::u16string_view kDecimalDigits = u"0123456789";
constexpr std::u16string_view kHexDigits = u"0123456789ABCDEFabcdef";

// The widest character of `alphabet`.
char16_t WidestCharacter(const FontMeasure& font, std::u16string_view alphabet) {
    char16_t widest = alphabet.front();
    for (const char16_t c : alphabet) {
        if (font.characterAdvance(c) > font.characterAdvance(widest)) {
            widest = c;
        }
    }
    return widest;
}

}  // namespace

double FitRatio(const FontMeasure& font, const std::vector<FitNeed>& needs) {
    // A box shows its text whole, wherever the caret has been, only when the
    // text and the widest glyph overhangs either side fit its line;
    // otherwise it scrolls and may cut off the first digit.
    const char16_t widestDecimal = WidestCharacter(font, kDecimalDigits);
    const char16_t widestHex = WidestCharacter(font, kHexDigits);
    const int decimalOverhangs = std::max(0, font.overhangs(kDecimalDigits));
    const int hexOverhangs = std::max(0, font.overhangs(kHexDigits));
    double ratio = std::numeric_limits<double>::infinity();
    const auto within = [&ratio](int room, int need) {
        if (need > 0) {
            ratio = std::min(ratio, static_cast<double>(room) / need);
        }
    };
    for (const FitNeed& need : needs) {
        const bool box = need.maxCharacters > 0;
        const std::u16string text =
            box ? std::u16string(static_cast<std::size_t>(need.maxCharacters),
                                 need.hexDigits ? widestHex : widestDecimal)
                : need.text;
        if (text.empty()) {
            continue;
        }
        const int overhangs = box ? (need.hexDigits ? hexOverhangs : decimalOverhangs) : 0;
        within(need.roomWidth, font.advance(text) + overhangs);
        within(need.roomWidth, font.inkWidth(text));
        within(need.roomHeight, font.capHeight());
    }
    return ratio;
}

int LargestFittingSize(const FontAtSize& fontAt, int from, int smallest,
                       const std::vector<FitNeed>& needs) {
    // Text grows in proportion to the size, so one measurement tells where
    // to look, and loading a face at every size in between (a few
    // milliseconds each) is spared.
    const double ratio = FitRatio(*fontAt(from), needs);
    if (ratio >= 1) {
        return from;
    }
    for (int size = std::min(from - 1, static_cast<int>(from * ratio) + 1); size >= smallest;
         --size) {
        if (FitRatio(*fontAt(size), needs) >= 1) {
            return size;
        }
    }
    return 0;
}

}  // namespace tintwick
