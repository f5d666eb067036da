#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tintwick {

// The stand-in host's colour models: the codes are the host's; each model's
// name, components and their ranges are in ColorModels.h, the arithmetic
// between the models is here.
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

inline constexpr SpotInk kSpotPalette[] = {
    {u"Spot Red", {237, 28, 36}},
    {u"Spot Blue", {0, 114, 188}},
    {u"Spot Green", {0, 166, 81}},
    {u"Spot Gold", {255, 199, 44}},
};

// The host's small spot-ink palette (model 1).
constexpr std::span<const SpotInk> SpotPalette() {
    return kSpotPalette;
}

HostColor RgbColor(std::int32_t red, std::int32_t green, std::int32_t blue);

// The colour's screen colour; nullopt when it has none (model 13, a spot
// index outside the palette, an unknown code).
std::optional<Rgb> ScreenRgb(const HostColor& color);

// The colour in model 5, or the colour unchanged when it has no screen colour.
HostColor ConvertToRgb(const HostColor& color);

// An RGB colour in the given model; nullopt for models without a conversion
// from RGB (1, 3, 13 and unknown codes).
std::optional<HostColor> ConvertFromRgb(Rgb rgb, std::int32_t model);

}  // namespace tintwick
