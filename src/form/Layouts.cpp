/*
 * Holds the window's three fixed arrangements in twips and answers questions about them in pixels.
 * LayoutFor picks one arrangement. TextPlaces walks all three, turning each box or captioned
 * control into a pixel rectangle through PixelsOf and asking CoveredFrom where a control in front
 * cuts into it. The factors come in with each call and nothing is cached, so a result holds only
 * for the factors it was computed with.
 */
#include "form/Layouts.h"

namespace tintwick {
namespace {

using C = Control;

// The rows stand in the order of Control because CoveredFrom finds a control's row by IndexOf
// instead of searching for it. Rectangles may overlap: in the first layout the "Set Color:" label
// runs from 960 to 1815 twips, while the button beside it begins at 1800.
constexpr Layout kLayouts[3] = {
    {3690,
     1710,
     {{{C::getFillButton, u"Fill", 1800, 960, 805, 285},
       {C::getOutlineButton, u"Outline", 2760, 960, 805, 285},
       {C::setFillButton, u"Fill", 1800, 1320, 805, 285},
       {C::setOutlineButton, u"Outline", 2760, 1320, 805, 285},
       {C::setRowLabel, u"Set Color:", 960, 1320, 855, 255},
       {C::getRowLabel, u"Get Color:", 960, 960, 855, 255},
       {C::swatch, u"", 0, 0, 855, 1695},
       {C::hexOption, u"Hex", 960, 480, 975, 255},
       {C::rgbOption, u"RGB", 960, 120, 1095, 255},
       {C::componentBox0, u"", 1800, 120, 495, 285},
       {C::componentBox1, u"", 2400, 120, 495, 285},
       {C::componentBox2, u"", 3000, 120, 495, 285},
       {C::hexBox, u"", 1800, 480, 735, 285},
       {C::separatorLine, u"", 840, 840, 2895, 30}}}},
    {6450,
     885,
     {{{C::getFillButton, u"Fill", 4560, 120, 805, 285},
       {C::getOutlineButton, u"Outline", 5520, 120, 805, 285},
       {C::setFillButton, u"Fill", 4560, 480, 805, 285},
       {C::setOutlineButton, u"Outline", 5520, 480, 805, 285},
       {C::setRowLabel, u"Set Color:", 3720, 480, 855, 255},
       {C::getRowLabel, u"Get Color:", 3720, 120, 855, 255},
       {C::swatch, u"", 0, 0, 855, 855},
       {C::hexOption, u"Hex", 960, 480, 975, 255},
       {C::rgbOption, u"RGB", 960, 120, 1095, 255},
       {C::componentBox0, u"", 1800, 120, 495, 285},
       {C::componentBox1, u"", 2400, 120, 495, 285},
       {C::componentBox2, u"", 3000, 120, 495, 285},
       {C::hexBox, u"", 1800, 480, 735, 285},
       {C::separatorLine, u"", 3600, 0, 30, 870}}}},
    {10050,
     525,
     {{{C::getFillButton, u"Fill", 5760, 120, 805, 285},
       {C::getOutlineButton, u"Outline", 6720, 120, 805, 285},
       {C::setFillButton, u"Fill", 8160, 120, 805, 285},
       {C::setOutlineButton, u"Outline", 9120, 120, 805, 285},
       {C::setRowLabel, u"Set:", 7680, 120, 495, 255},
       {C::getRowLabel, u"Get:", 5280, 120, 495, 255},
       {C::swatch, u"", 0, 0, 855, 495},
       {C::hexOption, u"Hex", 3600, 120, 975, 255},
       {C::rgbOption, u"RGB", 960, 120, 1095, 255},
       {C::componentBox0, u"", 1800, 120, 495, 285},
       {C::componentBox1, u"", 2400, 120, 495, 285},
       {C::componentBox2, u"", 3000, 120, 495, 285},
       {C::hexBox, u"", 4320, 120, 735, 285},
       {C::separatorLine, u"", 5160, -15, 30, 510}}}},
};

constexpr bool PlacedInControlOrder() {
    for (const Layout& layout : kLayouts) {
        for (std::size_t i = 0; i < layout.controls.size(); ++i) {
            if (IndexOf(layout.controls[i].control) != i) {
                return false;
            }
        }
    }
    return true;
}
static_assert(PlacedInControlOrder(), "each layout places every control, in the order of Control");

// The comparisons are strict, so rectangles that merely touch do not overlap: one ending at pixel
// 57 and another starting at 57 are apart. An empty rectangle overlaps nothing.
bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.left < b.right() &&
           b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

}  // namespace

// Each value is rounded on its own, so right() is the rounded left plus the rounded width. At 15
// twips per pixel, 960 and 805 become 64 and 54, which puts the right edge at 118.
PixelRect PixelsOf(const ControlPlacement& place, TwipsPerPixel factors) {
    return {TwipsToPixels(place.left, factors.x), TwipsToPixels(place.top, factors.y),
            TwipsToPixels(place.width, factors.x), TwipsToPixels(place.height, factors.y)};
}

int CoveredFrom(const Layout& layout, Control control, TwipsPerPixel factors) {
    const PixelRect own = PixelsOf(layout.controls[IndexOf(control)], factors);
    int cover = -1;
    bool inFront = false;
    for (Control other : kBackToFront) {
        if (other == control) {
            inFront = true;
            continue;
        }
        if (!inFront) {
            continue;
        }
        const PixelRect rect = PixelsOf(layout.controls[IndexOf(other)], factors);
        // A cover that starts at or left of the control's own left edge is passed over, as no text
        // could end before it. -1 can stand for "none yet" because no left edge in the table is
        // negative. At 15 twips per pixel, a label at pixels 64 to 121 behind a button that starts
        // at 120 gives 120.
        if (Overlap(own, rect) && rect.left > own.left && (cover < 0 || rect.left < cover)) {
            cover = rect.left;
        }
    }
    return cover;
}

std::vector<TextPlace> TextPlaces(TwipsPerPixel factors) {
    std::vector<TextPlace> places;
    for (const Layout& layout : kLayouts) {
        for (const ControlPlacement& place : layout.controls) {
            const ControlSpec& spec = SpecOf(place.control);
            // Boxes are kept although their captions are empty, since they are described by their
            // widest text instead.
            if (spec.kind != ControlKind::box && place.caption.empty()) {
                continue;
            }
            // The caption views point at string literals, so they stay valid after this function
            // returns.
            places.push_back({place.control, PixelsOf(place, factors),
                              CoveredFrom(layout, place.control, factors),
                              spec.kind == ControlKind::box ? std::u16string_view() : place.caption,
                              spec.widestCharacters, spec.hexDigits});
        }
    }
    return places;
}

std::int16_t EffectiveLayoutIndex(std::int16_t index) {
    return index == 2 || index == 3 ? index : std::int16_t{1};
}

// Mapping the index first keeps the subscript within 0 to 2 for whatever value comes in: 0, 4 and
// -1 all give the first layout. The reference is to a constant table and never dangles.
const Layout& LayoutFor(std::int16_t index) {
    return kLayouts[EffectiveLayoutIndex(index) - 1];
}

}  // namespace tintwick
