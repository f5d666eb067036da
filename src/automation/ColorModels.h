#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string_view>

#include "automation/HostColor.h"
#include "automation/HostInterfaces.h"
#include "automation/HostOperations.h"

namespace tintwick {

// The bounds of one whole-number component, both included.
struct ComponentRange {
    std::int32_t low = 0;
    std::int32_t high = 0;
};

// The colour interface's operation that turns a colour into a model.
struct ColorConversion {
    HostStatus (ColorInterface::*member)() = nullptr;
    std::u16string_view name;  // the member as steps and failures name it
};

// One of the host's colour models: everything the scene files, the window,
// the exchange and the scene files' documentation say about it.
struct ColorModel {
    std::int32_t code = 0;
    std::u16string_view name;  // short, as the window and the scene messages show it
    int componentCount = 0;
    std::array<ComponentRange, 4> ranges{};  // the first componentCount are used
    ColorConversion conversion;              // member null when the host has none

    constexpr std::span<const ComponentRange> components() const {
        return {ranges.data(), static_cast<std::size_t>(componentCount)};
    }
};

namespace color_models_detail {

constexpr ColorModel Model(std::int32_t code, std::u16string_view name,
                           std::initializer_list<ComponentRange> components,
                           ColorConversion conversion = {}) {
    ColorModel model{code, name, static_cast<int>(components.size()), {}, conversion};
    std::copy(components.begin(), components.end(), model.ranges.begin());
    return model;
}

// The conversion by its member; its name is the one the operation table gives.
template <HostStatus (ColorInterface::*Member)()>
constexpr ColorConversion By() {
    return {Member, HostOperationOf<Member>().role};
}

constexpr ComponentRange kByte{0, 255};
constexpr ComponentRange kPercent{0, 100};
constexpr ComponentRange kHue{0, 359};  // degrees

}  // namespace color_models_detail

// The models in the order of their codes. Conversions round to whole
// components and clamp to these ranges (HostColor.h).
inline constexpr auto kColorModels = [] {
    using namespace color_models_detail;
    const auto book = [](std::int32_t model) {
        return ComponentRange{0, static_cast<std::int32_t>(Palette(model).size()) - 1};
    };
    return std::array{
        // An index into its colour book, Palette(); so are Pantone hex and spot.
        Model(kModelPantone, u"Pantone", {book(kModelPantone)}),
        Model(kModelCmyk, u"CMYK", {kPercent, kPercent, kPercent, kPercent},
              By<&ColorInterface::ToCMYK>()),
        // C = 255 - R, exactly.
        Model(kModelCmy, u"CMY", {kByte, kByte, kByte}, By<&ColorInterface::ToCMY>()),
        Model(kModelRgb, u"RGB", {kByte, kByte, kByte}, By<&ColorInterface::ToRGB>()),
        Model(kModelHsb, u"HSB", {kHue, kPercent, kPercent}, By<&ColorInterface::ToHSB>()),
        Model(kModelHls, u"HLS", {kHue, kPercent, kPercent}, By<&ColorInterface::ToHLS>()),
        // 0 black, 1 white: white when the grey level is 128 or more.
        Model(kModelBlackWhite, u"Black and white", {{0, 1}}, By<&ColorInterface::ToBW>()),
        // The level is 0.299 R + 0.587 G + 0.114 B.
        Model(kModelGray, u"Grey", {kByte}, By<&ColorInterface::ToGray>()),
        // NTSC matrix.
        Model(kModelYiq, u"YIQ", {kByte, {-152, 152}, {-133, 133}}, By<&ColorInterface::ToYIQ>()),
        // CIE L*a*b* of sRGB, D65 white, in tenths: whole Lab units are too
        // coarse near the gamut edge, where one unit moves a dark channel by 25.
        Model(kModelLab, u"Lab", {{0, 1000}, {-1280, 1270}, {-1280, 1270}},
              By<&ColorInterface::ToLab>()),
        Model(kModelPantoneHex, u"Pantone hex", {book(kModelPantoneHex)}),
        // Prints on every plate; shown as black.
        Model(kModelRegistration, u"Registration", {}),
        // An ink number; the host has no screen colour for it, so ToRGB
        // leaves such a colour as it is.
        Model(kModelUserInk, u"User ink", {{0, std::numeric_limits<std::int32_t>::max()}}),
        Model(kModelSpot, u"Spot", {book(kModelSpot)}),
        // Tints of the four spot inks, printed over each other.
        Model(kModelMultichannel, u"Multichannel", {kPercent, kPercent, kPercent, kPercent}),
        // Several colours at once; no screen colour, so ToRGB leaves it.
        Model(kModelMixed, u"Mixed", {}),
    };
}();

static_assert([] {
    for (std::size_t i = 1; i < kColorModels.size(); ++i) {
        if (kColorModels[i].code <= kColorModels[i - 1].code) {
            return false;
        }
    }
    return true;
}());

// The model of a code; null for a code the host does not know.
constexpr const ColorModel* FindColorModel(std::int32_t code) {
    for (const ColorModel& model : kColorModels) {
        if (model.code == code) {
            return &model;
        }
    }
    return nullptr;
}

// Short name of a model ("RGB", "CMYK", ...), empty for an unknown code.
constexpr std::u16string_view ModelName(std::int32_t code) {
    const ColorModel* model = FindColorModel(code);
    return model ? model->name : std::u16string_view();
}

// How many components a model uses; 0 for registration, mixed and unknown codes.
constexpr int ComponentCount(std::int32_t code) {
    const ColorModel* model = FindColorModel(code);
    return model ? model->componentCount : 0;
}

}  // namespace tintwick
