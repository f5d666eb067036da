#pragma once

#include <windows.h>

#include "form/FittingSize.h"

namespace tintwick::win32 {

// A GDI font measured as the window's controls draw it: selected into a
// memory device context of the screen's. Deletes the font at the end when
// told it owns it.
class GdiFontMeasure : public FontMeasure {
  public:
    explicit GdiFontMeasure(HFONT font, bool ownsFont = false);
    ~GdiFontMeasure() override;
    GdiFontMeasure(const GdiFontMeasure&) = delete;
    GdiFontMeasure& operator=(const GdiFontMeasure&) = delete;

    int advance(std::u16string_view text) const override;
    int inkWidth(std::u16string_view text) const override;
    double characterAdvance(char16_t character) const override;
    int capHeight() const override;
    int overhangs(std::u16string_view alphabet) const override;
    // The height of its characters, without the internal leading.
    int pixelSize() const;

  private:
    // The character's left and right bearings; negative ones overhang.
    // Zero for fonts that have none (bitmap fonts).
    ABC bearings(char16_t character) const;

    HFONT font_;
    bool ownsFont_;
    HDC dc_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// The font of `face` at a pixel size (the height of its characters, as a
// negative LOGFONT height says), or null.
HFONT CreateFontAtSize(const LOGFONTW& face, int pixelSize);

}  // namespace tintwick::win32
