#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "form/Control.h"
#include "form/Twips.h"

namespace tintwick {

struct ControlPlacement {
    Control control;
    std::u16string_view caption;  // empty for controls without a caption
    float left;
    float top;
    float width;
    float height;
};

// All numbers are twips. The window sizes are client sizes: a frame of 45
// twips left, right and bottom and 285 twips of title bar and top frame make
// the outer sizes 3780 x 2040, 6540 x 1215 and 10140 x 855.
struct Layout {
    float clientWidth = 0;
    float clientHeight = 0;
    std::array<ControlPlacement, kControlCount> controls;  // indexed by Control
};

// Layout 1 is the compact block the window starts with, 2 and 3 the wide strips.
const Layout& LayoutFor(std::int16_t index);

// The index that the layout items' check marks follow: 2 and 3 stand for
// themselves, every other value for layout 1.
std::int16_t EffectiveLayoutIndex(std::int16_t index);

inline constexpr std::int16_t kLayoutCount = 3;

// A control's place and size in whole pixels.
struct PixelRect {
    int left;
    int top;
    int width;
    int height;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};
PixelRect PixelsOf(const ControlPlacement& place, TwipsPerPixel factors);

// Where a control in front of `control` (see kBackToFront) that overlaps it
// begins, when one reaches over it from the right: the leftmost such edge,
// in pixels. The control's text must end before it. -1 when none does.
int CoveredFrom(const Layout& layout, Control control, TwipsPerPixel factors);

// A text a control must show whole in one of the layouts: its caption, or
// a box's widest text.
struct TextPlace {
    Control control;
    PixelRect rect;
    int coveredFrom;              // see CoveredFrom
    std::u16string_view caption;  // empty for a box
    int widestCharacters;         // a box's; 0 for a caption
    bool hexDigits;
};

// Every layout's texts, layout by layout, in the order of Control. The font
// is made to fit them, never the other way.
std::vector<TextPlace> TextPlaces(TwipsPerPixel factors);

}  // namespace tintwick
