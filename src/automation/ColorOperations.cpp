/*
 * Implements the colour operations on top of the hooks a host supplies: readColor fetches the
 * colour, the arithmetic of HostColor.h works on it and writeColor stores the result. A failed
 * read or a refused argument returns before the write. The operation's name travels along to the
 * hooks, so that a failure can name the call that was made. The typed and the by-name copy meet in
 * copyFrom.
 */
#include "automation/ColorOperations.h"

#include <optional>

namespace tintwick {

HostResult<std::int32_t> ColorOperations::ModelCode() {
    HostResult<HostColor> c = readColor(u"ModelCode");
    TINTWICK_RETURN_IF_FAILED(c);
    return c.value().model;
}

HostStatus ColorOperations::ToRGB() {
    HostResult<HostColor> c = readColor(u"ToRGB");
    TINTWICK_RETURN_IF_FAILED(c);
    // Writes even when there is no screen colour; the colour written is then the one just read.
    return writeColor(ConvertToRgb(c.value()), u"ToRGB", Route::Typed);
}

HostStatus ColorOperations::SetRGB(std::int32_t red, std::int32_t green, std::int32_t blue) {
    // Out-of-range components are refused, not clamped, and all three are checked before the
    // write.
    for (std::int32_t component : {red, green, blue}) {
        if (component < 0 || component > 255) {
            return colorFailure(u"SetRGB", Route::Typed,
                                u"a color component lies outside 0 to 255.");
        }
    }
    return writeColor(RgbColor(red, green, blue), u"SetRGB", Route::Typed);
}

HostStatus ColorOperations::CopyFrom(ColorInterface& other) {
    // The cast gives null for a colour of another class, which copyFrom refuses as foreign.
    return copyFrom(dynamic_cast<ColorOperations*>(&other), u"CopyFrom", Route::Typed);
}

HostResult<Variant> ColorOperations::copyAssign(std::u16string_view member,
                                                std::span<Argument> arguments) {
    if (arguments.size() != 1) {
        return colorFailure(member, Route::ByName, u"\"CopyAssign\" takes one color.");
    }
    const ObjectRef source = ObjectIn(arguments[0].value);
    HostStatus copied =
        copyFrom(dynamic_cast<ColorOperations*>(source.get()), member, Route::ByName);
    TINTWICK_RETURN_IF_FAILED(copied);
    return Variant{};
}

HostStatus ColorOperations::copyFrom(ColorOperations* source, std::u16string_view operation,
                                     Route route) {
    // The null test must come first, as sameHost takes a reference.
    if (!source || !sameHost(*source)) {
        return colorFailure(operation, route, std::u16string(kForeignColorReason));
    }
    HostResult<HostColor> c = source->readColor(operation);
    TINTWICK_RETURN_IF_FAILED(c);
    // Model and components go over unconverted.
    return writeColor(c.value(), operation, route);
}

// Reads one channel of the screen colour and leaves the stored colour in its own model.
HostResult<std::int32_t> ColorOperations::screen(std::u16string_view operation,
                                                 std::int32_t Rgb::*component) {
    HostResult<HostColor> c = readColor(operation);
    TINTWICK_RETURN_IF_FAILED(c);
    const std::optional<Rgb> rgb = ScreenRgb(c.value());
    if (!rgb) {
        return colorFailure(operation, Route::Typed, u"the color has no screen color.");
    }
    return (*rgb).*component;
}

// Into another model by way of the screen colour, as the model's conversion.
// A colour without one stays as it is, as ToRGB leaves it.
HostStatus ColorOperations::convert(std::int32_t model) {
    // The model must be in kColorModels and have a case in ConvertFromRgb, since neither result is
    // checked. Even a colour already in that model goes through RGB: CMYK 50, 50, 50, 50 becomes
    // 0, 0, 0, 75.
    const std::u16string_view operation = FindColorModel(model)->conversion.name;
    HostResult<HostColor> c = readColor(operation);
    TINTWICK_RETURN_IF_FAILED(c);
    const std::optional<Rgb> rgb = ScreenRgb(c.value());
    if (!rgb) {
        return {};
    }
    return writeColor(*ConvertFromRgb(*rgb, model), operation, Route::Typed);
}

}  // namespace tintwick
