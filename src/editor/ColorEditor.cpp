/*
 * Keeps three component boxes, the hex box and the swatch in step through the EditorView. The mode
 * decides which side leads: in RGB mode a component change rewrites the hex text and swatch, and
 * in hex mode a hex change rewrites the components and swatch. Each write can raise another
 * handler inside the current one, so handlers read the boxes afresh. The cascade ends once a write
 * leaves a text as it was.
 */
#include "editor/ColorEditor.h"

#include <cmath>
#include <string>

#include "text/DecimalText.h"
#include "text/HexSplit.h"
#include "text/HexText.h"
#include "text/RoundHalfEven.h"
#include "text/TextValue.h"

namespace tintwick {
namespace {

// HexText of the value of a component text. The boxes hold 0 to 255 in every
// state the editor leaves; anything else is still read without failing, as a
// 32-bit two's-complement number like the classic Hex function does.
std::u16string ComponentHexDigits(std::u16string_view text) {
    const double value = TextValueSaturating(text);
    std::int64_t whole = 0;
    if (auto rounded = RoundHalfEven(value, IntegerRange::Bits32)) {
        whole = *rounded;
    } else if (value > 0) {
        // Values beyond 32 bits take the nearest limit, so the cast below is defined for whatever
        // the box holds.
        whole = 0x7FFFFFFF;
    } else {
        whole = -0x7FFFFFFF - 1;
    }
    return HexText(static_cast<std::uint32_t>(whole));
}

// Expects digits 0 to 9 and capital A to F: "3C" gives 3 * 16 + 12 = 60.
int HexByte(std::u16string_view twoDigits) {
    int value = 0;
    for (char16_t c : twoDigits) {
        value = value * 16 + (c <= u'9' ? c - u'0' : c - u'A' + 10);
    }
    return value;
}

}  // namespace

// Counts a handler in for as long as its scope lasts. The destructor counts it out on every return
// path, including the early ones in hexChange.
class ColorEditor::DepthGuard {
  public:
    explicit DepthGuard(ColorEditor& editor) : editor_(editor) {
        if (++editor_.depth_ > editor_.deepest_) {
            editor_.deepest_ = editor_.depth_;
        }
    }
    ~DepthGuard() { --editor_.depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

  private:
    ColorEditor& editor_;
};

// Typing 300 writes 255, which raises a nested run; that run finds 255, writes the same text and
// so ends the cascade.
void ColorEditor::ClampComponent(int index) {
    const double value = TextValueSaturating(view_.componentText(index));
    // A value too large to round into 32 bits is simply clamped below.
    std::int32_t n = 0;
    if (auto rounded = RoundHalfEven(value, IntegerRange::Bits32)) {
        n = *rounded;
    } else {
        n = value > 0 ? 255 : 0;
    }
    if (n > 255) {
        n = 255;
    } else if (n < 0) {
        n = 0;
    }
    // In hex mode nothing is written. hexChange fills the boxes one at a time, and a refresh after
    // the first would overwrite the hex text with a mix of old and new components.
    if (view_.isRgbMode()) {
        view_.setComponentText(index, DecimalText(n));
        RefreshHex();
        RefreshSwatch();
    }
}

// Joins red, green and blue with at least two digits each: 255, 60, 0 gives "FF3C00".
void ColorEditor::RefreshHex() {
    std::u16string hex;
    for (int i = 0; i < 3; ++i) {
        std::u16string digits = ComponentHexDigits(view_.componentText(i));
        if (digits.size() == 1) {
            digits.insert(digits.begin(), u'0');
        }
        hex += digits;
    }
    view_.setHexText(hex);
}

void ColorEditor::RefreshSwatch() {
    int bytes[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The last two digits of "0" + digits: A gives 0A, longer keeps its tail.
        const std::u16string digits = ComponentHexDigits(view_.componentText(i));
        const std::u16string_view view(digits);
        bytes[i] = digits.size() == 1 ? HexByte(view) : HexByte(view.substr(digits.size() - 2));
    }
    // Red goes lowest, the reverse of the hex text: 255, 60, 0 becomes 0x003CFF.
    const auto color = static_cast<std::uint32_t>(bytes[0]) |
                       static_cast<std::uint32_t>(bytes[1]) << 8 |
                       static_cast<std::uint32_t>(bytes[2]) << 16;
    view_.setSwatchColor(color);
}

void ColorEditor::componentChange(int index) {
    DepthGuard guard(*this);
    ClampComponent(index);
}

void ColorEditor::componentGotFocus(int index) {
    const std::u16string text = view_.componentText(index);
    if (!text.empty()) {
        view_.selectComponentText(index, 0, static_cast<int>(text.size()));
    }
    view_.selectRgbMode();
}

void ColorEditor::componentKeyDown(int index, std::int16_t& keyCode, std::int16_t /*shift*/) {
    if (keyCode != kKeyUp && keyCode != kKeyDown) {
        return;
    }
    const double value = TextValueSaturating(view_.componentText(index));
    if (keyCode == kKeyUp) {
        view_.setComponentText(
            index, value >= 255 ? DecimalText(std::int32_t{255}) : DecimalText(value + 1));
    } else {
        // No lower bound here: the change handler clamps the result.
        view_.setComponentText(index, DecimalText(value - 1));
    }
    // Selects the whole new text, so that the next typed digit replaces it, and makes RGB the
    // leading mode.
    componentGotFocus(index);
    keyCode = 0;
}

void ColorEditor::hexChange() {
    DepthGuard guard(*this);
    // In RGB mode the hex text follows the components, so reading it back would be circular.
    if (!view_.isRgbMode()) {
        const std::u16string text = view_.hexText();
        if (text.empty()) {
            return;
        }
        const std::optional<RgbComponents> rgb = SplitHex(text);
        if (!rgb) {
            view_.showInvalidHexMessage(kInvalidHexMessage);
            // The component boxes still hold the last valid colour.
            RefreshHex();
            return;
        }
        view_.setComponentText(0, DecimalText(std::int32_t{rgb->red}));
        view_.setComponentText(1, DecimalText(std::int32_t{rgb->green}));
        view_.setComponentText(2, DecimalText(std::int32_t{rgb->blue}));
        RefreshSwatch();
        // Reads the box again, since the writes above ran other handlers. If the text changes,
        // this handler runs once more, nested.
        view_.setHexText(RemoveHashes(view_.hexText()));
    }
}

void ColorEditor::hexGotFocus() {
    const std::u16string text = view_.hexText();
    if (!text.empty()) {
        view_.selectHexText(0, static_cast<int>(text.size()));
    }
    view_.selectHexMode();
}

// Fills up on the right: "FF3" becomes "FF3000", and an empty box "000000". In hex mode the write
// then updates the components through hexChange.
void ColorEditor::hexLostFocus() {
    const std::u16string text = view_.hexText();
    if (text.size() < 6) {
        view_.setHexText(text + std::u16string(6 - text.size(), u'0'));
    }
}

}  // namespace tintwick
