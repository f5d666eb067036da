#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tintwick {

// The stand-in host's colour models: the codes and names are the host's own
// (its colour types); each model's components and their ranges are in
// ColorModels.h, the arithmetic between the models is here.
//
// Conversions compute in double precision and round half away from zero to
// whole components; a value outside its range is clamped. Going from RGB to
// a model and back gives every 8-bit colour again within (largest difference
// of one channel, found over all 16.7 million): RGB and CMY exact, CMYK 2,
// YIQ 2, HSB 3, Lab 4, HLS 5. Grey and black & white keep only the
// lightness. The ink models (Pantone, Pantone hex, spot, multichannel, user
// ink), registration and mixed have no conversion from RGB.
inline constexpr std::int32_t kModelPantone = 1;
inline constexpr std::int32_t kModelCmyk = 2;
inline constexpr std::int32_t kModelCmy = 4;
inline constexpr std::int32_t kModelRgb = 5;
inline constexpr std::int32_t kModelHsb = 6;
inline constexpr std::int32_t kModelHls = 7;
inline constexpr std::int32_t kModelBlackWhite = 8;
inline constexpr std::int32_t kModelGray = 9;
inline constexpr std::int32_t kModelYiq = 11;
inline constexpr std::int32_t kModelLab = 12;
inline constexpr std::int32_t kModelPantoneHex = 14;
inline constexpr std::int32_t kModelRegistration = 20;
inline constexpr std::int32_t kModelUserInk = 22;
inline constexpr std::int32_t kModelSpot = 25;
inline constexpr std::int32_t kModelMultichannel = 26;
inline constexpr std::int32_t kModelMixed = 99;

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

// An ink of a colour book, by its name and the colour it shows on screen.
struct NamedInk {
    std::u16string_view name;
    Rgb screen;
};

// The stand-in's small colour books: a colour in one of these models is an
// index into its book.
inline constexpr NamedInk kPantonePalette[] = {
    {u"Pantone 485 C", {218, 41, 28}},
    {u"Pantone 286 C", {0, 51, 160}},
    {u"Pantone 355 C", {0, 154, 68}},
    {u"Pantone 123 C", {255, 199, 44}},
};
inline constexpr NamedInk kPantoneHexPalette[] = {
    {u"Hexachrome Cyan", {0, 160, 226}},   {u"Hexachrome Magenta", {223, 0, 126}},
    {u"Hexachrome Yellow", {255, 230, 0}}, {u"Hexachrome Black", {35, 31, 32}},
    {u"Hexachrome Orange", {255, 121, 0}}, {u"Hexachrome Green", {0, 166, 81}},
};
// Also the four channels of a multichannel colour.
inline constexpr NamedInk kSpotPalette[] = {
    {u"Spot Red", {237, 28, 36}},
    {u"Spot Blue", {0, 114, 188}},
    {u"Spot Green", {0, 166, 81}},
    {u"Spot Gold", {255, 199, 44}},
};

// The colour book of a model; empty for a model that is not one.
constexpr std::span<const NamedInk> Palette(std::int32_t model) {
    switch (model) {
        case kModelPantone:
            return kPantonePalette;
        case kModelPantoneHex:
            return kPantoneHexPalette;
        case kModelSpot:
            return kSpotPalette;
        default:
            return {};
    }
}

HostColor RgbColor(std::int32_t red, std::int32_t green, std::int32_t blue);

// The colour's screen colour; nullopt when it has none (a user ink, a mixed
// colour, an index outside its colour book, an unknown code).
std::optional<Rgb> ScreenRgb(const HostColor& color);

// The colour in model 5, or the colour unchanged when it has no screen colour.
HostColor ConvertToRgb(const HostColor& color);

// An RGB colour in the given model; nullopt for models without a conversion
// from RGB (the ink models, registration, mixed and unknown codes).
std::optional<HostColor> ConvertFromRgb(Rgb rgb, std::int32_t model);

}  // namespace tintwick
