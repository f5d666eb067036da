#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tintwick {

// The stand-in host's colour models. The codes are the host's; component
// ranges and rounding are this host's own:
//
//  code model          components (whole numbers)
//   1   spot ink       [0] index into SpotPalette(); screen colour from the palette
//   2   CMYK           C, M, Y, K   0..100 (percent)
//   3   registration   none; prints on every plate, shown as black
//   4   CMY            C, M, Y      0..255 (C = 255 - R, exact)
//   5   RGB            R, G, B      0..255
//   6   HSB            H 0..359 degrees, S 0..100, B 0..100
//   7   HLS            H 0..359 degrees, L 0..100, S 0..100
//   8   black & white  [0] 0 black, 1 white (white when the grey level is 128 or more)
//   9   grey           [0] level 0..255 = 0.299 R + 0.587 G + 0.114 B
//  10   CMYK 255       C, M, Y, K   0..255
//  11   YIQ            Y 0..255, I -152..152, Q -133..133 (NTSC matrix)
//  12   Lab            in tenths: L 0..1000, a and b -1280..1270 (CIE L*a*b* of
//                      sRGB, D65 white); whole Lab units are too coarse near the
//                      gamut edge, where one unit moves a dark channel by 25
//  13   press ink      [0] an ink number; the host has no screen colour for it,
//                      so ToRGB leaves such a colour as it is
//
// Conversions compute in double precision and round half away from zero to
// whole components; a value outside its range is clamped. Going from RGB to
// a model and back gives every 8-bit colour again within (largest difference
// of one channel, found over all 16.7 million): RGB, CMY and CMYK 255 exact,
// CMYK 2, YIQ 2, HSB 3, Lab 4, HLS 5. Grey and black & white keep only the
// lightness. Models 1, 3 and 13 have no conversion from RGB.
inline constexpr std::int32_t kModelSpot = 1;
inline constexpr std::int32_t kModelCmyk = 2;
inline constexpr std::int32_t kModelRegistration = 3;
inline constexpr std::int32_t kModelCmy = 4;
inline constexpr std::int32_t kModelRgb = 5;
inline constexpr std::int32_t kModelHsb = 6;
inline constexpr std::int32_t kModelHls = 7;
inline constexpr std::int32_t kModelBlackWhite = 8;
inline constexpr std::int32_t kModelGray = 9;
inline constexpr std::int32_t kModelCmyk255 = 10;
inline constexpr std::int32_t kModelYiq = 11;
inline constexpr std::int32_t kModelLab = 12;
inline constexpr std::int32_t kModelPressInk = 13;

struct Rgb {
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour as the host holds it: a model code and up to four components
// (unused ones are 0).
struct HostColor {
    std::int32_t model = kModelRgb;
    std::array<std::int32_t, 4> components{};
    friend bool operator==(const HostColor&, const HostColor&) = default;
};

struct SpotInk {
    std::u16string_view name;
    Rgb screen;
};

// The host's small spot-ink palette (model 1).
std::span<const SpotInk> SpotPalette();

HostColor RgbColor(std::int32_t red, std::int32_t green, std::int32_t blue);

// Short name of a model ("RGB", "CMYK", ...), empty for an unknown code.
std::u16string_view ModelName(std::int32_t model);
// How many components a model uses; 0 for registration and unknown codes.
int ComponentCount(std::int32_t model);

// The colour's screen colour; nullopt when it has none (model 13, a spot
// index outside the palette, an unknown code).
std::optional<Rgb> ScreenRgb(const HostColor& color);

// The colour in model 5, or the colour unchanged when it has no screen colour.
HostColor ConvertToRgb(const HostColor& color);

// An RGB colour in the given model; nullopt for models without a conversion
// from RGB (1, 3, 13 and unknown codes).
std::optional<HostColor> ConvertFromRgb(Rgb rgb, std::int32_t model);

}  // namespace tintwick
