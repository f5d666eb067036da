#include "win32/GdiFontMeasure.h"

#include <algorithm>
#include <string>

namespace tintwick::win32 {
namespace {

SIZE Extent(HDC dc, std::u16string_view text) {
    SIZE size{};
    if (dc != nullptr && !text.empty()) {
        GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.data()),
                              static_cast<int>(text.size()), &size);
    }
    return size;
}

}  // namespace

GdiFontMeasure::GdiFontMeasure(HFONT font, bool ownsFont)
    : font_(font), ownsFont_(ownsFont), dc_(CreateCompatibleDC(nullptr)) {
    if (dc_ != nullptr && font != nullptr) {
        old_ = SelectObject(dc_, font);
    }
}

GdiFontMeasure::~GdiFontMeasure() {
    if (dc_ != nullptr) {
        if (old_ != nullptr) {
            SelectObject(dc_, old_);
        }
        DeleteDC(dc_);
    }
    if (ownsFont_ && font_ != nullptr) {
        DeleteObject(font_);
    }
}

int GdiFontMeasure::advance(std::u16string_view text) const {
    return static_cast<int>(Extent(dc_, text).cx);
}

ABC GdiFontMeasure::bearings(char16_t character) const {
    ABC abc{};
    if (dc_ == nullptr || !GetCharABCWidthsW(dc_, character, character, &abc)) {
        return {};
    }
    return abc;
}

int GdiFontMeasure::inkWidth(std::u16string_view text) const {
    if (text.empty()) {
        return 0;
    }
    // The advance less the first glyph's left and the last one's right
    // bearing: a negative bearing draws beyond the advance.
    return advance(text) - bearings(text.front()).abcA - bearings(text.back()).abcC;
}

double GdiFontMeasure::characterAdvance(char16_t character) const {
    return static_cast<double>(advance(std::u16string_view(&character, 1)));
}

int GdiFontMeasure::capHeight() const {
    if (dc_ == nullptr) {
        return 0;
    }
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    OUTLINETEXTMETRICW outline{};
    outline.otmSize = sizeof(outline);
    if (GetOutlineTextMetricsW(dc_, sizeof(outline), &outline) != 0 &&
        outline.otmsCapEmHeight > 0 &&
        static_cast<LONG>(outline.otmsCapEmHeight) <= metrics.tmAscent) {
        return static_cast<int>(outline.otmsCapEmHeight);
    }
    // Without the font's own figure: the capitals fill the ascent above the
    // internal leading.
    return static_cast<int>(metrics.tmAscent - metrics.tmInternalLeading);
}

int GdiFontMeasure::overhangs(std::u16string_view alphabet) const {
    // A glyph at either end may overhang its advance; what counts is how far
    // it then reaches beyond the widest character in its place.
    int widest = 0;
    for (const char16_t c : alphabet) {
        widest = std::max(widest, advance(std::u16string_view(&c, 1)));
    }
    int left = 0;
    int right = 0;
    for (const char16_t c : alphabet) {
        const ABC abc = bearings(c);
        const int own = advance(std::u16string_view(&c, 1));
        left = std::max(left, own - abc.abcA - widest);
        right = std::max(right, own - abc.abcC - widest);
    }
    return left + right;
}

int GdiFontMeasure::pixelSize() const {
    TEXTMETRICW metrics{};
    if (dc_ == nullptr || !GetTextMetricsW(dc_, &metrics)) {
        return 0;
    }
    return static_cast<int>(metrics.tmHeight - metrics.tmInternalLeading);
}

HFONT CreateFontAtSize(const LOGFONTW& face, int pixelSize) {
    LOGFONTW sized = face;
    sized.lfHeight = -pixelSize;
    sized.lfWidth = 0;
    return CreateFontIndirectW(&sized);
}

}  // namespace tintwick::win32
