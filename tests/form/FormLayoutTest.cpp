#include <gtest/gtest.h>

#include "form/Control.h"
#include "form/Layouts.h"

namespace tintwick {
namespace {

constexpr TwipsPerPixel k96Dpi{15, 15};

// A control whose text runs under a control in front of it must stop where
// that one begins; a control in front is never cut by those behind it.
TEST(FormLayout, ATextEndsWhereTheControlInFrontOfItBegins) {
    struct Case {
        std::int16_t layout;
        Control control;
        Control inFront;  // Control::count: nothing covers it
    };
    const Case cases[] = {
        {1, Control::rgbOption, Control::componentBox0},
        {1, Control::hexOption, Control::hexBox},
        {1, Control::getRowLabel, Control::getFillButton},
        {1, Control::setRowLabel, Control::setFillButton},
        {3, Control::hexOption, Control::hexBox},
        {3, Control::setRowLabel, Control::setFillButton},
        {1, Control::componentBox0, Control::count},
        {1, Control::hexBox, Control::count},
        {1, Control::getFillButton, Control::count},
        {2, Control::getRowLabel, Control::getFillButton},
        {2, Control::separatorLine, Control::count},
    };
    for (const Case& c : cases) {
        const Layout& layout = LayoutFor(c.layout);
        const int expected = c.inFront == Control::count
                                 ? -1
                                 : PixelsOf(layout.controls[IndexOf(c.inFront)], k96Dpi).left;
        EXPECT_EQ(CoveredFrom(layout, c.control, k96Dpi), expected)
            << "layout " << c.layout << ", control " << SpecOf(c.control).name;
    }
}

// Every caption of every layout and every box is fitted, once per layout;
// the swatch and the separator have no text.
TEST(FormLayout, EveryLayoutsCaptionsAndBoxesAreFitted) {
    const std::vector<TextPlace> places = TextPlaces(k96Dpi);
    ASSERT_EQ(places.size(), 3u * 12u);
    for (const TextPlace& place : places) {
        const ControlSpec& spec = SpecOf(place.control);
        EXPECT_NE(spec.kind, ControlKind::swatch);
        EXPECT_NE(spec.kind, ControlKind::separator);
        if (spec.kind == ControlKind::box) {
            EXPECT_TRUE(place.caption.empty());
            EXPECT_EQ(place.widestCharacters, place.hexDigits ? 6 : 3);
        } else {
            EXPECT_FALSE(place.caption.empty());
        }
    }
    // Layout 3's short row captions, in their own narrow room.
    const TextPlace& getRow = places[2 * 12 + 5];
    EXPECT_EQ(getRow.control, Control::getRowLabel);
    EXPECT_EQ(getRow.caption, u"Get:");
    EXPECT_EQ(getRow.rect.width, 33);
}

}  // namespace
}  // namespace tintwick
