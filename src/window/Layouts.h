#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tintwick {

// The controls whose place and size a layout sets, in the order the layout
// sets them.
enum class LayoutControl {
    getFillButton,
    getOutlineButton,
    setFillButton,
    setOutlineButton,
    setRowLabel,
    getRowLabel,
    swatch,
    hexOption,
    rgbOption,
    componentBox0,
    componentBox1,
    componentBox2,
    hexBox,
    separatorLine,
};
inline constexpr int kLayoutControlCount = 14;

struct ControlPlacement {
    LayoutControl control;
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
    float clientWidth;
    float clientHeight;
    std::array<ControlPlacement, kLayoutControlCount> controls;
};

// Layout 1 is the compact block the window starts with, 2 and 3 the wide strips.
const Layout& LayoutFor(std::int16_t index);

// The index that the layout items' check marks follow: 2 and 3 stand for
// themselves, every other value for layout 1.
std::int16_t EffectiveLayoutIndex(std::int16_t index);

}  // namespace tintwick
