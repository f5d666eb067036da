#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tintwick {

// One font at one size as a toolkit measures it, in pixels.
class FontMeasure {
  public:
    virtual ~FontMeasure() = default;
    // How far the text moves the pen.
    virtual int advance(std::u16string_view text) const = 0;
    // How wide the text's drawn glyphs are.
    virtual int inkWidth(std::u16string_view text) const = 0;
    virtual double characterAdvance(char16_t character) const = 0;
    virtual int capHeight() const = 0;
    // How far a text of `alphabet`'s characters may be drawn beyond the
    // advance of as many of its widest character, to the left and the right
    // together. An upper bound will do, such as the whole font's glyph
    // overhangs.
    virtual int overhangs(std::u16string_view alphabet) const = 0;
};

// A text a control must show whole, and the room its control draws it in:
// its caption, or for a box the widest text of `maxCharacters` characters
// it can hold.
struct FitNeed {
    std::u16string text;  // for a box: empty
    int roomWidth = 0;
    int roomHeight = 0;
    int maxCharacters = 0;
    bool hexDigits = false;
};

// How much room the tightest text has, as room over need: 1 or more when
// every text fits.
double FitRatio(const FontMeasure& font, const std::vector<FitNeed>& needs);

// The font at a pixel size.
using FontAtSize = std::function<std::unique_ptr<FontMeasure>(int pixelSize)>;

// The largest pixel size, from `from` down to `smallest`, at which every
// text fits; 0 when none does.
int LargestFittingSize(const FontAtSize& fontAt, int from, int smallest,
                       const std::vector<FitNeed>& needs);

}  // namespace tintwick
