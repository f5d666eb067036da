#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tintwick {

// The window's controls. Every table of the window is indexed by this order
// and each toolkit keeps its widgets in an array indexed by it; the layouts
// place the controls in it.
enum class Control {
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
    count  // not a control: how many there are
};
inline constexpr std::size_t kControlCount = static_cast<std::size_t>(Control::count);

constexpr std::size_t IndexOf(Control control) {
    return static_cast<std::size_t>(control);
}

enum class ControlKind { button, label, swatch, option, box, separator };

struct ControlSpec {
    Control control;
    ControlKind kind;
    std::string_view name;  // the widget's name, by which tests and tools find it
    // What assistive technology calls it; empty: its caption.
    std::u16string_view accessibleName = {};
    // A box's text before the editor writes one.
    std::u16string_view initialText = {};
    // A box's limit on what can be typed or pasted; 0: no practical limit.
    int maxLength = 0;
    // A box's widest text: this many of its widest digits, hex or decimal.
    int widestCharacters = 0;
    bool hexDigits = false;
    bool alignRight = false;
};

// Indexed by Control.
inline constexpr std::array<ControlSpec, kControlCount> kControls = {{
    {Control::getFillButton, ControlKind::button, "getFillButton", u"Get fill color"},
    {Control::getOutlineButton, ControlKind::button, "getOutlineButton", u"Get outline color"},
    {Control::setFillButton, ControlKind::button, "setFillButton", u"Set fill color"},
    {Control::setOutlineButton, ControlKind::button, "setOutlineButton", u"Set outline color"},
    {Control::setRowLabel, ControlKind::label, "setRowLabel"},
    {Control::getRowLabel, ControlKind::label, "getRowLabel"},
    {Control::swatch, ControlKind::swatch, "swatch", u"Swatch"},
    {Control::hexOption, ControlKind::option, "hexOption"},
    {Control::rgbOption, ControlKind::option, "rgbOption"},
    {Control::componentBox0, ControlKind::box, "componentBox0", u"Red", u"255", 3, 3, false, true},
    {Control::componentBox1, ControlKind::box, "componentBox1", u"Green", u"255", 3, 3, false,
     true},
    {Control::componentBox2, ControlKind::box, "componentBox2", u"Blue", u"255", 3, 3, false, true},
    {Control::hexBox, ControlKind::box, "hexBox", u"Hexadecimal", u"FFFFFF", 0, 6, true},
    {Control::separatorLine, ControlKind::separator, "separatorLine"},
}};

constexpr const ControlSpec& SpecOf(Control control) {
    return kControls[IndexOf(control)];
}

// The three boxes of the red, green and blue components, by component index.
inline constexpr std::array<Control, 3> kComponentBoxes = {
    Control::componentBox0, Control::componentBox1, Control::componentBox2};

// The component index of a control: 0 to 2 for the component boxes, -1 for
// every other control.
constexpr int ComponentIndexOf(Control control) {
    for (std::size_t i = 0; i < kComponentBoxes.size(); ++i) {
        if (kComponentBoxes[i] == control) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The order Tab moves the focus in; the controls not in it take no focus.
inline constexpr std::array kTabOrder = {Control::rgbOption,     Control::componentBox0,
                                         Control::componentBox1, Control::componentBox2,
                                         Control::hexOption,     Control::hexBox,
                                         Control::getFillButton, Control::getOutlineButton,
                                         Control::setFillButton, Control::setOutlineButton};

// Where controls overlap, a later one lies in front of an earlier one.
inline constexpr std::array<Control, kControlCount> kBackToFront = {
    Control::setRowLabel,      Control::getRowLabel,      Control::swatch,
    Control::rgbOption,        Control::hexOption,        Control::componentBox0,
    Control::componentBox1,    Control::componentBox2,    Control::hexBox,
    Control::setFillButton,    Control::setOutlineButton, Control::getFillButton,
    Control::getOutlineButton, Control::separatorLine};

// Each of `order`'s controls once, none twice.
template <std::size_t N>
constexpr bool EachOnce(const std::array<Control, N>& order) {
    std::array<int, kControlCount> seen{};
    for (Control control : order) {
        if (control >= Control::count || seen[IndexOf(control)]++ != 0) {
            return false;
        }
    }
    return true;
}

constexpr bool IndexedByControl() {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (IndexOf(kControls[i].control) != i || kControls[i].name.empty()) {
            return false;
        }
    }
    return true;
}

static_assert(IndexedByControl(), "every control has its entry, in the order of Control");
static_assert(EachOnce(kBackToFront), "the stacking order holds every control once");
static_assert(EachOnce(kTabOrder), "the tab order holds no control twice");

}  // namespace tintwick
